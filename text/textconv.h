// The conversions of base/codeconv.h that give or change texts.
#pragma once
#include <cstdint>

#include "base/codeconv.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// New work text holding len bytes (-1: up to the NUL) in the code converted to the
// internal code; null when an ISO-2022-JP double-byte pair is cut off by the end.
// Shift-JIS is copied but for the code page's single bytes 0xA0 and 0xFD-0xFF (U+F8F0-
// U+F8F3), which take the three-byte form; codes that need no conversion (the internal
// code, US-ASCII, 0 and any unknown id) are copied unchanged.
HTEXT code_decode(const void* bytes, int64_t len, uint32_t code);
// New work text holding len internal-code bytes (-1: up to the NUL) in the code;
// null when the input ends with a lone lead byte and the code is Shift-JIS, EUC-JP or
// ISO-2022-JP.
HTEXT code_encode(const void* bytes, int64_t len, uint32_t code, uint32_t options);
HTEXT code_encode2(const void* bytes, int64_t len, uint32_t code);

// Convert a text's whole content in place; 1 on success, and without work for the codes
// 0, US-ASCII and the internal code (and, for Shift-JIS, for a text without the bytes
// 0xA0 and 0xFD-0xFF; Shift-JIS is encoded without work); 0 when the conversion fails or
// the text cannot be changed, the text then as it was.
int code_textdecode(HTEXT t, uint32_t code);
int code_textencodeex(HTEXT t, uint32_t code, uint32_t options);
int code_textencode(HTEXT t, uint32_t code);

// code_decode fed in pieces, for a file read a piece at a time: the pieces' bytes in order
// give what code_decode gives them joined. Total is the whole length, for which the output is
// reserved at once (pages never written cost nothing). The codes are those whose readers hold
// no state from line to line: UTF-8, UTF-16, EUC-JP and 8-bit Latin (code_stream_takes); for
// others code_stream_new gives null, as when memory runs out. code_stream_put gives 0 when
// memory ran out; code_stream_end gives the text (null when memory ran out) and frees s.
HTEXT code_stream_end(CODESTREAM* s);

// Whether the text may hold a three-byte form that Shift-JIS holds as a single byte: U+F8F0-
// U+F8F3 (0xA0, 0xFD-0xFF) or a kept byte U+DC80-U+DCFF (the byte itself): a Shift-JIS save
// of such a text goes through code_encode with CODE_ASIS, every other one writes the bytes
// as they are.
bool code_sjissingles(HTEXT t);
