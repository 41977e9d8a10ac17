// UI metrics and small window utilities: the UI base size and the conversions between
// points and pixels, the work area and fitting rectangles into it, the modifier keys as
// bits, the font description of view fonts, bitmap sizes and the renderer's triangle mark.
#pragma once
#include <cstdint>

#include "base/inert.h"
#include "host/focus.h"

struct LOGFONT;
struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef tagSIZE SIZE;

// The window layer's own settings of the system record, loaded by win_uiset_load (when the
// classes are registered and when settings are re-applied). Tests may set them directly.
struct UISETTINGS {
    int32_t uisize;      // 1285805309 "UISIZE": the UI base size in twips
    uint8_t uisizeon;    // 1285826954 "UISZON" bit 0: uisize is used (else 110)
    uint8_t hires;       // 13880359 "HIRES" bit 0: the high-resolution mode (96 dpi)
    uint8_t menushadow;  // 993424468 "POPSHD": popup windows cast a shadow
    uint8_t quitlast;    // 1063643190 "QUITLF": closing the last frame ends the application (default on)
    uint8_t cmdline7;    // 5651026 "CMDL7": command lines from other windows use parse flags 7
};
extern UISETTINGS win_uiset;
enum : uint32_t {
    UISET_SIZE = 1285805309,
    UISET_SIZEON = 1285826954,
    UISET_HIRES = 13880359,
    UISET_SHADOW = 993424468,
    UISET_QUITLAST = 1063643190,
    UISET_CMDLINE7 = 5651026,
};
// Reads win_uiset from the system record (null: the record of the configuration).
void win_uiset_load(HTEXT rec = nullptr);

// The UI base size in twips: the setting when it is on, else 110.
int win_ui_size();
// Whole points of the UI base size (size / 20); tenths (size / 2 mod 10) when asked.
int win_ui_size_pt(int* tenths = nullptr);
// Whole pixels at the screen's horizontal resolution; tenths of a pixel when asked. Without
// a desktop window the points.
int win_ui_size_px(int* tenths = nullptr);
// Points and pixels at the vertical resolution of the first frame's screen, rounded up.
int win_px_to_pt(int px);
int win_pt_to_px(int pt);
// 96 dpi in the high-resolution mode.
int win_pt_to_px_hires(HWND w, int pt);
// Points to pixels for a view's window: the screen's resolution, 96 per inch in the
// high-resolution mode.
int view_pt_to_px(HWND w, int pt);
// A new text of the installed font families, one a line (the identifier and the two further
// arguments choose nothing on this platform).
HTEXT font_family_list(HWND w, uint32_t id, int a, int b);
int win_dpi(HWND w);
// (value / 10, value mod 10).
int win_tenths(HDC dc, int value, int* tenths);
int win_metric(int index);

// The visible frame of the main screen, y downward.
RECT* win_get_workarea(RECT* r);
RECT* win_get_workarea_of(HWND w, RECT* r);
RECT* mac_work_area_rect(RECT* r);
int win_workarea_width();
int win_workarea_height();
// Moves the rectangle into the area, keeping its size unless the area is smaller.
void win_fit_rect(RECT* r, const RECT* area);
void win_clamp_rect(HWND w, RECT* r, int flag);
void win_clamp_rect0(HWND w, RECT* r);
// Sizes a frame or pane to the size without moving it, marking it placed (a pane also keeps
// the size); an empty size (a side not above 0) changes nothing: 0.
int win_show_placed(HWND w, const SIZE* size);

// The modifier bits win_shift_state and win_shift_state_async: host/focus.h.
int win_cursor_pos(POINT* p);

// Fills a font description: face (internal code, at most 31 units kept), height -(size / 10)
// (size in tenths), character set 128 for Japanese faces, else 1.
void win_font_desc(LOGFONT* desc, const char* face, int size, HDC dc);
int win_is_japanese_font(const char* face);
// Width and height of a bitmap; zeros and 0 when the handle is no bitmap.
int win_bitmap_size(void* bitmap, SIZE* size);
// Stock object 1001, the pen the layer selects to end a drawing: fetched once and kept.
void* win_stock_pen();
// Selects the object that was selected before another of its kind (old) back; when there
// was none, the device context is left without one, so that the made object can be deleted.
void win_select_back(HDC dc, void* old, void* made);
// Fills the window's whole client area with the face colour (system colour 4), borders hidden.
void win_fill_face(HWND w, HDC dc);
// The renderer's process-wide marker pen (null until the renderer makes one: the triangle
// then draws with a pen of its own).
extern void* win_marker_pen;
// A small filled triangle pointing down: flags' low byte the size (8 when 0), 0x1000 its
// own pen, 0x8000 no pen selected.
void win_draw_triangle(HDC dc, int x, int y, uint32_t flags);
