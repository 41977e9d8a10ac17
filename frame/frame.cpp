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

HTEXT frame_obj_new() { return nullptr; }

int menu_fill_recent(const void*, HTEXT, uint32_t, const void*) { return 0; }
