#include "frame/frame.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/framequery.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

// ---- What texts and text objects use of frames ----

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

HTEXT frame_obj_new() { return cmdref_new(); }

