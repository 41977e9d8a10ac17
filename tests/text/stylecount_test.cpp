// Text statistics: counts against an independent counter, manuscript lines, and cached
// per-line counters that stay equal to a fresh count through random edits.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/text/textutil.h"
#include "text/linetab.h"
#include "text/stylecount.h"
#include "text/text.h"
#include "text/textchr.h"

namespace {

namespace fs = std::filesystem;

const uint8_t WEIGHTS[7] = {1, 2, 3, 4, 5, 6, 7};

struct Counts {
    uint32_t v[11];
    bool operator==(const Counts&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Counts& c) {
    for (uint32_t x : c.v) o << x << " ";
    return o;
}

// In the oracle's order: chars visible words kanji hira kata hkana ext mlines tags weighted.
Counts of(const STATTOTALS& s) {
    return {{s.chars, s.visible, s.words, s.kanji, s.hira, s.kata, s.hkana, s.ext, s.mlines, s.tags, s.weighted}};
}

Counts oracle(const std::string& bytes) {
    fs::path p = fs::temp_directory_path() / ("stat_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(p, std::ios::binary) << bytes;
    std::string cmd = "python3 " VV_TEST_DATA "/../text/stat_oracle.py '" + p.string() + "'";
    for (uint8_t w : WEIGHTS) cmd += " " + std::to_string(w);
    Counts c{};
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    fs::remove(p);
    std::istringstream in(out);
    for (uint32_t& x : c.v) in >> x;
    EXPECT_TRUE(in) << "oracle said: " << out;
    return c;
}

// Characters of every class in Shift-JIS, and line ends.
const char* const PIECES[] = {"a",        "Z",        "7",        "$",        "_",        "-",        "(",
                              " ",        "\t",       "\n",       "\x81\x40", "\x82\xA0", "\x82\xF1",
                              "\x83\x41", "\x83\x94", "\x81\x52", "\x88\x9F", "\x8A\xBF", "\x81\x41",
                              "\x81\x81", "\x82\x4F", "\x82\x60", "\xB1",     "\xDF"};

std::string random_text(std::mt19937& rng, int chars) {
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, std::size(PIECES) - 1);
    std::uniform_int_distribution<int> longrun(0, 30);
    for (int i = 0; i < chars; i++) {
        if (longrun(rng) == 0) {
            // A long line of one full-width character, to make several rows of paper.
            for (int k = 0; k < 45; k++) s += "\x82\xA0";
            continue;
        }
        s += PIECES[pick(rng)];
    }
    return s;
}

class StyleCountTest : public TextTest {
protected:
    HTEXT t = nullptr;
    void TearDown() override { text_free(t); }
    void make(const std::string& bytes) {
        t = text_new();
        memcpy(t->weights, WEIGHTS, sizeof WEIGHTS);
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        t->ltext = 1;
        text_linetabinit(t);
    }
    Counts fresh() {
        STATTOTALS s;
        style_count_range(t, &s, 0, text_len(t));
        EXPECT_TRUE(s.flags & STAT_COMPLETE);
        return of(s);
    }
    // The cached lines' totals; complete only when every line had counters.
    bool cached(Counts* c) {
        STATTOTALS s{};
        text_linenumof(t, text_len(t));
        int ok = style_count_lines(&s, t, 1, text_linetabcount(t));
        *c = of(s);
        return ok;
    }
    void drain() {
        while (style_count_some(t)) {
        }
    }
};

TEST_F(StyleCountTest, CountsAsThePythonCounterDoes) {
    std::mt19937 rng(60);
    for (int round = 0; round < 4; round++) {
        std::string s = random_text(rng, 400);
        make(s);
        Counts want = oracle(s);
        EXPECT_EQ(fresh(), want) << round;
        Counts c{};
        EXPECT_FALSE(cached(&c));  // nothing counted in the background yet
        drain();
        EXPECT_TRUE(cached(&c));
        EXPECT_EQ(c, want) << round;
        text_free(t);
        t = nullptr;
    }
}

TEST_F(StyleCountTest, ManuscriptLinesHoldTwentyFullWidthCharacters) {
    auto rep = [](const char* c, int n) {
        std::string s;
        while (n--) s += c;
        return s;
    };
    const struct {
        std::string text;
        uint32_t mlines, chars, weighted;
    } cases[] = {
        {rep("\x82\xA0", 20), 1, 20, 40},
        {rep("\x82\xA0", 21), 2, 21, 42},
        {rep("\x82\xA0", 41), 3, 41, 82},
        {rep("\x82\xA0", 40) + "\n", 2, 40, 83},   // the line end takes no room
        {rep("a", 40) + "b", 2, 41, 41},
        {rep("a", 39) + "\x82\xA0", 2, 40, 41},    // a full-width character does not fit in one half
        {"a\nb\n\nc", 4, 3, 3 + 3 * 3},            // a range of lines starts each line anew
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        make(c.text);
        STATTOTALS s;
        style_count_range(t, &s, 0, text_len(t));
        EXPECT_EQ(s.mlines, c.mlines) << c.text.size();
        EXPECT_EQ(s.chars, c.chars) << c.text.size();
        EXPECT_EQ(s.weighted, c.weighted) << c.text.size();
        text_free(t);
        t = nullptr;
    }
}

TEST_F(StyleCountTest, RandomEditsKeepTheCachedTotalsEqualToAFreshCount) {
    std::mt19937 rng(6);
    make(random_text(rng, 600));
    drain();
    std::uniform_int_distribution<int> coin(0, 2);
    int compared = 0;
    for (int step = 0; step < 3000; step++) {
        // Edits at character starts.
        const std::string now = tcontent(t);
        std::vector<int64_t> starts;
        for (size_t i = 0; i < now.size(); i += size_t(std::max(1, text_chrlen(now.c_str() + i)))) starts.push_back(int64_t(i));
        starts.push_back(int64_t(now.size()));
        size_t k = rng() % starts.size();
        text_setcur(t, starts[k]);
        if (coin(rng) || k + 1 == starts.size()) {
            std::string ins = random_text(rng, 1 + int(rng() % 6));
            text_insert(t, ins.data(), TI_BYTES | uint32_t(ins.size()));
        } else {
            size_t e = std::min(starts.size() - 1, k + 1 + rng() % 4);
            text_delete(t, starts[e] - starts[k]);
        }
        style_count_some(t);
        Counts c{};
        if (step % 10 == 0 && cached(&c)) {
            ASSERT_EQ(c, fresh()) << "step " << step;
            compared++;
        }
    }
    drain();
    Counts c{};
    ASSERT_TRUE(cached(&c));
    EXPECT_EQ(c, fresh());
    EXPECT_EQ(fresh(), oracle(tcontent(t)));
    EXPECT_GT(compared, 0);
}

// Sixteen-bit counters would wrap on one huge line: it is counted directly instead.
TEST_F(StyleCountTest, AHugeLineIsCountedDirectly) {
    std::string s = "x\n" + std::string(70000, 'a') + " b\nc";
    make(s);
    drain();
    LINEREC* r = text_linerec(t, 2, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(text_linerec_counts(t, r)->counts[LC_STATE], LC_DIRECT);
    Counts c{};
    ASSERT_TRUE(cached(&c));
    EXPECT_EQ(c.v[0], 70000u + 4);  // x, the a's, space, b, c
    EXPECT_EQ(c, fresh());
    // An edit in it makes it count again in the background.
    text_setcur(t, 2);
    text_delete(t, 69990);
    drain();
    EXPECT_EQ(text_linerec_counts(t, text_linerec(t, 2, 1))->counts[LC_STATE] & LINECOUNT_VALID, LINECOUNT_VALID);
    EXPECT_NE(text_linerec_counts(t, text_linerec(t, 2, 1))->counts[LC_STATE], LC_DIRECT);
    ASSERT_TRUE(cached(&c));
    EXPECT_EQ(c, fresh());
}

}  // namespace
