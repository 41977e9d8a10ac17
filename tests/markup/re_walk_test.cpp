// The search's short cuts (a literal prefix found by its bytes, the bytes that may begin a
// match, a failed leading repetition carried to the next starts, backward steps by blocks,
// the end of the backward walk at the longest match) against the plain walk that tries every
// start: the same match, length and tags both ways, over subjects full of what makes a
// character start hard to see (lead bytes, lone lead bytes, three-byte codes, CR LF).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "markup/re.h"
#include "markup/retest.h"

namespace {

class ReWalk : public ReMessages {};

struct Found {
    int64_t at = -1, len = 0, tag_at = -1, tag_len = 0;
    bool operator==(const Found&) const = default;
};

std::vector<Found> walk(REGEX* re, const std::string& s, bool backward, bool plain) {
    re_set_plain_walk(plain);
    std::vector<Found> out;
    const char* base = s.data();
    const char* end = base + s.size();
    const char* from = base;
    const char* to = end;
    for (int k = 0; k < 40; k++) {
        Found f;
        const char* m = backward ? re_search(re, base, to - base, RE_BACKWARD, &f.len)
                                 : re_search(re, from, end - from, from == base ? 0u : uint32_t{RE_NOTBOL}, &f.len);
        if (!m) break;
        f.at = m - base;
        if (const char* t = re_get_tag(re, 0, &f.tag_len, 1)) f.tag_at = t - base;
        out.push_back(f);
        if (backward) {
            if (m == base) break;
            to = m;
        } else {
            from = m + std::max<int64_t>(f.len, 1);
            if (from >= end) break;
        }
    }
    re_set_plain_walk(0);
    return out;
}

const std::vector<std::string> kPieces = {
    "a", "b", "x", " ", "\n", "\r\n", "\r",
    "\x82\xa0", "\x82\xa2", "\x82\xf1",              // あ い ん
    "\x93\xfa", "\x96\x7b", "\x8c\xea",              // 日 本 語
    "\x93", "\x82", "\x9f", "\xe0",                  // lone lead bytes
    "\xa0\x41\x42", "\x80\x93\xfa", "\xa0\n\x41",    // three-byte codes, one over a line feed
    "\xa0\x41", "\x80", "\xa0",                   // codes that take the next piece's bytes
    "\x93\xfa\x96\x7b\x8c\xea",                      // 日本語
};

std::string subject(std::mt19937& rng, size_t pieces, bool leads) {
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
    for (size_t i = 0; i < pieces; i++) {
        if (leads && rng() % 50 == 0) s.append(size_t(rng() % 300), '\x88');  // a run of lead bytes
        s += kPieces[pick(rng)];
    }
    return s;
}

const char* const kPatterns[] = {
    "\x93\xfa(\x96\x7b)\x8c\xea",       // 日(本)語
    "\x93\xfa\x96\x7b",                 // 日本
    "[\x82\x9f-\x82\xf1]+\x8c\xea",     // [ぁ-ん]+語
    "[\x82\x9f-\x82\xf1]*\x8c\xea",     // [ぁ-ん]*語
    "\x82\xa0+",                        // あ+
    "a+b", "a*b", "a+[ab]x", "a+a", "(a|b)+x", "\\w+", "b", "x*$", "ab|\x93\xfa", "(a)\\1", "a.b", "\\<a", "a\\n",
    "\x8c\xea$", "(?<=\x82\xa0)\x82\xa2", "\x82\xa2(?=a)", ".+", "[^a]+b", "\\n", "\x88\x88", "A",
};

TEST_F(ReWalk, ShortCutsFindWhatThePlainWalkFinds) {
    chr_init();
    std::mt19937 rng(121);
    for (uint32_t flags : {0u, uint32_t{RE_BYTES}}) {
        for (const char* pat : kPatterns) {
            REGEX* re = re_new(pat, flags == 0 && pat[0] == 'A' ? RE_NOCASE : 0, flags, 0);
            ASSERT_NE(re, nullptr) << pat;
            for (int round = 0; round < 24; round++) {
                // Long subjects make the engine list the bytes that may begin a match.
                const bool big = round % 6 == 0;
                const std::string s = subject(rng, big ? 1500 : 5 + rng() % 60, big);
                for (bool backward : {false, true}) {
                    const auto fast = walk(re, s, backward, false);
                    const auto plain = walk(re, s, backward, true);
                    ASSERT_EQ(fast.size(), plain.size()) << pat << " backward " << backward << " round " << round;
                    for (size_t i = 0; i < fast.size(); i++) {
                        EXPECT_EQ(fast[i].at, plain[i].at) << pat << " backward " << backward << " #" << i;
                        EXPECT_EQ(fast[i].len, plain[i].len) << pat << " backward " << backward << " #" << i;
                        EXPECT_EQ(fast[i].tag_at, plain[i].tag_at) << pat << " backward " << backward << " #" << i;
                        EXPECT_EQ(fast[i].tag_len, plain[i].tag_len) << pat << " backward " << backward << " #" << i;
                    }
                }
            }
            re_free(re);
        }
    }
}

// A literal whose bytes stand across two characters is no match, whichever way the search
// goes: "日" is 93 FA, and "ぁ" then "日" hold FA 93 FA between them only as a tail and a lead.
TEST_F(ReWalk, LiteralInsideCharactersIsNoMatch) {
    chr_init();
    REGEX* re = re_new("\xfa\x93", 0, 0, 0);  // not a character pair of the text below
    ASSERT_NE(re, nullptr);
    std::string s(5000, 'a');
    s += "\x93\xfa\x93\xfa";  // 日日
    int64_t len = 0;
    EXPECT_EQ(re_search(re, s.data(), int64_t(s.size()), 0, &len), nullptr);
    EXPECT_EQ(re_search(re, s.data(), int64_t(s.size()), RE_BACKWARD, &len), nullptr);
    re_free(re);
    re = re_new("\x93\xfa", 0, 0, 0);
    std::string t = std::string(5000, '\x88') + "\x93\xfa";  // the run of leads pairs up 88 88 ... then 93 FA
    const char* m = re_search(re, t.data(), int64_t(t.size()), RE_BACKWARD, &len);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m - t.data(), 5000);
    t.insert(0, "\x88");  // now 93 is the tail of the last 88
    EXPECT_EQ(re_search(re, t.data(), int64_t(t.size()), RE_BACKWARD, &len), nullptr);
    EXPECT_EQ(re_search(re, t.data(), int64_t(t.size()), 0, &len), nullptr);
    re_free(re);
}

}  // namespace
