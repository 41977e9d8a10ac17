// Romaji and kana: typed Latin letters become half-width katakana (the reading form, one byte
// per kana, voiced and semi-voiced marks as separate bytes), by the built-in table, the [x]
// and [l] settings and the user's rules; widening the reading form to full-width kana; and
// two small character services of the input method.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Bits of the input method's runtime flags (cfg_prefs.imef) read here.
enum : uint32_t {
    IMEF_XMASK = 0x0C,   // bits 2-3: [x] 0 small kana, 1 ﾝ, 2 ｰ
    IMEF_XSHIFT = 2,
    IMEF_LMASK = 0x30,   // bits 4-5: [l] 0 small kana, 1 read as r
    IMEF_LSHIFT = 4,
    IMEF_USERMASK = 0xC0,  // bits 6-7: user rules 0 none, 1 before the table, 2 only
    IMEF_USERSHIFT = 6,
    IMEF_CASE = 0x200,   // bit 9: user rules compare letters exactly
};

// Packing of one conversion step: letters consumed minus 1 in bits 24-25, up to three kana
// bytes in bits 16-23, 8-15 and 0-7 (the nonzero ones, in that order).
constexpr uint32_t ROMA_STEP_USED(uint32_t step) { return ((step >> 24) & 3) + 1; }

// One conversion step for the letters at p (end excluded) by the built-in table and the
// [x]/[l] settings; 0 when they do not (yet) form a syllable.
uint32_t ime_romaji_to_kana(const char* p, const char* end);
// Converts as much of the len letters at p as possible, appending half-width kana to out;
// returns the first letter not converted. pending 1 (typing goes on) leaves a trailing n.
const char* ime_romaji_convert(HTEXT out, const char* p, int64_t len, int pending);
// The compiled user rule list (lines of romaji, TAB, kana, sorted by romaji descending),
// built on first use; null when the user-rule setting is 0. Owned here.
HTEXT ime_roma_rules();
// 1 when a rule's romaji is a prefix of the count letters at s, with the list's cursor left
// on that rule's line; else 0.
int ime_roma_rule_match(HTEXT rules, const char* s, int64_t count);
// Drops the compiled rule list and clears the romaji character marks (settings applied again).
void ime_roma_rules_free();
// Appends the len bytes at s to out with every half-width katakana widened: flag 1 gives
// katakana, else hiragana; flag 2 copies other characters, else they are dropped. Returns
// the number of bytes appended.
int64_t ime_widen_kana(HTEXT out, const char* s, int64_t len, uint32_t flags);
// The character a key code gives on a Japanese keyboard, with or without Shift.
uint32_t ime_key_char(uint32_t key, int shift);
// The Japanese name of a symbol character (its internal code), or null.
const char* ime_symbol_name(uint32_t code);

// ---- Compiling user rules ----
// Appends the romaji side of a rule: each character's one-byte form, letters lowered unless
// IMEF_CASE; marks each ASCII character written. 0 for an empty string or a character with
// no one-byte form (traced), else 1.
int ime_put_romaji_key(HTEXT t, const char* s, int64_t len);
// Appends the kana side of a rule, kana folded to half-width katakana (a few stay as they
// are); 0 for an empty string, else 1.
int ime_put_kana_key(HTEXT t, const char* s, int64_t len);
// 1 when the ASCII character occurs on the romaji side of a compiled user rule.
int ime_roma_char_used(uint32_t code);
