// Search patterns: plain kinds against a naive model over mixed Japanese and ASCII,
// and the conditions, lists and escapes of compiled patterns.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "markup/re.h"
#include "text/search.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textutil.h"

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

// ---- The naive model: its own character decoding, no shared matcher ----

bool lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int clen(const std::string& s, size_t i) {
    if (i >= s.size()) return 1;
    if (lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) return 2;
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') return 2;
    return 1;
}

std::vector<bool> boundaries(const std::string& s) {
    std::vector<bool> b(s.size() + 1, false);
    for (size_t i = 0; i < s.size(); i += static_cast<size_t>(clen(s, i))) b[i] = true;
    b[s.size()] = true;
    return b;
}

bool wordb(unsigned char c) { return (c < 0x80 && isalnum(c)) || c == '$' || c == '_'; }
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A character as its folded unit under width and case folding.
std::string fold_unit(const std::string& s, size_t i, bool nocase) {
    auto cs = [nocase](char c) { return nocase ? up(c) : c; };
    int n = clen(s, i);
    if (n == 2 && lead(static_cast<unsigned char>(s[i]))) {
        if (uint16_t h = chr_tohalfwidth(s.data() + i)) return std::string(1, cs(static_cast<char>(h & 0xFF)));
        return s.substr(i, 2);
    }
    if (n == 1) return std::string(1, cs(s[i]));
    return s.substr(i, static_cast<size_t>(n));
}

struct Unit {
    std::string u;
    size_t a, b;
};

std::vector<Unit> fold_all(const std::string& s, bool nocase) {
    std::vector<Unit> v;
    for (size_t i = 0; i < s.size(); i += static_cast<size_t>(clen(s, i)))
        v.push_back({fold_unit(s, i, nocase), i, i + static_cast<size_t>(clen(s, i))});
    return v;
}

enum Kind { EXACT, NOCASE, WIDTH, WIDTHONLY };

// Every match of the pattern in s as (start, end), in the way the kind compares.
std::vector<std::pair<size_t, size_t>> all_matches(const std::string& s, const std::string& p, Kind k) {
    std::vector<std::pair<size_t, size_t>> out;
    auto bd = boundaries(s);
    if (k == WIDTH || k == WIDTHONLY) {
        auto ts = fold_all(s, k == WIDTH), ps = fold_all(p, k == WIDTH);
        for (size_t j = 0; j + ps.size() <= ts.size(); j++) {
            bool ok = true;
            for (size_t q = 0; q < ps.size() && ok; q++) ok = ts[j + q].u == ps[q].u;
            if (ok) out.push_back({ts[j].a, ts[j + ps.size() - 1].b});
        }
        return out;
    }
    for (size_t i = 0; i + p.size() <= s.size(); i++) {
        if (!bd[i] || !bd[i + p.size()]) continue;
        bool ok = true;
        for (size_t q = 0; q < p.size() && ok; q += static_cast<size_t>(clen(p, q))) {
            int n = clen(p, q);
            if (n == 1 && k == NOCASE)
                ok = up(s[i + q]) == up(p[q]);
            else
                ok = s.compare(i + q, static_cast<size_t>(n), p, q, static_cast<size_t>(n)) == 0;
        }
        if (ok) out.push_back({i, i + p.size()});
    }
    return out;
}

uint32_t flags_of(Kind k) {
    switch (k) {
    case NOCASE: return SRCH_NOCASE;
    case WIDTH: return SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH;
    case WIDTHONLY: return SRCH_NOWIDTH;
    default: return 0;
    }
}

// Line start and line end (the first byte of the break) of the line that holds i.
size_t line_start(const std::string& s, size_t i) {
    while (i > 0 && s[i - 1] != '\n') i--;
    return i;
}

size_t line_end(const std::string& s, size_t i) {
    size_t lf = s.find('\n', i);
    if (lf == std::string::npos) return s.size();
    return lf > i && s[lf - 1] == '\r' ? lf - 1 : lf;
}

// The model of the conditions a match [a, b) must meet: word edges, line start, whole
// line, TAB cell, TAB field. Word edges go by the compiled pattern's first byte and the
// first byte of its last character.
struct Conditions {
    uint32_t flags;
    bool wordfirst = false, wordlast = false;

    Conditions(uint32_t f, const std::string& p, Kind k) : flags(f) {
        if (!(f & SRCH_WORD) || p.empty()) return;
        if (k == WIDTH || k == WIDTHONLY) {
            auto units = fold_all(p, k == WIDTH);
            wordfirst = wordb(static_cast<unsigned char>(units.front().u[0]));
            wordlast = wordb(static_cast<unsigned char>(units.back().u[0]));
        } else {
            size_t last = 0;
            for (size_t q = 0; q < p.size(); q += static_cast<size_t>(clen(p, q))) last = q;
            wordfirst = wordb(static_cast<unsigned char>(p[0]));
            wordlast = wordb(static_cast<unsigned char>(p[last]));
        }
    }

    bool met(const std::string& s, const std::vector<bool>& bd, size_t a, size_t b) const {
        if (wordfirst && a > 0) {
            size_t pc = a - 1;
            while (pc > 0 && !bd[pc]) pc--;
            if (wordb(static_cast<unsigned char>(s[pc]))) return false;
        }
        if (wordlast && b < s.size() && wordb(static_cast<unsigned char>(s[b]))) return false;
        size_t ls = line_start(s, a), le = line_end(s, a);
        if (int field = static_cast<int>(flags & SRCH_FIELD)) {
            size_t fa = ls;
            for (int i = 1; i < field; i++) {
                size_t tab = s.find('\t', fa);
                if (tab == std::string::npos || tab >= le) return false;
                fa = tab + 1;
            }
            size_t fb = std::min(s.find('\t', fa), le);
            if (flags & SRCH_WHOLE) return a == fa && b == fb;
            if (flags & SRCH_LINESTART) return a == fa;
            return a >= fa && b <= fb;
        }
        if ((flags & (SRCH_WHOLE | SRCH_LINESTART)) && a != ls) return false;
        if ((flags & SRCH_WHOLE) && b != le) return false;
        if (flags & SRCH_CELL) {
            if (a != ls && s[a - 1] != '\t') return false;
            if (b != std::min(s.find('\t', a), le)) return false;
        }
        return true;
    }
};

// The model's answer for one call of text_find, from the kind's matches.
int64_t naive_find(const std::string& s, const std::vector<bool>& bd, const std::vector<std::pair<size_t, size_t>>& matches,
                   Kind k, const Conditions& c, int64_t from, int64_t to, bool back, bool atstart) {
    if (from >= to || matches.empty()) return -1;
    if (!back && !atstart) {
        int64_t n = from + 1;
        while (n < static_cast<int64_t>(s.size()) && !bd[static_cast<size_t>(n)]) n++;
        from = std::min(to, n);
    }
    int64_t best = -1;
    for (auto [a, b] : matches) {
        int64_t ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
        if (ia < from || ia >= to) continue;
        // Only a plain backward search may run past the end of its range.
        if (ib > to && !(back && k == EXACT)) continue;
        if (!c.met(s, bd, a, b)) continue;
        if (!back) return ia;
        best = ia;
    }
    return best;
}

const char* const kTokens[] = {
    "a", "b", "A", "B", "x", "1", " ", "\t", ",", "-", "_", "$", "\r\n", "ab", "AB", "Ab",
    "\x83\x41",  // katakana a: its trail byte is "A"
    "\x83\x61",  // katakana small ya: trail byte "a"
    "\xB1",      // half-width katakana a
    "\x82\xA0",  // hiragana a
    "\x82\x60",  // full-width A
    "\x82\x81",  // full-width a
    "\x8A\xBF",  // kanji
    "\x83\x4B",  // katakana ga
    "\x83\x4A",  // katakana ka
    "\xB6",      // half-width katakana ka
    "\x81\x40",  // full-width space
};

// n tokens; with long lines a line break is kept only once in 40 times.
std::string random_run(std::mt19937& rng, int n, bool longlines = false) {
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, std::size(kTokens) - 1);
    for (int i = 0; i < n; i++) {
        const char* tok = kTokens[pick(rng)];
        if (longlines && tok[0] == '\r' && rng() % 40) tok = "\x83\x41";
        s += tok;
    }
    return s;
}

std::string hex(const std::string& s) {
    std::string o;
    char b[4];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02X ", c);
        o += b;
    }
    return o;
}

class SearchTest : public TextTest {};

// Every kind under every condition, forward, from the start and backward, each with the
// gap at the text's end, at the range's end and somewhere else: the answer is the
// model's wherever the gap is.
TEST_F(SearchTest, KindsAndConditionsAgreeWithNaiveModelWhereverTheGapIs) {
    const uint32_t conds[] = {0,
                              SRCH_WORD,
                              SRCH_LINESTART,
                              SRCH_WHOLE,
                              SRCH_CELL,
                              2,
                              1 | SRCH_WHOLE,
                              2 | SRCH_LINESTART,
                              SRCH_WORD | 1,
                              SRCH_WORD | SRCH_CELL};
    std::mt19937 rng(20261227);
    for (int round = 0; round < 20; round++) {
        // Some texts have lines of thousands of bytes, where candidates fall far from
        // their line start.
        bool longlines = round % 4 == 3;
        std::string corpus = random_run(rng, longlines ? 1500 : 300, longlines);
        HTEXT t = text_of(corpus);
        int64_t len = static_cast<int64_t>(corpus.size());
        auto bd = boundaries(corpus);
        for (int q = 0; q < (longlines ? 8 : 30); q++) {
            std::string pat = random_run(rng, 1 + static_cast<int>(rng() % 3));
            int64_t a = static_cast<int64_t>(rng() % (len + 1)), b = static_cast<int64_t>(rng() % (len + 1));
            if (a > b) std::swap(a, b);
            size_t ls = line_start(corpus, static_cast<size_t>(b));
            if (ls > 0 && rng() % 3 == 0) {
                // A range that ends at a line start can end at the gap, and a backward
                // match of a pattern that holds the line break runs on past it.
                b = static_cast<int64_t>(ls);
                a = std::min(a, b - 2);
                size_t e = ls;
                for (int n = 1 + static_cast<int>(rng() % 3); n > 0 && e < corpus.size(); n--)
                    while (++e < corpus.size() && !bd[e]) {}
                pat = corpus.substr(ls - 2, e - ls + 2);
            }
            if (pat.find_first_not_of(" \t") == std::string::npos || pat == "\r\n") continue;
            const int64_t gaps[] = {-1, b, static_cast<int64_t>(rng() % (len + 1))};
            for (Kind k : {EXACT, NOCASE, WIDTH, WIDTHONLY}) {
                auto matches = all_matches(corpus, pat, k);
                for (uint32_t cf : conds) {
                    Conditions c(cf, pat, k);
                    for (int mode = 0; mode < 3; mode++) {
                        bool back = mode == 2, atstart = mode == 1;
                        uint32_t f = flags_of(k) | cf | (back ? SRCH_BACKWARD : 0) | (atstart ? SRCH_ATSTART : 0);
                        int64_t want = naive_find(corpus, bd, matches, k, c, a, b, back, atstart);
                        for (int64_t gap : gaps) {
                            text_movegap(t, gap < 0 ? -1 : text_physpos(t, gap));
                            int64_t gs = static_cast<int64_t>(t->gapstart);
                            int64_t got = text_find(t, a, b, pat.c_str(), f, nullptr);
                            ASSERT_EQ(got, want)
                                << "kind " << k << " flags " << std::hex << f << std::dec << " range " << a << "-" << b
                                << " gap " << gs << " pattern " << hex(pat) << " around "
                                << hex(corpus.substr(static_cast<size_t>(std::max<int64_t>(0, std::max(got, want) - 4)), 8))
                                << " round " << round;
                            ASSERT_EQ(tcontent(t), corpus);
                            ASSERT_TRUE(gap_sound(t));
                        }
                    }
                }
            }
        }
        text_free(t);
    }
}

// A backward match may run on past its range end and across the gap there; what is
// checked after it is read in the text as it stands, not in the buffer.
TEST_F(SearchTest, ChecksAfterAMatchDoNotSeeTheGap) {
    struct Case {
        const char* name;
        std::string text;
        int lfmode;
        int64_t gap, from, to;
        const char* pattern;
        uint32_t flags;
        int64_t want;
    } cases[] = {
        {"word end after the gap", "ab\r\nfoox\r\n", 0, 4, 0, 4, "\\nfoo", SRCH_ESCAPES | SRCH_WORD | SRCH_BACKWARD, -1},
        {"word end met after the gap", "ab\r\nfoo x\r\n", 0, 4, 0, 4, "\\nfoo", SRCH_ESCAPES | SRCH_WORD | SRCH_BACKWARD, 2},
        {"object number after the gap", " 1\n2 0 R", 1, 3, 0, 3, "1\\xx0A2", SRCH_ESCAPES | SRCH_SKIPSYM | SRCH_BACKWARD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = text_new();
        t->lfmode = static_cast<uint8_t>(c.lfmode);
        text_insbytes(t, c.text.data(), static_cast<int64_t>(c.text.size()));
        for (int64_t gap : {c.gap, int64_t{-1}}) {
            text_movegap(t, gap < 0 ? -1 : text_physpos(t, gap));
            if (gap >= 0) ASSERT_EQ(t->gapstart, static_cast<uint64_t>(gap));
            EXPECT_EQ(text_find(t, c.from, c.to, c.pattern, c.flags, nullptr), c.want) << "gap at " << t->gapstart;
        }
        text_free(t);
    }
}

TEST_F(SearchTest, NeverMatchesInsideACharacter) {
    // "A" and "a" are trail bytes of the katakana a and small ya here.
    HTEXT t = text_of("\x83\x41\x83\x61 A");
    struct Case {
        uint32_t flags;
        int64_t want;
    } cases[] = {{0, 5}, {SRCH_NOCASE, 5}, {SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH, 5}, {SRCH_WORD, 5},
                 {SRCH_BACKWARD, 5}, {SRCH_BACKWARD | SRCH_NOCASE, 5},
                 {SRCH_BACKWARD | SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH, 5}};
    for (auto& c : cases) EXPECT_EQ(text_find(t, 0, 6, "A", c.flags | SRCH_ATSTART, nullptr), c.want) << c.flags;
    // Long lines of them, every candidate far from its line start; the gap at the end
    // and at the second line's start.
    std::string kata;
    for (int i = 0; i < 20000; i++) kata += "\x83\x41";
    std::string lines = kata + "\r\n" + kata + "A";
    HTEXT u = text_of(lines);
    int64_t ulen = static_cast<int64_t>(lines.size());
    for (int64_t gap : {int64_t{-1}, static_cast<int64_t>(kata.size()) + 2}) {
        text_movegap(u, gap < 0 ? -1 : text_physpos(u, gap));
        for (auto& c : cases)
            EXPECT_EQ(text_find(u, 0, ulen, "A", c.flags | SRCH_ATSTART, nullptr), ulen - 1) << c.flags << " gap " << gap;
        EXPECT_EQ(text_find(u, 0, ulen - 1, "A", SRCH_ATSTART, nullptr), -1);
        EXPECT_EQ(text_find(u, 0, ulen - 1, "a", SRCH_NOCASE | SRCH_BACKWARD, nullptr), -1);
    }
    text_free(u);
    EXPECT_EQ(text_find(t, 0, 4, "a", SRCH_NOCASE | SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(t, 0, 4, "a", SRCH_NOCASE | SRCH_BACKWARD, nullptr), -1);
    // A pattern ending in a lead byte does not end inside the character it starts.
    EXPECT_EQ(text_find(t, 0, 6, "\x83", SRCH_ATSTART, nullptr), -1);
    // Byte mode is the one way in.
    EXPECT_EQ(text_find(t, 0, 6, "A", SRCH_BYTES | SRCH_ATSTART, nullptr), 1);
    text_free(t);
}

TEST_F(SearchTest, StartsAndRanges) {
    HTEXT t = text_of("abc abc\r\nabc");
    EXPECT_EQ(text_find(t, 0, 12, "abc", 0, nullptr), 4);  // not at from without ATSTART
    EXPECT_EQ(text_find(t, 0, 12, "abc", SRCH_ATSTART, nullptr), 0);
    EXPECT_EQ(text_find(t, 0, 12, "abc", SRCH_BACKWARD, nullptr), 9);
    EXPECT_EQ(text_find(t, 0, 10, "abc", SRCH_BACKWARD, nullptr), 9);  // plain backward runs past the end
    EXPECT_EQ(text_find(t, 0, 10, "ABC", SRCH_BACKWARD | SRCH_NOCASE, nullptr), 4);  // case backward does not
    EXPECT_EQ(text_find(t, 5, 5, "abc", SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(t, 6, 2, "abc", SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(t, 4, 12, "abc", SRCH_ANCHORED | SRCH_ATSTART, nullptr), 4);
    EXPECT_EQ(text_find(t, 3, 12, "abc", SRCH_ANCHORED | SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(t, 0, 12, "abc", SRCH_WHOLETEXT | SRCH_LINESTART | SRCH_BACKWARD, nullptr), 9);
    EXPECT_EQ(text_find(t, 0, 12, "abc", SRCH_WHOLETEXT | SRCH_WHOLE, nullptr), 9);
    EXPECT_EQ(text_find(t, 0, 12, "", SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(t, 0, 12, nullptr, 0, nullptr), -1);
    // A lone CR is not the CR of CR LF.
    EXPECT_EQ(text_find(t, 0, 12, "\r", SRCH_ATSTART, nullptr), -1);
    // Physical positions in and out.
    text_movegap(t, text_physpos(t, 9));
    int64_t ml = 0;
    int64_t p = text_find(t, 0, text_physpos(t, 12), "abc", SRCH_PHYS | SRCH_BACKWARD, &ml);
    EXPECT_EQ(p, text_physpos(t, 9));
    EXPECT_EQ(ml, 3);
    text_free(t);
}

TEST_F(SearchTest, SearchMovesTheCursor) {
    HTEXT t = text_of("one two one two");
    text_setcur(t, 4);
    EXPECT_EQ(text_search(t, "two", 0), 4);  // the match at the cursor is skipped
    EXPECT_EQ(text_getcur(t), 12);
    EXPECT_EQ(text_search(t, "one", SRCH_BACKWARD), 4);
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_EQ(text_search(t, "zzz", 0), 0);
    EXPECT_EQ(text_getcur(t), 8);
    text_setcur(t, 0);
    EXPECT_EQ(text_searchline(t, "two", 0), 4);
    EXPECT_EQ(text_searchline(t, "two", SRCH_BACKWARD), 0);
    text_free(t);
}

TEST_F(SearchTest, Escapes) {
    struct Case {
        const char* pattern;
        const char* compiled;
    } cases[] = {
        {"\\xx4142", "AB"}, {"\\xx414", "A4"}, {"\\x4", "x4"}, {"\\x41", "A"}, {"\\xxg", "xxg"},
        {"a\\", "a\\"},     {"\\n", "\r\n"},    {"\\s\\t", " \t"}, {"\\q\\\\", "q\\"},
    };
    for (auto& c : cases) {
        SEARCHPAT* sp = text_patnew(nullptr, c.pattern, SRCH_ESCAPES);
        int32_t n = 0;
        const char* s = text_patstr(sp, &n);
        EXPECT_EQ(std::string(s, static_cast<size_t>(n)), c.compiled) << c.pattern;
        text_patfree(sp);
    }
    HTEXT t = text_of("abc\\");
    EXPECT_EQ(text_find(t, 0, 4, "c\\", SRCH_ESCAPES | SRCH_ATSTART, nullptr), 2);
    text_free(t);
}

TEST_F(SearchTest, AccentedLettersFoldWithWidthAndCase) {
    // "caf\u00e9 na\u00efve": the accented letters are three-byte characters.
    HTEXT t = text_of("caf\x80\x41\x6D na\x80\x41\x73ve");
    const uint32_t fold = SRCH_NOWIDTH | SRCH_NOCASE | SRCH_ATSTART;
    EXPECT_EQ(text_find(t, 0, text_len(t), "CAFE", fold, nullptr), 0);
    EXPECT_EQ(text_find(t, 0, text_len(t), "naive", fold, nullptr), 7);
    EXPECT_EQ(text_find(t, 0, text_len(t), "caf\x80\x41\x4D", fold, nullptr), 0);  // "caf\u00c9" as the pattern
    EXPECT_LT(text_find(t, 0, text_len(t), "CAFE", SRCH_NOCASE | SRCH_ATSTART, nullptr), 0);        // only with width folding
    text_free(t);
}

TEST_F(SearchTest, WidthAndSymbolFolding) {
    // Full-width letter, full-width katakana, hiragana and voiced kana fold to half width.
    HTEXT t = text_of("\x82\x60 \x83\x41 \x82\xA0 \x83\x4B");
    EXPECT_EQ(text_find(t, 0, 11, "a", SRCH_NOWIDTH | SRCH_NOCASE | SRCH_ATSTART, nullptr), 0);
    EXPECT_EQ(text_find(t, 1, 11, "\xB1", SRCH_NOWIDTH | SRCH_ATSTART, nullptr), 3);
    EXPECT_EQ(text_find(t, 4, 11, "\xB1", SRCH_NOWIDTH | SRCH_ATSTART, nullptr), 6);
    EXPECT_EQ(text_find(t, 0, 11, "\xB6", SRCH_NOWIDTH | SRCH_ATSTART, nullptr), 9);
    text_free(t);

    t = text_of("a b\r\nxa,b ab a-x");
    for (auto [from, want] : {std::pair<int64_t, int64_t>{0, 0}, {1, 6}, {7, 10}})
        EXPECT_EQ(text_find(t, from, 17, "a-b", SRCH_SKIPSYM | SRCH_ATSTART, nullptr), want) << from;
    int64_t ml = 0;
    EXPECT_EQ(text_find(t, 11, 17, "A-B", SRCH_SKIPSYM | SRCH_NOCASE | SRCH_ATSTART, &ml), -1);
    EXPECT_EQ(text_find(t, 7, 17, "A-B", SRCH_SKIPSYM | SRCH_NOCASE | SRCH_ATSTART, &ml), 10);
    EXPECT_EQ(ml, 2);
    SEARCHPAT* sp = text_patnew(nullptr, "-,.", SRCH_SKIPSYM);
    EXPECT_EQ(text_patstr(sp, nullptr) ? sp->len : -1, 0);
    EXPECT_EQ(text_find(t, 0, 17, sp, SRCH_COMPILED | SRCH_ATSTART, nullptr), -1);
    text_patfree(sp);
    text_free(t);
}

TEST_F(SearchTest, WordBoundaries) {
    // Inside a longer word no; before a full stop and next to kana yes.
    HTEXT t = text_of("cats cat. \x82\xA0" "cat\x82\xA0");
    EXPECT_EQ(text_find(t, 0, 20, "cat", SRCH_WORD | SRCH_ATSTART, nullptr), 5);
    EXPECT_EQ(text_find(t, 6, 20, "cat", SRCH_WORD | SRCH_ATSTART, nullptr), 12);
    text_free(t);
}

// Whole words with an expression: a refused candidate is passed by, and the match's own first
// and last characters decide the checks (an expression ending in ")" too).
TEST_F(SearchTest, WholeWordExpressions) {
    HTEXT t = text_of("<ab> abc ab\r\nxab (ab) ab");
    const int64_t len = text_len(t);
    struct Case {
        const char* pat;
        int64_t from;
        uint32_t flags;
        int64_t want;
    } cases[] = {
        {"ab", 2, 0, 9},                 // "abc" refused on the way
        {"(ab)", 2, 0, 9},               // the same, though the expression ends in ")"
        {"a(b)", 0, 0, 1},
        {"ab", 10, 0, 18},                // "xab" refused
        {"ab", len, SRCH_BACKWARD, 22},   // the last "ab" stands alone
        {"ab", 17, SRCH_BACKWARD, 9},     // "xab" refused on the way back
        {"a.c", 0, 0, 5},
        {"b", 0, 0, -1},
    };
    for (const Case& c : cases) {
        const uint32_t f = SRCH_REGEX | SRCH_WORD | SRCH_ATSTART | c.flags;
        const int64_t from = c.flags & SRCH_BACKWARD ? 0 : c.from, to = c.flags & SRCH_BACKWARD ? c.from : len;
        EXPECT_EQ(text_find(t, from, to, c.pat, f, nullptr), c.want) << c.pat << " from " << c.from;
    }
    text_free(t);
}

TEST_F(SearchTest, WordLists) {
    HTEXT t = text_of("red fish\r\nblue red\r\nred only\r\nfish red");
    // AND: the first word only in lines that also hold the second, either order.
    struct Case {
        int64_t from;
        int64_t want;
    } cases[] = {{0, 0}, {1, 35}, {36, -1}};
    for (auto& c : cases)
        EXPECT_EQ(text_find(t, c.from, 40, "red fish", SRCH_AND | SRCH_ATSTART, nullptr), c.want) << c.from;
    // Full-width space separates too; the other word may start its line.
    EXPECT_EQ(text_find(t, 1, 40, "red\x81\x40" "blue", SRCH_AND | SRCH_ATSTART, nullptr), 15);
    // Nearest: whichever word comes first, though it is the second of the list.
    int64_t ml = 0;
    EXPECT_EQ(text_find(t, 0, 40, "fish blue", SRCH_NEAREST | SRCH_ATSTART, &ml), 4);
    EXPECT_EQ(ml, 4);
    EXPECT_EQ(text_find(t, 0, 40, "fish blue", SRCH_NEAREST | SRCH_BACKWARD, &ml), 30);
    // In order: the first word that matches anywhere wins.
    SEARCHPAT* sp = text_patnew(t, "only blue", SRCH_AND);
    EXPECT_EQ(text_patopt(sp, SPO_INORDER, 1), 1);
    EXPECT_EQ(text_find(t, 0, 40, sp, SRCH_COMPILED | SRCH_ATSTART, &ml), 24);
    EXPECT_EQ(ml, 4);
    EXPECT_EQ(text_patref(sp), sp);
    text_patfree(sp);  // one share left
    EXPECT_EQ(text_find(t, 0, 40, sp, SRCH_COMPILED | SRCH_ATSTART, &ml), 24);
    text_patfree(sp);
    text_free(t);
}

TEST_F(SearchTest, CellsFieldsAndTags) {
    HTEXT t = text_of("ab\tabc\tx\r\nabc\tab");
    EXPECT_EQ(text_find(t, 0, 16, "ab", SRCH_CELL | SRCH_ATSTART, nullptr), 0);
    EXPECT_EQ(text_find(t, 1, 16, "ab", SRCH_CELL | SRCH_ATSTART, nullptr), 14);
    EXPECT_EQ(text_find(t, 0, 16, "ab", 2 | SRCH_ATSTART, nullptr), 3);
    EXPECT_EQ(text_find(t, 0, 16, "ab", 2 | SRCH_WHOLE | SRCH_ATSTART, nullptr), 14);
    EXPECT_EQ(text_find(t, 0, 16, "x", 4 | SRCH_ATSTART, nullptr), -1);
    text_free(t);
}

TEST_F(SearchTest, RegularExpressionsAndTheirContext) {
    // "ab" ends its line, then "ab" and "c" without one; "$" and "^" read the bytes
    // around the range, "<" the character before it.
    HTEXT t = text_of("ab\r\nabc_abc");
    struct Case {
        const char* name;
        const char* pattern;
        uint32_t flags;
        int64_t from, to;
        int64_t want, len;
    } cases[] = {
        {"any character", "a.c", SRCH_ATSTART, 0, 11, 4, 3},
        {"longest at the first start", "b|bc", SRCH_ATSTART, 4, 11, 5, 2},
        {"without case", "A.C", SRCH_NOCASE | SRCH_ATSTART, 0, 11, 4, 3},
        {"the range start is a line start", "^a", SRCH_ATSTART, 4, 11, 4, 1},
        {"the range start is no line start", "^b", SRCH_ATSTART, 5, 11, -1, 0},
        {"a line end before the CR", "b$", SRCH_ATSTART, 0, 2, 1, 1},
        {"no line end before a letter", "b$", SRCH_ATSTART, 4, 6, -1, 0},
        {"the text's end is a line end", "c$", SRCH_ATSTART, 8, 11, 10, 1},
        {"a word character before the range", "<b", SRCH_ATSTART, 5, 11, -1, 0},
        {"no word character before the range", "<a", SRCH_ATSTART, 4, 11, 4, 1},
        // The engine never looks past the range end for a word character.
        {"a word character after the range", "c>", SRCH_ATSTART, 4, 7, 6, 1},
        {"from one character on without at-start", "a", 0, 4, 11, 8, 1},
        {"backward: nearest the end", "ab", SRCH_BACKWARD, 0, 11, 8, 2},
        {"backward: the leftmost start of that end", "_?a+b", SRCH_BACKWARD, 0, 11, 7, 3},
        {"line break", "b\\na", SRCH_ATSTART, 0, 11, 1, 4},
        {"does not compile", "a**", SRCH_ATSTART, 0, 11, -1, 0},
        {"the brackets are no literal", "[", SRCH_ATSTART, 0, 11, -1, 0},
    };
    for (const Case& c : cases) {
        int64_t ml = -1;
        EXPECT_EQ(text_find(t, c.from, c.to, c.pattern, SRCH_REGEX | c.flags, &ml), c.want) << c.name;
        if (c.want >= 0) EXPECT_EQ(ml, c.len) << c.name;
    }
    // The character before the range is read whole: a trail byte that is a letter is no word
    // character, the same letter alone is.
    HTEXT k = text_of("\x83\x41x Ax \x81\x41\x81\x41x");  // "アx Ax 、、x"
    EXPECT_EQ(text_find(k, 2, 13, "<x", SRCH_REGEX | SRCH_ATSTART, nullptr), 2);
    EXPECT_EQ(text_find(k, 5, 6, "<x", SRCH_REGEX | SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_find(k, 11, 13, "<x", SRCH_REGEX | SRCH_ATSTART, nullptr), 11);
    text_free(k);
    // The flags a regular expression has no use for are dropped; a pattern that does not
    // compile has no expression and finds nothing.
    SEARCHPAT* sp = text_patnew(t, "a.c", SRCH_REGEX | SRCH_NOWIDTH | SRCH_AND);
    ASSERT_NE(text_patregex(sp), nullptr);
    EXPECT_EQ(text_patflags(sp) & (SRCH_NOWIDTH | SRCH_AND), 0u);
    EXPECT_EQ(text_find(t, 0, 11, sp, SRCH_COMPILED | SRCH_ATSTART, nullptr), 4);
    text_patfree(sp);
    sp = text_patnew(t, "*a", SRCH_REGEX);
    EXPECT_EQ(text_patregex(sp), nullptr);
    EXPECT_EQ(text_find(t, 0, 11, sp, SRCH_COMPILED | SRCH_ATSTART, nullptr), -1);
    text_patfree(sp);
    text_free(t);
}

// Regular expressions forward, from the start and backward over random texts with the gap
// moved about: the answer is that of the same text with its gap at the end. The gap moves to
// line starts, and inside a line of more than 64 KB to a byte before the position, so some
// texts hold such a line and ranges far into it.
TEST_F(SearchTest, RegularExpressionsAgreeWhereverTheGapIs) {
    const char* const patterns[] = {
        "a+", "^a", "b$", "<a", "a>", "\\bb", "\\Bb", "[^a]b", "a.b", "(a|b)+", ".", "\\w+", "\\s", "[\x83\x41-\x83\x93]+",
        "\x83\x41", "a*b", "^[ \t]*[a-z]", "\\n", "b\\na", "(?=b)a", "(?<=a)b", "(a)\\1", "\\d", "[^ ]+$", "^$",
    };
    const uint32_t kinds[] = {0, SRCH_NOCASE, SRCH_BYTES};
    std::mt19937 rng(20261229);
    int found = 0;
    for (int round = 0; round < 48; round++) {
        const bool longline = round % 8 == 7;
        std::string corpus = random_run(rng, longline ? 56000 : 20 + int(rng() % 80));
        for (size_t at = 0; longline && (at = corpus.find("\r\n", at)) != std::string::npos;) corpus.replace(at, 2, "  ");
        if (rng() % 2) corpus += "\na\rb\n";  // lone line feeds and a lone CR
        const int64_t len = int64_t(corpus.size());
        ASSERT_TRUE(!longline || len > 70000);
        HTEXT flat = text_of(corpus), t = text_of(corpus);
        text_movegap(flat, -1);
        std::vector<int64_t> starts;
        auto bd = boundaries(corpus);
        for (int64_t i = 0; i <= len; i++)
            if (bd[size_t(i)]) starts.push_back(i);
        // In a long line: character starts far into it, and ranges of a few hundred bytes.
        const size_t deep = size_t(std::lower_bound(starts.begin(), starts.end(), int64_t(66000)) - starts.begin());
        auto any_start = [&] {
            return longline ? starts[deep + rng() % (starts.size() - deep)] : starts[rng() % starts.size()];
        };
        // The gap goes where moving it from the text's end puts it for the position.
        auto place = [&](int64_t at) {
            text_movegap(t, -1);
            text_movegap(t, text_physpos(t, at));
            return int64_t(t->gapstart);
        };
        for (int q = 0; q < 12; q++) {
            const int64_t site = any_start(), landed = place(site);
            int64_t a = any_start(), b = any_start();
            if (a > b) std::swap(a, b);
            if (longline) b = *std::lower_bound(starts.begin(), starts.end(), std::min(b, a + int64_t(rng() % 400)));
            // Ranges that start or end exactly at the gap.
            if (q % 3 == 1) a = landed, b = std::max(a, b);
            if (q % 3 == 2) b = landed, a = std::min(a, b);
            // A range at the gap gets a pattern that reads the range's context there.
            const char* const at_start[] = {"^.", "^[ \t]*[a-z]", "<.", "\\b\\w", "\\B."};
            const char* const at_end[] = {".$", "b$", "[^ ]+$", "\\w>"};
            const char* pat = q % 3 == 1 ? at_start[rng() % std::size(at_start)]
                              : q % 3 == 2 ? at_end[rng() % std::size(at_end)]
                                           : patterns[rng() % std::size(patterns)];
            const int64_t sites[] = {site, a, b, any_start()};
            for (uint32_t kind : kinds) {
                for (uint32_t dir : {uint32_t(0), uint32_t(SRCH_ATSTART), uint32_t(SRCH_BACKWARD)}) {
                    const uint32_t f = SRCH_REGEX | kind | dir;
                    text_movegap(flat, -1);
                    int64_t wl = 0, want = text_find(flat, a, b, pat, f, &wl);
                    found += want >= 0;
                    for (int64_t at : sites) {
                        const int64_t gs = place(at);
                        int64_t ml = 0, got = text_find(t, a, b, pat, f, &ml);
                        ASSERT_EQ(got, want) << "pattern " << pat << " flags " << std::hex << f << std::dec << " range "
                                             << a << "-" << b << " gap " << gs << " around "
                                             << hex(corpus.substr(size_t(std::max<int64_t>(0, a - 4)), size_t(b - a + 8)))
                                             << " round " << round;
                        if (want >= 0) ASSERT_EQ(ml, wl) << pat << " at " << want << " gap " << gs;
                        ASSERT_EQ(tcontent(t), corpus);
                        ASSERT_TRUE(gap_sound(t));
                    }
                }
            }
        }
        text_free(flat);
        text_free(t);
    }
    EXPECT_GT(found, 300);  // the runs found things to compare
}

// A text whose expression cache is on keeps one expression: the same pattern reuses it,
// another pattern recompiles it in place, one that does not compile leaves none.
TEST_F(SearchTest, TheTextKeepsItsLastExpression) {
    HTEXT t = text_of("aaa bbb AAA");
    t->b32 |= TEXT_REGEXCACHE;
    SEARCHPAT* sp = text_patnew(t, "a+", SRCH_REGEX);
    REGEX* kept = t->regex;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(text_patregex(sp), kept);
    EXPECT_FALSE(sp->state & SPS_OWNRE);
    text_patfree(sp);  // the text's expression stays
    struct Step {
        const char* pattern;
        uint32_t flags;
        int64_t want, len;
    } steps[] = {
        {"a+", SRCH_ATSTART, 0, 3},
        {"a+", SRCH_BACKWARD, 0, 3},             // only the search flags differ
        {"b+", SRCH_ATSTART, 4, 3},              // recompiled in place
        {"a+", SRCH_NOCASE | SRCH_ATSTART, 0, 3},
        {"a+", SRCH_NOCASE | SRCH_BACKWARD, 8, 3},  // the case bit took effect
        {"A", SRCH_BYTES | SRCH_BACKWARD, 10, 1},
    };
    for (const Step& s : steps) {
        int64_t ml = 0;
        EXPECT_EQ(text_find(t, 0, 11, s.pattern, SRCH_REGEX | s.flags, &ml), s.want) << s.pattern;
        EXPECT_EQ(ml, s.len) << s.pattern;
        EXPECT_EQ(t->regex, kept) << s.pattern;
    }
    // A failed recompilation frees it; the next pattern is compiled anew and kept.
    EXPECT_EQ(text_find(t, 0, 11, "a**", SRCH_REGEX | SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(t->regex, nullptr);
    EXPECT_EQ(text_find(t, 0, 11, "b", SRCH_REGEX | SRCH_ATSTART, nullptr), 4);
    EXPECT_NE(t->regex, nullptr);
    // Without the flag a pattern owns an expression of its own.
    t->b32 &= ~TEXT_REGEXCACHE;
    kept = t->regex;
    sp = text_patnew(t, "b", SRCH_REGEX);
    EXPECT_TRUE(sp->state & SPS_OWNRE);
    EXPECT_NE(text_patregex(sp), kept);
    EXPECT_EQ(t->regex, kept);
    text_patfree(sp);
    text_free(t);  // frees the kept expression (the leak check sees it)
}

// Byte mode: every byte is a character for the engine, so a match may start on a trail
// byte and run across a character; case is never folded.
TEST_F(SearchTest, RegularExpressionsInByteMode) {
    HTEXT t = text_of("x\x83\x41y A");  // "xアy A": the trail byte of "ア" is "A"
    struct Case {
        const char* pattern;
        uint32_t flags;
        int64_t want, len;
    } cases[] = {
        {"A", 0, 5, 1},
        {"A", SRCH_BYTES, 2, 1},
        {"x.A", 0, -1, 0},
        {"x.A", SRCH_BYTES, 0, 3},
        {"x.y", 0, 0, 4},
        {"x.y", SRCH_BYTES, -1, 0},
        {"A", SRCH_BYTES | SRCH_BACKWARD, 5, 1},
        {"a", SRCH_NOCASE, 5, 1},
        {"a", SRCH_NOCASE | SRCH_BYTES, -1, 0},
    };
    for (const Case& c : cases) {
        int64_t ml = 0;
        EXPECT_EQ(text_find(t, 0, 6, c.pattern, SRCH_REGEX | SRCH_ATSTART | c.flags, &ml), c.want)
            << c.pattern << " " << std::hex << c.flags;
        if (c.want >= 0) EXPECT_EQ(ml, c.len) << c.pattern;
    }
    SEARCHPAT* sp = text_patnew(t, "A", SRCH_REGEX | SRCH_BYTES | SRCH_NOCASE);
    EXPECT_TRUE(sp->state & SPS_BYTES);
    EXPECT_FALSE(text_patflags(sp) & SRCH_NOCASE);
    text_patfree(sp);
    text_free(t);
}

TEST_F(SearchTest, FindingLeavesTheGapWhereItWas) {
    // A long line split by the gap (as the caret far into it leaves it): searches across the
    // gap find what they found and leave the gap, and the groups of a match point at its bytes.
    std::string line = "head (g1) ";
    while (line.size() < 100000) line += "alpha beta gamma ";
    line += "(g2) tail\n";
    HTEXT t = text_of(line + "next (g3)\n");
    const int64_t n = int64_t(line.size());
    text_movegap(t, text_physpos(t, n - 200));
    ASSERT_GT(t->gapstart, 1000u);
    ASSERT_LT(t->gapstart, uint64_t(n));
    const uint64_t gs = t->gapstart, ge = t->gapend;
    const int64_t split = int64_t(gs);
    struct Case {
        const char* pat;
        uint32_t flags;
        int64_t want;
        const char* group;
    } cases[] = {
        {"\\((g\\d)\\)", SRCH_REGEX, 5, "g1"},
        {"\\((g\\d)\\) tail", SRCH_REGEX, n - 10, "g2"},
        {"\\((g\\d)\\)", SRCH_REGEX | SRCH_BACKWARD, n + 5, "g3"},
        {"tail", 0, n - 5, nullptr},
    };
    for (const Case& c : cases) {
        SEARCHPAT* sp = text_patnew(t, c.pat, c.flags);
        int64_t ml = 0;
        EXPECT_EQ(text_find(t, 0, text_len(t), sp, SRCH_COMPILED | SRCH_ATSTART, &ml), c.want) << c.pat;
        EXPECT_EQ(t->gapstart, gs) << c.pat;
        EXPECT_EQ(t->gapend, ge) << c.pat;
        if (c.group) {
            int64_t len = 0;
            const char* g = re_get_tag(text_patregex(sp), 0, &len, 1);
            EXPECT_EQ(g ? std::string(g, size_t(len)) : "(none)", c.group) << c.pat;
        }
        text_patfree(sp);
    }
    // A match the gap would split takes the gap out of it, as before, and its group is whole.
    const int64_t word = int64_t(line.rfind(' ', size_t(split) - 1)) + 1;
    SEARCHPAT* sp = text_patnew(t, "([a-z]+) [a-z]+", SRCH_REGEX);
    EXPECT_EQ(text_find(t, word, text_len(t), sp, SRCH_COMPILED | SRCH_ATSTART, nullptr), word);
    int64_t len = 0;
    const char* g = re_get_tag(text_patregex(sp), 0, &len, 1);
    EXPECT_EQ(g ? std::string(g, size_t(len)) : "(none)", line.substr(size_t(word), size_t(split - word)));
    text_patfree(sp);
    text_free(t);
}

TEST_F(SearchTest, FindPartsStopsAtTheGap) {
    HTEXT t = text_of("xxab\r\ncdab");
    text_movegap(t, text_physpos(t, 6));
    EXPECT_EQ(text_find(t, 0, 10, "ab\r\ncd", SRCH_ATSTART, nullptr), 2);  // text_find joins the pieces
    text_movegap(t, text_physpos(t, 6));
    EXPECT_EQ(text_findparts(t, 0, 10, "ab\r\ncd", SRCH_ATSTART, nullptr), -1);
    EXPECT_EQ(text_findparts(t, 3, 99, "ab", SRCH_ATSTART, nullptr), 8);
    // Buffer offsets in and out, and the gap stays where it is.
    ASSERT_GT(t->gapend, t->gapstart);
    uint64_t gs = t->gapstart;
    struct Case {
        int64_t from, to;
        uint32_t flags;
        int64_t want;  // logical
    } cases[] = {{3, 10, SRCH_ATSTART, 8}, {7, 10, SRCH_ATSTART, 8}, {6, 10, SRCH_BACKWARD, 8}, {0, 7, SRCH_BACKWARD, 2}};
    for (const Case& c : cases) {
        int64_t got = text_findparts(t, text_physpos(t, c.from), text_physpos(t, c.to), "ab", c.flags | SRCH_PHYS, nullptr);
        EXPECT_EQ(got, text_physpos(t, c.want)) << c.from << "-" << c.to;
        EXPECT_EQ(t->gapstart, gs);
    }
    text_setcur(t, 0);
    EXPECT_EQ(text_findparts(t, text_physpos(t, 3), text_physpos(t, 10), "ab", SRCH_PHYS | SRCH_SETCUR, nullptr),
              text_physpos(t, 8));
    EXPECT_EQ(text_getcur(t), 8);
    text_free(t);
}

TEST_F(SearchTest, HeaderSearch) {
    HTEXT t = text_of("Subject: hello\r\nX-Tag: hello there\r\n\r\nhello body\r\n");
    EXPECT_EQ(text_find(t, 0, 50, "subject:hello", SRCH_HEADER | SRCH_ATSTART, nullptr), 9);
    EXPECT_EQ(text_find(t, 0, 50, "X-Tag: hello", SRCH_HEADER | SRCH_ATSTART, nullptr), 23);
    EXPECT_EQ(text_find(t, 0, 50, "body", SRCH_HEADER | SRCH_ATSTART, nullptr), -1);
    text_free(t);
}

TEST_F(SearchTest, ObjectSearchInTextsWithTheirOwnLineEnds) {
    HTEXT t = text_new();
    t->lfmode = 1;
    std::string body = std::string("112 0 R 12 00 12 0 obj\n<00410062> (") + std::string("\0A\0b", 4) + ")";
    text_insbytes(t, body.data(), static_cast<int64_t>(body.size()));
    int64_t len = text_len(t), ml = 0;
    // A number: an object header or reference, not the tail of a longer number.
    EXPECT_EQ(text_find(t, 0, len, "12", SRCH_SKIPSYM | SRCH_ATSTART, &ml), 14);
    // A word: as itself, as UTF-16 big-endian hex digits, as raw UTF-16 bytes.
    EXPECT_EQ(text_find(t, 0, len, "Ab", SRCH_SKIPSYM | SRCH_ATSTART, &ml), 24);
    EXPECT_EQ(ml, 8);
    EXPECT_EQ(text_find(t, 25, len, "Ab", SRCH_SKIPSYM | SRCH_ATSTART, &ml), 35);
    EXPECT_EQ(ml, 4);
    text_free(t);
}

}  // namespace
