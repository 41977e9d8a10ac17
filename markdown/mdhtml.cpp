// Markdown to HTML: the block renderer and the small output functions.
#include "markdown/mdhtml.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "text/path.h"
#include "html/deflate.h"
#include "markdown/mdblock.h"
#include "markdown/mdinline.h"
#include "markdown/mdpage.h"
#include "markup/styletype.h"
#include "markup/syncolor.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "view/displine.h"
#include "view/geom.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/recfield.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t ID_OL = 552, ID_UL = 768;
constexpr uint32_t FENCE_MERMAID = 613669, FENCE_PLANTUML = 774192, FENCE_WAVEDROM = 0x530E2072;
constexpr uint32_t KEY_MDOPTS = 793506534, KEY_PAGE_EXT = 343585885;
constexpr int kScreenplay = 16, kMarkdownKind = 14;

int fence(const MDHTMLOUT* st) { return (st->block_flags >> 2) & 7; }
void set_fence(MDHTMLOUT* st, int k) { st->block_flags = uint8_t((st->block_flags & ~0x1C) | (k << 2)); }
int head_state(const MDHTMLOUT* st) { return st->flags & 3; }
void set_head_state(MDHTMLOUT* st, int h) { st->flags = uint16_t((st->flags & ~3) | h); }

// Level nibbles of a block word, outermost first; 10 and 11 stand as one level.
std::vector<uint32_t> levels_of(uint32_t w) {
    std::vector<uint32_t> v;
    if (w == 0 || w == MD_BLANK || (w >> 24) == 0xFE || w == MD_HTMLLAST) return v;
    for (int i = md_code_levels(w) - 1; i >= 0; i--) v.push_back((w >> (4 * i)) & 0xF);
    return v;
}

bool has_content(const LINEREC* r) { return r && !(md_line_flags(r) & MDF_NOCONTENT); }

// The plain dialect's test of a reference definition line [start, end): an address, then at most a
// title closed on the line. A line that fails it is text, or "[x]: a b" would vanish from the page.
bool definition_line(const char* start, const char* end) {
    const int64_t off = md_refdef_offset(start, nullptr, 0);
    if (off <= 0) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // The label: not blank, and no bracket without a backslash before it.
    const char* l = static_cast<const char*>(memchr(start, '[', size_t(end - start)));
    bool seen = false;
    for (const char* q = l + 1; q < end && !(q[0] == ']' && q + 1 < end && q[1] == ':'); q++) {
        if (*q == '\\' && q + 1 < end) q++, seen = true;
        else if (*q == '[' || *q == ']') return false;
        else if (!blank(*q)) seen = true;
    }
    if (!seen) return false;
    const char* p = start + off;
    if (p >= end) return false;
    if (*p == '<') {
        const char* q = p + 1;
        while (q < end && *q != '>' && *q != '<') q++;
        if (q >= end || *q != '>') return false;
        p = q + 1;
        if (p < end && !blank(*p)) return false;
    } else {
        while (p < end && !blank(*p)) p++;
    }
    while (p < end && blank(*p)) p++;
    if (p < end && (*p == '"' || *p == '\'' || *p == '(')) {
        const char close = *p == '(' ? ')' : *p;
        const char* q = p + 1;
        while (q < end && *q != close) q += (*q == '\\' && q + 1 < end) ? 2 : 1;
        if (q >= end) return false;
        p = q + 1;
        while (p < end && blank(*p)) p++;
    }
    return p == end;
}

// The text line of an underlined heading: the next line's underline put the heading into its block.
bool heading_text(const LINEREC* r) {
    return has_content(r) && md_subkind(r) == 0 && md_code_has(md_block_code(r), MDL_SPECIAL);
}

// The line's bytes in the document: start, end before the break.
struct LineSpan {
    const char* start;
    const char* end;
};

LineSpan span_of(HTEXT t, const LINEREC* r) {
    const char* buf = text_cstr(t);
    const char* s = buf + r->start;
    return {s, md_line_content_end(s, buf + linerec_end(r))};
}

// Lays the whole view out and colours it, once a rendering; 1 when the view is coloured at all.
bool colour_view(HVIEW v, bool& done) {
    if (!v || !v->text || !syn_applies(v)) return false;
    if (!done) {
        done = true;
        view_line_count(v);
        // Each step colours a stretch further down; the bound only guards against a step that
        // makes no headway.
        for (int64_t n = view_line_total(v) + 2; n > 0 && syn_color_lines(v); n--) {
        }
    }
    return true;
}

void put_escaped(std::string& out, const char* p, int64_t n) {
    for (int64_t i = 0; i < n; i++) {
        if (p[i] == '&') out += "&amp;";
        else if (p[i] == '<') out += "&lt;";
        else if (p[i] == '>') out += "&gt;";
        else out += p[i];
    }
}

// A line of a coloured fence (len bytes from the logical position start, its break left out),
// escaped, in spans of the style identifiers of the display lines that cover it: a display line
// inside a region takes the region rule's style as a whole, any other its colour runs. A span open
// at a display line's end goes on when the next one's first run continues it in the same style.
void put_coloured_line(HVIEW v, HTEXT o, int64_t start, int64_t len) {
    HTEXT t = v->text;
    struct Seg {
        int64_t s, e;
        uint32_t id;
    };
    struct Row {
        int64_t s, e;
        std::vector<Seg> segs;
    };
    std::vector<Row> rows;
    syn_line_rules(v, text_physpos(t, start));
    for (int64_t row = view_line_of_pos(v, start); row > 0; row++) {
        const DISPLINE* d = view_line(v, row, 1);
        if (!d || (!rows.empty() && int64_t(d->pos) >= start + len)) break;
        if (v->rules && !(d->flags & DLF_RUNS) && syn_color_row(v, row)) d = view_line(v, row, 0);
        if (!d) break;
        Row r{std::clamp<int64_t>(int64_t(d->pos) - start, 0, len), 0, {}};
        r.e = std::clamp<int64_t>(int64_t(d->pos + d->len) - start, r.s, len);
        const int state = syn_start_state(d);
        if (state >= 1 && state <= SYN_MAXREGION) {
            const COLORRULE* rule = syn_region_rule(v, state);
            if (const uint32_t id = rule ? syn_rule_style_id(v, rule->index) : 0; id && r.e > r.s) r.segs.push_back({r.s, r.e, id});
        } else {
            const SYNRUN* first = nullptr;
            const int64_t n = syn_row_runs(d, &first);
            for (int64_t k = 0; k < n; k++) {
                const int64_t a = r.s + int64_t(first[k].start), b = std::min<int64_t>(a + int64_t(first[k].len), r.e);
                const uint32_t id = syn_rule_style_id(v, first[k].index);
                if (id && b > a && (r.segs.empty() || a >= r.segs.back().e)) r.segs.push_back({a, b, id});
            }
        }
        const bool last = (d->flags & DLF_EOL) || int64_t(d->pos + d->len) >= start + len;
        rows.push_back(std::move(r));
        if (last) break;
    }
    const char* p = text_cstr(t) + start;
    std::string out;
    char name[16];
    uint32_t open = 0;
    for (const Row& r : rows) {
        const bool goes_on = open && !r.segs.empty() && r.segs[0].s == r.s && r.segs[0].id == open;
        if (open && !goes_on) out += "</span>", open = 0;
        int64_t at = r.s;
        for (size_t j = 0; j < r.segs.size(); j++) {
            const Seg& g = r.segs[j];
            put_escaped(out, p + at, g.s - at);
            if (!(j == 0 && goes_on)) {
                // The class is the identifier's name in lower case, as "%id" writes it.
                std::string cls = id_name(g.id, name);
                for (char& c : cls) c = char(std::tolower(static_cast<unsigned char>(c)));
                out += "<span class=\"" + cls + "\">";
            }
            put_escaped(out, p + g.s, g.e - g.s);
            open = g.id;
            if (g.e < r.e) out += "</span>", open = 0;
            at = g.e;
        }
        put_escaped(out, p + at, r.e - at);
    }
    if (rows.empty()) put_escaped(out, p, len);
    if (open) out += "</span>";
    text_addbytes(o, out.data(), int64_t(out.size()));
}

void put_id_tag(HTEXT t, uint32_t id, bool closing) {
    text_addstr(t, closing ? "</" : "<");
    text_addid(t, id);
    text_addstr(t, ">");
}

// The number of the ordered item whose content starts at cs (after "3." or "3)"), -1 when
// none stands there.
long item_number(const char* start, const char* cs) {
    const char* q = cs;
    while (q > start && (q[-1] == ' ' || q[-1] == '\t')) q--;
    if (q == start || (q[-1] != '.' && q[-1] != ')')) return -1;
    const char* d = --q;
    while (d > start && d[-1] >= '0' && d[-1] <= '9' && q - d < 9) d--;
    return d == q ? -1 : std::strtol(std::string(d, q).c_str(), nullptr, 10);
}

// Renderer-local state of one page.
struct Local {
    int64_t prev = -1;  // the previous line's block code
    int depth = 0;
    uint32_t tag[10]{};
    std::vector<int> item_paras;  // depths at which an item paragraph was opened
};

void close_item_paras(MDHTMLOUT* st, Local& L) {
    while (!L.item_paras.empty() && L.item_paras.back() == L.depth) {
        md_html_drop_br(md_target(st));
        md_put(md_target(st), "</p>");
        L.item_paras.pop_back();
    }
}

void close_level(MDHTMLOUT* st, Local& L, uint32_t lv, bool& N, bool& P, const LINEREC* rec) {
    HTEXT o = md_target(st);
    switch (lv) {
    case MDL_LIST:
        close_item_paras(st, L);
        if (L.depth > 0) L.depth--;
        if (L.depth == 0 && (st->block_flags & 2)) {
            st->block_flags &= uint8_t(~2);
            return;
        }
        md_html_drop_br(o);
        if (L.depth >= 9) md_put(o, "</ul>");
        else put_id_tag(o, L.tag[L.depth] ? L.tag[L.depth] : ID_UL, true);
        return;
    case MDL_CODE:
    case MDL_FENCE:
        if (st->text->dockind == kScreenplay && lv == MDL_CODE) {
            md_put(o, "</p>");
        } else {
            switch (fence(st)) {
            case MDFK_MERMAID: md_put(o, "</div>"); break;
            case MDFK_PLANTUML:
                md_plantuml_block(o, st->diagram_start);
                md_put(o, "</div>");
                break;
            case MDFK_WAVEDROM: md_put(o, "</script>\n</div>"); break;
            default: md_put(o, "</code></pre>"); break;
            }
        }
        set_fence(st, 0);
        N = true;
        return;
    case MDL_FORMULA:
        st->block_flags &= uint8_t(~0x20);
        md_put(o, "</div>");
        return;
    case MDL_QUOTE: md_html_drop_br(o), md_put(o, "</blockquote>"); return;
    case MDL_DIV: md_html_drop_br(o), md_put(o, "</div>"); N = true; return;
    case MDL_INDENT:
        md_html_drop_br(o);
        md_put(o, "</tbody></table>");
        st->block_flags &= uint8_t(~0x40);
        return;
    case MDL_DEFINE:
        if (st->flags & 0x10) md_put(o, "</dd>");
        st->flags &= uint16_t(~0x10);
        md_put(o, "</dl>");
        if (st->dl_depth) st->dl_depth--;
        if (!st->dl_depth && has_content(rec) && md_subkind(rec) == 0) P = true;
        return;
    default: return;
    }
}

}  // namespace

// ---- Small output functions ----

void md_put(HTEXT t, const char* s) {
    if (t && s && *s) text_addstr(t, s);
}

HTEXT md_target(MDHTMLOUT* st) { return (st->block_flags & 2) && st->footnote_text ? st->footnote_text : st->out; }

int md_html_drop_br(HTEXT out) {
    if (!out) return 0;
    const int64_t cur = text_getcur(out);
    const int64_t from = cur > 80 ? cur - 80 : 0;
    const std::string s = text_range_string(out, from, cur);
    size_t ls = s.find_last_of('\n');
    if (ls == std::string::npos) {
        if (from > 0) return 0;
        ls = 0;
    } else {
        ls++;
    }
    const std::string head = s.substr(ls);
    bool ok = head.empty();
    if (!ok && head.compare(0, 12, "<a id=\"zavu-") == 0) {
        size_t i = 12;
        while (i < head.size() && head[i] >= '0' && head[i] <= '9') i++;
        ok = i > 12 && head.compare(i, std::string::npos, "\"></a>") == 0;
    }
    if (!ok || ls == 0) return 0;
    // The previous line without its break.
    size_t e = ls - 1;
    if (e > 0 && s[e - 1] == '\r') e--;
    if (e < 4 || s.compare(e - 4, 4, "<br>") != 0) return 0;
    const int64_t at = from + int64_t(e) - 4;
    text_setcur(out, at);
    text_delete(out, 4);
    text_setcur(out, cur - 4);
    return 1;
}

void md_div_open(MDHTMLOUT* st, const LINEREC* rec) {
    HTEXT o = st->out;
    md_put(o, "<div");
    if (rec) {
        const LineSpan sp = span_of(st->text, rec);
        const char* p = sp.start;
        while (p < sp.end && (*p == ' ' || *p == '\t' || *p == '>')) p++;
        int64_t n = 0;
        if (const char* c = md_div_class(p, &n); c && n > 0) {
            std::string cls(c, size_t(n));
            for (char& ch : cls)
                if (ch == '"') ch = '\'';
            md_put(o, (" class=\"" + cls + "\"").c_str());
        }
    }
    md_put(o, ">");
}

void md_table_align(MDHTMLOUT* st, const char* start, const char* end) {
    std::memset(st->col_align, 0, sizeof st->col_align);
    st->row_header = 0;
    int col = 0, val = 0;
    bool dash = false, first = true;
    for (const char* p = start; p < end; p++) {
        const char c = *p;
        if (c == ':') {
            if (!dash && val == 0) val = MDAL_LEFT;
            else if (val == MDAL_LEFT) val = MDAL_CENTER;
            else if (dash && val == 0) val = MDAL_RIGHT;
        } else if (c == '-') {
            dash = true;
        } else if (c == '*' && first) {
            st->row_header |= 1;
        } else if (c == '|') {
            if (col < 100) st->col_align[col] = val;
            col++;
            val = 0;
            dash = false;
            first = false;
        }
    }
    if (col < 100 && (dash || val)) st->col_align[col] = val;
}

char* md_plantuml_encode(const void* bytes, int64_t len) {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
    if (len < 0) len = 0;
    const uint64_t room = uint64_t(len) * 3 / 2 + 100;
    if (room > 0xFFFFFFFFu) return nullptr;
    char* out = static_cast<char*>(mem_new(uint32_t(room)));
    if (!out) return nullptr;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    size_t o = 0;
    for (int64_t i = 0; i < len; i += 3) {
        const unsigned b1 = b[i], b2 = i + 1 < len ? b[i + 1] : 0, b3 = i + 2 < len ? b[i + 2] : 0;
        out[o++] = alphabet[b1 >> 2];
        out[o++] = alphabet[((b1 & 3) << 4) | (b2 >> 4)];
        out[o++] = alphabet[((b2 & 0xF) << 2) | (b3 >> 6)];
        out[o++] = alphabet[b3 & 0x3F];
    }
    out[o] = 0;
    return out;
}

void md_plantuml_block(HTEXT out, int64_t from) {
    const int64_t cur = text_getcur(out);
    if (from < 0 || from > cur) return;
    const std::string src = text_range_string(out, from, cur);
    text_setcur(out, from);
    text_delete(out, cur - from);
    std::string lf;
    for (char c : src)
        if (c != '\r') lf += c;
    HTEXT u8 = code_encode(lf.data(), int64_t(lf.size()), CODE_UTF, 0);
    HTEXT z = deflate_new();
    HTEXT packed = u8 && z ? deflate_bytes(z, text_cstr(u8), text_len(u8)) : nullptr;
    if (packed) {
        if (char* enc = md_plantuml_encode(text_cstr(packed), text_len(packed))) {
            md_put(out, ("<img src=\"" + std::string(MD_DIAGRAM_HOST) + "/plantuml/png/" + enc + "\">\n").c_str());
            mem_free(enc);
        }
    }
    text_free(packed);
    text_free(z);
    text_free(u8);
}

const char* md_title_end(const char* title, const char* end) {
    for (const char* p = title; p && p + 1 < end; p++)
        if (p[0] == '{' && p[1] == '#' && md_directive_tail(p, end)) return p;
    return end;
}

const char* md_css_value_len(const char* p, int64_t* len) {
    if (!p) return *len = 0, nullptr;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '"') {
        const char* e = strchr(p + 1, '"');
        *len = e ? e - p - 1 : int64_t(strlen(p + 1));
        return p + 1;
    }
    const char* e = strchr(p, ';');
    *len = e ? e - p : 0;
    return p;
}

HTEXT md_new_page() {
    HTEXT t = text_newdoc();
    if (t) text_setsizes(t, 1u << 16, 1u << 22);
    return t;
}

void md_out_free(MDHTMLOUT* st) {
    for (HTEXT* t : {&st->common_header, &st->upload_folder, &st->menu, &st->footnote_text, &st->footnote_refs,
                     &st->toc_list}) {
        text_free(*t);
        *t = nullptr;
    }
}

// ---- The renderer ----

HTEXT md_to_html(HVIEW v, uint32_t flags, HTEXT result) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    MDHTMLOUT* st = new MDHTMLOUT{};
    st->view = v;
    st->text = t;
    st->mode = uint8_t((flags >> MDH_MODE_SHIFT) & 3);
    if (t->mddialect == 1) st->mode |= 8;
    if (flags & MDH_EMBED_CSS) st->flags |= 0x400;
    const int32_t mdopts = style_type_int(t, KEY_MDOPTS);
    if (mdopts & 0x400) st->flags |= 0x80;
    st->caret_line = int(text_linenum(t, text_getcur(t)));
    st->out = md_new_page();
    if (!st->out) {
        delete st;
        return nullptr;
    }
    if (const char* fn = tobj_getstr(t, TP_NAME); fn && *fn) {
        HTEXT name = text_newstr(fn);
        char* ext = style_type_str(t, KEY_PAGE_EXT);
        path_add_ext(name, ext && *ext ? ext : ".html");
        mem_free(ext);
        tobj_setstr(st->out, TP_NAME, text_cstr(name));
        text_free(name);
    }
    const bool dialect1 = st->mode & 8;
    const int mode = st->mode & 3;
    int64_t i = 1;
    int done = 0;
    bool coloured = false;  // the view has been laid out and coloured for the fences
    const int64_t nlines = text_linecount(t);
    while (!done) {
        Local L;
        bool headless_first = false;
        text_free(st->toc_list);
        st->toc_list = text_new();
        bool page_ended = false;
        for (;; i++) {
            LINEREC* rec = i <= nlines ? md_line_attrs(t, i) : nullptr;
            HTEXT o = md_target(st);
            if (mode == 1 && fence(st) <= MDFK_PRECOLOR)
                md_put(st->out, ("<a id=\"zavu-" + std::to_string(i) + "\"></a>").c_str());
            if (i == st->caret_line + 1) st->caret_page = st->page_count;
            if (rec) {
                const uint32_t bc = md_block_code(rec);
                if ((bc >> 24) == 0xFE || bc == MD_HTMLLAST) {
                    const LineSpan sp = span_of(t, rec);
                    text_addbytes(o, sp.start, sp.end - sp.start);
                    md_put(o, "\n");
                    if (bc == MD_HTMLLAST) L.prev = -1;
                    continue;
                }
                if (md_remark_state(t, i, rec)) continue;
                rec = md_line_attrs(t, i);  // classifying ahead may have moved the table
            }
            const uint32_t bc = rec ? md_block_code(rec) : 0;
            const uint32_t lf = rec ? md_line_flags(rec) : 0;
            const uint32_t lc = rec ? md_line_code(rec) : 0;
            const uint32_t C = bc & 0xF;
            // Inside a fence a marker is code: no item or note starts there. The code block of the
            // lines before is still open here when this line leaves it.
            const bool incode = fence(st) && (md_code_has(bc, MDL_CODE) || md_code_has(bc, MDL_FENCE));
            const int listkind = rec && !incode ? int(md_list_kind(rec)) : 0;
            const bool content = has_content(rec);
            const char* ls = nullptr;
            const uint32_t* attrs = nullptr;
            LineSpan sp{nullptr, nullptr};
            if (rec) {
                sp = span_of(t, rec);
                ls = md_para_attrs(t, sp.start, &attrs);
                rec = md_line_attrs(t, i);  // the table may have moved
            }
            // A run of "=" under no heading text is text: it must not vanish.
            bool stray = false;
            if (rec && md_subkind(rec) == MDS_EQUALS && md_code_has(bc, MDL_SPECIAL) && !incode) {
                stray = i == 1 || !heading_text(md_line_attrs(t, i - 1));
                rec = md_line_attrs(t, i);
            }
            // HTML has no heading below the sixth level: a deeper one is a line of text.
            const bool deep = rec && md_subkind(rec) >= 7 && md_subkind(rec) <= 9 && md_code_has(bc, MDL_SPECIAL) && !incode;
            if (deep) stray = true;
            // In the plain dialect a definition neither interrupts a paragraph nor lacks its address.
            if (rec && dialect1 && md_subkind(rec) == MDS_REFDEF && md_code_has(bc, MDL_SPECIAL) && !incode) {
                stray = !definition_line(sp.start, sp.end);
                if (!stray && i > 1) {
                    const LINEREC* pr = md_line_attrs(t, i - 1);
                    stray = has_content(pr) && md_block_code(pr) == MD_PLAIN;
                }
                rec = md_line_attrs(t, i);
            }
            // 5. Paragraph decision.
            bool P = false, N = lf & MDF_NOBR;
            if (rec && (content || stray) && (C != 4 || stray) && C != 1 && C != 6 && C != 7 && C != 9 &&
                (C != 3 || ((st->block_flags & 2) && bc == 3))) {
                if (!(st->flags & 0x10)) {
                    if (C == 10) N = true;
                    else P = true;
                } else if (st->flags & 0x20) {
                    if (st->para_open) md_html_drop_br(o), md_put(o, "</p>"), st->para_open = 0;
                    P = true;
                }
            }
            if (rec && !content && (st->flags & 0x40)) st->flags |= 0x20;
            if (st->para_open && !P) {
                md_html_drop_br(o);
                md_put(o, "</p>");
                st->para_open = 0;
            }
            // 6. Footnote definitions and list looseness.
            bool loose = false;
            const bool note_starts = listkind == 3 && !(st->block_flags & 2);
            if (listkind == 3) {
                st->block_flags |= 2;
                if (!st->footnote_text) st->footnote_text = text_new();
                P = true;
            } else if (listkind == 1 || listkind == 2) {
                loose = lf & 0x8000;
                for (int64_t j = i + 1; j <= nlines && !loose; j++) {
                    LINEREC* r = md_line_attrs(t, j);
                    if (!r) break;
                    const uint32_t b = md_block_code(r);
                    if (b == bc && md_list_kind(r)) break;
                    if (md_code_levels(b) < md_code_levels(bc)) break;
                    if (!has_content(r) && (b & 0xF) == 3 && j + 1 <= nlines) {
                        LINEREC* nx = md_line_attrs(t, j + 1);
                        if (nx && md_block_code(nx) == bc && md_list_kind(nx)) {
                            loose = true;
                            md_set_line_flags(nx, md_line_flags(nx) | 0x8000);
                        }
                        break;
                    }
                }
                rec = md_line_attrs(t, i);
            }
            o = md_target(st);
            // 7. Block transition.
            const int sub = rec ? int(md_subkind(rec)) : 0;
            const bool divline = rec && ((lf & MDF_DIV) >> MDF_DIV_SHIFT) == 1;
            int L4 = -1;  // the heading level when level 4 opens
            if (rec && int64_t(bc) == L.prev && !md_code_has(bc, MDL_SPECIAL)) {
                if (sub == MDS_BREAK) md_html_drop_br(o), md_put(o, "<hr>");
                if (divline && md_code_has(bc, MDL_DIV)) md_put(o, "</div>"), md_div_open(st, rec);
            } else {
                const std::vector<uint32_t> pv = L.prev < 0 ? std::vector<uint32_t>{} : levels_of(uint32_t(L.prev));
                const std::vector<uint32_t> cv = rec ? levels_of(bc) : std::vector<uint32_t>{};
                size_t k = 0;
                while (k < pv.size() && k < cv.size() && pv[k] == cv[k] && cv[k] != MDL_SPECIAL &&
                       !(cv[k] == MDL_DIV && divline))
                    k++;
                // The blocks a note ends close in the body, not in the note.
                if (note_starts) st->block_flags &= uint8_t(~2);
                for (size_t m = pv.size(); m-- > k;) {
                    bool Pn = P;
                    close_level(st, L, pv[m], N, Pn, rec);
                    P = Pn;
                }
                if (note_starts) st->block_flags |= 2;
                o = md_target(st);
                if (!rec) {
                    st->page_flags |= 4;
                    break;
                }
                for (size_t m = k; m < cv.size(); m++) {
                    const uint32_t lv = cv[m];
                    o = md_target(st);
                    switch (lv) {
                    case MDL_LIST:
                        if ((st->block_flags & 2) && L.depth == 0) {
                            L.tag[0] = ID_OL;
                        } else if (L.depth > 9) {
                            md_html_drop_br(o), md_put(o, "<ul>");
                        } else {
                            L.tag[L.depth] = listkind == 2 ? ID_OL : ID_UL;
                            md_html_drop_br(o);
                            const long n = listkind == 2 && m + 1 == cv.size()
                                               ? item_number(sp.start, sp.start + md_content_offset(rec))
                                               : -1;
                            if (n >= 0 && n != 1) md_put(o, ("<ol start=\"" + std::to_string(n) + "\">").c_str());
                            else put_id_tag(o, L.tag[L.depth], false);
                        }
                        L.depth++;
                        break;
                    case MDL_CODE:
                    case MDL_FENCE:
                        if (t->dockind == kScreenplay && lv == MDL_CODE) {
                            md_put(o, "<p class=\"serif\">");
                            break;
                        }
                        if (lv == MDL_FENCE) {
                            const uint32_t fk = md_fence_kind(t, rec);
                            if (fk == FENCE_MERMAID) {
                                md_put(o, "<div class=\"mermaid\">\n"), set_fence(st, MDFK_MERMAID), st->flags |= 0x100;
                                break;
                            }
                            if (fk == FENCE_PLANTUML) {
                                md_put(o, "<div class=\"plantuml\">\n"), set_fence(st, MDFK_PLANTUML);
                                st->diagram_start = text_getcur(o);
                                break;
                            }
                            if (fk == FENCE_WAVEDROM) {
                                md_put(o, "<div class=\"WaveDrom\">\n<script type=\"WaveDrom\">\n");
                                set_fence(st, MDFK_WAVEDROM), st->flags |= 0x200;
                                break;
                            }
                        }
                        md_html_drop_br(o);
                        md_put(o, "<pre><code>");  // a line break straight after "<pre>" would be dropped
                        set_fence(st, lv == MDL_FENCE && colour_view(st->view, coloured) ? MDFK_PRECOLOR : MDFK_PRE);
                        break;
                    case MDL_FORMULA:
                        st->block_flags |= 0x20;
                        md_html_drop_br(o), md_put(o, "<div class=\"formula\">");
                        break;
                    case MDL_QUOTE:
                        if (st->para_open) md_html_drop_br(o), md_put(o, "</p>"), st->para_open = 0;
                        md_html_drop_br(o), md_put(o, "<blockquote>");
                        break;
                    case MDL_DIV: md_div_open(st, rec); break;
                    case MDL_INDENT: {
                        md_html_drop_br(o);
                        md_put(o, "<table class=\"markdown\">");
                        st->block_flags |= 0x40;
                        set_head_state(st, 1);
                        headless_first = false;
                        if (t->mddialect == 2) {
                            bool blankrow = true;
                            for (const char* q = sp.start; q < sp.end && blankrow;) {
                                const unsigned char c = static_cast<unsigned char>(*q);
                                if (c == ' ' || c == '|' || c == '\t') q++;
                                else if (c == 0x81 && q + 1 < sp.end && static_cast<unsigned char>(q[1]) == 0x40) q += 2;
                                else blankrow = false;
                            }
                            if (blankrow) set_head_state(st, 2);
                        }
                        if (head_state(st) == 1) md_put(o, "<thead>");
                        if (LINEREC* d = md_line_attrs(t, i + 1)) {
                            const LineSpan ds = span_of(t, d);
                            md_table_align(st, ds.start, ds.end);
                        }
                        rec = md_line_attrs(t, i);
                        break;
                    }
                    case MDL_DEFINE:
                        md_html_drop_br(o), md_put(o, "<dl>");
                        st->dl_depth++;
                        break;
                    case MDL_SPECIAL: {
                        int lev = sub;
                        if (sub == MDS_DASHES && (dialect1 || i > 1)) {
                            // In the plain dialect a run of "-" under anything but heading text (an
                            // item, the first line) is a rule.
                            LINEREC* pr = i > 1 ? md_line_attrs(t, i - 1) : nullptr;
                            if (dialect1 ? !heading_text(pr) : !has_content(pr)) lev = MDS_BREAK;
                            rec = md_line_attrs(t, i);
                        }
                        if (lev == 0) {
                            LINEREC* nx = md_line_attrs(t, i + 1);
                            const int ns = nx ? int(md_subkind(nx)) : 0;
                            if (ns == MDS_EQUALS) lev = 1;
                            else if (ns == MDS_DASHES && content) lev = 2;
                            rec = md_line_attrs(t, i);
                        }
                        if (stray) {
                            L4 = 0;
                        } else if (lev == MDS_REFDEF) {
                            md_directive(st, sp.start);
                        } else if (lev == MDS_BREAK) {
                            md_html_drop_br(o), md_put(o, "<hr>");
                        } else if (lev >= 1 && lev <= 9) {
                            L4 = lev;
                            const bool split = lev == st->split_level && st->page_count + 1 < MDHTML_PAGES;
                            if ((st->site_flags & 1) && lev == 2) {
                                md_put(o, "<h2 class=\"blog-title\">");
                            } else if (!split) {
                                const char* ts = sp.start + md_content_offset(rec);
                                const char* te = md_title_end(ts, sp.end);
                                std::string line = std::to_string(lev) + "\t" + std::string(ts, size_t(te - ts)) + "\n";
                                text_gotoend(st->toc_list);
                                text_addstr(st->toc_list, line.c_str());
                                md_html_drop_br(o);
                                md_toc_anchor(st, lev, 1);
                                md_put(o, ("<h" + std::to_string(lev) + ">").c_str());
                            }
                        } else {
                            L4 = 0;  // an underline, a table rule or another marker line: nothing shows
                        }
                        if (L4 < 0) L4 = 0;
                        break;
                    }
                    default: break;
                    }
                }
            }
            if (!rec) {
                st->page_flags |= 4;
                break;
            }
            if (L4 < 0 && md_code_has(bc, MDL_SPECIAL)) L4 = 0;
            L.prev = bc;
            o = md_target(st);
            // 8. Definition lists.
            bool term = false;
            if (md_code_has(bc, MDL_DEFINE)) {
                if (lc == MD_PLAIN) {
                    term = true;
                    P = false;
                    if (st->flags & 0x10) md_put(o, "</dd>"), st->flags &= uint16_t(~0x10);
                    st->flags &= uint16_t(~0x20);
                    st->flags |= 0x40;
                } else if (lc == MDL_DEFINE) {
                    if (st->flags & 0x10) md_put(o, "</dd>");
                    md_html_drop_br(o), md_put(o, "<dd>");
                    st->flags |= 0x10;
                    st->flags &= uint16_t(~0x40);
                    P = st->flags & 0x20;
                }
            }
            // 9. Item start.
            if (listkind >= 1 && listkind <= 3) {
                close_item_paras(st, L);
                if (listkind == 3) {
                    text_gotoend(st->footnote_text);
                    const char* q = sp.start;
                    while (q < sp.end && (*q == ' ' || *q == '\t')) q++;
                    const char* ce = sp.start + md_content_offset(rec);
                    if (ce > q) text_addbytes(st->footnote_text, q, ce - q);
                    md_put(st->footnote_text, "\n");
                } else {
                    md_html_drop_br(o), md_put(o, "<li>");
                    if (loose) {
                        md_set_line_flags(rec, md_line_flags(rec) & ~0x8000u);
                        if (L.item_paras.size() < 10) L.item_paras.push_back(L.depth);
                        md_put(o, "<p>");
                    }
                }
            }
            o = md_target(st);
            // 10. Paragraph.
            if (P && !st->para_open) md_put(o, "<p>");
            st->para_open = P;
            // 12. Content.
            const int fk = fence(st);
            if (st->block_flags & 0x20) {
                HTEXT f = nullptr;
                if (md_formula_line(t, i, rec, &f) == 1 && f) {
                    char* src = rec_getdup(f, 22781148);
                    char* img = rec_getdup(f, 27876);
                    if (st->flags & 0x80) md_put(o, ("\\(" + std::string(src ? src : "") + "\\)").c_str());
                    else md_put(o, ("<img src=\"" + std::string(img ? img : "") + "\" class=\"formula\">").c_str());
                    md_put(o, "<br>\n");
                    std::free(src);
                    std::free(img);
                }
                text_free(f);
                rec = md_line_attrs(t, i);
                continue;
            }
            if ((st->block_flags & 0x40) && sub == MDS_TABLERULE) {
                if (head_state(st) == 1) md_put(o, "</thead>");
                if (head_state(st) != 0) md_put(o, "<tbody>\n");
                set_head_state(st, 0);
                continue;
            }
            if (fk && lc == MDL_FENCE) continue;  // the fence line itself
            if ((st->block_flags & 0x40) && head_state(st) == 2) {
                if (!headless_first) {
                    headless_first = true;  // the blank first row is not written
                    continue;
                }
                set_head_state(st, 0);  // a table without a rule row: the rows are its body
                md_put(o, "<tbody>\n");
            }
            if (L4 == 0 && md_code_has(bc, MDL_SPECIAL) && !(sub >= 1 && sub <= 9) &&
                !(sub == 0 && content) && !stray) {
                continue;  // directives, rules and underlines
            }
            if (term) md_put(o, "<dt>");
            if (L4 >= 1 && L4 == st->split_level && st->page_count + 1 < MDHTML_PAGES) {
                const char* ts = sp.start + md_content_offset(rec);
                const char* te = md_title_end(ts, sp.end);
                if (md_page_split(st, st->out, ts, te - ts)) {
                    i++;
                    page_ended = true;
                    break;
                }
                continue;
            }
            if (fk == MDFK_PRECOLOR) {
                put_coloured_line(st->view, o, int64_t(rec->start), sp.end - sp.start);
                md_put(o, "\n");
                continue;
            }
            if (fk >= 1 && fk <= 5) {
                const char* q = sp.start;
                if (fk == MDFK_PRE && C == MDL_CODE) {
                    // Indented code starts after the markers of the blocks around it and its indent.
                    if (const int off = md_content_offset(rec); off > 0 && off <= sp.end - sp.start) q += off;
                    else if (q < sp.end && *q == '\t') q++;
                    else
                        for (int n = 0; n < 4 && q < sp.end && *q == ' '; n++) q++;
                }
                if (fk <= MDFK_PRECOLOR) {
                    std::string esc;
                    for (; q < sp.end; q++) {
                        if (*q == '&') esc += "&amp;";
                        else if (*q == '<') esc += "&lt;";
                        else if (*q == '>') esc += "&gt;";
                        else esc += *q;
                    }
                    text_addbytes(o, esc.data(), int64_t(esc.size()));
                } else {
                    text_addbytes(o, q, sp.end - q);
                }
                md_put(o, "\n");
                continue;
            }
            if (!content && !stray) {  // a blank line carries nothing into the page
                // An empty heading still closes, or the page's next lines would be its title.
                if (L4 >= 1 && L4 <= 9 && !(st->block_flags & 0x40))
                    md_put(o, ("</h" + std::to_string(L4) + ">\n").c_str());
                continue;
            }
            const char* cs = sp.start + md_content_offset(rec);
            if (stray)  // the offset stands after the run (and the blanks after the marks)
                while (cs > sp.start && (cs[-1] == '=' || (deep && (cs[-1] == '#' || cs[-1] == ' ' || cs[-1] == '\t')))) cs--;
            if (!(st->block_flags & 0x40))
                while (cs < sp.end && (*cs == ' ' || *cs == '\t')) cs++;
            if (!ls) ls = sp.start;
            const int shows = md_inline_html(st, cs, ls, sp.end);
            rec = md_line_attrs(t, i);
            o = md_target(st);
            if (!(st->block_flags & 0x40)) {
                if (term) {
                    md_put(o, "</dt>");
                } else if (L4 >= 1 && L4 <= 9) {
                    md_put(o, ("</h" + std::to_string(L4) + ">").c_str());
                } else if (st->block_flags & 2) {
                    md_put(o, "</p>");
                    st->para_open = 0;
                } else if (!fk && shows && !N) {
                    md_put(o, "<br>");
                }
            } else if (head_state(st) != 2) {
                md_put(o, "<tr>");
            }
            if (!(lf & MDF_NOBR)) md_put(o, "\n");
            (void)attrs;
        }
        HTEXT next = md_page_end(st, st->out, int(i), result, &done);
        st->out = next;
        (void)page_ended;
    }
    HTEXT page = md_pages_finish(st, st->out, result);
    if (result && (st->mode & 3)) rec_setint(result, MDR_LEFT_ALONE, (st->mode & 4) ? 1 : 0);
    if (st->flags & 4) {
        text_free(page);
        page = nullptr;
    }
    md_out_free(st);
    delete st;
    return page;
}
