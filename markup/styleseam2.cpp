#include "markup/styleseam2.h"

#include "text/text.h"

int app_derived_in_doc_folder() { return 0; }
