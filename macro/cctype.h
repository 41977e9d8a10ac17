// Type descriptors of the macro compiler: the base descriptors, sizes and pointer levels,
// decay, and the rule that decides whether a value may go where a type is expected.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

// A signed 32-bit int: kind 1, width and size 4.
CCTYPE cc_type_fresh();
// '*' levels, plus one for any dimensions and one for the further indirection flag.
int cc_type_level(const CCTYPE* t);
// Rounding of cc_type_size.
enum { CC_SIZE_EXACT = 0, CC_SIZE_EVEN = 2, CC_SIZE_4 = 4, CC_SIZE_8 = 8 };
// 8 for a pointer, else the size field, times every dimension, rounded as asked; 0 in a
// symbol listing. UINT32_MAX when the size does not fit.
uint32_t cc_type_size(const CCTYPE* t, int round = CC_SIZE_EXACT);
// An array becomes a pointer to its element.
void cc_type_decay(CCTYPE* t);
// A named variable's descriptor as an expression sees it: 1 when it becomes an address still
// to be loaded (one level more, the lvalue flag set), 0 when it stays its own address.
int cc_type_ref(CCTYPE* t);
CCTYPE cc_type_charptr();
// The result of a handle of the kind (view, window or text): width and size 4, one level.
CCTYPE cc_type_handle(uint8_t kind);
CCTYPE cc_type_of_property(uint32_t code);

// 1 when the value may be stored into or passed as the target; may warn 50.
int cc_type_compatible(const CCTYPE* target, const CCTYPE* value);
// A repeated declaration: compatible, and integers of the same kind and width.
int cc_types_match(const CCTYPE* a, const CCTYPE* b);
