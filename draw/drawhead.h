// Heading styles, check cells and menu icons of the line renderer: the font of a heading line,
// the decoration items (bands, corner joins, etched rule, square bullet, list number) and the
// paint program of a heading style in page layout, the check cell of menu and dialog lines and
// the icon attribute of menu lines. x values are x units, y values px, as in draw/drawprim.h;
// the line being drawn is the renderer's (drawtop, drawheight, rd.ascent, rd.underline).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct VIEWFONT;
struct HEADSTYLE;
struct HEADITEM;
struct DRAWSTATE;
struct DISPLINE;

// Packed words of the paint program and of the menu icon attribute.
enum : uint32_t {
    PAINTOP_COLOR = 3,        // "C"
    PAINTOP_RECT = 6,         // "F"
    PAINTOP_FROM_RIGHT = 18,  // "R"
    PAINTOP_FROM_BOTTOM = 2,  // "B"
    MENUATTR_ICONSET = 6,   // "F"
    MENUATTR_ICON = 9,      // "I"
};
// Icon sets of draw_parse_bullet: a set that always answers icon 1.
enum : uint32_t { ICONSET_ADMIN = 1883426 };
// The paint program is read within this many bytes.
constexpr int HEADPAINT_MAX = 202;
// The window option the decoration items hold at 1 while they draw.
constexpr uint32_t HEAD_DRAW_OPTION = 846416;
// Checked check cells take this colour (red 3, green 148, blue 232).
constexpr uint32_t CHECK_COLOR = 15242499;
// Kinds of draw_check_cell: 0 check mark (drawn only when checked), CHECK_RADIO radio, any other
// bits a box.
enum : int { CHECK_MARK = 0, CHECK_RADIO = 4, CHECK_BOX = 1 };

// The font of a heading line of the level with its style: face, size (a percentage of the base
// font's with HSF_PERCENT), bold, underline and italic from the style. Without a style a rendered
// markup or page-layout view takes a bold Gothic at the current size, any other view keeps its
// font (null). Sizes are never below 1 point. Zoom is the device context's (draw/drawline.h), so
// the size is not scaled by it.
VIEWFONT* draw_head_font(HVIEW v, int level, const HEADSTYLE* hs);
// The heading level of the text line at physical position linestart when the view has a style
// for it (0 otherwise: no heading, no styles, styles turned off, or a hex view).
int draw_head_level(HVIEW v, int64_t linestart);
// What the layout adds to a heading line for its style: above (px) on its first row, below (px)
// on its last: the space, band and frame of the top and of the bottom side. 0 without a style or
// with HSF_NOFRAME; 1 when there is spacing.
int draw_head_spacing(const HEADSTYLE* hs, int32_t* above, int32_t* below);

// Draws the style's decoration items of one side for the current line, only in page layout.
// first_or_x: for HISIDE_LEFT and HISIDE_RIGHT 1 on the paragraph's first display line; for the
// top, bottom and rule sides the x start. xend: the paragraph's x end (left and right bands count
// from it). ds gives space_above, space_below (the paragraph has space there) and md_pos[0] (the
// logical start of the line, for list numbers of rendered markup). The view's window option
// HEAD_DRAW_OPTION is 1 while they draw.
void draw_head_bands(HVIEW v, HEADSTYLE* hs, int32_t first_or_x, int32_t xend, uint32_t side, const DRAWSTATE* ds);
// Runs the style's paint program over the current line: C(grey) or C(r,g,b) selects a colour,
// F(x1, y1, x2, y2) fills, a coordinate preceded by R(...) counts from the right edge, by B(...)
// from the bottom; values in points. Comments /* */ and blanks are skipped; reading stops at
// anything else. The brush selected before is selected back.
void draw_head_paint(HVIEW v, const HEADSTYLE* hs);
// The plain band (HIS_BAND) of that group and side, or null.
const HEADITEM* draw_find_join_item(const HEADSTYLE* hs, int32_t group, uint32_t side);
// select 1: a solid brush of the item's colour into the view's window, the one it replaced kept
// in the style; 0: the kept brush back and the made one deleted.
void draw_item_brush(HVIEW v, HEADSTYLE* hs, const HEADITEM* item, int select);
// The number of a "\item" list entry (TeX) of the line: no list service counts them yet, 0.
int32_t draw_item_number(HVIEW v, int64_t line, const void* unused, DRAWSTATE* ds);
// The list number of rendered markup at the logical position: ASCII and full-width digits of the
// line's marker, read from the line start through the marker; 1 without one.
int32_t draw_marker_number(HVIEW v, int64_t linestart);

// The view's check column (x units): the line height square.
int32_t draw_check_width(HVIEW v);
// Draws the check cell at the pen x (when drawing): ● ○ for a radio, ■ □ for a box, ✓ for a
// checked check mark, in CHECK_COLOR when checked and the mark colour otherwise, then fills the
// rest of the cell and the band around the text. With a capture text it writes " チェック " or
// " ノーチェック " instead (for a check mark only when checked). The pen x after the cell.
int32_t draw_check_cell(HVIEW v, int checked, int kind, int drawing);
// The icon number of a menu line's icon attribute text (null: 0). *set ICONSET_ADMIN stays and
// answers 1; a leading digit gives the decimal number; else words F=value set *set to the value's
// packed id and I=value the number, other words skipped, up to a character that starts no word.
int32_t draw_parse_bullet(const char* text, uint32_t* set);
// Draws the icon of a menu line whose state has bit 128 (first strip) or 256 (second strip) at x
// (x units) in a square of side px across the line band, its number from the line's "icon=" or
// "ptn=" option. 1 when the line has an icon attribute.
int draw_menu_icon(HVIEW v, const char* line, int64_t len, uint32_t state, int32_t x, int32_t side);

// While it lives, the heading font of the row's text line (when its style gives one) measures the
// row, and with draw set also draws it, the line's heading space in rd.spaceabove and
// rd.spacebelow; the view's fonts and fields as they were afterwards.
struct HEADROWFONT {
    HVIEW v = nullptr;
    VIEWFONT* font = nullptr;
    VIEWFONT* prev = nullptr;
    bool draw = false, spaced = false;
    int32_t keepabove = 0, keepbelow = 0;
    HEADROWFONT(HVIEW view, int64_t phys, int64_t linestart, const DISPLINE* rec, bool draw);
    ~HEADROWFONT();
    HEADROWFONT(const HEADROWFONT&) = delete;
    HEADROWFONT& operator=(const HEADROWFONT&) = delete;
    // After a measuring pass: the row's height and ascent (v->rowheight, v->rowascent) are the
    // heading font's, with the view's line spacing.
    void metrics() const;
};
// The left decoration items of a heading row in page layout (draw_head_bands), the paragraph's
// left edge at x (x units, where its text begins); nothing for other rows and views, nor for a
// style with HSF_NOFRAME.
void draw_head_row_bands(HVIEW v, int64_t phys, int64_t linestart, const DISPLINE* rec, int64_t x);
