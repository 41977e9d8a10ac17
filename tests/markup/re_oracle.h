// The expression engine against Python's re: random syntax trees rendered twice, once in our
// pattern language (internal code) and once as a Python pattern over the UTF-8 twin of the
// subject, where every difference of meaning is written out (CR LF one character, "." and the
// negated forms also matching empty at the end, our "$", "\b" and word class). The search
// itself is modelled around the oracle: Python answers, for every character start, the match
// our matcher must take there (the longest, or the first with a lazy quantifier); the walk
// forward and backward is then ours, applied to those answers.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace reo {

// The library and the headless platform, set up once for the oracle tests.
void init_core();

// One character of the internal code, as its bytes ("\r\n" is one character).
struct Chr {
    std::string mb;
    uint32_t value() const;      // our value: byte, lead*256+trail, 0x10000+unit, 0x0D0A
    std::string utf8() const;    // the twin, by our own code conversion
    bool ascii() const { return mb.size() == 1 && static_cast<unsigned char>(mb[0]) < 0x80; }
};

struct Member {
    enum Kind { Char, Range, Esc, Hex, HexRange } k;
    Chr a, b;       // Char, Range
    char esc = 0;   // Esc: d D s S w W n t or a non-letter written after "\"
    int x = 0, y = 0;  // Hex, HexRange
};

struct Node {
    enum Kind { Lit, Meta, Anchor, Class, Group, Cat, Alt, Quant, Ref, Empty } k = Empty;
    Chr ch;            // Lit
    std::string meta;  // Meta, Anchor: as written ("." "\\d" "$" "<" "\\b" "^" ...)
    bool neg = false;  // Class
    std::vector<Member> members;
    int look = 0;      // Group: 0 plain, 2 "(?!", 4 "(?=", 3 "(?<!", 5 "(?<="
    int tag = -1;      // Group: its tag; Ref: the tag referred to
    bool dollar = false;  // Ref written "$N"
    std::string q;     // Quant: "*" "*?" "+" "+?" "?" "{}"
    int n = 0, m = 0;  // Quant "{}": bounds as written; m < 0 for '{n,}', m == n for '{n}'
    bool comma = false;
    std::vector<Node> kids;
};

struct Pattern {
    Node root;
    bool caret = false;    // "^" written first
    bool nocase = false;
    int tags = 0;
    std::vector<bool> compared;  // per tag: outside quantifiers and lookarounds
    std::vector<Chr> alphabet;   // characters the pattern is made of, for the subjects
    std::string text;            // as written by hand, when it was
    std::string ours() const;    // the pattern in the internal code
    std::string python() const;  // the Python twin (UTF-8)
    bool anchor() const;         // holds "^", "$", "<" or ">"
    bool lazy() const;           // holds "*?" or "+?"
    bool has_ref() const;         // a back-reference
};

// A random pattern: trees of depth up to 4 over the alphabets of the differential test.
Pattern random_pattern(std::mt19937& rng);
// A pattern of our language read back into a tree (the subset random_pattern writes); false
// with the reason when it holds anything else.
bool parse_pattern(const std::string& ours, bool nocase, Pattern& out, std::string& why);
// A random subject of 0 to max characters over the pattern's alphabet, with line ends,
// Ctrl-Z and three-byte characters.
std::vector<Chr> random_subject(std::mt19937& rng, const Pattern& p, int max = 30);

// What one search found: start and length in bytes (-1 for none) and the compared tags
// (offset, length; -1 for unset).
struct Found {
    int64_t start = -1, len = -1;
    std::vector<std::pair<int64_t, int64_t>> tags;
    std::vector<int> ids;  // the tag number of each entry of tags
    bool operator==(const Found& o) const { return start == o.start && len == o.len && tags == o.tags; }
};
std::string show(const Found& f);
std::string show(const std::string& internal);  // readable UTF-8 with controls escaped

struct Case {
    std::string where;  // seed and row, for the failure message
    Pattern pat;
    std::vector<Chr> subject;
    Found ours_fwd, ours_bwd;  // filled by the caller
    Found want_fwd, want_bwd;  // from the oracle
    std::string oracle_error;
};

// Runs Python once over all cases and fills want_fwd and want_bwd (or oracle_error). False
// with the reason when python3 cannot be run at all.
bool run_oracle(std::vector<Case>& cases, std::string& why);

// What re itself says of a pattern written the same way (its UTF-8 twin, re.search with
// re's own defaults): one line per row, for printing beside our answer.
struct Native {
    std::string pattern, subject;  // internal code
    bool nocase = false;
    std::string answer;
};
bool run_native(std::vector<Native>& rows, std::string& why);

// The subject's bytes.
std::string bytes_of(const std::vector<Chr>& s);

}  // namespace reo
