// Dictionary matching into the lattice and the suffix chain, on small fixture dictionaries in
// a temporary resource folder (buffers written by hand), then candidate-mode matching with
// the dictionaries the build makes.
#include "ime/anamatch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/chr.h"
#include "cp932.h"
#include "ime/ana.h"
#include "ime/anainfl.h"
#include "ime/imedic.h"
#include "ime/imepool.h"
#include "ime/ime.h"
#include "platform/headless.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;

// Suffix attributes: required forms in bits 24-31, produced forms in bits 16-23, 0x4000 not
// after a noun, class 9 case particles.
const char kMain[] =
    "ｶｸ\t書く\t0x0205\n"
    "ﾖﾑ\t読む\t0x0B05\n"
    "ｱｶ\t赤\t0\n"
    "ｱｶｼﾝｺﾞｳ\t赤信号\t0\n"
    "ｼﾝｺﾞｳ\t信号\t0\n"
    "ｴ\t絵\t0\n"
    "ﾔﾏ\t山\t0\n"
    "ﾄﾘｱﾂｶｲ\t取扱\t0x4000\n"
    "ｱｲ\t藍 (色の名)\t0\n"
    "ｶﾝｶﾞｴ\t考\t0x4000\n";
const char kSuffix[] =
    "ﾅｲ\tない\t0x010C4000\n"
    "ﾏｽ\tます\t0x020C4000\n"
    "ﾃ\tて\t0x02004000\n"
    "ﾃﾞ\tで\t0x02004000\n"
    "ﾆ\tに\t9\n";

class AnaMatchTest : public TempConfigTest {
protected:
    fs::path res;
    HTEXT text = nullptr;
    std::unique_ptr<ANACTX> ctx;

    void SetUp() override {
        TempConfigTest::SetUp();
        res = root / "res";
        fs::create_directories(res);
        put("dic1a.ime", kMain);
        put("dic2a.ime", kSuffix);
        put("dic3a.ime", "ｱ\t亜\t0\n");
        put("dic4a.ime", "ﾄｳｷｮｳ\t東京\t0\n");
        pf::headless()->setResources(res.string());
        path_cleanup();
        ime_module_init();
        ime_dic_set_clear();
        text = text_newdoc();
        ctx.reset(new ANACTX());
        ctx->text = text;
    }
    void TearDown() override {
        ctx.reset();
        text_free(text);
        ime_dic_set_clear();
        TempConfigTest::TearDown();
    }
    void put(const char* name, const char* utf8) { std::ofstream(res / name, std::ios::binary) << from_utf8(utf8); }

    // Loads the buffer with the bytes (UTF-8 written) and clears the lattice.
    uint8_t* load(const std::string& utf8) {
        std::string b = from_utf8(utf8);
        std::memset(ctx->nodes, 0, sizeof ctx->nodes);
        std::memcpy(ctx->rbuf, b.data(), b.size());
        ctx->rbuf[b.size()] = 0;
        ctx->rend = ctx->rbuf + b.size();
        return ctx->rbuf;
    }
    uint16_t edge(int at, int len) { return ana_edge(&ctx->nodes[at], len); }
    // Word edges: a dictionary word or a suffix ends there (not the written-form mark alone).
    bool word_edge(int at, int len) { return edge(at, len) & (ANAE_WORDEND | ANAE_SUFFIX | ANAE_ADJNOUN); }
};

TEST_F(AnaMatchTest, WrittenFormMatchesWithEndingsAndSuffixes) {
    // 書かない: the irrealis stem has no edge, the stem with ない has; 書きます both.
    load("書ｶﾅｲ");
    ana_match_word(ctx.get(), ctx->rbuf);
    EXPECT_FALSE(word_edge(0, 3));
    EXPECT_EQ(edge(0, 5) & (ANAE_SUFFIX | ANAE_VERB | ANAE_HERE), ANAE_SUFFIX | ANAE_VERB | ANAE_HERE);
    EXPECT_EQ(ctx->nodes[0].maxlen, 5);

    load("書ｷﾏｽ");
    ana_match_word(ctx.get(), ctx->rbuf);
    EXPECT_EQ(edge(0, 3) & (ANAE_WORDEND | ANAE_VERB | ANAE_SUFFIX), ANAE_WORDEND | ANAE_VERB);
    EXPECT_TRUE(edge(0, 5) & ANAE_SUFFIX);
    EXPECT_TRUE(edge(0, 5) & ANAE_SENTENCE);  // ます in its terminal form

    // ない requires the irrealis form: not after the continuative 書き.
    load("書ｷﾅｲ");
    ana_match_word(ctx.get(), ctx->rbuf);
    EXPECT_TRUE(word_edge(0, 3));
    EXPECT_FALSE(word_edge(0, 5));

    // An ending the inflection refuses gives no word edge at all.
    load("書ﾈ");
    ana_match_word(ctx.get(), ctx->rbuf);
    for (int len = 1; len <= 3; len++) EXPECT_FALSE(word_edge(0, len)) << len;
    EXPECT_EQ(ctx->nodes[0].maxlen, 0);
}

TEST_F(AnaMatchTest, ColourKanjiMarkedAloneOnly) {
    load("赤信号");
    ana_match_word(ctx.get(), ctx->rbuf);
    ana_match_word(ctx.get(), ctx->rbuf + 2);
    EXPECT_TRUE(edge(0, 2) & ANAE_WRITTEN);
    EXPECT_TRUE(word_edge(0, 6));
    EXPECT_FALSE(edge(0, 6) & ANAE_WRITTEN);
    EXPECT_TRUE(edge(2, 4) & ANAE_WRITTEN);  // any other word always
}

TEST_F(AnaMatchTest, BehindThePrefixO) {
    // お絵: a one-kana noun is not matched behind the prefix; お読み (continuative) is.
    load("ｵｴ");
    ctx->prefixlen = 1;
    ana_match_reading(ctx.get(), ctx->rbuf);
    ctx->prefixlen = 0;
    EXPECT_FALSE(word_edge(0, 2));
    load("ｵﾖﾐﾆﾅﾙ");
    ctx->prefixlen = 1;
    ana_match_reading(ctx.get(), ctx->rbuf);
    ctx->prefixlen = 0;
    EXPECT_EQ(edge(0, 3) & (ANAE_PREFIXED | ANAE_VERB | ANAE_WORDEND), ANAE_PREFIXED | ANAE_VERB | ANAE_WORDEND);
    EXPECT_FALSE(edge(0, 3) & ANAE_HERE);
}

TEST_F(AnaMatchTest, SuffixChainRules) {
    const DICENTRY* yama = nullptr;
    const DICENTRY* kaku = nullptr;
    IMEDIC* d = ime_dic_main();
    ASSERT_NE(d, nullptr);
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e++) {
        if (e->wordlen == 2 && std::string(e->word, 2) == from_utf8("山")) yama = e;
        if (e->wordlen == 2 && std::string(e->word, 2) == from_utf8("書")) kaku = e;
    }
    ASSERT_TRUE(yama && kaku);
    const uint32_t cta = ANAF_CONTINUATIVE | ANAF_TERMINAL | ANAF_ATTRIBUTIVE;

    // A suffix not used after a noun follows a katakana word (no class), never a noun.
    uint8_t* b = load("\x01ﾃ");
    ctx->wstart = b;
    ctx->curentry = nullptr;
    ana_suffix_chain(ctx.get(), b + 1, cta, &ctx->nodes[0], 0);
    EXPECT_TRUE(edge(0, 2) & ANAE_SUFFIX);
    b = load("山ﾃ");
    ctx->wstart = b;
    ctx->curentry = yama;
    ana_suffix_chain(ctx.get(), b + 2, cta, &ctx->nodes[0], 0);
    EXPECT_EQ(edge(0, 3), 0);
    // The case particle after a noun: its edge carries the class-9 bit.
    b = load("山ﾆ");
    ana_suffix_chain(ctx.get(), b + 2, cta, &ctx->nodes[0], 0);
    EXPECT_EQ(edge(0, 3) & (ANAE_SUFFIX | ANAE_WRITTEN | ANAE_SENTENCE), ANAE_SUFFIX | ANAE_WRITTEN | ANAE_SENTENCE);
    EXPECT_EQ(edge(0, 2), 0);  // the word's own edge is not the chain's

    // A chain that reaches wend answers 1 there, even when a longer suffix could follow.
    b = load("書ｷﾏｽ");
    ctx->curentry = kaku;
    ctx->wend = b + 3;
    EXPECT_EQ(ana_suffix_chain(ctx.get(), b + 3, 0x82000001, &ctx->nodes[0], 0), 1);
    ctx->wend = b + 5;
    EXPECT_EQ(ana_suffix_chain(ctx.get(), b + 3, 0x82000001, &ctx->nodes[0], 0), 1);
    ctx->wend = b + 4;
    EXPECT_EQ(ana_suffix_chain(ctx.get(), b + 3, 0x82000001, &ctx->nodes[0], 0), 0);
    ctx->wend = nullptr;
    // Nothing of 32 bytes or more.
    ctx->wstart = b;
    EXPECT_EQ(ana_suffix_chain(ctx.get(), b + 32, cta, &ctx->nodes[0], 1), 0);
}

TEST_F(AnaMatchTest, BestWordEndsWhereAsked) {
    // The whole of 書きます is one word with its suffix; 書きま is no chain's end.
    uint8_t* b = load("書ｷﾏｽ");
    ana_match_word(ctx.get(), b);
    ANANODE before = ctx->nodes[0];
    const DICENTRY* e = ana_best_word(ctx.get(), b, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->word, e->wordlen), from_utf8("書"));
    EXPECT_EQ(ana_best_word(ctx.get(), b, 4), nullptr);
    // The lattice node is given back as it was; the context leaves best-word mode.
    EXPECT_EQ(std::memcmp(&before, &ctx->nodes[0], sizeof before), 0);
    EXPECT_EQ(ctx->wend, nullptr);
    EXPECT_FALSE(ctx->mflags & ANA_BESTWORD);
    // By reading: ｶｷﾏｽ.
    b = load("ｶｷﾏｽ");
    e = ana_best_reading(ctx.get(), b, 4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->word, e->wordlen), from_utf8("書"));
    // Okurigana taken from the reading (取扱い): the edge of the reading's length keeps the mark
    // for the segment writer.
    b = load("取扱ｲ");
    e = ana_best_word(ctx.get(), b, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->word, e->wordlen), from_utf8("取扱"));
    EXPECT_TRUE(edge(0, 6) & ANAE_OKURI);
}

TEST_F(AnaMatchTest, CandidateLinesAndTheRefusedN) {
    HTEXT list = ime_new_listtext();
    ASSERT_NE(list, nullptr);
    ctx->candlist = list;
    // 読んで is offered; 読ん alone (a verb ending closing with ﾝ at the end) is not.
    load("ﾖﾝﾃﾞ");
    ctx->wend = ctx->rend;
    ana_match_reading(ctx.get(), ctx->rbuf);
    load("ﾖﾝ");
    ctx->wend = ctx->rend;
    ana_match_reading(ctx.get(), ctx->rbuf);
    // Behind the prefix お: its written form leads the word, and a copy with 御 follows.
    load("ｵﾖﾐ");
    ctx->wend = ctx->rend;
    ctx->prefixlen = 1;
    ana_match_reading(ctx.get(), ctx->rbuf);
    ctx->prefixlen = 0;
    // A word with a note.
    load("ｱｲ");
    ctx->wend = ctx->rend;
    ana_match_reading(ctx.get(), ctx->rbuf);
    // A word with its okurigana form: a second line with the reading's last kana.
    load("ｶﾝｶﾞｴ");
    ctx->wend = ctx->rend;
    ana_match_reading(ctx.get(), ctx->rbuf);
    std::string out = to_utf8(text_string(list));
    EXPECT_NE(out.find("\t読んで\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" \t考\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ok:1 \t考え\n"), std::string::npos) << out;
    EXPECT_NE(out.find("fit:110 q:ime k:"), std::string::npos) << out;  // found behind the prefix
    EXPECT_NE(out.find("a:お \tお読み\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" \t御読み\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hit:0 ruby:色の名 fit:1120 "), std::string::npos) << out;
    EXPECT_EQ(out.find("\t読ん\n"), std::string::npos) << out;
    // One kana of the main dictionary: 1000 + 100 + 10; the rest after the reading in "o:".
    EXPECT_NE(out.find("hit:0 fit:1110 q:ime k:"), std::string::npos) << out;
    EXPECT_NE(out.find(" o:ﾝﾃﾞ \t"), std::string::npos) << out;
    ctx->candlist = nullptr;
    text_free(list);
}

TEST(AnaMatch, KanjiWordAndSetHelpers) {
    chr_init();
    struct {
        const char* reading;
        const char* word;
        int want;
    } cases[] = {
        {"ﾏﾁ", "町", 0}, {"ｶｲ", "会", 1}, {"ｷｮｳ", "京", 1}, {"ｼﾞｮｳ", "城", 1}, {"ﾔﾏ", "山", 0},
        {"ｴ", "絵", 1},  {"ｶﾞｲ", "外", 1}, {"ﾔﾏﾄ", "大和", 1}, {"ｶﾝｶﾞｴ", "考", 0}, {"ﾃﾞ", "", 0},
    };
    for (auto& c : cases) {
        std::string r = from_utf8(c.reading), w = from_utf8(c.word);
        DICENTRY e{};
        e.reading = r.c_str();
        e.readlen = uint8_t(r.size());
        e.word = w.empty() ? nullptr : w.c_str();
        e.wordlen = uint8_t(w.size());
        EXPECT_EQ(ana_kanji_word_ok(&e), c.want) << c.reading;
    }
    std::string set = from_utf8("赤白a");
    EXPECT_EQ(ana_inset(set.c_str(), 0x9492), 1);  // 白
    EXPECT_EQ(ana_inset(set.c_str(), 'a'), 1);
    EXPECT_EQ(ana_inset(set.c_str(), 0x94), 0);    // a lead byte alone is no character
    EXPECT_EQ(ana_inset(set.c_str(), 0), 0);
    std::string k = from_utf8("ｶﾞｷﾞｸﾟ");
    auto* kp = reinterpret_cast<const uint8_t*>(k.c_str());
    EXPECT_EQ(ana_mora_count(kp, kp + k.size()), 3);
    EXPECT_EQ(ana_mora_count(kp, kp + 100), 3);  // stops at the NUL
}

// ---- The built dictionaries ----

class AnaBuiltTest : public TempConfigTest {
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
};

TEST_F(AnaBuiltTest, CandidateModeListsInflectedWords) {
    struct {
        const char* reading;
        const char* word;
    } cases[] = {
        {"ｶｶﾅｲ", "書かない"}, {"ｶｷﾏｽ", "書きます"}, {"ｵﾖｲﾃﾞ", "泳いで"},     {"ﾐﾙ", "見る"},
        {"ﾐﾅｲ", "見ない"},     {"ﾀｶｸﾃ", "高くて"},   {"ｼｽﾞｶﾀﾞｯﾀ", "静かだった"}, {"ｶｸ", "書く"},
        {"ｵﾖｸﾞ", "泳ぐ"},
    };
    HTEXT t = text_newdoc();
    auto c = std::make_unique<ANACTX>();
    for (auto& k : cases) {
        std::string src = from_utf8(k.reading);
        HTEXT list = ime_new_listtext();
        ASSERT_NE(list, nullptr);
        ana_normalise(c.get(), t, src.data(), src.data() + src.size(), 1);
        c->candlist = list;
        c->candtext = t;
        c->wend = c->rend;
        ana_lookup_kana(c.get(), c->rbuf);
        std::string out = to_utf8(text_string(list));
        EXPECT_NE(out.find("\t" + std::string(k.word) + "\n"), std::string::npos) << k.reading << ":\n" << out;
        text_free(list);
    }
    text_free(t);
}

// Runs a checking script; its exit status (-1 when it could not run), its output in report.
int run_script(const std::string& cmd, std::string* report) {
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, f)) *report += buf;
    int st = pclose(f);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Pass 1 of the engine over a normalised buffer: the reading matcher at every kana that can
// begin a word (and behind a prefix), the written-form matcher at every kanji.
void mark_all(ANACTX* c) {
    for (uint8_t* p = c->rbuf; *p;) {
        uint8_t b = *p;
        if (b >= 0xA1 && b <= 0xDF) {
            if (!ana_nostart(b, true)) ana_lookup_kana(c, p);
            p++;
        } else if ((chr_class[b] & CHR_SJISLEAD) && p[1]) {
            ana_match_word(c, p);
            p += 2;
        } else {
            p++;
        }
    }
}

// The lattice of every line of vim's Japanese tutor against mecab's morphemes
// (tests/ime/lattice_mecab.py): edges dumped as source byte offsets.
TEST_F(AnaBuiltTest, LatticeAgainstMecab) {
    fs::path tutor;
    std::error_code ec;
    for (auto& d : fs::directory_iterator("/usr/share/vim", ec))
        if (fs::exists(d.path() / "tutor" / "tutor.ja.sjis")) tutor = d.path() / "tutor" / "tutor.ja.sjis";
    if (tutor.empty()) GTEST_SKIP() << "vim's tutor.ja.sjis is missing (vim-runtime; scripts/deps installs it)";
    if (std::system("command -v mecab >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mecab is missing (mecab, mecab-ipadic-utf8; scripts/deps installs them)";
    std::string all = slurp(tutor);
    fs::path dump = root / "lattice.txt";
    std::ofstream out(dump);
    HTEXT t = text_newdoc();
    auto c = std::make_unique<ANACTX>();
    size_t at = 0;
    for (int n = 0; at <= all.size(); n++) {
        size_t nl = all.find('\n', at);
        if (nl == std::string::npos) nl = all.size();
        std::string line = all.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = nl + 1;
        out << "#" << n << "\n";
        if (line.empty()) continue;
        ana_normalise(c.get(), t, line.data(), line.data() + line.size(), 0);
        mark_all(c.get());
        for (int i = 0; i + 1 < c->npieces; i++) {
            uint8_t* b = c->bufmap[i];
            ANANODE* node = ana_node(c.get(), b);
            std::string ends;
            for (int len = 1; len <= node->maxlen && len <= ANA_MAXEDGE; len++) {
                uint16_t e = ana_edge(node, len);
                if (!(e & (ANAE_WORDEND | ANAE_SUFFIX | ANAE_ADJNOUN))) continue;
                const char* src = ana_source_pos(c.get(), reinterpret_cast<const char*>(b + len));
                if (src) ends += std::to_string(src - line.data()) + ",";
            }
            if (!ends.empty()) out << (c->srcmap[i] - line.data()) << ":" << ends << "\n";
        }
    }
    out.close();
    text_free(t);
    std::string cmd = "python3 '" VV_SOURCE_DIR "/tests/ime/lattice_mecab.py' '" + tutor.string() + "' '" +
                      dump.string() + "' 2>&1";
    std::string report;
    int rc = run_script(cmd, &report);
    if (rc == 77) GTEST_SKIP() << report;
    // The misses are printed either way.
    std::printf("%s", report.c_str());
    EXPECT_EQ(rc, 0) << "below 95 %";
}

// The word segments of the tutor and the Japanese man pages against mecab's morphemes
// (tests/ime/segments_mecab.py): segment bounds dumped as source byte offsets.
TEST_F(AnaBuiltTest, SegmentsAgainstMecab) {
    if (std::system("command -v mecab >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mecab is missing (mecab, mecab-ipadic-utf8; scripts/deps installs them)";
    const std::string script = VV_SOURCE_DIR "/tests/ime/segments_mecab.py";
    fs::path corpus = root / "corpus.txt", dump = root / "segs.txt";
    std::string report;
    int rc = run_script("python3 '" + script + "' corpus '" + corpus.string() + "' --lines 2000 2>&1", &report);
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
    rc = run_script("python3 '" + script + "' check '" + corpus.string() + "' '" + dump.string() + "' --min 0.9 2>&1", &report);
    if (rc == 77) GTEST_SKIP() << report;
    std::printf("%s", report.c_str());
    EXPECT_EQ(rc, 0) << report;
}

}  // namespace
