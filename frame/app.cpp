#include "frame/app.h"
#include "frame/appcmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "frame/board.h"
#include "frame/progroads.h"
#include "frame/helplink.h"
#include "frame/mailroads.h"
#include "frame/msgframe.h"
#include "frame/resume.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/uimetrics.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kFront = 993427350;  // frame command: to the front
constexpr uint32_t kRestoreSetting = 1097703401;
constexpr uint32_t kAppProg2 = 788175559;

int is_editor_window(HWND w) {
    return (w->style & WND_STYLE_TOPLEVEL) && !(w->bits2 & WND2_DESTROYED) && w->nswindow && win_is_frame_class(w);
}

// Every editor frame answers to one kind; the kinds that open text frames are asked as it.
uint32_t query_kind(uint32_t kind) {
    switch (kind) {
    case 8601705:
    case 309495726:
    case 8609481:
    case 309661408:
    case 8601630:
    case 309658708: return APPK_TEXT_ANY;
    default: return kind;
    }
}

int64_t ask_kind(HWND w, uint32_t kind) {
    if (!kind) return 2;
    return SendMessage(w, WM_GETVAL, APPQ_ISKIND, int64_t(kind));
}

int64_t ask_data(HWND w, uint32_t id, const void* data, uint32_t size) {
    COPYDATA cd{id, size, data};
    return win_send_ptr(w, WM_COPYDATA, reinterpret_cast<uint64_t>(GetActiveWindow()), &cd);
}

// An answer above 1 names the window that shows it; one that is no window counts as "no".
HWND answer_window(HWND asked, int64_t answer) {
    if (answer == 2) return asked;
    if (answer <= 1) return nullptr;
    HWND other = reinterpret_cast<HWND>(answer);
    return IsWindow(other) ? other : nullptr;
}

// A window kind of a registered program; none without programs.
HWND app_exec(uint32_t kind, const void* path, int flags) {
    return prog_roads.app_exec ? prog_roads.app_exec(kind, path, flags) : nullptr;
}

}  // namespace

HWND app_next_window(HWND w) {
    for (HWND n = w ? w->next : nullptr; n; n = n->next)
        if (is_editor_window(n)) return n;
    return nullptr;
}

HWND app_first_window() {
    HWND w = mac_window_list;
    if (w && is_editor_window(w)) return w;
    return app_next_window(w);
}

HWND app_window_of_thread() { return nullptr; }

HWND app_find_window(uint32_t kind, const void* what, int flags) {
    const bool content = flags & AFW_CONTENT;
    char* path = (!content && what) ? text_nativepath(what) : nullptr;
    const char* bytes = nullptr;
    int64_t nbytes = 0;
    if (content && what) {
        if (text_ishandle(what)) {
            HTEXT t = static_cast<HTEXT>(const_cast<void*>(what));
            bytes = text_cstr(t);
            nbytes = bytes ? text_len(t) : 0;
        } else {
            bytes = static_cast<const char*>(what);
            nbytes = int64_t(std::strlen(bytes));
        }
    }
    const uint32_t id = (flags & AFW_SESSION) ? APPQ_SESSION : (flags & AFW_FRONT) ? APPQ_SHOWS_SELECT : APPQ_SHOWS;
    kind = query_kind(kind);
    HWND found = nullptr;
    for (HWND w = app_first_window(); w && !found; w = app_next_window(w)) {
        int64_t a = ask_kind(w, kind);
        if (a != 2 && path && kind == APPK_TEXT_ANY) a = ask_kind(w, APPK_TEXT_ALSO);
        if (a != 2) continue;
        if (path)
            found = answer_window(w, ask_data(w, id, path, uint32_t(std::strlen(path) + 1)));
        else if (content)
            found = ask_data(w, APPQ_CONTENT, bytes, uint32_t(nbytes)) == 2 ? w : nullptr;
        else
            found = w;
    }
    mem_free(path);
    if ((flags & AFW_FRONT) && found) frame_cmd(found, kFront, 0);
    return found;
}

int64_t app_send_or_post(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int send) {
    return send ? SendMessage(w, msg, wparam, lparam) : PostMessage(w, msg, wparam, lparam);
}

uint32_t app_pack4(const char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n && i < 4; i++) v = (v << 8) | uint8_t(p[i]);
    return v;
}

int app_post_strcmd(HWND w, uint32_t command, const char* start, const char* end, int send) {
    if (!w || !command) return 0;
    if (!start) start = end = "";
    if (!end) end = start + std::strlen(start);
    if (end < start) return 0;
    const size_t n = size_t(end - start);
    if (send) {
        if (*end == 0) return int(SendMessage(w, WM_STRCMD, command, reinterpret_cast<int64_t>(start)));
        std::string copy(start, n);
        return int(SendMessage(w, WM_STRCMD, command, reinterpret_cast<int64_t>(copy.c_str())));
    }
    auto group = [&](size_t i) -> uint32_t {
        const size_t at = i * 4;
        return at < n ? app_pack4(start + at, int(n - at < 4 ? n - at : 4)) : 0;
    };
    const size_t groups = (n + 3) / 4;
    PostMessage(w, WM_STRCHUNK, command, groups ? int64_t(group(0)) : 0);
    for (size_t i = 1; i < groups; i += 2) PostMessage(w, WM_STRCHUNK2, group(i), int64_t(group(i + 1)));
    PostMessage(w, WM_STRCHUNK, 0, 0);
    return 1;
}

int app_send_strcmd(HWND w, uint32_t command, const char* s) { return app_post_strcmd(w, command, s, nullptr, 0); }

HWND app_new_window(uint32_t kind, const void* path) {
    switch (kind) {
    case 8601705: return frame_open_kind(path, 0);
    case 309661408: return frame_open_kind(path, 4);
    case 309661386: return frame_open_kind(path, 2);
    case 8601630: return frame_open_kind(path, 256);
    case 309658708: return frame_open_kind(path, 260);
    case 854: return frame_open_kind(path, 512);
    case 8609481:
    case 309495726: return frame_open_single(path, 0);
    case 8586592: return frame_open_single(path, 262348576);
    case 380176:
    case 504664563: return help_open_link(path, kind);
    case 4061020: return board_open(path);
    case 8602243:
    case 309680762: return frame_open_message(path, kind);
    case APPK_FILER:
    case APPK_FILER_OPEN: return text_road_or<HWND>(nullptr, mail_roads.new_tool, APPK_FILER, path);
    case APPK_APPPROG:
    case kAppProg2:
        if (HWND w = app_exec(APPK_APPPROG, path, 0)) return w;
        return text_road_or<HWND>(nullptr, mail_roads.new_tool, APPK_APPPROG, path);
    case APPK_SESSION:
        // A text frame that exists is brought forward instead of making another.
        if (HWND w = app_find_window(APPK_TEXT_ANY, nullptr, 0)) {
            frame_cmd(w, kFront, 0);
            return w;
        }
        if (HWND w = resume_read(nullptr, RESUME_PLACE)) return w;
        return frame_open_kind(path, 0);
    case APPK_RESTORE: {
        // The factory setting 2 restores the layout only.
        const int layout = cfg_sys_int(kRestoreSetting) == 2 ? RESUME_LAYOUT_ONLY : 0;
        if (HWND w = resume_read(nullptr, RESUME_PLACE | layout)) return w;
        return frame_open_kind(path, 0);
    }
    default: return app_exec(kind, path, 0);
    }
}

HWND app_window_of_kind(uint32_t kind, const void* path, uint32_t show) {
    HWND w = app_new_window(kind, path);
    if (!w) return nullptr;
    FRAMEINFO* r = win_get_framerec(w);
    if (r && (r->flags3 & FI3_OPENED_EARLY))
        r->flags3 &= uint16_t(~FI3_OPENED_EARLY);
    else
        app_frame_started(w, show);
    return w;
}

void app_frame_started(HWND frame, uint32_t show) {
    if (!frame) return;
    if (prog_roads.plugin_event) prog_roads.plugin_event(frame, 0);
    PostMessage(frame, WM_DOCOMMAND, APPC_WORKING, 1);
    if (show != APP_SHOW_KEEP) PostMessage(frame, WM_DOCOMMAND, APPC_SHOW, int64_t(show));
}

// ---- A command line handed over by a second launch ----

namespace {

std::vector<std::u16string>& waiting_lines() {
    static std::vector<std::u16string> lines;
    return lines;
}
bool g_launched = false;

// UTF-8 to UTF-16; false for bytes that are no UTF-8 or a NUL.
bool utf8_to_utf16(const char* s, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t c = *p++;
        int more = 0;
        if (c < 0x80) {
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            c &= 0x1F, more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, more = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            c &= 0x07, more = 3;
        } else {
            return false;
        }
        for (int i = 0; i < more; i++, p++) {
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return true;
}

void run_line(const std::u16string& line) {
    if (HWND w = app_first_window()) {
        COPYDATA cd{APP_CMDLINE, uint32_t(line.size() * 2), line.c_str()};
        win_send_ptr(w, WM_COPYDATA, reinterpret_cast<uint64_t>(GetActiveWindow()), &cd);
        return;
    }
    app_run_process_cmdline(reinterpret_cast<const uint16_t*>(line.c_str()), 5, win_uiset.cmdline7 ? 7 : 3);
}

}  // namespace

int app_instance_line(const char* utf8) {
    std::u16string line;
    if (!utf8 || !utf8_to_utf16(utf8, line)) return 0;
    if (!g_launched)
        waiting_lines().push_back(line);
    else
        run_line(line);
    return 1;
}

int app_instance_accepts(const char* utf8) {
    std::u16string line;
    return utf8 && utf8_to_utf16(utf8, line) ? 1 : 0;
}

void app_instance_launched() {
    g_launched = true;
    std::vector<std::u16string> lines;
    lines.swap(waiting_lines());
    for (const std::u16string& l : lines) run_line(l);
}

void app_instance_refused(const char* why) { win_trace("instance: refused a command line (%s)\n", why ? why : ""); }

void app_instance_reset() {
    waiting_lines().clear();
    g_launched = false;
}

