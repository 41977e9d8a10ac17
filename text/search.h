// Search patterns: a search string and search flags compiled into a SEARCHPAT, run over
// a range of a text forward or backward. Matches step by whole characters of the
// internal code: outside byte mode a match never starts or ends inside a character.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct REGEX;

// Search flags (one 32-bit word; 0x10000000 and 0x20000000 belong to the callers).
enum : uint32_t {
    SRCH_FIELD = 0xF,  // 1-14 TAB field of the line, 15 tagged-word mode
    SRCH_FUZZY = 0x10,
    SRCH_BYTES = 0x20,
    SRCH_NOCASE = 0x100,
    SRCH_NOWIDTH = 0x200,
    SRCH_SKIPSYM = 0x400,
    SRCH_AND = 0x800,
    SRCH_ESCAPES = 0x1000,
    SRCH_FIELDTEXT = 0x2000,
    SRCH_HEADER = 0x4000,
    SRCH_COMPILED = 0x8000,
    SRCH_WHOLE = 0x10000,
    SRCH_WORD = 0x20000,
    SRCH_LINESTART = 0x40000,
    SRCH_CELL = 0x80000,
    SRCH_BACKWARD = 0x100000,
    SRCH_ATSTART = 0x200000,
    SRCH_WHOLETEXT = 0x400000,
    SRCH_SETCUR = 0x800000,
    SRCH_REGEX = 0x1000000,
    SRCH_REGEXOBJ = 0x2000000,
    SRCH_COUNTED = 0x4000000,
    SRCH_PHYS = 0x8000000,
    SRCH_NEAREST = 0x40000000,
    SRCH_ANCHORED = 0x80000000u,
};

// State bits of a pattern.
enum : uint16_t {
    SPS_OWNPAT = 0x1,
    SPS_OWNRE = 0x2,
    SPS_ALLOC = 0x4,
    SPS_WORDFIRST = 0x8,
    SPS_WORDLAST = 0x10,
    SPS_BYTES = 0x20,
    SPS_OBJNUM = 0x40,
    SPS_OBJSTR = 0x80,
    SPS_OTHERCHR = 0x100,
    SPS_ANCHORED = 0x200,
    SPS_ANDRANGE = 0x400,
    SPS_INORDER = 0x800,
};

// A bit of tagTEXT::b32: patterns compiled for the text with SRCH_REGEX use the
// expression kept in tagTEXT::regex, which the text owns. The search commands raise it
// around their own searches; a pattern that outlives them must not hold the text's one.
constexpr uint64_t TEXT_REGEXCACHE = 0x20;

// Options of text_patopt.
enum : uint32_t {
    SPO_ANDRANGE = 64967,   // AND words searched in the whole range
    SPO_INORDER = 2338542,  // words are alternatives tried in list order
};

struct SEARCHPAT {
    char* pattern;
    int32_t len;
    uint32_t flags;  // effective
    int32_t mlen;    // of the last match
    int32_t field;
    int32_t tag;
    uint64_t rangeend;  // buffer offset
    HTEXT text;
    REGEX* re;
    uint16_t state;
    uint8_t shares;
    char* prefix;  // header name with its colon
    int32_t prefixlen;
    uint64_t hdrend;  // logical; 0 = the record's body start
    uint64_t searchstart;
    uint64_t searchend;
    SEARCHPAT* next;
};

// Compiling and holding.
SEARCHPAT* text_patnew(HTEXT ctx, const void* pattern, uint32_t flags, int64_t len = 0);
int text_patcompile(SEARCHPAT* sp, HTEXT ctx, const void* pattern, uint32_t flags, int64_t len = 0);
SEARCHPAT* text_patref(SEARCHPAT* sp);
void text_patfree(SEARCHPAT* sp);
int text_patopt(SEARCHPAT* sp, uint32_t id, int value);
uint32_t text_patflags(const SEARCHPAT* sp);
const char* text_patstr(const SEARCHPAT* sp, int32_t* len);
REGEX* text_patregex(const SEARCHPAT* sp);
void text_pathdrend(SEARCHPAT* sp, int64_t pos);

// Finding. Positions are logical unless SRCH_PHYS is set; -1 means no match.
int64_t text_find(HTEXT t, int64_t from, int64_t to, const void* pattern, uint32_t flags, int64_t* mlen);
int64_t text_findparts(HTEXT t, int64_t from, int64_t to, const void* pattern, uint32_t flags, int64_t* mlen);
// Match length + 1, 0 for none; the cursor lands on the match.
int64_t text_search(HTEXT t, const void* pattern, uint32_t flags);
int64_t text_searchline(HTEXT t, const void* pattern, uint32_t flags);

// The layers below text_find: contiguous ranges as buffer offsets.
int64_t text_findpat(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp);
int64_t text_matchat(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp, int mode);
int text_matchcheck(HTEXT t, int64_t at, SEARCHPAT* sp, int checkstart);
int text_foldmatch(const char* p, SEARCHPAT* sp, HTEXT t);
