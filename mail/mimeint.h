// Shared by the MIME modules: the contiguous bytes of a text and line stepping over them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/text.h"

namespace mime_detail {

inline bool blank(char c) { return c == ' ' || c == '\t'; }

struct Bytes {
    const char* p;
    int64_t n;
};
// Valid until the text changes.
// Logical position i is at p[i]: a restricted text's bytes start before its range.
inline Bytes bytes(HTEXT t) {
    const char* p = t ? text_cstr(t) : nullptr;
    return {p ? p - text_rangestart(t) : "", p ? text_len(t) : 0};
}
inline int64_t nextline(const Bytes& b, int64_t i) {
    while (i < b.n && b.p[i] != '\n') i++;
    return i < b.n ? i + 1 : b.n;
}
inline int64_t linestart(const Bytes& b, int64_t i) {
    while (i > 0 && b.p[i - 1] != '\n') i--;
    return i;
}
inline int64_t lineend(const Bytes& b, int64_t i) {  // where the line break starts
    int64_t e = i;
    while (e < b.n && b.p[e] != '\n') e++;
    if (e > i && b.p[e - 1] == '\r') e--;
    return e;
}
inline bool emptyline(const Bytes& b, int64_t i) { return i < b.n && (b.p[i] == '\r' || b.p[i] == '\n'); }
// Where the header block at i ends: the first empty line, or the end.
inline int64_t headerend(const Bytes& b, int64_t i) {
    while (i < b.n && !emptyline(b, i)) i = nextline(b, i);
    return i;
}
inline bool lower_eq(const char* a, const char* b, size_t n) {
    for (size_t k = 0; k < n; k++) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}
inline bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
// Replaces [from, to) of t by the bytes; the cursor ends behind them. 1 or 0.
int replace_range(HTEXT t, int64_t from, int64_t to, const char* p, int64_t n);
int insert_at(HTEXT t, int64_t at, const std::string& s);
// The value of a mail header of a record (0: a parameter record's main value); false when
// the record lacks it.
bool hdr(HTEXT rec, uint32_t id, std::string* out);
inline std::string hdr_or(HTEXT rec, uint32_t id) {
    std::string s;
    hdr(rec, id, &s);
    return s;
}
// A parameter of a parameter record by its name with the colon ("boundary:"); "" without it.
std::string param(HTEXT params, const char* name);
// ISO-2022-JP leaves its double-byte runs for ASCII, not JIS X 0201 Roman, so a backslash
// or tilde after Japanese reads back as itself.
void jis_to_ascii_escapes(std::string& s);
// Hands a copy of every chunk of a multipart message to f, from the top: the header and
// preamble (count 0), then each part up to the next boundary line; a copy f changed (true)
// takes its chunk's place.
void each_chunk(HTEXT m, HTEXT list, const std::function<bool(HTEXT chunk, int count)>& f);
// The lines of a boundary list.
std::vector<std::string> list_lines(HTEXT list);
// The Content-Type "boundary" parameter of a record; "" without one.
std::string boundary_of(HTEXT rec);

}  // namespace mime_detail
