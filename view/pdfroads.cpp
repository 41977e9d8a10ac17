#include "view/pdfroads.h"

PDFROADS pdf_roads{};
