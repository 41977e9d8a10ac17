// Readings and emphasis marks of the line renderer: the marks pass draws, over a row already
// drawn, the ticks or separators that show where analysed words begin and end, word readings
// and ruby readings in a small font above the text (beside it in vertical writing) and emphasis
// marks above emphasised characters. What it draws comes from the paragraph's segment record;
// x values are x units, y values px, as in draw/drawprim.h.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct DRAWSTATE;
struct HEADSTYLE;
struct WORDSEG;

// Flags (bytes 2-3) and kinds (byte 4, bits 0-2) of a segment entry.
enum : uint16_t { SEGF_READING = 0x20, SEGF_MARKED = 0x40 };
enum : uint8_t { SEGK_WORD = 1, SEGK_CLAUSE = 4, SEGK_EMPHASIS = 5 };

// Emphasis kinds (bytes 6-9 of an emphasis entry).
enum : uint32_t {
    EMPH_SESAME = 3335,          // the internal-code character A0 81 45
    EMPH_DOT = 5744,             // ●
    EMPH_CIRCLE = 206807,        // ○
    EMPH_COMMA = 5756005,        // 、
    EMPH_DOTCIRCLE = 7444370,    // ○ with a small ● in it
    EMPH_DOUBLECIRCLE = 7444391, // ◎
    EMPH_TRIANGLE = 34443842,    // ▲
    EMPH_WHITETRIANGLE = 1239978335,  // △
    EMPH_LINE = 572045,          // a line over the character
    EMPH_DOUBLELINE = 20593649,  // two lines over it
};

// A paragraph's segment record as the renderer reads it: the word list (words and input-method
// clauses, readings in the pool), the mark list (ruby entries, whose reading lies in the
// paragraph's text, and emphasis entries) and the pool of NUL-terminated readings. Entries are
// 14 bytes (WORDSEG); start is the paragraph's logical start and len its length in bytes.
struct SEGRECORD {
    const WORDSEG* words;
    int32_t nwords;
    const WORDSEG* marks;
    int32_t nmarks;
    const char* pool;
    int32_t poollen;
    int64_t start;
    int64_t len;
};

// The fields of an entry the 14-byte layout packs: the emphasis kind (bytes 6-9) and the
// reading offset (bytes 10-11; 0 none).
uint32_t seg_emphasis(const WORDSEG* e);
uint16_t seg_reading_offset(const WORDSEG* e);
// Writes an entry: start, flags, kind, reading length, length (or, for SEGK_EMPHASIS, the
// emphasis kind in arg), reading offset.
void seg_set(WORDSEG* e, uint16_t start, uint16_t flags, uint8_t kind, uint8_t readlen, uint32_t arg, uint16_t readofs);

// The view's settings of the marks (tagDIZARO::mk).
struct VIEWMARKS {
    uint32_t clausestyle : 2;  // 0 a short separator, 1 and 2 corner ticks (1 shifted by the spacing)
    uint32_t linerules : 1;    // the view's line-break rules are on
    uint32_t rubyspread : 1;   // ruby readings are spread over their bases
    uint32_t fixedmargin : 1;  // vertical writing with the fixed-margin flag
    uint32_t clausecolor;      // the ticks and separators
    int32_t rubyraise;         // px readings stand higher still
    int32_t uppershift;        // px (0 or 1) the text stands above the line top
    int32_t yshift;            // px added to the line top while the row draws (the marks pass sets it)
};

// Where the marks pass takes a paragraph's segment record from (para from 1, its logical start):
// 1 and *out filled, or 0 for none. The input method sets it at start-up; tests put their own.
typedef int (*SEGSOURCE)(HVIEW v, int64_t para, int64_t start, SEGRECORD* out);
extern SEGSOURCE draw_segment_source;

// Before the character at logical position pos (atend 0) or after the last character drawn
// (atend 1): the marks of the segments that start or end there, x the character's pen x. ds
// gives the record (segments, a SEGRECORD) and firstpart; hs (may be null) the line's heading style.
void draw_segment_marks(HVIEW v, int32_t x, int64_t parastart, int64_t pos, DRAWSTATE* ds, int atend, const HEADSTYLE* hs);

// The reading of the ruby entry that covers logical position pos of t, or null; *len (may be
// null) gets its length. The reading lies in the paragraph's text.
const char* text_reading_at(HTEXT t, int64_t pos, int64_t* len);
// The same over a record already at hand (pos logical).
const char* seg_reading_at(HTEXT t, const SEGRECORD* r, int64_t pos, int64_t* len);

// After the text of a line that shows its reading (lists of readings): "(", the reading of the
// ruby entry covering logical position pos, ")" in the auxiliary colour from x; the x reached (x
// itself when pos has no reading).
int32_t draw_reading_suffix(HVIEW v, int32_t x, int64_t pos);

// Where the n characters of a ruby reading narrower than its base by -s (s < 0) stand: the start
// a from the base's x, then gap[i] after character i (n - 1 gaps; the first r - g(n - 1) one unit
// wider). 0 when the reading is not spread (s >= 0 or n < 1).
int draw_ruby_spread(int64_t s, int n, int64_t* start, int64_t* gaps);

// The marks pass over one row (physical p, its text line's start ls, arg the text's x): 0.
struct DISPLINE;
int64_t draw_marks_row(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, intptr_t arg);
