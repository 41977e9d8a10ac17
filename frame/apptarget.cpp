#include "frame/apptarget.h"

#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/id.h"
#include "text/path.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "markup/htmlroads.h"
#include "host/msg.h"
#include "host/shell.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kHttp = 399904, kHttps = 14396563;

std::string line_of(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_line(x, &n) : nullptr;
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The extension with its dot, "" when the name has none.
std::string ext_of(const std::string& path) {
    const char* e = path_ext(path.c_str());
    return e ? std::string(e) : std::string();
}

// Full-width letters, digits and signs as their half-width forms.
std::string half_width(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        int n = code_charlen(s.c_str() + i);
        if (n < 1) n = 1;
        if (n == 2) {
            if (uint16_t h = chr_tohalfwidth(s.c_str() + i)) {
                out += static_cast<char>(h & 0xFF);
                if (h > 0xFF) out += static_cast<char>(h >> 8);
                i += 2;
                continue;
            }
        }
        out.append(s, i, static_cast<size_t>(n));
        i += static_cast<size_t>(n);
    }
    return out;
}

// Opened inside the application as if it had been started with the file; 0 for a path that
// cannot be one word.
int open_inside(const std::string& path) { return app_run_file_cmdline(path.c_str(), "") ? 1 : 0; }

// Runs the first group of a launch line with messages posted.
HWND run_first_group(HTEXT line) {
    HTEXT t = app_cmd_parse(text_cstr(line), 1, 0);
    if (!t) return nullptr;
    HWND w = app_cmd_run(t, 0);
    text_free(t);
    return w;
}

}  // namespace

int app_shell_open(const void* s) {
    const std::string str = line_of(s);
    const uint32_t word = id_pack(str.c_str());
    if (word == kHttp || word == kHttps)
        mac_open_url(str.c_str());
    else
        mac_open_file(str.c_str());
    return 1;
}

int app_open_target(const char* what, uint32_t kind) {
    const std::string s = what ? what : "";
    switch (kind) {
    case APPT_TEL: return app_shell_open(("TEL:" + half_width(s)).c_str());
    case APPT_URL:
        if (text_road_or(0, html_roads.open_cached, s.c_str(), 0)) return 1;
        return app_shell_open(s.c_str());
    case APPT_MAIL: return app_shell_open(s.c_str());
    case APPT_FNAME: break;
    default: return 0;
    }
    const std::string ext = ext_of(s);
    if (path_ext_is(s.c_str(), ".exe") &&
        msgbox(0x101, (cfg_u8("以下のプログラムファイルを実行しても良いですか？ウィルス等にご注意下さい") + "\n  %cs\n  ").c_str(),
               s.c_str()) != 6)
        return 0;
    if (style_is_image_ext(ext.c_str())) return open_inside(s);
    if (style_is_binary_ext(ext.c_str())) return app_shell_open(s.c_str());
    return open_inside(s);
}

HWND app_open_in_kind(const void* path, const void* args, uint32_t kind) {
    if (kind == APPK_VIEWER) return app_open_help_frame(path);
    if (HWND first = app_first_window()) {
        HWND owner = win_top_owner();
        SendMessage(owner ? owner : first, WM_VIEWOP, APPOP_JUMPAPP, 0);
    }
    std::string word;
    if (!app_cmd_file_word(path, &word)) return nullptr;
    HTEXT line = text_newf("@%id %s %cs", kind, word.c_str(), args);
    if (!line) return nullptr;
    HWND w = run_first_group(line);
    text_free(line);
    return w;
}

HWND app_open_help_frame(const void* path) {
    HWND w = frame_open_single(path, APPK_VIEWER);
    if (w) app_frame_started(w, 1);
    return w;
}

HWND app_open_line(const void* path, const void* args, int newwindow) {
    const uint32_t kind = (newwindow || cfg_prefs.opennewwindow2) ? APPK_TEXT_OWN : APPK_TEXT_ANY;
    if (cfg_prefs.sdif && kind == APPK_TEXT_OWN) {
        // The separate-window line without a leading "/new": the language would read that
        // word as a document to open.
        std::string word;
        HTEXT line = app_cmd_file_word(path, &word) ? text_newf("@%id %s %cs", kind, word.c_str(), args) : nullptr;
        if (line) app_run_cmdline(text_cstr(line));
        text_free(line);
        return nullptr;
    }
    return app_open_in_kind(path, args, kind);
}

HWND app_open_file(const void* path, const void* args) { return app_open_line(path, args, 0); }
