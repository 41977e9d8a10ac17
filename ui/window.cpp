#include "ui/window.h"

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

#include "edit/caret.h"
#include "host/thr.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framelayout.h"
#include "ui/mtimer.h"


// Lines written before the trace text exists wait here and move into it with the next line
// the UI thread writes. Lines of other threads wait in the trace queue until timer 99 flushes
// it; each buffer has its own recursive mutex.
namespace {
std::recursive_mutex g_early_mutex;
std::string g_early;
std::recursive_mutex g_queue_mutex;
std::string g_queue;

std::string format_v(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    std::string line;
    if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, n);
    } else {
        line.resize(n + 1);
        vsnprintf(line.data(), line.size(), fmt, ap);
        line.resize(n);
    }
    return line;
}

// Before start-up has named a UI thread every caller counts as it, and only the early buffer
// (under its mutex) is written.
bool on_ui_thread() { return !mac_ui_thread || pthread_equal(mac_ui_thread, thr_self()); }

void trace_v(const char* fmt, va_list ap) {
    if (!fmt) return;
    std::string line = format_v(fmt, ap);
    if (on_ui_thread())
        win_trace_append(line.c_str());
    else
        win_queue_line(WQ_APPEND, line.c_str());
}
}  // namespace

void win_trace_proc(const char* fmt, va_list ap, int show) {
    if (fmt) trace_v(fmt, ap);
    if (show) frame_show_output_request = 1;
}

void win_trace_rect(const RECT* r) {
    if (r) win_trace("(%d,%d)-(%d,%d)", int(r->left), int(r->top), int(r->right), int(r->bottom));
}

void win_trace_append(const char* line) {
    if (!line) return;
    HTEXT t = win_trace_text;
    if (!t || !mac_ui_thread) {
        std::lock_guard lock(g_early_mutex);
        g_early += line;
    } else {
        std::string early;
        {
            std::lock_guard lock(g_early_mutex);
            early.swap(g_early);
        }
        text_gotoend(t);
        if (!early.empty()) text_addtext(t, early.c_str());
        if (*line) text_addtext(t, line);
        // A view of the trace keeps its caret on the newest line.
        caret_sync(t->view);
    }
    // The output comes into view a moment later, out of whatever wrote the line.
    mtimer_set(MT_TRACE_SHOW, 100);
}

void win_queue_line(uint32_t op, const char* line) {
    std::lock_guard lock(g_queue_mutex);
    switch (op) {
    case WQ_APPEND:
        if (line) g_queue += line;
        break;
    case WQ_FLUSH:
        if (!g_queue.empty()) {
            std::string all;
            all.swap(g_queue);
            win_trace_append(all.c_str());
        }
        break;
    case WQ_FREE: std::string().swap(g_queue); break;
    default: break;
    }
}

std::string win_trace_contents() {
    std::string s;
    if (HTEXT t = win_trace_text) {
        TextLocked lk(t);
        int64_t n = 0;
        int64_t save = text_getcur(t);
        text_rewind(t);
        const char* p = text_cstr(t);
        n = text_len(t);
        if (p) s.assign(p, size_t(n));
        text_setcur(t, save);
    }
    std::lock_guard lock(g_early_mutex);
    return s + g_early;
}

void win_trace_clear() {
    if (win_trace_text) text_clear(win_trace_text);
    {
        std::lock_guard lock(g_early_mutex);
        g_early.clear();
    }
    std::lock_guard lock(g_queue_mutex);
    g_queue.clear();
}

// ---- What the window-system emulation uses of the window layer ----
#include "base/code.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/str.h"
#include "text/strfield.h"
#include "frame/app.h"
#include "host/app.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/load.h"
#include "text/text.h"
#include "edit/searchroads.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"

// win_prefilter and win_prefilter_keyinput: ui/prefilter.cpp.

HWND win_get_capture() {
    HWND w = win_capture_window;
    return w && !(w->bits2 & WND2_DESTROYED) ? w : nullptr;
}

void win_release_capture() {
    win_capture_window = nullptr;
    ReleaseCapture();
}

// ---- Window creation and lookup ----

namespace {

const uint16_t* wide(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

HWND g_owner = nullptr;

void register_one(const char16_t* name, WNDPROC proc, uint32_t style, void* brush) {
    if (mac_find_class(wide(name))) return;
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 16;
    wc.hbrBackground = brush;
    wc.lpszClassName = wide(name);
    RegisterClass(&wc);
}

// The field form of a text or string, in UTF-16 (mem_free).
uint16_t* field_wide(const void* x) {
    int64_t n = 0;
    const char* p = text_fieldptr(x, &n);
    return p ? code_mbtowdupn(p, n) : nullptr;
}

int id_of(HWND w) { return w ? w->id : 0; }

// Up from the window itself to the first window whose id passes the test.
template <typename F> HWND climb_to(HWND w, F test) {
    for (; w; w = GetParent(w))
        if (test(id_of(w))) return w;
    return nullptr;
}

HWND tabbar_current(HWND w) {
    HWND tb = GetDlgItem(w, ID_TABBAR);
    return tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, 432615724, 0)) : nullptr;
}

HWND view_window(HVIEW v) { return v ? v->hwnd : nullptr; }

// Key 748301: the text pane of the active split of the top-level frame; the frame's own
// pane when the tool pane is the active one.
HWND active_textpane(HWND w) {
    HWND top = win_get_toplevel(w);
    HWND s = frame_active_split(top);
    if (s && s->id == ID_TOOLPANE) s = top;
    return win_get_textpane(s);
}

HWND other_textpane(HWND w) {
    HWND top = win_get_toplevel(w);
    HWND s = frame_active_split(top);
    HWND other = s == top ? frame_split_pane(top, ID_SPLIT0 + 1) : top;
    return other ? win_get_textpane(other) : nullptr;
}

}  // namespace

void win_register_classes() {
    if (mac_find_class(wide(u"TEXTPANE")) && mac_find_class(wide(u"Vu64ZO10")) && mac_find_class(wide(u"YXFRAMEBACK")))
        return;
    win_uiset_load();
    register_one(u"TEXTPANE", win_textpane_proc, 1, nullptr);
    register_one(u"TEXTTABPANE", win_tabbar_proc, 1, nullptr);
    register_one(u"Vu64ZO10", win_frame_proc_entry, 1, win_frame_brush());
    register_one(u"YXFRAMEBACK", win_frame_back_proc, 1, nullptr);
    // Popups keep their private record at window long 8 as well, so they get 16 bytes too.
    const uint32_t popup = win_uiset.menushadow ? 0x20001 : 1;
    register_one(u"TEXTMENUBASE", win_menubase_proc, popup, nullptr);
    register_one(u"TEXTTIPBASE", win_tip_proc, popup, nullptr);
}

HWND win_create(const void* cls, HWND parent, uint32_t exstyle, uint32_t style, int id, const void* title,
                const RECT* rect) {
    win_register_classes();
    if (!cls) return nullptr;
    uint16_t* wcls = field_wide(cls);
    uint16_t* wtitle = title ? field_wide(title) : nullptr;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    if (rect) {
        x = rect->left;
        y = rect->top;
        cx = rect->right == CW_USEDEFAULT ? CW_USEDEFAULT : rect->right - rect->left;
        cy = rect->bottom == CW_USEDEFAULT ? CW_USEDEFAULT : rect->bottom - rect->top;
    }
    HWND w = wcls ? CreateWindowEx(exstyle, wcls, wtitle, style, x, y, cx, cy, parent, uint64_t(uint32_t(id)), nullptr,
                                   nullptr)
                  : nullptr;
    mem_free(wcls);
    mem_free(wtitle);
    return w;
}

HWND win_create_child(const void* cls, HWND parent, uint32_t style, int id) {
    return win_create(cls, parent, 0, style, id, nullptr, nullptr);
}

int win_class_is(HWND w, const char16_t* name) {
    if (!w || !w->cls || !w->cls->lpszClassName) return 0;
    const uint16_t* a = w->cls->lpszClassName;
    const uint16_t* b = wide(name);
    while (*a && *a == *b) a++, b++;
    return *a == *b ? 1 : 0;
}

int win_is_frame_class(HWND w) {
    if (!w || !w->cls || !w->cls->lpszClassName || w == mac_fkey_frame()) return 0;
    static const uint16_t* frame = wide(u"Vu64ZO10");
    const uint16_t* n = w->cls->lpszClassName;
    for (int i = 0; i < 8; i++)
        if (n[i] != frame[i]) return 0;
    return n[8] == 0 || n[8] == ':' ? 1 : 0;
}

int win_is_menubase(HWND w) {
    if (!w) return 0;
    return win_proc_of(w) == win_menubase_proc || win_class_is(w, u"TEXTMENUBASE");
}

int win_is_tabbar(HWND w) {
    if (!w) return 0;
    return win_proc_of(w) == win_tabbar_proc || win_class_is(w, u"TEXTTABPANE");
}

int win_is_kind912440_view(HWND w) {
    HVIEW v = view_of_window(w);
    return v && uint32_t(v->kind) == 912440 ? 1 : 0;
}

HWND win_get_toplevel(HWND w) {
    while (w) {
        HWND up = GetParent(w);
        if (GetWindow(w, GW_OWNER) || !up) return w;
        w = up;
    }
    return nullptr;
}

HWND win_get_frame(HWND w) {
    while (w) {
        HWND up = GetParent(w);
        if (GetWindow(w, GW_OWNER) || !up || dlg_get_panerec(w)) return w;
        w = up;
    }
    return nullptr;
}

HWND win_root(HWND w) {
    // GetParent gives the owner first; a chain that loops back must still end.
    for (int guard = 0; w && guard < 10000; guard++) {
        HWND up = GetParent(w);
        if (!up) return w;
        w = up;
    }
    return w;
}

HWND win_first_frame() { return g_owner && IsWindow(g_owner) ? g_owner : GetActiveWindow(); }

HWND win_top_owner() {
    HWND w = win_first_frame();
    for (int guard = 0; w && guard < 10000; guard++) {
        HWND o = GetWindow(w, GW_OWNER);
        if (!o) return w;
        w = o;
    }
    return w;
}

void win_set_owner(HWND w) { g_owner = w; }

int win_owner_set() { return g_owner ? 1 : 0; }

HWND frame_split_pane(HWND frame, int id) {
    if (id == ID_SPLIT0) return frame;
    if (id > ID_SPLIT0 && id <= ID_SPLIT0 + 5) return GetDlgItem(frame, id);
    return nullptr;
}

HWND frame_active_split(HWND frame) {
    FRAMEINFO* r = win_get_framerec(frame);
    if (r && r->active_pane)
        if (HWND s = GetDlgItem(frame, ID_SPLIT0 + r->active_pane)) return s;
    return frame;
}

HWND win_get_textpane(HWND w) {
    if (!w) return nullptr;
    if (HWND p = GetDlgItem(w, ID_TEXTPANE)) return p;
    return tabbar_current(w);
}

HWND frame_get_viewwnd(HWND frame) {
    if (!frame) return nullptr;
    HWND s = frame_active_split(frame);
    if (HWND p = win_get_textpane(s)) return p;
    if (s != frame) return win_get_textpane(frame);
    return nullptr;
}

HWND frame_find_by_id(uint32_t id) {
    for (HWND w = win_first_frame(); w; w = GetWindow(w, GW_OWNER))
        if (uint32_t(frame_get(w, 257044003)) == id) return w;
    return nullptr;
}

void frame_sync_title(HWND w) {
    HWND t = GetDlgItem(w, ID_TITLE);
    HVIEW v = view_of_window(t);
    if (!v || !v->text) return;
    char* title = win_text_dup(w);
    text_setstr(v->text, title ? title : "");
    mem_free(title);
    InvalidateRect(t, nullptr);
}

HVIEW win_get_view(HWND w) { return reinterpret_cast<HVIEW>(GetWindowLongPtr(w, 0)); }

void win_set_view(HWND w, HVIEW v) { SetWindowLongPtr(w, 0, reinterpret_cast<int64_t>(v)); }

HVIEW win_focus_view() { return view_of_window(GetFocus()); }

HWND win_focus_window() {
    HVIEW v = win_focus_view();
    return v ? v->hwnd : nullptr;
}

HTEXT win_focus_text() {
    HVIEW v = win_focus_view();
    return v ? v->text : nullptr;
}

char* win_text_dup(HWND w) {
    if (!w || !w->title || !w->title[0]) return nullptr;
    return code_wtombdup(w->title);
}

int win_get_rect_in_parent(HWND w, RECT* r) {
    if (!r) return 0;
    *r = {};
    GetWindowRect(w, r);
    if (HWND p = GetParent(w)) {
        POINT a{r->left, r->top}, b{r->right, r->bottom};
        ScreenToClient(p, &a);
        ScreenToClient(p, &b);
        *r = {a.x, a.y, b.x, b.y};
    }
    return 1;
}

int win_rect_in_parent(HWND w, RECT* r) { return win_get_rect_in_parent(w, r); }

// SetWindowPos changes no geometry with the no-size flag, so the move passes the size it has.
int win_move_to(HWND w, POINT p) {
    RECT r{};
    if (!w || !GetWindowRect(w, &r)) return 0;
    return SetWindowPos(w, nullptr, p.x, p.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
}
int win_move(HWND w, int32_t x, int32_t y) { return win_move_to(w, POINT{x, y}); }

int win_is_zoomed(HWND) { return 0; }

int64_t win_get_data8(HWND w) { return w ? GetWindowLongPtr(w, 8) : 0; }
int64_t win_set_data8(HWND w, int64_t value) { return w ? SetWindowLongPtr(w, 8, value) : 0; }

int win_busy() { return mac_modal_innermost() || text_road_or(0, search_roads.count_busy) ? 1 : 0; }

int list_set_field(HVIEW v, int n, const void* value) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || n < 1) return 0;
    const int64_t at = text_getcur(t), bol = text_bol(t, at);
    text_setcur(t, bol);
    const int r = str_setfield(t, n, value);
    text_setcur(t, std::min(at, text_eolpos(t, bol)));
    caret_sync(v);
    return r;
}

int64_t win_send_ptr(HWND w, uint32_t msg, uint64_t wparam, const void* p) {
    return SendMessage(w, msg, wparam, reinterpret_cast<int64_t>(p));
}

HTEXT win_read_admin_record() {
    HTEXT folder = path_app_folder();
    if (!folder) return nullptr;
    std::string path = std::string(text_cstr(folder)) + "REG.REG";
    text_free(folder);
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!text_loadfile(t, path.c_str(), 256)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

HWND win_field_window(HWND w, int id) {
    if (!w) return nullptr;
    if (dlg_get_panerec(w))
        if (HWND c = GetDlgItem(w, ID_TEXTPANE)) w = c;
    if (id >= ID_LABEL_FIRST) return GetDlgItem(w, id);
    if (id == ID_TABLIST) {
        HWND tb = GetDlgItem(frame_active_split(win_first_frame()), ID_TABBAR);
        return tb ? GetDlgItem(tb, ID_TABLIST) : nullptr;
    }
    return nullptr;
}

int win_try_focus(HWND w) {
    if (!w) return 0;
    SetFocus(w);
    HWND f = GetFocus();
    return f && (f == w || IsChild(w, f)) ? 1 : 0;
}

namespace {
int focus_if_field(HWND w, int id) {
    HWND f = win_field_window(w, id);
    return f && (f->style & WND_STYLE_FOCUSVIEW) && win_try_focus(f);
}
}  // namespace

int win_focus_first_in(HWND w, int low, int high) {
    for (int id = low; id <= high; id++)
        if (focus_if_field(w, id)) return 1;
    return 0;
}

int win_focus_last_in(HWND w, int high, int low) {
    for (int id = high; id >= low; id--)
        if (focus_if_field(w, id)) return 1;
    return 0;
}

HWND win_find(HWND w, uint32_t key) {
    switch (key) {
    case 846: {
        HWND c = climb_to(w, [](int id) { return id == ID_TEXTPANE || id == ID_TABBAR || id == 30030; });
        return c ? GetParent(c) : nullptr;
    }
    case 1888: return win_get_frame(w);
    case 23891: return frame_active_split(win_get_toplevel(w));
    case 95297: return win_get_toplevel(w);
    case 660548: return app_next_window(w);
    case 748301: return active_textpane(w);
    case 859808: return app_first_window();
    case 1093187: {
        HWND p = active_textpane(w);
        if (dlg_get_panerec(p)) p = frame_get_viewwnd(p);
        return view_window(view_last_active(p, 1));
    }
    case 12017219: {
        HWND tb = GetDlgItem(win_get_toplevel(w), ID_TABBAR);
        return tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, 12017219, 0)) : nullptr;
    }
    case 20227398: return view_window(view_last_active(w, 0));
    case 26938852:
        return climb_to(w, [](int id) { return id == ID_TEXTPANE || (id >= ID_TAB_FIRST && id <= ID_TAB_LAST); });
    case 26938860: return other_textpane(w);
    case 1211852216: {
        HWND p = other_textpane(w);
        if (!p) p = win_find(w, 12017219);
        if (!p) {
            HWND next = app_next_window(win_get_toplevel(w));
            if (next && uint32_t(SendMessage(next, WM_GETVAL, 998603320, 0)) == GetCurrentProcessId())
                p = win_find(next, 748301);
        }
        return p ? view_window(view_of_window(GetDlgItem(p, ID_FIELD_FIRST))) : nullptr;
    }
    default: return nullptr;
    }
}

// ---- Settings applied again to every window ----
#include "text/recfield.h"
#include "frame/keytab.h"
#include "markup/styleview.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewrefresh.h"
#include "edit/caret.h"

namespace {

// A form view that holds property 309495506 keeps its settings, and so do the windows in it.
bool skipped(HVIEW v) { return v && view_get_info(v, 309495506); }

template <typename F> void each_view(HWND w, F f) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        HVIEW v = view_of_window(c);
        if (skipped(v)) continue;
        if (v) f(v);
        each_view(c, f);
    }
}

void reload_display_settings(HVIEW v) {
    HTEXT rec = style_view_settings(v);
    char* keep1 = nullptr;
    char* keep2 = nullptr;
    if (rec) {
        if (const char* s = rec_gettext(rec, 1211117743)) keep1 = str_dup(s);
        if (const char* s = rec_gettext(rec, 4591)) keep2 = str_dup(s);
    }
    style_view_reset(v);
    if ((rec = style_view_settings(v))) {
        if (keep1) rec_settext(rec, 1211117743, keep1);
        if (keep2) rec_settext(rec, 4591, keep2);
    }
    mem_free(keep1);
    mem_free(keep2);
}

}  // namespace

void win_apply_settings_all(HWND w) {
    if (!w) return;
    win_uiset_load();
    HVIEW own = view_of_window(w);
    if (skipped(own)) return;
    auto all = [&](auto f) {
        if (own) f(own);
        each_view(w, f);
    };
    all([](HVIEW v) {
        view_lock_redraw(v, VLR_BEGIN);
        view_refresh_layout(v, VRL_SAVE | VRL_KEEPROW);
    });
    all([](HVIEW v) {
        v->logpixels = 0;
        font_free_all(v);
        reload_display_settings(v);
    });
    all([](HVIEW v) {
        // A key table being edited (modified) is kept as it is; the reload drops the view's
        // key map, so it is held aside meanwhile.
        KEYSTATE* kept = nullptr;
        if (v->keys && v->keys->table && v->keys->table->modified) std::swap(kept, v->keys);
        else if (v->keys) view_keymap_build(v);
        if (v->hwnd && v->hwnd->id == ID_TABLIST && win_is_tabbar(GetParent(v->hwnd))) tab_list_orient(v);
        view_reload(v);
        if (kept) {
            id_keystate_free(v->keys);
            v->keys = kept;
        }
        view_refresh_layout(v, VRL_APPLY);
        view_redraw(v);
        if (v->kind == 613533 || v->kind == DLG_KIND_BAR) caret_goto_line(v, 0);
    });
    all([](HVIEW v) { view_lock_redraw(v, VLR_END); });
}

// ---- Texts the window layer looks at ----
#include "text/textstr.h"

