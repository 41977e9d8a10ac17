// The selection of a view: a mode id, an anchor and a moving end (VIEWSEL in view/dizaro.h),
// widened to a start and an end by the mode whenever somebody asks. Offsets are logical.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Mode ids; they are also the commands that start the mode.
enum : uint32_t {
    SELMODE_CHAR = 150390,
    SELMODE_CHAR_CELL = 5414043,
    SELMODE_WORD = 1093180,
    SELMODE_PHRASE = 0x4504AE82,
    SELMODE_LINE = 572045,
    SELMODE_LINE_INCL = 0x13A3BD7,
    SELMODE_BOX = 3156,
    SELMODE_PARA = 748441,
    SELMODE_PARA_INCL = 0x19B2187,
    SELMODE_SECTION = 552,
    SELMODE_ALL = 1740,
    SELMODE_AUTO_PARA = 818,
    SELMODE_AUTO_LINE = 435,
    SELMODE_MARKED = 0x13A3BE7,
    // Start ids that are never stored: SELMODE_CHAR and SELMODE_ALL with the extend state 1.
    SELMODE_CHAR_EXT = 0x15847C1,
    SELMODE_ALL_EXT = 0x4D6FFD7,
    // Commands that end a selection.
    SEL_CMD_CLEAR = 5605254,
    SEL_CMD_END = 893389,
    SEL_CMD_END2 = 201789150,
};

// Bits of VIEWSEL.flags.
enum : uint16_t {
    SELF_EXTEND = 0x3,     // extend state
    SELF_KEPT = 0x4,
    SELF_MOVED = 0x8,      // made by a selecting move or a search hit
    SELF_SEARCH = 0x10,
    SELF_FROZEN = 0x20,
    SELF_SHOWN = 0xC0,     // whole-units state last shown: 0, 1, or 2 not shown yet
    SELF_SHOWN_SHIFT = 6,
    SELF_PROPFROZEN = 0x100,
    SELF_WHOLE = 0x200,    // the moving end moved by whole display lines
    SELF_REPLACING = 0x400,
};

// Flags of sel_invalidate.
enum : uint32_t {
    SELI_VALUE = 0x1,
    SELI_TOGGLE = 0x2,
    SELI_REBUILD = 0x100,
};

HVIEW sel_normalise(HVIEW v);
// One bound (which 0 the start, 1 the end) of the sorted pair lo, hi by the mode's rules.
int64_t sel_mode_bound(HVIEW v, uint32_t mode, int64_t lo, int64_t hi, int which);
void sel_all_range(HVIEW v, int64_t out[2]);
int64_t sel_start(HVIEW v);
int64_t sel_end(HVIEW v);
uint32_t sel_mode(HVIEW v);
int sel_is_reversed(HVIEW v);
int sel_covers_line(HVIEW v);
int sel_nonempty(HVIEW v);
int sel_is_partial(HVIEW v);
int64_t sel_line_start(HVIEW v);
int64_t sel_line_end(HVIEW v);
int sel_covers_pos(HVIEW v, int64_t pos);
int sel_kind_lines(HVIEW v);
void sel_clear(HVIEW v);
void sel_begin(HVIEW v, uint32_t id);
void sel_set_range(HVIEW v, int64_t caret, int64_t anchor);
void sel_set_by_id(HVIEW v, uint32_t id);
void sel_follow_caret(HVIEW v, int force);
void sel_invalidate(HVIEW v, int64_t n, uint32_t flags);
void sel_auto_show(HVIEW v);
int64_t sel_first_line_pos(HVIEW v);                 // start of the line of the selection's start
int64_t sel_end_line_pos(HVIEW v);                   // its end, moved to the next line's start
