// Dialogs and panes of the window layer.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// The dialog's (or frame's) pane window, a "TEXTPANE" child with control id 30000 and
// style 0x1010000; null until panes exist.
HWND dlg_new_pane(HWND dialog);

// ---- What the keyboard input of the host asks of dialogs ----
// Offers the upper-case character to the dialog's controls as a mnemonic; 1 when a control took
// it. Dialogs have no controls yet: 0.
int dlg_mnemonic(HWND root, int ch);
