// The word cache: records stored after analyses, written beside the document and checked by an
// independent reader, restored on reopening, compacted, and broken caches refused.
#include "ime/wcache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "text/workdir.h"
#include "cp932.h"
#include "html/zip.h"
#include "ime/anacache.h"
#include "ime/ime.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/window.h"

using namespace tagtest;

namespace {

std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

// Distinct Japanese paragraphs of kana, kanji, katakana and digits.
std::string document(int paras, unsigned seed) {
    static const char* const words[] = {"今日は", "雨が", "降る", "ホテルに", "泊まる", "山田さんの", "本を",
                                        "読みます", "三百二十", "円で", "買った", "とても", "静かな", "夜。"};
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < paras; i++) {
        std::string p = std::to_string(i) + " ";
        int n = 3 + int(rng() % 8);
        for (int k = 0; k < n; k++) p += words[rng() % (sizeof words / sizeof *words)];
        s += sj(p) + "\n";
    }
    return s;
}

std::string segs_of(HTEXT t, LINEREC* r) {
    LINEANA* a = text_linerec_attr(t, r);
    std::string out;
    for (int i = 0; a && i < a->nsegs; i++) {
        const WORDSEG& g = a->segs[i];
        out += std::to_string(g.offset) + "/" + std::to_string(g.len) + "/" + std::to_string(g.kind);
        if (g.reading) out += "[" + std::string(a->pool + g.reading) + "]";
        out += " ";
    }
    return out;
}

class WcacheTest : public TagTest {
protected:
    std::string path;
    void SetUp() override {
        TagTest::SetUp();
        win_trace_clear();
    }
    // A document text of the bytes, saved at a.txt, with the analysis option on.
    HTEXT doc(const std::string& bytes, const char* name = "a.txt") {
        path = (root / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        HTEXT t = text(bytes, 0, 0, 0, true);
        file_in_root(t, name);
        t->ltattr = 1;
        text_linetabinit(t);
        return t;
    }
    std::string workfile(HTEXT t, const char* ext) {
        HTEXT f = getworkfolder(t, WORKDIR_ID, 0);
        std::string s = f ? std::string(text_cstr(f), size_t(text_len(f))) : std::string();
        text_free(f);
        return s + "a.txt" + ext;
    }
    static void put(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string get(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Analyses every paragraph; their segments.
    static std::vector<std::string> analyse_all(HTEXT t) {
        std::vector<std::string> out;
        for (int64_t n = 1; LINEREC* r = ime_para_analysis(t, n); n++) out.push_back(segs_of(t, r));
        return out;
    }
    void close(HTEXT t) {
        wcache_save(t);
        ime_text_detach(t);
    }
};

TEST_F(WcacheTest, KeysAndCrc) {
    EXPECT_EQ(crc32_update("abc", 3, 0xFFFFFFFFu), 0x352441C2u);
    // A paragraph is read with its line end: 6 bytes are not keyed, 7 are.
    HTEXT u = doc("abcde\nabcdef\n");
    EXPECT_EQ(ana_para_key(u, text_linerec(u, 1, 1)), 0u);
    EXPECT_NE(ana_para_key(u, text_linerec(u, 2, 1)), 0u);
}

TEST_F(WcacheTest, SavedRecordsReadBackAndRestoreWithoutAnalysis) {
    const std::string bytes = document(300, 7);
    HTEXT t = doc(bytes);
    std::vector<std::string> first = analyse_all(t);
    ASSERT_EQ(first.size(), 300u);
    ASSERT_EQ(wcache_save(t), 1);
    std::string wci = workfile(t, ".wci"), wcb = workfile(t, ".wcb");
    ime_text_detach(t);
    ASSERT_EQ(get(wci).size(), 300u * WCACHE_RECSIZE);
    std::string cmd = "python3 " + std::string(VV_SOURCE_DIR) + "/tests/ime/wcache_check.py '" + path + "' '" + wci +
                      "' '" + wcb + "' > /dev/null";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;

    // Reopened: every paragraph comes from the cache, with the same segments.
    HTEXT again = doc(bytes);
    for (int64_t n = 1; n <= 300; n++) {
        LINEREC* r = text_linerec(again, n, 1);
        ASSERT_EQ(ime_cache_restore(again, r), 1) << n;
        EXPECT_EQ(text_linerec_attr(again, r)->state & LINEANA_STATE, 1);
        EXPECT_EQ(segs_of(again, r), first[size_t(n - 1)]) << n;
    }
    // An edited character of the same length is analysed afresh.
    LINEREC* r = text_linerec(again, 5, 1);
    text_setcur(again, r->start);
    text_delete(again, 1);
    text_insert(again, "9", TI_BYTES | 1u);
    r = text_linerec(again, 5, 1);
    EXPECT_EQ(ime_cache_restore(again, r), 0);
    EXPECT_NE(ime_para_analysis(again, 5), nullptr);
    close(again);
}

TEST_F(WcacheTest, OneRecordPerParagraphAndCompaction) {
    HTEXT t = doc(document(100, 3));
    analyse_all(t);
    WCACHE* c = wcache_get(t, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->recs.size(), 100u);
    // Analysing unchanged paragraphs again stores no second record.
    for (int64_t n = 1; n <= 100; n++) {
        LINEREC* r = text_linerec(t, n, 0);
        text_linerec_freeattr(text_linerec_attr(t, r));
        ime_para_analysis(t, n);
    }
    EXPECT_EQ(c->recs.size(), 100u);
    // 151 records for 100 paragraphs: the 100 most recent stay, with only their data.
    std::vector<WCACHEREC> recent(c->recs.end() - 100, c->recs.end());
    // The line table also holds the empty line after the last line end.
    const size_t P = size_t(text_linetabcount(t));
    WCACHEREC extra = c->recs.front();
    while (c->recs.size() < P * 150 / 100) c->recs.insert(c->recs.begin(), extra);
    EXPECT_EQ(ana_cache_compact(t, 0), 0);
    c->recs.insert(c->recs.begin(), extra);
    EXPECT_EQ(ana_cache_compact(t, 0), 1);
    ASSERT_EQ(c->recs.size(), P);
    size_t want = 0;
    for (const WCACHEREC& r : c->recs) want += r.nsegs * 14u + r.nmarks * 14u + r.poolstored;
    EXPECT_EQ(c->data.size(), want);
    for (int64_t n = 1; n <= 100; n++) {
        LINEREC* r = text_linerec(t, n, 0);
        EXPECT_EQ(ime_cache_restore(t, r), 1) << n;
    }
    EXPECT_EQ(ana_cache_compact(t, 0), 0);
    close(t);
}

TEST_F(WcacheTest, BrokenCachesAreRefused) {
    const std::string bytes = document(20, 11);
    {
        HTEXT t = doc(bytes);
        analyse_all(t);
        close(t);
    }
    HTEXT probe = doc(bytes);
    const std::string wci = workfile(probe, ".wci"), wcb = workfile(probe, ".wcb");
    ime_text_detach(probe);
    const std::string goodi = get(wci), goodb = get(wcb);
    ASSERT_EQ(goodi.size(), 20u * WCACHE_RECSIZE);

    struct Case {
        const char* name;
        std::string wci, wcb;
        bool restores;  // paragraph 20 is taken from the cache
    } cases[] = {
        {"whole", goodi, goodb, true},
        {"145 bytes", goodi.substr(0, 145), goodb, false},
        {"foreign tag", std::string("\x05\x00", 2) + goodi.substr(2), goodb, false},
        {"data cut short", goodi, goodb.substr(0, goodb.size() / 2), false},
        {"no data", goodi, "", false},
        {"empty", "", "", false},
    };
    for (const Case& k : cases) {
        put(wci, k.wci);
        put(wcb, k.wcb);
        HTEXT t = doc(bytes);
        // The last paragraph's data ends the data file.
        LINEREC* r = text_linerec(t, 20, 1);
        int got = ime_cache_restore(t, r);
        EXPECT_EQ(got, k.restores ? 1 : 0) << k.name;
        // Whatever the files held, every paragraph is analysed.
        EXPECT_EQ(analyse_all(t).size(), 20u) << k.name;
        ime_text_detach(t);
    }

    // Records whose fields point past their paragraph or pool never install.
    std::mt19937 rng(5);
    for (int round = 0; round < 200; round++) {
        std::string i2 = goodi, b2 = goodb;
        int n = 1 + int(rng() % 8);
        for (int k = 0; k < n; k++) {
            if (rng() % 2) i2[rng() % i2.size()] = char(rng());
            else if (!b2.empty()) b2[rng() % b2.size()] = char(rng());
        }
        put(wci, i2);
        put(wcb, b2);
        HTEXT t = doc(bytes);
        for (int64_t p = 1; p <= 20; p++) {
            LINEREC* r = text_linerec(t, p, 1);
            ime_cache_restore(t, r);
            LINEANA* a = text_linerec_attr(t, r);
            for (int s = 0; a && s < a->nsegs; s++) {
                ASSERT_LE(a->segs[s].offset + a->segs[s].len, int(linerec_len(r))) << round;
                if (a->segs[s].reading) {
                    ASSERT_LT(a->segs[s].reading, a->poolsize) << round;
                }
            }
        }
        ime_text_detach(t);
    }
}

TEST_F(WcacheTest, NoCacheForDictionariesAndHistories) {
    for (const char* name : {"a.ime", "a.HST"}) {
        HTEXT t = doc(document(3, 1), name);
        EXPECT_EQ(wcache_get(t, 0), nullptr) << name;
        analyse_all(t);
        EXPECT_EQ(wcache_get(t, 1), nullptr) << name;
    }
}

}  // namespace
