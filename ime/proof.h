// Proofreading: a text checked against a caller's rule list into a finding list. Rules are
// words to be written otherwise (a correct form with its wrong forms, or a regular expression
// with a replacement), sentence and clause patterns, and paragraph length limits.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct REGEX;

// Kind flags of a rule.
enum : uint8_t {
    PROOF_EXACT = 0x01,     // full-width letters and digits are not read as ASCII
    PROOF_REGEX = 0x02,
    PROOF_SENTENCE = 0x04,
    PROOF_CLAUSE = 0x08,
    PROOF_TAGS = 0x10,      // the replacement refers to the expression's groups
    PROOF_NOBOUND = 0x20,   // no word boundaries
};

// Conversions of a rule's suggestion.
enum : uint8_t { PROOF_NARROW = 1, PROOF_WIDEN = 2 };

// Options of proof_match.
enum : int {
    PM_EXACT = 0x1,
    PM_NOCASE = 0x2,
    PM_NOBOUND = 0x4,
};

// One rule; the strings point into the loaded copy of the rule list, each ended by a NUL.
struct PROOFRULE {
    const char* a;  // correct form, replacement or message
    int32_t alen;
    const char* b;  // wrong forms ("|"), the expression, or the length limit
    int32_t blen;
    const char* before;
    int32_t beforelen;
    const char* after;
    int32_t afterlen;
    REGEX* re;
    HTEXT expansion;  // of the last match, or null
    uint8_t kind;
    int32_t limit;  // bytes, 0 for none
    uint8_t conv;
};
static_assert(sizeof(PROOFRULE) == 96);

// The finding list of the text or of its first view's partial selection; null when the user
// held Escape. The rule list is a text or a string.
HTEXT proof_run(HTEXT t, const void* rules);
// The rules of the rule text (made contiguous; its field ends become NULs): a new record text.
HTEXT proof_load_rules(HTEXT text);
void proof_free_rules(HTEXT rules);
// Bytes of the subject matched at its start by the pattern's first alternative, 0 for none;
// ch is the character before the subject. With a null subject, 1 when ch satisfies the
// pattern's first element.
int proof_match(const char* subject, uint32_t ch, const char* pattern, int options);
// The character code at p; without exact width full-width digits and Latin letters read as ASCII.
uint32_t proof_getc(const char* p, int exact);
