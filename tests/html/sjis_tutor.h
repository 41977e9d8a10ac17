// Real Japanese text for the packer's tests and benchmark: the Shift-JIS vim tutor.
#pragma once
#include <glob.h>

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; "" when vim's runtime is not installed.
inline std::string sjis_tutor() {
    glob_t g;
    std::string s;
    if (glob("/usr/share/vim/*/tutor/tutor.ja.sjis", 0, nullptr, &g) == 0 && g.gl_pathc) {
        std::ifstream f(g.gl_pathv[0], std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        s = ss.str();
    }
    globfree(&g);
    return s;
}
