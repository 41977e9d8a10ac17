// Raw deflate (RFC 1951: no zlib or gzip wrapper, no checksum) of whole texts through
// zlib. A deflate object is a work text owning one compression and one decompression
// stream, made on first use and reset by every later call, so one object serves a whole
// job on one thread. Every result is a new work text the caller releases; the object
// goes with text_free.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new deflate object; null only without memory.
HTEXT deflate_new();
// The raw deflate of the source's whole content (a text, or a NUL-terminated string);
// an empty source gives an empty text. Null when the stream cannot be set up ("zlibの
// 初期化エラー" in the trace) or zlib fails.
HTEXT deflate_text(HTEXT obj, const void* src);
// The inflated bytes of the source's whole content. Null when the stream cannot be set
// up, or when the bytes do not make one complete stream: a message box then shows zlib's
// result ("-5" for a truncated or empty source).
HTEXT inflate_text(HTEXT obj, const void* src);
// The same over n bytes at p. inflate_bytes gives at most limit bytes (negative: no
// limit): a stream that would inflate to more is refused like a damaged one ("-5"), and
// output is allocated only as the stream produces it, never from the limit.
HTEXT deflate_bytes(HTEXT obj, const void* p, int64_t n);
HTEXT inflate_bytes(HTEXT obj, const void* p, int64_t n, int64_t limit);
// The whole content of a text (made contiguous) or a NUL-terminated string, its length
// through n; "" and 0 for null. Valid until the text changes.
const char* deflate_source(const void* src, int64_t* n);
// The object's procedure: TM_DESTROY ends both streams and frees the record (1); every
// other message goes to tobj_defproc.
intptr_t deflate_on_message(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
