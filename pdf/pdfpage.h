// The page writer's graphics: colours, lines, boxes, images, and the page's end, which turns the
// content text into a content-stream object and a page object. Coordinates are device units
// (1/120 point) from the page's top-left.
#pragma once
#include <cstdint>
#include <vector>

#include "view/pdfroads.h"  // PDFL_ flags

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagBITMAP;
typedef tagBITMAP* HBITMAP;

// Keys of the image attributes record.
enum : uint32_t {
    PDFA_OBJECT = 439426,      // object of an image stored in a PDF document, 0 none
    PDFA_FILE = 1047055721,    // the image's file name
    PDFA_SCALE = 32054405,     // percent
    PDFA_PIXELS = 188641,      // pointer to 32-bit pixels replacing the bitmap's own
};

// Writes the colour: mode 1 fill ("rg"), 0 stroke ("RG").
void pdf_set_colour(HVIEW v, uint32_t colour, int mode);
// The fill colour of following text, written only when it changes (while the view exports).
void pdf_fill_colour(HVIEW v, uint32_t colour);
void pdf_draw_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags);
// A filled and stroked rectangle; setcolour non-zero makes colour both stroke and fill.
void pdf_draw_box(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int setcolour);
// 1 when the image was placed at (x, y).
int pdf_draw_image(HVIEW v, int32_t x, int32_t y, HBITMAP bm, HTEXT attrs);
// Object number of a new LZW-coded image object, 0 when the bitmap cannot be written.
int32_t pdf_write_image(HTEXT doc, HBITMAP bm, HTEXT attrs);
// Appends the object to the current page's image list.
void pdf_page_use_image(HTEXT doc, int32_t n);
// Writes the content object's header for page index (from 0) and leaves the cursor where the
// content goes; 1 on success.
int pdf_write_page_stream(HTEXT doc, int32_t index);
// The 4-byte object numbers of a page or image list, in order.
std::vector<int32_t> pdf_list_numbers(HTEXT list);
// A new content text for the page, font-used flags cleared; 1.
int pdf_page_begin(HVIEW v);
// Ends the page: content object and page object; 1.
int pdf_end_page(HVIEW v);
