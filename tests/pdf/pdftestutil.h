// Helpers of the PDF tests: texts from bytes, the bytes of a text, an outside checker.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "text/text.h"

namespace pdftest {

inline std::string bytes(HTEXT t) {
    std::string s;
    if (!t || !t->buf) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

inline HTEXT lf_text(const std::string& s) {
    HTEXT t = text_new();
    t->lfmode = 1;
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_setcur(t, 0);
    return t;
}

inline std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spill(const std::string& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// The command's standard output and exit code.
inline int run(const std::string& cmd, std::string* out = nullptr) {
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    int rc = pclose(f);
    if (out) *out = s;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool have(const char* tool) { return run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// What the dialect promises at every moment, read from the bytes alone: every in-use entry
// points at its "N 0 obj" line, every system stream's "/Length" is its data up to
// "endstream", and the startxref digits name the "xref" line.
inline ::testing::AssertionResult dialect_sound(const std::string& s) {
    std::smatch m;
    static const std::regex tail("startxref\n([0-9]{10})\n%%EOF\n$");
    if (!std::regex_search(s, m, tail)) return ::testing::AssertionFailure() << "no end lines";
    size_t x = std::stoull(m[1].str());
    if (s.compare(x, 5, "xref\n") != 0) return ::testing::AssertionFailure() << "startxref " << x << " names no xref";
    size_t i = x + 5;
    long n = 0;
    while (i < s.size() && s.compare(i, 7, "trailer") != 0) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) return ::testing::AssertionFailure() << "table runs out";
        std::string line = s.substr(i, e - i);
        if (line.size() == 19 && line[18] == '\r') {
            if (line[17] == 'n') {
                size_t off = std::stoull(line.substr(0, 10));
                std::string head = std::to_string(n) + " 0 obj\n";
                if (s.compare(off, head.size(), head) != 0)
                    return ::testing::AssertionFailure() << "entry " << n << " at " << off << " sees "
                                                         << s.substr(off, 12);
            }
            n++;
        } else {
            n = std::stol(line);
        }
        i = e + 1;
    }
    static const std::regex stream("<</Length ([0-9]{10})\n[^]*?>>\nstream\n");
    for (auto it = std::sregex_iterator(s.begin(), s.begin() + long(x), stream); it != std::sregex_iterator(); ++it) {
        size_t data = size_t(it->position() + it->length());
        size_t es = s.find("\nendstream\n", data);
        if (es == std::string::npos) return ::testing::AssertionFailure() << "stream without end";
        size_t len = std::stoull((*it)[1].str());
        if (len != es + 1 - data)
            return ::testing::AssertionFailure() << "stream at " << data << " says " << len << ", holds " << es + 1 - data;
    }
    return ::testing::AssertionSuccess();
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/vvpdfXXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

}  // namespace pdftest
