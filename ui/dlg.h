// Dialogs: frames of kind 626117 whose "textpane" body holds views (labels, fields, lists and
// button rows), the builder that makes them, their modal runs and their keyboard rules.
//
// A button row is a bar view over a text of button lines: a name (its packed id is what the
// button answers), optionally "(b)" (the default) or "(cb)" (a check box), TAB, the label;
// "--" is a gap. A chosen button ends the innermost modal loop with its id; only 551 (OK) and
// 183735408 (cancel) end dlg_run. Loops nest; ending any but the innermost is refused and
// traced. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct FRAMEINFO;
typedef struct tagMSG MSG;
struct tagPOINT;
typedef tagPOINT POINT;

enum : uint32_t {
    DLG_OK = 551,
    DLG_NO = 519,
    DLG_CANCEL = 183735408,
    DLG_IGNORE = 556626173,  // the check box line "IGNORE(cb)"
    DLG_TITLE = 34038581,
    DLG_HOOK_FRONT = 393239,
    DLG_HOOK_FORCE = 14156622,
    DLG_HOOK_BACK = 14156624,
    DLG_KEY_LIST = 613533,        // list view 30005
    DLG_KEY_LIST2 = 22087191,     // list view 30011 (read back with DLG_KEY_LIST2_TEXT)
    DLG_KEY_LIST2_TEXT = 22087200,
    DLG_ROW_UP = 119765,      // button row 30018
    DLG_ROW_DOWN = 119766,    // button row 30019
    DLG_ROW_TOOL = 157163882, // button row 30006
    DLG_COMMIT = 2447305,     // a field commits its value
    DLG_PLACE = 217535454,    // frame_set key of the placement command
};
// Control ids of the dialog parts.
enum : int { DLG_ID_OKROW = 30290, DLG_ID_OKROW_WIDE = 30291, DLG_ID_LABEL = 30199 };
// The view kind of bars (button rows).
constexpr int32_t DLG_KIND_BAR = 22087196;
// The view style of labels.
constexpr uint32_t DLG_STYLE_LABEL = 42;

// A new dialog frame (kind 626117, owned by win_first_frame), not shown. A test may hand out
// its own windows through dlg_setnew.
HWND dlg_new();
typedef HWND (*DLGNEWPROC)();
DLGNEWPROC dlg_setnew(DLGNEWPROC proc);
// The body pane: "textpane", style 0x1010000, id 30000, in the split pane texts open into
// when that exists (which then becomes the active pane), else in the window itself.
HWND dlg_new_pane(HWND dialog);
// The OK and Cancel row (30290, on the right, followed by a spacer) and its wide form (30291,
// at the bottom); the button view.
HVIEW dlg_add_okcancel(HWND pane);
HVIEW dlg_add_okcancel_wide(HWND pane);
// A button-row view of the text (taken as it is) in the pane, the caret on line 0.
HVIEW dlg_add_buttons(HWND pane, HTEXT buttons, uint32_t style, int id, int32_t side);
// A label (view style 42 unless given) of the text's lines ("key TAB caption", "&" marking the
// access character), docked at the side and sized to its captions; the view.
HVIEW dlg_add_label(HWND pane, const char* lines, int id, int32_t side, uint32_t style = DLG_STYLE_LABEL);
// A list of radio lines ("NAME(rb)\tcaption", "--" between groups) shown as a menu shows its
// lines, the line named `checked` ticked (none for 0), docked at the top with the help topic.
HVIEW dlg_add_radio_list(HWND pane, const char* lines, uint32_t checked, int id, const char* help);
// Sizes a button row again for the buttons its text holds now (after lines were added).
void dlg_fit_buttons(HVIEW row);
// The lines of a text (button rows, label lists), without their line ends.
std::vector<std::string> dlg_text_lines(HTEXT t);
// Dialog properties by packed key (title, hooks, lists, rows); 1 when the key is known.
// value: a text (stays the caller's), a string (copied) or null (destroys a list or row).
int dlg_set(HWND dialog, uint32_t key, intptr_t value);
int dlg_setf(HWND dialog, uint32_t key, const char* fmt, ...);
// The text a part shows (no new reference); null for other keys and missing parts.
HTEXT dlg_get_text(HWND dialog, uint32_t key);
int dlg_show(HWND dialog);
// Posts WM_CLOSE while an owner window is set (1), else destroys the dialog.
int dlg_close(HWND dialog);
void dlg_open_verup_page();
// The about dialog "バージョン情報": its buttons open the application and configuration
// folders (the loop goes on) or copy the information to the clipboard (the dialog closes).
// The code that ended it: DLG_OK, DLG_CANCEL, DLG_ABOUT_COPY, or -1 when the loop ran out.
int64_t dlg_about();
enum : uint32_t { DLG_ABOUT_OPEN = 720770, DLG_ABOUT_OPENQK = 934118543, DLG_ABOUT_COPY = 160009 };

// Runs the dialog until OK (every field commits: 1) or cancel (0).
int dlg_run(HWND dialog);
// Runs the frame's modal loop once as the modal owner: its result code.
int64_t dlg_run_once(HWND dialog);
// Ends the modal loop of the frame with the code; refused (traced, 0) when the frame's loop is
// not the innermost one.
int dlg_end_modal(HWND frame, int64_t code);
// The same for the frame that holds the window.
int dlg_end_modal_of(HWND w, int64_t code);
// 1 while a modal owner is set or an active dialog frame exists.
int dlg_any_open();
// The innermost dialog whose loop runs now; null when none.
HWND dlg_modal_owner();
int frame_cmd_views(HWND frame);
int pane_cmd_views(HWND pane);

// The one-line input dialog over the caller's text, with its label; the edited value stays in
// the text. _lf adds the button "LF\t改行(&M)".
HWND dlg_new_input(const void* title, const void* label, HTEXT text);
HWND dlg_new_input_lf(const void* title, const void* label, HTEXT text);
int dlg_input(const void* title, const void* label, HTEXT text);
int dlg_loop_do(HWND dialog, int64_t a, int64_t b);
// The same retired entry point as macros name it without arguments: its trace line, then 0.
int win_trace_stub();

// The command handler of dialog frames and self-commanding panes.
int64_t dlg_cmd(HWND w, FRAMEINFO* rec, uint32_t msg, uint64_t wparam, int64_t lparam);
// The keyboard rules; 1 when the key was handled.
int dlg_keynav(HWND frame, const MSG* key, int modeless);
int dlg_key_char(const MSG* key, uint32_t ch);
int view_keynav_list(HVIEW v);
// An Option-letter (or a letter in a list) as the access key of the frame's buttons and
// fields; 1 when one took it.
int win_alt_accel(HWND frame, int key);
int dlg_mnemonic(HWND root, int ch);
int rows_alt_key(HWND frame, int key);
int bar_choose_key(HWND frame, int id, int key);
int menubar_alt_key(HWND frame, HVIEW menubar, int key);
// The dialog part of the pre-filter: keys of dialog frames go through dlg_keynav.
int win_prefilter_alt(MSG* msg);
// The dialog frame that holds the window, null when none.
HWND dlg_front(HWND w);

// A check box of a button row: 1 when ticked.
int dlg_button_checked(HVIEW row, uint32_t id);
// Ticks (on) or clears a check box of a button row.
void dlg_button_set_checked(HVIEW row, uint32_t id, int on);
// A button of a row greyed out (on 0) or back (1): a greyed one cannot be chosen and keeps its
// tick. 1 when it can be chosen.
void dlg_button_enable(HVIEW row, uint32_t id, int on);
int dlg_button_enabled(HVIEW row, uint32_t id);
// The button of the row's current line is chosen, as a click or Space chooses it.
int dlg_button_choose(HVIEW row);
// The logical text position under a client point as the view draws its lines: in a button row
// the start of the line of the button drawn there (-1 between buttons), else view_pos_from_point.
int64_t dlg_pos_from_point(HVIEW v, const POINT* pt);

// ---- What the line renderer draws of button rows and labels ----
// 1 for a view made as a button row, or as a label.
int dlg_is_button_row(HVIEW v);
int dlg_is_label(HVIEW v);
// 1 when the row's buttons stand side by side (a row at the bottom or placed by the frame's bar
// layout), 0 when they stand in a column.
int dlg_button_row_across(HVIEW v);
// The face a button row stands on (0x00BBGGRR), its paper too.
constexpr uint32_t DLG_FACE_COLOUR = 0xF0F0F0;
// The space between a button's cell and its frame (px), on every side.
constexpr int32_t DLG_BUTTON_INSET = 2;
// The height of a row of buttons, and of each button down a column (px).
int32_t dlg_button_pitch(HVIEW v);
// How the button of the line starting at the logical offset looks: its caption as shown ("&"
// marks taken out, access the byte of its underlined character or -1), the icon of an
// "&(icon n)" prefix (0 none), and its states. 0 when the offset starts no button line.
struct DLGBUTTONLOOK {
    bool gap = false, isdefault = false, checkbox = false, radio = false, checked = false, greyed = false;
    bool focused = false;  // the row has the keyboard and this is its current button
    int icon = 0;
    std::string caption;
    int64_t access = -1;
};
int dlg_button_look(HVIEW v, int64_t linestart, DLGBUTTONLOOK* out);
// The width (px) a button's cell takes along a row: its caption (and icon), a line's height on
// each side, a check box's box; a gap a line's height.
int32_t dlg_button_cell_width(HVIEW v, const DLGBUTTONLOOK& b);

// The record of a "TEXTPANE" that hosts a frame-like body (a nonzero body_kind); else null.
FRAMEINFO* dlg_get_panerec(HWND w);

// The application's own facts that dialogs show.
// The version-update page.
extern const char DLG_VERUP_PAGE[];

// The application's name, its version string and the build date.
extern const char APP_NAME[];
extern const char APP_VERSION[];
extern const char APP_BUILD_DATE[];
