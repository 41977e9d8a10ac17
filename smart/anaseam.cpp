// What the source analysis asks of modules that are not built yet.
#include "macro/cclist.h"

// temporary: built by macro/cclist (answers "compiler busy": no listing)
HTEXT cc_list_symbols(HTEXT) { return nullptr; }
