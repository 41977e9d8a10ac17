// The expression reader and the expression compiler of the macro compiler, and the operand
// compiler with its postfix operators and handle members.
//
// Neighbours used with these: the one-token push-back is cc_unget, and the code
// emitters cc_emit_byte, cc_emit_u16, cc_emit_addr and cc_patch_u16 are in compile.h; the
// type helpers cc_type_size, cc_type_fresh, cc_type_decay, cc_type_level in cctype.h.
// The last address class, its symbol and the last constant value of an operand are kept in
// the state (cc_state.lastclass, lastsym, lastconst) for the initialiser compiler.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "macro/cclink.h"
#include "macro/compile.h"
#include "macro/cctype.h"

// ---- reader ----
// Reads one expression from the token fetch and compiles it; comma: a ',' outside brackets
// ends it. 0 or a message code; 91 (reported here) gives 0 without reading.
int cc_expr(CCTYPE* t, int comma);
int cc_expr_collect(CCTYPE* t, int comma);
// Discards the value of the expression just compiled (an expression statement): 131, after
// dropping a sign extension that only corrects the value.
void cc_expr_discard();
// Compiles saved tokens first..last from the lowest level, an array decaying to a pointer.
int cc_expr_compile(int first, int last, CCTYPE* t);
// Declaration specifiers without a storage word at the current token: 0 when a type was read.
int cc_type_name(CCTYPE* t);
int cc_type_is_float(const CCTYPE* t);
void cc_type_int(CCTYPE* t);
// Tokens up to one of the code (consumed) or the end: 4 at the end, else 0.
int cc_skip_to(int code);

// ---- compiler (all: 0 or a message code; 94 internally for "no operator of the level") ----
int cc_subexpression(int first, int last, CCTYPE* t);
int cc_expr_from_level(int level, int first, int last, CCTYPE* t);
int cc_expr_level(int level, int first, int last, CCTYPE* t);
int cc_assign_target(int first, int last, CCTYPE* t);
int cc_address_operand(int first, int last, CCTYPE* t);
// The lvalue on the stack becomes its value; 0 or 95 (a double bit-field).
int cc_load(CCTYPE* t);
// The code ends with the load of a structure value (of 1, 2 or 8 bytes its own size, else
// 4): dropping it leaves the structure's address.
bool cc_ends_with_load();
void cc_promote(CCTYPE* t);
uint32_t cc_pointer_step(const CCTYPE* t);
uint32_t cc_element_size(const CCTYPE* t);
// 1 when neither is a double (the caller emits the integer comparison), else 0 or 50.
int cc_float_compare(CCTYPE* left, CCTYPE* right, int op);
// A type name in saved tokens from *index up to last: 0 (index past it), 1 none, or a code.
int cc_try_type_name(CCTYPE* t, int* index, int last);
int cc_precedence(int code);
CCLOCAL* cc_local_find(const char* name, uint32_t len);

void cc_emit_u8(uint8_t v);
void cc_emit_u64(uint64_t v);
// 144 below 65,536, 156 from 2^32 (and for negative values), else 145.
void cc_emit_const(int64_t v);
void cc_append_zeros(std::string& seg, size_t n);
void cc_drop_dim(CCTYPE* t);
void cc_type_double(CCTYPE* t);

// ---- operands ----
// An operand with its postfix operators; target: 1 for an assignment, ++, -- or & target.
int cc_member_access(int first, int last, CCTYPE* t, int target);
int cc_lvalue_operand(int first, int last, CCTYPE* t);
