// What the font writer calls in the face module before it is built.
#include "pdf/pdfimg.h"

// temporary: built by the images and faces module (pdf/pdfimg.cpp); no width tables yet
const uint16_t* pdf_font_widths(uint32_t) { return nullptr; }
