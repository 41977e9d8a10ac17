// What the page graphics call of the text writer before it is merged in.
#include "pdf/pdfwrite.h"
#include "view/dizaro.h"

// temporary: built by the page writer for text
void pdf_begin_text(HTEXT, int) {}
// temporary: built by the page writer for text
int32_t pdf_page_width(HVIEW v) { return v ? v->rd.paperw : 0; }
// temporary: built by the page writer for text
int32_t pdf_page_height(HVIEW v) { return v ? v->rd.paperh : 0; }
// temporary: built by the page writer for text
void pdf_font_metrics_free(PDFDOC*) {}
