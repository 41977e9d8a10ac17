// The expression engine's object life, tags, numbering and character stepping, and its
// guards: nesting on a thread's stack, the step budget, the loop cut, and the cost of
// pathological patterns counted in steps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "host/thr.h"
#include "markup/re.h"
#include "markup/retest.h"

namespace {

class ReEngine : public ReMessages {};

struct Found {
    int64_t at = -1, len = 0;
};
Found find(REGEX* re, const std::string& s, uint32_t flags = 0) {
    Found f;
    const char* m = re_search(re, s.data(), int64_t(s.size()), flags, &f.len);
    if (m) f.at = m - s.data();
    return f;
}

TEST_F(ReEngine, LifeOfAnExpression) {
    EXPECT_EQ(re_new("a**", 0, 0, 0), nullptr);
    EXPECT_EQ(re_new(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(re_copy(nullptr, 0), nullptr);
    EXPECT_EQ(re_update(nullptr, "a", 0, 0), 0);
    re_free(nullptr);

    REGEX* re = re_new("ab", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(find(re, "xab").at, 1);
    // Same bytes and bits: the flags word changes, the program stays.
    EXPECT_EQ(re_update(re, "ab", 0, 0x2000), 1);
    EXPECT_EQ(find(re, "xab").at, 1);
    // Case folding is part of the program.
    EXPECT_EQ(find(re, "AB").at, -1);
    EXPECT_EQ(re_update(re, "ab", RE_NOCASE, 0), 1);
    EXPECT_EQ(find(re, "AB").at, 0);
    // A failed recompilation matches nothing until the next good one, also when asked again.
    msgs.clear();
    EXPECT_EQ(re_update(re, "(?:x)", 0, 0), 0);
    EXPECT_EQ(msgs.size(), 1u);
    EXPECT_EQ(find(re, "(?:x)x").at, -1);
    EXPECT_EQ(re_update(re, "(?:x)", 0, 0), 0);
    EXPECT_EQ(find(re, "x").at, -1);
    EXPECT_EQ(re_update(re, "x+", 0, 0), 1);
    EXPECT_EQ(re_update(re, nullptr, 0, 0), 0);
    EXPECT_EQ(find(re, "x").at, -1);
    EXPECT_EQ(re_update(re, "x+", 0, 0), 1);
    EXPECT_EQ(find(re, "axx").len, 2);

    REGEX* c = re_copy(re, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(find(c, "axx").len, 2);
    re_free(c);
    re_free(re);

    // Byte mode: a lead byte stands alone.
    re = re_new("\x82", 0, RE_BYTES, 0);
    EXPECT_EQ(find(re, "\x82\xA0").at, 0);
    re_free(re);
}

TEST_F(ReEngine, ThreeByteCharacters) {
    // U+00E9 in the internal code: a three-byte form whose tail bytes are "Am".
    const std::string e = "\x80\x41\x6D";
    REGEX* re = re_new(e.c_str(), 0, 0, 0);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(find(re, "x" + e).at, 1);
    EXPECT_EQ(find(re, "x" + e).len, 3);
    re_free(re);
    re = re_new("Am", RE_NOCASE, 0, 0);
    EXPECT_EQ(find(re, e).at, -1);  // tail bytes are no characters of their own
    EXPECT_EQ(find(re, e + "am").at, 3);
    re_free(re);
    re = re_new(".", 0, 0, 0);
    EXPECT_EQ(find(re, e).len, 3);
    EXPECT_EQ(find(re, "\x80\x41", RE_BACKWARD).at, 1);  // a form cut by the range end reads as bytes
    re_free(re);
    re = re_new(("[" + e + "]").c_str(), 0, 0, 0);
    EXPECT_EQ(find(re, "Am" + e).at, 2);
    re_free(re);
}

TEST_F(ReEngine, TagsAndAnchors) {
    REGEX* re = re_new("(a+)(b)?c", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re_tag_count(re), 2);
    std::string s = "xaac";
    EXPECT_EQ(find(re, s).at, 1);
    int64_t len = 0;
    EXPECT_STREQ(re_get_tag(re, 0, &len, 0), "aa");
    EXPECT_EQ(len, 2);
    EXPECT_EQ(re_get_tag(re, 0, &len, 1), s.data() + 1);
    EXPECT_EQ(re_get_tag(re, 1, &len, 0), nullptr);
    EXPECT_EQ(re_get_tag(re, RE_LASTTAG, &len, 0), nullptr);
    EXPECT_EQ(re_get_tag(re, 2, &len, 0), nullptr);
    EXPECT_EQ(find(re, "aabc").at, 0);
    EXPECT_STREQ(re_get_tag(re, RE_LASTTAG, &len, 0), "b");
    EXPECT_EQ(re_anchored(re), 0);
    EXPECT_EQ(find(re, "zzz").at, -1);
    EXPECT_EQ(re_get_tag(re, 0, &len, 0), nullptr);  // a failed search leaves no tags
    re_free(re);

    re = re_new("^a", 0, 0, 0);
    EXPECT_EQ(find(re, "b\na").at, 2);
    EXPECT_EQ(re_anchored(re), 1);
    EXPECT_EQ(re_tag_count(re), 0);
    EXPECT_EQ(re_get_tag(re, RE_LASTTAG, &len, 0), nullptr);
    re_free(re);
    EXPECT_EQ(re_tag_count(nullptr), 0);
    EXPECT_EQ(re_anchored(nullptr), 0);
}

TEST_F(ReEngine, Numbering) {
    REGEX* re = re_new("a", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    re_number_reset(re);
    EXPECT_EQ(re_number_next(re, "{I=10,D=5,%03d}"), 10);
    EXPECT_STREQ(re_number_format(re), "%03d");
    EXPECT_EQ(re_number_next(re, "{I=99}"), 15);  // no restart: the spec is not read again
    EXPECT_EQ(re_number_next(re, nullptr), 20);
    char buf[32];
    re_number_print(re, 20, buf, sizeof buf);
    EXPECT_STREQ(buf, "020");
    // Recompiling keeps the count.
    EXPECT_EQ(re_update(re, "b", 0, 0), 1);
    EXPECT_EQ(re_number_next(re, nullptr), 25);

    struct Case {
        const char* spec;
        int first, second;
        const char* format;
        std::string printed;  // 42 in that format
    };
    const Case cases[] = {
        {"", 1, 2, "%d", "42"},
        {"{i=-3,d=-2}", -3, -5, "%d", "42"},
        {"{D=0}", 1, 1, "%d", "42"},
        {"{%5d,I=7}", 7, 8, "%5d", "   42"},
        {"{%-+ 0#2.2d}", 1, 2, "%-+ 0#2.2d", "+42"},
        {"{%%%d}", 1, 2, "%%%d", "%42"},
        {"{%.99d}", 1, 2, "%.99d", std::string(97, '0') + "42"},
        // Letters other than "d" are blanked and the format kept as it stands; printing takes
        // "%d" for what is no single sound conversion.
        {"{%x}", 1, 2, "% ", "42"},
        {"{%d No}", 1, 2, "%d   ", "42   "},
        {"{%*d}", 1, 2, "%*d", "42"},
        {"{%d%d}", 1, 2, "%d%d", "42"},
        {"{%.999d}", 1, 2, "%.999d", "42"},
        {"{%123d}", 1, 2, "%123d", "42"},
        {"{%%}", 1, 2, "%%", "42"},
        {"{%n}", 1, 2, "% ", "42"},
        {"{%s%s%s%s%s%s%s%s%s%s}", 1, 2, "% % % % % % % % % %", "42"},  // cut at 19 bytes
        {"{I=5;D=9}", 5, 6, "%d", "42"},  // reading stops where neither "," nor "}" follows
    };
    char out[128];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        re_number_reset(re);
        EXPECT_EQ(re_number_next(re, c.spec), c.first);
        EXPECT_EQ(re_number_next(re, c.spec), c.second);
        EXPECT_STREQ(re_number_format(re), c.format);
        EXPECT_EQ(re_number_print(re, 42, out, sizeof out), int(c.printed.size()));
        EXPECT_EQ(std::string(out), c.printed);
    }
    re_free(re);
    EXPECT_EQ(re_number_next(nullptr, "{I=3}"), 0);
    EXPECT_EQ(re_number_format(nullptr), nullptr);
}

// The character before p by stepping from the range start, the plain model.
const char* model_prev(const char* p, const char* lo, const char* end) {
    if (p <= lo) return nullptr;
    const char* line = lo;
    const char* q = p - 1;
    if (*q == '\n') q--;
    for (const char* i = q; i >= lo && q >= lo; i--)
        if (*i == '\n') {
            line = i + 1;
            break;
        }
    const char* x = line;
    for (;;) {
        int n = re_char_len(x, end, 0);
        if (x + n >= p) return x;
        x += n;
    }
}

std::string hex(const std::string& s) {
    std::string h;
    char b[4];
    for (unsigned char c : s) snprintf(b, sizeof b, "%02X ", c), h += b;
    return h;
}

std::string random_text(std::mt19937& rng, size_t n) {
    static const char* const pieces[] = {"a", "b", "\n", "\r\n", "\r", "\x82\xA0", "\x8C\xEA", "\x80\x41\x6D",
                                         "\x81", "\xB1", "\x1a", " ", "\x81\n", "\x93\xFA"};
    std::string s;
    while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

TEST_F(ReEngine, StepsBackOverBrokenText) {
    std::mt19937 rng(54);
    for (int round = 0; round < 200; round++) {
        std::string s = random_text(rng, 40);
        const char* lo = s.data();
        const char* end = lo + s.size();
        for (const char* p = lo; p <= end; p++) ASSERT_EQ(re_prev_char(p, lo, end, 0), model_prev(p, lo, end));
    }
}

// Backward search finds the match nearest the end and then its leftmost start: the model
// tries each start of the walk back alone.
TEST_F(ReEngine, BackwardAgreesWithForwardStarts) {
    std::mt19937 rng(7);
    const char* const pats[] = {"a+", "b", "\x8C\xEA", "a|b\x82\xA0", ".", "\\n", "[^a]b", "(a)\\1"};
    for (const char* pat : pats) {
        REGEX* re = re_new(pat, 0, 0, 0);
        ASSERT_NE(re, nullptr);
        for (int round = 0; round < 100; round++) {
            std::string s = random_text(rng, 1 + rng() % 60);
            SCOPED_TRACE(hex(pat) + "over " + hex(s));
            const char* lo = s.data();
            const char* end = lo + s.size();
            // The starts the walk back visits: each the character before the last, found
            // from its line start (broken text may step otherwise forward).
            std::vector<const char*> starts;
            for (const char* p = re_prev_char(end, lo, end, 0); p; p = re_prev_char(p, lo, end, 0))
                starts.insert(starts.begin(), p);
            // Walking back as the search does: from each start, the match anchored there.
            int64_t want_at = -1, want_len = 0;
            const char* want_end = nullptr;
            for (size_t i = starts.size(); i-- > 0;) {
                int64_t ml = 0;
                const char* m = re_search(re, starts[i], end - starts[i], uint32_t(RE_ANCHORED) | (starts[i] == lo ? 0u : uint32_t(RE_NOTBOL)), &ml);
                if (!m || ml == 0) continue;
                if (want_end && m + ml != want_end) break;
                want_end = m + ml;
                want_at = m - lo;
                want_len = ml;
            }
            Found f = find(re, s, RE_BACKWARD);
            EXPECT_EQ(f.at, want_at);
            EXPECT_EQ(f.len, want_len);
        }
        re_free(re);
    }
}

// Backward over one long line stays linear: the character before each start is found from
// kept character starts (the same answers as stepping from the line start).
TEST_F(ReEngine, BackwardOverOneLongLine) {
    std::string s;
    for (int i = 0; i < 200000; i++) s += (i % 3) ? "\x82\xA0" : "a";
    s += "a\x82\xA0\x82\xA0\x8C\xEA";
    REGEX* re = re_new("a\x82\xA0\x82\xA0\x8C\xEA", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    Found f = find(re, s, RE_BACKWARD);
    EXPECT_EQ(f.at, int64_t(s.size()) - 7);
    re_free(re);
    re = re_new("x", 0, 0, 0);
    EXPECT_EQ(find(re, s, RE_BACKWARD).at, -1);
    re_free(re);
}

struct ThreadRun {
    const char* pattern;
    std::string subject;
    Found found;
    int guarded = 0;
};

void* run_deep(void* arg) {
    auto* t = static_cast<ThreadRun*>(arg);
    REGEX* re = re_new(t->pattern, 0, 0, 0);
    if (!re) return nullptr;
    t->found = find(re, t->subject);
    t->guarded = re_last_guarded(re);
    re_free(re);
    return nullptr;
}

// Each "x" nests two steps: the first starts give up at the depth guard with the stack
// message, the first match is where at most 1,499 remain, and the thread's stack holds.
TEST_F(ReEngine, DeepNestingOnAThread) {
    ThreadRun t;
    t.pattern = "x*";
    t.subject.assign(2000, 'x');
    uint64_t fires = re_guard_fires();
    HTHREAD h = thr_create(run_deep, &t);
    ASSERT_TRUE(h);
    pthread_join(h, nullptr);
    EXPECT_EQ(t.found.at, 501);
    EXPECT_EQ(t.found.len, 1499);
    EXPECT_TRUE(t.guarded);
    EXPECT_GT(re_guard_fires(), fires);
    ASSERT_FALSE(msgs.empty());
    for (const std::string& m : msgs) EXPECT_EQ(m, retest_message("stack"));

    // The rarer transitions nest frames of their own: tag marks, lookaround, back-references.
    for (const char* pat : {"(x)*", "((?=x)x)*", "(x)(?<=x)(\\1)*"}) {
        SCOPED_TRACE(pat);
        ThreadRun u;
        u.pattern = pat;
        u.subject.assign(3000, 'x');
        HTHREAD k = thr_create(run_deep, &u);
        ASSERT_TRUE(k);
        pthread_join(k, nullptr);
        EXPECT_GT(u.found.at, 0);
        EXPECT_TRUE(u.guarded);
    }

    // With the small budget the same refusal is silent.
    msgs.clear();
    REGEX* re = re_new("x*", 0, 0, RE_SMALL);
    EXPECT_EQ(find(re, t.subject).at, 501);
    EXPECT_TRUE(msgs.empty());
    re_free(re);
}

TEST_F(ReEngine, LoopOfEmptyStepsIsCut) {
    for (const char* pat : {"(a*)*", "(a*)*b", "((a?)*)*", "(|a)*x", "(a*|b*)*c"}) {
        SCOPED_TRACE(pat);
        REGEX* re = re_new(pat, 0, 0, 0);
        ASSERT_NE(re, nullptr);
        find(re, "b");
        EXPECT_FALSE(re_last_guarded(re));
        EXPECT_LT(re_last_steps(re), 1000u);
        re_free(re);
    }
}

TEST_F(ReEngine, BudgetGivesUpOneStartWithOneMessage) {
    REGEX* re = re_new("(a|a)*b", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    std::string s(40, 'a');
    s += "!";
    EXPECT_EQ(find(re, s).at, -1);
    EXPECT_TRUE(re_last_guarded(re));
    EXPECT_LE(re_last_max_attempt(re), 1000001u);
    // Once per start that ran out, never more.
    EXPECT_FALSE(msgs.empty());
    for (const std::string& m : msgs) EXPECT_EQ(m, retest_message("budget"));
    size_t full = msgs.size();
    EXPECT_LE(full, s.size());
    re_free(re);

    msgs.clear();
    re = re_new("(a|a)*b", 0, 0, RE_SMALL);
    EXPECT_EQ(find(re, s).at, -1);
    EXPECT_LE(re_last_max_attempt(re), 100001u);
    EXPECT_GE(msgs.size(), full);
    re_free(re);
}

// Pathological patterns over runs of letters ending in "!": no start costs more than one
// budget, and doubling the subject at most about doubles the steps once starts run into the
// budget. Where the cut of loops without progress leaves a start far below its budget, the
// cost may grow with the square of the run but stays under a quarter of that line.
TEST_F(ReEngine, PathologicalPatternsStayBounded) {
    const char* const pats[] = {"(a*)*b", "(a|a)*b", "(a|aa)*c", "(x+x+)+y", "(\\w+\\s?)*$", "(a*)*\\1"};
    for (const char* pat : pats) {
        uint64_t prev = 0;
        for (int n : {30, 200, 400}) {
            SCOPED_TRACE(std::string(pat) + " over " + std::to_string(n));
            char letter = strchr(pat, 'x') ? 'x' : 'a';
            std::string s(size_t(n), letter);
            s += "!";
            REGEX* re = re_new(pat, 0, 0, RE_SMALL);
            ASSERT_NE(re, nullptr);
            find(re, s);
            uint64_t steps = re_last_steps(re);
            EXPECT_LE(re_last_max_attempt(re), 100001u);
            uint64_t line = uint64_t(n + 1) * 100000u;
            if (prev && n == 400 && steps > line / 4) {
                EXPECT_LE(steps, prev * 2 + prev / 4);
            }
            prev = steps;
            re_free(re);
        }
    }
}

// A look-behind costs work in proportion to the text: the rest of the pattern is tried first
// and a body of bounded length looks back no further than that length. So the work over 2N
// characters is about twice that over N, and a match far into a long text is still found.
TEST_F(ReEngine, LookBehindWorkGrowsLinearly) {
    const std::string jp = "\x93\xFA\x96\x7B";  // 日本
    struct Case {
        const char* pat;
        std::string fill, tail;
        int64_t at_tail, len;  // the match, from the start of the tail
    } cases[] = {
        {"(?<=b)c", "a", "bc", 1, 1},
        {"(?<=b)c", "ac", "bc", 1, 1},  // the rest matches at every other character
        {"(?<=\x93\xFA\x96\x7B)\x8C\xEA", "\x8C\xEA", jp + "\x8C\xEA", 4, 2},
        {"(?<!a)c", "a", "bc", 1, 1},
        {"(?<=\x93\xFA\x96\x7B)\x8C\xEA", "\x82\xA0", jp + "\x8C\xEA", 4, 2},  // (?<=日本)語 in あ...
        {"(?<=b\\w*)c", "a", "bc", 1, 1},   // a body of no bound
        {"x(?<=ax)y", "z", "axy", 1, 2},
        {"(?<=[ab]{2})c", "a ", "bbc", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pat);
        REGEX* re = re_new(c.pat, 0, 0, 0);
        ASSERT_NE(re, nullptr);
        uint64_t steps[2] = {};
        for (int k = 0; k < 2; k++) {
            std::string s;
            while (s.size() < size_t(4000 << k)) s += c.fill;
            const int64_t base = int64_t(s.size());
            s += c.tail;
            Found f = find(re, s);
            EXPECT_EQ(f.at, base + c.at_tail);
            EXPECT_EQ(f.len, c.len);
            steps[k] = re_last_steps(re);
        }
        EXPECT_LE(steps[1], steps[0] * 5 / 2) << steps[0] << " then " << steps[1];
        std::string s;
        while (s.size() < 1500000) s += c.fill;
        const int64_t base = int64_t(s.size());
        s += c.tail;
        EXPECT_EQ(find(re, s).at, base + c.at_tail);
        EXPECT_FALSE(re_last_guarded(re));
        re_free(re);
    }
    EXPECT_TRUE(msgs.empty());
}

// Random patterns of the language's pieces over random text, in every mode: whatever
// compiles searches without fault, and what it reports lies inside the range.
TEST_F(ReEngine, RandomPatternsNeverFault) {
    static const char* const atoms[] = {"a", "b", ".", "\\w", "\\s", "\\d", "\\n", "\\b", "\\B", "^", "$", "<", ">",
                                        "[a-c]", "[^a]", "[\\d\\x41-\\x43]", "\x82\xA0", "\x80\x41\x6D", "(", ")",
                                        "(?=", "(?!", "(?<=", "(?<!", "|", "*", "+", "?", "*?", "+?", "{1,3}",
                                        "{2}", "\\1", "$2", "\\x4", "[", "\\", "{", "\\101"};
    std::mt19937 rng(5454);
    size_t compiled = 0;
    for (int round = 0; round < 3000; round++) {
        std::string pat;
        int n = 1 + int(rng() % 10);
        for (int i = 0; i < n; i++) pat += atoms[rng() % (sizeof atoms / sizeof *atoms)];
        uint32_t opt = (rng() & 1) ? RE_NOCASE : 0, cf = (rng() % 4 == 0) ? RE_BYTES : 0;
        REGEX* re = re_new(pat.c_str(), opt, cf, rng() & 1);
        if (!re) continue;
        compiled++;
        std::string s = random_text(rng, rng() % 30);
        for (uint32_t flags : {0u, 0x100u, 0x1u | 0x4u, 0x2u | 0x400u}) {
            SCOPED_TRACE(hex(pat) + "over " + hex(s));
            int64_t ml = -1;
            const char* m = re_search(re, s.data(), int64_t(s.size()), flags, &ml);
            if (!m) {
                EXPECT_EQ(ml, 0);
                continue;
            }
            ASSERT_GE(m, s.data());
            ASSERT_LE(m + ml, s.data() + s.size());
            ASSERT_GE(ml, 0);
            for (int t = 0; t < re_tag_count(re); t++) {
                int64_t tl = 0;
                const char* at = re_get_tag(re, t, &tl, 1);
                if (!at) continue;
                EXPECT_GE(at, s.data());
                EXPECT_LE(at + tl, s.data() + s.size());
                EXPECT_EQ(std::string(re_get_tag(re, t, nullptr, 0)), std::string(at, size_t(tl)));
            }
        }
        re_free(re);
    }
    EXPECT_GT(compiled, 500u);
}

}  // namespace
