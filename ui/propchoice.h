// Choice lists and value editors of property lists: the choices of an item from its many
// sources, the entry that matches its value, the popup that picks one, and prop_edit_item,
// the one entry through which the list's keys and clicks reach every editor (check boxes,
// choice popups, the colour and font panels, file and folder choosers, record choosers).
// A change made here posts PROPEV_CHANGED unless said otherwise. UI thread only.
//
// A choice list is a work text, one entry a line, in tagged form (a tag field "n:12",
// "id:NAME", "null: " or nothing, TAB, the label padded to 8 bytes) or plain form (the line is
// the label). prop_choice_form tells them apart.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Commands of prop_edit_item (packed identifiers).
enum : uint32_t {
    PCMD_SPACE = 32660609,   // toggle or open
    PCMD_DOWN = 206906,      // open the list
    PCMD_LIST = 272850314,   // open the list (the list button)
    PCMD_REF = 30474342,     // the reference button
    PCMD_LAP = 15604,        // the scope menu
    PCMD_RECORDS = 572240,   // the record list of a settings set
    PCMD_MAINTE = 788178677, // the record dialog asks for the record list
};
// Flags of prop_popup_list.
enum : int { PPL_COLOUR = 1, PPL_CHOICE = 2, PPL_MARK = 4 };
// Extras of the font size list.
enum : int { PFS_ZERO = 1, PFS_PERCENT = 2, PFS_EMPTY = 4 };
// The kind byte of a tagged choice list ("f").
constexpr uint8_t PROP_CHOICE_FORM = 102;

// A new choice list for the item line at `line` (a line's start in the list text, or a
// string), or null; the caller releases it.
HTEXT prop_choice_list(HVIEW v, const char* line);
// 1 when the list is in tagged form.
int prop_choice_form(HTEXT list);
// The label of the list's current entry (inside the list), or null; *len its length.
const char* prop_choice_label(HTEXT list, int64_t* len);
// Puts the list's cursor on the entry matching the item's current value: 1, else 0 and the
// cursor at the start.
int prop_list_select(HVIEW v, HTEXT list, const char* line);
// 1 and the cursor on the entry whose tag matches a choice value.
int prop_list_find_tag(HTEXT list, const char* value);
// The 1-based line of the picked entry (the list's cursor on it), or 0.
int prop_popup_list(HTEXT list, HVIEW v, int flags);
// The popup's key hook: Backspace with an empty filter ends the popup with 0.
int64_t prop_popup_key_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// 1 when the command was handled.
int prop_edit_item(HVIEW v, uint32_t cmd);
int prop_edit_record(HVIEW v, uint32_t cmd);
// A click in a field of the item (test 1: whether it would be handled); a right press is
// consumed.
int prop_field_click(HVIEW v, uint32_t msg, int test, int field);
// 1 for items whose value is typed in place. line null: the caret's line.
int prop_is_typed(HVIEW v, const char* line);
// 1 when the item of the view's line starting at the offset is typed in place: the line
// then keeps Right as a caret move and the caret may stand in its value.
int prop_item_keeps_right(HVIEW v, int64_t linestart);
// The colour picker with the 16 custom colours of the system record; 1 when chosen.
int prop_choose_colour(HWND owner, uint32_t* colour, uint32_t flags);

// The fixed face and size lists (print layouts), the PDF face list, the platform's families
// ("(指定なし)" or an empty entry first when asked) and the size list for a face.
HTEXT prop_face_list(int fixed, int first);
HTEXT prop_pdf_face_list(int first);
HTEXT prop_size_list(int fixed, int extras);
