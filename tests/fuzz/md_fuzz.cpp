// Markdown block structure of outside bytes: the bytes as a Markdown text in each dialect (with and
// without dot headings), every line through the block words and the outline's heading, then
// edits made from the bytes and every line asked again. The words must keep their fields in range
// and the heading's title inside its line; each line's inline marks, links, formulas and fences
// are read too.
#include <algorithm>

#include "fuzzcommon.h"
#include "markdown/css.h"
#include "markdown/mdblock.h"
#include "markdown/mdinline.h"
#include "markup/heading.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "view/dizaro.h"

namespace {

void ask_all(HTEXT t) {
    for (int64_t n = 1; n < 5000; n++) {
        LINEREC* r = md_line_attrs(t, n);
        if (!r) break;
        const int64_t start = r->start, len = linerec_len(r);
        if (md_content_offset(r) > uint32_t(len) && md_content_offset(r) != 63 && len) abort();
        HEADRANGE hr{};
        if (md_heading_level(t, text_physpos(t, start), &hr) > 0 && int64_t(hr.start + hr.len) > len) abort();
        md_remark_state(t, n, r);
        if (r = text_linerec(t, n, 0); !r) abort();
        md_line_collapses(r);
        md_line_in_table(r);
        md_line_refdef_offset(t, r);
        // The line's inline marks, every link and image mark resolved, formulas and fences.
        const char* buf = text_cstr(t);
        const uint32_t* a = nullptr;
        const char* ls = md_para_attrs(t, buf + start, &a);
        if (ls && a && t->paraattr && t->paraattr->end) {
            const int64_t n2 = t->paraattr->end - t->paraattr->start;
            for (int64_t i = 0; i < n2; i++) {
                if (a[i] == MDA_LINK || a[i] == MDA_IMAGETEXT) text_free(md_link_record(t, ls, ls + i, ls + n2));
                if (a[i] == MDA_FORMULA) {
                    HTEXT rec = text_new();
                    md_formula_record(t, a, ls, ls + i, rec, 1);
                    text_free(rec);
                }
            }
        }
        HTEXT f = nullptr;
        md_formula_line(t, n, r, &f);
        text_free(f);
        md_fence_kind_at(t, r);
    }
}

// Every line's style record from a sheet that styles every element, with its path kept.
void style_all(HTEXT t) {
    static tagDIZARO v{};
    v.text = t;
    v.lineheight = 16;
    v.csslayout = 2;
    v.cssdraw = CSSD_ON;
    v.csssheet = css_normalize("p, li, ul, ol, blockquote, h1, h2, pre, table, div, dl, dt, dd { margin: 1px; "
                               "border: 1px solid red; padding: 1px; }\nstrong { color: blue; }\n");
    md_css_parse(&v, -1, 0, nullptr);
    for (int64_t n = 1; n < 2000; n++) {
        if (!md_line_attrs(t, n)) break;
        HEADSTYLE* hs = md_css_parse(&v, n, n & 1 ? CSSP_KEEPPATH : 0, nullptr);
        if (hs && v.csspara && v.csspara->nitems > CSS_ITEMS_MAX) abort();
        v.cssparano = int32_t(n);
        css_inline_style(&v, 2);
        text_free(v.csspath);
        v.csspath = nullptr;
    }
    view_css_free(&v, 1);
    v.text = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 200000) return 0;
    for (int mode = 0; mode < 3; mode++) {
        HTEXT t = fuzz::text_of(data, size);
        t->dockind = 14;
        t->notypeauto = 1;
        t->mddialect = mode == 0 ? 1 : 2;
        t->mdvariant = mode == 2;
        text_linetabinit(t);
        ask_all(t);
        // Edits taken from the bytes: a position, then insert a slice or delete a few bytes.
        for (size_t i = 0; i + 3 < size && i < 64; i += 4) {
            const int64_t len = text_len(t);
            const int64_t at = len ? int64_t(data[i] | data[i + 1] << 8) % (len + 1) : 0;
            text_setcur(t, at);
            if (data[i + 2] & 1) {
                text_delete(t, std::min<int64_t>(data[i + 3] % 16, len - at));
            } else {
                std::string slice(reinterpret_cast<const char*>(data + i), std::min<size_t>(size - i, data[i + 3] % 24));
                slice.erase(std::find(slice.begin(), slice.end(), '\0'), slice.end());
                text_insert(t, slice.c_str(), 0);
            }
            for (int64_t n = 1 + (data[i] % 7); n < 40; n += 5) md_line_attrs(t, n);
        }
        ask_all(t);
        style_all(t);
        text_free(t);
    }
    return 0;
}
