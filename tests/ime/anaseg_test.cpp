// The engine's word segments over real Japanese text (vim's tutor and the man pages of
// manpages-ja) against mecab's morphemes (tests/ime/segments_mecab.py), with the built
// dictionaries.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/cfgfixture.h"
#include "ime/ime.h"
#include "ime/imedic.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"

namespace fs = std::filesystem;

namespace {

class AnaSegTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        if (!fs::exists(fs::path(VV_BINARY_DIR) / "resources" / "dic1a.ime")) GTEST_SKIP() << "target vv_dics";
        ime_module_init();
        ime_dic_set_clear();
    }
    void TearDown() override {
        ime_dic_set_clear();
        TempConfigTest::TearDown();
    }
    static int run(const std::string& cmd, std::string* report) {
        FILE* f = popen(cmd.c_str(), "r");
        if (!f) return -1;
        char buf[512];
        while (fgets(buf, sizeof buf, f)) *report += buf;
        int st = pclose(f);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

TEST_F(AnaSegTest, BoundariesAgreeWithMecab) {
    if (std::system("command -v mecab >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mecab is missing (mecab, mecab-ipadic-utf8; scripts/deps installs them)";
    const std::string script = VV_SOURCE_DIR "/tests/ime/segments_mecab.py";
    fs::path corpus = root / "corpus.txt", dump = root / "segs.txt";
    std::string report;
    int rc = run("python3 '" + script + "' corpus '" + corpus.string() + "' --lines 2000 2>&1", &report);
    if (rc == 77) GTEST_SKIP() << "no Japanese corpus (vim-runtime, manpages-ja)";
    ASSERT_EQ(rc, 0) << report;
    std::ifstream in(corpus, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    HTEXT t = text_newdoc();
    text_addbytes(t, all.data(), int64_t(all.size()));
    t->ltattr = 1;
    text_linetabinit(t);
    std::ofstream out(dump);
    for (int64_t n = 1;; n++) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r || r->start >= text_len(t)) break;
        LINEANA* a = text_linerec_attr(t, r);
        out << "#" << (n - 1) << "\n";
        for (int i = 0; a && i < a->nsegs; i++) out << a->segs[i].offset << "," << a->segs[i].offset + a->segs[i].len << ",";
        out << "\n";
    }
    out.close();
    text_free(t);
    report.clear();
    rc = run("python3 '" + script + "' check '" + corpus.string() + "' '" + dump.string() + "' --min 0.9 2>&1", &report);
    if (rc == 77) GTEST_SKIP() << report;
    std::printf("%s", report.c_str());
    EXPECT_EQ(rc, 0) << report;
}

}  // namespace
