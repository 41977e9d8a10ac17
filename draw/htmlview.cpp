#include "draw/htmlview.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/htmlscan.h"
#include "base/id.h"
#include "draw/drawprim.h"
#include "markup/htmltag.h"
#include "text/str.h"
#include "text/text.h"
#include "text/textstr.h"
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


namespace {

// Tag name, TAB, class letter; names on two lines take the first.
const char kTagList[] =
    "basefont\ts\nbr\ts\naddress\tb\ndiv\tb\ncenter\tb\narea\ts\nlink\ts\nimg\ts\nparam\ts\nhr\ts\np\ts\nh1\tb\nh2\tb\n"
    "h3\tb\nh4\tb\nh5\tb\nh6\tb\npre\tb\nblockquote\tb\ndl\tb\ndt\ti\ndt\ts\ndd\ti\ndd\ts\nol\tb\nul\tb\ndir\tb\nmenu\tb\n"
    "li\ti\nli\ts\nform\tc\ninput\ts\noptgroup\tb\noption\tb\noption\ts\nfieldset\tb\nlegend\tb\ntable\tc\ncaption\tb\n"
    "thead\tb\nthead\ts\ntfoot\tb\ntfoot\ts\ntbody\tb\ntbody\ts\ncolgroup\tb\ncolgroup\ts\ncol\ts\ntr\ts\nth\ts\ntd\ts\n"
    "frameset\ti\nframe\ts\nnoframes\tb\nhead\tc\ntitle\tb\nisindex\ts\nbase\ts\nmeta\ts\nstyle\tb\nnoscript\tb\n";

bool ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The class letter of the name in the view's tag list (built on first use), 0 when absent.
char list_class(HVIEW v, const char* name, size_t n) {
    const char* list = kTagList;
    if (v) {
        if (!v->taglist) v->taglist = text_newstr(kTagList);
        if (v->taglist) list = text_cstr(v->taglist);
    }
    for (const char* l = list; *l;) {
        const char* tab = strchr(l, '\t');
        if (!tab) break;
        if (size_t(tab - l) == n && str_nicmp(l, name, n) == 0) return tab[1];
        const char* nl = strpbrk(tab, "\r\n");
        if (!nl) break;
        l = nl + (nl[0] == '\r' && nl[1] == '\n' ? 2 : 1);
    }
    return 0;
}

}  // namespace

uint32_t html_tag_kind(const char* p, HVIEW v) {
    if (!p || *p != '<') return 0;
    if (p[1] == '!') return HTK_DECL;
    const bool closing = p[1] == '/';
    const char* name = p + (closing ? 2 : 1);
    size_t n = 0;
    while (ident(name[n])) n++;
    const uint32_t id = id_pack(std::string(name, n).c_str());
    switch (id) {
    case 16: return closing ? 581 : 16;
    case 90: return 90;
    case 724:
    case 728: return closing ? HTK_TD_END : HTK_TD;
    case 738: return closing ? HTK_TR_END : HTK_TR;
    default: break;
    }
    switch (list_class(v, name, n)) {
    case 'b': return closing ? HTK_BLOCK_END : HTK_BLOCK;
    case 'c': return closing ? HTK_CONT_END : HTK_CONT;
    case 'i': return closing ? HTK_INLINE_END : HTK_INLINE;
    case 's': return HTK_DECL;
    default: return closing ? HTK_OTHER_END : HTK_OTHER;
    }
}

int html_tag_class(HVIEW v, const char* p, int* sub) {
    static const struct {
        uint32_t kind;
        int cls, sub;
    } table[] = {{HTK_BLOCK, 1, 0},   {HTK_BLOCK_END, 2, 0}, {90, 3, 0},           {HTK_CONT, 4, 0},
                 {HTK_CONT_END, 5, 0}, {HTK_OTHER, 6, 0},     {HTK_OTHER_END, 7, 0}, {HTK_INLINE, 8, 0},
                 {HTK_INLINE_END, 9, 0}, {16, 10, 0},         {581, 11, 0},          {HTK_DECL, 12, 0},
                 {HTK_TD, 13, 1},     {HTK_TD_END, 14, 2},   {HTK_TR, 15, 1},       {HTK_TR_END, 16, 2}};
    const uint32_t k = html_tag_kind(p, v);
    if (sub) *sub = 0;
    for (const auto& e : table)
        if (e.kind == k) {
            if (sub) *sub = e.sub;
            return e.cls;
        }
    return 0;
}

int text_is_xml(HTEXT t) {
    if (!t || text_len(t) < 5) return 0;
    const std::string s = text_range_string(t, text_viewstart(t), std::min(text_viewstart(t) + 5, text_len(t)));
    return str_nicmp(s.c_str(), "<?xml", 5) == 0 ? 1 : 0;
}

void view_taglist_free(HVIEW v) {
    if (v && v->taglist) {
        text_free(v->taglist);
        v->taglist = nullptr;
    }
}

int html_draw_inline_tag(HVIEW v, const char* tag, int measuring) {
    if (!v || !tag || *tag != '<') return 0;
    const int len = html_tag_len(tag);
    if (len < 3) return len;
    const bool closing = tag[1] == '/';
    const char* name = tag + (closing ? 2 : 1);
    if (!std::isalpha(static_cast<unsigned char>(name[0])) || ident(name[1])) return len;
    const bool on = !closing;
    const bool paint = v->rd.drawing && !v->rd.capture && !measuring;
    switch (name[0] | 0x20) {
    case 'a':
        v->rd.link = on;
        if (paint) draw_set_text_color(v, on ? v->colors[0] : v->textfg);
        break;
    case 'b': v->rd.bold = on; break;
    case 'i': v->rd.italic = on; break;
    case 'u': v->rd.underl = on ? 1 : 0; break;
    default: break;
    }
    return len;
}
