// The independent parser of the HTML tests: files in and out, and html5check.py's answers.
#pragma once
#include <cstdio>
#include <string>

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

}  // namespace html5check
