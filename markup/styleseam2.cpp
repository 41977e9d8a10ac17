#include "markup/styleseam2.h"

#include "text/text.h"

int ovw_expand_all(HVIEW) { return 0; }


int app_run_cmdline(const char*) { return 0; }
int app_derived_in_doc_folder() { return 0; }
