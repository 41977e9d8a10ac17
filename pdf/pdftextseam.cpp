#include "pdf/pdftextseam.h"

void pdf_begin_text(HVIEW) {}
