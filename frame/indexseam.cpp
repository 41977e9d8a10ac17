#include "frame/indexseam.h"

// temporary: built by smart input's analysis (smart/ana). Answers today: no quoted phrase.
int64_t ana_quoted_span(const char*, const char*, const char*) { return 0; }
