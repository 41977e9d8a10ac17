// Text and shape drawing into a window acting as device context (host/gdi.h).
//
// Text is measured per character through the width caches of the selected font, in the window's
// position units (thousandths of a pixel for child windows). Output is batched: the line renderer
// opens a batch, issues TextOut for the runs of one display line with their colours and flushes it;
// the flush draws the whole line as one platform text line, so kerning and glyph forms apply across
// runs. Lines and rectangles are filled rectangles. Everything draws only while the window paints
// (its paint state is non-zero) and through the platform's current Graphics; otherwise it answers 0.
#pragma once
#include <cstdint>

#include "host/gdi.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

struct TEXTMETRIC {
    int32_t tmHeight, tmAscent, tmDescent;
    int32_t rest[6];  // always 0
};
static_assert(sizeof(TEXTMETRIC) == 36);

// Operations of mac_textout_batch.
enum : uint32_t {
    TOB_OPEN = 32847788,
    TOB_FLUSH = 50,
    TOB_END = 6988,          // flush, then end the batch
    TOB_ENDROTATED = 28824,  // flush, then clear the rotated-run bit
    TOB_FLUSHNOW = 10665476,
};

// ---- measuring ----
int32_t mac_line_height(HDC dc);
int GetTextMetrics(HDC dc, TEXTMETRIC* tm);
// Width in position units of an internal-code string, height the line height in pixels.
int GetTextExtentPoint(HDC dc, const char* s, int len, SIZE* size);
// The selected font's platform font, else the window's default font; null when neither exists.
const pf::Font* mac_selected_nsfont(HDC dc);
int32_t mac_baseline(HDC dc);

// ---- text output ----
void mac_textout_batch(HDC dc, uint32_t op);
int TextOut(HDC dc, int x, int y, uint32_t options, const RECT* rect, const uint16_t* s, int count);
double* mac_set_floats6(double* rec, double a, double b, double c, double d, double e, double f);

// ---- shapes ----
int MoveToEx(HDC dc, int x, int y, POINT* previous);
int LineTo(HDC dc, int x, int y);
int Rectangle(HDC dc, int left, int top, int right, int bottom);
int ScrollWindow(HDC dc, int dx, int dy, const RECT* rect, const RECT* clip);
void mac_draw_symbol(HVIEW v, HDC dc, int32_t id, int x, int y, int width, int height, uint32_t color);
