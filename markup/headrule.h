// Heading rules of a text type: six rules, one per level, each a literal prefix, a regular
// expression, a macro function or the name of a built-in recogniser. The text owns the
// compiled array (headpat); it is built on the first query and freed with the text type.
// Both happen under the text's lock, as do matches: an expression keeps the state of its last
// search, so one may not serve two threads at once.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct REGEX;
struct PCMODULE;
struct HEADRANGE;

// Recogniser bits of a "^" rule that names one.
enum : uint16_t {
    HR_C = 0x1,           // "C関数定義": outline_c_heading, mode 0
    HR_SCENARIO = 0x2,    // "シナリオ": scenario marks
    HR_MSGHDR = 0x4,      // "msghdr": record marker lines
    HR_PHPFUNC = 0x8,     // "PHP関数定義": outline_keyword_heading, mode 0
    HR_PHPCLASS = 0x10,   // "PHPクラス": mode 1
    HR_JS = 0x20,         // "JS関数定義": outline_js_heading
    HR_JAVACLASS = 0x40,  // "Javaクラス": outline_java_class
    HR_JAVAFUNC = 0x80,   // "Java関数定義": outline_c_heading, mode 1
    HR_CSCLASS = 0x100,   // "C#クラス": outline_keyword_heading, mode 2
    HR_CSMETHOD = 0x200,  // with HR_C: "C#メャbド" (no effect of its own)
    HR_OBJC = 0x400,      // with HR_C: "ObjC関数定義", then Objective-C method lines
    HR_SWIFT = 0x800,     // "SwiftFunc": Swift function lines
};

// How a rule matches.
enum : uint8_t { HRS_LITERAL = 0, HRS_MACRO = 1, HRS_REGEX = 2, HRS_NAMED = 3 };

struct HEADRULE {
    char* text;        // the rule as written; null when empty
    uint64_t len;      // its byte length
    REGEX* regex;      // a "^" rule that names no recogniser; null when it did not compile
    uint16_t flags;    // HR_ bits
    uint8_t closing;   // literal rule: the character that ends the title, 0 none
    uint8_t sort;      // HRS_
    PCMODULE* module;  // macro rule: its program, null when not found
    uint32_t function; // and the code offset of its three-argument function
};

// Settings of the text type holding the rules of levels 1 to 6.
constexpr uint32_t HEADRULE_KEY1 = 492180328;

// Builds the six rules from the text type (once: a later call does nothing until the rules are
// freed). 1 when the text has a rule array afterwards.
int outline_compile_rules(HTEXT t);
// Frees the heading rules and the line-style rules, clears headpatok and the flag that headings
// come from the rules, and sets the line-style rules back to "not looked at".
void outline_free_patterns(HTEXT t);
// The rule array of the text (six entries), compiled on first use; null without one.
const HEADRULE* outline_head_rules(HTEXT t);
// The level (1 to 6) of the first rule that matches the paragraph at the physical line start,
// 0 when none; the title into r (may be null), relative to the line start. A literal rule is
// chosen only when no rule of another sort matches at any level.
int outline_rule_level(HTEXT t, int64_t phys, HEADRANGE* r);
// The text of rule n (0 to 5) when the rules are compiled, else null.
const char* outline_headrule_form(HTEXT t, int n);
// Shared by the rule readers: fills r (when given) with a title; 1.
int headrange_fill(HEADRANGE* r, int64_t start, int64_t len, uint8_t kind);
// The length of the character at p[i] within n bytes, and the characters of [p, p + n), a tab
// counting as one.
int64_t headrule_charlen(const char* p, int64_t i, int64_t n);
int64_t headrule_chars(const char* p, int64_t n);
