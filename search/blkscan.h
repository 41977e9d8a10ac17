// Block structure of program text, one line at a time. A line scanner counts what a line opens
// and closes; the opener, closer, start and end queries stand on it. Nothing crosses lines and
// nothing is cached: every query scans its lines again.
// Line pointers point at a line start in the text's contiguous content (text_cstr): callers make
// the text contiguous before they take them and edit nothing while they hold them.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct OVWSTATE;

// The text's block word (tagTEXT::blockword).
enum : uint16_t {
    BW_KIND = 0x000F,       // 0 none, 1 TAB indentation, 2 braces, 3/4/6/7 keywords, 5 columns
    BW_DQUOTE = 1u << 4,    // double-quoted strings
    BW_SQUOTE = 1u << 5,    // single-quoted strings
    BW_SLASH2 = 1u << 6,    // "//" comments
    BW_SLASHSTAR = 1u << 7, // "/*" ... "*/" comments
    BW_PARENSTAR = 1u << 8, // "(*" ... "*)" comments
    BW_BRACE = 1u << 9,     // "{" ... "}" comments (not in kind 2)
    BW_HASH = 1u << 10,     // "#" comments
    BW_DIALECT_SHIFT = 11,  // bits 11-13
};
inline int blk_kind(uint16_t w) { return w & BW_KIND; }
inline int blk_dialect(uint16_t w) { return (w >> BW_DIALECT_SHIFT) & 7; }

struct BLKSCAN {
    int32_t closes;       // closes that found no open before them in the line (mode dependent)
    int32_t depth_at_kw;  // opens - closes when the last condition-like or else-like word was seen
    uint8_t flags_a;      // BS_PP_OPEN, BS_PP_CLOSE, BS_DECL, BS_TAGS
    uint8_t flags_b;      // BS_CLASS, BS_IN_PARENS, BS_PP_LINE, BS_NO_WORD
};
enum : uint8_t {
    BS_PP_OPEN = 1,
    BS_PP_CLOSE = 2,
    BS_DECL = 4,
    BS_TAGS = 0x18,  // tag1 0x08, tag2 0x10
    BS_TAG1 = 0x08,
    BS_TAG2 = 0x10,
};
enum : uint8_t {
    BS_CLASS = 0x0F,
    BS_IN_PARENS = 0x10,
    BS_PP_LINE = 0x20,
    BS_NO_WORD = 0x40,
};

// Scan modes.
enum : int {
    BLK_FALSECOND = 1,  // 1 for "#if" followed by a false condition
    BLK_COUNT = 3,      // opens; closes
    BLK_OPENER = 124,   // preprocessor opens when any (BS_PP_OPEN), else opens
    BLK_PPCOUNT = 592,  // preprocessor opens; closes = preprocessor closes
    BLK_CLOSER = 4480,  // as BLK_OPENER; preprocessor closes alone give BS_PP_CLOSE
    BLK_LITERALS = 25362,  // appends the line's string literals to ovw->list; 0
};

// Flags of blk_find_start and blk_find_end.
enum : int { BLKF_SELF = 1, BLKF_CONTEXT = 2, BLKF_TABS = 4 };

int blk_scan_line(HTEXT t, const char* line, BLKSCAN* res, int mode, OVWSTATE* ovw);
int blk_tab_depth(const char* line);
int blk_indent_cols(const char* line);
int blk_is_opener(HTEXT t, const char* line);
int blk_is_closer(HTEXT t, const char* line);
const char* blk_find_start(HTEXT t, const char* line, int flags);
const char* blk_find_end(HTEXT t, const char* line, int flags);
int blk_literal_long_enough(const char* literal, int64_t length);

// The block word of a language identifier of a text type (0 for an unknown one).
uint16_t blk_word_of_language(uint32_t lang);
