// The independent parser of the HTML tests: files in and out, and html5check.py's answers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/code.h"

namespace html5check {

inline std::string slurp(const std::string& path) {
    std::string s;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
    }
    return s;
}

inline void spill(const std::string& path, const std::string& s) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
    }
}

// What a command line prints (its errors too).
inline std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// What html5check.py prints in the mode for the file (with its errors, when it fails).
inline std::string check(const char* mode, const std::string& file) {
    return run("/usr/bin/python3 " VV_SOURCE_DIR "/tests/html/html5check.py " + std::string(mode) + " " + file);
}

// 1 when html5lib can be run.
inline bool available() { return check("textof", "/dev/null").find("Error") == std::string::npos; }

// The characters of U+0080-U+2FFF that the internal code writes in three bytes (those outside
// Shift-JIS), each in internal code.
inline std::vector<std::string> three_byte_chars() {
    std::vector<std::string> r;
    for (unsigned u = 0x80; u < 0x3000; u++) {
        char b[3];
        if (code_wtomb1(uint16_t(u), b) == 3) r.emplace_back(b, 3);
    }
    return r;
}

// Internal-code text as UTF-8.
inline std::string utf8_of_internal(const std::string& s) {
    std::vector<uint16_t> w(s.size() + 1);
    const int64_t n = code_mbtow(s.data(), int64_t(s.size()), w.data(), int64_t(w.size()));
    std::string o;
    for (int64_t i = 0; i < n; i++) {
        uint32_t c = w[size_t(i)];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) c = 0x10000 + ((c - 0xD800) << 10) + (w[size_t(++i)] - 0xDC00);
        if (c < 0x80) {
            o += char(c);
        } else if (c < 0x800) {
            o += char(0xC0 | c >> 6);
            o += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            o += char(0xE0 | c >> 12);
            o += char(0x80 | (c >> 6 & 0x3F));
            o += char(0x80 | (c & 0x3F));
        } else {
            o += char(0xF0 | c >> 18);
            o += char(0x80 | (c >> 12 & 0x3F));
            o += char(0x80 | (c >> 6 & 0x3F));
            o += char(0x80 | (c & 0x3F));
        }
    }
    return o;
}

}  // namespace html5check
