// Outside bytes as XML: detection, both passes of the pretty-printer, the line lookups from every
// line; then the bytes as a ZIP archive through the EPUB reader. The XML lines keep every tag on
// a line of its own, so pretty-printing the result again changes nothing.
#include <string>

#include "fuzzcommon.h"
#include "html/xml.h"
#include "html/zip.h"
#include "text/textstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 100000) return 0;
    const std::string s = fuzz::str_of(data, size);
    HTEXT t = text_new();
    if (!t) return 0;
    text_addbytes(t, s.data(), int64_t(s.size()));
    xml_text_detect(t);
    xml_pretty(t);
    const std::string once = text_string(t);
    xml_pretty(t);
    if (text_string(t) != once) abort();
    HTEXT rec = text_new();
    int lines = 0;
    for (size_t at = 0; at < once.size() && lines < 500; lines++) {
        text_setcur(t, int64_t(at));
        xml_line_depth(t);
        xml_line_is_open(t);
        xml_get_element(t, nullptr, rec);
        xml_get_element(t, "item", rec);
        text_setcur(t, int64_t(at));
        xml_find_child(t, "rootfile");
        const size_t nl = once.find('\n', at);
        at = nl == std::string::npos ? once.size() : nl + 1;
    }
    text_free(rec);
    text_free(t);
    HTEXT zip = zip_new();
    if (zip) {
        text_addbytes(zip, s.data(), int64_t(s.size()));
        epub_open_first(zip);
        text_free(zip);
    }
    return 0;
}
