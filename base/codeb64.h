// Base64 (RFC 4648 alphabet) both ways, with the line layout mail bodies need. The decoder
// never fails on bad input: characters outside the alphabet are skipped. The decoders that
// change a text in place are in text/textdecode.h.
#pragma once
#include <cstdint>

// Layout of encoded output. Without a record: 19 groups (76 characters) a line, no
// indentation, CR LF CR LF at the end. The all-zero record gives one unbroken line.
struct B64OPTIONS {
    uint32_t firstgroups;  // 4-character groups on the first line; 0: as linegroups
    uint32_t firstindent;  // spaces before the first line
    uint32_t linegroups;   // groups on every further line; 0: no line breaks
    uint32_t indent;       // spaces after every line break
    uint32_t blankend;     // non-zero: the output ends with CR LF CR LF
    uint32_t reserved[4];
};
static_assert(sizeof(B64OPTIONS) == 36);

// New NUL-terminated block (mem_free) with the encoded text, its length (without the
// NUL) in *outlen when given; null when memory runs out.
char* code_base64encode(const void* p, int64_t n, int64_t* outlen, const B64OPTIONS* opt);
// One line, no ending.
char* code_base64encodestr(const void* p, int64_t n);
// Decodes up to the first "=", blank line (LF followed by CR LF) or the end; out needs
// n * 3 / 4 + 3 bytes. Returns the bytes written; 0 for a null buffer.
int64_t code_base64decode(const void* src, int64_t n, void* out);
// New block (mem_free) of n + 1 bytes holding the decoded bytes and a NUL; the decoded
// length in *outlen when given; null when memory runs out.
char* code_base64decodedup(const void* src, int64_t n, int64_t* outlen);
