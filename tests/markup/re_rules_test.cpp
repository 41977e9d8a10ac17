// Where our expressions mean something else than Python's re, one row each: our answer is
// asserted, re's (the same pattern over the UTF-8 twin, re.search with re's defaults) is
// printed beside it. The differential test translates each of these rules for the oracle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/chr.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "re_oracle.h"
#include "markup/re.h"
#include "text/text.h"

namespace {

constexpr int NONE = -1;     // no match; or the tag unset
constexpr int NOCOMP = -2;   // the pattern does not compile
constexpr int NOTAG = -3;    // the tag is not looked at

struct Row {
    const char* rule;
    const char* pattern;
    const char* subject;
    bool nocase;
    int start, len;          // bytes; start NONE or NOCOMP
    int tag_start, tag_len;  // tag 0, or NOTAG
    int tag = 0;
};


const Row ROWS[] = {
    {"the longest match, whatever the order", "a|ab", "ab", false, 0, 2, NOTAG, 0},
    {"the first path once a quantifier is lazy", "(a|ab)x*?", "ab", false, 0, 1, 0, 1},
    {"an empty match needs an anchor", "a*", "bbb", false, NONE, 0, NOTAG, 0},
    {"\"^\" is an anchor: its empty match counts", "^a*", "bbb", false, 0, 0, NOTAG, 0},
    {"'{n,}' is exactly n", "a{2,}", "aaaa", false, 0, 2, NOTAG, 0},
    {"'a?\?' does not compile", "a??", "a", false, NOCOMP, 0, NOTAG, 0},
    {"'a**' does not compile", "a**", "a", false, NOCOMP, 0, NOTAG, 0},
    {"'(?:' is no group form", "(?:ab)", "ab", false, NOCOMP, 0, NOTAG, 0},
    {"an unmatched \")\" cuts the pattern", "a)b", "ab", false, 0, 1, NOTAG, 0},
    {"\"<\" and \">\" are word-edge assertions", "<ab>", "ab", false, 0, 2, NOTAG, 0},
    {"\"\\b\" holds between two blanks", " \\b ", "  ", false, 0, 2, NOTAG, 0},
    {"\"$1\" is a back-reference", "(a)$1", "aa", false, 0, 2, 0, 1},
    {"\"\\w\" is ASCII with \"$\" and \"_\"", "\\w+", "\x80\x41\x6d$_", false, 3, 2, NOTAG, 0},
    {"\"\\s\" takes the full-width space", "\\s", "\r\x81\x40", false, 1, 2, NOTAG, 0},
    {"\"\\s\" refuses a lone CR", "\\s", "\r", false, NONE, 0, NOTAG, 0},
    {"\".\" refuses Ctrl-Z", ".", "\x1a", false, NONE, 0, NOTAG, 0},
    {"\".\" refuses CR LF", "a.b", "a\r\nb", false, NONE, 0, NOTAG, 0},
    {"\".\" accepts the end", "a.", "xa", false, 1, 1, NOTAG, 0},
    {"\"\\r\\n\" never matches CR LF", "\\r\\n", "\r\n", false, NONE, 0, NOTAG, 0},
    {"\"\\n\" matches CR LF whole", "a\\n", "a\r\n", false, 0, 3, NOTAG, 0},
    {"\"$\" holds before a CR", "a$", "a\rb", false, 0, 1, NOTAG, 0},
    {"\"$\" holds before Ctrl-Z", "a$", "a\x1a", false, 0, 1, NOTAG, 0},
    {"'\\xg1' is \"x\", \"g\", \"1\"", "\\xg1", "xg1", false, 0, 3, NOTAG, 0},
    {"lookaround groups are numbered", "(?=a)(a)\\2", "aa", false, 0, 2, NOTAG, 0},
    {"'(ab)+' over one \"ab\" leaves its tag unset", "(ab)+", "ab", false, 0, 2, NONE, 0},
    {"'(ab)+' spans every repetition", "(ab)+", "abab", false, 0, 4, 0, 4},
    {"back-references compare exact bytes", "(a)\\1", "aA", true, NONE, 0, NOTAG, 0},
    {"a look-behind of any length", "(?<=a.*)x", "abcx", false, 3, 1, NOTAG, 0},
    {"'{n,m}' tries one more copy before none", "(a{0,2})a*", "aaa", true, 0, 3, 0, 1},
    {"a double-byte character is never folded", "\x82\x60", "\x82\x81", true, NONE, 0, NOTAG, 0},
};

// "at S len L", then " tagN=S+L" or " tagN=unset" when the row looks at a tag.
std::string answer(int64_t start, int64_t len, int tag, bool tag_set, int64_t tag_start, int64_t tag_len) {
    std::string s = "at ";
    s += std::to_string(start);
    s += " len ";
    s += std::to_string(len);
    if (tag < 0) return s;
    s += " tag";
    s += std::to_string(tag);
    if (!tag_set) return s += "=unset";
    s += "=";
    s += std::to_string(tag_start);
    s += "+";
    s += std::to_string(tag_len);
    return s;
}

std::string ours_of(const Row& r) {
    REGEX* re = re_new(r.pattern, r.nocase ? RE_NOCASE : 0, 0, 0);
    if (!re) return "does not compile";
    std::string subj = r.subject;
    int64_t len = 0;
    const char* at = re_search(re, subj.data(), static_cast<int64_t>(subj.size()), 0, &len);
    std::string s = "no match";
    if (at) {
        int64_t tl = 0;
        const char* tp = r.tag_start != NOTAG ? re_get_tag(re, r.tag, &tl, 1) : nullptr;
        s = answer(at - subj.data(), len, r.tag_start != NOTAG ? r.tag : -1, tp != nullptr, tp ? tp - subj.data() : 0, tl);
    }
    re_free(re);
    return s;
}

std::string want_of(const Row& r) {
    if (r.start == NOCOMP) return "does not compile";
    if (r.start == NONE) return "no match";
    return answer(r.start, r.len, r.tag_start != NOTAG ? r.tag : -1, r.tag_start != NONE, r.tag_start, r.tag_len);
}

TEST(ReRules, OtherwiseThanPythonRe) {
    reo::init_core();
    std::vector<reo::Native> native;
    for (const Row& r : ROWS) native.push_back({r.pattern, r.subject, r.nocase, ""});
    std::string why;
    bool have_re = std::system("python3 -c 'import re, json' >/dev/null 2>&1") == 0 && reo::run_native(native, why);
    std::printf("%-46s %-14s %-24s %s\n", "rule", "pattern", "ours", "re");
    for (size_t i = 0; i < sizeof ROWS / sizeof ROWS[0]; i++) {
        const Row& r = ROWS[i];
        std::string ours = ours_of(r);
        std::printf("%-46s %-14s %-24s %s\n", r.rule, reo::show(r.pattern).c_str(), ours.c_str(),
                    have_re ? native[i].answer.c_str() : "(python3 missing)");
        EXPECT_EQ(ours, want_of(r)) << r.rule << ": '" << reo::show(r.pattern) << "' over \"" << reo::show(r.subject) << "\"";
    }
}

}  // namespace
