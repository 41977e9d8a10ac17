#include "ui/dlg.h"

#include "host/geom.h"
#include "host/wnd.h"

namespace {
DLGNEWPROC g_dlgnew = nullptr;
}

HWND dlg_new() { return g_dlgnew ? g_dlgnew() : nullptr; }

DLGNEWPROC dlg_setnew(DLGNEWPROC proc) {
    DLGNEWPROC old = g_dlgnew;
    g_dlgnew = proc;
    return old;
}

// The "TEXTPANE" class comes with the window layer.
HWND dlg_new_pane(HWND dialog) { return dialog ? GetDlgItem(dialog, 30000) : nullptr; }

int dlg_run(HWND) { return 0; }

int dlg_set(HWND, uint32_t, intptr_t) { return 0; }

int dlg_show(HWND dialog) {
    if (!dialog) return 0;
    ShowWindow(dialog, 5);
    return 1;
}

int dlg_any_open() { return 0; }

HTEXT dlg_get_text(HWND, uint32_t) { return nullptr; }

FRAMEREC* dlg_get_panerec(HWND) { return nullptr; }

// ---- What the keyboard input of the host asks of dialogs ----
int dlg_mnemonic(HWND, int) { return 0; }
