// The PDF output device: a text object (kind 20886) through which a macro draws PDF pages
// itself. It owns a hidden drawing view set up as an 8,640-dpi A4 page and answers messages
// that set a pen, a line end, a font, colours, a current text, the paper and the rotation,
// draw lines and text, start and end pages and finish the document. Lengths at the messages
// are tenths of a millimetre, inside device units; conversions are done in 64 bits and
// clamped, so no macro's value overflows. Each page can also go into an object of an existing
// PDF file (template mode).
#pragma once
#include <cstdint>

#include "view/font.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

struct PDFDEV {
    HTEXT object;      // the device's own text object
    HWND hidden;       // invisible parent of the view
    HVIEW view;        // the drawing view on an empty text
    HTEXT options;     // option record
    HTEXT templ;       // the template document, or null
    VIEWFONT font;     // the view's current font: size, PDF font, vertical flag
    HTEXT current;     // a copy of the last text given, or null
    int32_t penx, peny, endx, endy;  // device units
    int32_t winwidth;  // what vertical writing mirrors against while not exporting
    char* path;        // the output path as last asked for (TM_GETSTR), owned
};

// Messages and their identifiers.
enum : uint32_t {
    PDFD_IN = 16152,
    PDFD_INFROMBOTTOM = 16153,
    PDFD_LINE = 572045,
    PDFD_MEASURE = 6183954,
    PDFD_DRAW = 1183301647,
    PDFD_FINISH = 267205900,
    PDFD_BEGIN = 267217259,
    PDFD_ENDPAGE = 969472012,
    PDFD_PAGE = 969483371,
    PDFD_PENX = 24,
    PDFD_PENY = 25,
    PDFD_ENDX = 893,
    PDFD_ENDY = 929,
    PDFD_PAGEW = 132,
    PDFD_PAGEH = 133,
    PDFD_PAPER = 26941446,
    PDFD_FAMILY = 299900,
    PDFD_VERTICAL = 1033580,
    PDFD_SIZE = 10796408,
    PDFD_STROKE = 5754798,
    PDFD_FILL = 207179444,
    PDFD_WIDTH = 20593643,
    PDFD_NAMED = 29087574,
    PDFD_ROTATION = 1114520549,
    PDFD_EMBED = 1250587640,
    PDFD_POINTS = 223688828,
    PDFD_TEMPLATE = 5888,
    PDFD_TEXT = 25362,
    PDFD_MEASURETEXT = 6162925,
    PDFD_DRAWTEXT = 7443666,
    PDFD_PATH = 10732649,
    PDFD_CONTENT = 188641,
    PDFD_VIEWTEXT = 940484,
    PDFD_GOTHIC = 449368887,
    PDFD_MINCHO = 801834207,
};

// A new device object (kind 20886), or null.
HTEXT pdf_device_create();
intptr_t pdf_dc_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// Measures (measure 1) or draws the current text at the pen: the width in tenths of a
// millimetre, or 1 after drawing; 0 without a current text.
int64_t pdf_device_text(PDFDEV* dev, int measure);
// Copies the body of object `from` of doc into object `to` of templ; 1, or 0 when either
// object or its end is missing (nothing changes).
int pdf_copy_object_body(HTEXT doc, int32_t from, HTEXT templ, int32_t to);
// Tenths of a millimetre to device units and back, truncated and clamped to 32 bits.
int32_t pdf_dev_in(int64_t tenths);
int32_t pdf_dev_out(int64_t units);
