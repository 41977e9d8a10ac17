// The source analysis's entries that completion calls, until that module is built: no analysis
// and no symbols today.
#include "smart/ana.h"

// temporary: built by smart/ana
HTEXT ana_analyse_file(HTEXT, int) { return nullptr; }
// temporary: built by smart/ana
int ana_lookup_chain(HTEXT, HTEXT, const char*, const char*, uint32_t) { return 0; }
