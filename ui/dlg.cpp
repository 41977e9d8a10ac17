#include "ui/dlg.h"

#include "host/geom.h"
#include "host/wnd.h"
#include "ui/window.h"

namespace {
DLGNEWPROC g_dlgnew = nullptr;
}

HWND dlg_new() { return g_dlgnew ? g_dlgnew() : nullptr; }

DLGNEWPROC dlg_setnew(DLGNEWPROC proc) {
    DLGNEWPROC old = g_dlgnew;
    g_dlgnew = proc;
    return old;
}

HWND dlg_new_pane(HWND dialog) {
    if (!dialog) return nullptr;
    HWND parent = dialog;
    FRAMEINFO* r = win_get_framerec(dialog);
    if (r)
        if (HWND split = frame_split_pane(dialog, ID_SPLIT0 + r->text_pane)) parent = split;
    HWND pane = win_create_child("textpane", parent, 0x1010000, ID_TEXTPANE);
    if (r) frame_focus_pane0(parent);
    return pane;
}

int dlg_run(HWND) { return 0; }

int dlg_set(HWND, uint32_t, intptr_t) { return 0; }

int dlg_show(HWND dialog) {
    if (!dialog) return 0;
    ShowWindow(dialog, 5);
    return 1;
}

int dlg_any_open() { return 0; }

HTEXT dlg_get_text(HWND, uint32_t) { return nullptr; }

FRAMEINFO* dlg_get_panerec(HWND w) {
    FRAMEINFO* r = win_get_panerec(w);
    return r && r->body_kind ? r : nullptr;
}

// ---- What the keyboard input of the host asks of dialogs ----
int dlg_mnemonic(HWND, int) { return 0; }
