// Style records in property lists: the settings set an item belongs to, the record list a
// msgsel item picks from, and the scope commands that move one item's value between the style
// and the document (per file, per style, common to the set, common to the book sections).
// UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Scope commands (packed identifiers).
enum : uint32_t {
    PSCOPE_FILE = 148024,     // per file
    PSCOPE_STYLE = 148025,    // to the style on commit
    PSCOPE_BACK = 148026,     // back to the style's value
    PSCOPE_COMMON = 148027,   // into every record of the set
    PSCOPE_BOOKITEM = 148028, // this item into every book section
    PSCOPE_BOOKALL = 148029,  // the whole record into every book section
};

// The settings set of the item line at `line`, bound to the view of its property record; the
// caller releases it. Null when it cannot be opened.
HTEXT prop_item_cfgset(HVIEW view, const char* line);
// The record list of a set in tagged form (a new text), or null for a null set.
HTEXT prop_list_records(HTEXT set, HTEXT prop_record);
// Pops up the record list and applies the pick: 1 when an entry was picked (also when it
// yields no record), 0 when cancelled.
int prop_style_pick(HVIEW view, HTEXT set, HTEXT prop_record, HTEXT list);
// Fills `menu` with the scope entries of the item under the caret: numbered 1 "n:%d\t"
// entries, else command lines "%id\t".
void prop_scope_menu(HVIEW view, HTEXT menu, int numbered);
// The scope popup of the item under the caret: 0 when it cannot apply, else 1.
int prop_scope_popup(HVIEW view);
// Runs one scope command for the item under the caret and redraws the list.
void prop_scope_cmd(HVIEW view, uint32_t cmd);
