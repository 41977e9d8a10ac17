// The bottom of the renderer's text path: a UTF-16 run drawn with its baseline on the line's or
// written into the capture text, the gaiji notation of Japanese e-texts ("※" and a bracketed note
// naming a JIS X 0213 plane, row and cell) turned into the character it names, and the small
// per-character questions the renderer asks. The width of one character is
// font_metrics_char_width (view/fontmetrics.h).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Draws count UTF-16 units at (x, y: the text's top) through draw_textout, moved down to the
// line's baseline when the font's ascent is smaller than the line's; *out (may be null) gets the
// width. Nothing in a hidden cell or a hidden run. With a capture text the run is appended to it
// in the internal code instead (nothing during the bold pass). What draw_textout answers, 0 when
// nothing was drawn.
int draw_wtext(HVIEW v, int32_t x, int32_t y, const uint16_t* s, int count, int32_t* out);

// The character a gaiji note names: "、第" then '3' or '4', "水準", and plane-row-cell in
// decimal ("1-85-25"), all within len bytes; the code of code_specialchar (a surrogate pair as
// high << 16 | low), 0 when the note names none or is cut short.
uint32_t gaiji_notation_char(const char* note, int64_t len);
// Writes the character (one UTF-16 unit, or a pair as gaiji_notation_char packs it) in the
// internal code into buf (room for 7 bytes), NUL-terminated; the pointer after the character.
char* code_to_internal(uint32_t code, char* buf);
// When p (physical, before end) is "※" followed by a gaiji note that the text's tags recognise,
// the named character's internal-code bytes into buf (7 bytes) and their length; else 0.
int64_t draw_gaiji_at(HTEXT t, const char* p, const char* end, char* buf);

// 1 when the logical position lies in the view's search highlight.
int view_in_search_highlight(HVIEW v, int64_t pos);
// 1 when the view shows a composition of the input method and p points into it.
int view_in_composition(HVIEW v, const char* p);
// The largest lead width of list lines: 25 half-width characters (px).
int32_t draw_max_lead_width(HVIEW v);
// x units where the caption of a list row whose lead was capped at draw_max_lead_width is cut
// with "...", the caption starting at textx; 0 when the row's lead was not capped.
int32_t draw_lead_clip_right(HVIEW v, const DISPLINE* rec, int64_t textx);
inline int32_t view_icon_col_max(HVIEW v) { return draw_max_lead_width(v); }
