// Figures of PDF documents, the JPEG size probe and the copy of the figure under the caret.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagBITMAP;
typedef tagBITMAP* HBITMAP;

// Keys of the image information record that the figure functions fill.
enum : uint32_t {
    PDFIMG_NAME = 1047055721,     // in: the figure's name (as written after "/fn_usr ")
    PDFIMG_ASKED = 198988,        // in: request flags of the callers
    PDFIMG_WHOLE = 343598151,
    PDFIMG_OBJECT = 439426,       // out: object number of the image object
    PDFIMG_WIDTH = 132,           // out: "/Width"
    PDFIMG_HEIGHT = 133,          // out: "/Height"
    PDFIMG_GREY = 349981,         // out: 1 for "/DeviceGray", else 0
    PDFIMG_FILE = 654953,         // the image file's name
};
// Keys of the JPEG probe record.
enum : uint32_t {
    JPEG_HEIGHT = 492556772,
    JPEG_WIDTH = 39056984,
    JPEG_CMYK = 157727,   // 0 three components, 1 four
    JPEG_BYTES = 188641,  // the file's bytes as an owned text
    JPEG_LENGTH = 15746,
};
// Inline tag kind of an image tag.
constexpr uint32_t PDF_IMAGE_TAG = 566086526;

// ---- JPEG ----
// A new probe record for the file (height, width, colour kind, bytes and length), or null when
// it cannot be loaded or probed.
HTEXT jpeg_probe_file(const char* path);
// 1 with the height, width and colour kind put into rec; 0 when the bytes are no baseline or
// progressive JPEG of three or four components.
int jpeg_probe(HTEXT bytes, HTEXT rec);

// ---- Figures ----
// Fills rec's outputs for the figure it names, from the PDF text (null: the document the view is
// being written into, else the view's own text); the result is always null (no bitmap).
HBITMAP pdf_getbitmap(HVIEW v, HTEXT pdf, HTEXT rec);
// The start of the image tag that holds t's cursor, or null.
const char* pdf_image_tag_at_cursor(HTEXT t);
// Copies the figure under the caret to the clipboard; 1 when the view's text is a PDF text with
// an image tag at the caret.
int pdf_copy_figure(HVIEW v);
// Clipboard bitmaps are not offered on this platform: both answer 0.
int pdf_clipboard_put_bitmap(HBITMAP bm);
int pdf_bitmap_from_clipboard(HVIEW v, uint32_t id);
