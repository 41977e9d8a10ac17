// The data coders of the PDF writer's image streams: LZW (the LZWDecode filter with its default
// EarlyChange 1), its decoder, and the run-length coder of the RunLengthDecode filter.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new byte buffer (pdf_buf_new) holding the text's whole content LZW-coded; null for a null
// text or when no memory can be had.
HTEXT lzw_encode(HTEXT t);
// A new byte buffer decoded from an LZW code stream; the decoding stops at the end code, at the
// end of the input, or at a code that names no entry yet. Null for a null text.
HTEXT lzw_decode(HTEXT t);
// A new byte buffer holding the content run-length coded, with the end byte 128.
HTEXT packbits_encode(HTEXT t);
