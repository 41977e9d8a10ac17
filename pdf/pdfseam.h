// What the store calls in PDF modules that are not built yet: the book sections' index. Each
// answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Book sections, index and font refresh of a book command; none yet: 0.
int pdf_auto_index(HVIEW v, uint32_t id);
