// Smart input's source analysis, which the index view reads for quoted phrases.
#pragma once
#include <cstdint>

// The length from the segment to the closing mark when the segment follows an opening quotation
// mark, else 0 (paragraph bytes from start to end, segment inside them).
// temporary: built by smart input's analysis (smart/ana)
int64_t ana_quoted_span(const char* start, const char* end, const char* segment);
