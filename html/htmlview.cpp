#include "html/htmlview.h"

#include <cstring>

#include "base/chr.h"
#include "base/str.h"
#include "draw/drawprim.h"
#include "html/html.h"
#include "html/htmltag.h"
#include "view/dizaro.h"

namespace {

bool line_end(const char* p) { return chr_class[static_cast<unsigned char>(*p)] & CHR_EOL; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// The end of the tag at p (after its ">"), or null when the line ends first.
const char* tag_end(const char* p) {
    int n = html_tag_len(p);
    return n ? p + n : nullptr;
}

bool same_nocase(const char* a, int64_t n, const char* b) {
    return int64_t(strlen(b)) == n && str_nicmp(a, b, size_t(n)) == 0;
}

// The text of the option whose tag is at p: up to the next boundary on the line, or its end.
const char* option_text(const char* p, int64_t* len) {
    const char* s = tag_end(p);
    if (!s) return nullptr;
    const char* e = html_next_option(p, 2);
    if (!e) {
        e = s;
        while (!line_end(e)) e++;
    }
    *len = e - s;
    return s;
}

}  // namespace

const char* html_attr_value(const char* p, const char* name, int64_t* len) {
    if (!p || !name || *p != '<') return nullptr;
    const size_t want = strlen(name);
    const char* q = p + 1;
    if (*q == '/') q++;
    q += str_identlen(q);
    while (blank(*q)) q++;
    while (*q && !line_end(q) && *q != '>') {
        const char* at = q;
        // Names run over "-" too, so that "data-x" is no attribute "x".
        const size_t n = str_identlen2(q);
        const bool wanted = n == want && str_nicmp(q, name, want) == 0;
        q += n ? n : 1;  // a byte no name holds is stepped over on its own
        while (blank(*q)) q++;
        if (*q != '=') {
            if (wanted) {
                if (len) *len = 0;
                return at + n;
            }
            continue;
        }
        q++;
        while (blank(*q)) q++;
        const char* v = q;
        if (*q == '"' || *q == '\'') {
            const char quote = *q++;
            v = q;
            while (*q && !line_end(q) && *q != '>' && *q != quote) q++;
        } else {
            while (*q && !line_end(q) && *q != '>' && !blank(*q)) q++;
        }
        if (wanted) {
            if (len) *len = q - v;
            return v;
        }
        if (*q == '"' || *q == '\'') q++;
        while (blank(*q)) q++;
    }
    return nullptr;
}

uint32_t html_input_kind(const char* p) {
    int64_t n = 0;
    const char* t = html_attr_value(p, "type", &n);
    if (!t) return INPUT_TEXT;
    static const struct {
        const char* name;
        uint32_t kind;
    } kinds[] = {{"text", INPUT_TEXT},         {"password", INPUT_PASSWORD}, {"hidden", INPUT_HIDDEN},
                 {"submit", INPUT_SUBMIT},     {"image", INPUT_IMAGE},       {"textarea", INPUT_TEXTAREA},
                 {"radio", INPUT_RADIO},       {"checkbox", INPUT_CHECKBOX}, {"file", INPUT_FILE}};
    for (const auto& k : kinds)
        if (same_nocase(t, n, k.name)) return k.kind;
    return 0;
}

const char* html_next_option(const char* p, int flags) {
    if (!p || *p != '<') return nullptr;
    const char* q = tag_end(p);
    if (!q) return nullptr;
    while (*q && !line_end(q)) {
        if (*q != '<') {
            q++;
            continue;
        }
        if (html_tag_is(q, "select") == 2) return (flags & 2) ? q : nullptr;
        const int o = html_tag_is(q, "option");
        if ((o == 1 && (flags & 1)) || (o && (flags & 2))) return q;
        const char* e = tag_end(q);
        q = e ? e : q + 1;
    }
    return nullptr;
}

const char* html_select_value(const char* p, int64_t* len, int flag) {
    int64_t n = 0;
    if (!len) len = &n;
    *len = 0;
    if (!p || *p != '<') return nullptr;
    int64_t vn = 0;
    const char* value = html_attr_value(p, "value", &vn);
    if (value && vn > 0) {
        if (flag == 0) return *len = vn, value;
        for (const char* o = html_next_option(p, 1); o; o = html_next_option(o, 1)) {
            int64_t on = 0;
            const char* ov = html_attr_value(o, "value", &on);
            if (ov && on == vn && !memcmp(ov, value, size_t(vn))) return option_text(o, len);
        }
        for (const char* o = html_next_option(p, 1); o; o = html_next_option(o, 1)) {
            int64_t tn = 0;
            const char* tx = option_text(o, &tn);
            if (tx && tn == vn && !memcmp(tx, value, size_t(vn))) return *len = tn, tx;
        }
        return nullptr;
    }
    for (const char* o = html_next_option(p, 1); o; o = html_next_option(o, 1)) {
        if (!html_attr_value(o, "selected", nullptr)) continue;
        int64_t on = 0;
        const char* ov = flag == 0 ? html_attr_value(o, "value", &on) : nullptr;
        if (ov) return *len = on, ov;
        return option_text(o, len);
    }
    return nullptr;
}

int html_tag_icon(HVIEW, const char*, int* variant) {
    if (variant) *variant = 0;
    return 0;
}

int html_tag_apply(HVIEW v, const char* tag, int selstate) {
    if (!v || !tag) return 0;
    const int k = html_tag_is(tag, "a");
    if (!k) return 0;
    v->rd.link = k == 1;
    // A selected link keeps the selection's colour.
    if (v->rd.drawing && !v->rd.capture && !selstate) draw_set_text_color(v, k == 1 ? v->colors[0] : v->textfg);
    return 1;
}
