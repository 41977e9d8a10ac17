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
    int32_t listlen;      // bytes of that head with its blank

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
    int32_t frame_x;          // rendered-markup tables: x of the row's last frame line (row_bits bit 7)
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
    int64_t control_resume;   // property lines: byte offset where the line goes on after a value in display form
    int32_t hit_x;            // px: where a measuring pass found its offset inside a value
    int32_t saved_selection;  // selection state kept across a button, -1 after it

    // ---- Markup and style-sheet lines ----
    uint8_t indent_depth;     // leading TABs
    uint8_t heading_level;
    uint8_t list_level : 4, list_level2 : 4;
    uint8_t def_part : 2, table_row : 1, numbered : 1, empty_line : 1, fenced : 1;
    uint8_t md_byte;
    int32_t para_style;
    int64_t term_end;
    int64_t md_pos[2];

    uint8_t reserved[208];     // the drawing side's own fields, within the record's size
};
static_assert(sizeof(DRAWSTATE) == 616, "one draw state record is 616 bytes");

// The renderer's and the painter's fields of a view (tagDIZARO::rd). The renderer fields describe
// the one line draw_line is drawing; the paint fields are rewritten by every draw_paint walk, so
// the last walk decides what other modules read. The pen x is tagDIZARO::drawcurx, the column's
// left x (px) drawcolx, the line's top y drawtop (relative to the row origin), its height
// drawheight and the line gap drawgap.
enum : uint32_t { CELLCLIP_NONE = 0, CELLCLIP_TEXT = 1, CELLCLIP_HIDDEN = 2 };
struct VIEWDRAW {
    // ---- Renderer: the line being drawn ----
    int32_t colindex;      // the current text column
    int32_t colright;      // x units: right end of the current column's text
    int32_t clipright;     // x units: text beyond it is cut (cell clip 1)
    int32_t ascent, descent;  // px of the line
    int32_t textofs;       // px from the line top to the top of the text (half the line gap)
    int32_t spaceabove, spacebelow;  // heading spacing (px)
    int32_t underline;     // px: the row kept for the caret-line underline; INT32_MAX none
    tagTEXT* capture;      // when set, lines are written into it as text instead of drawn
    int32_t colorstate;    // current colour state; -1 forces the next switch
    int32_t colorarg;      // passed on with the state; the renderer sets it per line
    uint32_t cellclip : 2;  // CELLCLIP_
    uint32_t same : 1;      // the line equals a neighbour of a grouped list
    uint32_t drawing : 1;   // clear while measuring
    uint32_t secondpass : 1;  // a run drawn again shifted left (simulated bold)
    uint32_t bold : 1, underl : 2, link : 1, italic : 1;
    uint32_t boxlines : 2;
    uint32_t marginnest : 2;
    // Property-line controls (draw/drawprop.h).
    uint32_t grey : 1;        // the item is disabled: text in greycolor
    uint32_t password : 1;    // the value is drawn as one "*" per character
    uint32_t hoverctl : 1;    // the check box or arrow being drawn is under the pointer
    int32_t fieldright;       // x units: right end of the edit box being drawn
    uint32_t greycolor, linkcolor;  // 0: the renderer's defaults
    tagTEXT* propfield;       // the view's bound field record (owned, prop_bind_reference), or null

    // ---- Ruled lines and the caret-line underline ----
    uint32_t hrule : 2;      // 0 none, 1 dotted, 2-3 solid
    uint32_t vrule : 2;
    uint32_t listedcols : 1;  // vertical rules only at the columns of cols
    uint32_t caretunder : 1;  // the caret's line is underlined
    uint32_t pagedesc : 1;    // page-description output
    const char* cols;         // column list: decimal numbers of half-width cells
    const char* rulelines;    // ruled-lines list: decimal line numbers
    uint32_t pdfrulecolor;    // the rule colour of page-description output
    uint32_t undercolor;      // caret-underline colour
    int32_t devspacing;       // letter spacing in device units (printing)
    int32_t devhalf, devfull; // half- and full-width advances in device units (printing)
    int32_t groupcol;         // TAB field compared by grouped lists (1-based), 255 the whole line
    uint32_t fieldbg, fieldfg;  // colours of the form field being drawn
    void* fieldbrush;         // its brush (owned)
    uint32_t followfocus : 1; // a menu that follows the focus view
    uint32_t markcaret : 1;   // a menu that marks the caret line (bit 30 of its line states)

    // ---- Text runs, marks and inline tags (draw/drawrun.h, draw/drawtag.h) ----
    uint32_t boldlock : 1;    // inline tags leave the bold attribute alone
    uint32_t hiddenrun : 1;   // the run is hidden: draw_wtext draws nothing
    uint32_t ulstyle : 3;     // underline style of the run, 1-7 (0 none)
    uint32_t hlunder : 1;     // the run carries the highlight underline
    uint32_t hlunderoff : 1;  // the view draws no highlight underline
    uint32_t hlsolid : 2;     // bit 0: the first highlight underline is solid, bit 1: the second
    uint32_t hlsecond : 1;    // the view's highlight mode asks for the second highlight colours
    uint32_t topunder : 1;    // the highlight underline runs along the display line's top
    uint32_t underplace : 1;  // the highlight underline keeps below the ascent
    uint32_t breakreq : 2;    // break request of the line's tags (1-3)
    uint32_t eofmode : 2;     // end-of-file mark: 0 none, 1 the symbol, 2 and 3 "[EOF]"
    uint32_t eofcolored : 1;  // page layout: the mark takes the end-of-file colour all the same
    uint32_t noshift : 1;     // a smaller font keeps its own top instead of the line's baseline
    uint32_t mixedfonts : 1;  // the view mixes fonts on a line
    uint32_t narrowvariant : 1;  // print layout: the font has a narrow-run variant
    uint32_t markcolor;       // brackets, box lines and ellipsis dots
    uint32_t foldcolor;       // fold marks and the drop-down mark
    uint32_t eofcolor;        // the end-of-file mark
    uint32_t auxcolor;        // parentheses of inline tags
    uint32_t hlcolor[2];      // the highlight underline: first colours, and while composing
    int32_t eofsymbolw;       // px: width of the end-of-file symbol

    // ---- Painting: kept between walks ----
    uint32_t pflags;          // PF_ bits
    uint8_t hitbits;          // PH_ bits
    uint8_t lastcol;          // the last column index used
    uint8_t spread;           // spread page being walked (0 or 1)
    uint8_t spreadlines;      // lines counted in it
    uint8_t hover;            // hovered display line modulo 256, 0 none
    uint8_t hoverinset;
    uint32_t hovershown : 1;
    uint32_t suppress : 1;    // draw_paint answers 0 at once
    uint32_t override : 3;    // column count of a block with its own count
    uint32_t depth : 2;       // paint nesting, modulo 4
    uint32_t layoutbusy : 2;
    uint32_t pblock : 2;      // two paint-block bits
    uint32_t endshown : 1;
    uint32_t daystyle : 2;
    int32_t lastcolx;         // left margin plus the last painted column's x
    int32_t foundy, col0end;  // the found line's y; the y where column 0 ended
    int64_t page2first;       // first display line of spread page 1
    uint8_t foundspread, foundcount;
    int64_t foundcolfirst;    // first display line of the found line's column
    int32_t rowx0, rowy0;     // origin of the row being walked
    int32_t cellright;        // diary: right edge of a day cell
    int64_t heldline;         // display line whose repaint is held back, 0 none
    int32_t bandofs;          // wrapped list bands

    // ---- Page and column geometry ----
    int32_t topmargin, leftmargin;  // px above and left of the text
    int32_t hshift, vshift;         // scroll shifts of the text against the window
    int32_t inlinescroll;     // how far a line taller than the window is scrolled in itself
    int32_t smoothscroll;     // remaining distance of an animated scroll
    int32_t linesperpage;     // fixed lines per page
    int32_t rows, rowheight, rowgap;  // rows of a multi-row view; 0 rows: one
    int32_t spreadgap;        // gap between the pages of a spread
    int32_t paperw, paperh;   // device pixels
    int32_t centerw, centerh;
    int32_t previewx, previewy;
    int16_t printoffx, printoffy;
    int32_t firstpage, lastpage, pagebase, pageoffset, pageparity;
    int32_t printleft, printright;  // print margins (device pixels)
    uint32_t centermode : 2;
    uint32_t pagemodes : 2;
    uint32_t fixedlines : 1;
    uint32_t twopages : 1;    // two pages side by side
    uint32_t mirrored : 1;    // mirrored margins
    uint32_t fixedorigin : 1; // horizontal scrolling leaves the origin of one-page views
    uint32_t colframes : 1;
    uint32_t listlayout : 1;
    uint32_t listpaging : 1;  // horizontal list paging
    uint32_t listbands : 1;   // wrapped list bands
    uint32_t printpreview : 1;

    // ---- Painting options ----
    uint32_t keepheads : 1;   // a heading is not left alone at a column bottom
    uint32_t keepwhole : 2;   // a line that does not fit goes whole to the next column
    uint32_t filltobottom : 2;
    uint32_t singleline : 1;
    uint32_t headskip : 1;    // headings are left out when printing
    uint32_t stylepass : 1;   // the style pre-pass runs before each line
    uint32_t nolinetext : 1;  // backgrounds and marks only
    uint32_t overdraw : 1;    // the second pass is requested
    uint32_t caretguide : 1;
    uint32_t hovermode : 2;
    uint32_t markmode : 2;
    int32_t markcount;
    uint32_t guidecolor;
    int32_t cellinset;

    // ---- Paragraph frames, column frames and line-end rules (draw/drawframe.h) ----
    uint32_t wrapguide : 1;     // a guide line at the wrap column
    uint32_t framecolored : 1;  // column frames in framecolor, else in the text colour
    uint32_t noframes : 1;      // paragraph frames are not drawn
    uint32_t clipx : 1;         // text stops at frameclipx
    uint32_t clipy : 1;         // text stops at frameclipy
    uint32_t framecolor;
    int32_t frameclipx, frameclipy;  // px: the column frame's edge the painter keeps text inside
};

// Bits of VIEWDRAW::pflags.
enum : uint32_t {
    PF_COLTOP = 0x1,      // first line of a column
    PF_LASTFIT = 0x2,     // last line that fits
    PF_PHANTOM = 0x4,     // a phantom line stands for the missing ones
    PF_NOTSHOWN = 0x8,    // the asked line is not shown
    PF_EOT = 0x10,        // the end of the text was reached
    PF_PARITY = 0x20,     // lowest bit of the found line's y
    PF_OVERDRAW = 0x40,
    PF_BEFOREFIRST = 0x80,  // before the first page to print
};
// Bits of VIEWDRAW::hitbits.
enum : uint8_t { PH_BEYOND_INDENT = 0x1, PH_BEYOND_END = 0x2 };
