// The skip scans of the exact, case and folding matchers, and the character starts told
// from the bytes before a candidate, against the matchers comparing at every position with
// starts stepped from the line start (the reference), over random texts of ASCII, kana,
// kanji, full-width and half-width letters, longer characters and variant selectors, with
// the gap anywhere.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/search.h"
#include "text/searchfold.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "textutil.h"

namespace {

const char* const kPieces[] = {
    "v", "i", "m", "V", "I", "M", "a", "A", "e", " ", "\t", "-", "_", "$", ",", "1", "@", "[", "`", "{",
    "\r\n", "\n", "\r",
    "\x83\x41",  // katakana a: trail byte "A"
    "\x83\x61",  // katakana small ya: trail byte "a"
    "\x83\x76",  // katakana pu: trail byte "v"
    "\x83\x4A", "\x83\x4B",  // katakana ka, ga
    "\x82\xA9", "\x82\xAA",  // hiragana ka, ga
    "\x82\xA0", "\x83\x5C", "\x83\x8B", "\x81\x5B",  // hiragana a, so, ru, the long mark
    "\xB1", "\xB6", "\xDE", "\xB0",  // half-width a, ka, voicing mark, long mark
    "\x82\x60", "\x82\x81", "\x82\x75", "\x82\x96", "\x82\x50",  // full-width A a V v 1
    "\x8A\xBF", "\x88\x9F",  // kanji
    "\x81\x40",  // full-width space
    "\x80\x41\x42",  // a three-byte character
    "\x80\x41\x88", "\xA0\x50\xE0",  // and two ending in a lead-range byte
    "\x88\x9F\xA0\xBC\x70\xA0\xBF\x20",  // a kanji with a variant selector ending below 0x40
    "\x82",  // a lone lead byte
    "\x80", "\xA0",  // lone extended-form leads
    "\x80\x41\x42\xA0\xBC\x70\xA0\xBE\xC0",  // a three-byte character with a selector
    "\x82\x9F", "\x83\x81", "\xE0\xE0", "\x9F\x9F", "\x88\xE0",  // trail bytes in the lead range
};

// Without extended-form pieces (bytes 0x80 and 0xA0) when plain: the scans then tell
// trail bytes from the bytes before them.
std::string random_text(std::mt19937& rng, int n, bool longlines, bool plain) {
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    for (int i = 0; i < n; i++) {
        std::string p = kPieces[pick(rng)];
        if (plain && (p.find('\x80') != std::string::npos || p.find('\xA0') != std::string::npos)) p = "\x83\x41";
        // Long lines: breaks and ASCII are rare, so stepping finds few places to go on from.
        if (longlines && (p[0] & 0x80) == 0 && rng() % 12) p = (rng() & 1) ? "\x83\x41" : "\x82\xA9";
        s += p;
    }
    return s;
}

// Character starts of s by the text's own stepping.
std::vector<int64_t> starts_of(HTEXT t) {
    std::vector<int64_t> v;
    int64_t len = text_len(t);
    for (int64_t q = 0; q < len;) {
        v.push_back(q);
        int k = text_chrlenat(t, text_physpos(t, q));
        q += k > 0 ? k : 1;
    }
    return v;
}

// A pattern: random pieces, or some characters of the text with ASCII case and width
// changed here and there.
std::string random_pattern(std::mt19937& rng, const std::string& text, const std::vector<int64_t>& starts) {
    std::string p;
    if (rng() % 3 == 0 || starts.size() < 2) {
        std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
        for (int i = 1 + static_cast<int>(rng() % 4); i > 0; i--) p += kPieces[pick(rng)];
    } else {
        size_t i = rng() % (starts.size() - 1);
        size_t j = std::min(starts.size() - 1, i + 1 + rng() % 5);
        size_t a = static_cast<size_t>(starts[i]);
        size_t b = j < starts.size() ? static_cast<size_t>(starts[j]) : text.size();
        p = text.substr(a, b - a);
        for (char& c : p)
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && rng() % 3 == 0) c ^= 0x20;
        size_t k = p.find("\x82\x81");  // full-width a to its half-width form
        if (k != std::string::npos && rng() % 2) p.replace(k, 2, "a");
    }
    if (rng() % 12 == 0) p += " " + std::string(kPieces[rng() % 8]);  // a word list
    return p;
}

uint32_t random_flags(std::mt19937& rng) {
    static const uint32_t kinds[] = {SRCH_NOCASE,
                                     SRCH_NOCASE,
                                     SRCH_NOWIDTH,
                                     SRCH_NOWIDTH | SRCH_NOCASE,
                                     SRCH_FUZZY,
                                     SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH,
                                     SRCH_SKIPSYM,
                                     SRCH_SKIPSYM | SRCH_NOCASE | SRCH_NOWIDTH,
                                     0};
    static const uint32_t conds[] = {0, 0, 0, SRCH_WORD, SRCH_LINESTART, SRCH_WHOLE, SRCH_CELL, 2, SRCH_WORD | 1};
    uint32_t f = kinds[rng() % std::size(kinds)] | conds[rng() % std::size(conds)];
    if (rng() % 10 == 0) f |= SRCH_BYTES;
    if (rng() % 10 == 0) f |= SRCH_AND;
    if (rng() % 10 == 0) f |= SRCH_NEAREST;
    return f;
}

struct Found {
    int64_t at, len;
    bool operator==(const Found&) const = default;
};

Found find_once(HTEXT t, int64_t a, int64_t b, const std::string& pat, uint32_t f, bool ref) {
    text_foldscanref(ref);
    int64_t ml = -7;
    int64_t r = text_find(t, a, b, pat.c_str(), f, &ml);
    text_foldscanref(0);
    return {r, r < 0 ? -7 : ml};
}

// Every match one search after another, forward or backward, with one compiled pattern.
std::vector<Found> find_all(HTEXT t, const std::string& pat, uint32_t f, bool back, bool ref) {
    text_foldscanref(ref);
    std::vector<Found> out;
    SEARCHPAT* sp = text_patnew(t, pat.data(), (f & ~SRCH_BACKWARD) | (back ? uint32_t{SRCH_BACKWARD} : 0u) | SRCH_COUNTED,
                                static_cast<int64_t>(pat.size()));
    uint32_t cf = SRCH_COMPILED | (back ? uint32_t{SRCH_BACKWARD} : uint32_t{SRCH_ATSTART});
    int64_t len = text_len(t), ml = 0;
    if (back) {
        for (int64_t to = len, r; (r = text_find(t, 0, to, sp, cf, &ml)) >= 0 && out.size() < 5000; to = r)
            out.push_back({r, ml});
    } else {
        for (int64_t at = 0, r; (r = text_find(t, at, len, sp, cf, &ml)) >= 0 && out.size() < 5000;
             at = r + std::max<int64_t>(ml, 1))
            out.push_back({r, ml});
    }
    text_patfree(sp);
    text_foldscanref(0);
    return out;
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

class SearchFoldTest : public TextTest {};

// Single searches over random ranges, forward, from the start, backward and anchored,
// with the gap at the end, at the range's end and anywhere: the same position and length.
TEST_F(SearchFoldTest, SingleSearchesAgreeWithTheReference) {
    std::mt19937 rng(20261228);
    int compared = 0, found = 0;
    for (int round = 0; round < 60; round++) {
        bool longlines = round % 3 == 2;
        std::string corpus = random_text(rng, longlines ? 3000 : 400, longlines, round % 2 == 1);
        HTEXT t = text_newbigdoc();
        text_insbytes(t, corpus.data(), static_cast<int64_t>(corpus.size()));
        int64_t len = text_len(t);
        std::vector<int64_t> starts = starts_of(t);
        for (int q = 0; q < 40; q++) {
            std::string pat = random_pattern(rng, corpus, starts);
            uint32_t base = random_flags(rng);
            int64_t a = static_cast<int64_t>(rng() % (len + 1)), b = static_cast<int64_t>(rng() % (len + 1));
            if (a > b) std::swap(a, b);
            if (rng() % 3 == 0) a = 0, b = len;
            const int64_t gaps[] = {-1, b, static_cast<int64_t>(rng() % (len + 1))};
            const uint32_t modes[] = {0, SRCH_ATSTART, SRCH_BACKWARD, SRCH_ANCHORED | SRCH_ATSTART};
            for (uint32_t mode : modes) {
                uint32_t f = base | mode;
                for (int64_t gap : gaps) {
                    text_movegap(t, gap < 0 ? -1 : text_physpos(t, gap));
                    Found want = find_once(t, a, b, pat, f, true);
                    // The scans with and without the vector instructions.
                    for (int vector : {1, 0}) {
                        foldscan_vector(vector);
                        text_movegap(t, gap < 0 ? -1 : text_physpos(t, gap));
                        Found got = find_once(t, a, b, pat, f, false);
                        foldscan_vector(1);
                        ASSERT_EQ(got.at, want.at) << "flags " << std::hex << f << std::dec << " range " << a << "-" << b
                                                   << " gap " << gap << " pattern " << hex(pat) << " round " << round
                                                   << " vector " << vector;
                        ASSERT_EQ(got.len, want.len) << "at " << got.at << " pattern " << hex(pat);
                        ASSERT_EQ(tcontent(t), corpus);
                    }
                    compared++;
                    found += want.at >= 0;
                }
            }
        }
        text_free(t);
    }
    // The random cases must find something often, or they show nothing.
    EXPECT_GT(found, compared / 10);
}

// Every match in turn, as a count of the whole text does: the same list both ways.
TEST_F(SearchFoldTest, EveryMatchInTurnAgreesWithTheReference) {
    std::mt19937 rng(1228);
    for (int round = 0; round < 30; round++) {
        bool longlines = round % 3 == 2;
        std::string corpus = random_text(rng, longlines ? 4000 : 1500, longlines, round % 2 == 1);
        HTEXT t = text_newbigdoc();
        text_insbytes(t, corpus.data(), static_cast<int64_t>(corpus.size()));
        std::vector<int64_t> starts = starts_of(t);
        for (int q = 0; q < 12; q++) {
            std::string pat = random_pattern(rng, corpus, starts);
            uint32_t f = random_flags(rng) & ~(SRCH_AND | SRCH_NEAREST);
            text_movegap(t, -1);
            for (bool back : {false, true}) {
                auto want = find_all(t, pat, f, back, true);
                foldscan_vector(round % 2);
                auto got = find_all(t, pat, f, back, false);
                foldscan_vector(1);
                ASSERT_EQ(got.size(), want.size()) << "flags " << std::hex << f << std::dec << " back " << back
                                                   << " pattern " << hex(pat) << " round " << round;
                for (size_t i = 0; i < got.size(); i++)
                    ASSERT_EQ(got[i], want[i]) << "match " << i << " pattern " << hex(pat) << " flags " << std::hex << f;
            }
        }
        text_free(t);
    }
}

// Places where a filter on bytes alone would go wrong: a pattern byte that is the trail
// byte of a character, a variant selector ending in a blank, a lone lead byte before a
// line break, and the last byte of a range.
TEST_F(SearchFoldTest, TrailBytesAndLongCharactersStayOutside) {
    struct Case {
        const char* text;
        const char* pat;
        uint32_t flags;
        int64_t want;  // forward from 0 with SRCH_ATSTART
    };
    const Case cases[] = {
        {"\x83\x41\x83\x41" "a", "A", SRCH_NOCASE, 4},
        {"\x83\x41\x83\x41" "a", "A", SRCH_NOWIDTH | SRCH_NOCASE, 4},
        {"\x83\x76\x83\x41" "VIM", "vim", SRCH_NOCASE, 4},
        {"\x88\x9F\xA0\xBC\x70\xA0\xBF\x20" "A", " A", SRCH_FUZZY, -1},
        {"\x88\x9F\xA0\xBC\x70\xA0\xBF\x41" "A", "A", SRCH_FUZZY, 8},
        {"\x82\r\nab", "ab", SRCH_FUZZY | SRCH_NOCASE, 3},
        {"xx\x82\x60", "a", SRCH_NOWIDTH | SRCH_NOCASE, 2},
        {"xx\x82\x81\x82\x75", "AV", SRCH_NOWIDTH | SRCH_NOCASE, 2},
        {"\x83\x4B\x81\x5B", "\xB6\xB0", SRCH_NOWIDTH, 0},
    };
    for (const Case& c : cases) {
        HTEXT t = text_newbigdoc();
        text_insbytes(t, c.text, static_cast<int64_t>(strlen(c.text)));
        int64_t len = text_len(t);
        std::string pat = c.pat;
        EXPECT_EQ(find_once(t, 0, len, pat, c.flags | SRCH_ATSTART, false).at, c.want) << hex(c.text) << "/" << c.pat;
        EXPECT_EQ(find_once(t, 0, len, pat, c.flags | SRCH_ATSTART, true).at, c.want) << hex(c.text) << "/" << c.pat;
        EXPECT_EQ(find_once(t, 0, len, pat, c.flags | SRCH_BACKWARD, false),
                  find_once(t, 0, len, pat, c.flags | SRCH_BACKWARD, true))
            << hex(c.text) << "/" << c.pat;
        text_free(t);
    }
}

// A word list's other words are looked for in the match's line, and a line this long is
// split by the gap: the range ends at the gap or runs past it.
TEST_F(SearchFoldTest, AWordListInALineSplitByTheGapAgreesWithTheReference) {
    std::string text;
    while (text.size() < 70000) text += "abc ";
    text += "\r\nabc zzz\r\n";
    for (uint32_t kind : {0u, uint32_t{SRCH_NOCASE}, uint32_t{SRCH_NOWIDTH | SRCH_NOCASE}})
        for (uint32_t dir : {uint32_t{SRCH_ATSTART}, uint32_t{SRCH_BACKWARD}})
            for (int64_t after : {0, 40}) {
                Found got[2];
                for (int ref = 0; ref < 2; ref++) {
                    HTEXT t = text_newbigdoc();
                    text_insbytes(t, text.data(), static_cast<int64_t>(text.size()));
                    text_movegap(t, text_physpos(t, 69000));
                    int64_t gs = static_cast<int64_t>(t->gapstart);
                    ASSERT_GT(gs, 60000);  // inside the long line
                    got[ref] = find_once(t, gs - 40, gs + after, "abc yyy", kind | dir | SRCH_AND, ref);
                    EXPECT_EQ(tcontent(t), text);
                    text_free(t);
                }
                EXPECT_EQ(got[0], got[1]) << "kind " << kind << " dir " << dir << " after " << after;
            }
}

}  // namespace
