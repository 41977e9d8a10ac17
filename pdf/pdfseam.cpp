#include "pdf/pdfseam.h"

// temporary: built by the page writer
int32_t pdf_write_fonts(HTEXT, uint32_t) { return 0; }
// temporary: built by the print and PDF job
int pdf_auto_index(HVIEW, uint32_t) { return 0; }
