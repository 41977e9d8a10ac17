// Property-list access: the operations on a view whose text holds property item lines
// (prop_normalise's form): finding an item by ID (and bit), reading and writing its value,
// enabling it, moving the caret to it, reading the item under the caret, telling the
// caller's hooks (WM_PROPCMD), loading values from the data record, storing them back and
// the commit of the dialog's OK.
//
// A view that carries an attached item text (an inline setting) is worked on through that
// text; its cursor stands for the caret and no event is posted. Finds start at the first line
// (a grouped list: at the group that holds the text cursor, up to the next heading; a list
// with a current record: only lines whose "prp:" names it) and take the first match; the
// text cursor is restored unless said otherwise. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flag bits of a property-list view (its listmode word).
enum : uint32_t {
    PLF_LOADED = 0x1,
    PLF_GROUPED = 0x2,
    PLF_CHANGES = 0x80,   // the store keeps only the fields that changed
    PLF_PICKNAME = 0x800,
};
// Naming bits of the data record (the view's propnaming byte): how an item's field 2 names
// its record field.
enum : uint8_t {
    PLN_MODE = 0x3,    // 0 packed ID, 1 named body line, 2 and 3 named header line
    PLN_HEADER = 0x4,  // mode 0: a header line in mail-header form, not a body property
};
// Events of WM_PROPCMD (wParam; lParam 0).
enum : uint32_t {
    PROPEV_CHANGED = 238808,
    PROPEV_LOADED = 438392,
    PROPEV_REFERENCE = 30474342,
    PROPEV_STYLE = 257888496,
};
// Keys of the current-item accessors.
enum : uint32_t {
    PROPK_ID = 328,
    PROPK_BIT = 2936,
    PROPK_VALUE = 188641,
    PROPK_TYPE = 525388,
    PROPK_RECORD = 21400,
    PROPK_LIST = 572240,
    PROPK_INSERT = 568603820,
};
// Owned texts of a settings set and the fields record-list mode reads.
enum : uint32_t {
    PROP_SET_CURRENT = 17539,
    PROP_SET_PERFILE = 378477583,
    PROP_SET_COMMON = 207216698,
    PROP_SET_TEMPLATE = 748049,
    PROP_SET_SECTIONS = 1096949308,
    PROP_SET_COLUMNS = 10552,
    PROP_SET_CONVERTER = 159934,
    PROP_REC_LEVEL = 379768,
    PROP_CONVERT_LOAD = 1294052231,
    PROP_CONVERT_STORE = 747911,
};
// The record-list converter a settings set may carry (pointer property 159934): called
// with PROP_CONVERT_LOAD on each record read from a body line and PROP_CONVERT_STORE on each
// record before it is written back.
typedef intptr_t (*PROPCONVERTPROC)(HTEXT set, uint32_t msg, HTEXT record);

// The value of the tag word `key` in the text's current line (or the string); null when none.
const char* prop_line_option(const void* x, uint32_t key);
// The settings object the item of the line at `pos` belongs to: the data record when it is a
// settings set or carries a bound path (16944), null for another data record; without one,
// the live record the line's "prp:" names.
HTEXT prop_item_record(HVIEW v, int64_t pos);
// The editor view a dialog view edits: the view its data record was opened for (pointer
// property 1038299), or null.
HVIEW prop_target_view(HVIEW dialog);
// A settings set's current record (owned text 17539).
HTEXT prop_current_record(HTEXT set);

int64_t prop_find_item(HVIEW v, uint32_t id);
// 1 when a line of the ID with "bit:" `bit` exists at or after the ID's first line; the text
// cursor is left on it.
int prop_find_bit_item(HVIEW v, uint32_t id, int bit);
// The value (field 4) of the line at the text cursor as a number; 0 when it has none.
int32_t prop_item_int(HVIEW v);
// The item's value: its packed identifier when it begins with a letter, else its number.
int32_t prop_get_int(HVIEW v, uint32_t id);
// Replaces the item's value by the text's first field; 0 when the item or its value field is
// missing. Nothing posted, nothing redrawn.
int prop_set_text(HVIEW v, uint32_t id, const void* text);
int prop_set_int(HVIEW v, uint32_t id, int32_t n);
// Every bit item of the ID shows its own bits of the value; 1 when any was written.
int prop_set_bits(HVIEW v, uint32_t id, uint32_t value);
int prop_set_able(HVIEW v, uint32_t id, int able);
int prop_set_bit_able(HVIEW v, uint32_t id, int bit, int able);
// The text cursor and the caret to the item.
int prop_goto_item(HVIEW v, uint32_t id);
// From a heading down to the first line that can be edited; then the caret follows.
void prop_skip_heading(HVIEW v);
// The caret of a property list (its text cursor, then the caret) from a heading, command, empty
// or message-choice line down to the first line below them; a caret on an item, or a list
// without one, stays.
void view_caret_to_first_item(HVIEW v);
// A field of the item under the caret (PROPK_ID, PROPK_BIT, PROPK_VALUE, PROPK_TYPE); the
// text cursor moves to the caret.
int32_t prop_cur_int(HVIEW v, uint32_t key);
// PROPK_VALUE: the value field (inside the text); PROPK_RECORD: the item's property record.
const void* prop_cur_text(HVIEW v, uint32_t key);
// PROPK_VALUE: replaces the value by value's first field; PROPK_LIST: value is a text taken
// as the item's choice list, owned by the list text (an old one is released).
int prop_cur_set(HVIEW v, uint32_t key, intptr_t value);
int prop_cur_set_insert(HVIEW v, uint32_t key, int n);
void prop_post_cmd(HVIEW v, uint32_t event);

// Fills the values from the data record (record-list mode on its first load).
int prop_load(HVIEW v);
// Stores a loaded list into the data record (or into `record` when given); 1 when stored.
int prop_store(HVIEW v, HTEXT record);
int prop_store_all(HVIEW v);
// One item line at pos (any position in it): loaded again from the current record of its
// "prp:" set (with that set's per-file and common records), or stored into `record` alone.
// 1 when the line was loaded or a field written.
int prop_load_item(HVIEW v, int64_t pos);
int prop_store_item(HVIEW v, int64_t pos, HTEXT record);
// The first line of the item text loaded from the target record by its packed ID, the
// per-file record of the line's "prp:" set (else of `set`, when that is a settings set) ahead
// of it and its common record behind it; flags bit 0: the line already has its value field.
// 1 when one of those records held the field.
int prop_apply_level(HTEXT item, HTEXT target, HTEXT set, int flags);
// Stores everything, then puts each "histid:" item's value on top of its history list.
int prop_commit(HVIEW v);
// Puts the current item's value on top of its "histid:" history list; 1 when added.
int prop_item_history_add(HVIEW v);
// A colour given as text into the current item of type `type` (rgb or rgbhtm); 1 when written.
int prop_paste_colour(HVIEW v, uint32_t type, const void* text);
