// The symbol listing: the compiler's declaration parser run over a C-like source in its
// lenient listing mode (no code, sizes 0), its declarations written as a text of sections
// for the source analysis.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct CCHASH;
struct CCSYM;
struct CCTYPE;
struct CCSTRUCT;

// A new listing text of the source's declarations (rewound), or null when the compiler
// lock cannot be taken. The source's cursor is left where it was.
HTEXT cc_list_symbols(HTEXT text);

// ---- its parts ----
void cc_list_macros(HTEXT out, CCHASH* macros, uint32_t section);
void cc_list_structs(HTEXT out, CCHASH* tags);
void cc_list_globals(HTEXT out, CCHASH* globals);
// The fourth field "//adr:%d" and the comment, when the entry has a position.
void cc_list_pos(HTEXT out, uint32_t srcpos, uint32_t commentpos);
void cc_list_members(HTEXT out, CCSTRUCT* st);
void cc_list_signature(HTEXT out, CCSYM* fn);
// options: bit 0 a leading TAB, bit 1 the stars (stars: the declared name's own count).
void cc_list_type(HTEXT out, const CCTYPE* type, int options, int stars = 0);
// Writes "." and the identifier's name, a line end and the text to out, when the text is
// not empty; frees the text.
void cc_list_section(HTEXT out, HTEXT text, uint32_t id);
CCSYM* cc_find_typedef(const CCSTRUCT* st);
int cc_is_reserved(const char* name);
