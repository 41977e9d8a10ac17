// Small routines of the command executor: which views step by items, whether a deletion takes the
// selection, the length of the editing unit at a position, deletions kept inside the editable
// range, sideways and pixel scrolling, the menu separator step, focus between dialog controls,
// links at the cursor and colour values edited in place.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Commands and link kinds the routines tell apart.
enum : uint32_t {
    VCMD_DEL_WORD_BACK = 153938236,  // deletes back to the word boundary
    VCMD_DEWD = 193936,              // deletes to the word boundary, ASCII symbols are words
    VCMD_MAIL_LINK = 67372722,       // sends the link's address to the mailer
    VCMD_COPYW = 5760347,            // copies a web link
    VCMD_OPENIE = 934118249,         // opens the link in the browser
    VCMD_OPEN_SHELL = 934118612,     // hands the link to the system's opener
    LINKK_WEB = 17736644,
    LINKK_COMMAND = 37842376,
    LINKK_TAGJUMP = 29197,
    LINKK_SPEC = 4360,
    LINKK_FNAME = 10732649,
    LINKK_FILE = 27876,
    VCTL_FOLLOW_LINKS = 788175558,   // the control id whose view follows links on a plain click
    VIEWOP_DELETE = 250829861,       // told to the view's window before bytes are deleted
};
// Flags of vcmd_unit_len.
enum : int {
    VUL_LENIENT = 0x1,  // one tag at a time: a grouped run at "<" answers 0
};
// Bits of the view's markup-unit options (markupopts).
enum : uint8_t {
    MKU_ENTITY = 0x10,  // entities, PDF strings and TeX commands are units
    MKU_TAG = 0x20,     // a single tag is a unit
    MKU_GROUP = 0x40,   // tags group with the character before them; markup units of the type
};

int vcmd_is_list_kind(HVIEW v);
int vcmd_is_list_or_tabbar(HVIEW v);
int vcmd_moves_by_item(HVIEW v);
// 1 when BS and DELETE remove the selection.
int vcmd_del_replaces_sel(HVIEW v);
// Byte length of the editing unit at p (a pointer into the view's text); 0 at the text end, and
// for a lenient call at a "<" that would start a grouped run.
int64_t vcmd_unit_len(HVIEW v, const char* p, int flags);
// The logical end of the line holding pos, before its line break.
int64_t vcmd_line_end(HTEXT t, int64_t pos);
// Bytes of the line break at pos: CR LF is one character of two; 0 when no break stands there.
int64_t vcmd_break_len(HTEXT t, int64_t pos);
// Deletes n bytes at the text cursor, cut to the end of the editable range; the bytes deleted.
int64_t vcmd_delete_bytes(HVIEW v, int64_t n);
// Deletes from the cursor to a word boundary; 1 when something was deleted.
int vcmd_delete_cmd(HVIEW v, uint32_t command);
// Puts the text cursor at the logical position, kept inside the editable range and behind the
// marks that stand at it.
int vcmd_setcur_in_range(HVIEW v, int64_t position);
// 1 when the cursor was moved out of a shown heading mark (to the line start, or behind it).
int vcmd_heading_mark_skip(HVIEW v, int to_line_start);
void vcmd_hscroll_left(HVIEW v);
void vcmd_hscroll_right(HVIEW v);
void view_scroll_pixels(HVIEW v, int32_t n);
// To the first line after the next shown separator group ("-" lines); wraps to the other end.
void vcmd_separator_step(HVIEW v, int forward);
// Focus to the next (or previous) sibling window with the tab-stop style; 1 when one took it.
int vcmd_focus_control(HVIEW v, int backward);
// The link at the cursor: 1 when a web link was taken by vcmd_web_link.
int vcmd_web_link(HTEXT t, uint32_t command);
void vcmd_open_link(HVIEW v, uint32_t command);
// 1 when the cursor stands on a colour value (the chooser was opened).
int vcmd_edit_colour(HVIEW v);
// The replacement text of a colour value: the colour function's form when fnword (upper case
// when upper), else "#RRGGBB". out holds at least 40 bytes; its length.
int vcmd_colour_text(char* out, int fnword, int upper, int r, int g, int b);
void vcmd_set_control(HVIEW v, int32_t id, int bound);
// The same for a plain dialog item: not bound to a field.
void vcmd_set_control_id(HVIEW v, int32_t id);
// When display line n - 1 is hidden in a fold: the end of the nearest visible line before n;
// otherwise, or when a line is missing, -1.
int64_t sel_fold_end_before(HVIEW v, int64_t n);
// The renderer's x at the caret's column of its display line; 0 without a caret line.
int64_t caret_char_width(HVIEW v);
// 1 when the mail address may go into a launch line: no double quote, parenthesis or line break.
int vcmd_mail_address_safe(const char* s, int64_t n);

// Run-time options: the three-bit delete-selection option, and repainting at once instead of
// moving pixels.
struct VCMDUNITOPTS {
    uint8_t delsel;
    uint8_t immediate;
};
extern VCMDUNITOPTS vcmd_unit_opts;
