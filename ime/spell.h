// The spelling check: English words looked up in the built-in list "qk://spell.dic" and in an
// optional user list, an ignore list, proposals one edit away, and sorted additions to the user
// list. Invariant of an index: every entry points into its list's buffer, which the index
// holds a reference to; an index whose list has moved or changed since it was built answers
// nothing until it is built again, so a lookup never reads a freed buffer.
#pragma once

// The built-in word list.
inline constexpr const char kSpellList[] = "qk://spell.dic";
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// One indexed line: its length and its first byte in the list.
#pragma pack(push, 1)
struct SPELLENTRY {
    uint8_t len;
    const char* word;
};
#pragma pack(pop)
static_assert(sizeof(SPELLENTRY) == 9);

constexpr int SPELL_CHARS = 61;  // indexes 1-60 of the word characters, 0 for none

struct SPELLSLOT {
    const SPELLENTRY* first;  // null when the slot has no entry
    int32_t count;
};

struct SPELLDIC {
    SPELLSLOT slots[SPELL_CHARS][SPELL_CHARS];  // by the first and the second character
    HTEXT list;                                 // one reference
    HTEXT entries;                              // 9-byte records; the first is all zeros
    const char* base;                           // the list's bytes when it was indexed
    int64_t len;
};

// Messages of the spelling object (TM_QUERY, TM_GETTEXT, TM_SETTEXT identifiers).
enum : uint32_t {
    SPELL_CHECK = 1176295259,    // TM_QUERY: check the argument's word
    SPELL_SUGGEST = 432598370,   // TM_QUERY: proposals for the last word into the argument
    SPELL_ADD = 1097143758,      // TM_QUERY: add to the user list
    SPELL_IGNORE = 556626173,    // TM_QUERY: add to the ignore list
    SPELL_IGNORELIST = 1231910535,
    SPELL_USERLIST = 1302547719,
};

// The index of a word character: A-Z 1-26, a-z 33-58, "'" 59, "-" 60, else 0.
int spell_index(uint8_t c);

// An index over the word list (a reference is taken); null for a null list.
SPELLDIC* spelldic_build(HTEXT list);
void spelldic_free(SPELLDIC* d);
// The word as the list writes it, or null; the first letter is tried lower-cased, then
// upper-cased.
const char* spelldic_find(SPELLDIC* d, const char* word, int64_t len);

// A new spelling object (object kind 1176295259).
HTEXT proof_spell_new();
intptr_t spell_on_message(HTEXT obj, uint32_t msg, uint64_t id, intptr_t arg);
// As spelldic_find on the built-in index, then on the user index.
const char* spell_lookup(HTEXT obj, const char* word, int64_t len);
// A new text of proposals for the word, one per line.
HTEXT spell_suggest(HTEXT obj, const char* word, int64_t len);

// Non-zero when a line of the text equals the first field of the word (a text or a string).
int text_has_line(HTEXT t, const void* word);
