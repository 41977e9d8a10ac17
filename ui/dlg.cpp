#include "ui/dlg.h"

// The "TEXTPANE" class comes with the window layer.
HWND dlg_new_pane(HWND) { return nullptr; }

// ---- What the keyboard input of the host asks of dialogs ----
int dlg_mnemonic(HWND, int) { return 0; }
