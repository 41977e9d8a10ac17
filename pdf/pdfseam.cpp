#include "pdf/pdfseam.h"

// temporary: built by the print and PDF job
int pdf_auto_index(HVIEW, uint32_t) { return 0; }
