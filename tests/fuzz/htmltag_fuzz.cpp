// Tags of web pages and tagged texts as the markup layers read them: at every "<" and
// control-byte tag of the bytes, the tag's length and identifier, its attributes as a record,
// named attributes of control-byte tags, character entities and colour names; what HTML views
// read of input, select and option tags.
#include "fuzzcommon.h"
#include "html/colorname.h"
#include "html/html.h"
#include "html/htmltag.h"
#include "html/htmlview.h"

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
    return 0;
}
