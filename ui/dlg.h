// Dialogs and panes of the window layer.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// The dialog's (or frame's) pane window, a "TEXTPANE" child with control id 30000 and
// style 0x1010000; null until panes exist.
HWND dlg_new_pane(HWND dialog);
