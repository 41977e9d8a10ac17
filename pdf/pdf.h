// The PDF document store: a PDF of the system's own dialect held as the bytes of a text,
// with its cross-reference table, stream lengths and startxref kept current through every edit.
#pragma once
#include <cstdint>

#include "view/fontslot.h"
#include "view/pdfroads.h"  // PDF_DOCKIND

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

constexpr int PDF_FONT_SLOTS = 26;
constexpr uint32_t PDF_SECT_MAIN = 608162;      // the main text section ("main")
constexpr uint32_t PDF_EXT_TXT = 26804;         // "txt"
constexpr uint32_t PDF_EXT_CFG = 4111;          // "cfg"

// The PDF state hung on a PDF text. The store fields come first and are copied as one run
// up to and including `flags` by pdf_text_copy; the page writer's sub-record follows.
struct PDFDOC {
    uint64_t xref;          // logical position of the "xref" line
    uint64_t sectstart;     // open section range; 0 when none is open
    uint64_t sectend;
    uint32_t catalog;       // 1 once indexed
    uint32_t pages;
    uint32_t fonts[PDF_FONT_SLOTS];
    int32_t maintext;       // object of "/fn_sys (.main.txt)"; 0 none
    int32_t sectobj;        // object of the open section
    int32_t sectkind;       // packed kind of the open section; 0 none
    int32_t maincode;       // code of the main text: 1166098236, 27942, 0 not known
    // The page writer's sub-record (pdf/pdfwrite.h), in its order. Everything up to and including
    // `flags` is copied with the store fields.
    int32_t fillcolour;     // 0x00BBGGRR last written with "rg"; -1 after a filled box
    int16_t rotation;       // page rotation 0, 90 or 270
    uint8_t fontsused[PDF_FONT_SLOTS];  // named-font mode: fonts a page named
    uint8_t flags;          // bit 0: own dialect header; PDFW_NAMED named fonts; 0x04 cleared when an
                            // export into an existing document finishes
    uint32_t pagecontent;   // object of the current page's content stream
    HTEXT pagelist;         // owned: 4-byte object numbers of the pages written
    HTEXT content;          // content stream of the page being written; null between pages
    HTEXT pageimages;       // 4-byte image objects the current page uses; made on first use
    HVIEW view;             // the view being exported
    int32_t lookup;         // result slot of the object searches
    int32_t runend;         // x after the last text run drawn or measured
    int32_t pageno;         // page being written
    int32_t textfont, textsize;  // of the last "Tf" inside the open text object; 0 none
    int32_t penx, peny;     // the text cursor after the last string; (0, 0) no position yet
    int32_t originx, originy;    // the last "Td"
    int32_t intext;         // 1 between "BT" and "ET"
    int32_t runfont, runsize;    // pending run: font id, size in tenths of a point
    int32_t runx, runy;     // x of its first unit, y of the top of its line
    uint32_t runflags;      // PDFR_ bits
    uint16_t rununits[200];
    int32_t runpos[200];    // x of each pending unit as the renderer laid it out
    int32_t runcount;       // 0: no run pending
    HTEXT scratch;          // owned: assembles a run's string operands
    void* fontmetrics;      // FONTMETRICS list of this document, newest first
    // Store fields that follow the sub-record.
    HTEXT syscache;         // the last settings record read out, owned
};

// ---- Work buffers ----
HTEXT pdf_buf_new();
HTEXT pdf_buf_new_lf();
HTEXT pdf_text_new_lf();

// ---- Attaching ----
int pdf_attach(HTEXT t, int with_fonts);
HTEXT pdf_detach(HTEXT t);
int pdf_has_main_text(HTEXT t);
int pdf_find_xref(HTEXT t);
int pdf_has_own_header(HTEXT t);
int64_t pdf_write_header(HTEXT t);

// ---- The edit tracker ----
// After an insertion (is_delete 0) or deletion (nonzero) of n bytes at physical position p.
void pdf_track_edit(HTEXT t, int64_t p, int64_t n, int is_delete);
// The open section range (logical start and end); 0 when none is open.
int pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end);

// ---- Objects ----
typedef int (*PDFOBJPROC)(HTEXT t, int32_t n, void* user);
int pdf_foreach_object(HTEXT t, PDFOBJPROC proc, void* user);
int pdf_goto_object(HTEXT t, int32_t n, int flags);
// Logical start of the object holding the cursor, or -1; next start and entry line position.
int64_t pdf_object_at_cursor(HTEXT t, int64_t* next, int64_t* entry);
// Logical position of the first stream data byte of the object starting at obj, or -1.
int64_t pdf_stream_data(HTEXT t, int64_t obj);
int32_t pdf_new_object(HTEXT t);
int64_t pdf_delete_object(HTEXT t);
void pdf_mark_restructured(HTEXT t);
int pdf_toggle_section(HTEXT t, int flags);
// The text's range becomes the open section (the whole text when none is open): what a view
// of it shows and edits.
void pdf_restrict_to_section(HTEXT t);
int pdf_object_command(HVIEW v, uint32_t id);
int pdf_ensure_fonts(HTEXT t, int refresh);
int pdf_new_skeleton(HTEXT t, HTEXT source);
HTEXT pdf_text_copy(HTEXT t);
// The kind of the open section (15775116, 34038581, ...), 0 when none.
uint32_t pdf_variant(HTEXT t);

// ---- Line and number forms ----
int pdf_match_obj(const char* p, const char* end);
int pdf_match_ref(const char* p, const char* end);
int64_t pdf_xref_entry_offset(HTEXT t);
char* pdf_put_offset(char* p, int64_t n);
int pdf_add_offset(HTEXT t, int64_t n);
int pdf_cur_line_is(HTEXT t, const char* word);
int pdf_line_is(const char* p, const char* end, const char* word);
int pdf_line_is_word(HTEXT t, const char* word);
// The value in decimal, padded on the left with "0" to 10 characters.
char* pdf_putnum10(char* buf, int32_t value);

// A new numeric file id, 0 on failure; fidgen_file keeps its counter in the native file.
struct SYSTEMTIME;
uint32_t fidgen();
uint32_t fidgen_file(const char* native, const SYSTEMTIME* now);

