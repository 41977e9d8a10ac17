// Drawing primitives of the line renderer: text runs (internal code and UTF-16) measured and drawn
// through the view's device context, colours and colour states, zoom, rectangles, segments and
// small marks. x values are in x units (pixels times the view's unit scale) and y values in
// pixels unless marked px; the window's vertical mode turns both in vertical writing, so every
// primitive draws the same client coordinates in either direction. Nothing draws outside a paint
// (the host answers 0 there).
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
typedef tagWND* HDC;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct VIEWFONT;

// Flags of draw_view_rect.
enum : uint32_t {
    DVR_INCLUSIVE = 0x1,   // one more pixel right and below
    DVR_PRINTJOB = 0x10,   // draw also while a print job lays the view out
    DVR_ALWAYS = 0x200,    // draw even in a hidden cell or while output is suppressed
};

// Colour states of draw_apply_color_state.
enum : int { CS_NORMAL = 0, CS_SELECTED = 1, CS_FIELD = 5 };

// ---- PDF output ----
// The document the view's PDF output goes to: its export document while a PDF output context is
// set, else null (the primitives below then draw to the window).
HTEXT draw_pdf_doc(HVIEW v);

// ---- Text ----
// Draws count UTF-16 units at (x, y: the text's top) into the view's open text batch (one is
// opened and flushed when none is): clipped at the view's clip right while its cell clip state
// is 1, nothing in a hidden cell (state 2), while the view suppresses output, or with a capture
// text. *out (may be null) gets the width drawn (x units). mode 1 flushes the batch after the
// run. 1 when something was handed to the host.
int draw_textout(HVIEW v, HDC dc, int32_t x, int32_t y, const uint16_t* s, int count, int32_t* out, int mode);
// out[0] = the width (x units) of the internal-code string in the view's measuring font,
// out[1] = that font's line height (px); 1.
int draw_text_width(HVIEW v, const char* s, int64_t len, int32_t* out);
// Width (x units) of a UTF-16 run in the font selected into dc (surrogate pairs as one
// character), spacing x units added per character; also into *out (may be null).
int32_t draw_wtext_width(HVIEW v, HDC dc, const uint16_t* s, int len, int32_t* out, int32_t spacing);
// How many UTF-16 units of the run fit the width (x units); a pair is never split.
int draw_wtext_fit(HVIEW v, HDC dc, const uint16_t* s, int len, int32_t width);
// Draws as much of the run as fits before the clip right x, then "…"; mode 3 draws the run a
// second time one pixel on (simulated bold). The x reached.
int32_t draw_wtext_clipped(HVIEW v, HDC dc, int32_t x, int32_t y, const uint16_t* s, int len, void* unused, int mode);
// Width (x units) of the character at p in the view's measuring font; 0 in a hidden cell.
int32_t draw_char_width(HVIEW v, const char* p);
// The pending run of the view's text: mode 1 draws it from its start up to the physical offset
// off at x (then its rules) and answers the x reached; mode 0 restarts it at off with x.
int32_t draw_flush_run(HVIEW v, int32_t x, int64_t off, int mode);
// The bytes of [from, to) of the view's text as UTF-16 (hidden tags are the caller's business).
void draw_to_utf16(HVIEW v, int64_t from, int64_t to, uint16_t* out, int* count, int max);

// Length of the upright run (tate-chu-yoko) at p in a vertical-writing view: one or two half-width
// digits, "!" or "?" that no other such character precedes (after the line start, physical) or
// follows before end; 0 elsewhere and in horizontal views.
int64_t draw_tcy_length(HVIEW v, HTEXT t, const char* p, const char* end, int64_t linestart);

// ---- Colours and fonts ----
uint32_t draw_set_text_color(HVIEW v, uint32_t color);
// Sets the context's text colour, background colour and brush for a colour state: 0 normal,
// 1 selected or caret line, 5 form field; other states take state 0's colours.
void draw_apply_color_state(HVIEW v, HDC dc, int state, int arg);
// The view's colours for the states, from its theme (highlight colour) and its window.
void draw_setup_colors(HVIEW v);
// Applies an inline markup code: 5370 sets the font size (tenths of a point) from rec[0]
// (view_use_font on a font of that size). 1 when applied, 0 for codes it does not know.
int draw_apply_markup(HVIEW v, uint32_t code, const int32_t* rec);
// The current font's variant with the run's bold, underline and italic attributes; the current
// font itself when the run has none.
VIEWFONT* draw_font_variant(HVIEW v);
// 1 when red + green + blue reaches 512.
int draw_is_bright(uint32_t color, int unused);
// A new style-run text for PREPASS: 12-byte records.
HTEXT draw_style_runs_new();

// ---- Zoom and geometry ----
// Gives dc the view's zoom (per mille: the view's percent x 10); none while the view draws for
// print or PDF output.
void draw_set_zoom(HVIEW v, HDC dc);
// a x zoom / 100 and a x 100 / zoom (the view's zoom in percent); a itself without zoom.
// The zoom in force in per mille (the page layout's own, else the view's percent x 10), 0 none.
int32_t draw_zoom_permille(HVIEW v);
int32_t draw_zoom(HVIEW v, int32_t a);
int32_t draw_unzoom(HVIEW v, int32_t a);
// x mirrored against the reference width (x units): the paper width while the view prints, else
// the window's client width.
int32_t draw_flip_x(HVIEW v, int32_t x);
// Height (px) of the bar above the text: no view shows one yet, 0.
int32_t draw_topbar_height(HVIEW v);
// Height (px) above the first text line: the bar above the text and the margin a view of margin
// style 2 keeps at its top (a quarter of its base size).
int32_t draw_top_offset(HVIEW v);
// points in device dots with the remainder: view_points_to_dots.
int32_t draw_pt_to_dev(HVIEW v, int32_t points, int32_t* rem);

// ---- Shapes ----
// Fills the rectangle (x in x units, y px) with the brush selected into the view's window, zoomed
// as the context zooms text, mirrored in vertical writing so that it covers the same client
// rows as text and lines there. Nothing while a print job lays the view out unless DVR_PRINTJOB, nothing with a capture text,
// in a hidden cell or while output is suppressed unless DVR_ALWAYS. 1 when something was filled.
int draw_view_rect(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags);
// Fills, with the selected brush, the parts of the line's band (drawtop, drawheight) above and
// below its text over [x1, x2) (x units): the text offset and heading space above the text, the
// rest of the band below the font's line height. 1 when something was filled, 0 when the text
// covers the band, with a capture text or in a hidden cell. draw_fill_around_text is the same
// routine under the name the text runs use.
int view_fill_text_band(HVIEW v, int32_t x1, int32_t x2);
int draw_fill_around_text(HVIEW v, int32_t x1, int32_t x2);
// A straight line with the selected pen (window coordinates, px).
int draw_segment(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A one-pixel line in view coordinates with the selected pen.
int draw_view_segment(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A dot one unzoomed pixel long with the selected brush: under a zoom above 100 % a diagonal of
// as many pixels as the zoom has whole hundreds.
int draw_dot(HVIEW v, int32_t x, int32_t y);
// The three parallel strokes of a check mark in a square of size px at (x, y: its top left), or
// a short bar when bar is set.
void draw_check_mark(HVIEW v, int32_t x, int32_t y, int32_t size, int bar);
