#include "markup/styleseam2.h"

#include "text/text.h"

int app_run_cmdline(const char*) { return 0; }
int app_derived_in_doc_folder() { return 0; }
