#include "frame/frameopen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caretscroll.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/bigfile.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/framelist.h"
#include "frame/frameload.h"
#include "frame/framename.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/textstyle.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"

namespace {

constexpr uint32_t kCmdToFront = 993427350, kCmdActivate = 27595204, kCmdRefreshTabs = 10665476;
constexpr uint32_t kCmdCloseView = 793202995, kCmdNewFrameTop = 1099564;
constexpr uint32_t kPropOpenMode = 136704049;
constexpr uint32_t kLoadAlways = 0x40000000u, kLoadRaw = 0x80000000u, kLoadNameOnly = 0x8;
constexpr int kTimerRecheck = 119;
constexpr uint64_t kTextMoving = 0x2;  // second flag word: being moved between frames
constexpr int kTabFirst = 40000, kTabLast = 49999;

// Keys of the auto-save image header.
enum : uint32_t {
    IMG_FORMAT = 28710,
    IMG_MODIFIED = 238808,
    IMG_NEWLINE = 438,
    IMG_CODE = 399,
    IMG_RECORD = 17539,
    IMG_BYRECORD = 16926,
    IMG_UNTITLED = 2239401728u,
    IMG_FILENAME = 10732649,
    IMG_HASFILE = 654953,
    IMG_PASSWORD = 970050352,  // the document's password (never a name: it is not shown)
    IMG_UNDOLEN = 998079,
    IMG_UNDOMODE = 3532487153u,
};
constexpr int32_t kImageFormat = 100;

int g_open_running = 0;

std::string str_of(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_fieldptr(x, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

bool has_ext(const std::string& path, const char* ext) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string e = path.substr(dot);
    if (e.size() != std::strlen(ext)) return false;
    for (size_t i = 0; i < e.size(); i++)
        if (std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return false;
    return true;
}

// A frame that takes new tabs: a document frame that is not a single-document one.
bool takes_tabs(EDITFRAME* f) {
    return f && f->window && (f->flags & EF_DOCUMENT) && !frame_get(f->window, FRAME_PROP_SINGLE);
}

// The first top-level window, in window order, whose frame takes tabs.
EDITFRAME* first_tab_frame() {
    for (HWND w = mac_window_list; w; w = w->next) {
        if (GetParent(w)) continue;
        if (EDITFRAME* f = frame_find(w); takes_tabs(f)) return f;
    }
    return nullptr;
}

HWND tabbar_of(HWND tab) { return tab ? GetParent(tab) : nullptr; }

// Destroys a tab that never got its document; the list is refreshed only while other tabs
// remain, since refreshing an empty list would close the frame, which stays.
void drop_tab(HWND tab) {
    HWND tb = tabbar_of(tab);
    if (IsWindow(tab)) DestroyWindow(tab);
    if (tb && IsWindow(tb) && tab_op(tb, TABOP_COUNT) > 0) tab_op(tb, TABOP_REFRESH);
}

// The main view of a tab: its own child 30200, or that of a docked frame inside it (then
// *docked is set).
HVIEW tab_main_view(HWND tab, bool* docked) {
    *docked = false;
    if (HVIEW v = view_of_window(GetDlgItem(tab, ID_MAINVIEW))) return v;
    FRAMEINFO* r = win_get_panerec(tab);
    if (!r || r->pane_kind != FK_SINGLE) return nullptr;
    for (HWND c = GetWindow(tab, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (HVIEW v = view_of_window(GetDlgItem(c, ID_MAINVIEW))) {
            *docked = true;
            return v;
        }
    }
    return nullptr;
}

// The text of the frame's current view: the focused one, else the current tab's.
HTEXT active_text(EDITFRAME* f) {
    HVIEW v = view_of_window(frame_viewwnd(f));
    if (!v) {
        HWND tb = GetDlgItem(frame_active_pane(f->window, 0), ID_TABPANE);
        HWND tab = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : nullptr;
        v = tab ? tab_view(tab) : nullptr;
    }
    return v ? v->text : nullptr;
}

int64_t parse_decimal(const char* p, int64_t n, int64_t* used) {
    int64_t i = 0, v = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
    const int64_t start = i;
    while (i < n && p[i] >= '0' && p[i] <= '9' && v < (int64_t(1) << 40)) v = v * 10 + (p[i++] - '0');
    *used = i;
    return i > start ? v : -1;
}

// A copy of a text field of the header, or null when it is absent or empty.
char* field_dup(HTEXT h, uint32_t key) {
    int64_t n = 0;
    const char* p = rec_getraw(h, key, &n);
    if (!p || n <= 0) return nullptr;
    char* s = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (!s) return nullptr;
    std::memcpy(s, p, size_t(n));
    s[n] = 0;
    return s;
}

// Restores the text from the image block; false when it is not whole or inconsistent.
bool restore_image(HTEXT t, HVIEW v, const void* block) {
    uint64_t len = 0;
    std::memcpy(&len, block, sizeof len);
    const char* img = static_cast<const char*>(block) + sizeof len;
    if (len > TI_LENMASK) return false;

    // Header: a first line with n, then n bytes from the second line's start.
    int64_t used = 0;
    const int64_t n = parse_decimal(img, int64_t(len), &used);
    int64_t line2 = used;
    while (line2 < int64_t(len) && img[line2] != '\r' && img[line2] != '\n') line2++;
    if (line2 < int64_t(len) && img[line2] == '\r') line2++;
    if (line2 < int64_t(len) && img[line2] == '\n') line2++;
    if (n < 0 || n > int64_t(len) - line2) return false;
    const int64_t head = line2 + n;
    const int64_t content = int64_t(len) - head;

    HTEXT h = text_new();
    if (!h) return false;
    if (n && text_addbytes(h, img + line2, n) != n) {
        text_free(h);
        return false;
    }
    text_rewind(h);

    undo_suspend(t, 1);
    const int64_t at = text_getcur(t);
    const int64_t got = len ? text_insert(t, img, TI_BYTES | uint32_t(len)) : 0;
    const int32_t undolen = rec_getint(h, IMG_UNDOLEN);
    bool ok = got == int64_t(len) && rec_getint(h, IMG_FORMAT) == kImageFormat && undolen >= 0 && undolen <= content;
    if (!ok) {
        undo_suspend(t, 0);
        text_free(h);
        return false;
    }

    t->modified = rec_getint(h, IMG_MODIFIED) ? 1 : 0;
    t->newline = uint64_t(rec_getint(h, IMG_NEWLINE)) & 3;
    if (rec_getint(h, IMG_CODE)) t->code = uint32_t(rec_getint(h, IMG_CODE));
    if (rec_getint(h, IMG_RECORD) || rec_getint(h, IMG_BYRECORD)) t->recform = 1;
    t->untitled = rec_getint(h, IMG_UNTITLED);
    if (char* name = field_dup(h, IMG_FILENAME)) {
        std::free(t->filename);
        std::free(t->wfilename);
        t->wfilename = nullptr;
        t->filename = name;
    }
    t->hasfile = rec_getint(h, IMG_HASFILE) && t->filename ? 1 : 0;
    if (char* pw = field_dup(h, IMG_PASSWORD)) {
        if (t->password) {
            explicit_bzero(t->password, std::strlen(t->password));
            std::free(t->password);
        }
        t->password = pw;
    }
    // The header held the password: wipe it before it goes back to the pool.
    if (h->buf) explicit_bzero(h->buf, size_t(h->buffsize) + 2);
    text_free(h);

    // The undo image at the end of the content is cut off; the log does not take one yet.
    if (undolen > 0) {
        text_setcur(t, at + head + content - undolen);
        text_delete(t, undolen);
    }
    text_setcur(t, at);
    text_delete(t, head);
    // The deleted header (and with it a password) lies in the gap now: clear it.
    if (t->buf && t->gapend > t->gapstart) explicit_bzero(t->buf + t->gapstart, size_t(t->gapend - t->gapstart));
    undo_suspend(t, 0);
    text_updfiletime(t);
    SetTimer(v->hwnd, kTimerRecheck, 2000);
    style_detach(t);
    return true;
}

// A new frame of the kind with one pane showing the text in a view: the opened view, or null
// (no frame is left then).
HVIEW one_view_frame(uint32_t kind, uint32_t flags, HTEXT text, EDITFRAME** frame) {
    EDITFRAME* f = frame_create(kind);
    if (!f || !f->window) return nullptr;
    f->flags |= flags;
    HWND pane = dlg_new_pane(f->window);
    HVIEW v = pane ? frame_new_view(text, pane, f, 0) : nullptr;
    if (!v) {
        dlg_close(f->window);
        return nullptr;
    }
    frame_view_opened(v);
    *frame = f;
    return v;
}

}  // namespace

// ---- Paths and the Open command ----

HTEXT frame_path_text(const void* path) {
    const std::string s = str_of(path);
    if (s.empty()) return nullptr;
    char* native = text_nativepath(s.c_str());
    if (!native) return nullptr;
    HTEXT t = *native ? text_newstr(native) : nullptr;
    std::free(native);
    return t;
}

void frame_set_open_running(int on) { g_open_running = on ? 1 : 0; }
int frame_open_running() { return g_open_running; }

void frame_drop_empty_tab(const void* path) {
    if (str_of(path).empty() || !g_open_running) return;
    HWND w = GetActiveWindow();
    EDITFRAME* f = frame_find(w);
    if (!f || (f->kind != FK_SINGLE && f->kind != FK_DOCUMENT) || (f->flags & EF_NO_EMPTY_TAB)) return;
    HWND tb = GetDlgItem(frame_active_pane(w, 0), ID_TABPANE);
    HWND tab = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : nullptr;
    HVIEW v = tab ? tab_view(tab) : nullptr;
    HTEXT t = v ? v->text : nullptr;
    if (!t || t->hasfile || text_len(t) != 0 || t->modified) return;
    view_lock_redraw(v, VLR_BEGIN);
    PostMessage(w, WM_CHILDCMD, kCmdCloseView, reinterpret_cast<int64_t>(v->hwnd));
}

int frame_image_fits(const void* block, uint64_t size) {
    uint64_t len = 0;
    if (!block || size < sizeof len) return 0;
    std::memcpy(&len, block, sizeof len);
    return len <= size - sizeof len ? 1 : 0;
}

// ---- Opening into frames ----

HWND frame_open_text(const void* path, uint32_t flags, HWND frame_window, const void* image) {
    HTEXT np = frame_path_text(path);
    if (!image) frame_drop_empty_tab(np);
    HWND target = frame_window ? frame_window : GetActiveWindow();
    EDITFRAME* tf = frame_find(target);
    if (np && has_ext(text_cstr(np), ".mem")) flags |= FOT_BOARD | FOT_OWN_WINDOW;

    EDITFRAME* f = nullptr;
    bool existing = false;
    if (!(flags & (FOT_OWN_WINDOW | FOT_VIEWER | FOT_NEW_FRAME))) {
        if (takes_tabs(tf)) {
            f = tf;
            existing = !frame_window;
        } else if (!frame_window) {
            f = first_tab_frame();
            if (f) {
                frame_cmd(f->window, kCmdToFront, 0);
                existing = true;  // its start-up already ran: the new tab must not run it again
            }
        }
    }
    HWND tab = f ? tab_new(f->window) : nullptr;
    bool created = false;
    if (!tab) {
        if (frame_window) {
            text_free(np);
            return nullptr;
        }
        const uint32_t kind = (flags & FOT_VIEWER)      ? FK_VIEWER
                              : (flags & FOT_BOARD)     ? FK_BOARD_FILE
                              : (flags & FOT_OWN_WINDOW) ? FK_OWN_WINDOW
                                                         : FK_DOCUMENT;
        f = frame_create(kind);
        if (!f || !f->window) {
            text_free(np);
            return nullptr;
        }
        created = true;
        existing = false;
        tab = tab_new(f->window);
        if (!tab) {
            text_free(np);
            return nullptr;
        }
    }

    HTEXT t = text_newbigdoc();
    if (!t) {
        drop_tab(tab);
        text_free(np);
        return nullptr;
    }
    if (flags & FOT_RECORD) t->recform = 1;

    LOADOPTS opts{};
    const bool check = !(flags & FOT_NOCHECK);
    if (check && !frame_check_big_file(f, np, &opts)) {
        drop_tab(tab);
        text_free(t);
        text_free(np);
        return nullptr;
    }
    const uint32_t lflags = kLoadAlways | (check ? (opts.open_mode ? kLoadRaw : 0) : kLoadNameOnly);
    if (!frame_load_file(t, np, lflags, &opts)) {
        drop_tab(tab);
        text_free(t);
        text_free(np);
        return nullptr;
    }
    // A document in an editor frame keeps an undo log from its first edit on.
    undo_new(t);

    HVIEW v = frame_new_view(t, tab, f, 0);
    if (!v) {
        drop_tab(tab);
        text_free(t);
        text_free(np);
        return nullptr;
    }
    if (opts.open_mode) view_set_info(v, kPropOpenMode, opts.open_mode);
    if (flags & FOT_BOARD) frame_board_set(f, v, 0);

    if (image && !restore_image(t, v, image)) {
        drop_tab(tab);  // the view goes with the tab and releases its reference
        text_free(t);
        text_free(np);
        return nullptr;
    }

    frame_cmd(tab, kCmdActivate, 0);
    frame_view_opened(v);
    if (check && np) hist_record_file(np);
    if (np || image) {
        tab_set_title(tab, t);
        if (HWND tb = tabbar_of(tab)) SendMessage(tb, WM_DOCOMMAND, kCmdRefreshTabs, 0);
    }

    filerec_state(v, 0, f);
    // After the recorded place: a place of the whole file must not put the caret outside the
    // main text.
    frame_open_deferred_main_text(t);
    text_free(t);
    frame_view_ready(v, f);
    if (created && !(flags & FOT_BOARD) && (cfg_prefs.winf & 0x2))
        PostMessage(v->hwnd, WM_DOCOMMAND, kCmdNewFrameTop, 0);
    if (existing)
        if (FRAMEINFO* r = win_get_framerec(f->window)) r->flags3 |= FI3_OPENED_EARLY;
    text_free(np);
    return f->window;
}

namespace {
FRAMEOPENHOOK g_open_hook = nullptr;
}  // namespace

void frame_set_open_hook(FRAMEOPENHOOK hook) { g_open_hook = hook; }

int frame_open_hooked(const char* opener, const void* path, uint32_t n, HWND* w) {
    *w = nullptr;
    return g_open_hook && g_open_hook(opener, path, n, w) ? 1 : 0;
}

HWND frame_open_single(const void* path, uint32_t kind) {
    if (HWND w = nullptr; frame_open_hooked("frame_open_single", path, kind, &w)) return w;
    HTEXT np = frame_path_text(path);
    frame_drop_empty_tab(np);
    EDITFRAME* f = frame_create(kind ? kind : FK_SINGLE);
    if (!f || !f->window) {
        text_free(np);
        return nullptr;
    }
    HWND w = f->window;
    if (kind) f->flags |= EF_VIEWER_NO_START;
    LOADOPTS opts{};
    HTEXT t = nullptr;
    if (!frame_check_big_file(f, np, &opts) || !(t = text_newbigdoc()) ||
        !frame_load_file(t, np, opts.open_mode ? kLoadAlways | kLoadRaw : kLoadAlways, &opts)) {
        text_free(t);
        text_free(np);
        dlg_close(w);
        return nullptr;
    }
    undo_new(t);
    HWND pane = dlg_new_pane(w);
    HVIEW v = pane ? frame_new_view(t, pane, f, 0) : nullptr;
    if (!v) {
        text_free(t);
        text_free(np);
        dlg_close(w);
        return nullptr;
    }
    view_set_info(v, kPropOpenMode, opts.open_mode);
    frame_view_opened(v);
    if (!kind && np) hist_record_file(np);
    filerec_state(v, 0, f);
    frame_open_deferred_main_text(t);
    text_free(t);
    frame_view_ready(v, f);
    if (frame_is_manual(np)) view_set_info(v, VI_READ, 1);
    text_free(np);
    return w;
}

HWND frame_show_text(HTEXT text, HWND frame, uint32_t flags, HTEXT state) {
    if (!text) return nullptr;
    EDITFRAME* f = nullptr;
    bool created = false;
    if (frame) {
        f = frame_find(frame);
    } else {
        f = frame_create((flags & FST_DOCUMENT) ? FK_DOCUMENT : (flags & FST_OWN_WINDOW) ? FK_OWN_WINDOW : FK_SINGLE);
        created = true;
    }
    if (!f || !f->window) return nullptr;
    const bool as_tab = frame || (flags & (FST_OWN_WINDOW | FST_DOCUMENT));
    HWND pane = as_tab ? tab_new(f->window) : dlg_new_pane(f->window);
    HVIEW v = pane ? frame_new_view(text, pane, f, 0) : nullptr;
    if (!v) {
        if (pane && as_tab) drop_tab(pane);
        if (created) dlg_close(f->window);
        return nullptr;
    }
    frame_view_opened(v);
    if (flags & (FST_OWN_WINDOW | FST_DOCUMENT)) {
        filerec_state(v, 0, f);
    } else if (!(flags & FST_STATE)) {
        filerec_state(v, FRS_ASKED | (flags & FST_LOOKUP), f);
    } else if (state) {
        tabstate_read(state, v, f, 0);
    }
    const int64_t pos = text_getcur(text);
    if (created) {
        if (!(flags & FST_OWN_WINDOW)) f->flags |= EF_RESTORED_SINGLE;
        dlg_show(f->window);
    }
    text_setcur(text, pos);
    frame_view_ready(v, f);
    if ((flags & FST_BROWSE) && !view_get_info(v, VI_READ)) view_set_info(v, VI_READ, 1);
    return f->window;
}

HWND frame_open_viewer(HTEXT text) {
    EDITFRAME* f = nullptr;
    HVIEW v = text ? one_view_frame(FK_VIEWER, EF_VIEWER_NO_START, text, &f) : nullptr;
    if (!v) return nullptr;
    HWND w = f->window;
    filerec_state(v, 0, f);
    frame_view_ready(v, f);
    app_frame_started(w, 1);
    return w;
}

HWND frame_open_window(HTEXT text, HVIEW* view) {
    if (view) *view = nullptr;
    EDITFRAME* f = nullptr;
    HVIEW v = text ? one_view_frame(FK_SECONDARY, 0, text, &f) : nullptr;
    if (!v) return nullptr;
    HWND w = f->window;
    frame_view_ready(v, f);
    caret_center(v);
    dlg_show(w);
    if (view) *view = v;
    return w;
}

void tab_set_title(HWND tab, HTEXT text) {
    if (!tab || !text) return;
    std::string name = frame_text_name(text);
    // Only "/" separates: a Shift-JIS trail byte may equal a backslash.
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    dlg_set(tab, DLG_TITLE, reinterpret_cast<intptr_t>(name.c_str()));
}

// ---- Tabs ----

intptr_t frame_tab_walk(HWND pane, uint32_t op, const void* data, HTEXT* out) {
    HWND tb = pane ? GetDlgItem(pane, ID_TABPANE) : nullptr;
    if (!tb) return 0;
    std::vector<std::pair<int, HWND>> tabs;
    for (HWND c = GetWindow(tb, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = int(GetWindowLong(c, GWL_ID));
        if (id >= kTabFirst && id <= kTabLast) tabs.emplace_back(id, c);
    }
    std::sort(tabs.begin(), tabs.end());

    // File names compare by bytes: names on this platform differ by case.
    std::string want;
    if (op != FTW_COUNT && op != FTW_MAX_UNTITLED && op != FTW_BY_STYLE) {
        char* n = data ? text_nativepath(data) : nullptr;
        if (!n || !*n) {
            std::free(n);
            return 0;
        }
        want = n;
        std::free(n);
    }

    intptr_t count = 0, top = 0;
    for (const auto& [id, tab] : tabs) {
        bool docked = false;
        HVIEW v = tab_main_view(tab, &docked);
        HTEXT t = v ? v->text : nullptr;
        if (!t) continue;
        const intptr_t hit = docked ? reinterpret_cast<intptr_t>(tab) : 1;
        switch (op) {
        case FTW_COUNT: count++; break;
        case FTW_MAX_UNTITLED:
            if (!t->hasfile && t->untitled > top) top = t->untitled;
            break;
        case FTW_BY_STYLE: {
            RECID rid{};
            if (data && t->texttype && rec_getmsgid(t->texttype, nullptr, &rid) &&
                std::memcmp(&rid, data, sizeof rid) == 0)
                return hit;
            break;
        }
        default:
            if (!t->hasfile || !t->filename || want != t->filename) break;
            switch (op) {
            case FTW_TEXT:
                if (out) *out = t;
                break;
            case FTW_ACTIVATE:
                frame_focus_pane0(tb);
                SendMessage(tb, WM_DOCOMMAND, kCmdActivate, id);
                break;
            case FTW_VIEWWND: return reinterpret_cast<intptr_t>(v->hwnd);
            default: break;
            }
            return hit;
        }
    }
    if (op == FTW_COUNT) return count;
    if (op == FTW_MAX_UNTITLED) return top;
    return 0;
}

void frame_tab_restored(HVIEW, EDITFRAME*) {}

int frame_merge_into(HWND frame_window, HWND target_window) {
    EDITFRAME* a = frame_find(frame_window);
    EDITFRAME* b = frame_find(target_window);
    if (!a || !b || a == b) return 0;
    HTEXT t = active_text(a);
    if (!t) return 0;
    text_addref(t);
    t->b32 |= kTextMoving;
    int moved = 0;
    if (HWND tab = tab_new(b->window)) {
        if (frame_query_close(a, 0)) {
            DestroyWindow(frame_window);
            if (HVIEW v = frame_new_view(t, tab, b, 0)) {
                frame_view_opened(v);
                SendMessage(tabbar_of(tab), WM_DOCOMMAND, kCmdRefreshTabs, 0);
                filerec_state(v, 0, b);
                frame_view_ready(v, b);
                moved = 1;
            } else {
                drop_tab(tab);
            }
        } else {
            drop_tab(tab);
        }
    }
    t->b32 &= ~kTextMoving;
    text_free(t);
    return moved;
}
