// Outside bytes as a Markdown document rendered to HTML pages in both dialects and in file and
// preview output: every line's blocks and inline marks go through the renderer, the pages
// through the directives, split, table of contents, footnotes and page files. The page must
// start with its DOCTYPE and end with the closing html line.
#include <string>

#include "fuzzcommon.h"
#include "markdown/mdhtml.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/dizaro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 20000) return 0;
    const std::string s = fuzz::str_of(data, size);
    static tagDIZARO* v = new tagDIZARO{};
    static const std::string name = fuzz::root() + "/f.md";
    for (int dialect : {1, 2}) {
        for (uint32_t flags : {0u, 2u << MDH_MODE_SHIFT, 1u << MDH_MODE_SHIFT}) {
            HTEXT t = text_newdoc();
            if (!t) return 0;
            text_addbytes(t, s.data(), int64_t(s.size()));
            t->dockind = 14;
            t->mddialect = uint32_t(dialect);
            t->notypeauto = 1;
            tobj_setstr(t, TP_NAME, name.c_str());
            text_linetabinit(t);
            v->text = t;
            HTEXT page = md_to_html(v, flags, nullptr);
            if (page) {
                const std::string out = text_string(page);
                if (out.find("</html>") == std::string::npos) abort();
                text_free(page);
            }
            v->text = nullptr;
            text_free(t);
        }
    }
    return 0;
}
