// The compiler's state block and its infrastructure: the compiler lock, the state's reset
// and release, the token fetch with its push-back and replay, byte output and alignment.
#pragma once
#include <cstddef>
#include <cstdint>

#include "macro/cclink.h"

struct PCMODULE;

// Compiles the text into a module (flags bit 0: without relocation, to be saved); null when
// it fails. A text whose file ends in ".h" is made a pre-compiled header and gives null.
PCMODULE* cc_compile(HTEXT text, int flags);
// The copy of the API header kept between compiles.
void cc_release_api_header();

int cc_lock();
void cc_unlock();
int cc_init();
void cc_free_state();
// Writes the bucket count and returns the table.
CCHASH* cc_hash_size(CCHASH* h, int* count);

int cc_next_token();
int cc_next_token_flip();
// The parser's one-token push-back; twice without a fetch is an internal error.
void cc_unget();
void cc_emit_byte(uint8_t b);
uint32_t cc_align(uint32_t size, int alignment);
// The state is inconsistent: a message box "%d,%s" with the line and "compile".
void cc_internal_error(int line);

// The next source byte past blanks, tabs and line ends, unread; 0 at the end.
char cc_peek_char();
// Code output: a 16-bit operand; an address (frame offsets 146 and 148 take 16 bits within
// ±32,767, the others up to 65,535, else opcode + 1 with 32 bits); a 16-bit operand rewritten in place.
void cc_emit_u16(uint16_t v);
void cc_emit_addr(uint8_t op, int64_t value);
void cc_patch_u16(size_t pos, uint16_t value);

// Byte output into the segments of the state.
void cc_data_add(const void* p, size_t n);
void cc_data_cut(size_t len);
