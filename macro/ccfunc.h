// Function declarations and parameter lists, the locals of the function being compiled and
// the parameter-type array.
#pragma once
#include <cstdint>

#include "macro/ccdecl.h"

// At the '(' after a function's name. proto: in, 1 when no body may follow; out, 1 for a
// prototype (its ';' consumed).
int cc_function_decl(int notstatic, int callerclean, CCSTORE* st, int isnew, CCSYM* s, int* proto, CCTYPE* t);
int cc_param_list(CCSYM* s, int isnew, int* proto);
// The list position of a name of the open K&R list, marking it declared; -1 when the list
// has no such name, -2 when it was declared before.
int cc_knr_position(const char* name, uint32_t len);
// A local at the head of the list (frame-relative, the current block level); null without memory.
CCLOCAL* cc_local_new(const CCTYPE* t, const char* name, uint32_t len, int32_t offset);
// Frees the newest locals back to keep (null: all).
void cc_locals_free_to(CCLOCAL* keep);
// Appends the type of fn's parameter i; the first sets fn's value. 0, or 55.
int cc_param_type_add(CCSYM* fn, const CCTYPE* t, int i);
