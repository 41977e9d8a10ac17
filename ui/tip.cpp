#include "ui/tip.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "edit/viewutil.h"
#include "draw/drawprim.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "markup/mdroads.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "markup/textstyle.h"
#include "settings/presettext.h"
#include "settings/presetview.h"
#include "text/format.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framenew.h"
#include "ui/framewnd.h"
#include "ui/mtimer.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

TIPSTATE tip_state{};
HWND tip_window = nullptr;

namespace {

int g_calls = 0;
std::recursive_mutex* g_mutex = nullptr;  // made on the first tip_show
uint32_t g_lasttick = 0;
uint64_t g_tickhigh = 0;

constexpr uint32_t kHelpManual = 504634622, kHelpMenu = 810558014;
constexpr uint32_t kStyleChoice = 0x10000802, kStylePlain = 0x10000807;
constexpr uint32_t kHScroll = 0x200000, kVScroll = 0x400000;
constexpr uint32_t kBackground = 16313818;
constexpr int kListId = 30017;  // the list view of a popup menu window
const char kRefMark[] = "\x81Q\x81" "a.ref.";  // ＿∥.ref.

std::recursive_mutex& tip_mutex() {
    static std::once_flag once;
    std::call_once(once, [] { g_mutex = new std::recursive_mutex; });
    return *g_mutex;
}

// The option words a tip text may start with.
struct TipOptions {
    bool md = false, big = false, cur = false, keepesc = false, res = false, top = false, left = false;
    bool help = false, choice = false, atcaret = false, jtext = false, refer = false, tagnul = false;
    bool hastime = false, hasbottom = false;
    int64_t time = 0, bottom = 0;
};

bool is_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

void apply_option(TipOptions& o, uint32_t id, bool hasnum, int64_t n) {
    static const uint32_t kTop = id_pack("top"), kLeft = id_pack("left"), kTime = id_pack("time");
    switch (id) {
    case 472: o.md = true; break;
    case 2923: o.big = true; break;
    case 4662: o.cur = o.keepesc = true; break;
    case 14461: o.keepesc = true; break;
    case 23527: o.res = true; break;
    case 12748901: o.help = true; break;
    case 15276436: o.choice = o.atcaret = true; break;
    case 17736644: o.jtext = true; break;
    case 30474342: o.refer = o.choice = true; break;
    case 1211348640: o.tagnul = true; break;
    case 147086185:
        if (hasnum) o.hasbottom = true, o.bottom = n;
        break;
    case 940484: break;  // read and not used
    default:
        if (id == kTop) o.top = true;
        else if (id == kLeft) o.left = true;
        else if (id == kTime && hasnum) o.hastime = true, o.time = n;
        break;
    }
}

// Reads the option words at the start of the bytes; answers how many bytes they and the
// blanks after them take.
size_t read_options(std::string_view s, TipOptions& o) {
    size_t p = 0;
    while (p + 1 < s.size() && s[p] == '-' && is_alnum(uint8_t(s[p + 1]))) {
        size_t q = p + 1;
        while (q < s.size() && is_alnum(uint8_t(s[q]))) q++;
        std::string name(s.substr(p + 1, q - p - 1));
        bool hasnum = false;
        int64_t n = 0;
        if (q < s.size() && s[q] == '(') {
            size_t r = q + 1;
            // Saturated: a number of any length stays far below the 64-bit range in ms.
            while (r < s.size() && s[r] >= '0' && s[r] <= '9') n = std::min<int64_t>(n * 10 + (s[r++] - '0'), 1000000000000LL);
            if (r > q + 1 && r < s.size() && s[r] == ')') hasnum = true, q = r + 1;
            else n = 0;
        }
        apply_option(o, id_pack(name.c_str()), hasnum, n);
        p = q;
        while (p < s.size() && is_blank(s[p])) p++;
    }
    return p;
}

int char_width(HVIEW v) {
    if (v->halfwidth > 0) return v->halfwidth;
    return std::max(1, view_line_height(v) / 2);
}

int64_t lines_of(HTEXT t) {
    std::string_view s(text_cstr(t), size_t(text_len(t)));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    int64_t n = 1;
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) n++;
    return n;
}

HVIEW list_view_of(HWND menu) {
    if (!menu) return nullptr;
    if (HWND l = GetDlgItem(menu, kListId))
        if (l->view) return l->view;
    return menu->view;
}

// The caret of the innermost menu's list, the modal popup menu's list or the focus view, in
// screen coordinates; false when there is none.
bool caret_anchor(POINT* at) {
    HVIEW v = list_view_of(win_popup_menu);
    if (!v) v = list_view_of(win_popup);
    if (!v) v = win_focus_view();
    if (!v || !v->hwnd) return false;
    at->x = int32_t(view_get_info(v, 1124406));
    at->y = int32_t(view_get_info(v, 1171062));
    ClientToScreen(v->hwnd, at);
    return true;
}

HWND tip_owner() {
    HWND f = win_first_frame();
    return f ? f : frame_of_thread(nullptr);
}

void add_style(HWND w, uint32_t bits) { SetWindowLong(w, GWL_STYLE, int32_t(uint32_t(GetWindowLong(w, GWL_STYLE)) | bits)); }

// The tip text's own copy of its type with the tip's settings, compiled again.
void tip_text_type(HTEXT t) {
    HTEXT type = t->texttype ? text_dup(t->texttype) : rec_new();
    if (!type) return;
    rec_setint(type, 25963, 854);
    rec_setint(type, 87645926, 1);
    rec_setint(type, 87621915, 1);
    style_set_type_record(t, type);
    text_free(type);
}

}  // namespace

uint64_t tip_tick64() {
    std::lock_guard lock(tip_mutex());
    uint32_t now = GetTickCount();
    if (now < g_lasttick) g_tickhigh += uint64_t(1) << 32;
    g_lasttick = now;
    return g_tickhigh | now;
}

void tip_printf(const char* fmt, ...) {
    g_calls++;
    if (!fmt) {
        tip_show(nullptr);
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    HTEXT t = text_vformatf(fmt, ap);
    va_end(ap);
    if (!t) return;
    tip_show(t);
    text_free(t);
}

int tip_show(HTEXT text) {
    if (int quitting = win_no_frames_left()) return quitting;
    std::lock_guard lock(tip_mutex());
    if (!text) {
        if (HWND w = tip_window) {
            tip_window = nullptr;
            dlg_close(w);
        }
        return 0;
    }
    text->kind = 0;  // a displayed text, no longer a work text
    if (tip_state.shownow) {
        if (tip_window) PostMessage(tip_window, WM_CLOSE, 0, 0);
        tip_window = nullptr;
        if (HWND w = tip_build(text)) tip_window = w;
        return 0;
    }
    HTEXT old = tip_state.pending;
    tip_state.pending = text_addref(text);
    text_free(old);
    mtimer_set(MT_TIP, 10);
    GetCursorPos(&tip_state.point);
    return 0;
}

void tip_build_pending() {
    std::lock_guard lock(tip_mutex());
    HTEXT t = tip_state.pending;
    if (!t) return;
    if (HWND w = tip_build(t)) tip_window = w;
    tip_state.pending = nullptr;
    text_free(t);
}

void tip_drop_pending() {
    std::lock_guard lock(tip_mutex());
    text_free(tip_state.pending);
    tip_state.pending = nullptr;
}

HWND tip_field() { return tip_window ? GetDlgItem(tip_window, TIP_FIELD_ID) : nullptr; }

HWND tip_build(HTEXT text) {
    if (!text) return nullptr;
    std::lock_guard lock(tip_mutex());
    // The shown tip keeps its place until its lock time has come.
    if (tip_state.lock && tip_window && tip_tick64() < tip_state.lock) return nullptr;
    tip_state.lock = 0;
    text_rewind(text);
    tip_state.choice = tip_state.keepesc = tip_state.result = 0;
    if (tip_window) KillTimer(tip_window, TIP_TIMER_RESULT);
    // The option words, then the text without them.
    TipOptions o;
    size_t skip = read_options(std::string_view(text_cstr(text), size_t(text_len(text))), o);
    if (skip) {
        text_rewind(text);
        text_cut(text, text_physpos(text, 0), int64_t(skip));
        text_rewind(text);
    }
    // A help link only where the text holds a help reference.
    if (o.help) o.help = std::string_view(text_cstr(text), size_t(text_len(text))).find(kRefMark) != std::string_view::npos;
    tip_state.choice = o.choice;
    tip_state.keepesc = o.keepesc;
    tip_state.result = o.res;
    text->modified = 0;
    if (o.refer) tobj_setint(text, 2239942217u, 741623094);
    // The anchor: the caret for caret tips, else the mouse.
    POINT anchor{};
    GetCursorPos(&anchor);
    bool caretkind = o.cur || o.res || o.atcaret;
    if (caretkind) caret_anchor(&anchor);
    GetCursorPos(&tip_state.point);
    // Where a new tip starts: a quarter of the work area wide.
    RECT wa{};
    win_get_workarea(&wa);
    int startw = std::max<int>(1, (wa.right - wa.left) / 4);
    RECT start{anchor.x, anchor.y, anchor.x + startw, anchor.y + 32};
    // A new window and field, or the current ones with the new text.
    HWND tip = tip_window;
    HVIEW field = nullptr;
    bool fresh = false;
    if (!tip) {
        tip = win_create("TEXTTIPBASE", tip_owner(), 8, 0x10020000, 0, nullptr, &start);
        if (!tip) return nullptr;
        field = view_create(text, tip, o.choice ? kStyleChoice : kStylePlain, TIP_FIELD_ID, 0);
        if (!field) {
            DestroyWindow(tip);
            return nullptr;
        }
        tip_window = tip;
        fresh = true;
    } else {
        HWND fw = GetDlgItem(tip, TIP_FIELD_ID);
        field = fw ? fw->view : nullptr;
        if (!field) return nullptr;
        // The scroll bars of an earlier, larger tip do not stay on this one.
        SetWindowLong(field->hwnd, GWL_STYLE, int32_t(uint32_t(GetWindowLong(field->hwnd, GWL_STYLE)) & ~(kHScroll | kVScroll)));
        view_attach_text(field, text);
        GetWindowRect(tip, &start);
        startw = std::max<int>(1, int(start.right - start.left));
    }
    HWND fw = field->hwnd;
    view_lock_redraw(field, 1);
    if (fresh) view_set_hook(field, tip_view_hook, nullptr);
    if (!o.choice) {
        view_set_info(field, 680913348, 2);
        view_set_info(field, 41201796, 0);
    }
    if (o.md) text_road(md_roads.make_tip_text, text);
    else if (!o.jtext) tip_text_type(text);
    if (o.jtext) preset_text_jtext(text);
    // The view settings of a tip.
    if (o.jtext) {
        preset_view_apply(field, PRESETVIEW_NOCOLORS | PRESETVIEW_CONTROL);
    } else {
        view_set_setting(field, 207179444, 0);
        if (!o.md) view_set_setting(field, 540909, 1);
        view_set_setting(field, 6231724, 13);
        view_set_setting(field, 207155279, int32_t(kBackground));
        view_set_setting(field, 207168707, 8388608);
        view_set_setting(field, 1406051425, 0);
        view_set_setting(field, 39056984, 80);
        view_set_setting(field, 87622753, 1);
        view_set_setting(field, 770262, 0);
        view_set_setting(field, 27739622, 0);
        view_set_setting(field, 998183667, 0);
        view_set_setting(field, 997763763, 0);
        view_set_setting(field, 27720690, 0);
    }
    if (o.big) {
        view_set_setting(field, 32212604, 1);
        view_set_setting(field, 10796408, 30);
    }
    if (o.md) view_set_setting(field, 472, 1);
    // The field fills the client area; the background a shade off the setting.
    RECT cr{};
    GetClientRect(tip, &cr);
    SetWindowPos(fw, nullptr, 0, 0, cr.right - cr.left, cr.bottom - cr.top, SWP_NOZORDER);
    uint32_t bg = uint32_t(view_setting_int(field, 207155279));
    bg = draw_scale_rgb(bg, draw_is_bright(bg, 0) ? 98 : 102);
    view_set_setting(field, 207155279, int32_t(bg));
    if (o.jtext || o.tagnul) view_set_info(field, VI_NOTATION, 1211348640);
    view_reload(field);
    if (o.jtext) {
        SendMessage(fw, WM_DOCOMMAND, 6988, 0);
        SendMessage(fw, WM_DOCOMMAND, 26476, 0);
    } else {
        view_align_columns(field);
    }
    view_set_info(field, kHelpManual, o.help ? 1 : 0);
    view_set_info(field, VI_READ, 1);
    // The size the content needs.
    int cw = char_width(field), lh = std::max(1, view_line_height(field));
    SIZE size{};
    view_fit_content(field, &size, 0);
    if ((o.md || o.jtext) && size.cx < 80 * cw) size.cx = 80 * cw;
    if (o.choice && size.cx > startw) {
        add_style(fw, kHScroll);
        view_fit_content(field, &size, 0);
        size.cx = startw;
    } else if (!o.choice && lines_of(text) > 1) {
        size.cx += 3 * cw;
    }
    // Offsets from the anchor.
    int dx = o.left ? 0 : caretkind ? (o.res ? 3 * cw : cw) : 12;
    int dy = o.top ? 0 : caretkind ? (o.res ? lh * 3 / 2 : lh) : 15;
    // The rectangle, kept inside the work area.
    RECT wr{}, cl{};
    GetWindowRect(tip, &wr);
    GetClientRect(tip, &cl);
    int ncx = std::max(0, int((wr.right - wr.left) - (cl.right - cl.left)));
    int ncy = std::max(0, int((wr.bottom - wr.top) - (cl.bottom - cl.top)));
    int w = int(size.cx) + ncx, h = int(size.cy) + ncy;
    int x = anchor.x + dx, y = anchor.y + dy;
    if (x + w > wa.right) x = std::max<int>(wa.left, wa.right - w);
    if (y + h > wa.bottom) y = anchor.y - dy / 2 - h;
    if (y < wa.top) {
        y = wa.top;
        if (y + h > wa.bottom) {
            h = wa.bottom - wa.top;
            add_style(fw, kVScroll);
            w += GetSystemMetrics(2);
            if (x + w > wa.right) x = std::max<int>(wa.left, wa.right - w);
        }
    }
    if (o.hasbottom) y = int(o.bottom) - h;
    // Placed, then laid out again at the width it got.
    SetWindowPos(tip, nullptr, x, y, w, h, SWP_NOZORDER);
    GetClientRect(tip, &cl);
    SetWindowPos(fw, nullptr, 0, 0, cl.right - cl.left, cl.bottom - cl.top, SWP_NOZORDER);
    if (!o.jtext) {
        view_set_setting(field, 39056984, view_setting_int(field, 39056984));
        view_set_setting(field, 997858452, 0);
        view_reload(field);
        view_align_columns(field);
    }
    // Shown without taking the focus.
    ShowWindow(tip, SW_SHOWTOPMOST);
    if (o.hastime) {
        // In 64 bits: a long lock neither wraps into one already over nor into one that never ends.
        uint64_t lock = tip_tick64() + uint64_t(o.time) * 1000u;
        tip_state.lock = lock ? lock : 1;
    }
    if (tip_state.shownow) {
        tip_state.shownow = 0;
        SetTimer(tip, TIP_TIMER_CLOSE, 5000);
    }
    view_lock_redraw(field, 0);
    return tip;
}

void tip_raise() {
    if (tip_window) SetWindowPos(tip_window, nullptr, 0, 0, 0, 0, 19);
}

int tip_mouse_away() {
    POINT c{};
    GetCursorPos(&c);
    if (tip_window) {
        RECT r{};
        GetWindowRect(tip_window, &r);
        bool inside = c.x >= r.left && c.x < r.right && c.y >= r.top && c.y < r.bottom;
        if (inside || GetAsyncKeyState(1) < 0) return 0;
        return cursor_moved_far(tip_state.point);
    }
    if (win_shift_state_async()) {
        tip_state.point = c;
        return 0;
    }
    return cursor_moved_far(tip_state.point);
}

int64_t win_tip_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_DESTROY:
        // A replaced tip closes later: only the current one is forgotten.
        if (tip_window == w) tip_window = nullptr;
        tip_state.mousemoved = 0;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case 33: return 3;  // a click does not activate the tip
    case WM_TIMER:
        switch (int32_t(wparam)) {
        case TIP_TIMER_CLOSE:
        case TIP_TIMER_RESULT: PostMessage(w, WM_CLOSE, 0, 0); break;
        case TIP_TIMER_AWAY:
            if (tip_mouse_away()) PostMessage(w, WM_CLOSE, 0, 0);
            break;
        default: break;
        }
        return 0;
    default: break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

int64_t tip_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_VIEWOP || (wparam != kHelpManual && wparam != kHelpMenu)) return 0;
    if (tip_window) PostMessage(tip_window, WM_CLOSE, 0, 0);
    menu_close_any(0);
    HVIEW v = w ? w->view : nullptr;
    if (v && v->text) {
        text_free(mtimer_help_text);
        mtimer_help_text = text_addref(v->text);
        mtimer_set(wparam == kHelpManual ? MT_HELP_DIRECT : MT_HELP_MENU, 100);
    }
    return 0;
}

int tip_printf_calls() { return g_calls; }

void tip_reset() {
    std::lock_guard lock(tip_mutex());
    text_free(tip_state.pending);
    tip_state = TIPSTATE{};
    tip_window = nullptr;
    g_lasttick = 0;
    g_tickhigh = 0;
}
