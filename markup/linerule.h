// Line-style rules of a text type: six rules; a line that matches rule n is drawn in the type's
// style n, and the rule may mark a part of the line. The text owns the compiled array
// (headpat2) and its state (linerules); both change only under the text's lock.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct REGEX;

// What a line-style rule marks in its line (cleared before filling).
struct HEADMATCH {
    uint64_t start;  // from the line start
    uint64_t len;
    uint8_t kind;    // 1 after a literal prefix, 3 a regex match without a tag (the whole
                     // line), 4 a regex tag or a speaker's name, 0 nothing marked
    uint8_t form;    // the dialogue form of a TALK (1) or TALK2 (2) rule, else 0
};

// Rule flags.
enum : uint8_t {
    LR_WHOLE = 0x1,  // a "(...)" rule: the line takes the style, nothing is marked
    LR_TALK = 0x2,   // "`TALK": a speaker, "「" and a line ending with "」"
    LR_TALK2 = 0x4,  // "`TALK2": a speaker, an ideographic space and the speech
};

struct LINERULE {
    char* text;    // the rule as written; null when empty
    uint64_t len;  // its byte length
    REGEX* regex;  // a "^" or "(...)" rule; null when it did not compile
    uint8_t flags; // LR_
};

// State of a text's line-style rules.
enum : uint8_t { LRS_UNSEEN = 0, LRS_NONE = 1, LRS_COMPILED = 2 };

// Settings of the text type holding the six rules.
constexpr uint32_t LINERULE_KEY1 = 2434888;

// Whether the view's text has line-style rules (compiled on first use) or is of kind 21. A
// menu-like view never has them.
int outline_line_rules_ready(HVIEW v);
// Builds the six rules from the text type's settings; the new state.
int outline_compile_line_rules(HTEXT t);
// The rule (1 to 6) that matches the line at the physical line start of the view's text, else
// 0; what it marks into m (may be null).
int outline_view_heading(HVIEW v, int64_t phys, HEADMATCH* m);
// The rule of a line of a kind-21 text from the fenced block that holds it: fence kinds 604 to
// 609 give rules 1 to 6 (the whole line marked); another block kind is answered as it is; 0
// for a fence line itself or a text without fences.
uint32_t outline_fence_rule(HTEXT t, int64_t phys, HEADMATCH* m);
// Frees the rules and sets the state back to "not looked at" (outline_free_patterns).
void outline_free_line_rules(HTEXT t);
