// The expression engine against Python's re over UTF-8 twins (see re_oracle.h): a table of
// hand-written patterns and seeded random trees, each searched forward and backward over
// random subjects. Environment: RE_DIFF_TREES (3,000) and RE_DIFF_SEED (1) set the trees of a
// run, RE_DIFF_SHOW how many cases are printed, RE_DIFF_TRACE prints every pattern and subject
// before it runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "re_oracle.h"
#include "markup/re.h"
#include "text/text.h"

namespace {

using reo::Case;
using reo::Found;

// Patterns written by hand: the corners of the translation, each over random subjects too.
const char* const HAND[] = {
    "a|ab", "(a|ab)(c|bcd)", "a*", "^a*", "a.", ".*", "[^a]*", "\\D+", "\\W\\S", "x$", "$", "a$|b",
    "<a", "a>", "\\ba", "a\\B", "\\b\\b", "(a)\\1", "(a|b)$1", "(?=a)(a)", "(?!b)(.)", "(?<=a)b",
    "(?<!a)b", "(?<=ab|cd)(.)", "a{2}", "a{0,2}b", "a{2,}", "a{3,1}", "(ab){1,3}", "(a*)(a*)",
    "(a*?)(a*)", "a.*?b", "(a|b)*?c", "\\n", "\\r", "[\\n]", "[\\s]+", "\\s\\S", "\\x41\\xg1",
    "\\101", "[]a]", "[a-]", "[\\x30-\\x35]+", "[\x82\x9f-\x82\xf1]+", "[\x93\xfa-\x96\x7b]",
    "[^\x83\x40-\x83\x96]", "\\\x82\x63+", "[\xb1-\xbf]\\w", "\x81\x40|\\s", "[^\\d\\n]+",
    "(\\w+)\\s(\\w+)", "(\x83\x5c)\x95\x5c", "[\x83\x5c\\]]", "(<\\w*>)", "$\\0610",
};

int env_int(const char* name, int fallback) {
    const char* v = getenv(name);
    return v && *v ? atoi(v) : fallback;
}

// Runs our engine over the case both ways; false when a guard refused a step.
bool search_ours(REGEX* re, Case& c) {
    std::string subj = reo::bytes_of(c.subject);
    bool guarded = false;
    for (int back = 0; back < 2; back++) {
        Found& f = back ? c.ours_bwd : c.ours_fwd;
        f = Found{};
        int64_t len = 0;
        const char* at = re_search(re, subj.data(), static_cast<int64_t>(subj.size()), back ? uint32_t{RE_BACKWARD} : 0u, &len);
        guarded = guarded || re_last_guarded(re) != 0;
        if (!at) continue;
        f.start = at - subj.data();
        f.len = len;
        for (int t = 0; t < c.pat.tags; t++) {
            if (!c.pat.compared[static_cast<size_t>(t)]) continue;
            int64_t tl = 0;
            const char* tp = re_get_tag(re, t, &tl, 1);
            f.ids.push_back(t);
            f.tags.push_back(tp ? std::make_pair(static_cast<int64_t>(tp - subj.data()), tl) : std::make_pair<int64_t, int64_t>(-1, -1));
        }
    }
    return !guarded;
}

std::string describe(const Case& c) {
    return c.where + (c.pat.nocase ? " (ignore case)" : "") + "\n  pattern " + reo::show(c.pat.ours()) + "\n  python  " +
           c.pat.python() + "\n  subject \"" + reo::show(reo::bytes_of(c.subject)) + "\"";
}

TEST(ReDiff, AgainstPythonRe) {
    reo::init_core();
    if (std::system("python3 -c 'import re, json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    const int trees = env_int("RE_DIFF_TREES", 3000);
    const unsigned seed0 = static_cast<unsigned>(env_int("RE_DIFF_SEED", 1));
    const int subjects = 3;
    const bool trace = getenv("RE_DIFF_TRACE") != nullptr;  // each pattern before it runs

    std::vector<Case> cases;
    std::vector<std::string> guarded, failures;
    auto add = [&](reo::Pattern& p, const std::string& where, std::mt19937& rng) {
        if (trace) std::fprintf(stderr, "%s: %s\n", where.c_str(), reo::show(p.ours()).c_str());
        REGEX* re = re_new(p.ours().c_str(), p.nocase ? RE_NOCASE : 0, 0, RE_SMALL);
        if (!re) {
            failures.push_back(where + ": does not compile: " + reo::show(p.ours()));
            return;
        }
        if (re_tag_count(re) != p.tags) failures.push_back(where + ": tag count " + std::to_string(re_tag_count(re)));
        for (int k = 0; k < subjects; k++) {
            Case c;
            c.where = where + " subject " + std::to_string(k);
            c.pat = p;
            c.subject = reo::random_subject(rng, p);
            if (k == 0 && !p.text.empty()) c.subject.clear();
            if (trace) std::fprintf(stderr, "  over \"%s\"\n", reo::show(reo::bytes_of(c.subject)).c_str());
            if (search_ours(re, c))
                cases.push_back(std::move(c));
            else
                guarded.push_back(describe(c));
        }
        re_free(re);
    };
    for (size_t i = 0; i < sizeof HAND / sizeof HAND[0]; i++) {
        for (bool nocase : {false, true}) {
            reo::Pattern p;
            std::string why;
            if (!reo::parse_pattern(HAND[i], nocase, p, why)) {
                failures.push_back(std::string("hand row ") + std::to_string(i) + ": " + why);
                continue;
            }
            std::mt19937 rng(static_cast<unsigned>(i * 2 + nocase));
            add(p, "hand row " + std::to_string(i), rng);
        }
    }
    for (int t = 0; t < trees; t++) {
        std::mt19937 rng(seed0 + static_cast<unsigned>(t));
        reo::Pattern p = reo::random_pattern(rng);
        add(p, "seed " + std::to_string(seed0 + static_cast<unsigned>(t)), rng);
    }

    std::string why;
    ASSERT_TRUE(reo::run_oracle(cases, why)) << why;
    size_t differ = 0;
    for (Case& c : cases) {
        if (!c.oracle_error.empty()) {
            failures.push_back(describe(c) + "\n  oracle: " + c.oracle_error);
            continue;
        }
        if (c.ours_fwd == c.want_fwd && c.ours_bwd == c.want_bwd) continue;
        differ++;
        failures.push_back(describe(c) + "\n  forward  ours " + reo::show(c.ours_fwd) + ", re " + reo::show(c.want_fwd) +
                           "\n  backward ours " + reo::show(c.ours_bwd) + ", re " + reo::show(c.want_bwd));
    }
    std::printf("re_diff: %zu cases compared, %zu differ, %zu listed where a guard fired\n", cases.size(), differ,
                guarded.size());
    const size_t shown = static_cast<size_t>(env_int("RE_DIFF_SHOW", 10));
    for (size_t i = 0; i < guarded.size() && i < shown; i++) std::printf("guarded: %s\n", guarded[i].c_str());
    for (size_t i = 0; i < failures.size() && i < 3 * shown; i++) ADD_FAILURE() << failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures";
}

// The translation itself, on rows whose twin is known: a fault here is the oracle's.
TEST(ReDiff, TwinsOfTheTable) {
    reo::init_core();
    struct Row {
        const char* ours;
        const char* python;
    } rows[] = {
        {"a|b", "a|b"},
        {"(a)\\1", "(a)(?:\\1)"},
        {"a{1,3}", "(?:a)(?:(?:a)|(?:a)(?:a)|)"},
        {"a{2,}", "(?:a)(?:a)"},
        {"(?=x)(a)", "(?=(x))(a)"},
        {"^x", "(?:^|(?<=\\n))x"},
        {"$", "(?=\\r|\\n|\\x1a|\\Z)"},
        {"$\\0611", "(?=\\r|\\n|\\x1a|\\Z)11"},
        {"[a-c]", "(?:[a-c])"},
    };
    for (const Row& r : rows) {
        reo::Pattern p;
        std::string why;
        ASSERT_TRUE(reo::parse_pattern(r.ours, false, p, why)) << r.ours << ": " << why;
        EXPECT_EQ(p.ours(), r.ours);
        EXPECT_EQ(p.python(), r.python) << r.ours;
    }
}

}  // namespace
