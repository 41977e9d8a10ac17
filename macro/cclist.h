// The symbol listing: the compiler's declaration parser run over a C-like source in its
// lenient listing mode (no code, sizes 0), its declarations written as a text of sections
// for the source analysis.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct CCSTRUCT;
struct CCSYM;
struct CCTYPE;

// A new listing text of the source's declarations (rewound), or null when the compiler
// lock cannot be taken. The source's cursor is left where it was.
HTEXT cc_list_symbols(HTEXT text);

// ---- its parts ----
// The type's text; options: bit 0 a leading TAB, bit 1 one "*" per pointer level.
std::string cc_list_type(const CCTYPE* type, int options);
// The first typedef name of the global table whose type is the structure; null when none.
CCSYM* cc_find_typedef(const CCSTRUCT* st);
// 1 for the lower-case words that are never listed as variables.
int cc_is_reserved(const char* name);

// ---- what the parser records while listing ----
// The source offset of the last token's start; -1 when the token is not the source's own.
int64_t cc_list_tokpos();
// Gives a new symbol, tag or member (all start with next, name length, source position,
// comment position) its source position and the comment standing before it.
void cc_list_note(void* entry, int64_t srcpos);
// The position of the comment that stands before the declaration being read, 0 when none.
uint64_t cc_comment_pos(int mode);
// Keeps a comment the lexer skipped: its bytes without the comment marks.
void cc_list_comment(const char* p, const char* e);
// The lexer met a token that ends a declaration: a comment before it goes with the next token.
void cc_list_boundary();
// The name of an #include line, listed instead of read.
void cc_list_include(const char* name, int quoted);
// The unresolved-name entry of the name, made when missing; null without memory.
void* cc_unresolved(const char* name, uint32_t len);
const char* cc_unresolved_name(const void* e);
