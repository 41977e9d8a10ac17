// The export of a view into a PDF document of the system's dialect: binding the view to a new or
// an existing document, and finishing it: page tree, embedded text and settings, output file.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Options of pdf_finish_doc, read from a record text.
enum : uint32_t {
    PDFX_PATH = 974477432,       // output path; absent: derived from the source
    PDFX_OPEN = 934118612,       // hand the file to the system opener afterwards
    PDFX_TEMPLATE = 5888,        // the pages go into a template: nothing is saved
    PDFX_NOEMBED = 33857427,     // with PDFX_EMBED zero: the source text is not embedded
    PDFX_EMBED = 1250587640,
    PDFX_SECTION = 15775108,     // the book section the pages come from (split names)
};
// The view's export flags (tagDIZARO::exportflags).
enum : uint8_t {
    PDFX_INTO = 0x01,     // writes into the caller's existing document
    PDFX_COPIED = 0x02,   // a new document that received the source's figures
    PDFX_HTML = 0x40,     // read by the HTML export
};
constexpr uint32_t PDF_KIND = 20886;  // the kind property of a PDF document text

// 1: the view's export document is the existing document, or a new one made from its text.
int pdf_export_begin(HVIEW v, HTEXT existing);
// 1: writes the page tree, embeds text and settings, saves and releases the export.
int pdf_finish_doc(HVIEW v, HTEXT options);
// A new PDF document text with the source as its origin, or null.
HTEXT pdf_new_export_doc(HTEXT source);
// Object walk: collects the page content objects into the record text user (4-byte numbers).
int pdf_page_object_filter(HTEXT t, int32_t n, void* user);
// Stores the view's settings into the document; 1 on success.
int pdf_store_settings(HTEXT doc, HVIEW v);
// Object number of a new main-text stream holding the source text, 0 on failure.
int32_t pdf_embed_main_text(HTEXT doc, HTEXT source);
// A new work text: the text's file path with ".pdf" added; null without a path.
HTEXT pdf_output_name(HTEXT t);
// Whether the file at path came from the source text.
bool pdf_is_own_output(const char* path, HTEXT source);
// A new work text: path without its extension, "-p%03d" (or "-p%03d_p%03d" two-up), the section
// suffix, ".pdf".
HTEXT pdf_split_name(const char* path, int32_t page, int twoup, uint32_t section);
