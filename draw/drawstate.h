// The line renderer's per-call state: what it knows of the one line it wraps, measures or draws.
// One record serves every reader: the frame routines of ruled tables, the line breaking and the
// justification (which know it as their wrap state), the line-head analysis and the helpers of
// the drawing side. Callers clear it to zero before handing it over; draw_line clears its own.
// x values are in view units (x units) unless a field says px.
#pragma once
#include <cstdint>

struct tagTEXT;

// Weights of a frame arm.
enum : uint8_t { ARM_NONE = 0, ARM_LIGHT = 1, ARM_HEAVY = 2 };

// One inline segment of a wrapped line (offsets from the line base). Ruby segments carry
// WSEG_RUBY.
struct WRAPSEG {
    uint32_t flags;
    int64_t base, baselen;
    int64_t ruby, rubylen;
};
enum : uint32_t { WSEG_RUBY = 0x20 };

struct DRAWSTATE {
    // ---- Frame routines of ruled tables ----
    // The arms of the last frame character, pending until the cell routine draws them.
    uint16_t down : 2;
    uint16_t right : 2;
    uint16_t savedright : 2;  // the right arm as it was just before the cell routine drew it
    uint16_t left : 2;        // recorded, drawn by nobody
    uint16_t spare : 2;       // cleared by every classification
    uint32_t framecode;       // code of the last frame character recognised

    // Cell geometry (x in view units, insets in pixels).
    int32_t textx;        // where the line's text begins (after margin, number column and indent)
    int32_t firstcellx;   // the row's first cell
    int32_t cellx, cellw;  // the current cell: where it began (the last tab stop reached), its width
    int32_t topinset, bottominset;
    int32_t colwidth;     // column-width override, 0 = none
    int32_t tabofs[2];    // two tab-stop offsets
    int32_t items;        // item count
    int64_t nextline;     // logical position of the next text line

    uint32_t tablerow : 1;   // the line is a table row
    uint32_t lastrow : 1;    // the text line after it is not a table row
    uint32_t lineend : 1;    // the line's end is reached
    uint32_t firstpart : 1;  // the display line begins its text line
    uint32_t wrapother : 1;  // continuation without TAB that begins with another character
    uint32_t wraptab : 1;    // continuation without TAB that begins with a TAB
    uint32_t blockmode : 2;

    // ---- Wrapping: what the line breaking reads and updates ----
    int64_t forced;       // forced break: buffer offset + 2, 0 none
    const WRAPSEG* segs;  // inline segments, or null
    int32_t nsegs;
    uint8_t ingroup;      // the break was moved to the start of a ruby segment
    int64_t runstart;     // tagged run: buffer offset and length, 0 none
    int64_t runlen;
    int64_t prevbreak;    // previous break opportunity: bytes from the line start, 0 none
    uint32_t prevclass;
    int32_t room;         // room left on the line (px)
    int32_t width;        // wrap width (px), 0: the view's
    int64_t headpos;      // line-head position: bytes from the line start, -1 none
    uint32_t pstyle;      // paragraph-style region bits, and the buffer offset where it ends
    int64_t pstyleend;
    uint8_t notfirst;     // the line is not the first layout part of its display line
    tagTEXT* jcells;      // cell list of the finished line: {int32 byte offset, int32 x} per
                          // character cell and one for the line's end

    // ---- Line-head record, written by the line-head analysis ----
    int32_t headlen;      // leading TABs skipped (0 when the view keeps them)
    uint32_t headrow : 1;   // a table row in a view with a column mode
    uint32_t item : 2;      // 1: an item line (one separator, list-head mode)
    uint32_t infence : 1;   // inside a fenced diagram block of a J-text document
    uint32_t quiet : 1;     // blank, a fence line, or inside a quiet fenced block
    int64_t seppos;       // logical offset of an item line's separator
    uint32_t listhead;    // kind of list-item head at the line's start, 0 none

    // ---- Drawing helpers ----
    int32_t cell_index;       // cells completed on this display line
    int32_t tab_count;        // tabs met on this display line
    int32_t line_tab_count;   // TAB bytes of the whole logical line (evenly spread columns)
    int32_t starts_with_tab;
    int32_t overflow;         // 1 when a tab's stop reached the right limit
    int32_t overflow_index;   // byte index just after that tab
    uint8_t pass_bits;        // bit 0: a cell-collecting pass
    uint8_t border_bits;
    uint8_t row_bits;
    uint8_t tab_bits;         // bit 4: tabs get no minimum advance
    uint8_t cell_bits;        // bits 0-1: a table row
    uint8_t align_bits;       // bit 0: no part in column alignment; bits 1-3: inside a table
    uint8_t heading_number;   // "H%d" in the margin, 0 none
    uint8_t fill_bits;
    tagTEXT* cell_widths;     // one 32-bit width per completed cell in a collecting pass
    int32_t space_width;      // a half-width space: the minimum advance of a tab
    uint32_t line_number;     // 1-based logical line number
    uint64_t row_prefix;      // bytes of a table row that count as the row (rendered markup)
    int32_t cell_end_x;
    int32_t cell_content;
    const char* image_name;
    const char* full_tab_end;
    const char* image_at;
    const char* image_tag;
    const char* tab_text;     // drawn for a tab when tab_limit is -1
    int32_t tab_limit;
    int32_t fill_mode;
    int32_t fill_x;
    uint16_t line_bits;       // bit 1: the logical line is 64 KB or longer; bit 8: minimum tabs
    int32_t space_above, space_below;  // heading spacing (px)
    int32_t head_x;
    uint32_t md_bits;         // bit 0: the line keeps its width
    const void* segments;     // the paragraph's segment record
    uint32_t control_kind, control_bits;

    // ---- Markup and style-sheet lines ----
    uint8_t indent_depth;     // leading TABs
    uint8_t heading_level;
    uint8_t list_level : 4, list_level2 : 4;
    uint8_t def_part : 2, table_row : 1, numbered : 1, empty_line : 1, fenced : 1;
    uint8_t md_byte;
    int32_t para_style;
    int64_t term_end;
    int64_t md_pos[2];

    uint8_t reserved[232];     // the drawing side's own fields, within the record's size
};
static_assert(sizeof(DRAWSTATE) == 616, "one draw state record is 616 bytes");
