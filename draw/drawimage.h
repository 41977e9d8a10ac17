// Embedded images of the line renderer: one image element of a display line scaled, drawn into
// the line band with its bottom on the text area's bottom, and the pen x advanced by its width;
// the blit that image views and icon strips share; the percentage rules.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagBITMAP;
struct DRAWSTATE;

// Fields of an image's attribute record.
enum : uint32_t {
    IMGATTR_FILE = 654953,        // image file (path or resource)
    IMGATTR_NAME = 1047055721,    // the file-name part of the path
    IMGATTR_W = 23,               // px, or a percentage of the column width when it holds '%'
    IMGATTR_H = 8,                // px, or a percentage of the line height when it holds '%'
    IMGATTR_DPI = 5769,           // the image's own resolution; 0 or less: none
    IMGATTR_PERCENT = 32054405,   // scale percentage, 0 or missing: not set
    IMGATTR_THUMB = 13596937,     // half size, as a link to the image
    IMGATTR_RENDER = 198988,      // 1 when a PDF image is fetched for drawing
};

// Flags of draw_image_blit. IMGBLIT_GREYED is the renderer's greyed flag passed along.
enum : uint32_t {
    IMGBLIT_TOP = 0x1,
    IMGBLIT_CENTRE = 0x4,
    IMGBLIT_STRIP = 0x10,
    IMGBLIT_VERTICAL = 0x20,
    IMGBLIT_NAMED = 0x80,
    IMGBLIT_GREYED = 0x100,
};

// Largest side (px) an image takes: a row's height is 16 bits, and x units must not overflow.
constexpr int32_t IMG_MAX_PX = 32767;
// Link tag kind under the pen of a thumbnail.
constexpr uint32_t IMG_LINK_KIND = 566086526;

// Draws or measures the image element of the state (image_name, else the tag at image_tag) at the
// pen x and advances the pen x by its width; in measuring passes the line's ascent and height grow
// to hold it. A bitmap that does not load leaves the pen. Clears image_tag and image_at.
void draw_image(HVIEW v, DRAWSTATE* st);
// The box of the picture of the image tag at tag (a file link in the view's text) as a line shows
// it: its advance along the line and its extent across (px). 0 when no picture loads.
int draw_image_extent(HVIEW v, const char* tag, int32_t* along, int32_t* across);
// draw_image with the attribute record given (freed here).
void draw_image_record(HVIEW v, DRAWSTATE* st, HTEXT rec);
// Draws the bitmap at the pen x in a box of w x h px (IMGBLIT_ flags). With sw and sh the bitmap
// is scaled from that size (kind: the opacity kind), else copied. A strip draws icon index (from 1)
// of side w; copyflag: the strip is copied even when greyed. The pen is not moved.
void draw_image_blit(HVIEW v, tagBITMAP* b, int32_t w, int32_t h, uint32_t flags, int kind, int32_t sw, int32_t sh,
                     int32_t index = 1, int copyflag = 0);
// The percentage that fits a w x h image to the window by the view's fit mode (2 width, 3 height,
// 4 both); 100 for another mode or a size of 0.
int32_t draw_image_fit_percent(HVIEW v, const int32_t size[2]);
// Without IMGATTR_PERCENT stores 50, 33 or 25 for image settings 1, 3, 4; then with a zoom of 1 to
// 99 stores the (stored or 100) percentage x zoom / 100.
void draw_image_default_percent(HVIEW v, HTEXT rec);
// 1 when the view has an image setting or a zoom below 100.
int draw_image_scaling(HVIEW v);
// 1 when the name is a URL other than "qk://": such images are never loaded.
int draw_image_is_url(const char* name);
