// The line table against a recount from scratch: lazy growth, lookups, records and
// their optional blocks after every kind of edit, bulk changes, dropping and rebuilding.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/id.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/textutil.h"
#include "ui/window.h"

namespace {

constexpr uint8_t DOC_MARKDOWN = 14;
constexpr uint8_t DOC_FENCED = 21;

// ---- The oracle: lines and keys counted from the bytes alone ----

struct Line {
    int64_t start, len;
};

// Whether a line break ends just before i: an LF, or in CR mode a CR not followed by LF.
bool naive_break(const std::string& s, size_t i, bool cr) {
    if (i == 0) return false;
    char c = s[i - 1];
    return c == '\n' || (cr && c == '\r' && (i == s.size() || s[i] != '\n'));
}

// Every line that ends with a break, then the rest when it is not empty.
std::vector<Line> naive_lines(const std::string& s, bool cr = false) {
    std::vector<Line> v;
    int64_t a = 0;
    for (size_t i = 1; i <= s.size(); i++)
        if (naive_break(s, i, cr)) {
            v.push_back({a, static_cast<int64_t>(i) - a});
            a = static_cast<int64_t>(i);
        }
    if (a < static_cast<int64_t>(s.size())) v.push_back({a, static_cast<int64_t>(s.size()) - a});
    return v;
}

int64_t naive_linenum(const std::string& s, int64_t pos, bool cr = false) {
    int64_t n = 1;
    for (int64_t i = 1; i <= pos; i++) n += naive_break(s, static_cast<size_t>(i), cr);
    return n;
}

inline bool crmode_of(HTEXT t) { return (t->lineflags[0] & TLF0_CRMODE) != 0; }

int32_t naive_headid(const std::string& line) {
    auto c = [&](size_t i) { return i < line.size() ? static_cast<unsigned char>(line[i]) : 0u; };
    auto letter = [](unsigned ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    if (letter(c(0)) || (c(0) == '_' && letter(c(1)))) return static_cast<int32_t>(id_pack(line.c_str()));
    if (line.size() < 3 && (c(0) == '\r' || c(0) == '\n' || c(0) == 0x1A || line.empty())) return -1;
    return 0;
}

bool naive_fence(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && line[i] == '\t') i++;
    return line.compare(i, 3, "```") == 0 && (i + 3 >= line.size() || line[i + 3] != '`');
}

// Fields of packed records are read by value: a reference to one may be misaligned.
template <typename T>
T v(T x) {
    return x;
}

// Compares every built record with the recount, heading ids and fences included where kept.
::testing::AssertionResult table_agrees(HTEXT t, const std::string& s) {
    std::vector<Line> lines = naive_lines(s, crmode_of(t));
    int64_t h = text_linetabcount(t);
    for (int64_t i = 1; i <= h; i++) {
        LINEREC* r = text_linerec(t, i, 0);
        if (!r) return ::testing::AssertionFailure() << "record " << i << " of " << h << " missing";
        if (i > static_cast<int64_t>(lines.size())) {
            // Only the empty line after a final LF (or of an empty text) may be recorded past the count.
            if (i == static_cast<int64_t>(lines.size()) + 1 && i == h && r->start == static_cast<int64_t>(s.size()) &&
                linerec_len(r) == 0)
                continue;
            return ::testing::AssertionFailure() << "record " << i << " beyond the " << lines.size() << " lines";
        }
        const Line& l = lines[i - 1];
        if (r->start != l.start || linerec_len(r) != l.len)
            return ::testing::AssertionFailure() << "record " << i << " is " << v(r->start) << "+" << linerec_len(r)
                                                 << ", line is " << l.start << "+" << l.len;
        std::string bytes = s.substr(l.start, l.len);
        if (t->linetab->ltheadids && text_linerec_headid(t, r) != naive_headid(bytes))
            return ::testing::AssertionFailure() << "record " << i << " heading id " << text_linerec_headid(t, r)
                                                 << ", expected " << naive_headid(bytes);
        if (t->dockind == DOC_FENCED && ((r->fence & LINEREC_FENCE) != 0) != naive_fence(bytes))
            return ::testing::AssertionFailure() << "record " << i << " fence " << int(r->fence);
    }
    return ::testing::AssertionSuccess();
}

HTEXT text_with(const std::string& s, bool headids = false, uint8_t dockind = 0, bool cr = false) {
    HTEXT t = text_new();
    t->ltheadids = headids;
    t->dockind = dockind;
    if (cr) t->lineflags[0] |= TLF0_CRMODE;
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_linetabinit(t);
    return t;
}

void ins_at(HTEXT t, int64_t pos, const std::string& s) {
    text_setcur(t, pos);
    ASSERT_EQ(text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size())), static_cast<int64_t>(s.size()));
}

void del_at(HTEXT t, int64_t pos, int64_t n) {
    text_setcur(t, pos);
    ASSERT_EQ(text_delete(t, n), n);
}

class LineTab : public TextTest {};

// ---- Randomised run ----

class Gen {
public:
    explicit Gen(uint64_t seed) : rng_(seed) {}
    uint64_t r(uint64_t n) { return n ? rng_() % n : 0; }

    static std::string unit(uint32_t u) {
        uint32_t v = u & 0x7FFF;
        return {static_cast<char>(u < 0x8000 ? 0x80 : 0xA0), static_cast<char>(v / 188 + 0x40),
                static_cast<char>(v % 188 + 0x40)};
    }
    std::string token() {
        switch (r(24)) {
            case 0: case 1: case 2: return "\n";
            case 3: case 4: return "\r\n";
            case 5: return "\r";
            case 6: case 7: return "\x82\xA0";  // double-byte
            case 8: return "\x88\x9F";
            case 9: return unit(0x4E00 + r(0x100));  // three-byte form
            case 10: return unit(0xD800 + r(0x400)) + unit(0xDC00 + r(0x400));  // surrogate pair
            case 11: return "\xB1";                                          // half-width kana
            case 12: return "\t```";
            case 13: return "_";
            case 14: return "Name: ";
            case 15: return " ";
            case 16: return std::string(1, static_cast<char>('0' + r(10)));
            default: return std::string(1, static_cast<char>('a' + r(26)));
        }
    }
    std::string run(size_t n) {
        std::string s;
        while (n--) s += token();
        return s;
    }

private:
    std::mt19937_64 rng_;
};

struct Config {
    const char* name;
    bool attr, ext, headids;
    uint8_t dockind;
    bool cr;  // a lone CR ends a line too
};

// Line starts as the line loop steps them, when the gap splits no line.
::testing::AssertionResult loop_agrees(HTEXT t, const std::string& s) {
    std::vector<Line> lines = naive_lines(s, crmode_of(t));
    std::vector<int64_t> starts;
    for (int64_t p = text_topphys(t); p >= 0; p = text_nextlinepos(t, p)) starts.push_back(text_logpos(t, p));
    size_t want = lines.size() + (s.empty() || naive_break(s, s.size(), crmode_of(t)) ? 1 : 0);
    if (starts.size() != want)
        return ::testing::AssertionFailure() << "the loop visits " << starts.size() << " lines, want " << want;
    for (size_t i = 0; i < lines.size(); i++)
        if (starts[i] != lines[i].start)
            return ::testing::AssertionFailure() << "line " << i + 1 << " starts at " << starts[i] << ", want "
                                                 << lines[i].start;
    return ::testing::AssertionSuccess();
}

void random_run(uint64_t seed, const Config& cfg, int steps) {
    SCOPED_TRACE(::testing::Message() << cfg.name << " seed " << seed);
    Gen g(seed);
    HTEXT t = text_new();
    t->ltattr = cfg.attr;
    t->ltext = cfg.ext;
    t->ltheadids = cfg.headids;
    t->dockind = cfg.dockind;
    if (cfg.cr) t->lineflags[0] |= TLF0_CRMODE;
    std::string m = g.run(200);
    text_insert(t, m.data(), TI_BYTES | static_cast<uint32_t>(m.size()));
    text_linetabinit(t);
    int bulk = 0;
    int splits = 0, joins = 0;
    for (int step = 0; step < steps; step++) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        uint64_t op = g.r(100);
        int64_t len = static_cast<int64_t>(m.size());
        if (op < 40) {
            int64_t pos = static_cast<int64_t>(g.r(len + 1));
            // Often right inside a CR LF, to split it.
            if (g.r(4) == 0) {
                // In CR mode also right after any CR, where an LF joins it.
                size_t crlf = m.find(cfg.cr && g.r(2) ? "\r" : "\r\n", g.r(len + 1));
                if (crlf != std::string::npos) {
                    pos = static_cast<int64_t>(crlf) + 1;
                    splits++;
                }
            }
            std::string s = g.run(1 + g.r(g.r(10) == 0 ? 60 : 6));
            ins_at(t, pos, s);
            m.insert(pos, s);
        } else if (op < 75 && len > 0) {
            int64_t pos = static_cast<int64_t>(g.r(len));
            int64_t n = 1 + static_cast<int64_t>(g.r(g.r(8) == 0 ? 200 : 8));
            // Sometimes just the LF of a CR LF or the CR before it, joining lines around a CR.
            if (g.r(5) == 0) {
                size_t crlf = m.find("\r\n", pos);
                if (crlf != std::string::npos) {
                    pos = static_cast<int64_t>(crlf) + static_cast<int64_t>(g.r(2));
                    n = 1;
                    joins++;
                }
            } else if (cfg.cr && g.r(4) == 0) {
                // What follows a CR, so that an LF behind it comes up to it.
                size_t cr = m.find('\r', pos);
                if (cr != std::string::npos && cr + 1 < m.size()) {
                    pos = static_cast<int64_t>(cr) + 1;
                    n = 1 + static_cast<int64_t>(g.r(3));
                    joins++;
                }
            }
            n = std::min(n, len - pos);
            del_at(t, pos, n);
            m.erase(pos, n);
        } else if (op < 80) {
            text_movegap(t, static_cast<int64_t>(g.r(t->buffsize + 1)));
        } else if (op < 84) {
            // Lookups grow the table lazily, from whatever state the edits left.
            for (int k = 0; k < 4; k++) {
                int64_t pos = static_cast<int64_t>(g.r(len + 1));
                ASSERT_EQ(text_linenumof(t, pos), bulk ? 0 : naive_linenum(m, pos, cfg.cr)) << "position " << pos;
            }
            ASSERT_EQ(text_linenumof(t, len), bulk ? 0 : naive_linenum(m, len, cfg.cr));
            // The table's model is the line loop's, wherever the gap splits no line.
            if (t->gapend == t->buffsize || naive_break(m, t->gapstart, cfg.cr) || t->gapstart == 0)
                ASSERT_TRUE(loop_agrees(t, m));
        } else if (op < 87) {
            int64_t n = 1 + static_cast<int64_t>(g.r(naive_lines(m, cfg.cr).size() + 2));
            LINEREC* r = text_linerec(t, n, 1);
            if (bulk) {
                ASSERT_EQ(r, nullptr);
            } else if (n <= static_cast<int64_t>(naive_lines(m, cfg.cr).size())) {
                ASSERT_NE(r, nullptr);
            }
        } else if (op < 89) {
            int64_t bytes = 0;
            LINEREC* all = text_linetaball(t, &bytes);
            if (bulk) {
                ASSERT_EQ(all, nullptr);
            } else {
                ASSERT_NE(all, nullptr);
                EXPECT_GE(bytes / t->linetab->recsize, static_cast<int64_t>(naive_lines(m, cfg.cr).size()));
                EXPECT_EQ(bytes % t->linetab->recsize, 0);
            }
        } else if (op < 92) {
            // Short bulk changes, sometimes nested; edits go on meanwhile.
            if (!bulk) {
                for (int k = 1 + static_cast<int>(g.r(2)); k > 0; k--, bulk++) text_linetab_bulk(t, 1);
            }
        } else if (op < 93) {
            text_linetabclear(t);
            ASSERT_EQ(text_linetabcount(t), 0);
        } else if (op < 95 && len < 6000) {
            // A line longer than 64 KB lets the gap sit inside it; an edit at the gap then
            // lands in the middle of that line.
            std::string s(66000 + g.r(5000), 'x');
            int64_t pos = static_cast<int64_t>(g.r(len + 1));
            ins_at(t, pos, s);
            m.insert(pos, s);
            text_setcur(t, pos + 65600);
            text_movegap(t, t->cur);
            int64_t at = text_logpos(t, static_cast<int64_t>(t->gapend));
            if (at > pos && at < pos + static_cast<int64_t>(s.size())) {
                std::string cut = g.run(3);
                ins_at(t, at, cut);
                m.insert(at, cut);
            }
        }
        if (bulk && g.r(5) == 0) {
            text_linetab_bulk(t, 0);
            bulk--;
        }
        if (m.size() > 20000) {
            // Keep the text small enough to recount at every step.
            int64_t from = static_cast<int64_t>(g.r(2000)), n = static_cast<int64_t>(m.size()) - 4000;
            del_at(t, from, n);
            m.erase(from, n);
        }
        ASSERT_EQ(tcontent(t), m);
        if (bulk) {
            ASSERT_EQ(text_linetabcount(t), 0);
            ASSERT_EQ(text_linerec(t, 1, 1), nullptr);
            ASSERT_EQ(text_linenumof(t, 0), 0);
        } else {
            ASSERT_TRUE(table_agrees(t, m));
        }
    }
    while (bulk--) text_linetab_bulk(t, 0);
    int64_t bytes = 0;
    ASSERT_NE(text_linetaball(t, &bytes), nullptr);
    ASSERT_TRUE(table_agrees(t, m));
    EXPECT_GE(text_linetabcount(t), static_cast<int64_t>(naive_lines(m, cfg.cr).size()));
    EXPECT_GT(splits, 10);
    EXPECT_GT(joins, 10);
    text_free(t);
}

TEST_F(LineTab, AgreesWithARecountAfterEveryEdit) {
    const Config configs[] = {
        {"plain", false, false, false, 0, false},
        {"heading ids, fences", false, false, true, DOC_FENCED, false},
        {"all blocks, Markdown", true, true, true, DOC_MARKDOWN, false},
        {"CR mode", false, false, false, 0, true},
        {"CR mode, all blocks", true, true, true, DOC_FENCED, true},
    };
    uint64_t seed = 1;
    for (const Config& c : configs)
        for (int run = 0; run < 2; run++) random_run(seed++, c, 2500);
}

// ---- Lookups and lazy growth ----

TEST_F(LineTab, LineNumbersAtLineEndsAndTheEmptyLastLine) {
    struct Case {
        const char* text;
        bool cr;                    // CR mode
        std::vector<int64_t> nums;  // text_linenumof at 0..length
        int64_t records;            // after numbering every position
    } cases[] = {
        {"a\nb\n", false, {1, 1, 2, 2, 3}, 2},
        {"a\nb", false, {1, 1, 2, 2}, 2},
        {"", false, {1}, 0},
        {"\n\n", false, {1, 2, 3}, 2},
        {"a\r\nb", false, {1, 1, 1, 2, 2}, 2},
        {"a\rb", false, {1, 1, 1, 1}, 1},  // a lone CR ends no line...
        {"a\rb\rc", true, {1, 1, 2, 2, 3, 3}, 3},  // ...but in CR mode it does
        {"a\r\nb\r", true, {1, 1, 1, 2, 2, 3}, 2},
        {"\r\r\n\n", true, {1, 2, 2, 3, 4}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << (c.cr ? " in CR mode" : ""));
        HTEXT t = text_with(c.text, false, 0, c.cr);
        for (size_t p = 0; p < c.nums.size(); p++) EXPECT_EQ(text_linenumof(t, p), c.nums[p]) << "at " << p;
        EXPECT_EQ(text_linenumof(t, c.nums.size()), 0);  // beyond the length
        EXPECT_EQ(text_linenumof(t, -1), 0);
        EXPECT_EQ(text_linetabcount(t), c.records);
        // The line calls answer the same with the table as without one.
        HTEXT u = text_with(c.text, false, 0, c.cr);
        text_linetabfree(u);
        int64_t count = text_linecount(u);
        EXPECT_EQ(count, c.nums.back());
        EXPECT_EQ(text_linecount(t), count);
        for (int64_t n = 1; n <= count + 1; n++) EXPECT_EQ(text_lineoffset(t, n), text_lineoffset(u, n)) << "line " << n;
        for (size_t p = 0; p < c.nums.size(); p++) EXPECT_EQ(text_linenum(t, p), text_linenum(u, p)) << "at " << p;
        EXPECT_TRUE(loop_agrees(t, c.text));
        text_free(u);
        text_free(t);
    }
}

// The line count of a large text does not number its lines: counted by LF, it equals the
// table's count and leaves the table as short as it was; in CR mode the table still counts.
TEST_F(LineTab, LineCountLeavesTheTableShort) {
    std::string s;
    for (int i = 0; i < 50000; i++) s += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    for (const std::string& text : {s, s + "tail"}) {
        HTEXT t = text_with(text);
        text_linetabgrow(t, 10);
        const int64_t before = text_linetabcount(t);
        EXPECT_EQ(text_linecount(t), std::count(text.begin(), text.end(), '\n') + 1);
        EXPECT_EQ(text_linetabcount(t), before);
        // A table that reaches the end answers the same.
        EXPECT_GT(text_linenumof(t, int64_t(text.size())), 0);
        EXPECT_EQ(text_linecount(t), std::count(text.begin(), text.end(), '\n') + 1);
        text_free(t);
    }
    HTEXT t = text_with("a\rb\rc", false, 0, true);
    EXPECT_EQ(text_linecount(t), 3);
    text_free(t);
}

TEST_F(LineTab, LastLineGrowsWithTypingAtItsEnd) {
    HTEXT t = text_with("a\nb");
    ASSERT_EQ(text_linetabgrow(t, 0), 2);
    ins_at(t, 3, "bb");
    EXPECT_EQ(text_linetabcount(t), 2);
    EXPECT_EQ(linerec_len(text_linerec(t, 2, 0)), 3u);
    // The last record ended at the old length: the grown line ends with LF now, and c is new.
    ins_at(t, 5, "\nc");
    EXPECT_TRUE(table_agrees(t, "a\nbbb\nc"));
    EXPECT_EQ(text_linetabcount(t), 3);
    EXPECT_EQ(text_linetabgrow(t, 0), 0);
    EXPECT_TRUE(table_agrees(t, "a\nbbb\nc"));
    text_free(t);
}

TEST_F(LineTab, GrowingRepairsALastRecordThatNoLongerFits) {
    // Raw removal and a bulk counter set by hand tell the table nothing: its last record
    // then reaches past the end, or ends short of it without an LF.
    HTEXT t = text_with("a\nbc");
    text_linetabgrow(t, 0);
    text_setcur(t, 3);
    text_cut(t, t->cur, 1);
    EXPECT_EQ(text_linetabgrow(t, 0), 1);
    EXPECT_TRUE(table_agrees(t, "a\nb"));
    t->bulk = 1;
    ins_at(t, 3, "c\nd");
    t->bulk = 0;
    EXPECT_EQ(text_linenumof(t, 6), 3);
    EXPECT_TRUE(table_agrees(t, "a\nbc\nd"));
    text_setcur(t, 0);
    text_cut(t, t->cur, 5);
    EXPECT_EQ(text_linetabgrow(t, 0), 1);
    EXPECT_TRUE(table_agrees(t, "d"));
    text_free(t);
}

TEST_F(LineTab, GrowsOnlyAsFarAsAsked) {
    std::string s;
    for (int i = 0; i < 100000; i++) s += "line " + std::to_string(i) + "\n";
    HTEXT t = text_with(s);
    EXPECT_EQ(text_linetabcount(t), 0);  // making the table reads nothing
    EXPECT_NE(text_linerec(t, 10, 1), nullptr);
    EXPECT_EQ(text_linetabcount(t), 50);  // at least 50 per growing call
    EXPECT_EQ(text_linerec(t, 51, 0), nullptr);
    EXPECT_EQ(text_linetabgrow(t, 0), 100);
    EXPECT_EQ(text_linetabgrow(t, 120), 0);
    EXPECT_EQ(text_linetabgrow(t, 160), 50);  // at least 50 again
    EXPECT_EQ(text_linetabgrow(t, 200), 0);
    // Numbering grows 1,000 lines at a time until it reaches the position.
    int64_t pos = static_cast<int64_t>(s.find("line 1500\n"));
    EXPECT_EQ(text_linenumof(t, pos), 1501);
    EXPECT_EQ(text_linetabcount(t), 2200);
    // An edit far below the built part leaves the table as it is.
    ins_at(t, static_cast<int64_t>(s.size()) - 3, "x\ny\n");
    EXPECT_EQ(text_linetabcount(t), 2200);
    int64_t bytes = 0;
    LINEREC* all = text_linetaball(t, &bytes);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(bytes, 100002 * 32);
    EXPECT_EQ(v(all[100001].start), static_cast<int64_t>(s.size()) - 3 + 4);  // contiguous records
    text_free(t);
}

TEST_F(LineTab, FarLinesAreNumberedInStepsNotOnTheSpot) {
    // Lines cut at LF are counted from the nearest line known; the table does not grow for them.
    std::string s;
    for (int i = 0; s.size() < (size_t(14) << 20); i++) s += "line " + std::to_string(i) + "\n";
    const int64_t lines = std::count(s.begin(), s.end(), '\n');
    HTEXT t = text_with(s);
    const int64_t far = static_cast<int64_t>(s.find("line 150000\n")), len = static_cast<int64_t>(s.size());
    EXPECT_EQ(text_linenum_near(t, 14, 4096), 3);
    const int64_t built = text_linetabcount(t);
    EXPECT_EQ(text_linenum_near(t, far, 4096), 0);
    EXPECT_EQ(text_linenum_near(t, far, len), 150001);
    EXPECT_EQ(text_linenum_near(t, far + 7, 4096), 150001);  // near the last answer, at once
    EXPECT_EQ(text_linenum(t, len), lines + 1);               // the empty last line
    EXPECT_EQ(text_linetabcount(t), built);
    // Steps of no time walk the count a stretch at a time until it reaches the position.
    HTEXT u = text_with(s);
    int steps = 0, r = 0;
    while ((r = text_linetab_step(u, len, 0)) == 0 && steps < 1000) steps++;
    EXPECT_EQ(r, 1);
    EXPECT_GE(steps, 2);
    EXPECT_EQ(text_linenum_near(u, len, 0), lines + 1);
    EXPECT_EQ(text_linetab_step(u, len, 0), 1);
    EXPECT_EQ(text_linetabcount(u), 0);
    ASSERT_TRUE(table_agrees(u, s));
    text_free(u);
    text_free(t);

    // In CR mode a lone CR ends a line too: the table grows in steps until it holds the position.
    std::string c;
    for (int i = 0; i < 200000; i++) c += "line " + std::to_string(i) + (i % 2 ? "\r" : "\n");
    HTEXT w = text_with(c, false, 0, true);
    const int64_t cfar = static_cast<int64_t>(c.find("line 150000")), clen = static_cast<int64_t>(c.size());
    EXPECT_EQ(text_linenum_near(w, cfar, 4096), 0);
    EXPECT_EQ(text_linenum_near(w, cfar, clen), 150001);
    steps = 0;
    HTEXT x = text_with(c, false, 0, true);
    while ((r = text_linetab_step(x, clen, 0)) == 0 && steps < 100000) steps++;
    EXPECT_EQ(r, 1);
    EXPECT_GT(steps, 3);
    EXPECT_EQ(text_linenum_near(x, clen, 0), 200001);  // after the last lone CR
    ASSERT_TRUE(table_agrees(x, c));
    text_free(x);
    text_free(w);
    // A text without a table numbers by stepping, as before.
    EXPECT_EQ(text_linenum_near(nullptr, 0, 0), 0);
}

// The mark of the last count keeps its line through edits before it, at it and across it, and
// through moves of the gap; every answer equals a recount, and the table stays as short as it was.
TEST_F(LineTab, TheNumberingMarkFollowsEdits) {
    for (uint64_t seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Gen g(seed);
        std::string m = g.run(3000);
        HTEXT t = text_with(m);
        int64_t mark = 0;  // the position last numbered
        for (int step = 0; step < 3000; step++) {
            SCOPED_TRACE(::testing::Message() << "step " << step);
            const int64_t len = static_cast<int64_t>(m.size());
            // Most edits near the mark, where its line is decided.
            auto near = [&](int64_t span) {
                return std::clamp<int64_t>(mark - span + static_cast<int64_t>(g.r(2 * span + 1)), 0, len);
            };
            const uint64_t op = g.r(10);
            if (op < 4) {
                const int64_t pos = g.r(3) ? near(8) : static_cast<int64_t>(g.r(len + 1));
                const std::string s = g.run(1 + g.r(8));
                ins_at(t, pos, s);
                m.insert(size_t(pos), s);
            } else if (op < 7 && len > 0) {
                const int64_t pos = g.r(3) ? std::min(near(8), len - 1) : static_cast<int64_t>(g.r(len));
                const int64_t n = std::min<int64_t>(1 + g.r(12), len - pos);
                del_at(t, pos, n);
                m.erase(size_t(pos), size_t(n));
            } else if (op < 8) {
                text_movegap(t, static_cast<int64_t>(g.r(t->buffsize + 1)));
            } else {
                mark = static_cast<int64_t>(g.r(len + 1));
                ASSERT_EQ(text_linenum(t, mark), naive_linenum(m, mark)) << "at " << mark;
            }
            const int64_t at = near(40);
            const int64_t n = text_linenum_near(t, at, 64);
            if (n) ASSERT_EQ(n, naive_linenum(m, at)) << "near " << at;
            if (m.size() > 6000) {
                del_at(t, 0, 3000);
                m.erase(0, 3000);
            }
        }
        EXPECT_EQ(tcontent(t), m);
        EXPECT_LE(text_linetabcount(t), 100);
        text_free(t);
    }
}

TEST_F(LineTab, EditsCapTheRecordsThatFollow) {
    std::string s;
    for (int i = 0; i < 200000; i++) s += "x\n";
    HTEXT t = text_with(s);
    text_linetaball(t, nullptr);
    ASSERT_EQ(text_linetabcount(t), 200000);
    ins_at(t, text_linerec(t, 10, 0)->start, "y");
    EXPECT_EQ(text_linetabcount(t), 100009);
    s.insert(18, "y");
    EXPECT_EQ(text_linenumof(t, 150000 * 2 + 1), 150001);
    EXPECT_TRUE(table_agrees(t, s));
    text_free(t);
}

TEST_F(LineTab, NumberingIgnoresTheVisibleRange) {
    HTEXT t = text_with("one\ntwo\nthree\nfour\n");
    t->markstart = 8;
    t->markend = 14;
    text_restrict(t, 1);
    EXPECT_EQ(text_linenumof(t, 9), 3);
    EXPECT_EQ(text_linenumof(t, 16), 4);
    EXPECT_EQ(text_linetabfind(t, 0, 0), 1);
    text_free(t);
}

TEST_F(LineTab, FindAnswersOnlyForBuiltRecords) {
    HTEXT t = text_with("ab\ncd\nef\n");
    text_linetabgrow(t, 0);
    struct Case {
        int64_t pos;
        int endflag;
        int64_t want;
    } cases[] = {{0, 0, 1}, {2, 0, 1}, {3, 0, 2}, {8, 0, 3}, {9, 0, 0}, {9, 1, 4}, {10, 0, 0}, {-1, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(text_linetabfind(t, c.pos, c.endflag), c.want) << c.pos << "," << c.endflag;
    text_free(t);
    HTEXT u = text_with("ab\ncd");
    text_linetabgrow(u, 0);
    EXPECT_EQ(text_linetabfind(u, 5, 1), 2);  // the end of a last line without LF is still that line
    EXPECT_EQ(text_linetabfind(u, 5, 0), 0);
    text_free(u);
}

// ---- Records and their blocks ----

TEST_F(LineTab, JoiningLinesMergesTheirRecords) {
    std::string s = "h1: a\nh2: b\nx3: c\nx4: d\nx5: e\nh6: f\nh7: g\n";
    HTEXT t = text_with(s, true);
    text_linetaball(t, nullptr);
    ASSERT_EQ(text_linetabcount(t), 7);
    // From inside line 3 to inside line 5.
    del_at(t, 16, 12);
    s.erase(16, 12);
    ASSERT_EQ(s.substr(12, 6), "x3: e\n");
    EXPECT_EQ(text_linetabcount(t), 5);
    EXPECT_EQ(v(text_linerec(t, 3, 0)->start), 12);
    EXPECT_EQ(linerec_len(text_linerec(t, 3, 0)), 6u);
    EXPECT_EQ(text_linerec_headid(t, text_linerec(t, 3, 0)), static_cast<int32_t>(id_pack("x3")));
    EXPECT_EQ(v(text_linerec(t, 4, 0)->start), 18);
    EXPECT_TRUE(table_agrees(t, s));
    // From line 3 to the end: the records of the deleted lines go.
    del_at(t, 13, static_cast<int64_t>(s.size()) - 13);
    EXPECT_TRUE(table_agrees(t, s.substr(0, 13)));
    text_free(t);
}

TEST_F(LineTab, HeadingIdsOfASettingsText) {
    HTEXT t = text_with("Name: Alice\r\n_Key2: x\r\nLongfieldname: y\r\n\r\n1 body\r\n# sym\r\n_9: z\r\n", true);
    int32_t want[] = {static_cast<int32_t>(id_pack("Name")), static_cast<int32_t>(id_pack("_Key2")), 0, -1, 0, 0, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(text_linerec_headid(t, text_linerec(t, i + 1, 1)), want[i]) << "line " << i + 1;
    EXPECT_NE(want[0], 0);
    // Typing a letter before a digit gives the line a heading id.
    ins_at(t, text_linerec(t, 5, 0)->start, "B");
    EXPECT_EQ(text_linerec_headid(t, text_linerec(t, 5, 0)), static_cast<int32_t>(id_pack("B1")));
    text_free(t);
}

TEST_F(LineTab, FenceLinesOfFencedDocuments) {
    HTEXT t = text_with("\t\t```\n````\n```js\ntext\n", false, DOC_FENCED);
    text_linetaball(t, nullptr);
    uint8_t want[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; i++) EXPECT_EQ(v(text_linerec(t, i + 1, 0)->fence) & LINEREC_FENCE, want[i]) << i + 1;
    EXPECT_TRUE(t->linetab->lineflags[2] & TLF2_HASFENCES);
    del_at(t, 0, 2);  // still a fence without the TABs
    EXPECT_EQ(v(text_linerec(t, 1, 0)->fence) & LINEREC_FENCE, 1);
    ins_at(t, 0, "`");
    EXPECT_EQ(v(text_linerec(t, 1, 0)->fence) & LINEREC_FENCE, 0);
    text_linetabclear(t);
    EXPECT_FALSE(t->linetab->lineflags[2] & TLF2_HASFENCES);
    text_free(t);
}

TEST_F(LineTab, RecordLayoutFollowsTheOptions) {
    const uint32_t sizes[] = {32, 106, 36, 58, 54, 80, 84, 102};
    const bool opts[][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 8; i++) {
        bool attr = opts[i][0], ext = opts[i][1], head = opts[i][2];
        HTEXT t = text_new();
        t->ltattr = attr;
        t->ltext = ext;
        t->ltheadids = head;
        text_insert(t, "Abc\nd\n", 0);
        text_linetabinit(t);
        ASSERT_EQ(t->linetab->recsize, sizes[i]);
        LINEREC* r = text_linerec(t, 2, 1);
        ASSERT_NE(r, nullptr);
        char* base = reinterpret_cast<char*>(r);
        EXPECT_EQ(reinterpret_cast<char*>(text_linerec_attr(t, r)), attr ? base + 32 : nullptr);
        EXPECT_EQ(reinterpret_cast<char*>(text_linerec_counts(t, r)), ext ? base + 32 + (attr ? 48 : 0) : nullptr);
        EXPECT_EQ(reinterpret_cast<char*>(text_linerec(t, 1, 0)) + sizes[i], base);
        if (head) {
            int32_t id;
            memcpy(&id, reinterpret_cast<char*>(text_linerec(t, 1, 0)) + sizes[i] - 4, 4);
            EXPECT_EQ(id, static_cast<int32_t>(id_pack("Abc")));
        }
        text_free(t);
    }
}

TEST_F(LineTab, EditsResetThePerLineState) {
    HTEXT t = text_new();
    t->ltattr = 1;
    t->ltext = 1;
    t->dockind = DOC_MARKDOWN;
    text_insert(t, "one\ntwo\nthree\nfour\n", 0);
    text_linetabinit(t);
    text_linetaball(t, nullptr);
    for (int i = 1; i <= 4; i++) {
        LINEREC* r = text_linerec(t, i, 0);
        r->statea = r->stateb = r->statec = 7;
        r->lenmark |= LINEREC_MARK;
        text_linerec_counts(t, r)->counts[0] = 0x0F;
        LINEANA* a = text_linerec_attr(t, r);
        a->segs = static_cast<WORDSEG*>(malloc(16));
        a->marks = static_cast<WORDSEG*>(malloc(16));
        a->stats = malloc(8);
        a->state = LINEANA_STATE | (i == 3 ? LINEANA_NESTING : 0);
        a->nsegs = 3;
        a->nmarks = 4;
    }
    t->dirtyline = 0;
    ins_at(t, 5, "w");  // inside line 2
    LINEREC* r2 = text_linerec(t, 2, 0);
    EXPECT_EQ(v(r2->statea), 0u);
    EXPECT_EQ(v(r2->stateb), 0u);
    EXPECT_EQ(v(text_linerec(t, 1, 0)->stateb), 0u);  // the line before, for Markdown
    EXPECT_EQ(v(r2->statec), 7u);
    EXPECT_TRUE(r2->lenmark & LINEREC_MARK);  // the views mark; an edit keeps the mark
    EXPECT_EQ(v(text_linerec_counts(t, r2)->counts[0]), 0x0E);
    EXPECT_EQ(v(text_linerec_attr(t, r2)->segs), nullptr);
    EXPECT_EQ(v(text_linerec_attr(t, r2)->nsegs), 0);
    EXPECT_EQ(v(text_linerec_attr(t, r2)->state) & LINEANA_STATE, 0);
    EXPECT_EQ(v(text_linerec(t, 3, 0)->statea), 7u);  // later lines keep their classes...
    EXPECT_EQ(v(text_linerec(t, 3, 0)->stateb), 0u);  // ...but not the Markdown state B
    EXPECT_EQ(t->dirtyline, 2u);
    // A line whose words are kept loses only its markup segments.
    ins_at(t, 10, "z");
    LINEANA* a3 = text_linerec_attr(t, text_linerec(t, 3, 0));
    EXPECT_NE(v(a3->segs), nullptr);
    EXPECT_EQ(v(a3->marks), nullptr);
    EXPECT_EQ(v(a3->nmarks), 0);
    EXPECT_EQ(v(a3->nsegs), 3);
    EXPECT_EQ(t->dirtyline, 2u);
    // A line split by an LF: its first piece is reset like any changed line, the rest is new.
    text_linerec(t, 4, 0)->statea = 7;
    ins_at(t, 16, "\n");
    LINEREC* r4 = text_linerec(t, 4, 0);
    EXPECT_EQ(v(r4->statea), 0u);
    EXPECT_EQ(v(text_linerec_attr(t, r4)->segs), nullptr);
    EXPECT_EQ(v(text_linerec_counts(t, r4)->counts[0]), 0x0E);
    EXPECT_EQ(v(text_linerec_counts(t, text_linerec(t, 5, 0))->counts[0]), 0);
    EXPECT_EQ(text_linetabcount(t), 5);
    del_at(t, 16, 1);
    // Saving clears the marks and keeps the table with its blocks.
    text_linetab_unmark(t);
    EXPECT_EQ(text_linetabcount(t), 4);
    EXPECT_FALSE(text_linerec(t, 1, 0)->lenmark & LINEREC_MARK);
    EXPECT_EQ(linerec_len(text_linerec(t, 2, 0)), 5u);
    // Freeing the table releases what the analysis blocks still hold (the leak check sees it).
    text_free(t);
}

TEST_F(LineTab, FencedDocumentsLoseStateAOfShiftedLines) {
    HTEXT t = text_with("a\nb\nc\n", false, DOC_FENCED);
    text_linetaball(t, nullptr);
    for (int i = 1; i <= 3; i++) text_linerec(t, i, 0)->statea = 5;
    ins_at(t, 0, "x");
    EXPECT_EQ(v(text_linerec(t, 2, 0)->statea), 0u);
    EXPECT_EQ(v(text_linerec(t, 3, 0)->statea), 0u);
    text_free(t);
}

// ---- Dropping, rebuilding, bulk changes ----

TEST_F(LineTab, DroppedTablesAreRebuiltOnDemand) {
    HTEXT t = text_with("a\nb\nc\n");
    HTEXT lt = t->linetab;
    text_linetaball(t, nullptr);
    t->dirtyline = 2;
    text_linetabclear(t);
    EXPECT_EQ(text_linetabcount(t), 0);
    EXPECT_EQ(t->dirtyline, 0u);
    EXPECT_EQ(text_linenumof(t, 4), 3);
    text_droplinetab(t);
    EXPECT_EQ(text_linetabcount(t), 0);
    // An adequate table stays; asking for a part it lacks makes one with both.
    text_linetabinit(t);
    EXPECT_EQ(t->linetab, lt);
    t->ltheadids = 1;
    text_linetabinit(t);
    t->ltheadids = 0;
    t->ltext = 1;
    text_linetabinit(t);
    EXPECT_EQ(t->linetab->recsize, 32u + 22 + 4);
    text_linetaball(t, nullptr);
    EXPECT_TRUE(table_agrees(t, "a\nb\nc\n"));
    text_linetab_unmark(t);  // a count block keeps the table
    EXPECT_EQ(text_linetabcount(t), 3);
    text_linetabfree(t);
    EXPECT_EQ(t->linetab, nullptr);
    EXPECT_EQ(text_linenumof(t, 0), 0);
    text_free(t);
    // A table without analysis or count blocks is cleared by a save instead.
    HTEXT u = text_with("a\nb\n");
    text_linetaball(u, nullptr);
    text_linetab_unmark(u);
    EXPECT_EQ(text_linetabcount(u), 0);
    text_free(u);
}

TEST_F(LineTab, BulkChangesHoldTheTableBack) {
    HTEXT t = text_with("a\nb\nc\n");
    text_linetaball(t, nullptr);
    EXPECT_EQ(text_linetab_bulk(t, 1), 1);
    EXPECT_EQ(text_linetab_bulk(t, 1), 2);
    ins_at(t, 0, "x\ny\n");
    del_at(t, 6, 2);
    EXPECT_EQ(text_linerec(t, 1, 1), nullptr);
    EXPECT_EQ(text_linenumof(t, 0), 0);
    EXPECT_EQ(text_linetaball(t, nullptr), nullptr);
    EXPECT_EQ(text_linetab_bulk(t, 0), 1);
    EXPECT_EQ(text_linetabfind(t, 0, 0), 0);
    EXPECT_EQ(text_linetab_bulk(t, 0), 0);
    EXPECT_EQ(text_linetab_bulk(t, 0), 0);  // an end without a begin changes nothing
    EXPECT_EQ(text_linenumof(t, 7), 4);
    EXPECT_TRUE(table_agrees(t, "x\ny\na\nc\n"));
    // The four-bit count saturates instead of wrapping to zero.
    for (int i = 0; i < 15; i++) text_linetab_bulk(t, 1);
    EXPECT_EQ(text_linetab_bulk(t, 1), 15);
    EXPECT_EQ(t->bulk, 15u);
    for (int i = 0; i < 15; i++) text_linetab_bulk(t, 0);
    EXPECT_EQ(text_linenumof(t, 7), 4);
    text_free(t);
}

TEST_F(LineTab, ReadersOnAnotherThreadSeeWholeEdits) {
    HTEXT t = text_with("start\n");
    ASSERT_TRUE(text_newmutex(t));
    std::thread writer([t] {
        for (int i = 0; i < 2000; i++) {
            text_lock(t);
            text_gotoend(t);
            text_insert(t, i % 3 ? "line\n" : "a\nb\n", 0);
            if (i % 7 == 0) {
                text_setcur(t, 0);
                text_delete(t, 2);
            }
            text_unlock(t);
        }
    });
    for (int i = 0; i < 300; i++) {
        text_lock(t);
        std::string s = tcontent(t);
        int64_t got = text_linenumof(t, static_cast<int64_t>(s.size()));
        bool agrees = table_agrees(t, s);
        text_unlock(t);
        ASSERT_EQ(got, naive_linenum(s, static_cast<int64_t>(s.size())));
        ASSERT_TRUE(agrees);
    }
    writer.join();
    text_free(t);
}

TEST_F(LineTab, NullAndMissingTablesGiveNothing) {
    EXPECT_EQ(text_linetabinit(nullptr), nullptr);
    EXPECT_EQ(text_linerec(nullptr, 1, 1), nullptr);
    EXPECT_EQ(text_linenumof(nullptr, 0), 0);
    EXPECT_EQ(text_linetabfind(nullptr, 0, 1), 0);
    EXPECT_EQ(text_linetabgrow(nullptr, 0), 0);
    EXPECT_EQ(text_linetabcount(nullptr), 0);
    int64_t len = 5;
    EXPECT_EQ(text_linetaball(nullptr, &len), nullptr);
    EXPECT_EQ(len, 0);
    text_linetabclear(nullptr);
    text_linetabfree(nullptr);
    text_linetab_unmark(nullptr);
    text_linerec_freeattr(nullptr);
    EXPECT_EQ(text_linetab_bulk(nullptr, 1), 0);
    HTEXT t = text_new();
    text_insert(t, "a\nb\n", 0);
    EXPECT_EQ(text_linerec(t, 1, 1), nullptr);
    EXPECT_EQ(text_linenumof(t, 1), 0);
    EXPECT_EQ(text_linetaball(t, nullptr), nullptr);
    text_linetabinit(t);
    EXPECT_EQ(text_linerec(t, 0, 1), nullptr);
    EXPECT_EQ(text_linerec(t, -3, 1), nullptr);
    EXPECT_EQ(text_linerec(t, 3, 1), nullptr);
    EXPECT_EQ(text_linerec_headid(t, text_linerec(t, 1, 1)), 0);  // no heading-id word
    text_free(t);
}

TEST_F(LineTab, DiagnosticsTraceTheRecords) {
    HTEXT t = text_with("ab\ncd");
    text_linetaball(t, nullptr);
    win_trace_clear();
    text_linetabdump(t);
    text_linetabinfo(t);
    std::string tr = win_trace_contents();
    EXPECT_NE(tr.find("1: 0,3 ab\n"), std::string::npos) << tr;
    EXPECT_NE(tr.find("2: 3,2 cd"), std::string::npos) << tr;
    EXPECT_NE(tr.find("count:2 last:3,2 len:5"), std::string::npos) << tr;
    text_free(t);
}

}  // namespace
