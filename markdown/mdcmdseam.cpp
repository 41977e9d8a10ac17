// The program flags: not kept in the settings yet; HTML output is opened after writing unless a
// caller (a test) set them otherwise.
#include "markdown/mdcmdseam.h"

namespace {
uint32_t g_flags = PROGF_OPEN_HTML;
}

uint32_t prog_flags() { return g_flags; }
void prog_set_flags(uint32_t flags) { g_flags = flags; }
