// Record texts: mail-style header lines, an empty line and a body. Many records may
// share one text, each but the first introduced by the marker line REC_MARKER, and
// each named by a RECID in its "Message-Id:" field.
//
// A field line is a name (letters, digits, "$", "_", "-", optionally after "x:"), a
// colon, one space (a TAB when the value begins with a space) and the value. Lines
// beginning with a blank continue the field above. The first empty line ends the
// header. A record's range runs from its marker line (or the text's start) to the next
// marker line (or the text's end).
//
// Positions are logical unless the name of an argument says "phys" (a buffer offset).
// A "record" argument typed `const void*` is a text (its visible range) or a string.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

struct RECID {
    uint32_t a, b, c, d;
};
static_assert(sizeof(RECID) == 16, "RECID is four 32-bit numbers");

// Byte 8, "<mh>", CR LF. A line is a marker line when its first 5 bytes match.
constexpr char REC_MARKER[] = "\x08<mh>\r\n";
constexpr int REC_MARKERLEN = 7;
constexpr int REC_MARKERTEST = 5;
// "<" 4 x 7 digits, 3 dashes, ">" and the NUL.
constexpr int REC_IDFORMLEN = 34;

// Special slots {0, 0, 328, n} and configuration identifiers {0, 0, 0xC5A722B, n}.
constexpr uint32_t REC_IDSPECIAL = 328;
constexpr uint32_t REC_IDCONFIG = 0xC5A722Bu;

// ---- Lines ----

// 5 when a marker line starts at p, else 0 (stops at a NUL, so p may be a short string).
int rec_ismarker(const char* p);
// After a field name's colon: one TAB skipped, or else every space.
const char* rec_skipsep(const char* p);
// After the colon that ends the field name of the line at p; null when it is no field line.
const char* rec_namecolon(const char* p);
// Value of the field line at a text's cursor (a string: the string); null when none. Macro 532.
const char* rec_linevalue(const void* x);

// ---- Walking a multi-record text ----

int64_t rec_nextmarker(HTEXT t, int64_t phys);
int64_t rec_prevmarker(HTEXT t, int64_t phys);
int rec_skip(HTEXT t);
int rec_gotorecord(HTEXT t, int64_t n);
HTEXT rec_readnext(HTEXT t);  // macro 543

// ---- Storing ----

int rec_ensureeol(HTEXT t);
int rec_insert(HTEXT t, const void* rec);
int rec_append(HTEXT t, const void* rec);  // macro 613

// Modes of rec_findfield.
enum : int {
    REC_FINDSTR = 0,   // the value equals the string exactly
    REC_FINDID = 1,    // the value parses to the RECID that `value` points to
    REC_FINDITEM = 2,  // one ";"-separated item equals the string, letters folded
};
// Start of the first record whose header field `name` (with its colon) matches; its
// length through len (optional). -1 when none.
int64_t rec_findfield(HTEXT t, const char* name, const void* value, int mode, int64_t* len);
HTEXT rec_findbyfield(HTEXT t, const char* name, const void* value, int mode);
HTEXT rec_findbyid(HTEXT t, const RECID* id);  // macro 660
int64_t rec_removebyid(HTEXT t, const RECID* id);
int rec_replacebyid(HTEXT t, const RECID* id, const void* rec);
int rec_movebyid(HTEXT t, const RECID* id, int up);
int rec_store(HTEXT t, HTEXT rec);  // macro 661
int rec_touch(HTEXT rec);
int rec_hasid(HTEXT rec, const RECID* id);

// ---- Bodies ----

int64_t rec_afterblank(HTEXT t, int64_t phys);
int64_t rec_bodypos(HTEXT rec);
int64_t rec_bodypos2(HTEXT rec);
int64_t rec_bodyptr(HTEXT rec);
int64_t rec_bodyptr2(HTEXT rec);
int rec_gotobody(HTEXT rec);                    // macro 504
HTEXT rec_getbody(HTEXT rec);                   // macro 505
int rec_setbody(HTEXT rec, const void* body);   // macro 506
int rec_setbodyf(HTEXT rec, const char* format, ...);
int rec_setbodystr(HTEXT rec, const char* s);
int rec_copybody(HTEXT dst, HTEXT src);
int rec_markrecord(HTEXT t);  // macro 503

// ---- Record identifiers ----

RECID* rec_idnew(RECID* id);                       // macro 500
int32_t rec_idcmp(const RECID* a, const RECID* b);  // macro 498
int rec_idisnull(const RECID* id);                  // macro 499
RECID* rec_idspecial(RECID* id, uint32_t n);
int rec_idisspecial(const RECID* id, uint32_t n);
// "<%zd-%zd-%zd-%zd>" into buf (REC_IDFORMLEN bytes); buf untouched for a null id.
char* rec_idformat(const RECID* id, char* buf);
RECID* rec_idparse(RECID* id, const char* s);  // macro 501
uint32_t rec_idsum36(const char* s);
const char* rec_b36group(const char* s, uint32_t* out);

// Releases every text the record owns and the list of them.
void rec_freeowned(HTEXT rec);

// ---- Shared by the record modules ----
// The record walks read the content in place: rec_detail::view makes it contiguous
// (the gap to the end, a NUL after the last byte), so a buffer offset and a logical
// position are then the same number until the text changes.
namespace rec_detail {

struct View {
    const char* p;  // the buffer; p[end] is readable (NUL at the text's end)
    int64_t start;  // first visible byte
    int64_t end;    // end of the visible range
};
View view(HTEXT t);

// Line stepping inside [.., end): a line ends after its LF, or at end.
inline int64_t lineend(const char* p, int64_t i, int64_t end) {  // where the line break starts
    int64_t e = i;
    while (e < end && p[e] != '\n') e++;
    if (e > i && e < end && p[e - 1] == '\r') e--;
    return e;
}
inline int64_t nextline(const char* p, int64_t i, int64_t end) {
    while (i < end && p[i] != '\n') i++;
    return i < end ? i + 1 : end;
}
inline int64_t linestart(const char* p, int64_t i, int64_t start) {
    while (i > start && p[i - 1] != '\n') i--;
    return i;
}
inline bool isempty(const char* p, int64_t i, int64_t end) { return i < end && (p[i] == '\r' || p[i] == '\n'); }
inline bool ismarker(const char* p, int64_t i, int64_t end) {
    return end - i >= REC_MARKERTEST && p[i] == 8 && p[i + 1] == '<' && p[i + 2] == 'm' && p[i + 3] == 'h' &&
           p[i + 4] == '>';
}
inline bool isnamechr(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_' ||
           c == '-';
}

// The name's n bytes at line (avail bytes there), ASCII letters folded.
bool namematch(const char* line, int64_t avail, const char* name, int64_t n);
// Inserts n bytes at the cursor and moves the cursor behind them; false unless all went in.
bool add(HTEXT t, const char* p, int64_t n);
// The text's line break at the cursor, cursor behind it.
bool addnl(HTEXT t);
// At a line start, else a line break first; false when that fails.
bool completeline(HTEXT t);
// The bytes of a text's visible range or of a string.
bool bytesof(const void* x, const char** p, int64_t* n);

}  // namespace rec_detail
