// Screening a file by its raw bytes before a file search loads and decodes it: a plain literal
// that the raw bytes do not hold cannot stand in the decoded text either, as long as decoding
// keeps ASCII where it is. Such a file then costs one read and one pass over its bytes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct SEARCHPAT;

// The literal bytes of a pattern that matches only where those bytes stand as they are (no
// folding, no expression, no word list), made of ASCII that no decoding makes from other
// bytes; false otherwise.
bool grepraw_literal(const SEARCHPAT* sp, std::string* literal);
// Where the literal first stands in the n bytes at p, or null: what memmem answers, found by
// the literal's first and last byte many places at a time.
const char* grepraw_find(const char* p, size_t n, const char* lit, size_t len);
// The number of LF bytes among the n at p.
size_t grepraw_count_lf(const char* p, size_t n);
// The whole file in one read; false when it cannot be read or is larger than limit bytes.
bool grepraw_read(const char* path, std::string* bytes, size_t limit);
// The same with the file's native name (file_native_utf8): touches nothing but the file, so
// that worker threads may call it.
bool grepraw_read_native(const std::string& native, std::string* bytes, size_t limit);
// Whether decoding the bytes keeps every ASCII byte where it stands and makes no ASCII byte
// from others: no NUL (UTF-16), no ESC (ISO-2022-JP), and plain ASCII or well-formed UTF-8
// (nothing dropped that could join two runs).
bool grepraw_decode_keeps_ascii(const char* p, size_t n);
// What the file's raw bytes tell of the literals: 0 none stands in them and decoding them would
// not make one, so no match is possible; 1 one of them stands in the bytes; -1 they tell nothing
// (no literals, an unread file, a decoding that may move ASCII).
// The bytes read are left in *bytes.
int grepraw_screen(const char* path, const std::vector<std::string>& literals, std::string* bytes);
int grepraw_screen_native(const std::string& native, const std::vector<std::string>& literals, std::string* bytes);
// How the bytes load when their lines are plain: no NUL, ESC, CR, byte-order mark or byte 26,
// and a first LF (if any) within the bytes the line end is told by, so that only LF is made
// CR LF and the lines and line numbers are the loaded text's. GREPRAW_ASCII: every byte stays;
// GREPRAW_UTF8: well-formed UTF-8, each line decoded on its own as the whole would be;
// GREPRAW_OTHER: neither.
enum GrepRawLines { GREPRAW_OTHER, GREPRAW_ASCII, GREPRAW_UTF8 };
GrepRawLines grepraw_lines(const char* p, size_t n);