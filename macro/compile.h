// The compiler's state block and its infrastructure: the compiler lock, the state's reset
// and release, the token fetch with its push-back and replay, byte output and alignment.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

int cc_lock();
void cc_unlock();
int cc_init();
void cc_free_state();
// Writes the bucket count and returns the table.
CCHASH* cc_hash_size(CCHASH* h, int* count);

int cc_next_token();
int cc_next_token_flip();
// The parser's one-token push-back; twice without a fetch is an internal error.
void cc_push_back();
void cc_emit_byte(uint8_t b);
uint32_t cc_align(uint32_t size, int alignment);
// The state is inconsistent: a message box "%d,%s" with the line and "compile".
void cc_internal_error(int line);

// Byte output into the segments of the state.
void cc_data_add(const void* p, size_t n);
void cc_data_cut(size_t len);
