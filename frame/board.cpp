#include "frame/board.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/codedetect.h"
#include "base/datetime.h"
#include "base/fileutil.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/recfield.h"
#include "base/winfile.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/filerec.h"
#include "frame/frame.h"
#include "frame/frameload.h"
#include "frame/framemenu.h"
#include "frame/frameseam.h"
#include "frame/editframeseam.h"
#include "frame/textcode.h"
#include "frame/toolbar.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

std::string g_path;     // the resolved user board path; empty: none (or not resolved yet)
bool g_resolved = false;

constexpr uint32_t kDefaultCodeKey = 399;
// "標準のボードファイルの拡張子を.memにセットしました"
constexpr char kTraceExtSet[] =
    "\x95\x57\x8f\x80\x82\xcc\x83\x7b\x81\x5b\x83\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8a\x67\x92\xa3"
    "\x8e\x71\x82\xf0\x2e\x6d\x65\x6d\x82\xc9\x83\x5a\x83\x62\x83\x67\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "標準のボードファイルを使用します\n"
constexpr char kTraceDefault[] =
    "\x95\x57\x8f\x80\x82\xcc\x83\x7b\x81\x5b\x83\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8e\x67\x97\x70"
    "\x82\xb5\x82\xdc\x82\xb7\n";

std::string field_string(const void* s) {
    int64_t len = 0;
    const char* p = s ? text_fieldptr(s, &len) : nullptr;
    return p && len > 0 ? std::string(p, size_t(len)) : std::string();
}

// The whole content of a text or a string.
std::string content_of(const void* s) {
    if (!s) return {};
    std::string out;
    if (HTEXT tmp = text_new()) {
        text_addtext(tmp, s);
        if (char* b = text_dupbytes(tmp)) {
            out = b;
            mem_free(b);
        }
        text_free(tmp);
    }
    return out;
}

// Makes an empty file at the path when nothing is there: 1 when a file is there afterwards.
bool ensure_file(const std::string& path) {
    if (file_is_file(path.c_str())) return true;
    HANDLE h = file_create_new(path.c_str(), GENERIC_WRITE, 0);
    if (h != INVALID_HANDLE_VALUE && h) file_close(h);
    return file_is_file(path.c_str()) != 0;
}

// Reads the user's board path from the system record once.
void resolve_path() {
    g_resolved = true;
    g_path.clear();
    HTEXT rec = cfg_sys_record();
    if (!rec) return;
    if (char* v = rec_getdup(rec, BOARD_KEY)) {
        std::string p = v;
        mem_free(v);
        bool changed = false;
        if (!p.empty()) {
            if (!path_ext_is(p.c_str(), ".mem")) {
                win_trace_show("%s", kTraceExtSet);
                if (HTEXT t = text_newstr(p.c_str())) {
                    path_set_ext(t, ".mem");
                    p = field_string(t);
                    text_free(t);
                }
                rec_settext(rec, BOARD_KEY, p.c_str());
                changed = true;
            }
            if (!ensure_file(p)) p.clear();
        }
        if (p.empty()) win_trace("%s", kTraceDefault);
        g_path = p;
        if (changed) text_saveifdirty(rec);
    }
    text_free(rec);
}

HWND window_showing(const char* path) { return app_find_window(APPK_TEXT_ANY, path, 0); }

}  // namespace

const char* board_path() {
    if (!g_resolved) resolve_path();
    return g_path.empty() ? BOARD_DEFAULT_PATH : g_path.c_str();
}

void board_forget() {
    g_resolved = false;
    g_path.clear();
}

HWND board_open(const void* path) {
    std::string p = field_string(path);
    if (p.empty()) p = board_path();
    if (window_showing(p.c_str())) return nullptr;
    return frame_open_kind(p.c_str(), FOK_OWN_WINDOW | FOK_BOARD);
}

int board_add_entry(HTEXT board, const void* entry) {
    const std::string e = content_of(entry);
    if (!board || e.empty()) return 0;
    const size_t eol = e.find_first_of("\r\n");
    const std::string head = e.substr(0, eol);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char date[40];
    std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u\n", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute);
    text_setcur(board, text_len(board));
    // The entry starts on a line of its own.
    if (text_len(board) > 0) {
        const char* c = text_cstr(board);
        const size_t n = c ? std::strlen(c) : 0;
        if (n && c[n - 1] != '\n') text_addnl(board);
    }
    text_addstr(board, ("." + head + "\n").c_str());
    text_addstr(board, date);
    std::string body = e;
    if (body.back() != '\n') body += "\n";
    text_addstr(board, body.c_str());
    return 1;
}

int board_append(const void* text) {
    const std::string path = board_path();
    const std::string s = content_of(text);
    if (HWND w = window_showing(path.c_str())) return app_send_strcmd(w, BOARD_APPEND_CMD, s.c_str());

    HTEXT board = text_new();
    if (!board) return 0;
    if (!text_loadfile(board, path.c_str(), TL_HEADER)) {
        text_free(board);
        return 0;
    }
    const uint32_t code = text_code_guess(board, TCG_ASK);
    frame_decode_loaded(board, code ? int(code) : -1);
    const int64_t before = board->modcount;
    board_add_entry(board, s.c_str());
    int r = 1;
    if (board->modcount != before || board->modified) r = text_save(board);
    text_free(board);
    return r;
}

uint32_t text_code_guess(HTEXT t, int options) {
    if (!t) return 0;
    if (uint32_t c = filerec_code(t)) return c;
    if (text_len(t) > 0)
        if (uint32_t c = code_detect(t)) return c;
    if (text_len(t) == 0 || !(options & TCG_ASK)) return 0;
    HTEXT w = text_new();
    if (!w) return 0;
    w->code = uint32_t(cfg_sys_int(kDefaultCodeKey));
    const uint32_t c = frame_code_dialog(w, 1) ? w->code : 0;
    text_free(w);
    return c;
}

HWND frame_open_kind(const void* path, uint32_t options) {
    frame_seam_note("frame_open_kind", path, options);
    if (HWND w = frame_seam_answered()) return w;
    if (frame_seam_refusing()) return nullptr;
    return frame_open_text(path, options, nullptr, nullptr);
}

void frame_board_set(EDITFRAME* f, HVIEW v, int keep_style) {
    if (v) view_set_info(v, BOARD_KEY, 1);
    if (f) {
        frame_menu_build(f);
        frame_toolbar_update(f, nullptr, 0);
    }
    // The board view style, the outline side pane and the heading list do not exist yet:
    // keep_style changes nothing more today.
    (void)keep_style;
}
