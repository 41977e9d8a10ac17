// The line table of a text: a record-array text holding one LINEREC per line of its
// owner, in line order, built lazily from the top only as far as somebody asks.
// Invariant: records 1..count are the owner's first lines, each record starting where
// the one before it ends (record 1 at 0). Lines end where the line loop ends them: after
// an LF, in CR mode also after a lone CR, or at the owner's end; the gap (which may
// split a long line for the loop) and a visible range do not count. Only the last
// record may be empty, at the owner's end. While the owner's `bulk` is nonzero the table
// is neither read nor updated; readers answer 0 or null and callers scan instead.
//
// Record layout: the 32-byte base, then the optional blocks the table's option bits
// (`ltattr`, `ltext`, `ltheadids`) ask for, in that order, packed with no padding:
// 32, 36, 54, 58, 80, 84, 102 or 106 bytes. Record pointers are valid only under the
// owner's lock and only until the table changes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A word segment of the input method's analysis.
#pragma pack(push, 1)
struct WORDSEG {
    uint16_t offset;  // of the word in its paragraph
    uint16_t flags;
    uint8_t kind;
    uint8_t wordlen;  // the word proper; a segment with 0 < wordlen < len has two parts
    uint8_t len;      // byte length
    uint8_t attr;     // packed attribute of the dictionary entry
    uint8_t lattice;
    uint8_t dicflags;
    uint16_t reading;    // offset of its string in the pool, 0: none
    uint16_t firstchar;  // lead byte * 256 + trail byte
};
#pragma pack(pop)
static_assert(sizeof(WORDSEG) == 14, "a word segment is 14 bytes");

constexpr uint32_t LINEREC_BASE = 32;   // base record
constexpr uint32_t LINEREC_ATTR = 48;   // analysis block (`ltattr`)
constexpr uint32_t LINEREC_EXT = 22;    // count block (`ltext`)
constexpr uint32_t LINEREC_HEADID = 4;  // heading-id word (`ltheadids`)

constexpr uint32_t LINEREC_LENMASK = 0x7FFFFFFFu;  // length of the line, line break included
constexpr uint32_t LINEREC_MARK = 0x80000000u;     // changed since the last save

constexpr uint8_t LINEREC_FENCE = 0x01;       // fence: the line is a code fence
constexpr uint8_t LINEANA_STATE = 0x03;    // 0 not analysed, 1 segmented, 2 words learned
constexpr uint8_t LINEANA_NESTING = 0x0C;  // segment replacements in progress: an edit inside the line frees only `marks`
constexpr uint16_t LINECOUNT_VALID = 0x0001;  // bit 0 of counts[0]

#pragma pack(push, 1)
struct LINEREC {
    int64_t start;     // logical position of the line's first byte in the owner
    uint32_t lenmark;  // LINEREC_LENMASK: length; LINEREC_MARK: changed mark
    uint32_t statea;   // per-line state of the document kind; zeroed when the line changes
    uint32_t stateb;   // zeroed for Markdown owners when the line or one after it changes
    uint32_t statec;
    uint8_t stated;
    uint8_t fence;  // LINEREC_FENCE
    uint8_t reserved[6];
};

// Analysis block of the input method. Every pointer is owned by the block.
struct LINEANA {
    WORDSEG* segs;      // nsegs segments and a terminator (len, kind and flags 0); null: none
    WORDSEG* marks;     // the markup segment table; null until built
    uint8_t state;      // LINEANA_STATE, LINEANA_NESTING
    uint8_t spare;
    uint16_t nsegs;
    uint16_t nmarks;
    uint8_t pad1[2];
    void* stats;        // the paragraph's symbol statistics
    char* pool;         // NUL-separated strings; offset 0 is the empty string
    uint16_t poolused;  // 1 after the first allocation
    uint16_t poolsize;
    uint8_t pad2[4];
};

// Count block of character counting (text/stylecount.h): eleven counters, indexed by LC_.
struct LINECOUNT {
    uint16_t counts[11];  // counts[0] bit 0: LINECOUNT_VALID
};
enum : int {
    LC_STATE = 0,  // bit 0 valid; the rest counts tags, 2 per tag
    LC_MLINES,     // manuscript lines (at least 1)
    LC_CHARS,      // characters other than line ends
    LC_VISIBLE,    // characters other than line ends and blanks
    LC_WORDS,
    LC_KANJI,
    LC_HIRA,
    LC_KATA,
    LC_HKANA,      // half-width kana
    LC_EXT,        // characters of three or more bytes
    LC_WEIGHT,     // weighted length in half characters
};
#pragma pack(pop)

static_assert(sizeof(LINEREC) == LINEREC_BASE, "line record base is 32 bytes");
static_assert(sizeof(LINEANA) == LINEREC_ATTR, "analysis block is 48 bytes");
static_assert(sizeof(LINECOUNT) == LINEREC_EXT, "count block is 22 bytes");

inline uint32_t linerec_len(const LINEREC* r) { return r->lenmark & LINEREC_LENMASK; }
inline int64_t linerec_end(const LINEREC* r) { return r->start + linerec_len(r); }

// Making, dropping and freeing. t is always the owner text.
HTEXT text_linetabinit(HTEXT t);
void text_linetabclear(HTEXT t);
void text_droplinetab(HTEXT t);
void text_linetabfree(HTEXT t);

// Reading. Line numbers are 1-based; 0 means none.
LINEREC* text_linerec(HTEXT t, int64_t n, int extend);
// The neighbours of a record of t's table (the table is not extended), and its number.
LINEREC* text_next_linerec(HTEXT t, const LINEREC* r);
LINEREC* text_prev_linerec(HTEXT t, const LINEREC* r);
int64_t text_linerec_index(HTEXT t, const LINEREC* r);
int64_t text_linenumof(HTEXT t, int64_t pos);
int64_t text_linetabfind(HTEXT t, int64_t pos, int endflag);
int64_t text_linetabgrow(HTEXT t, int64_t n);
int64_t text_linetabcount(HTEXT t);
// The logical end of the lines the table holds so far (0 for none or no table).
int64_t text_linetabend(HTEXT t);
// The line number of pos in a text whose lines are cut at LF alone: from the table when it holds
// pos, else counted by LFs from the nearest place whose line is known (the start, the table's
// last record, the mark of the last answer) when that is within `budget` bytes, the answer left
// as the mark; the table does not grow. 0 beyond the budget, for other line ends, or without a
// readable table.
int64_t text_linenum_counted(HTEXT t, int64_t pos, int64_t budget);
// The line number of pos when the table holds it or reaches it within `budget` more bytes of
// the owner (the table grows that far); 0 when numbering it would walk further, as it would in a
// huge text far beyond the lines numbered so far. A text whose lines are cut at LF alone is
// numbered as text_linenum_counted instead. A text without a table numbers as text_linenum.
int64_t text_linenum_near(HTEXT t, int64_t pos, int64_t budget);
// One step of numbering in the background for about ms milliseconds: the table grows by lines,
// or, for lines cut at LF alone, the mark moves toward pos. Answers 1 once pos is numbered (in
// the table or as the mark), 0 while more steps are needed, -1 when it cannot go on (no table,
// a bulk change).
int text_linetab_step(HTEXT t, int64_t pos, int ms);
LINEREC* text_linetaball(HTEXT t, int64_t* len);

// Optional blocks of a record of t's table; null when the table has no such block.
LINEANA* text_linerec_attr(HTEXT t, LINEREC* r);
LINECOUNT* text_linerec_counts(HTEXT t, LINEREC* r);
// The heading-id word (-1 empty line, the packed id of the leading word, or 0); 0 when
// the table keeps none.
int32_t text_linerec_headid(HTEXT t, const LINEREC* r);
void text_linerec_setheadid(HTEXT t, LINEREC* r, int32_t id);

// The first line whose counters may be missing: every record before it has valid counters.
// Edits, new and removed records lower it; the background count raises it.
int64_t text_linetab_countfrom(HTEXT t);
void text_linetab_setcountfrom(HTEXT t, int64_t n);

// Changed marks and analysis blocks.
void text_linetab_unmark(HTEXT t);
void text_linetab_freeattrs(HTEXT t, int64_t a, int64_t m);
void text_linerec_freeattr(LINEANA* a);

// The line-table step of text_notify: phase 0 after an insertion (bytes in place), 1
// before a deletion (bytes still there; *line is set to the record to finish, or 0),
// 3 after it (finishes *line).
void text_linetabupdate(HTEXT t, int64_t phys, int64_t n, int phase, int64_t* line);

// The line-table side of a bulk change: on 1 raises the owner's `bulk` count, on 0
// lowers it; the table is emptied at the outermost begin and at the last end, so it is
// rebuilt from the text afterwards. Returns the new count. The view side (one layout
// of every view at the last end) belongs to the views.
int text_linetab_bulk(HTEXT t, int on);

// Diagnostics to the trace.
void text_linetabdump(HTEXT t);
void text_linetabinfo(HTEXT t);
