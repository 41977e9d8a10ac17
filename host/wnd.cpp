#include "host/wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/mem.h"
#include "text/winfile.h"
#include "base/wstr.h"
#include "host/focus.h"
#include "host/roads.h"
#include "text/roads.h"
#include "host/winstate.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winview.h"
#include "platform/platform.h"
#include "text/text.h"

tagWNDCLASSW* mac_class_list = nullptr;
HWND mac_window_list = nullptr;
HWND mac_window_tail = nullptr;
HWND mac_destroyed_list = nullptr;

namespace {

HWND g_desktop = nullptr;

// Windows whose tree destruction, respectively teardown, is under way: a parent cycle, or a
// WM_DESTROY handler that destroys its own window again, must not recurse without end.
struct Busy {
    std::vector<HWND> list;
    bool has(HWND w) const { return std::find(list.begin(), list.end(), w) != list.end(); }
};
Busy& treeBusy() {
    static auto* b = new Busy;
    return *b;
}
Busy& teardownBusy() {
    static auto* b = new Busy;
    return *b;
}
struct BusyMark {
    Busy& b;
    BusyMark(Busy& busy, HWND w) : b(busy) { b.list.push_back(w); }
    ~BusyMark() { b.list.pop_back(); }
};

bool destroyed(HWND w) { return (w->bits2 & WND2_DESTROYED) != 0; }
// A window the API works on: not null, not destroyed.
bool usable(HWND w) { return w && !destroyed(w); }

bool onLive(HWND w) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (p == w) return true;
    return false;
}

void unlinkLive(HWND w) {
    if (w->prev)
        w->prev->next = w->next;
    else
        mac_window_list = w->next;
    if (w->next)
        w->next->prev = w->prev;
    else
        mac_window_tail = w->prev;
    w->prev = w->next = nullptr;
}

void pushDestroyed(HWND w) {
    w->prev = nullptr;
    w->next = mac_destroyed_list;
    if (mac_destroyed_list) mac_destroyed_list->prev = w;
    mac_destroyed_list = w;
}

void unlinkDestroyed(HWND w) {
    if (w->prev)
        w->prev->next = w->next;
    else
        mac_destroyed_list = w->next;
    if (w->next) w->next->prev = w->prev;
    w->prev = w->next = nullptr;
}

// The first live window whose parent or owner is w and which is not yet destroyed.
HWND firstDependent(HWND w) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (!destroyed(p) && (p->parent == w || p->owner == w) && !treeBusy().has(p) && !teardownBusy().has(p))
            return p;
    return nullptr;
}

// Bounds of a window long: the class's extra bytes.
bool extraFits(HWND w, int index, int width) {
    return w->cls && index >= 0 && int64_t(index) + width <= int64_t(w->cls->cbWndExtra);
}

int wlen(const uint16_t* s) {
    int n = 0;
    if (s)
        while (s[n]) n++;
    return n;
}

pf::Window::Options nativeOptions(uint32_t style) {
    pf::Window::Options o;
    if (style & WND_STYLE_BORDERLESS)
        o.styleMask = pf::kBorderless;
    else if (style & WND_STYLE_MINIATURIZE)
        o.styleMask = pf::kTitled | pf::kClosable | pf::kMiniaturizable | pf::kResizable;
    else
        o.styleMask = pf::kTitled | pf::kClosable | pf::kResizable;
    return o;
}

}  // namespace

// ---------------- lists ----------------

void mac_list_unlink(HWND w) {
    if (w && onLive(w)) unlinkLive(w);
}

void mac_list_push_head(HWND w) {
    w->prev = nullptr;
    w->next = mac_window_list;
    if (mac_window_list)
        mac_window_list->prev = w;
    else
        mac_window_tail = w;
    mac_window_list = w;
}

void mac_list_push_tail(HWND w) {
    w->next = nullptr;
    w->prev = mac_window_tail;
    if (mac_window_tail)
        mac_window_tail->next = w;
    else
        mac_window_list = w;
    mac_window_tail = w;
}

void mac_list_insert_after(HWND w, HWND after) {
    w->prev = after;
    w->next = after->next;
    if (after->next)
        after->next->prev = w;
    else
        mac_window_tail = w;
    after->next = w;
}

int mac_is_destroyed_record(HWND w) {
    for (HWND p = mac_destroyed_list; p; p = p->next)
        if (p == w) return 1;
    return 0;
}

void mac_window_free(HWND w) {
    if (!w) return;
    w->~tagWND();
    std::free(w);
}

int mac_free_destroyed(uint32_t now) {
    // A paint under way may still read a destroyed window's record (a modal loop inside WM_PAINT
    // ticks too).
    if (mac_painting()) return 0;
    mac_release_parked();
    int n = 0;
    for (HWND p = mac_destroyed_list; p;) {
        HWND next = p->next;
        if (uint32_t(now - p->destroytime) > WND_FREE_DELAY) {
            unlinkDestroyed(p);
            mac_window_free(p);
            n++;
        }
        p = next;
    }
    return n;
}

// ---------------- classes ----------------

tagWNDCLASSW* RegisterClass(const WNDCLASSW* wc) {
    if (!wc) return nullptr;
    auto* c = static_cast<tagWNDCLASSW*>(mem_zalloc(sizeof(tagWNDCLASSW)));
    if (!c) return nullptr;
    *c = *wc;
    c->prev = c->next = nullptr;
    static const uint16_t empty[1] = {0};
    c->lpszClassName = wstr_dup(wc->lpszClassName ? wc->lpszClassName : empty);
    c->lpszMenuName = nullptr;
    c->next = mac_class_list;
    if (mac_class_list) mac_class_list->prev = c;
    mac_class_list = c;
    return c;
}

tagWNDCLASSW* mac_find_class(const uint16_t* name) {
    if (!name) return nullptr;
    for (tagWNDCLASSW* c = mac_class_list; c; c = c->next)
        if (wstr_icmp(c->lpszClassName, name) == 0) return c;
    return nullptr;
}

int GetClassName(HWND w, uint16_t* buf, int size) {
    if (!w || !buf || size <= 0) return 0;
    static const uint16_t empty[1] = {0};
    wstr_cpyn(buf, w->cls ? w->cls->lpszClassName : empty, size_t(size));
    return 1;
}

void mac_class_name_format(HWND w) {
    if (!w || !w->cls) return;
    text_message("%ws", w->cls->lpszClassName);
}

// ---------------- creation ----------------

HWND CreateWindowEx(uint32_t exstyle, const uint16_t* clsname, const uint16_t* name, uint32_t style, int32_t x,
                    int32_t y, int32_t width, int32_t height, HWND parent, uint64_t menu, HINSTANCE instance,
                    void* param) {
    tagWNDCLASSW* cls = mac_find_class(clsname);
    if (!cls) return nullptr;
    size_t extra = size_t(std::max(0, cls->cbWndExtra));
    void* mem = std::calloc(1, sizeof(tagWND) + extra);
    if (!mem) return nullptr;
    HWND w = new (mem) tagWND();
    w->cls = cls;

    if ((style & WND_STYLE_TOPLEVEL) || ((style & WND_STYLE_SMALLCLIENT) && (style & WND_STYLE_OWNED))) {
        w->owner = parent;
    } else {
        w->posscale = 1000;
        w->parent = parent;
    }
    w->style = style;
    w->exstyle = exstyle;

    if (style & WND_STYLE_LIGHT) {
        w->id = int32_t(menu);
    } else if (style & WND_STYLE_TOPLEVEL) {
        w->menu = menu;
        auto* d = new Dialogwork;
        d->hwnd = w;
        w->delegate = d;
        if (width == CW_USEDEFAULT) width = 640;
        if (height == CW_USEDEFAULT) height = 400;
        std::unique_ptr<pf::Window> nw =
            pf::Window::create({0, 0, double(width), double(height)}, nativeOptions(style));
        if (nw) {
            w->nswindow = nw.release();
            d->window = w->nswindow;
            w->nswindow->setDelegate(d);
            // Tabbing, backing and deferral have no counterpart on this platform.
            mac_set_title(w->nswindow, text_ishandle(name) ? nullptr : name);
        }
    } else {
        w->id = int32_t(menu);
        if (w->parent) {  // an owned window's parent argument is its owner
            width = w->parent->width;
            height = w->parent->height;
        }
        w->bits1 |= WND1_NONCLIENT;
        w->nsview = new WinView(w);
        w->nsview->setFrame({0, 0, 1, 1});
        if (std::optional<pf::Font> f = pf::Font::named("HiraKakuProN-W6", 12)) w->font = new pf::Font(*f);
        // The line height is measured when text metrics are first asked for (lineheight 0).
        mac_attach_view(w, w->parent);
    }

    w->bkcolor = 0x00DCAA5A;
    // A view window's name is its text handle, not a string.
    if (name && !text_ishandle(name)) w->title = wstr_dup(name);

    mac_list_push_tail(w);

    CREATESTRUCT cs{};
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.y = y;
    cs.x = x;
    cs.style = style;
    cs.lpszName = name;
    cs.lpszClass = clsname;
    cs.dwExStyle = 0;
    SendMessage(w, WM_CREATE, 0, reinterpret_cast<int64_t>(&cs));

    uint32_t size = (uint32_t(height) & 0xFFFF) << 16 | (uint32_t(width) & 0xFFFF);
    SendMessage(w, WM_SIZE, 0, int64_t(int32_t(size)));
    w->width = width;
    w->height = height;
    w->full = {0, 0, width, height};
    return w;
}

// ---------------- destruction ----------------

void mac_window_teardown(HWND w) {
    if (!w || destroyed(w) || teardownBusy().has(w)) return;
    BusyMark mark(teardownBusy(), w);
    if (win_hover_window == w) win_hover_window = nullptr;
    if (win_capture_window == w) win_capture_window = nullptr;
    SendMessage(w, WM_DESTROY, 0, 0);
    mac_modal_torn_down(w);
    if (w->nswindow) w->nswindow->close();
    if (mac_focus_window == w) mac_focus_window = nullptr;
    // Deleted later when a paint runs: the platform may be drawing this view or walking its tree.
    if (w->nsview) {
        mac_release_view(w->nsview);
        w->nsview = nullptr;
    }
    if (w->nswindow) {
        w->nswindow->setDelegate(nullptr);
        mac_release_window(w->nswindow);
        w->nswindow = nullptr;
    }
    delete w->delegate;
    w->delegate = nullptr;
    delete w->font;
    w->font = nullptr;
    delete w->zoomedfont;
    w->zoomedfont = nullptr;
    mem_free(w->title);
    w->title = nullptr;
    // A window destroyed in the middle of a text batch would keep its pool texts.
    text_free(w->batchtext);
    text_free(w->batchruns);
    w->batchtext = nullptr;
    w->batchruns = nullptr;
    KillTimer(w, 0);
    w->bits2 |= WND2_DESTROYED;
    w->destroytime = GetTickCount();
    mac_msg_remove_window(w);
}

void mac_destroy_tree(HWND w) {
    if (!w || treeBusy().has(w)) return;
    BusyMark mark(treeBusy(), w);
    // Looked up afresh each time: a WM_DESTROY handler may create or destroy windows.
    while (HWND c = firstDependent(w)) mac_destroy_tree(c);
    mac_window_teardown(w);
}

int DestroyWindow(HWND w) {
    if (!w) return 0;
    if (w == g_desktop) return 0;  // the desktop outlives everything
    bool native = w->nswindow != nullptr;
    HWND frame = nullptr;
    if (!native && mac_focus_window && (mac_focus_window == w || IsChild(w, mac_focus_window)))
        frame = text_road_or(nullptr, host_roads.frame_of, w);

    mac_destroy_tree(w);

    for (HWND p = mac_window_list; p;) {
        HWND next = p->next;
        if (destroyed(p)) {
            unlinkLive(p);
            pushDestroyed(p);
        }
        p = next;
    }

    if (native) {
        for (HWND p = mac_window_tail; p && !p->nswindow; p = p->prev) {
            if (p->bits1 & WND1_FOCUSRESTORE) {
                p->bits1 &= ~WND1_FOCUSRESTORE;
                if (p == mac_focus_window) SetFocus(p);
                break;
            }
        }
    }
    // A timer on a window that is gone would outlive its record.
    if (frame && IsWindow(frame)) SetTimer(frame, 14, 300);
    return 1;
}

// ---------------- the tree ----------------

int mac_window_count() {
    int n = 0;
    for (HWND p = mac_window_list; p; p = p->next) n++;
    return n;
}

HWND GetWindow(HWND w, int relation) {
    if (!usable(w)) return nullptr;
    switch (relation) {
    case GW_CHILD:
        for (HWND p = mac_window_list; p; p = p->next) {
            if (w == g_desktop ? (!p->parent && p->nswindow) : p->parent == w) return p;
        }
        return nullptr;
    case GW_HWNDNEXT:
        if (!onLive(w)) return nullptr;
        for (HWND p = w->next; p; p = p->next)
            if (p->parent == w->parent) return p;
        return nullptr;
    case GW_OWNER: return w->owner;
    default: return nullptr;
    }
}

HWND GetParent(HWND w) {
    if (!usable(w)) return nullptr;
    return w->owner ? w->owner : w->parent;
}

HWND SetParent(HWND w, HWND parent) {
    if (!usable(w)) return nullptr;
    // A cycle of parents would make every climb of the tree endless.
    if (parent == w || (parent && IsChild(w, parent))) return nullptr;
    w->parent = parent;
    mac_attach_view(w, parent);
    return w;
}

int IsChild(HWND parent, HWND w) {
    if (!parent || !w) return 0;
    for (HWND p = w->parent; p; p = p->parent)
        if (p == parent) return 1;
    return 0;
}

HWND GetDlgItem(HWND parent, int id) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (p->parent == parent && p->id == id) return p;
    return nullptr;
}

HWND mac_root_window(HWND w) {
    if (!w) return nullptr;
    while (w->parent) w = w->parent;
    return w;
}

HWND GetActiveWindow() {
    for (HWND p = mac_window_list; p; p = p->next)
        if (!destroyed(p) && (p->style & WND_STYLE_TOPLEVEL) && !(p->style & (WND_STYLE_POPUP | WND_STYLE_NOFOCUS)))
            return p;
    return nullptr;
}

HWND GetDesktopWindow() {
    if (!g_desktop) {
        void* mem = std::calloc(1, sizeof(tagWND));
        if (!mem) return nullptr;
        g_desktop = new (mem) tagWND();
        g_desktop->caretbits = WNDC_NOATTACH;
        int sw = 0, sh = 0;
        mac_screen_size(&sw, &sh);
        g_desktop->width = sw;
        g_desktop->height = sh;
        g_desktop->full = {0, 0, sw, sh};
    }
    return g_desktop;
}

// ---------------- window longs ----------------

int32_t GetWindowLong(HWND w, int index) {
    if (!usable(w)) return 0;
    if (index >= 0) {
        if (!extraFits(w, index, 4)) return 0;
        return mem_get32(mac_window_extra(w) + index);
    }
    switch (index) {
    case GWL_ID: return w->id;
    case GWL_WNDPROC: return int32_t(reinterpret_cast<intptr_t>(w->proc ? w->proc : w->cls ? w->cls->lpfnWndProc : nullptr));
    case GWL_STYLE: return int32_t(w->style);
    default: return 0;
    }
}

int64_t GetWindowLongPtr(HWND w, int index) {
    if (!usable(w)) return 0;
    if (index >= 0) {
        if (!extraFits(w, index, 8)) return 0;
        return int64_t(mem_get64(mac_window_extra(w) + index));
    }
    switch (index) {
    case GWL_ID: return w->id;
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc ? w->proc : w->cls ? w->cls->lpfnWndProc : nullptr);
    case GWL_STYLE: return w->style;
    default: return 0;
    }
}

namespace {

void setStyle(HWND w, uint32_t style) {
    uint32_t old = w->style;
    w->style = style;
    if ((old ^ style) & WND_STYLE_SCROLLBARS) mac_update_client_area(w, 0);
}

}  // namespace

int32_t SetWindowLong(HWND w, int index, int32_t value) {
    if (!usable(w)) return 0;
    if (index >= 0) {
        if (!extraFits(w, index, 4)) return 0;
        int32_t old = mem_get32(mac_window_extra(w) + index);
        mem_put32(mac_window_extra(w) + index, uint32_t(value));
        return old;
    }
    switch (index) {
    case GWL_ID: w->id = value; break;
    case GWL_STYLE: setStyle(w, uint32_t(value)); break;
    default: break;  // a procedure does not fit in 32 bits: SetWindowLongPtr sets it
    }
    return 0;
}

int64_t SetWindowLongPtr(HWND w, int index, int64_t value) {
    if (!usable(w)) return 0;
    if (index >= 0) {
        if (!extraFits(w, index, 8)) return 0;
        int64_t old = int64_t(mem_get64(mac_window_extra(w) + index));
        mem_put64(mac_window_extra(w) + index, uint64_t(value));
        return old;
    }
    switch (index) {
    case GWL_ID: w->id = int32_t(value); break;
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(intptr_t(value)); break;
    case GWL_STYLE: setStyle(w, uint32_t(value)); break;
    default: break;
    }
    return 0;
}

// ---------------- title ----------------

void mac_set_title(pf::Window* nswindow, const uint16_t* text) {
    if (!nswindow) return;
    // UTF-16 straight to UTF-8: the internal code holds every UTF-16 unit, so the detour
    // through it changes nothing.
    char* utf8 = text ? file_wide_to_utf8(text, -1) : nullptr;
    nswindow->setTitle(utf8 ? utf8 : "");
    mem_free(utf8);
}

int SetWindowText(HWND w, const uint16_t* text) {
    if (!usable(w)) return 0;
    mem_free(w->title);
    w->title = text ? wstr_dup(text) : nullptr;
    if (w->style & WND_STYLE_TOPLEVEL) mac_set_title(w->nswindow, text);
    return 0;
}

int GetWindowTextLength(HWND w) {
    if (!usable(w)) return 0;
    return wlen(w->title);
}

int GetWindowText(HWND w, uint16_t* buf, int size) {
    if (!buf || size <= 0) return 0;
    buf[0] = 0;
    if (!usable(w) || !w->title) return 0;
    int n = wlen(w->title);
    if (n < size) {
        std::memcpy(buf, w->title, size_t(n + 1) * sizeof(uint16_t));
        return n;
    }
    wstr_cpyn(buf, w->title, size_t(size));
    return wlen(buf);
}

int GetWindowPlacement(HWND w, WINDOWPLACEMENT* wp) {
    if (!wp) return 0;
    GetWindowRect(w, &wp->rcWindow);
    return 1;
}

// ---------------- tests ----------------

void mac_windows_reset() {
    while (mac_window_list) {
        HWND w = mac_window_list;
        DestroyWindow(w);
        if (mac_window_list == w) {  // not destroyable: take it off by force
            unlinkLive(w);
            pushDestroyed(w);
        }
    }
    mac_release_parked();
    while (HWND w = mac_destroyed_list) {
        unlinkDestroyed(w);
        mac_window_free(w);
    }
    while (tagWNDCLASSW* c = mac_class_list) {
        mac_class_list = c->next;
        mem_free(const_cast<uint16_t*>(c->lpszClassName));
        mem_free(c);
    }
    if (g_desktop) {
        mac_window_free(g_desktop);
        g_desktop = nullptr;
    }
    mac_focus_window = nullptr;
}
