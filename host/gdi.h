// Device contexts and GDI objects. There is no device-context object: a window is its own device
// context, and the drawing state (selected objects, colours, background mode, viewport origin,
// zoom) lives in its record. GDI objects are small records tagged by their first 32-bit field.
// Fonts are made once per (face, height), kept on one list for the life of the process and never
// freed, so that a font handle stays valid everywhere; each carries the width caches that text
// measuring fills (host/textout.h). UI thread only; nothing here is locked.
#pragma once
#include <cstdint>
#include <optional>

#include "host/wnd.h"

namespace pf {
class Image;
}

enum : uint32_t { GDI_BRUSH = 90, GDI_PEN = 581, GDI_BITMAP = 12139, GDI_FONT = 299900 };

struct tagPEN {
    uint32_t tag;  // GDI_PEN
    int32_t width;
    uint32_t color;  // 0x00BBGGRR
};

enum : uint8_t { BRUSH_HOLLOW = 1 };
struct tagBRUSH {
    uint32_t tag;  // GDI_BRUSH
    uint8_t flags;  // BRUSH_HOLLOW: fills nothing
    uint32_t color;
};

struct tagBITMAP {
    uint32_t tag;      // GDI_BITMAP
    pf::Image* image;  // owned; null when the file could not be read
    int32_t width, height;
    // The pixels as rows (mac_bitmap_bits): owned; made from the image on first use, or given.
    unsigned char* bits;
    int64_t nbytes;
    int32_t widthbytes;
    uint16_t planes, bitspixel;
};

// A bitmap's pixels as the window system keeps them: rows from the bottom up, widthbytes bytes
// each, bitspixel bits a pixel in blue, green, red (and a fourth byte) order; bits holds nbytes.
// Nothing here promises that the numbers agree with each other: readers check.
struct BITMAPBITS {
    int32_t width, height, widthbytes;
    uint16_t planes, bitspixel;
    const unsigned char* bits;
    int64_t nbytes;
};

// A font request. Only the height, the substitute bit and the face are used.
enum : uint8_t { LF_SUBSTITUTE = 2 };
struct LOGFONT {
    uint32_t lfTag;  // where a font record keeps its tag; ignored in a request
    int32_t lfHeight;  // negative: the same size
    int32_t lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    uint8_t lfFlags;  // LF_SUBSTITUTE asks for a substitute face
    uint16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONT) == 100);

struct tagHFONT {
    // Begins like the request.
    uint32_t tag;  // GDI_FONT
    int32_t height;
    int32_t reserved[4];  // width, escapement, orientation and weight of the request
    uint8_t bytes[8];     // italic, underline, strike-out and the rest of the request
    uint8_t flags;  // LF_SUBSTITUTE copied from the request
    uint16_t face[32];
    uint16_t keyface[32];  // the cache key
    // Widths in thousandths of a pixel, whatever the scale of the window that measured.
    int32_t* bytewidths;   // 256; 0 = not measured
    int32_t* widewidths;   // 65,536 by UTF-16 unit; 0 = not measured
    pf::Font* font;        // null only when no face could be made
    int32_t lineheight;    // 0 = not measured
    tagHFONT* prev;
    tagHFONT* next;
};
static_assert(offsetof(tagHFONT, height) == offsetof(LOGFONT, lfHeight) &&
              offsetof(tagHFONT, reserved) == offsetof(LOGFONT, lfWidth) &&
              offsetof(tagHFONT, bytes) == offsetof(LOGFONT, lfItalic) &&
              offsetof(tagHFONT, flags) == offsetof(LOGFONT, lfFlags) &&
              offsetof(tagHFONT, face) == offsetof(LOGFONT, lfFaceName));
typedef tagHFONT* HFONT;
typedef tagPEN* HPEN;
typedef tagBRUSH* HBRUSH;
typedef void* HGDIOBJ;

struct PAINTSTRUCT {
    HDC hdc;
    RECT rcPaint;
    uint32_t fErase : 1;  // the window is painted whole
    uint8_t rest[36];
};

struct tagSIZE {
    int32_t cx, cy;
};
typedef tagSIZE SIZE;

extern tagHFONT* mac_font_list;  // newest first

// ---- device context ----
HDC GetDC(HWND w);
int ReleaseDC(HWND w, HDC dc);
int DeleteDC(HDC dc);
HDC mac_identity(HDC dc);
HDC BeginPaint(HWND w, PAINTSTRUCT* ps);
int EndPaint(HWND w, const PAINTSTRUCT* ps);
int mac_has_view(HWND w);
int mac_set_update_rect(HWND w, const RECT* r);
int GetDeviceCaps(HDC dc, int index);  // 72 dpi both ways
int SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
int mac_reset_view_scale(HDC dc);
int SetRect(RECT* r, int left, int top, int right, int bottom);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);

// ---- colours and modes ----
uint32_t SetTextColor(HDC dc, uint32_t color);
uint32_t GetTextColor(HDC dc);
uint32_t SetBkColor(HDC dc, uint32_t color);
uint32_t GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // 2 opaque, anything else transparent
int GetBkMode(HDC dc);
uint32_t GetSysColor(int index);

// ---- objects ----
HPEN CreatePen(int style, int width, uint32_t color);
HBRUSH CreateSolidBrush(uint32_t color);
HGDIOBJ GetStockObject(int id);
HFONT CreateFontIndirect(const LOGFONT* request);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* out);
// The platform font for a face: flag 1 substitutes the face, flag 0x10 asks for vertical writing.
std::optional<pf::Font> mac_nsfont_for_face(const uint16_t* face, double size, uint32_t flags);
int32_t mac_font_height(const pf::Font& font);

// ---- bitmaps ----
HBITMAP mac_load_image_file(const char* path);
HBITMAP LoadBitmap(HINSTANCE instance, int id);
// 1 with the bitmap's rows described (an image is turned into 32-bit rows once, kept by the
// bitmap); 0 for a null bitmap or one without pixels.
int mac_bitmap_bits(HBITMAP b, BITMAPBITS* out);
// A bitmap holding a copy of n bytes of rows described as in BITMAPBITS; the numbers are kept as
// given. Null when memory runs out.
HBITMAP mac_create_bitmap(int32_t width, int32_t height, int planes, int bitspixel, int32_t widthbytes,
                          const void* bits, int64_t n);
int BitBlt(HDC dc, int x, int y, int width, int height, HDC src, int sx, int sy, uint32_t op);
int mac_draw_bitmap_alpha(HDC dc, int x, int y, int width, int height, HDC src, int sx, int sy, int a, int b,
                          int kind);
// Shows in a message box whether the resource "icon.bmp" loads; a diagnostic, not called by the system.
void mac_test_icon();

// Tests: the fonts made so far stay valid (they are never freed); this only counts them.
int mac_font_count();
