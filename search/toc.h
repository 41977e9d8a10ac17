// The table of contents: the headings of the shown part of a document as a contents text, laid
// out by settings of the document's text type, put on the clipboard (or, for a PDF book, into
// its contents section).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Settings of the text type read here.
enum : uint32_t {
    TOC_DEPTH = 33742840,       // 316 to 320: levels 1 to 5 only
    TOC_PREFIX = 1215132399,    // plus the level (1 to 6)
    TOC_SUFFIX = 1215134235,    // plus the level
    TOC_HEADER = 33753677,
    TOC_PAGES = 748049,         // non-zero: page numbers
    TOC_PAGE_OFFSET = 26929768,
    TOC_PAGE_PROP = 20903441,   // the view's page number at the caret
    TOC_BOOK_MAIN = 608162,     // sections of a PDF book
    TOC_BOOK_CONTENTS = 943213586,
};

// A new work text holding the contents, its cursor at the start. With page numbers the view's
// caret moves; the caller puts it back.
HTEXT toc_build(HVIEW v, HTEXT type);
// Appends a setting value (a text or a string, up to its first TAB or line end) with its escapes
// at the text's cursor; the bytes inserted. Null adds nothing.
int64_t toc_add_escaped(HTEXT t, const void* value);
// The table-of-contents command; 1.
int toc_command(HVIEW v);
