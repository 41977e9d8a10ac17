// What the font writer and the renderer's PDF output call in the image, face and page modules
// before they are built. Each answers what is true today.
#include "pdf/pdfimg.h"
#include "pdf/pdfpage.h"

// temporary: built by the images and faces module (pdf/pdfimg.cpp); no width tables yet
const uint16_t* pdf_font_widths(uint32_t) { return nullptr; }
// temporary: built by the page graphics (pdf/pdfpage.cpp); nothing is written yet
void pdf_fill_colour(HVIEW, uint32_t) {}
// temporary: built by the page graphics (pdf/pdfpage.cpp); nothing is written yet
void pdf_draw_box(HVIEW, int32_t, int32_t, int32_t, int32_t, uint32_t, int) {}
// temporary: built by the page graphics (pdf/pdfpage.cpp); nothing is placed yet
int pdf_draw_image(HVIEW, int32_t, int32_t, HBITMAP, HTEXT) { return 0; }
