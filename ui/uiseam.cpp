#include "ui/uiseam.h"

#include "host/msg.h"

HWND tab_new(HWND) { return nullptr; }

HWND tab_new_tool(HWND, int) { return nullptr; }

int64_t win_tabbar_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    return DefWindowProc(w, msg, wparam, lparam);
}

int64_t win_menubase_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    return DefWindowProc(w, msg, wparam, lparam);
}

int64_t win_tip_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    return DefWindowProc(w, msg, wparam, lparam);
}

uint32_t menu_popup_simple(const void*) { return 0; }

int menu_or_popup_open() { return 0; }

int menu_close_any(int) { return 0; }

HWND tip_window = nullptr;

HWND trace_pane_ensure(HWND) { return nullptr; }

int64_t dlg_cmd(HWND, FRAMEINFO*, uint32_t, uint64_t, int64_t) { return 0; }

void view_broadcast_settings(HWND, uint32_t, uint64_t, int64_t) {}

void search_reload_cond() {}
