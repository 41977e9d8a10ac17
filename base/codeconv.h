// Conversion between the internal code and the outside codes of documents and mail:
// Shift-JIS, EUC-JP, ISO-2022-JP, UTF-8, UTF-16 in both byte orders, 8-bit Latin.
// Conversions never stop on a bad byte: undefined codes become U+30FB, characters a
// code cannot hold become "?" (or, for 8-bit Latin, are dropped with a trace line),
// bytes that start no character are dropped, but for the bytes of no UTF-8 character and
// those of an EUC-JP character the end cuts off: these are kept as the units U+DC80-U+DCFF,
// which the UTF-8 and EUC-JP writers turn back into the bytes. A lead byte whose next byte cannot follow
// it (a line end, a space, an EUC-JP first byte before ASCII) starts none: it is dropped
// alone and the next byte read on its own, so no line end goes with it (the Shift-JIS
// writer keeps both). The only failures are an ISO-2022-JP pair cut off by the end on
// the way in, a lone lead byte at the end on the way out to Shift-JIS, EUC-JP or
// ISO-2022-JP, and a lack of memory.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    CODE_NOBOM = 1,  // code_encode: write no byte-order mark
    // code_encode to Shift-JIS as a save writes it: only the three-byte forms of
    // U+F8F0-U+F8F3 change (to 0xA0, 0xFD-0xFF) and those of kept bytes U+DC80-U+DCFF
    // (to the byte); other three-byte forms and a lone
    // lead byte at the end are written as they are, not as "?" or a failure.
    CODE_ASIS = 2,
};


// The first character of n internal-code bytes that the code's writer (Shift-JIS as a save
// writes it, also for code 0; EUC-JP, ISO-2022-JP, 8-bit Latin) cannot write as itself: one it makes "?",
// drops, or cannot end with. Its offset, with its length in *len; -1 when there is none, as
// for every code that holds all characters.
int64_t code_nextlost(const char* p, int64_t n, uint32_t code, int* len);

// A converter's output: a malloc block laid out as a text's buffer (n bytes of content, the
// gap up to cap, two spare bytes after it) that text/textconv.h makes a text of without a
// copy; init is the input's length, the text's growth step. buf is null when memory ran
// out or the input could not be read.
struct CODEBUF {
    char* buf = nullptr;
    size_t n = 0, cap = 0;
    uint32_t init = 0;
};
// code_decode and code_encode into a block; with spend, bytes is a buffer its owner drops
// afterwards, whose pages go back as they are read.
CODEBUF code_decodebuf(const void* bytes, int64_t len, uint32_t code, bool spend);
CODEBUF code_encodebuf(const void* bytes, int64_t len, uint32_t code, uint32_t options);

// The stream of code_decode in pieces (see code_stream_end in text/textconv.h): the codes
// whose readers hold no state from line to line, UTF-8, UTF-16, EUC-JP and 8-bit Latin
// (code_stream_takes); for others code_stream_new gives null, as when memory runs out.
// code_stream_put gives 0 when memory ran out; code_stream_finish gives the block and frees s.
struct CODESTREAM;
bool code_stream_takes(uint32_t code);
CODESTREAM* code_stream_new(uint32_t code, int64_t total);
int code_stream_put(CODESTREAM* s, const void* bytes, int64_t n);
CODEBUF code_stream_finish(CODESTREAM* s);

// Whether n bytes hold 0xA0 or 0xFD-0xFF, the code page's single bytes.
bool code_holds_sjis_single(const char* p, int64_t n);
// Whether content in two pieces (a text's bytes before and after its gap) may hold a
// three-byte form that Shift-JIS holds as a single byte (see code_sjissingles).
bool code_sjisforms(const char* a, int64_t na, const char* b, int64_t nb);
