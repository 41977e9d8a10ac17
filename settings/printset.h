// Print settings of a view: the print-settings record it uses (cached from first use until
// reset), its lengths in device pixels, paper sizes, the page-setup dialog and the list of stored
// settings, and the view's printer device context with its resolution. Lengths of the record are
// tenths of a millimetre; device pixels are tenths x dpi / 254. UI thread only.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Fields of the print-settings record (packed names).
enum : uint32_t {
    PS_PAPER = 26941446,       // 9 A4, 13 B5, 1 letter, 5 legal, 0 custom
    PS_WIDTH = 969892080,      // paper width, centimetres with two decimals
    PS_HEIGHT = 969892081,
    PS_ORIENT = 937652636,     // 1 portrait, 2 landscape
    PS_OPTIONS = 1235127426,   // PSO_ bits
    PS_PAGE2 = 34309095,       // kind of the second page size
    PS_PAGE2W = 1235127444,
    PS_PAGE2H = 1235127445,
    PS_FIRSTNO = 1235127436,   // number of the first page in output file names
    PS_SCREEN = 753358982,     // the screen is the printer
    PS_HEADER = 998071672,     // header on
    PS_FOOTER = 997991840,     // footer on
    PS_HDR1 = 492179526,
    PS_HDR2 = 13671677,
    PS_FTR1 = 388717254,
    PS_FTR2 = 10797725,
    PS_TEMPLATE = 763672,
    PS_SECOND = 1162529021,    // second template line: 0 none, 1 even pages, 2 after the first
    PS_HDRDIST = 1175881717,   // header distance (mm)
    PS_FTRDIST = 1175879504,
    PS_HFFONT = 388655029,
    PS_HFSIZE = 388375093,
    PS_LINEMODE = 1406051425,  // 1 fixed characters and lines, 2 at the page edge
    PS_CHARS = 39056984,       // characters per line, half-width
    PS_LINES = 492556772,      // lines per page
    PS_COLUMNS = 4333,
    PS_SPREAD = 26929793,      // two pages on a sheet
    PS_FONT = 299900,
    PS_SIZE = 10796408,        // points
    PS_TOP = 1175897644,       // margins (mm, one decimal)
    PS_BOTTOM = 1175874320,
    PS_LEFT = 1175886906,
    PS_RIGHT = 1175894827,
    PS_USESPACING = 1181520873,
    PS_SPACING = 1175887058,   // line pitch in lines
    PS_COLGAP = 1175875501,
    PS_PAGEGAP = 1175895059,
    PS_VERTICAL = 1033580,
    PS_SETUPOPT = 1363134533,  // option of the set: the page-setup form of the dialog
};
// Bits of PS_OPTIONS.
enum : uint32_t {
    PSO_PAGE2 = 0x01,     // the text is laid out on the second page size, placed on the paper
    PSO_SPLIT = 0x10,     // one PDF file per page
    PSO_VIEW5 = 0x20,
    PSO_FIRSTNO = 0x100,  // with PSO_PAGE2: the first page number is given
};
// The kind of list texts of choices.
constexpr uint32_t PRINT_LIST_KIND = 741623094;

// Device-mode block of a view: paper kind and orientation.
struct PRINTDEVMODE {
    int32_t paper;
    int32_t orient;
};

// ---- The record ----
// The cached record, loaded on first use; null without a view.
HTEXT print_settings(HVIEW view);
HTEXT print_settings_load(HVIEW view);
void print_settings_reset(HVIEW view);
void print_settings_apply(HVIEW view, const RECID* id);
void print_relayout(HVIEW view);
int32_t print_settings_int(HVIEW view, uint32_t id);
int32_t print_settings_fix10(HVIEW view, uint32_t id);
int32_t print_settings_fix100(HVIEW view, uint32_t id);

// ---- Conversions (dpi: the view's horizontal resolution) ----
int32_t print_px(HVIEW view, int32_t mm10);
int32_t print_get_px(HVIEW view, uint32_t id);
int32_t print_get_px100(HVIEW view, uint32_t id);
int32_t print_px_to_mm10(HVIEW view, int32_t px);
int32_t print_px_to_mm10_trunc(HVIEW view, int32_t px);

// ---- Paper ----
// Width and height (tenths of a millimetre) of a paper kind; 0 for the custom kind.
int print_paper_size(int32_t kind, int32_t* w, int32_t* h);
void print_set_paper(HVIEW view, int32_t kind);
int32_t print_paper_from_devmode(HVIEW view);
// New list texts of the choices ("n:%d\t%s\n" lines) and of the template tags.
HTEXT print_paper_list();
HTEXT print_orient_list();
HTEXT print_tag_list();
// Lays the view out on the page of its settings: paper, margins, font, lines and columns.
void print_apply_page(HVIEW view);

// ---- Dialogs ----
intptr_t print_settings_choose(HVIEW view, int flags);
intptr_t print_settings_list(HVIEW view);
void print_page_setup(HVIEW view);
// The set's dialog procedure (property-list notifications and the two preview timers).
int64_t print_setup_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);
// Timers of the page-setup dialog.
enum : uintptr_t { PRINT_TIMER_PREVIEW = 99, PRINT_TIMER_VIEWS = 97 };
// Tests: the view the page-setup dialog previews into (timer 97) and the dialog's own preview
// (timer 99); set by print_page_setup.
void print_setup_bind(HTEXT set, HVIEW edited, HVIEW preview);

// ---- Device context ----
void print_dc_switch(HVIEW view, int flags);
void print_dc_acquire(HVIEW view);
void print_dc_release(HVIEW view);
void print_device_metrics(HVIEW view, int force);
void print_free_devblocks(HVIEW view);
void print_view_free(HVIEW view);
