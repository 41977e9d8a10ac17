// Attribute lists as tags, TAB items and MIME headers carry them: read in each syntax
// (the first byte picks it), written back, and read again; the tagged words and TAB fields
// of the same line read as list lines are.
#include "text/recattr.h"
#include "text/recfield.h"
#include "base/mem.h"
#include "text/strfield.h"
#include "fuzzcommon.h"

namespace {
const uint32_t kSyntax[] = {0, REC_ATTR_PARAMS, REC_ATTR_XML, REC_ONELINE, REC_ATTR_LINES, REC_BODY, REC_TEXTKEY,
                            REC_ATTR_PARAMS | REC_ATTR_LOWER | REC_ATTR_BARE, REC_ATTR_XML | uint32_t(REC_BODY)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    uint32_t flags = kSyntax[data[0] % (sizeof kSyntax / sizeof kSyntax[0])];
    HTEXT r = rec_fromattrs(data + 1, static_cast<int64_t>(size - 1), flags);
    if (r) {
        HTEXT back = rec_toattrs(r, flags);
        if (back) {
            std::string s = fuzz::content(back);
            text_free(rec_fromattrs(s.data(), static_cast<int64_t>(s.size()), flags));
            text_free(back);
        }
        text_free(r);
    }
    // The same list as a text's current line.
    HTEXT t = fuzz::text_of(data + 1, size - 1);
    text_free(rec_fromattrstr(t, flags));
    static const uint32_t kTags[] = {0, 10732649, 748441, 27876, 654953};
    std::string line = fuzz::str_of(data + 1, size - 1);
    for (uint32_t id : kTags) {
        for (int layout : {int(STRF_PLAIN), int(STRF_WORDS), int(STRF_FIELDS), int(STRF_FIELDS | STRF_FROM4)}) str_tagfield(line.c_str(), id, layout);
        str_tagvalue(t, id);
        str_tagvalue(line.c_str(), id);
        str_tagint(line.c_str(), id);
        str_tagid(t, id);
        str_tagb36(line.c_str(), id);
    }
    for (int n = 0; n < 6; n++) {
        str_field(line.c_str(), n);
        str_textfield(t, n);
        mem_free(str_fielddup(line.c_str(), n));
    }
    str_fieldlen(line.c_str());
    str_fieldlenword(line.c_str());
    text_free(t);
    return 0;
}
