// The lexer of the macro compiler: the input stack (the source, its includes, macro
// expansions and pre-compiled headers), tokens and the comment skipper above them.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

// The token of a directive or an expansion that failed (reported already): no parser takes
// it, and its value is the error code. The code itself handed on as a token would read as an
// operator or a number (51 is "--", 56 a number) and could make another valid program.
constexpr int CC_TOKEN_FAILED = 78;

// Names of the token codes 0 to 73.
extern const char* const cc_token_names[74];

int cc_lex();
int cc_scan();
// Symbol listing: the end of the source-annotation word at p ("_In_opt_", "__declspec(dllimport)")
// with its parenthesised argument, or null when p holds none.
const char* cc_annotation_end(const char* p, const char* e);
// Pushes the text as the innermost input, taking over the caller's reference; 0 (the text
// released) when it is null or the stack is full.
int cc_open_ph(HTEXT text);
int cc_pop_input();
HTEXT cc_cur_input();
int cc_cur_line();
const char* cc_cur_file();
void cc_emit_int(int32_t v);
