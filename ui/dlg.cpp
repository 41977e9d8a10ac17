#include "ui/dlg.h"

// The "TEXTPANE" class comes with the window layer.
HWND dlg_new_pane(HWND) { return nullptr; }
