// The PDF page writer for text: collects the characters the renderer hands over into runs and
// writes them as text objects of the page's content stream. Positions are device units of
// 1/120 point from the top-left of the page; PDF counts points from the bottom-left, so every y
// is written as the page height minus the position. The state lives in the document's PDFDOC.
#pragma once
#include <cstdint>

#include "view/pdfroads.h"  // PDFT_ flags

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct FONTMETRICS;
struct PDFDOC;

// Flags of a pending run (PDFDOC::runflags).
enum : uint32_t {
    PDFR_VERTICAL = 0x001,  // the view font is a vertical font
    PDFR_YEN = 0x002,       // a lone backslash drawn as U+FFE5 at 80 % horizontal scale
    PDFR_ABSOLUTE = 0x004,  // the positions already include the page's top offset
    PDFR_UPRIGHT = 0x008,   // a short upright group inside vertical text
    PDFR_BOLD = 0x010,      // a bold view font over a font slot without a bold face: stroked too
    PDFR_ITALIC = 0x020,    // an italic view font over a slot without one: the glyphs slanted
    PDFR_SINGLE = 0x100,    // every unit is below 128
};

// Bits of PDFDOC::flags the writer reads.
enum : uint8_t {
    PDFM_NAMED = 0x08,  // named-font mode: "/F%dqk" resources and the fonts-used flags
};

constexpr int PDF_RUN_MAX = 200;    // units a pending run holds
constexpr int PDF_RUN_SPLIT = 198;  // a new run starts when this many are pending

// Draws (or with PDFT_MEASURE measures) a run of count UTF-16 units at (x, y) in the view's
// export document; the x after the last character becomes the run end x. Returns 1; 0 when the
// view exports nothing.
int pdf_text_out(HVIEW v, int32_t x, int32_t y, const uint16_t* units, int count, int flags);
// Appends the character at unit (one unit, or a surrogate pair) to the pending run, writing the
// pending run first when the new one cannot join it.
void pdf_run_add(HTEXT doc, int32_t font, int32_t size, int32_t x, int32_t y, const uint16_t* unit, uint32_t flags);
// Writes out the pending run, if any; close 1 also ends an open text object ("ET").
void pdf_begin_text(HTEXT doc, int close);
// The document's metrics of a font identifier at a size in tenths of a point (pixel size
// size x 12), made on first use; owned by the document. Null without a PDF state.
FONTMETRICS* pdf_font_metrics(HTEXT doc, int32_t fontid, int32_t size);
// Frees the document's metrics cache.
void pdf_font_metrics_free(PDFDOC* d);
// The page size of the view in device units.
int32_t pdf_page_width(HVIEW v);
int32_t pdf_page_height(HVIEW v);
