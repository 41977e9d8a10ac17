#include "ui/framenew.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "base/wstr.h"
#include "frame/app.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/wnd.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"

HWND frame_active_dialog = nullptr;

namespace {

constexpr uint32_t kEditorClassKind = 1158106944;
int g_class_counter = 0;

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

bool on_ui_thread() { return !mac_ui_thread || pthread_equal(mac_ui_thread, thr_self()); }

}  // namespace

HTEXT frame_new_class(uint32_t kind) {
    char name[96];
    if (kind == kEditorClassKind) {
        std::snprintf(name, sizeof name, "%s:%d:%d", "Vu64ZO10", 0, ++g_class_counter);
    } else {
        char kname[16];
        std::snprintf(name, sizeof name, "%s:%s", "Vu64ZO10", id_name(kind, kname));
    }
    uint16_t* wide = code_mbtowdup(name);
    if (!wide) return nullptr;
    if (!mac_find_class(wide)) {
        WNDCLASSW wc{};
        wc.style = 1;
        wc.lpfnWndProc = win_frame_proc_entry;
        wc.cbWndExtra = 16;
        wc.hbrBackground = win_frame_brush();
        wc.lpszClassName = wide;
        RegisterClass(&wc);
    }
    mem_free(wide);
    return text_newstr(name);
}

HWND win_open_first_frame() { return win_frame_create("Vu64ZO10"); }

HWND frame_new(uint32_t kind) {
    uint32_t style;
    HWND parent = nullptr;
    switch (kind) {
    case 0: style = 0x20860000, parent = win_first_frame(); break;
    case KIND_TOOL:
        if (HWND tab = frame_tool_in_main(0)) return tab;
        style = 0x20870000;
        break;
    case KIND_DIALOG: style = 0x860000, parent = win_first_frame(); break;
    case KIND_EDITOR1:
    case KIND_BOARD: style = 0x20860000; break;
    default: return nullptr;
    }
    HWND w;
    if (kind == KIND_BOARD) {
        HTEXT cls = frame_new_class(kind);
        w = cls ? win_create_child(cls, nullptr, style, 0) : nullptr;
        text_free(cls);
    } else {
        w = win_create_child("Vu64ZO10", parent, style, 0);
    }
    FRAMEINFO* r = win_get_framerec(w);
    if (!r) return w;
    if (kind == 0 || kind == KIND_EDITOR1 || kind == KIND_BOARD) r->owner_frame = win_first_frame();
    r->flags |= FI_BY_KIND;
    if (kind != KIND_DIALOG) r->flags |= FI_DOCFRAME;
    if (kind == KIND_TOOL) r->flags |= FI_KIND1888;
    else r->flags |= FI_SEPARATORS;
    win_hook_add(w, frame_new_hook, nullptr);
    return w;
}

HWND frame_new_main() { return frame_new(0); }

HWND frame_new_tool() { return frame_new(KIND_TOOL); }
HWND frame_new_app() { return frame_new_tool(); }

int64_t frame_new_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    switch (msg) {
    case WM_DESTROY:
        // Only watched: the frame's own teardown must still run.
        if (frame_active_dialog == w) frame_active_dialog = nullptr;
        return 0;
    case WM_ACTIVATE: {
        FRAMEINFO* r = win_get_framerec(w);
        if (r && !(r->flags & FI_DOCFRAME)) frame_active_dialog = (wparam & 0xFFFF) ? w : nullptr;
        return 0;
    }
    case WM_CHILDCMD:
    case WM_DOCOMMAND: return dlg_cmd(w, win_get_framerec(w), msg, wparam, lparam);
    default: return 0;
    }
}

namespace {
std::vector<HWND>& named_frames() {
    static std::vector<HWND> v;
    return v;
}
}  // namespace

void frame_of_thread_set(const HWND* frames, int n) {
    named_frames().assign(frames, frames + (frames && n > 0 ? n : 0));
}

HWND frame_of_thread(HWND after) {
    const std::vector<HWND>& named = named_frames();
    if (!named.empty()) {
        if (!after) return named.front();
        for (size_t i = 0; i + 1 < named.size(); i++)
            if (named[i] == after) return named[i + 1];
        return nullptr;
    }
    if (!on_ui_thread()) return nullptr;
    HWND start = after ? (IsWindow(after) ? after->next : nullptr) : mac_window_list;
    for (HWND w = start; w; w = w->next) {
        if ((w->bits2 & WND2_DESTROYED) || w->parent) continue;
        if (win_class_is(w, u"TEXTPANE") || win_is_frame_class(w)) return w;
    }
    return nullptr;
}

HWND frame_find_tool(uint32_t kind, int flags) {
    HWND main = win_top_owner();
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND pane = frame_split_pane(main, id);
        HWND tb = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
        if (!tb) continue;
        for (HWND tab = GetWindow(tb, GW_CHILD); tab; tab = GetWindow(tab, GW_HWNDNEXT)) {
            FRAMEINFO* r = win_get_panerec(tab);
            if (!r) continue;
            bool match = (flags & 2) ? r->body_kind && SendMessage(tab, WM_GETVAL, VAL_ISKIND, kind) == 2
                                     : r->tool_kind == kind;
            if (!match) continue;
            if (flags & 1) SendMessage(tb, WM_DOCOMMAND, 993427363, tab->id);
            return tab;
        }
    }
    for (HWND w = frame_of_thread(nullptr); w; w = frame_of_thread(w)) {
        FRAMEINFO* r = win_get_framerec(w);
        if (r && r->tool_kind == kind) return w;
    }
    return nullptr;
}

HWND frame_find_tool_by_answer(uint32_t kind) { return frame_find_tool(kind, 2); }

HWND app_find_tool(uint32_t kind) {
    HWND w = app_find_window(kind, nullptr, 0);
    return w ? w : frame_find_tool_by_answer(kind);
}

HWND frame_tool_get(uint32_t kind) { return app_find_tool(kind); }

HWND frame_tool_in_main(uint32_t kind) {
    HWND main = win_top_owner();
    if (!main || SendMessage(main, WM_GETVAL, VAL_APPKIND, 0) != KIND_DOCUMENT) return nullptr;
    return kind ? frame_open_tool(kind) : tab_new_tool(main, 0);
}

int frame_pane_id(HWND w) { return win_get_framerec(w) ? ID_SPLIT0 : (w ? w->id : 0); }

int32_t frame_measure_text(const char* s, int charwidth, int lineheight) {
    if (!s) return 0;
    const char* p = s;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t n = 0;
    while (*p >= '0' && *p <= '9') n = std::min<int64_t>(n * 10 + (*p++ - '0'), 100000000);
    if (negative) n = -n;
    if (*p == 'C' || *p == 'c') return int32_t(-(n * charwidth));
    if (*p == 'L' || *p == 'l') return int32_t(-(n * lineheight));
    return int32_t(n);
}

int32_t frame_measure(HTEXT rec, uint32_t key) {
    const char* s = rec ? rec_gettext(rec, key) : nullptr;
    if (!s) return 0;
    int cw = 8, lh = 16;
    const char* unit = s + (*s == '-' || *s == '+');
    while (*unit >= '0' && *unit <= '9') unit++;
    if (*unit == 'C' || *unit == 'c' || *unit == 'L' || *unit == 'l') {
        if (HVIEW v = view_create(nullptr, GetDesktopWindow(), 0x8000, 0, 0)) {
            if (v->halfwidth > 0) cw = v->halfwidth;
            if (int h = view_line_height(v)) lh = h;
            DestroyWindow(v->hwnd);
        }
    }
    return frame_measure_text(s, cw, lh);
}

void win_place_dialog(HWND frame, RECT* out) { frame_calc_rect(frame, out, 0); }

void frame_calc_rect(HWND frame, RECT* out, int keep) {
    if (!frame || !out) return;
    FRAMEINFO* r = win_get_framerec(frame);
    RECT own{};
    GetWindowRect(frame, &own);
    POINT at{own.left, own.top};
    const int pt = win_ui_size_pt();
    if (HWND owner = GetWindow(frame, GW_OWNER)) {
        RECT o{};
        GetWindowRect(frame_active_split(owner), &o);
        at = {o.left + 10 * pt, o.top + 10 * pt};
    }
    if (keep && r && (r->flags & FI_PLACED)) {
        *out = {at.x, at.y, at.x + width_of(own), at.y + height_of(own)};
        win_clamp_rect(frame, out, 0);
    } else {
        RECT area{};
        win_get_workarea(&area);
        SetWindowPos(frame, nullptr, area.left, area.top, width_of(area), height_of(area), 20);
        RECT wr{}, cr{};
        GetWindowRect(frame, &wr);
        GetClientRect(frame, &cr);
        int w = width_of(wr) - width_of(cr), h = height_of(wr) - height_of(cr);
        if (HWND pane = GetDlgItem(frame, ID_TEXTPANE)) {
            PANELAYOUT pl{};
            SendMessage(pane, WM_GETLAYOUT, 0, reinterpret_cast<int64_t>(&pl));
            w += pl.width;
            h += pl.height;
        } else if (HWND tb = GetDlgItem(frame_active_split(frame), ID_TABBAR)) {
            int mw = 0, mh = 0;
            for (HWND tab = GetWindow(tb, GW_CHILD); tab; tab = GetWindow(tab, GW_HWNDNEXT)) {
                if (tab->id < ID_TAB_FIRST || tab->id > ID_TAB_LAST) continue;
                PANELAYOUT pl{};
                SendMessage(tab, WM_GETLAYOUT, 0, reinterpret_cast<int64_t>(&pl));
                mw = std::max(mw, pl.width);
                mh = std::max(mh, pl.height);
            }
            w += mw;
            h += mh + view_line_height(view_of_window(GetDlgItem(tb, ID_TABLIST)));
        }
        if (r && (r->flags & FI_SEPARATORS)) w += 3 * pt, h += 3 * pt;
        if (!(r && (r->flags & FI_NOMENUBAR))) h += view_line_height(view_of_window(GetDlgItem(frame, ID_MENUBAR)));
        for (int id : {ID_TOOLBAR, ID_ROW_UP, ID_ROW_DOWN})
            if (HVIEW v = view_of_window(GetDlgItem(frame, id))) {
                SIZE s{w, 0};
                view_fit_content(v, &s, 1);
                h += s.cy;
            }
        h += view_line_height(view_of_window(GetDlgItem(frame, ID_STATUS)));
        *out = {at.x, at.y, at.x + w, at.y + h};
        win_clamp_rect(frame, out, 0);
    }
    if (HVIEW t = view_of_window(GetDlgItem(frame, ID_TITLE))) {
        out->bottom += view_line_height(t);
        win_clamp_rect(frame, out, 0);
    }
}

void frame_center_on_owner(HWND frame, const RECT* r) {
    if (!frame || !r) return;
    HWND owner = GetWindow(frame, GW_OWNER);
    if (!owner) owner = GetParent(frame);
    RECT ref{};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &ref);
    else win_get_workarea(&ref);
    const int w = width_of(*r), h = height_of(*r);
    RECT n{ref.left + (width_of(ref) - w) / 2, ref.top + (height_of(ref) - h) / 2, 0, 0};
    n.right = n.left + w;
    n.bottom = n.top + h;
    if (owner) win_clamp_rect(frame, &n, 0);
    frame_place_default(frame, &n);
}

int frame_show(HWND w, int flags) {
    if (!w) return 0;
    FRAMEINFO* r = win_get_framerec(w);
    if (!r) {
        frame_cmd(win_get_frame(GetParent(w)), 899069, 0);
    } else if (!(flags & 2)) {
        // A place the user left the window at, restored from its record, is not placed again
        // beside the owner.
        if (!(r->flags & FI_PLACE_STORED)) {
            RECT rc{};
            frame_calc_rect(w, &rc, 1);
            if (r->flags & FI_DIALOGSTYLE) frame_center_on_owner(w, &rc);
            else frame_place_default(w, &rc);
        }
        frame_cmd(w, 899069, 0);
    }
    if (!(flags & 1)) ShowWindow(w, r ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    if ((r = win_get_framerec(w)) && !(r->flags & FI_NOFOCUS)) {
        // Focusing a top-level window brings it to the front on this platform: one that is not
        // shown keeps out of sight.
        HWND split = frame_active_split(win_get_toplevel(w));
        if (split && !(split->nswindow && !IsWindowVisible(split))) SetFocus(split);
    }
    if (tip_window) PostMessage(tip_window, WM_CLOSE, 0, 0);
    return 1;
}

int frame_show_front(HWND w) { return frame_show(w, 1); }
