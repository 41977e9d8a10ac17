// What the editor asks of the PDF layer: the PDF state of a text (attached, its main text and
// open section, its settings stream, its strings and figures), the page writer that the
// renderer hands runs, lines, boxes and images to while a view exports, and the print preview
// that a view's page layout switches. The PDF layer sets these at start-up (app/roads.cpp); the
// editor knows it by none of its names. Each is set once, before a second thread exists; an
// unset one gets the answer beside it, which is what a text without a PDF state and a view
// that exports nothing give.
#pragma once
#include <cstdint>

#include "text/roads.h"  // text_road_or, text_road

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagBITMAP;
typedef tagBITMAP* HBITMAP;

constexpr uint8_t PDF_DOCKIND = 9;  // text kind of a PDF text

// Flags of the page writer's text runs.
enum : int {
    PDFT_MEASURE = 0x02,   // measure only
    PDFT_ABSOLUTE = 0x04,  // no top offset
};
// Flags of the page writer's lines.
enum : uint32_t {
    PDFL_HEAVY = 0x01,    // 1.5 pt
    PDFL_THIN = 0x02,     // 0.5 pt
    PDFL_DASH = 0x10,     // "[6] 0 d"
    PDFL_DOT = 0x20,      // "[2] 0 d"
    PDFL_FLAT = 0x100,    // horizontal coordinates even in vertical writing
};

struct PDFROADS {
    // The text's PDF state: attached (with its font objects) and its index read (0), dropped
    // (null), whether it holds the own dialect's main text (0) or header (0), a new skeleton
    // document made of a source (0), the main text opened for editing (0) and made the range
    // its views show (nothing), the kind of its open section (0).
    int (*attach)(HTEXT t, int with_fonts);
    HTEXT (*detach)(HTEXT t);
    int (*has_main_text)(HTEXT t);
    int (*has_own_header)(HTEXT t);
    int (*new_skeleton)(HTEXT t, HTEXT source);
    int (*open_main_text)(HTEXT t);
    void (*restrict_to_section)(HTEXT t);
    uint32_t (*variant)(HTEXT t);
    // The kind of the section last opened, whether it is still open or not (0).
    uint32_t (*section_kind)(HTEXT t);
    // The offset a cross-reference entry line at the cursor names (-1: none).
    int64_t (*xref_entry_offset)(HTEXT t);
    // A string at a position decoded or replaced, and its width in the buffer (null, 0).
    HTEXT (*string_edit)(HTEXT t, int64_t line, int64_t cur, const void* repl, int64_t limit, int flags);
    int64_t (*string_width)(HTEXT decoded);
    // Whether the document holds the named figure (0); the figure's record filled (null).
    int (*find_figure)(HTEXT t, const char* name);
    HBITMAP (*getbitmap)(HVIEW v, HTEXT pdf, HTEXT rec);
    // The figure under the caret copied (0).
    int (*copy_figure)(HVIEW v);
    // The document's settings record, owned by it (null); the view's settings written into it (0).
    HTEXT (*read_sys_stream)(HTEXT t);
    int (*save_settings)(HVIEW v, HTEXT t);

    // The page writer of the export document: a run drawn or measured (PDFT_) at (x, y) (0),
    // the pending run written and with close the text object ended (nothing), the x after the
    // last run (0), the fill colour of following text, a line (PDFL_), a box (nothing), an
    // image placed (0).
    int (*text_out)(HVIEW v, int32_t x, int32_t y, const uint16_t* units, int count, int flags);
    void (*begin_text)(HTEXT doc, int close);
    int32_t (*run_end)(HTEXT doc);
    void (*fill_colour)(HVIEW v, uint32_t colour);
    void (*draw_line)(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags);
    void (*draw_box)(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int setcolour);
    int (*draw_image)(HVIEW v, int32_t x, int32_t y, HBITMAP bm, HTEXT attrs);

    // The view's page layout switched on or off (nothing); a command of the page layout or of
    // the outputs' previews (0: not taken).
    void (*toggle_preview)(HVIEW v);
    int (*preview_command)(HVIEW v, uint32_t cmd);
};
extern PDFROADS pdf_roads;
