// The preprocessor of the macro compiler: directives, conditionals, macro definition and
// expansion, predefined names and pragmas, between the lexer and the token fetch.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

int cc_preprocess();
int cc_define(const CCTOKEN* name, const char* body, uint32_t len);
void cc_predefine(int reset);
void cc_predefine_one(const char* name, const char* value);
void cc_pragma_set(int kind, int value);
CCCOND* cc_cond_push();
// The macro of the name, or null (undefined names have length 0 and are never found).
CCMACRO* cc_find_macro(const char* name, uint32_t len);
// Compiles a constant expression into the code, then a pop (a float result made an int
// and 132 with the flag); in line mode it ends at the line end.
int cc_if_expr(int floatflag);
// Runs the code from the position through the compile-time evaluator; nonzero on success.
int cc_eval_const(uint32_t pos, int64_t* result, int allow);
