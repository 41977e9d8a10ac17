// What every fuzz target shares: the core started once on the headless platform with its
// home and settings folders in a fresh temporary folder (no target reads or writes the
// user's own), and texts made from the fuzzer's bytes the way a loaded file holds them.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/path.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/msgbox.h"

namespace fuzz {

// The temporary root (with "home" and "support" below it), made on the first call.
inline const std::string& root() {
    static std::string r = [] {
        const char* tmp = getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/vv-fuzz-XXXXXX";
        if (!mkdtemp(t.data())) abort();
        std::string h = t + "/home", s = t + "/support";
        if (mkdir(h.c_str(), 0700) != 0 || mkdir(s.c_str(), 0700) != 0) abort();
        static std::string keep = t;
        atexit([] { std::filesystem::remove_all(keep); });
        return t;
    }();
    return r;
}

// What the message boxes of the current input said.
inline std::vector<std::string>& boxes() {
    static std::vector<std::string> b;
    return b;
}

// The configuration folder (made when missing), with a trailing "/".
std::string cfgdir();

inline void start() {
    static bool done = [] {
        chr_init();
        text_poolinit();
        if (!pf::init(pf::Backend::Headless)) abort();
        pf::headless()->reset();
        pf::headless()->setHome(root() + "/home");
        pf::headless()->setSupport(root() + "/support");
        path_cleanup();
        cfg_cleanup();
        pf::headless()->advance(1000);
        // Message boxes are counted, not shown: a reader's refusal must not cost a dialog.
        msgbox_capture(&boxes());
        return true;
    }();
    (void)done;
    boxes().clear();
}

inline std::string cfgdir() {
    start();
    static std::string c = [] {
        HTEXT f = cfg_folder_current();
        std::string p = f ? std::string(text_cstr(f), static_cast<size_t>(text_len(f))) : std::string();
        text_free(f);
        if (p.empty()) abort();
        std::filesystem::create_directories(p);
        if (p.back() != '/') p += '/';
        return p;
    }();
    return c;
}

// A work text holding the bytes as they are.
inline HTEXT text_of(const uint8_t* data, size_t size) {
    HTEXT t = text_newstr("");
    if (size) text_addbytes(t, data, static_cast<int64_t>(size));
    text_setcur(t, 0);
    return t;
}

// The bytes as a NUL-terminated string (cut at the first NUL, the way a C string reader
// sees a loaded line).
inline std::string str_of(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    return s.substr(0, s.find('\0'));
}

// Writes the bytes to a file under the root and returns its path.
inline std::string file_of(const char* name, const uint8_t* data, size_t size) {
    std::string p = root() + "/" + name;
    FILE* f = fopen(p.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
    return p;
}

// The whole content of a text as a string (both sides of the gap).
inline std::string content(HTEXT t) {
    int64_t pc[4];
    std::string s;
    int k = text_splitrange(t, 0, text_len(t), pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], static_cast<size_t>(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

}  // namespace fuzz
