// The conversion candidates of one reading: the numeric forms of a digit run, the symbol
// family of a symbol, or the dictionary words of a kana reading closed by its hiragana and
// katakana lines.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct WORDSEG;

enum : uint32_t {
    IMEC_NOSORT = 0x4,  // keep the engine's order and duplicates; bare symbol counts
};

// A new candidate list text (the caller frees it), its cursor at the start; null for a null
// reading or one that begins with an ASCII letter. The segment's attr, when not 0, restricts
// the dictionary words to that attribute.
HTEXT ime_candidates(HTEXT t, const char* reading, uint32_t flags, const WORDSEG* seg);
