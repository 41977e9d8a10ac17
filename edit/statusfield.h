// The status bar's line: one line of TAB-ended fields written from the view that has the caret
// (input mode, pending key prefix, edit state, insert or overwrite, position, the code of the
// character at the cursor, character set, newline code, and a last field with a header date, the
// filter count or the jump mode), the page number of a view in page layout, and whether typed
// input is processed at once. Every field keeps its TAB, also when it is empty, so that a click
// finds a field by counting TABs.
#pragma once
#include <cstdint>

#include "settings/prefs.h"  // the input options
#include "ui/framerec.h"  // the jump targets

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

enum : uint32_t {
    VIEWOP_STATUS_WRITTEN = 1182544420,  // to the status text's first view, the text in lParam
    STATUS_VIEW_STYLE = 32772,           // creation style of a plain status bar view
};

// Flags of vcmd_status_position.
enum : int {
    SPOS_PLAIN = 0x1,     // plain numbers: no units, no leading blanks, no line kind
    SPOS_NOCOLUMN = 0x10,
    SPOS_NOLINE = 0x20,
};

// The input options of the loaded runtime options (cfg_prefs.inputapp).
extern INPUTAPP& vcmd_input_app;

// The text of the active frame's plain status bar (child 30009); null without one, or when the
// frame shows the smart strip 30027.
HTEXT win_status_bar_text();
// Rewrites the active frame's status text from the view, when the view reports to the status bar
// or force is nonzero.
void vcmd_status_refresh(HVIEW v, int force);
// Writes the status line of the view into the text (its old content goes), inside one bulk change,
// and tells the text's first view with VIEWOP_STATUS_WRITTEN. Nothing for a null view, a view in
// hex entry, or a view whose text has no buffer.
void vcmd_status_fill(HTEXT out, HVIEW v, int flags);
// The caret position as the status bar shows it, appended to out (SPOS_ flags).
void vcmd_status_position(HVIEW v, HTEXT out, int flags);
// The status name of a text's character code ("SJIS" for any code without one of its own).
const char* vcmd_charset_name(uint32_t code);
// The code of the character at the view's text cursor, appended to out.
void vcmd_status_charcode(HVIEW v, HTEXT out);
// The date of a header date line at the cursor ("X:CDATE:", "X:EDATE:", "X:YDATE:"), appended to
// out; 1 when written.
int vcmd_status_date(HVIEW v, HTEXT out);
// 1 when typed input is processed at once; with_delay also counts the input delay and the
// input-mode bits.
int vcmd_input_immediate(HVIEW v, int with_delay);
// Page number of the view's top display line, 0 without page layout; cached by the text's change
// count and the top line.
int32_t vcmd_page_number(HVIEW v);
