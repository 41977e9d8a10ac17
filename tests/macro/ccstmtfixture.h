// Compiler tests from source to running module: a source saved as a file, compiled by the
// driver, and its functions run; what they print goes to the trace.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "base/id.h"
#include "macro/compile.h"
#include "tests/macro/vmfixture.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"

// The packed identifier's name in lower case, as the listings and menu lines spell it.
inline std::string lower_id(uint32_t id) {
    char b[16];
    std::string s = id_name(id, b);
    for (char& c : s) c = char(tolower(uint8_t(c)));
    return s;
}

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class CompileTest : public MacroTest {
protected:
    // The source (written in UTF-8 here) saved under the name and compiled; null on failure.
    PCMODULE* compile(const std::string& src, const std::string& name = "t.yxc", int flags = 0) {
        std::string path = file(name);
        std::ofstream(path, std::ios::binary) << testcp932::from_utf8(src);
        HTEXT t = text_new();
        EXPECT_TRUE(text_loadfile(t, path.c_str(), 0));
        PCMODULE* m = cc_compile(t, flags);
        text_free(t);
        return m;
    }
    // The trace from the compile's "-compile-" line on, cleared.
    std::string taken() {
        std::string t = trace();
        win_trace_clear();
        return t;
    }
    // Compiles and runs main() (no arguments); its value, or a failure with the trace.
    int64_t main_of(const std::string& src, const std::string& name = "t.yxc") {
        PCMODULE* m = compile(src, name);
        EXPECT_TRUE(m) << trace();
        if (!m) return INT64_MIN;
        int64_t off = pcasm_export(m, "main");
        EXPECT_GE(off, 0);
        uint64_t r = 0;
        EXPECT_TRUE(off >= 0 && vm_call(m, uint32_t(off), &r)) << trace();
        return int64_t(r);
    }
};
