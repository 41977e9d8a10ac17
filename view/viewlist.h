// List-mode views: menus and lists shown in "DIZARO" windows, whose rows are entries to pick
// rather than text to edit. The pick is the caret's line; keys move it by access character and
// choose it, and a chosen entry goes to the outermost list view as the view operation
// LIST_OP_PICK with the entry's command id. An entry's state (checked, greyed, ...) lives in its
// menu line (view/menu.h): a greyed entry is never chosen.
//
// Also here: the list marks of numbered lines, the line filter test of a view, the commands
// applied to dialog controls written in a view's lines, and the flag that says a list of items
// is being sent to views.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The view operation (WM_VIEWOP wParam) list_pick posts; lParam is the command id.
constexpr uint32_t LIST_OP_PICK = 22087191;

// Commands of view_list_command.
enum : uint32_t {
    LIST_CMD_FOCUS = 10782199,      // the menu's keyboard mode began: the menu is active
    LIST_CMD_BACK = 388159180,      // the mode ended: inactive, its open submenu closed
    LIST_CMD_CLICK = 822221436,     // the current entry was clicked: its submenu opens, else it is chosen
    LIST_CMD_REFRESH = 10665476,    // the list's text changed: lay the list out again
    LIST_CMD_OK = 551,              // choose the current entry
    LIST_CMD_TRACK = 738,           // the pointer rested on an entry: its submenu opens
    LIST_CMD_LEFT = 566588,         // a move to the left in a submenu: back to its parent
    LIST_CMD_RIGHT = 30662372,      // a move to the right: the current entry's submenu opens
};

// View timers that run list commands.
enum : int32_t {
    VIEW_TIMER_LISTTRACK = 108,   // one-shot, 300 ms after the pointer came to rest: LIST_CMD_TRACK
    VIEW_TIMER_LISTREFRESH = 110, // every 100 ms after a change of the text: LIST_CMD_REFRESH
};

// Keys of view_list_key besides the access characters.
enum : int { LIST_KEY_CURRENT = 13, LIST_KEY_RIGHT = 151 };

// 1 for the views that run list commands and take list keys: menus and lists.
int view_is_list_mode(HVIEW v);

// Posts WM_VIEWOP LIST_OP_PICK with the id to the outermost list view of the view (the view
// itself, or the list view whose window holds it); 1. 0 for a null view or one without a
// window.
int list_pick(HVIEW v, uint32_t id, int flags);

// Chooses a list entry by key: LIST_KEY_CURRENT the caret's entry; LIST_KEY_RIGHT opens the
// caret entry's submenu; any other key the entry whose caption's access character ("&" and
// the character, ASCII case ignored) it is, looked for from the entry after the caret's, round
// to it. When one entry has the key it becomes the caret's and is picked (list_pick with the
// packed id of its line's first word); when several have it the caret moves to the next of
// them and nothing is picked. flags 1 only asks whether an entry has the key. 1 when an entry
// had the key (and was chosen or reached), else 0; 0 in a view that is no list-mode view.
int view_list_key(HVIEW v, int key, int flags);

// Runs a list command (LIST_CMD_*); 1 when the list ran it, 0 when the view is no list-mode
// view or the command does not apply.
int view_list_command(HVIEW v, uint32_t cmd);

// The caret's entry: the logical start of its text line, -1 when the caret stands on none.
int64_t view_list_current(HVIEW v);

// The list mark at p (up to end): digits followed by ".", or by ")" when an opening bracket
// led; letters a-z and A-Z followed by "." or ")"; full-width digits; circled numbers 1-20; each
// optionally in front of an opening bracket "(" or "（". flags 1: only digits followed by a
// dot; flags 2: no brackets and no letters. Answers the mark's length in bytes and its number
// (letters count from 1) into *number, or -1 when there is no mark.
int list_number_read(const char* p, const char* end, int* number, int flags);

// Whether the range [start, end) (physical positions) of the text passes the view's line
// filter: with a mark kind, the mark bits of the line at start; else the view's filter
// pattern searched in the range. The physical position of the match (start for a mark), or -1
// when the range does not pass or the view has no filter.
int64_t view_line_filter_match(HVIEW v, HTEXT t, int64_t start, int64_t end);

// Applies the command to the dialog control written in the caret's display line (a property
// line: kind word, identifier, label, value, ... separated by TABs); 1 when a control took it.
// Space (32660609) turns the check box of the check kinds 5418695 and 195360862 by writing the
// other state as the value's leading number. Drop-downs and edit fields take nothing yet: 0.
int dlgctl_command(HVIEW v, uint32_t cmd);

// Bit 0 of a process-wide flag word: set while a list of items is sent to views; focus changes
// between panes are skipped meanwhile.
enum : uint32_t { VIEW_MULTI_SENDING = 0x1 };
uint32_t view_multi_run();
void view_multi_run_set(uint32_t bits, int on);

// ---- Menu rows and the menu view's entries (view kind 613533) ----
struct DISPLINE;
// The rows of the text line at the physical position (len bytes, its line break included):
// hidden when the line does not belong to the menu level the view shows, else the bytes before
// the caption (hidden), the caption (one line pitch, a separator half of it or a quarter in pick
// mode) and the rest (hidden). Answers the number of rows written (1 to 3); *outside (when given)
// says whether the line lies outside the level, as against a shown line without a caption.
int layout_menu_rows(HVIEW v, int64_t phys, int64_t len, DISPLINE rows[3], bool* outside = nullptr);
// The rows of a text line of a list view (kind 25958): the bytes before the list column's field
// (hidden), the field (one line pitch, tabx its width with a character either side, capped
// at the client width) and the rest (hidden; a field that ends its line keeps the line break).
// Answers the number of rows written (1 to 3).
int layout_list_rows(HVIEW v, int64_t phys, int64_t len, DISPLINE rows[3]);
// Whether the text line (from 0) is shown in the view's menu level.
int menu_line_shown(HVIEW v, int64_t line);
// The visible row of the text line at the logical position; 0 when it has none.
int64_t menu_row_of_line(HVIEW v, int64_t log);
// Moves the highlight to the next (dir 1) or previous (-1) entry, round the ends, over
// separators; 1 when moved.
int view_list_step(HVIEW v, int dir);
// A menu just opened from the keys: its first entry becomes the current one, unless an entry
// already is (the caret row may be a hidden line of the parent's). 1 when an entry is current.
int view_list_enter(HVIEW v);
// Puts the highlight on the row (0: none); 1 when it changed.
int view_list_set_row(HVIEW v, int64_t row);
// The visible row at the client point, 0 for none; *top gets its top (may be null).
int64_t view_list_row_at(HVIEW v, int32_t x, int32_t y, int32_t* top);
// The client y of the row's top, -1 when it is not shown.
int32_t view_list_row_top(HVIEW v, int64_t row);
// The text line (from 1) of the row's entry when that entry opens a submenu, else 0.
int64_t view_list_sub_item(HVIEW v, int64_t row);
// The menu view's content size: the widest caption and the summed heights of the shown rows.
void menu_content_size(HVIEW v, int32_t* width, int32_t* height);
// The entry of the row: its packed id (0 for titles and separators) and whether it is greyed.
uint32_t view_list_row_id(HVIEW v, int64_t row, int* greyed);
