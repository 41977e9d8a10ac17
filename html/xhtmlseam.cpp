#include "html/xhtmlseam.h"

#include <string>

#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

void html_para_to_xhtml(HTEXT out, int64_t start, int64_t length, HTEXT text, uint32_t, HTEXT) {
    if (!out || !text || length <= 0 || start < 0) return;
    const std::string s = text_string(text);
    if (size_t(start) >= s.size()) return;
    const std::string part = s.substr(size_t(start), size_t(length));
    const int64_t n = text_insbytes(out, part.data(), int64_t(part.size()));
    text_skip(out, n);
}
