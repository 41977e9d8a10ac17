#include "settings/cfgseam2.h"

#include <cstddef>
#include <vector>

// ---- PDF documents: no PDF state exists ----
int pdf_has_main_text(HTEXT) { return 0; }
uint32_t pdf_variant(HTEXT) { return 0; }
HTEXT pdf_read_sys_stream(HTEXT) { return nullptr; }
int pdf_save_settings(HVIEW, HTEXT) { return 0; }

// ---- Print settings: no view prints ----
HTEXT print_settings(HVIEW) { return nullptr; }
void print_settings_reset(HVIEW) {}
