// Dialogs and panes of the window layer.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Until the window layer builds dialogs there is no dialog frame: what is asked of one
// answers as a dialog that was never shown or was cancelled.

// A new, empty dialog frame window; null. A test may hand out its own windows through
// dlg_setnew.
HWND dlg_new();
typedef HWND (*DLGNEWPROC)();
// Sets the procedure dlg_new answers with (null: none); returns the old one.
DLGNEWPROC dlg_setnew(DLGNEWPROC proc);
// A new body pane for the dialog (or frame): a "TEXTPANE" with control id 30000 and style
// 0x1010000, in the split pane texts open into when that exists (which then becomes the
// active pane), else in the window itself. Null for a null window.
HWND dlg_new_pane(HWND dialog);
// Shows the dialog and runs its modal loop until OK or cancel: 1 for OK, else 0. With no
// dialog to show, 0 (cancelled).
int dlg_run(HWND dialog);
// Sets a dialog property (key 34038581: the title string). No dialog keeps properties: 0.
int dlg_set(HWND dialog, uint32_t key, intptr_t value);
// Places the dialog frame (at its stored position, else centred) and shows it. No position
// is kept: the window is shown where it is; 1 for a window, 0 for null.
int dlg_show(HWND dialog);
// 1 while a dialog of the window layer is open; none is: 0.
int dlg_any_open();
// The text object of a dialog part (button rows 30018, 30019, 30006; lists 30005, 30011).
// Dialog parts are not built: null.
HTEXT dlg_get_text(HWND dialog, uint32_t part);
struct FRAMEINFO;
// The record of a "TEXTPANE" that hosts a frame-like body (a nonzero body_kind); else null.
FRAMEINFO* dlg_get_panerec(HWND w);

// ---- What the keyboard input of the host asks of dialogs ----
// Offers the upper-case character to the dialog's controls as a mnemonic; 1 when a control took
// it. Dialogs have no controls yet: 0.
int dlg_mnemonic(HWND root, int ch);
