// Stepping through internal-code text in the HTML and Markdown scanners.
#pragma once
#include <algorithm>
#include <cstring>

#include "text/textchr.h"

// Length of the character at p within [p, end): at least 1 while p < end, never past end.
// A three-byte character's last byte may look like a double-byte lead, so the scanners
// never guess from one byte. An ASCII byte counts alone, CR before LF too, because the
// scanners read line breaks themselves.
inline int html_chrlen(const char* p, const char* end) {
    if (p >= end) return 0;
    if (static_cast<unsigned char>(*p) < 0x80) return 1;
    const long left = static_cast<long>(end - p);
    if (left >= 9) return std::max(1, text_chrlen(p));
    char tmp[10] = {};
    memcpy(tmp, p, size_t(left));
    return static_cast<int>(std::clamp<long>(text_chrlen(tmp), 1, left));
}

// Whether s holds one of the ASCII characters of set as a character of its own (not as
// the trail byte of a double-byte character, which may be 0x5C).
inline bool html_haschr(const char* s, const char* end, const char* set) {
    for (const char* p = s; p < end; p += html_chrlen(p, end))
        if (static_cast<unsigned char>(*p) < 0x80 && *p && strchr(set, *p)) return true;
    return false;
}
