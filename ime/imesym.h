// Candidates of a single typed symbol: the symbol's family of variants, ranked by how often the
// texts sharing the dictionary chain use each, the closing partner of the last open bracket of
// the line first; and the "hit:" word of a list line.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new list text of the family of the character at ch, its cursor at the start, or null when
// the character has none. nocount is the conversion's flag 4: the hits are the bare usage
// counts and "{" is not preferred as "｛".
HTEXT ime_symbol_candidates(HTEXT t, const char* ch, int nocount);
// Appends a TAB, the character and a line end for every character of s.
void ana_list_chars(HTEXT list, const char* s);
// Sets the "hit:" value of the current line (inserted at its start when missing); with inc the
// old value plus 1, unless that passes 99. A negative value changes nothing.
void ime_set_hit(HTEXT list, int value, int inc);
// The current line's "hit:" value, 0 when it has none.
int ime_get_hit(HTEXT list);
