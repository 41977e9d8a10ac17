// The Japanese word list: compounds of adjacent segments, honorific prefixes, 生, inflection
// endings, hyphens, middle dots, quoted phrases and the marks of field 3 on paragraphs whose
// segments the test sets; and the words and compounds of vim's Japanese tutor against a Python
// count over the segments its analysis gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ime/ime.h"
#include "ime/imepool.h"
#include "smart/ana.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/textstr.h"
#include "text/tobj.h"

using namespace tagtest;

namespace {

namespace fs = std::filesystem;

struct Seg {
    int offset, len, wordlen, kind, flags;
    std::string reading;  // half-width, empty: none
};

class AnaWordsTest : public TagTest {
protected:
    // One paragraph with the segments given (its analysis counts as done).
    HTEXT para(const std::string& bytes, const std::vector<Seg>& segs) {
        HTEXT t = text(bytes, 0, 0, 0, true);
        t->ltattr = 1;
        text_linetabinit(t);
        LINEREC* r = text_linerec(t, 1, 1);
        LINEANA* a = text_linerec_attr(t, r);
        a->segs = static_cast<WORDSEG*>(calloc(segs.size() + 1, sizeof(WORDSEG)));
        a->nsegs = uint16_t(segs.size());
        a->state = 1;
        for (size_t i = 0; i < segs.size(); i++) {
            WORDSEG& w = a->segs[i];
            w.offset = uint16_t(segs[i].offset);
            w.len = uint8_t(segs[i].len);
            w.wordlen = uint8_t(segs[i].wordlen);
            w.kind = uint8_t(segs[i].kind);
            w.flags = uint16_t(segs[i].flags);
            if (!segs[i].reading.empty()) ime_pool_store(a, &w, segs[i].reading.data(), int(segs[i].reading.size()));
        }
        return t;
    }
    static std::map<std::string, int> counts(const ANACOUNTS& l) {
        std::map<std::string, int> m;
        for (const auto& [k, n] : l.lines) m[k] = n;
        return m;
    }
};

using M = std::map<std::string, int>;

TEST_F(AnaWordsTest, CompoundsOfAdjacentSegments) {
    const std::string kTokyo = sj("ﾄｳｷｮｳ"), kDaigaku = sj("ﾀﾞｲｶﾞｸ");
    // Two adjacent compound starts: each alone, and both together.
    HTEXT t = para(sj("東京大学\r\n"), {{0, 4, 4, 2, 4, kTokyo}, {4, 4, 4, 2, 4, kDaigaku}});
    ANACOUNTS l[4];
    ana_wordlist_compounds(l, t, text_linerec(t, 1, 0));
    EXPECT_EQ(counts(l[0]), (M{{kTokyo + ":" + sj("東京"), 1}, {kDaigaku + ":" + sj("大学"), 1}}));
    EXPECT_EQ(counts(l[1]), (M{{kTokyo + kDaigaku + ":" + sj("東京大学"), 1}}));

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Seg> segs;
        M one, two;
    } cases[] = {
        {"an honorific prefix gives its reading", sj("お茶と"), {{0, 4, 4, 2, 6, sj("ﾁｬ")}},
         {{sj("ｵﾁｬ:お茶"), 1}}, {}},
        {"a prefix on a later segment ends the compound", sj("茶ご飯"),
         {{0, 2, 2, 2, 4, sj("ﾁｬ")}, {2, 4, 4, 2, 6, sj("ﾊﾝ")}}, {{sj("ﾁｬ:茶"), 1}, {sj("ｺﾞﾊﾝ:ご飯"), 1}}, {}},
        {"生 first reads ﾅﾏ", sj("生ビール"), {{0, 2, 2, 2, 4, sj("ｾｲ")}, {2, 6, 6, 3, 4, sj("ﾋﾞｰﾙ")}},
         {{sj("ﾅﾏ:生"), 1}, {sj("ﾋﾞｰﾙ:ビール"), 1}}, {{sj("ﾅﾏﾋﾞｰﾙ:生ビール"), 1}}},
        {"a long ending makes the next list's entry and ends it", sj("食べました本"),
         {{0, 10, 2, 2, 4, sj("ﾀ")}, {10, 2, 2, 2, 4, sj("ﾎﾝ")}},
         {{sj("ﾀ:食"), 1}, {sj("ﾎﾝ:本"), 1}}, {{sj("ﾀ:食べました"), 1}}},
        {"a one-character hiragana segment is no part of one", sj("本を読"),
         {{0, 2, 2, 2, 4, sj("ﾎﾝ")}, {2, 2, 2, 6, 4, ""}, {4, 2, 2, 2, 4, sj("ﾖ")}},
         {{sj("ﾎﾝ:本"), 1}, {sj("ﾖ:読"), 1}}, {}},
        {"a hyphen joins words", "e-mail", {{0, 1, 1, 1, 4, ""}, {2, 4, 4, 1, 4, ""}},
         {{"e:e", 1}, {"mail:mail", 1}}, {{"e-mail:e-mail", 1}}},
        {"a middle dot joins katakana", sj("ジョン・レノン"), {{0, 6, 6, 3, 4, sj("ｼﾞｮﾝ")}, {8, 6, 6, 3, 4, sj("ﾚﾉﾝ")}},
         {{sj("ｼﾞｮﾝ:ジョン"), 1}, {sj("ﾚﾉﾝ:レノン"), 1}}, {{sj("ｼﾞｮﾝﾚﾉﾝ:ジョン・レノン"), 1}}},
        {"a gap between segments ends the compound", sj("東京 大学"),
         {{0, 4, 4, 2, 4, kTokyo}, {5, 4, 4, 2, 4, kDaigaku}},
         {{kTokyo + ":" + sj("東京"), 1}, {kDaigaku + ":" + sj("大学"), 1}}, {}},
    };
    for (const Case& c : cases) {
        HTEXT p = para(c.bytes + "\r\n", c.segs);
        ANACOUNTS m[4];
        ana_wordlist_compounds(m, p, text_linerec(p, 1, 0));
        EXPECT_EQ(counts(m[0]), c.one) << c.what;
        EXPECT_EQ(counts(m[1]), c.two) << c.what;
    }
}

TEST_F(AnaWordsTest, ListLinesSortedAndMarked) {
    // A word counted twice, a quoted phrase, and a word with no Japanese in it.
    const std::string b = sj("本と「本の話」") + " ok";
    HTEXT t = para(b + "\r\n", {{0, 2, 2, 2, 4, sj("ﾎﾝ")},
                                {6, 2, 2, 2, 4, sj("ﾎﾝ")},
                                {8, 2, 2, 6, 0, ""},
                                {10, 2, 2, 2, 4, sj("ﾊﾅｼ")},
                                {15, 2, 2, 1, 4, ""}});
    HTEXT w = ana_wordlist(t);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_string(w), sj("ok:ok\t1\t1\r\n"
                                 "ﾊﾅｼ:話\t1\r\n"
                                 "ﾎﾝ:本\t2\r\n"
                                 "ﾎﾝ:本の話\t1\r\n"));
    EXPECT_EQ(w->modified, 0u);
    text_free(w);
}

TEST_F(AnaWordsTest, MarkupWordsOnePerOccurrence) {
    // A marked word three times: three lines of count 1 besides the words' and compounds' own
    // counts; a ruby
    // whose reading stands in the text: its half-width reading, the word and the written
    // reading with 9 and 2.
    const std::string b = sj("本本本漢字《かんじ》");
    HTEXT t = para(b + "\r\n", {{0, 2, 2, 2, 4, sj("ﾎﾝ")}, {2, 2, 2, 2, 4, sj("ﾎﾝ")}, {4, 2, 2, 2, 4, sj("ﾎﾝ")}});
    LINEANA* a = text_linerec_attr(t, text_linerec(t, 1, 0));
    a->marks = static_cast<WORDSEG*>(calloc(5, sizeof(WORDSEG)));
    a->nmarks = 4;
    for (int i = 0; i < 3; i++) {
        a->marks[i].offset = uint16_t(2 * i);
        a->marks[i].len = 2;
        a->marks[i].kind = 2;
    }
    WORDSEG& ruby = a->marks[3];
    ruby.offset = 6;
    ruby.len = 4;
    ruby.kind = 2;
    ruby.flags = 0x20;
    ruby.reading = 12;
    ruby.wordlen = 6;
    HTEXT w = ana_wordlist(t);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_string(w), sj("ｶﾝｼﾞ:漢字:かんじ\t9\t2\r\n"
                                 "ﾎﾝ:本\t1\r\n"
                                 "ﾎﾝ:本\t1\r\n"
                                 "ﾎﾝ:本\t1\r\n"
                                 "ﾎﾝ:本\t3\r\n"
                                 "ﾎﾝﾎﾝ:本本\t2\r\n"
                                 "ﾎﾝﾎﾝﾎﾝ:本本本\t1\r\n"));
    text_free(w);
}

std::string hex(const char* p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; i++) {
        snprintf(b, sizeof b, "%02x", uint8_t(p[i]));
        s += b;
    }
    return s;
}
std::string hex(const std::string& s) { return hex(s.data(), s.size()); }

// Dumps the segments of every paragraph in the model's input form.
std::string dump(HTEXT t) {
    std::string out;
    for (int64_t n = 1;; n++) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r) break;
        const LINEANA* a = text_linerec_attr(t, r);
        const char* p = text_cstr(t) + r->start;
        out += "P\t" + hex(p, linerec_len(r)) + "\n";
        for (int i = 0; a && a->segs && i < a->nsegs; i++) {
            const WORDSEG& s = a->segs[i];
            const char* rd = (a->pool && a->poolused && s.reading && s.reading < a->poolsize) ? a->pool + s.reading : nullptr;
            out += "S\t" + std::to_string(s.offset) + "\t" + std::to_string(s.flags) + "\t" + std::to_string(s.kind) +
                   "\t" + std::to_string(s.wordlen) + "\t" + std::to_string(s.len) + "\t" +
                   (rd && *rd ? hex(rd, strlen(rd)) : "-") + "\n";
        }
    }
    return out;
}

TEST_F(AnaWordsTest, TutorWordsMatchAPythonCount) {
    const char* tutor = "/usr/share/vim/vim90/tutor/tutor.ja.sjis";
    if (!fs::exists(tutor)) GTEST_SKIP() << "vim's Japanese tutor is not installed";
    HTEXT t = text_newdoc();
    ASSERT_TRUE(text_loadfile(t, tutor, 0));
    tobj_command(t, TC_DECODE);
    tobj_command(t, TC_EOLREPAIR);
    t->ltattr = 1;
    text_linetabinit(t);
    const fs::path in = root / "segs.txt";
    std::ofstream(in) << dump(t);
    // Our lists over the same segments.
    ANACOUNTS l[4];
    for (int64_t n = 1;; n++) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r) break;
        ana_wordlist_compounds(l, t, r);
    }
    std::vector<std::string> ours;
    size_t words = 0;
    for (int i = 0; i < 4; i++)
        for (const auto& [k, n] : l[i].lines) {
            ours.push_back(std::to_string(i + 1) + "\t" + hex(k) + "\t" + std::to_string(n));
            words += size_t(n);
        }
    std::sort(ours.begin(), ours.end());
    const std::string cmd = std::string("python3 ") + VV_TEST_DATA + "/../smart/anawords_model.py " + in.string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> theirs;
    char buf[8192];
    while (fgets(buf, sizeof buf, p)) {
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        if (!s.empty()) theirs.push_back(s);
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_GT(words, 1000u) << "the tutor has words";
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); i++)
        if (ours[i] != theirs[i]) {
            ADD_FAILURE() << "first difference: ours " << ours[i] << " python " << theirs[i];
            break;
        }
    // The stored list holds every one of them with its count.
    HTEXT w = ana_wordlist(t);
    ASSERT_NE(w, nullptr);
    const std::string all = "\n" + text_string(w);
    for (int i = 0; i < 4; i++)
        for (const auto& [k, n] : l[i].lines)
            if (all.find("\n" + k + "\t" + std::to_string(n)) == std::string::npos) {
                ADD_FAILURE() << "missing from the list: " << hex(k) << " " << n << " near: "
                              << all.substr(all.find("\n" + k) == std::string::npos ? 0 : all.find("\n" + k), 80);
                i = 4;
                break;
            }
    text_free(w);
    text_free(t);
}

}  // namespace
