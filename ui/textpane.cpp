#include "ui/textpane.h"

#include <cstdlib>
#include <new>

#include "base/mem.h"
#include "text/str.h"
#include "frame/frame.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/panelayout.h"
#include "ui/uimetrics.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kPanesChanged = 1417834712, kToTop = 856023590, kRebuildList = 10665476;
constexpr uint32_t kFloat = 24777, kClose = 793202995, kRefocus = 388159170;

// The string command being put together.
uint32_t g_chunk_id = 0;
HTEXT g_chunk_text = nullptr;

bool is_hook_msg(uint32_t msg) {
    return (msg >= WM_HOOKSETFLAG && msg <= WM_HOOKREMOVE) || (msg >= WM_HOOKDATA && msg <= WM_ALLOCID2);
}

int64_t pane_commands(HWND w, FRAMEINFO* r, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (!r || !r->body_kind) {
        SendMessage(GetParent(w), msg, wparam, lparam);
        return 0;
    }
    const uint32_t cmd = uint32_t(wparam);
    HWND child = reinterpret_cast<HWND>(lparam);
    if (cmd == kFloat) return pane_float(w);
    if (cmd == kClose) {
        PostMessage(w, WM_CLOSE, 0, 0);
        return 0;
    }
    if (r->flags & FI_SELFCMD) return dlg_cmd(w, nullptr, msg, wparam, lparam);
    if (!frame_bars_cmd(w, cmd, reinterpret_cast<intptr_t>(child)).handled)
        pane_route_cmd(win_get_toplevel(w), msg, cmd, child);
    return 0;
}

void paint(HWND w, FRAMEINFO* r) {
    if (r && (r->flags3 & FI3_PAINT_HOLD)) return;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    win_fill_face(w, dc);
    EndPaint(w, &ps);
}

void set_focus(HWND w) {
    HWND vw = pane_view_window(w);
    if (vw && vw != w) {
        SetFocus(vw);
        return;
    }
    if (HWND last = win_find(w, 20227398)) {
        SetFocus(last);
        return;
    }
    if (!win_focus_first_in(w, ID_FIELD_FIRST, ID_FIELD_LAST)) win_focus_first_in(w, ID_LABEL_FIRST, 30199);
}

}  // namespace

int64_t win_textpane_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    FRAMEINFO* r = win_framerec_of(w);
    int64_t result = 0;
    if (r && r->hooks && win_hooks_run(r->hooks, w, msg, wparam, lparam, &result)) return result;
    r = win_framerec_of(w);  // a hook may have destroyed the pane
    switch (msg) {
    case WM_CREATE:
        if (auto* rec = static_cast<FRAMEINFO*>(std::calloc(1, sizeof(FRAMEINFO)))) win_set_framerec(w, rec);
        SendMessage(GetParent(w), WM_CHILDNOTIFY, kPanesChanged, reinterpret_cast<int64_t>(w));
        break;
    case WM_DESTROY:
        if (r) {
            win_hooks_free(r->hooks);
            std::free(r);
            win_set_framerec(w, nullptr);
        }
        SendMessage(GetParent(w), WM_CHILDNOTIFY, kPanesChanged, reinterpret_cast<int64_t>(w));
        break;
    case WM_SIZE:
        if (r && r->body_kind) {
            RECT rc{};
            GetClientRect(w, &rc);
            pane_layout_menubar(w, &rc);
            frame_place_rows(w, &rc);
            if (HWND c = frame_content_child(w)) frame_place_default(c, &rc);
        } else {
            pane_layout(w, nullptr);
        }
        break;
    case WM_SETFOCUS: set_focus(w); return 1;
    case WM_PAINT: paint(w, r); return 0;
    case WM_CLOSE: frame_placement(w, 1); break;
    case WM_MOUSEMOVE: SetCursor(nullptr); return 0;
    case WM_ASYNCNOTIFY:
        if (wparam == 10782199 || wparam == 388159180) {
            frame_cmd(pane_view_window(w), uint32_t(wparam), 0);
        } else if (wparam == kRefocus) {
            SetFocus(nullptr);
            SetFocus(w);
        }
        break;
    case WM_FRAMECMD: return frame_cmd(w, uint32_t(wparam), intptr_t(lparam));
    case 4980:
    case WM_EDGEDRAG1:
    case WM_EDGEDRAG2:
    case WM_CHILDNOTIFY:
        if (r && r->body_kind) {
            if (msg == WM_CHILDNOTIFY && wparam == kToTop) SendMessage(win_get_toplevel(w), msg, wparam, lparam);
            return 1;
        }
        SendMessage(GetParent(w), msg, wparam, lparam);
        break;
    case WM_INITMENUTEXT: return SendMessage(GetParent(w), msg, wparam, lparam);
    case WM_GETLAYOUT: {
        SIZE s{};
        pane_layout(pane_view_window(w), &s);
        if (auto* pl = reinterpret_cast<PANELAYOUT*>(lparam)) {
            pl->width = s.cx;
            pl->height = s.cy;
        }
        return 1;
    }
    case WM_STRCHUNK2:
    case WM_STRCHUNK: win_strchunk(w, msg, wparam, lparam); break;
    case WM_GETVAL:
        if (wparam == 579431) return r && (r->flags3 & FI3_LOCKED) ? 1 : 0;
        break;
    case WM_CHILDCMD:
    case WM_DOCOMMAND: return pane_commands(w, r, msg, wparam, lparam);
    default:
        if (is_hook_msg(msg)) {
            if (!r) return 0;
            if (!r->hooks) r->hooks = win_hooks_new();
            return win_hooks_msg(r->hooks, msg, wparam, lparam);
        }
        break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

void pane_route_cmd(HWND w, uint32_t msg, uint32_t cmd, HWND child) {
    if (frame_bars_cmd(w, cmd, reinterpret_cast<intptr_t>(child)).handled) return;
    // The child comes in lParam from whoever sent the message: only a live window gets it back.
    if (msg == WM_CHILDCMD && child && IsWindow(child)) SendMessage(child, WM_DOCOMMAND, cmd, 0);
}

int strchunk_add_word(HTEXT t, uint64_t value) {
    char bytes[4];
    int n = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char b = char((value >> shift) & 0xFF);
        if (!n && !b) continue;
        bytes[n++] = b;
    }
    return n && t ? int(text_addbytes(t, bytes, n)) : 0;
}

void win_strchunk(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_STRCHUNK && wparam) {
        text_free(g_chunk_text);
        g_chunk_id = uint32_t(wparam);
        g_chunk_text = text_new();
        strchunk_add_word(g_chunk_text, uint64_t(lparam));
        return;
    }
    if (msg == WM_STRCHUNK2) {
        if (!g_chunk_text) {
            win_trace("%d,%s\n", 16651, "window");
            return;
        }
        strchunk_add_word(g_chunk_text, wparam);
        strchunk_add_word(g_chunk_text, uint64_t(lparam));
        return;
    }
    if (msg != WM_STRCHUNK) return;
    if (!g_chunk_text) {
        win_trace("%d,%s\n", 16642, "window");
        return;
    }
    HTEXT t = g_chunk_text;
    const uint32_t id = g_chunk_id;
    g_chunk_text = nullptr;
    g_chunk_id = 0;
    char* copy = nullptr;
    {
        TextLocked lk(t);
        int64_t n = text_len(t);
        char* all = text_dupbytes(t);
        copy = str_dupn(all ? all : "", all ? size_t(n) : 0);
        std::free(all);
    }
    text_free(t);
    if (!copy) return;
    SendMessage(w, WM_STRCMD, id, reinterpret_cast<int64_t>(copy));
    mem_free(copy);
}

int pane_float(HWND pane) {
    FRAMEINFO* r = win_get_panerec(pane);
    if (!r) return 0;
    HWND parent = GetParent(pane);
    frame_count_add(1);
    ShowWindow(pane, SW_HIDE);
    frame_placement(pane, 1);
    r->hwnd = pane;
    r->flags2 |= FI2_FLOATING;
    SetWindowLongPtr(pane, GWL_WNDPROC, reinterpret_cast<int64_t>(win_frame_proc_entry));
    SetParent(pane, nullptr);
    SendMessage(parent, WM_DOCOMMAND, kRebuildList, 0);
    SetWindowLong(pane, GWL_STYLE, 0x4020000);
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (!GetDlgItem(pane, ID_BAND2)) {
        // A tool gets its status bar back only from its stored placement, and none is kept yet.
        if (!r->tool_kind && !GetDlgItem(pane, ID_STATUS)) view_create(nullptr, pane, 32772, ID_STATUS, 0);
    }
    SendMessage(parent, WM_CHILDNOTIFY, kPanesChanged, reinterpret_cast<int64_t>(pane));
    frame_place_default_size(pane, 0);
    if (r->tool_kind) {
        RECT rc{};
        GetWindowRect(pane, &rc);
        SetWindowPos(pane, nullptr, 0, 0, (rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    if (!frame_placement(pane, 0)) frame_place_default(pane, nullptr);
    SetTimer(pane, 12, 100);
    return 0;
}

void frame_dock_as_tab(HWND frame, HWND target) {
    FRAMEINFO* r = win_get_framerec(frame);
    if (!r || !target) return;
    if (SendMessage(frame, WM_GETVAL, VAL_APPKIND, 0) == KIND_DOCUMENT) return;  // the editor frame's own merge
    HWND pane;
    if (r->tool_kind) pane = frame_split_create(target, ID_TOOLPANE);
    else if (win_get_framerec(target)) {
        pane = frame_active_split(target);
        frame_focus_pane0(pane);
    } else {
        pane = target;
    }
    if (!pane) return;
    HWND tabbar = GetDlgItem(pane, ID_TABBAR);
    if (!tabbar) tabbar = win_create_child("texttabpane", pane, 0x1010000, ID_TABBAR);
    int32_t id = tabbar ? int32_t(SendMessage(tabbar, WM_GETVAL, 18347, 0)) : 0;
    if (id) {
        ShowWindow(frame, SW_HIDE);
        frame_placement(frame, 1);
        KillTimer(frame, 13);
        frame_count_add(-1);
        r->flags2 &= uint8_t(~FI2_FLOATING);
        SetWindowLongPtr(frame, GWL_WNDPROC, reinterpret_cast<int64_t>(win_textpane_proc));
        frame_set(frame, 626117, KIND_TOOL);
        SetWindowLong(frame, GWL_STYLE, 0x1010000);
        SetParent(frame, tabbar);
        SetWindowLong(frame, GWL_ID, id);
        SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        for (int c : {ID_STATUS, ID_PANEL})
            if (HWND w = GetDlgItem(frame, c)) DestroyWindow(w);
        frame_placement(frame, 0);
        frame_place_default(frame, nullptr);
        ShowWindow(frame, SW_SHOW);
        SendMessage(tabbar, WM_DOCOMMAND, 27595204, id);
    }
    FRAMEINFO* tr = win_get_framerec(target);
    if (r->tool_kind && tr && (tr->flags & FI_TOOLPANE_CLOSED)) frame_show_toolpane(target);
}
