#include "markup/tagrec.h"

#include <algorithm>
#include <climits>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "base/htmlscan.h"
#include "markup/htmltag.h"
#include "markup/mdroads.h"
#include "markup/styletype.h"
#include "markup/synlink.h"
#include "markup/tagbytes.h"
#include "markup/tagopt.h"
#include "markup/htmlroads.h"
#include "view/pdfroads.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"

using namespace tagb;

namespace {

constexpr uint32_t ID_HTTP = 399904;
constexpr uint32_t ID_HTTPS = 14396563;
constexpr uint32_t ID_FILE = 292037;
constexpr uint32_t ID_TEXT = 940484;
constexpr uint32_t ID_IMG = 12139;

// Double-byte characters the recogniser tests first.
constexpr uint32_t C_BAR = 0x8162;     // ｜
constexpr uint32_t C_RUBYO = 0x8173;   // 《
constexpr uint32_t C_RUBYC = 0x8174;   // 》
constexpr uint32_t C_YEN = 0x815F;     // ＼
constexpr uint32_t C_LBRACK = 0x816D;  // ［
constexpr uint32_t C_SHARP = 0x8194;   // ＃
constexpr uint32_t C_LPAREN = 0x8169;  // （
constexpr uint32_t C_RPAREN = 0x816A;  // ）

// Markdown attributes of the inline parser.
constexpr uint32_t MD_LINKMARK = 152107;
constexpr uint32_t MD_FORMULA = 388848385;
constexpr uint32_t MD_TOLINE = 84131694;

uint32_t syntax_of(const TEXTSTYLE* s) { return (s->flags & STYLEF_SYNTAX) >> STYLEF_SYNTAX_SHIFT; }

const char* line_end(const char* p) {
    while (!eol(p)) p += step(p);
    return p;
}

// The type's own rule tags (step 6, and the Markdown fall-back).
uint32_t rules(const TEXTSTYLE* s, const char* p, int64_t* n) {
    if (!s || !(s->flags & STYLEF_RULETAGS)) return 0;
    int64_t m = 0;
    uint32_t k = style_rules_at(s, p, &m);
    if (k) *n = m;
    return k;
}

bool pdf_view(HTEXT t) { return t && t->view && t->view->showspdf; }

// Step 2: the answer from the Markdown inline attributes of the line.
uint32_t markdown(const TEXTSTYLE* s, const char* p, int64_t* n, HTEXT t, HTEXT attrs) {
    const uint32_t* a = nullptr;
    const char* ls = text_road_or<const char*>(nullptr, md_roads.para_attrs, t, p, &a);
    if (!ls) return rules(s, p, n);
    if (!a || p < ls) return 0;
    const char* le = line_end(p);
    auto at = [&](const char* q) { return a[q - ls]; };
    uint32_t A = at(p);
    switch (A) {
    case 2: case 21: case 650: case 668:
    case tag_close(2): case tag_close(21): case tag_close(668):
        *n = 2;
        return A;
    case 90: *n = 4; return A;
    case 9: case tag_close(9): case 152107: case 300037: case 5198405: case 5610899:
    case tag_close(152107): case tag_close(5198405): case tag_close(5610899):
        *n = 1;
        return A;
    case 7167: *n = 1; return 680844;
    case 23403: *n = 0; return A;
    case TAG_TEXTTAG: {
        int k = html_tag_len(p);
        if (!k) return 0;
        *n = k;
        return A;
    }
    case MD_TOLINE: *n = le - p; return A;
    case 680844: case 5475885: case 5475886: case 10751045: case 201992394: case 201992395:
        for (const char* q = p + 1; q < le; q++)
            if (at(q) == tag_close(A)) {
                *n = q - p + 1;
                return A;
            }
        return rules(s, p, n);
    case MD_FORMULA:
        *n = 1;
        if (attrs) text_road(md_roads.formula_record, t, a, ls, p, attrs, 1);
        return A;
    case ID_IMG: {
        if (p + 1 >= le || at(p + 1) != MD_LINKMARK) return rules(s, p, n);
        *n = 1;
        HTEXT link = text_road_or<HTEXT>(nullptr, md_roads.link_record, t, ls, p + 1, le);
        if (!link) return ID_IMG;
        uint32_t k = ID_IMG;
        std::string adr = recvalue(link, TAGA_ADDRESS);
        HTEXT j = adr.empty() ? nullptr : joined(t, adr.c_str());
        if (j) {
            std::string jp = text_cstr(j);
            if (file_stat(jp.c_str(), nullptr)) {
                k = TAG_FILELINK;
                *n = rec_getint(link, 15746) + 1;
                if (attrs) {
                    rec_settext(attrs, TAGA_TARGET, jp.c_str());
                    rec_settext(attrs, TAGA_NAME, path_filename(jp.c_str()));
                }
            }
            text_free(j);
        }
        text_free(link);
        return k;
    }
    default: return rules(s, p, n);
    }
}

// Step 3: a quoted link. False when the position starts none, so the recogniser goes on.
bool quoted_link(const char* p, int64_t* n, HTEXT t, HTEXT attrs, uint32_t* kind) {
    bool quote = *p == '"';
    if (!quote && !(p[0] == '[' && p[1] == '[' && id_pack(p + 2) == ID_FILE && p[6] == ':')) return false;
    *kind = 0;
    const char* from = quote ? p + 1 : p + 7;
    const char* close = quote ? tag_find_byte(from, '"') : tag_find_inline(from, "]]");
    if (!close || !find_in(from, close, '.')) return true;
    int64_t blen = 0;
    const char* body = tag_options_parse(from, close, attrs, &blen);
    if (!body) return true;
    std::string b(body, static_cast<size_t>(blen));
    const char* ext = path_ext(b.c_str());
    bool img = style_ext_in_list(style_image_exts(), ext) ||
               (str_icmp(ext, ".img") == 0 && t && (t->pdf || pdf_view(t)));
    if (!img) return true;
    if (filename(t)) {
        HTEXT j = joined(t, b.c_str());
        std::string jp = j ? text_cstr(j) : "";
        text_free(j);
        bool ok = (t->pdf && text_road_or(0, pdf_roads.find_figure, t, b.c_str())) ||
                  (pdf_view(t) && text_road_or(0, pdf_roads.find_figure, t->view->pdftext, b.c_str())) ||
                  (!jp.empty() && (file_stat(jp.c_str(), nullptr) || file_temp_copy_of(jp.c_str())));
        if (!ok) return true;
        if (attrs) {
            rec_settext(attrs, TAGA_TARGET, jp.c_str());
            rec_settext(attrs, TAGA_NAME, b.c_str());
        }
    } else if (attrs) {
        rec_settext(attrs, TAGA_TARGET, b.c_str());
        rec_settext(attrs, TAGA_NAME, b.c_str());
    }
    *kind = TAG_FILELINK;
    *n = close - p + (quote ? 1 : 2);
    return true;
}

// Step 5: "[define ...]" or "[name]=".
uint32_t definition(const char* p, int64_t* n) {
    bool def = starts(p + 1, "define");
    for (const char* q = p + 1; !eol(q); q += step(q)) {
        if (*q == '[') return 0;
        if (*q != ']') continue;
        if (def && q - p >= 8) {
            *n = q - p + 1;
            return TAG_DEFINE;
        }
        if (!def && q[1] == '=') {
            *n = q - p + 2;
            return TAG_DEFINE;
        }
    }
    return 0;
}

// The attributes of a back-quoted image link into attrs.
void text_link_attrs(const char* name, HTEXT t, HTEXT attrs) {
    HTEXT r = html_tag_record(name, REC_BODY);
    std::string a = recvalue(r, TAGA_ADDRESS);
    if (!a.empty()) {
        std::string target, shown;
        if (text_road_or(0u, html_roads.is_http, a.c_str())) {
            HTEXT c = text_road_or(nullptr, html_roads.cache_file, a.c_str());
            if (c) target = text_cstr(c);
            text_free(c);
            shown = a;
        } else {
            HTEXT j = joined(t, a.c_str());
            target = j ? text_cstr(j) : a;
            text_free(j);
            shown = path_filename(target.c_str());
        }
        rec_settext(attrs, TAGA_ADDRESS, a.c_str());
        rec_settext(attrs, TAGA_TARGET, target.empty() ? nullptr : target.c_str());
        rec_settext(attrs, TAGA_NAME, shown.c_str());
        rec_copy(attrs, 39056984, r);
        rec_copy(attrs, 492556772, r);
    }
    text_free(r);
}

// Step 7: "`<text:name ...>`" and other back-quoted angle tags. False: the recogniser goes on.
bool back_quoted(const char* p, int64_t* n, HTEXT t, HTEXT attrs, uint32_t* kind) {
    if (id_pack(p + 2) == ID_TEXT && p[6] == ':') {
        // Names longer than six characters ("pagetop" and the like) pack to 0: no tag.
        uint32_t name = id_pack(p + 7);
        int k = html_tag_len(p + 1);
        if (!name || !k || p[1 + k] != '`') return false;
        *n = k + 2;
        switch (name) {
        case 8512: case 26463: case 109411: case TAG_ANGLE: *kind = 0; break;
        case TAG_COLBREAK: case TAG_CLM1: case TAG_CLM1 + 1: case TAG_CLM3: *kind = name; break;
        case ID_IMG:
            *kind = TAG_FILELINK;
            if (attrs) text_link_attrs(p + 7, t, attrs);
            break;
        default: *kind = TAG_TEXTTAG; break;
        }
        return true;
    }
    for (const char* q = p + 2; *q && *q != '\t' && *q != '\r' && *q != '\n'; q += step(q))
        if (q[0] == '>' && q[1] == '`') {
            *kind = TAG_ANGLE;
            *n = q - p + 2;
            return true;
        }
    return false;
}

// Step 9: ruby and emphasis marks. False: the recogniser goes on.
bool ruby(const TEXTSTYLE* s, const char* p, int64_t* n, uint32_t* kind) {
    bool dbl = s->flags & STYLEF_EMPHASIS;
    *kind = 0;
    if (is2(p, C_BAR)) {
        if (dbl && (is2(p + 2, C_RUBYO) || is2(p + 2, C_RUBYC))) {
            *n = 2;
            *kind = TAG_ESCAPE;
            return true;
        }
        for (const char* q = p + 2; !eol(q) && *q != '\t'; q += step(q))
            if (is2(q, C_RUBYO)) {
                *n = 2;
                *kind = TAG_RUBYBASE;
                break;
            }
        return true;
    }
    if (dbl && *p == '|') {
        const char* q = p + 1;
        for (int i = 0; i < 19 && !eol(q); i++, q += step(q))
            if (is2(q, C_RUBYO)) {
                *n = 1;
                *kind = TAG_RUBYBASE;
                break;
            }
        return true;
    }
    if (is2(p, C_RUBYO)) {
        bool two = dbl && is2(p + 2, C_RUBYO);
        *n = two ? 4 : 2;
        *kind = two ? TAG_DOTS : TAG_RUBY;
        return true;
    }
    if (is2(p, C_RUBYC)) {
        bool two = dbl && is2(p + 2, C_RUBYC);
        *n = two ? 4 : 2;
        *kind = tag_close(two ? TAG_DOTS : TAG_RUBY);
        return true;
    }
    return false;
}

// Step 13: "<.name>" and "<./name>".
uint32_t angle_tag(const char* p, int64_t* n) {
    const char* q = p + 2;
    bool close = *q == '/';
    if (close) q++;
    const char* e = q;
    while (alnum(e)) e++;
    if (e == q || *e != '>') return 0;
    uint32_t k = packn(q, e - q);
    if (!k) return 0;
    *n = e + 1 - p;
    return close ? tag_close(k) : k;
}

// Step 14: 0x1F, "/", "*", "#", "!", the name, attributes, 0x1E (or the line end).
uint32_t control_tag(const char* p, int64_t* n) {
    const char* q = p + 1;
    bool close = *q == '/';
    if (close) q++;
    for (char f : {'*', '#', '!'})
        if (*q == f) q++;
    const char* e = q;
    while (alnum(e)) e++;
    uint32_t k = packn(q, e - q);
    if (!k) return 0;
    while (!eol(e) && *e != 0x1E) e += step(e);
    *n = (*e == 0x1E ? e + 1 : e) - p;
    return close ? tag_close(k) : k;
}

// Bytes that can start a tag of any step but the rule tags and Markdown's: every other byte
// answers 0 at once, which keeps the scan of plain text cheap.
bool may_start(unsigned b) {
    return b == 0x81 || b == '"' || b == '[' || b == '`' || b == '|' || b == '<' || b == 0x1F || (b | 0x20) == 'h';
}

uint32_t recognise(const TEXTSTYLE* s, const char* p, int64_t* n, HTEXT t, HTEXT attrs) {
    uint32_t f = s ? s->flags : 0;
    unsigned b = ub(p);
    uint32_t k = 0;
    if (!may_start(b) && !(f & STYLEF_RULETAGS) && !(s && s->notation == NOTATION_MARKDOWN)) return 0;
    if ((f & STYLEF_WEBADDR) && t && (b | 0x20) == 'h') {
        uint32_t id = id_pack(p);
        if (id == ID_HTTP || id == ID_HTTPS) {
            int64_t m = 0;
            if (syn_find_link(t, p - t->buf, &m, nullptr, SYNL_SCHEME)) {
                *n = m;
                return TAG_WEBADDR;
            }
        }
    }
    if (s && s->notation == NOTATION_MARKDOWN && t) return markdown(s, p, n, t, attrs);
    if (((f & STYLEF_FILELINKS) || (t && t->pdf)) && (b == '"' || b == '[') && quoted_link(p, n, t, attrs, &k)) return k;
    if (!s) return 0;
    if ((f & STYLEF_DEFINITIONS) && b == '[' && (k = definition(p, n))) return k;
    if ((f & STYLEF_RULETAGS) && (k = rules(s, p, n))) return k;
    if (b == '`' && p[1] == '<' && t && t->dockind == 21 && back_quoted(p, n, t, attrs, &k)) return k;
    if ((f & STYLEF_ANNOTTAGS) && is2(p, C_LBRACK) && is2(p + 2, C_SHARP)) {
        if (const char* close = tag_find_inline(p + 4, "\x81\x6E")) {  // "］"
            if (!(f & STYLEF_ANNOTATIONS)) {
                *n = close - p + 2;
                return TAG_ANNOT;
            }
            return tag_annotation(s, p, close, n, t, attrs);
        }
    }
    if ((f & STYLEF_RUBY) && (b == 0x81 || b == '|') && ruby(s, p, n, &k)) return k;
    if (f & STYLEF_ANNOTATIONS) {
        if (is2(p, C_YEN) && (is2(p + 2, C_RUBYO) || is2(p + 2, C_RUBYC) || is2(p + 2, C_BAR) || is2(p + 2, C_LBRACK))) {
            *n = 2;
            return TAG_ESCAPE;
        }
        return 0;
    }
    if (s->notation == NOTATION_JIS) return tag_jis(s, p, n);
    if (s->notation == NOTATION_PARENRUBY && b == 0x81) {
        if (is2(p, C_LPAREN)) k = TAG_RUBY;
        else if (is2(p, C_RPAREN)) k = tag_close(TAG_RUBY);
        if (k) {
            *n = 2;
            return k;
        }
    }
    uint32_t syn = syntax_of(s);
    if (syn == 2 && b == '<' && p[1] == '.') return angle_tag(p, n);
    if (syn == 3 && b == 0x1F) return control_tag(p, n);
    return 0;
}

}  // namespace

uint32_t tag_recognise(const TEXTSTYLE* s, const char* p, int64_t* len, HTEXT t, HTEXT attrs) {
    if (!p) return 0;
    int64_t n = 0;
    uint32_t k = recognise(s, p, &n, t, attrs);
    if (len) *len = k ? n : 0;
    return k;
}

uint32_t tag_recognise_text(HTEXT t, const char* p, int64_t* len, HTEXT attrs) {
    if (!t || !t->style) return 0;
    return tag_recognise(t->style, p, len, t, attrs);
}

uint32_t tag_at(HTEXT t, const char* p, int64_t* len) { return tag_recognise_text(t, p, len, nullptr); }

uint32_t tag_control_at(const char* p, int64_t* len) {
    int64_t n = 0;
    if (!len) len = &n;
    *len = 0;
    return p && uint8_t(*p) == 0x1F ? control_tag(p, len) : 0;
}

uint32_t tag_recognise_view(HVIEW v, const char* p, int64_t* len) {
    HTEXT t = v ? v->text : nullptr;
    return tag_recognise(t ? t->style : nullptr, p, len, t, nullptr);
}

uint32_t tag_recognise_at(HVIEW v, const char* p, int64_t* len) { return tag_recognise_view(v, p, len); }

// ---- The scan ----

namespace {

bool accept(TEXTSTYLE* s, uint32_t k) {
    if (k == TAG_ESCAPE) return true;
    if (k >= TAG_REGION1 && k <= TAG_REGION9) {
        if (s->openregion) return false;
        s->openregion = k;
        return true;
    }
    if (k >= tag_close(TAG_REGION1) && k <= tag_close(TAG_REGION9)) {
        if (!s->openregion || k != tag_close(s->openregion)) return false;
        s->openregion = 0;
        return true;
    }
    if (k >= TAG_RULEREGION1 && k <= TAG_RULEREGION9) return !s->openregion;
    if (s->notation == NOTATION_JIS) {
        // A JIS reading follows its base directly.
        if (k == TAG_RUBY && s->lastkind != TAG_RUBYBASE) return false;
        if (k == tag_close(TAG_RUBY) && s->lastkind != TAG_RUBY) return false;
    }
    if (k == TAG_FILELINK) return true;
    if ((s->flags & TAGF_INREGION) &&
        (k == TAG_RUBYBASE || k == TAG_RUBY || k == tag_close(TAG_RUBYBASE) || k == tag_close(TAG_RUBY)))
        return true;
    return !s->openregion;
}

}  // namespace

int tag_scan_to(HTEXT t, const char* p) {
    if (!t || !t->style) return 0;
    TEXTSTYLE* s = t->style;
    s->lastkind = 0;
    s->laststart = 0;
    s->lastend = 0;
    s->openregion = 0;
    s->scanflags &= static_cast<uint8_t>(~1u);
    if (p) {
        for (const char* q = text_bolptr(t, p); q && q < p;) {
            int64_t n = 0;
            uint32_t k = tag_scan(t, q, &n);
            q += (k && n > 0) ? n : step(q);
        }
    }
    return 1;
}

uint32_t tag_scan(HTEXT t, const char* p, int64_t* len) {
    if (!t || !p) return 0;
    TEXTSTYLE* s = t->style;
    if (!s || (s->scanflags & 1)) return 0;
    // The logical position, worked out here: this runs for every character drawn.
    if (!t->buf || p < t->buf || p > t->buf + t->buffsize) return 0;
    uint64_t q = static_cast<uint64_t>(p - t->buf);
    if (q > t->gapstart) q = q < t->gapend ? t->gapstart : q - (t->gapend - t->gapstart);
    if (s->lastend) {
        if (q <= s->laststart) {
            s->openregion = 0;
            s->lastkind = 0;
        } else if (q < s->lastend) {
            return 0;
        }
        s->lastend = 0;
    }
    int64_t n = 0;
    uint32_t k = tag_recognise(s, p, &n, t, nullptr);
    if (!k) return 0;
    if (s->lastkind == TAG_ESCAPE) {
        s->lastkind = 0;
        return 0;
    }
    if (!accept(s, k)) return 0;
    s->laststart = q;
    s->lastend = q + static_cast<uint64_t>(n);
    s->lastkind = k;
    if (len) *len = n;
    return k;
}

// ---- Kinds ----

HTEXT tag_link_text(HVIEW v, const char* p) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !p) return nullptr;
    HTEXT rec = text_new();
    if (!rec) return nullptr;
    if (tag_recognise(t->style, p, nullptr, t, rec) == TAG_FILELINK) return rec;
    text_free(rec);
    return nullptr;
}

uint32_t style_underscore_index(uint32_t kind) { return kind >= TAG_FIRSTCLOSE ? kind - TAG_CLOSEBASE : 0; }

int style_is_ruby_mark(const TEXTSTYLE* s, const char* p) {
    return s && p && (s->flags & STYLEF_RUBY) && (is2(p, C_BAR) || is2(p, C_RUBYO) || is2(p, C_RUBYC));
}

int tag_is_line_kind(uint32_t kind) { return kind < TAG_FIRSTCLOSE && kind % 36 == 26; }

int tag_draw_class(HVIEW, uint32_t kind, int* pairing) {
    int pair = 0, c = 11;
    uint32_t open = style_underscore_index(kind);
    if (tag_is_line_kind(kind)) {
        c = 12;
    } else if (kind == TAG_BOLD || kind == TAG_ITALIC || kind == TAG_UNDERLINE || kind == TAG_RUBYBASE || kind == TAG_RUBY) {
        c = 10;
    } else if ((kind >= TAG_REGION1 && kind <= TAG_REGION9) || kind == TAG_LINKMARK) {
        c = 13;
        pair = 1;
    } else if ((open >= TAG_REGION1 && open <= TAG_REGION9) || open == TAG_LINKMARK) {
        c = 14;
        pair = 2;
    }
    if (pairing) *pairing = pair;
    return c;
}

int tag_fw_number(const char* p, int64_t len, int after) {
    if (!p || len <= 0) return 0;
    const char* e = p + len;
    auto code = [e](const char* q) -> uint32_t { return q + 2 <= e && (chr_class[ub(q)] & CHR_SJISLEAD) ? (ub(q) << 8) | ub(q, 1) : ub(q); };
    auto sky_or_ground = [](uint32_t c) { return c == 0x9356 || c == 0x926E; };  // 天, 地
    const char* q = p;
    if (after) {
        while (q < e && code(q) != 0x8141 && !sky_or_ground(code(q))) q += step(q);  // 、
        if (q >= e) return 0;
        q += step(q);
    }
    for (; q < e; q += step(q)) {
        uint32_t c = code(q);
        if (sky_or_ground(c)) return 0;
        if (!chr_fwdigit(c)) continue;
        int64_t v = 0;
        for (int d; q < e && (d = chr_fwdigit(code(q))); q += 2) v = std::min<int64_t>(v * 10 + d - 1, INT_MAX);
        return static_cast<int>(v);
    }
    return 0;
}
