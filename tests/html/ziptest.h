// Helpers of the deflate and ZIP tests: a temporary folder, files, shell commands and the
// Python oracle (zip_oracle.py).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "tests/text/textutil.h"
#include "text/text.h"
#include "text/textadd.h"

namespace ziptest {

namespace fs = std::filesystem;

inline std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string content(HTEXT t) { return tcontent(t); }

// A new work text holding the bytes.
inline HTEXT text_of(const std::string& bytes) {
    HTEXT t = text_new();
    if (!bytes.empty()) text_addbytes(t, bytes.data(), static_cast<int64_t>(bytes.size()));
    text_rewind(t);
    return t;
}

struct Result {
    int rc;
    std::string out;
};

// Runs a shell command; its standard output, and its exit status.
inline Result sh(const std::string& cmd) {
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline bool have(const char* tool) { return sh(std::string("command -v ") + tool + " >/dev/null 2>&1").rc == 0; }

inline std::string oracle() { return "python3 " VV_SOURCE_DIR "/tests/html/zip_oracle.py "; }

inline std::string q(const fs::path& p) {
    std::string s(1, '\'');
    s += p.string();
    s += '\'';
    return s;
}

class TempDirTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        chr_init();
        text_poolinit();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-zip-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace ziptest
