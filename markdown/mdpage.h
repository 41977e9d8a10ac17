// HTML pages of a rendering: directives, the split into pages with a common header and a menu,
// the table of contents, the footnote section, and the page files written only when they changed
// and never over a file edited after it was written.
#pragma once
#include <cstdint>

#include "markdown/mdhtml.h"

// Page record fields and result record fields.
enum : uint32_t {
    MDP_TITLE = 34038581,
    MDP_LINK = 494260,
    MDP_SMALL = 1171305885,
    MDP_NOMENU = 872334237,
    MDR_SPLIT = 32675096,
    MDR_LEFT_ALONE = 901060,
    MDR_NAME = 230,      // + k: file name of page k
    MDR_PAGE_END = 748049,  // + k: the first line after page k
};

void md_directive(MDHTMLOUT* st, const char* line);
int md_page_split(MDHTMLOUT* st, HTEXT out, const char* title, int64_t len);
HTEXT md_page_end(MDHTMLOUT* st, HTEXT out, int next_line, HTEXT result, int* done);
HTEXT md_pages_finish(MDHTMLOUT* st, HTEXT last, HTEXT result);
void md_toc_anchor(MDHTMLOUT* st, int level, int mode);
void md_toc_footnotes(MDHTMLOUT* st);
void md_page_set_name(HTEXT page, const char* name, int folder);
void md_page_name_next(MDHTMLOUT* st);

void md_page_write(MDHTMLOUT* st, HTEXT page, int caret_page);
int md_page_frame(HTEXT page, MDHTMLOUT* st, int caret_page);
int md_page_guard(HTEXT page, MDHTMLOUT* st);
int md_page_changed(HTEXT page);
void md_upload_record(MDHTMLOUT* st, HTEXT file, int changed, int caret_page);
