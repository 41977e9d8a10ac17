// The display-line table of a view: one DISPLINE per row, in display order, row n (from 1) being
// record n of a text in fixed-record mode that the view owns.
// Invariant: in a text view the rows partition the text: record n+1 starts where record n ends,
// every byte belongs to exactly one record, and a text that is empty or ends with a line break has
// a final row of length 0 at its end. Hidden rows stay in the table with height 0 and are counted
// nowhere. A record's runs, cellw and heap extra are its own, freed only by layout_line_release.
// The table is built lazily from the top, only as far as somebody asks for a row; in a large
// document a jump far ahead leaves one hidden skip row (DLK_UNBUILT) for the lines it skipped.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

struct DISPLINE {
    uint64_t pos;  // logical position of the row's first byte
    uint64_t len;  // bytes of the row; a row that ends its text line includes the line break
    uint32_t level : 8;   // outline level, 0 none; nesting depth of a markup structure row
    uint32_t flags : 24;  // DLF_ bits
    void* runs;           // colour runs of the row (32-byte header, then the entries), or null
    uint16_t height;      // px; 0 hidden; 1 marks a heading row of the outline display
    uint32_t kindbits;    // DLK_ bits
    uint16_t topgap;      // px above the row's text
    uint16_t ascent;      // px from the row's top to its baseline
    uint16_t descent;     // px below the baseline
    uint16_t leadw;       // px: width of the row's lead (list head, numbering) the renderer measured
    // The short record of large-document mode ends here.
    int32_t* cellw;       // count n, then the natural widths of the row's n cells; or null
    uint64_t extra;       // by view kind: child view, packed diary date, or applied cell widths
    uint16_t tabx;        // x of the row's second column, or its measured width
    uint8_t markup;       // bit 0: a markup structure row, or a row that starts with a tag state change
    uint32_t style;       // inline style state at the row's start
    uint8_t style2;       // bits 0-1: a further inline state carried with style
};

enum : uint32_t {
    DISPLINE_SIZE = 80,
    DISPLINE_SHORT = 48,  // large-document mode
};
static_assert(sizeof(DISPLINE) == DISPLINE_SIZE);
static_assert(offsetof(DISPLINE, height) == 32 && offsetof(DISPLINE, kindbits) == 36);
static_assert(offsetof(DISPLINE, descent) == 44 && offsetof(DISPLINE, leadw) == 46);
static_assert(offsetof(DISPLINE, cellw) == DISPLINE_SHORT);
static_assert(offsetof(DISPLINE, style) == 68 && offsetof(DISPLINE, style2) == 72);

// Bits of flags.
enum : uint32_t {
    DLF_HEAD = 0x1,      // the row starts a text line
    DLF_EOL = 0x2,       // the row ends its text line (holds its LF)
    DLF_HIDDEN = 0x4,
    DLF_FOLDED = 0x8,    // a folded heading
    DLF_INFOLD = 0x10,   // inside a folded heading, not shown
    DLF_PREFIX = 0x20,   // hidden marker before a heading's title; always with DLF_HIDDEN
    DLF_RSTATE = 0x40,   // a renderer state bit at the row's start
    DLF_DAY = 0x80,      // a synthesised day row of a diary, length 0, its date in extra
    DLF_RUNS = 0x100,    // runs has been computed
    DLF_COLOR = 0x200,   // the line colouring's own
    DLF_CELLS = 0xC00,   // column alignment: 1 = extra holds the applied widths, 2 = waiting
    DLF_CELLS_SHIFT = 10,
    DLF_MARKED = 0x1000, // a line marked in the marked-lines selection mode
    DLF_OPEN = 0x2000,   // a structure row that opens a level; a block start: the margin's tick
    DLF_CLOSE = 0x4000,  // one that closes a level
    DLF_MARK = 0x8000,   // head row of a line whose construct state reached 2
    DLF_REGIONS = 0xFF0000,  // two colouring region states
};

// Bits of kindbits.
enum : uint32_t {
    DLK_PART = 0x7,         // part kind of a row of a structured text
    DLK_SPECIAL = 0xF8,     // special row kind (DLK_SPECIAL_SHIFT): 1 image, 2 attachment, 3 tag only,
    DLK_SPECIAL_SHIFT = 3,  // 4 outline title, 5 outline end, 6 placeholder of an empty list
    DLK_MARKKIND = 3u << 8, // comparison mark (DLK_MARKKIND_SHIFT): 1 differing, 2 agreeing, 3 the third kind
    DLK_MARKKIND_SHIFT = 8,
    DLK_RSTATE = 1u << 10,  // renderer state bit 9 at the row's start
    DLK_RELAYOUT = (3u << 11) | (1u << 15),  // cleared by the relayout
    DLK_BREAK = 1u << 16,   // the row ends at a CR or LF
    DLK_PATHEAD = 1u << 18, // heading found by a heading pattern
    DLK_REMEASURED = 1u << 19,
    DLK_OWNCOLS = 3u << 20, // the row's own column count (DLK_OWNCOLS_SHIFT)
    DLK_OWNCOLS_SHIFT = 20,
    DLK_FOLDMARK = 1u << 14,    // the row's heading can fold: the margin's fold mark
    DLK_FOLDCHECKED = 1u << 17, // DLK_FOLDMARK has been worked out for the row
    DLK_UNBUILT = 1u << 28,     // a hidden skip row for text lines not laid out yet
};

// Bits of the view's layout-state word.
enum : uint16_t {
    LS_END = 0x1,
    LS_HTMLFILE = 0x2,        // an HTML text file has been recognised
    LS_HTMLPART = 0x4,        // the shown part is HTML text
    LS_IMAGE = 0x18,          // image state: 1 decoded and its row pending, 2 row made
    LS_IMAGE_SHIFT = 3,
    LS_ATTACH = 0x60,         // attachment state: 1 row pending, 2 row made
    LS_ATTACH_SHIFT = 5,
    LS_IMAGEROW = 0x180,      // image-row kind: 1 image of a part, 2 image of the whole text
    LS_IMAGEROW_SHIFT = 7,
};

// Row n (from 1), or null (n 0, beyond the rows). A missing row is built first when extend is set
// (one layout_extend). The pointer is valid until the table changes; a hex row's until four more
// hex rows have been asked for.
DISPLINE* view_line(HVIEW v, int64_t n, int extend);
// Rows built so far; for a hex view its length / bytes per line + 1; 0 without a table.
int64_t view_line_total(HVIEW v);
// The row that holds the logical position, built as far as needed; 0 for -1, beyond the text and
// in a list-source view.
int64_t view_line_of_pos(HVIEW v, int64_t pos);
// Binary search over the built rows. The end of a row belongs to the next row; the end of the last
// built row belongs to it only with flag 0 or at the text's end, else the answer is 0 (extend).
int64_t view_line_find(HVIEW v, int64_t pos, int flag);
// Builds rows after the last built one until row n exists, at least 50; n 0 builds 100. Answers
// the rows added.
int64_t layout_extend(HVIEW v, int64_t n);
// Discards the layout and starts an empty table.
void view_layout_reset(HVIEW v);
// Drops rows n to the last (released and uncounted); the table is then built again lazily from
// there, its cursor at its end.
void layout_truncate_rows(HVIEW v, int64_t n);
// Releases every record and frees the table (a list-source view keeps it unless force).
void layout_drop_lines(HVIEW v, int force);
// Releases the caches of count records from row first.
void layout_release_range(HVIEW v, int64_t first, int64_t count);
void layout_line_release(HVIEW v, DISPLINE* rec);
// Sets rec's pos and inserts it at the table's cursor, counting it; 0 when the table cannot grow.
int view_line_append(HVIEW v, DISPLINE* rec, int64_t pos);
// Inserts rec as it stands at the table's cursor; it counts as a shown row unless hidden, never as a
// shown text line (the final row of a text).
int view_line_insert(HVIEW v, const DISPLINE* rec);
// Copies the colour runs of the row out of its text line's run list (a text of 32-byte entries:
// u64 start, u64 length within the line, 16 bytes of attributes), once per record.
void layout_line_classify(DISPLINE* rec, int64_t pos, HTEXT runs, int64_t linestart);
// Rows that fit in the view's window.
int64_t view_page_lines(HVIEW v);
// The neighbours of a record pointer in the table, or null.
DISPLINE* layout_prev_rec(HVIEW v, DISPLINE* rec);
DISPLINE* layout_next_rec(HVIEW v, DISPLINE* rec);
// The record just before the table's cursor, or null at its start.
DISPLINE* view_row_before_cursor(HVIEW v);
// The record size of the view's table: 48 in large-document mode, else 80.
uint32_t view_line_size(HVIEW v);
// End of the buffer piece that holds physical position phys of the text: a row never crosses the
// gap, so the piece ends at the gap's start or at the buffer's end (phys itself inside the gap).
int64_t layout_piece_end(HTEXT t, int64_t phys);
// The logical end of what the rows of a view cover: the end of the text's restricted range, else
// the text's length.
int64_t layout_text_end(HTEXT t);
// The character scanners read up to 9 bytes: p itself when left bytes of its piece remain for
// that, else a zero-padded copy of them in tmp (10 bytes).
const char* layout_char_bytes(const char* p, int64_t left, char* tmp);

// Large documents: a jump far beyond the rows built lays out only the lines near its goal; the
// bytes before them stand in one hidden row (DLK_UNBUILT) until somebody comes near it. Answers 1
// when it put a skip row, 0 when the layout goes on the ordinary way (a short way, a text that
// is not large, a view with rows of its own kind).
int layout_skip_to(HVIEW v, int64_t pos);
bool is_unbuilt(const DISPLINE* r);
// Lays out the lines of skip row `row` near logical position `at` (inside it or at its ends),
// the rest staying skip rows; rows after it move down, with the caret and the top line. Answers
// the rows the table grew by, 0 when row is no skip row.
int64_t layout_fill_unbuilt(HVIEW v, int64_t row, int64_t at);
// Keeps a few pages of laid-out rows around the window: a skip row that comes that near is laid
// out from its side nearest to the window. Answers the rows the table grew by.
int64_t layout_fill_near(HVIEW v);
// Bytes a jump must skip for layout_skip_to, and laid out around a goal / per fill.
enum : int64_t { LAYOUT_SKIP_BYTES = 4 << 20, LAYOUT_NEAR_BYTES = 256 << 10 };

// The relayout after an edit: at logical pos, oldlen bytes were replaced by newlen bytes (the text
// holds the new bytes). The rows of the touched text lines are released, deleted and built again
// in logical-line mode; the rows after them keep their records with pos shifted by the change.
// Answers the rows rebuilt; *from, when given, is the first of them (deep in a long line the rows
// well before the edit stay).
int64_t layout_replace_lines(HVIEW v, int64_t pos, int64_t oldlen, int64_t newlen, int64_t* from = nullptr);

// Timer 103 of the view: idle relayout, 100 ms. One tick lays out the next 100 rows.
enum : int32_t { VIEW_TIMER_RELAYOUT = 103, VIEW_TIMER_ALIGN = 104 };
int64_t layout_idle_tick(HVIEW v);
