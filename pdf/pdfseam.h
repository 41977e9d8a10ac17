// What the store calls in PDF modules that are not built yet: the font writer, the book
// sections' index. Each answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Writes the font object of the slot and returns its number; no font writer yet: 0.
int32_t pdf_write_fonts(HTEXT t, uint32_t slot);
// Book sections, index and font refresh of a book command; none yet: 0.
int pdf_auto_index(HVIEW v, uint32_t id);
