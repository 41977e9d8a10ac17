#include "frame/frame.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {
FRAMEFINDPROC g_findproc = nullptr;
}

FRAMEREC* frame_find(HWND w) { return g_findproc ? g_findproc(w) : nullptr; }

FRAMEFINDPROC frame_setfind(FRAMEFINDPROC proc) {
    FRAMEFINDPROC old = g_findproc;
    g_findproc = proc;
    return old;
}

// Without a record there is no session and no tab to ask.
int frame_query_close(FRAMEREC* rec, int) { return rec ? 1 : 0; }

// ---- What the window layer uses of editor frames ----

HWND frame_open_text(const void*, uint32_t, HWND, const void*) { return nullptr; }

int frame_side_pane_percent(HWND) { return 0; }

// ---- What texts and text objects use of frames ----

int frame_has_placement(uint32_t) { return 0; }

int frame_placement(HWND, int) { return 0; }

namespace {

std::string g_passwords;

std::string content_of(HTEXT t) {
    std::string s;
    TextLocked lk(t);
    if (char* p = text_dupbytes(t)) {
        s.assign(p, size_t(t->gapstart + (t->buffsize - t->gapend)));
        free(p);
    }
    return s;
}

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!s.empty() && text_addbytes(t, s.data(), int64_t(s.size())) != int64_t(s.size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

}  // namespace

HTEXT frame_passwords() { return text_of(g_passwords); }

void frame_setpasswords(const char* lines) {
    explicit_bzero(g_passwords.data(), g_passwords.size());
    g_passwords.clear();
    if (lines) g_passwords = lines;
}

HTEXT frame_conv_newlines(HTEXT t, uint32_t kind) {
    if (!t || (kind != 126 && kind != 438)) return nullptr;
    const char split = kind == 126 ? '\r' : '\n', drop = kind == 126 ? '\n' : '\r';
    std::string in = content_of(t), out;
    out.reserve(in.size() + in.size() / 16);
    for (char c : in) {
        if (c == drop) continue;
        if (c == split) out += "\r\n";
        else out += c;
    }
    if (out == in) return nullptr;
    return text_of(out);
}

HTEXT text_eolcopy(HTEXT t, uint32_t kind) {
    if (!t || (kind != 126 && kind != 438)) return nullptr;
    const char eol = kind == 126 ? '\r' : '\n';
    std::string in = content_of(t), out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;  // CR of a CR LF
        out += in[i] == '\n' ? eol : in[i];
    }
    return text_of(out);
}

HTEXT frame_obj_new() { return nullptr; }

int menu_fill_recent(const void*, HTEXT, uint32_t, const void*) { return 0; }
