#include "ime/dic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "cp932.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobjprot.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace fs = std::filesystem;
using testcp932::from_utf8;

namespace {

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string field(const char* p, size_t n) { return p ? std::string(p, n) : std::string(); }

// Output of the independent cache reader for a dictionary and its cache.
std::string python_check(const fs::path& dic, const fs::path& cache, int* rc) {
    std::string cmd = "python3 '" VV_SOURCE_DIR "/tests/ime/dic_cache_check.py' '" + dic.string() + "' '" +
                      cache.string() + "' 2>&1";
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return "popen failed";
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    int st = pclose(f);
    *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// The lines of the entry tests, in UTF-8.
const char* const kFixture =
    "# comment line\n"
    "ﾐﾙ\t見る\t0x0206\n"
    "ｶｸ\t書く\t0x0205\n"
    "ｵﾖｸﾞ\t泳ぐ\t0x0305\n"
    "ｵｷﾙ\t起きる\t0x0206\n"
    "ｼﾝｼﾞﾙ\t信じる\t0x0506\n"
    "ﾀｶｲ\t高い\t2\n"
    "ｵｸﾙ\t送る\t0x4C05\n"
    "ｱｲ\t愛 (曖昧な語)\t0\n"
    "ｱｲ\t藍 (色の名)\t0\n"
    "ﾖﾐﾀﾞｹ\n"
    "ｶﾀ\tカタ\t0\n"
    "ｶﾀ\t型\t0\n"
    "ｶﾀﾁ\t形\t0\r\n"
    "ｵﾆｷﾞﾘ\tおにぎり\t0\n"
    "ｵﾆｷﾞﾘ\tお握り\t0\n"
    "ｱ\tあ\t0x1Fz\n"
    "ｲ\tい\t12abc\n"
    "ｳ\tう\n"
    "ｴ\t\t0\n";

class DicTest : public TempConfigTest {
protected:
    fs::path dir;
    std::vector<std::string> boxes;
    void SetUp() override {
        TempConfigTest::SetUp();
        dir = root / "dics";
        fs::create_directories(dir);
        win_trace_clear();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        TempConfigTest::TearDown();
    }
    fs::path cache_of(const std::string& name) { return fs::path(cfg) / (fs::path(name).stem().string() + ".idx"); }
    fs::path write(const std::string& name, const std::string& utf8) {
        fs::path p = dir / name;
        put(p, from_utf8(utf8));
        return p;
    }
};

// The entry of the reading array with this word and attribute.
const DICENTRY* find(const IMEDIC* d, const std::string& word, uint32_t attr) {
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e++)
        if (e->attr == attr && field(e->word, e->wordlen) == word) return e;
    return nullptr;
}

TEST_F(DicTest, LinesBecomeNormalisedEntries) {
    fs::path p = write("fix.ime", kFixture);
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->byreading_end - d->byreading, 20);
    struct Case {
        const char* word;  // as stored, after the cut
        uint32_t attr;
        const char* reading;
        uint8_t eflags, packed;
    } cases[] = {
        {"見", 0x0206, "ﾐ", DE_ONEKANA, 0x27},
        {"書", 0x0205, "ｶ", 0, 0x26},
        {"泳", 0x0305, "ｵﾖ", 0, 0x36},
        {"起", 0x0206, "ｵ", 0, 0x27},
        {"信", 0x0506, "ｼﾝ", 0, 0x57},
        {"高", 2, "ﾀｶ", 0, 0x03},
        {"送", 0x4C05, "ｵｸ", DE_OKURI | DE_OKURI2, 0xC6},
        {"愛", 0, "ｱｲ", 0, 1},
        {"藍", 0, "ｱｲ", DE_NOTE, 1},
        {"カタ", 0, "ｶﾀ", DE_KATA, 1},
        {"型", 0, "ｶﾀ", DE_KATA, 1},
        {"形", 0, "ｶﾀﾁ", 0, 1},
        {"おにぎり", 0, "ｵﾆｷﾞﾘ", 0, 1},
        {"お握り", 0, "ｵﾆｷﾞﾘ", DE_HIRAKANJI, 1},
        {"あ", 0x1F, "ｱ", 0, 0x20},
        {"い", 12, "ｲ", 0, 13},
        {"う", 0, "ｳ", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const DICENTRY* e = find(d, from_utf8(c.word), c.attr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(field(e->reading, e->readlen), from_utf8(c.reading));
        EXPECT_EQ(e->eflags, c.eflags);
        EXPECT_EQ(e->packed, c.packed);
    }
    // An empty word is no word; the comment and the lone reading leave zero records first.
    const DICENTRY* z = d->byreading;
    for (int i = 0; i < 2; i++, z++)
        EXPECT_TRUE(!z->reading && !z->word && !z->attr && !z->readlen && !z->eflags) << i;
    const DICENTRY* noword = nullptr;
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e++)
        if (e->reading && !e->word) noword = e;
    ASSERT_NE(noword, nullptr);
    EXPECT_EQ(field(noword->reading, noword->readlen), from_utf8("ｴ"));
    dic_delete(d);
    int rc = 0;
    std::string out = python_check(p, cache_of("fix.ime"), &rc);
    EXPECT_EQ(rc, 0) << out;
}

TEST_F(DicTest, RunsByWordKeyAndReadingBucket) {
    fs::path p = write("runs.ime", kFixture);
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    // Every entry with a word lies in its key's run, and each run holds only its key.
    size_t seen = 0;
    for (const DICENTRY* e = d->byword; e < d->byword_end; e++) {
        if (!e->wordlen) continue;
        uint32_t k = dic_word_key(e->word, e->wordlen);
        const DICENTRY* first = dic_first_by_word(d, k);
        const DICENTRY* end = dic_end_by_word(d, k);
        ASSERT_TRUE(first && end && first <= e && e < end);
        for (const DICENTRY* r = first; r < end; r++) EXPECT_EQ(dic_word_key(r->word, r->wordlen), k);
        seen++;
    }
    EXPECT_EQ(seen, 17u);
    EXPECT_EQ(dic_first_by_word(d, 0x4141), nullptr);
    // The reading run of ｶ: 書 (ｶ) and the ｶﾀ, ｶﾀﾁ lines, in reading order.
    std::string ka = from_utf8("ｶ");
    uint32_t b = dic_read_bucket(ka.data(), 1);
    DICENTRY* first = dic_first_by_reading(d, b);
    DICENTRY* end = dic_end_by_reading(d, b);
    ASSERT_NE(first, nullptr);
    std::vector<std::string> words;
    for (DICENTRY* e = first; e < end; e++) words.push_back(field(e->word, e->wordlen));
    EXPECT_EQ(words, (std::vector<std::string>{from_utf8("書")}));
    std::string kata = from_utf8("ｶﾀ");
    b = dic_read_bucket(kata.data(), 2);
    words.clear();
    for (DICENTRY* e = dic_first_by_reading(d, b); e && e < dic_end_by_reading(d, b); e++)
        words.push_back(field(e->word, e->wordlen));
    EXPECT_EQ(words, (std::vector<std::string>{from_utf8("カタ"), from_utf8("型"), from_utf8("形")}));
    EXPECT_EQ(dic_first_by_reading(d, 5), nullptr);
    dic_delete(d);
}

TEST_F(DicTest, TextDictionaryRunsFollowTheRubyList) {
    // A text's learned words: the ruby list sorted by word key, walked along next.
    std::string w1 = from_utf8("亜"), w2 = from_utf8("愛"), w3 = from_utf8("愛情");
    TDICENTRY a{}, b{}, c{};
    a.word = w1.c_str(), a.wordlen = 2, a.next = &b;
    b.word = w2.c_str(), b.wordlen = 2, b.next = &c;
    c.word = w3.c_str(), c.wordlen = 4;
    IMEDIC d{};
    d.dflags = DD_TEXT;
    d.revlist = &a;
    EXPECT_EQ(dic_first_by_word(&d, dic_word_key(w2.data(), 2)), &b);
    EXPECT_EQ(dic_first_by_word(&d, dic_word_key(w1.data(), 2)), &a);
    EXPECT_EQ(dic_first_by_word(&d, dic_word_key(w1.data(), 2) + 1), nullptr);
    EXPECT_EQ(dic_end_by_word(&d, dic_word_key(w2.data(), 2)), nullptr);
}

TEST_F(DicTest, CacheLayoutOfAThousandLines) {
    std::string text;
    for (int i = 0; i < 1000; i++) {
        char line[64];
        // Readings over the whole half-width range; every tenth line a comment.
        unsigned char r0 = 0xB1 + i % 45, r1 = 0xB1 + (i / 45) % 45;
        if (i % 10 == 9)
            snprintf(line, sizeof line, "# %d\n", i);
        else
            snprintf(line, sizeof line, "%c%c\tw%03d\t%d\n", r0, r1, 999 - i, i % 3);
        text += line;
    }
    fs::path p = dir / "big.ime";
    put(p, text);
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    dic_delete(d);
    EXPECT_EQ(fs::file_size(cache_of("big.ime")), 32u + 655360u + 48000u);
    int rc = 0;
    std::string out = python_check(p, cache_of("big.ime"), &rc);
    EXPECT_EQ(rc, 0) << out;
}

TEST_F(DicTest, OnlyTheSizeDecidesReuse) {
    fs::path p = write("re.ime", "ｶｸ\t書く\t0x0205\nﾐﾙ\t見る\t0x0B06\n");
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    dic_delete(d);
    fs::path c = cache_of("re.ime");
    std::string old = slurp(c);
    // Same size: the old cache stays, its offsets reading the new bytes.
    put(p, from_utf8("ｶｹ\t賭く\t0x0205\nﾐﾙ\t見る\t0x0B06\n"));
    d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(slurp(c), old);
    EXPECT_NE(find(d, from_utf8("賭"), 0x0205), nullptr);
    dic_delete(d);
    // Another size: rebuilt, even though the cache is newer than the dictionary.
    put(p, from_utf8("ｶｸ\t書く\t0x0205\n"));
    fs::last_write_time(p, fs::last_write_time(c) - std::chrono::hours(1));
    d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->byreading_end - d->byreading, 1);
    EXPECT_EQ(fs::file_size(c), 32u + 655360u + 48u);
    dic_delete(d);
}

TEST_F(DicTest, BrokenCachesAreRebuilt) {
    fs::path p = write("bad.ime", kFixture);
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    dic_delete(d);
    fs::path c = cache_of("bad.ime");
    const std::string good = slurp(c);
    const size_t tables = 655392, n = 20, textlen = from_utf8(kFixture).size();
    auto patched = [&](size_t at, uint64_t v, int bytes) {
        std::string s = good;
        std::memcpy(s.data() + at, &v, bytes);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated in the word array", good.substr(0, good.size() - 24)},
        {"header only", good.substr(0, 32)},
        {"short header", good.substr(0, 20)},
        {"foreign magic", patched(0, 0x12345678, 4)},
        {"other version", patched(4, 100, 4)},
        {"count past the file", patched(20, 0x7FFFFFFF, 4)},
        {"reading slot past N", patched(32 + 8 * 0x3131, n + 1, 8)},
        {"word slot past N", patched(32 + 131072 + 8 * 0x8140, 1ull << 40, 8)},
        {"reading offset past the text", patched(tables + 24 * 5, 1u << 20, 8)},
        {"word past the text's end", patched(tables + 24 * n + 24 * 19 + 8, textlen + 1, 8)},
        {"length without a string", patched(tables + 24 * n + 24 * 19 + 8, 0, 8)},
        {"highest bucket out of range", patched(28, 70000, 4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put(c, k.bytes);
        d = dic_new(p.c_str());
        ASSERT_NE(d, nullptr);
        EXPECT_NE(find(d, from_utf8("見"), 0x0206), nullptr);
        dic_delete(d);
        EXPECT_EQ(slurp(c), good);
    }
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(DicTest, MissingFilesAndFailedBuilds) {
    EXPECT_EQ(dic_new((dir / "none.ime").c_str()), nullptr);
    EXPECT_EQ(win_trace_contents(), "");
    // A folder where the cache should go: the build fails and is traced.
    fs::path p = write("blocked.ime", kFixture);
    fs::create_directories(cache_of("blocked.ime") / "x");
    EXPECT_EQ(dic_new(p.c_str()), nullptr);
    std::string trace = win_trace_contents();
    // The trace keeps CR LF line ends.
    EXPECT_NE(trace.find(p.string() + ":\r\nfail " + cache_of("blocked.ime").string() + " make\r\n"), std::string::npos)
        << trace;
    dic_delete(nullptr);
    dic_free(nullptr, 0);
}

TEST_F(DicTest, ReloadsWhenTheFileChanged) {
    fs::path p = write("rl.ime", "ｶｸ\t書く\t0x0205\n");
    IMEDIC* d = dic_new(p.c_str());
    ASSERT_NE(d, nullptr);
    d->dflags = DD_PROPER;
    IMEDIC* same = d;
    EXPECT_EQ(dic_reload_if_changed(d), 0);
    put(p, from_utf8("ｶｸ\t書く\t0x0205\nﾐﾙ\t見る\t0x0B06\n"));
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
    EXPECT_EQ(dic_reload_if_changed(d), 1);
    EXPECT_EQ(d, same);
    EXPECT_EQ(d->byreading_end - d->byreading, 2);
    EXPECT_EQ(d->dflags, DD_PROPER);
    EXPECT_EQ(dic_reload_if_changed(d), 0);
    EXPECT_EQ(dic_reload_if_changed(nullptr), 0);
    dic_delete(d);
}

TEST_F(DicTest, ProtectedDictionariesDecodeWithTheKey) {
    char key[64];
    ASSERT_GT(dic_key_make(key, sizeof key), 0);
    auto protect = [&](const char* password) {
        std::string plain = "text-header: 1.00\tPASSWD: 1\r\n\r\n" + from_utf8("ｶｸ\t書く\t0x0205\r\nﾐﾙ\t見る\t0x0B06\r\n");
        HTEXT t = text_new();
        text_addbytes(t, plain.data(), int64_t(plain.size()));
        t->password = strdup(password);
        HTEXT packed = tobj_encode(t, nullptr);
        std::string out = packed ? std::string(text_cstr(packed), size_t(text_len(packed))) : std::string();
        if (packed) text_free(packed);
        text_free(t);
        return out;
    };
    std::string form = protect(key);
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form.find(from_utf8("書")), std::string::npos);
    put(dir / "enc.ime", form);
    IMEDIC* d = dic_new((dir / "enc.ime").c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_NE(find(d, from_utf8("書"), 0x0205), nullptr);
    EXPECT_NE(find(d, from_utf8("見"), 0x0B06), nullptr);
    // The header block's two lines are skipped records.
    EXPECT_EQ(d->byreading_end - d->byreading, 4);
    EXPECT_TRUE(boxes.empty());
    dic_delete(d);

    // Another key: the message, and a dictionary of nothing.
    put(dir / "wrong.ime", protect("<1-2-3-4>"));
    d = dic_new((dir / "wrong.ime").c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(boxes.empty());
    for (const std::string& b : boxes) EXPECT_EQ(b, "3409,ime");
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e++) EXPECT_EQ(e->reading, nullptr);
    dic_delete(d);
}

TEST_F(DicTest, BuiltMainDictionaryAgainstTheIndependentReader) {
    fs::path dic1a = fs::path(VV_BINARY_DIR) / "resources" / "dic1a.ime";
    ASSERT_TRUE(fs::exists(dic1a)) << "the build makes it (target vv_dics)";
    // Found as a resource: the build's own resources come after the bundled ones.
    IMEDIC* d = dic_new("qk://dic1a.ime");
    ASSERT_NE(d, nullptr);
    EXPECT_GE(d->byreading_end - d->byreading, 90000);
    EXPECT_NE(find(d, from_utf8("見"), 0x0B06), nullptr);
    dic_delete(d);
    int rc = 0;
    std::string out = python_check(dic1a, cache_of("dic1a.ime"), &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.rfind("ok ", 0), 0u) << out;
}

}  // namespace
