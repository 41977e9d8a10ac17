// Tags of web pages and tagged texts as the markup layers read them: at every "<" and
// control-byte tag of the bytes, the tag's length and identifier, its attributes as a record,
// named attributes of control-byte tags, character entities and colour names; what HTML views
// read of input, select and option tags; the bytes as a page converted into each of the three
// forms, as a base and a link resolved, as a form value decoded, and through the converter.
#include "fuzzcommon.h"
#include "settings/colorname.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "draw/htmlview.h"
#include "html/htmlconv.h"
#include "text/recfield.h"
#include "text/text.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static bool once = (html_color_table_init(), true);
    (void)once;
    std::string s = fuzz::str_of(data, size);
    const char* p = s.c_str();
    int tags = 0;
    for (size_t i = 0; i < s.size() && tags < 300; i++) {
        char c = p[i];
        if (c == '<') {
            tags++;
            html_tag_len(p + i);
            html_tag_id(p + i, 0);
            html_tag_id(p + i, 1);
            text_free(html_tag_record(p + i, 0));
            int64_t n = 0;
            html_attr_value(p + i, "value", &n);
            html_input_kind(p + i);
            html_select_value(p + i, &n, 0);
            html_select_value(p + i, &n, 1);
            html_next_option(p + i, 3);
            html_meta_field(p + i + 1);
        } else if (c == 0x1F || c == 0x1D) {
            tags++;
            int64_t len = 0;
            html_tagged_attr(p + i, "href", &len);
            html_tagged_attr(p + i, "src", &len);
        } else if (c == '&') {
            char out[16];
            html_entity_decode(p + i, out);
        } else if (c == '#' || c == '=') {
            uint32_t colour = 0;
            size_t e = i + 1;
            while (e < s.size() && e - i < 32 && isalnum(static_cast<unsigned char>(p[e]))) e++;
            html_color_name(p + i + 1, static_cast<int64_t>(e - i - 1), &colour);
        }
    }
    // The page in each form, and in the modes that only collect.
    for (const char* head : {"", "Jtext: 1\r\n\r\n", "x:md: 1\r\n\r\n", "x:md: 2\r\n\r\n"}) {
        HTEXT t = text_newstr((head + s).c_str());
        HTEXT res = text_new();
        if (t && res) html_to_text(t, res);
        text_free(t);
        text_free(res);
    }
    for (uint32_t mode : {150390u, 31584u, 17539u}) {
        HTEXT t = text_newstr(s.c_str());
        HTEXT res = text_new();
        if (t && res) {
            rec_setint(res, mode, 1);
            html_to_text(t, res);
        }
        text_free(t);
        text_free(res);
    }
    const size_t half = s.find('\n');
    if (half != std::string::npos) {
        const std::string base = s.substr(0, half), link = s.substr(half + 1);
        text_free(html_url_resolve(base.c_str(), link.c_str()));
    }
    if (HTEXT t = text_newstr(s.c_str())) {
        html_form_decode(t, size & 1);
        text_free(t);
    }
    // As tagged text into a page, a JIS text and plain text; as a page into plain text; as
    // wrapped lines joined.
    if (HTEXT t = text_newstr(s.c_str())) {
        for (uint32_t to : {uint32_t(HFMT_HTML), uint32_t(HFMT_JIS), uint32_t(HFMT_PLAIN)})
            text_free(html_convert(t, HFMT_TAGGED, to));
        text_free(html_convert(t, HFMT_HTML, HFMT_PLAIN));
        text_free(html_convert(t, HFMT_HTML, HFMT_NOTATION));
        text_free(html_convert(t, 0, HFMT_HTML));
        text_free(text_join_wrapped(t, 0));
        text_free(t);
    }
    return 0;
}
