// Book sections of a PDF of the system's dialect: besides the main text a book carries a title
// page, preface, contents, index, notes and colophon, each an embedded text stream of its own.
// The view shows one section at a time; the PDF context menu switches between them, refreshes
// the fonts, builds and updates the index and opens the figure list. UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct PDFDOC;

// Section kinds (packed command names of the PDF context menu) and the further commands.
enum : uint32_t {
    BOOK_TITLE = 34038581,
    BOOK_HEADER = 492179526,
    BOOK_OUTLIN = 943213586,
    BOOK_MAIN = 608162,
    BOOK_INDEX = 15775116,
    BOOK_NOTE = 673349,
    BOOK_FOOTER = 388717254,
    BOOK_FONPDF = 388665366,
    BOOK_IDXFLA = 552042001,
    BOOK_IDXLST = 552050048,
    BOOK_PDFIMG = 974469355,
};
// Figure dialog commands and the list's refresh operation.
enum : uint32_t { FIG_DELETE = 250829861, FIG_COPY = 160009, FIG_PROP = 770380, FIG_REFRESH = 32161660 };

// A book command on the view's PDF text: 1 for FONPDF and PDFIMG, 0 otherwise and without a
// PDF state.
int pdf_auto_index(HVIEW v, uint32_t id);
// The book menu of a PDF text; another program's PDF is first offered for conversion.
void pdf_book_menu(HVIEW v);
// The name shown for a section kind; null for NOTE and unknown kinds.
const char* pdf_section_name(uint32_t kind);
// Opens the section (made empty when missing); 1 when its range is open.
int pdf_open_section(HVIEW v, uint32_t kind);
// Closes the open section of the text; the whole text is its range again.
void pdf_close_section(HTEXT t);
// 1 when the open section is empty or a single line feed.
int pdf_section_empty(HTEXT t);
// Replaces the INDEX section's text (its final line break stays); null only answers the state.
PDFDOC* pdf_set_section_text(HVIEW v, HTEXT text);
// IDXFLA and IDXLST.
int pdf_index_update(HVIEW v);
int pdf_index_create(HVIEW v);
// The kept lines of an index list (terms of 2 to 40 bytes not made of digits and ".", at most
// 20 commas in the page list).
void pdf_index_filter(HTEXT list);
// The page list of a term: "4,7", or caret line numbers on a view without pages.
std::string pdf_index_pages(HVIEW v, const char* term);

// ---- Figures ----
// One line per figure: its name, TAB, the references to it in the book's sections.
HTEXT pdf_figure_uses(HVIEW v);
int32_t pdf_count_figure_refs(HTEXT t, const char* name);
int64_t pdf_figure_dlg_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
void pdf_figure_dialog(HVIEW v);
// One command of the figure dialog on the list's current line; 1 when the list changed.
int pdf_figure_command(HVIEW v, HVIEW list, uint32_t cmd);
