// Style records for a view that draws with a style sheet: the page record, the record of the
// current paragraph with the space its nested elements take on every side and the items that
// draw their fills, borders, markers and rules, and the record of an inline span. Markdown
// lines take their element nesting from their block codes; tagged lines from their line heads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "draw/drawcss.h"
#include "draw/drawstate.h"
#include "host/gdi.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "markdown/mdblock.h"
#include "markup/styleview.h"
#include "markup/heading.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/lineindent.h"

namespace {

constexpr uint32_t LC_BLANK = MD_BLANK;
constexpr uint32_t ID_SPAN = 907250, ID_DIV = 5530;

int32_t base_size(HVIEW v) {
    if (!v->lineheight) return 16;
    return int32_t(int64_t(v->lineheight) * 100 / (v->zoom ? v->zoom : 100));
}

// A cleared record that starts from the view's own colours.
void start_record(HVIEW v, HEADSTYLE* hs) {
    memset(hs, 0, sizeof *hs);
    hs->basesize = base_size(v);
    hs->textcolor = v->textfg;
    hs->bgcolor = v->textbg;
    hs->fillcolor = v->textbg;
    hs->bordercolor = v->textbg;
}

std::string idname(uint32_t id) { return css_idname(id); }

// The level codes of a block code word, outermost first.
std::vector<uint32_t> levels(uint32_t w) {
    std::vector<uint32_t> out;
    const int n = md_code_levels(w);
    for (int i = n - 1; i >= 0; --i) out.push_back(w >> (4 * i) & 0xF);
    return out;
}

bool is_html_block(uint32_t b) { return (b & 0xFF000000u) == MD_HTMLLINE || b == MD_HTMLLAST; }
bool has_content(const LINEREC* r) { return r && !(md_line_flags(r) & MDF_NOCONTENT); }
bool is_blank(const LINEREC* r) { return r && md_line_code(r) == LC_BLANK; }
bool is_marker(const LINEREC* r) { return r && md_list_kind(r) != 0; }

// The heading level of a code-4 line: its own, or that of the underline of the next line.
int heading_level(const LINEREC* rec, const LINEREC* next) {
    const uint32_t sub = md_subkind(rec);
    if (sub >= 1 && sub <= 6) return int(sub);
    if (sub != 0 || !next) return 0;
    if (md_subkind(next) == MDS_EQUALS) return 1;
    return md_subkind(next) == MDS_DASHES && has_content(rec) ? 2 : 0;
}

// A list item keeps its marker when the sheet names no rule for it: empty declarations.
HTEXT with_marker(HTEXT decls, int marker) { return decls || !marker ? decls : text_new(); }

// The Markdown walk over one line.
struct Walk {
    HVIEW v;
    HTEXT t;
    CSSPARA* para;
    int64_t n;
    LINEREC* rec;
    LINEREC* prev;
    LINEREC* next;

    LINEREC* line(int64_t k) const { return k >= 1 ? md_line_attrs(t, k) : nullptr; }

    void apply(const char* name, int marker, int top, int bottom, bool inner, const LINEREC* lr, const char* cls = nullptr) {
        HTEXT d = with_marker(css_element_rules(v, name), marker);
        if (cls && *cls) {
            const std::string sub = std::string("div.") + cls;
            HTEXT more = css_selector_rules(v, sub.c_str());
            if (more) {
                if (!d) d = more;
                else {
                    text_gotoend(d);
                    text_addtext(d, more);
                    text_free(more);
                }
            }
        }
        css_apply_element(v, &para->hs, d, marker, top, bottom, inner ? CSSE_INNER : 0, lr);
        text_free(d);
    }

    // The marker kind of the item at list depth j that line k belongs to.
    int marker_kind(int64_t k, int j) const {
        for (int64_t i = k - 1; i >= 1; --i) {
            LINEREC* r = line(i);
            if (!r || is_blank(r)) break;
            if (is_marker(r) && md_list_depth(md_block_code(r)) == j) return int(md_list_kind(r));
        }
        return 0;
    }
    int64_t marker_line(int64_t k, int j) const {
        for (int64_t i = k; i >= 1; --i) {
            LINEREC* r = line(i);
            if (!r) break;
            if (is_marker(r) && md_list_depth(md_block_code(r)) == j) return i;
            if (md_list_depth(md_block_code(r)) < j && !is_blank(r)) break;
        }
        return 0;
    }
    bool blank_at(int64_t k, int j) const {
        LINEREC* r = line(k);
        return r && is_blank(r) && md_list_depth(md_block_code(r)) == j;
    }
    // A blank line at depth j comes before the next marker line at depth j (the list still
    // going on after it).
    bool blank_ahead(int j) const {
        bool blank = false;
        for (int64_t i = n + 1;; ++i) {
            LINEREC* r = line(i);
            if (!r) return false;
            if (is_blank(r)) {
                if (md_list_depth(md_block_code(r)) == j) blank = true;
                continue;
            }
            const int d = md_list_depth(md_block_code(r));
            if (d < j) return false;
            if (d == j && is_marker(r)) return blank;
        }
    }

    void run() {
        const uint32_t b = md_block_code(rec);
        const uint32_t flags = md_line_flags(rec);
        const std::vector<uint32_t> lv = levels(b);
        const std::vector<uint32_t> pv = prev ? levels(md_block_code(prev)) : std::vector<uint32_t>();
        const std::vector<uint32_t> nv = next ? levels(md_block_code(next)) : std::vector<uint32_t>();
        size_t pi = 0, ni = 0;
        bool pdiv = false, ndiv = false;  // an element that starts (ends) here: all inside it too
        int depth = 0;
        for (size_t i = 0; i < lv.size(); ++i) {
            const uint32_t code = lv[i];
            const bool innermost = i + 1 == lv.size();
            bool starts = true, ends = true;
            if (!pdiv && pi < pv.size() && pv[pi] == code) {
                starts = false;
                ++pi;
            } else {
                pdiv = true;
            }
            if (!ndiv && ni < nv.size() && nv[ni] == code) {
                ends = false;
                ++ni;
            } else {
                ndiv = true;
            }
            const int top = starts ? 1 : 0, bottom = ends ? 1 : 0;
            switch (code) {
            case MDL_LIST: {
                const int j = ++depth;
                const bool markerline = innermost && md_list_kind(rec) != 0;
                const int kind = markerline ? int(md_list_kind(rec)) : marker_kind(n, j);
                bool loose = false;
                if (markerline) loose = blank_at(n - 1, j);
                else if (innermost) {
                    const int64_t m = marker_line(n, j);
                    loose = is_blank(rec) || (m > 1 && blank_at(m - 1, j));
                }
                if (!loose && innermost) loose = blank_ahead(j);
                apply(kind == 2 ? "ol" : "ul", 0, top, bottom, false, nullptr);
                bool nextmatched = next && is_marker(next) && ni == nv.size() && !ndiv;
                const int libottom = ends || !next || nextmatched ? 1 : 0;
                apply("li", markerline ? kind : 0, markerline ? 1 : 0, libottom, innermost && !loose, rec);
                if (loose) apply("p", 0, markerline ? 1 : 0, libottom, innermost, rec);
                break;
            }
            case MDL_SPECIAL: {
                const uint32_t sub = md_subkind(rec);
                const int level = heading_level(rec, next);
                if (level) apply(("h" + std::to_string(level)).c_str(), 0, 1, 1, true, rec);
                // A dash line that underlines no paragraph is a break too (as the HTML output reads it).
                if (sub == MDS_BREAK || (sub == MDS_DASHES && !has_content(prev))) {
                    STYLEBOX rule{};
                    rule.kind = SBK_RULE;
                    rule.side = SBS_RULE;
                    rule.flags = SBF_EDGE;
                    css_add_item(para, &rule);
                }
                break;
            }
            case MDL_DEFINE: {
                apply("dl", 0, top, bottom, false, nullptr);
                if (is_blank(rec)) break;
                if (md_line_code(rec) == MD_PLAIN) {
                    apply("dt", 0, 1, 1, innermost, rec);
                    break;
                }
                const uint32_t nc = next ? md_line_code(next) : 0;
                const int dtop = md_line_code(rec) == MDL_DEFINE ? 1 : 0;
                const int dbottom = ends || !next || nc == MD_PLAIN || nc == LC_BLANK || nc == MDL_DEFINE ? 1 : 0;
                bool loose = false;
                for (int64_t k = n + 1;; ++k) {
                    LINEREC* r = line(k);
                    if (!r) break;
                    const uint32_t c = md_line_code(r);
                    if (c == MD_PLAIN) break;
                    if (c == LC_BLANK) {
                        const std::vector<uint32_t> bl = levels(md_block_code(r));
                        loose = !bl.empty() && bl.back() == MDL_DEFINE;
                        break;
                    }
                }
                apply("dd", 0, dtop, dbottom, innermost && !loose, rec);
                if (loose) {
                    const int pbottom = dbottom || !next || md_block_code(next) != b ? 1 : 0;
                    apply("p", 0, dtop, pbottom, innermost, rec);
                }
                break;
            }
            case MD_PLAIN: {
                const int ptop = starts ? 1 : prev && !has_content(prev) ? 2 : 0;
                const int pbottom = ends ? 1 : next && !has_content(next) ? 2 : 0;
                apply("p", 0, prev ? ptop : 1, next ? pbottom : 1, innermost, rec);
                break;
            }
            case MDL_QUOTE:
            case MDL_DIV: {
                const char* name = code == MDL_QUOTE ? "blockquote" : "div";
                std::string cls;
                int ctop = top, cbottom = bottom;
                if (code == MDL_DIV) {
                    cls = div_class();
                    if (next && (md_line_flags(next) & MDF_DIV) >> MDF_DIV_SHIFT == 1) cbottom = 1;
                    if ((flags & MDF_DIV) >> MDF_DIV_SHIFT == 1) ctop = 1;
                }
                if (innermost && has_content(rec)) {
                    apply(name, 0, ctop, cbottom, false, nullptr, cls.c_str());
                    const int ptop = prev && !has_content(prev) ? 2 : !prev || md_block_code(prev) != b ? 1 : 0;
                    const int pbottom = next && !has_content(next) ? 2 : !next || md_block_code(next) != b ? 1 : 0;
                    apply("p", 0, ptop, pbottom, true, rec);
                } else {
                    apply(name, 0, ctop, cbottom, innermost, rec, cls.c_str());
                }
                break;
            }
            case MDL_CODE:
            case MDL_FENCE: apply("pre", 0, top, bottom, innermost, rec); break;
            case MDL_INDENT:
                para->hs.flags |= HSF_TABLEROW;
                apply("table", 0, top, bottom, innermost, rec);
                break;
            default: break;
            }
        }
    }

    // The class of the container this line is in: the name on its opening line.
    std::string div_class() const {
        for (int64_t k = n; k >= 1; --k) {
            LINEREC* r = line(k);
            if (!r) break;
            if ((md_line_flags(r) & MDF_DIV) >> MDF_DIV_SHIFT != 1) continue;
            const std::string s = text_range_string(t, r->start, linerec_end(r));
            int64_t len = 0;
            const char* c = md_div_class(s.c_str(), &len);
            return c ? std::string(c, size_t(std::max<int64_t>(len, 0))) : std::string();
        }
        return std::string();
    }
};

// ---- Tagged texts ----

// The line heads of a tagged-text line as the cache keeps them; its two positions in pos (-1 none).
void analyse_line(HVIEW v, LINEREC* lr, LINEHEAD* lh, int64_t pos[2]) {
    memset(lh, 0, sizeof *lh);
    pos[0] = pos[1] = -1;
    HTEXT t = v->text;
    const std::string s = text_range_string(t, lr->start, linerec_end(lr));
    size_t tabs = 0;
    while (tabs < s.size() && s[tabs] == '\t') ++tabs;
    lh->indent = uint8_t(std::min<size_t>(tabs, 255));
    bool blank = true;
    for (size_t i = tabs; i < s.size(); ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') {
            blank = false;
            break;
        }
    if (blank) lh->flags |= LHF_EMPTY;
    lh->heading = uint8_t(outline_heading_level(t, text_physpos(t, lr->start), nullptr));
    DRAWSTATE ds{};
    const char* p = text_posptr(t, lr->start);
    if (p && layout_line_indent(v, p, &ds)) lh->flags |= LHF_TABLE;
    if (ds.listhead) {
        lh->extra = uint8_t(std::min(ds.listlen, 255));
        lh->levels = uint8_t(std::max<int>(1, std::min<int>(tabs + 1, 15)));
        const size_t k = tabs;
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') lh->flags |= LHF_NUMBERED;
    }
    if (ds.item) lh->flags |= uint8_t(1 << 2);  // a term line of a definition list
    if (ds.infence) lh->flags |= LHF_FENCED;
    if (!lh->heading && !(lh->flags & (LHF_TABLE | LHF_DEFPART)) && !lh->levels) {
        lh->pstyle = uint32_t(para_style_of_line(v, p, &ds));
        pos[0] = ds.md_pos[0];
        pos[1] = ds.md_pos[1];
    }
    lh->flags |= LHF_VALID;
}

void linehead_to_state(const LINEHEAD& lh, DRAWSTATE* ds) {
    ds->indent_depth = lh.indent;
    ds->heading_level = lh.heading;
    ds->list_level = lh.levels & 0xF;
    ds->list_level2 = lh.levels >> 4;
    ds->def_part = (lh.flags & LHF_DEFPART) >> 2;
    ds->table_row = (lh.flags & LHF_TABLE) ? 1 : 0;
    ds->numbered = (lh.flags & LHF_NUMBERED) ? 1 : 0;
    ds->empty_line = (lh.flags & LHF_EMPTY) ? 1 : 0;
    ds->fenced = (lh.flags & LHF_FENCED) ? 1 : 0;
    ds->md_byte = lh.extra;
    ds->para_style = int32_t(lh.pstyle);
}

std::string para_class(uint32_t style) {
    return idname(ID_DIV) + "." + idname(style == 7 ? 971397479u : 20799u + style);
}

struct TaggedWalk {
    HVIEW v;
    CSSPARA* para;
    uint32_t flags;

    void apply(const std::string& name, int marker, int top, int bottom, bool inner, const LINEREC* lr) {
        HTEXT d = with_marker(css_selector_rules(v, name.c_str()), marker);
        css_apply_element(v, &para->hs, d, marker, top, bottom, inner ? CSSE_INNER : 0, lr);
        text_free(d);
    }

    // The innermost element of a line head; its edges given.
    void innermost(const DRAWSTATE& s, int top, int bottom, const LINEREC* lr) {
        if (s.heading_level >= 1 && s.heading_level <= 6)
            apply("h" + std::to_string(s.heading_level), 0, top, bottom, true, lr);
        else if (s.def_part)
            apply((flags & (CSSP_FIRSTROW | CSSP_TERM)) ? "dt" : "dd", 0, top, bottom, true, lr);
        else if (s.table_row)
            apply("table", 0, top, bottom, false, lr);
        else if (s.list_level)
            apply("li", s.numbered ? 2 : 1, top, bottom, true, lr);
        else if (s.para_style)
            apply(para_class(uint32_t(s.para_style)), 0, top, bottom, true, lr);
        else
            apply("p", 0, top, bottom, true, lr);
    }

    void run(LINEREC* lr, DRAWSTATE* ds) {
        if (!ds) return;
        if (ds->empty_line) {
            if (v->paramode == 2) para->hs.flags |= HSF_PLAIN;
            return;
        }
        if (v->cssdraw & CSSD_EXPLICIT) {
            innermost(*ds, 1, 1, lr);
            return;
        }
        HTEXT t = v->text;
        DRAWSTATE ps{}, ns{};
        LINEREC* pr = text_prev_linerec(t, lr);
        LINEREC* nr = text_next_linerec(t, lr);
        if (!nr) nr = text_linerec(t, text_linerec_index(t, lr) + 1, 1);
        if (pr) linehead_cached(v, pr, &ps);
        if (nr) linehead_cached(v, nr, &ns);
        if (!ds->fenced)
            for (int i = 1; i <= ds->indent_depth; ++i)
                apply("blockquote", 0, !pr || ps.indent_depth < i ? 1 : 0, !nr || ns.indent_depth < i ? 1 : 0, true, lr);
        const bool first = flags & CSSP_FIRSTROW;
        if (ds->heading_level >= 1 && ds->heading_level <= 6) {
            innermost(*ds, 1, 1, lr);
        } else if (ds->def_part) {
            apply("dl", 0, first && (!pr || !ps.def_part) ? 1 : 0, !first && (!nr || !ns.def_part) ? 1 : 0, false, nullptr);
            innermost(*ds, 1, 1, lr);
        } else if (ds->table_row) {
            apply("table", 0, !pr || !ps.table_row ? 1 : 0, !nr || !ns.table_row ? 1 : 0, false, lr);
        } else if (ds->list_level) {
            auto differs = [&](const DRAWSTATE& o, bool has) { return !has || o.list_level != ds->list_level || o.numbered != ds->numbered; };
            apply(ds->numbered ? "ol" : "ul", 0, differs(ps, pr) ? 1 : 0, differs(ns, nr) ? 1 : 0, false, nullptr);
            innermost(*ds, 1, 1, lr);
        } else if (ds->para_style) {
            apply(para_class(uint32_t(ds->para_style)), 0, !pr || ps.para_style != ds->para_style ? 1 : 0,
                  !nr || ns.para_style != ds->para_style ? 1 : 0, true, lr);
        } else {
            auto special = [](const DRAWSTATE& o) {
                return o.heading_level || o.table_row || o.def_part || o.list_level || o.para_style;
            };
            apply("div.std", 0, !pr || special(ps) ? 1 : 0, !nr || special(ns) ? 1 : 0, false, nullptr);
            apply("p", 0, 1, 1, true, lr);
        }
    }
};

}  // namespace

int md_list_depth(uint32_t code) {
    int n = 0;
    const int k = md_code_levels(code);
    for (int i = 0; i < k; ++i)
        if ((code >> (4 * i) & 0xF) == MDL_LIST) ++n;
    return n;
}

void css_add_item(CSSPARA* para, const STYLEBOX* item) {
    if (!para || !item) return;
    if (para->nitems < CSS_ITEMS_MAX) {
        para->items[para->nitems++] = *item;
        return;
    }
    // スタイルシート描画バッファがオーバーフローしました。
    win_trace("%s", "\x83\x58\x83\x5E\x83\x43\x83\x8B\x83\x56\x81\x5B\x83\x67\x95\x60\x89\xE6\x83\x6F\x83\x62\x83\x74"
                    "\x83\x40\x82\xAA\x83\x49\x81\x5B\x83\x6F\x81\x5B\x83\x74\x83\x8D\x81\x5B\x82\xB5\x82\xDC\x82\xB5"
                    "\x82\xBD\x81\x42\n");
}

void css_apply_element(HVIEW v, HEADSTYLE* rec, HTEXT decls, int marker, int top, int bottom, uint32_t flags,
                       const LINEREC* lr) {
    if (!v || !rec || !decls) return;
    const bool nofill = rec->flags & HSF_NOFILL;
    rec->flags &= uint16_t(~HSF_NOFILL);
    rec->indent = 0;
    css_apply_decls(decls, rec, v, (flags & CSSE_PAGE) ? CSSA_PAGE : 0);
    if (flags & CSSE_PAGE) return;
    const bool inner = flags & CSSE_INNER;
    if (!(inner && top)) rec->indent = 0;
    if ((flags & CSSE_INLINE) || !css_box_mode(v)) return;
    CSSPARA* para = v->csspara && &v->csspara->hs == rec ? v->csspara : nullptr;
    const int32_t box = ++v->cssboxes;
    HEADSTYLE own;
    memset(&own, 0, sizeof own);
    own.basesize = rec->basesize;
    css_apply_boxes(decls, &own, v);
    CSSSIDE* s = own.box;
    if (v->paramode != 2) {
        if (top == 2) s[HSIDE_TOP].margin = 0;
        if (bottom == 2) s[HSIDE_BOTTOM].margin = 0;
    } else if (top && lr && v->text) {
        for (int64_t k = text_linerec_index(v->text, lr) - 1; k >= 1; --k) {
            LINEREC* r = text_linerec(v->text, k, 0);
            if (!r) break;
            if (!has_content(r) || is_blank(r)) continue;
            if (md_block_code(r) == md_block_code(lr)) s[HSIDE_TOP].margin = 0;
            break;
        }
    }
    CSSSIDE* acc = rec->box;
    const int32_t topfrom = top ? acc[HSIDE_TOP].padding + s[HSIDE_TOP].margin : 0;
    const int32_t bottomto = bottom ? acc[HSIDE_BOTTOM].padding + s[HSIDE_BOTTOM].margin : 0;
    const uint32_t bg = rec->bgcolor;
    auto item = [&](int32_t pos, int32_t thick, uint32_t kind, uint32_t color, uint32_t side, int32_t from, int32_t to,
                    uint8_t f) {
        if (!para) return;
        STYLEBOX b{pos, thick, kind, color, side, from, to, box, f};
        css_add_item(para, &b);
    };
    auto border_color = [&](const CSSSIDE& c) { return c.bordercolor == 0xFFFFFFFFu ? rec->textcolor : c.bordercolor; };
    // The margin's fill (spanning mfrom..mto) and the border (bfrom..bto) of one side, at.
    auto outer = [&](int32_t& at, const CSSSIDE& c, uint32_t sid, int32_t mfrom, int32_t mto, int32_t bfrom, int32_t bto) {
        if (c.margin) {
            if (!nofill) item(at, c.margin, SBK_FILL, rec->fillcolor, sid, mfrom, mto, 0);
            at += c.margin;
        }
        if (c.border) {
            item(at, c.border, SBK_FILL, border_color(c), sid, bfrom, bto,
                 uint8_t(SBF_EDGE | (c.flags & CSSB_ROUND ? SBF_ROUND : 0)));
            at += c.border;
        }
    };
    // Left and right: x is the inset before the element.
    for (int side : {HSIDE_LEFT, HSIDE_RIGHT}) {
        const uint32_t sid = side == HSIDE_LEFT ? SBS_LEFT : SBS_RIGHT;
        int32_t x = acc[side].margin;
        const CSSSIDE& c = s[side];
        outer(x, c, sid, topfrom, bottomto, topfrom, bottomto);
        if (side == HSIDE_LEFT && marker) {
            const int32_t q = rec->basesize / 4;
            item(x - 3 * q, q, marker == 2 ? SBK_NUMBER : SBK_BULLET, rec->textcolor, sid, topfrom, bottomto, SBF_EDGE);
        }
        if (c.padding) {
            if (inner) acc[side].padding = c.padding;
            else {
                item(x, c.padding, SBK_FILL, bg, sid, topfrom, bottomto, 0);
                x += c.padding;
            }
        }
        acc[side].margin = x;
    }
    // Top and bottom: the accumulated space grows; items span the insets of this element.
    const int32_t lm = acc[HSIDE_LEFT].margin, rm = acc[HSIDE_RIGHT].margin;
    const int32_t lout = lm - (inner ? 0 : s[HSIDE_LEFT].padding) - s[HSIDE_LEFT].border - s[HSIDE_LEFT].margin;
    const int32_t rout = rm - (inner ? 0 : s[HSIDE_RIGHT].padding) - s[HSIDE_RIGHT].border - s[HSIDE_RIGHT].margin;
    const int32_t lin = lout + s[HSIDE_LEFT].margin, rin = rout + s[HSIDE_RIGHT].margin;
    for (int side : {HSIDE_TOP, HSIDE_BOTTOM}) {
        if (side == HSIDE_TOP ? !top : !bottom) continue;
        const uint32_t sid = side == HSIDE_TOP ? SBS_TOP : SBS_BOTTOM;
        int32_t& y = acc[side].padding;
        const CSSSIDE& c = s[side];
        outer(y, c, sid, lout, rout, lin, rin);
        if (c.padding) {
            if (inner) acc[side].spare = c.padding;
            else item(y, c.padding, SBK_FILL, bg, sid, lin, rin, 0);
            y += c.padding;
        }
    }
    rec->fillcolor = bg;
}

HEADSTYLE* md_css_parse(HVIEW v, int64_t n, uint32_t flags, DRAWSTATE* ds) {
    if (!v) return nullptr;
    if (n < 0) {
        if (v->csspage) return v->csspage;
        css_view_sheet(v);
        v->csspage = static_cast<HEADSTYLE*>(malloc(sizeof(HEADSTYLE)));
        if (!v->csspage) return nullptr;
        start_record(v, v->csspage);
        v->cssboxes = 0;
        for (const char* name : {"html", "body"}) {
            HTEXT d = css_element_rules(v, name);
            css_apply_element(v, v->csspage, d, 0, 0, 0, CSSE_PAGE, nullptr);
            text_free(d);
        }
        return v->csspage;
    }
    HTEXT t = v->text;
    if (!t) return nullptr;
    const bool markdown = t->dockind == 14;
    LINEREC* rec;
    if (markdown) {
        md_line_attrs(t, n + 100);
        rec = md_line_attrs(t, n);
    } else {
        rec = text_linerec(t, n, 1);
    }
    if (!rec) return nullptr;
    css_view_sheet(v);
    if (!v->csspara) {
        v->csspara = static_cast<CSSPARA*>(malloc(sizeof(CSSPARA)));
        if (!v->csspara) return nullptr;
    }
    CSSPARA* para = v->csspara;
    memset(para, 0, sizeof *para);
    start_record(v, &para->hs);
    v->cssboxes = 0;
    if (HEADSTYLE* pg = v->csspage) {
        para->hs.lineheight = pg->lineheight;
        para->hs.textcolor = pg->textcolor;
        para->hs.bgcolor = pg->bgcolor;
        para->hs.bordercolor = pg->bgcolor;
        para->hs.fillcolor = pg->bgcolor;
    }
    if (!markdown) {
        TaggedWalk{v, para, flags}.run(rec, ds);
        return &para->hs;
    }
    const uint32_t b = md_block_code(rec);
    if (b == MD_PLAIN && (md_line_flags(rec) & MDF_NOCONTENT)) return &para->hs;
    LINEREC* prev = n > 1 ? md_line_attrs(t, n - 1) : nullptr;
    LINEREC* next = md_line_attrs(t, n + 1);
    if (next && next->start >= text_len(t)) next = nullptr;
    if (is_html_block(b)) {
        const int top = !prev || !is_html_block(md_block_code(prev)) ? 1 : 0;
        const int bottom = b == MD_HTMLLAST || !next ? 1 : 0;
        HTEXT d = css_element_rules(v, "markdown-html");
        css_apply_element(v, &para->hs, d, 0, top, bottom, 0, rec);
        text_free(d);
        return &para->hs;
    }
    text_free(v->csspath);
    v->csspath = text_new();
    para->hs.flags |= HSF_NOFILL;
    Walk{v, t, para, n, rec, prev, next}.run();
    if (!(flags & CSSP_KEEPPATH)) {
        text_free(v->csspath);
        v->csspath = nullptr;
    }
    return &para->hs;
}

void css_inline_free(HVIEW v) {
    if (!v || !v->cssinline) return;
    if (v->cssinline->brush) DeleteObject(static_cast<HGDIOBJ>(v->cssinline->brush));
    free(v->cssinline);
    v->cssinline = nullptr;
}

HEADSTYLE* css_inline_style(HVIEW v, uint32_t kind) {
    if (!v || !v->csssheet) return nullptr;
    const bool listed = kind == 2 || kind == 9 || kind == 21 || kind == 98 || (kind >= 136 && kind <= 144) ||
                        kind == 350 || kind == 782 || kind == 2034 || (kind >= 4852 && kind <= 4860) ||
                        kind == 18913 || (kind >= 20044 && kind <= 20046) || kind == 23521 || kind == 24034 ||
                        kind == 25362 || kind == 25382 || kind == 25396 || kind == 25963 || kind == 27876 ||
                        kind == 28566 || kind == 865253 || kind == 5198405 || kind == 5610899 || kind == 20593862 ||
                        kind == 225360652 || kind == 1157325524;
    if (!listed) return nullptr;
    css_inline_free(v);
    CSSINLINE* in = static_cast<CSSINLINE*>(calloc(1, sizeof(CSSINLINE)));
    if (!in) return nullptr;
    v->cssinline = in;
    in->kind = kind;
    start_record(v, &in->hs);
    if (v->csspara) {
        in->hs.basesize = v->csspara->hs.basesize;
        in->hs.lineheight = v->csspara->hs.lineheight;
        in->hs.textcolor = v->csspara->hs.textcolor;
    }
    in->hs.bgcolor = v->textbg;
    HTEXT kept = v->csspath;
    v->csspath = nullptr;
    if (v->cssparano > 0 && v->text && v->text->dockind == 14) {
        if (LINEREC* r = md_line_attrs(v->text, v->cssparano)) {
            v->csspath = text_new();
            LINEREC* next = md_line_attrs(v->text, v->cssparano + 1);
            for (uint32_t code : levels(md_block_code(r))) {
                std::string name;
                if (code == MDL_QUOTE) name = "blockquote";
                if (code == MDL_SPECIAL)
                    if (const int level = heading_level(r, next)) name = "h" + std::to_string(level);
                if (!name.empty()) text_addbytes(v->csspath, (name + "\r\n").c_str(), int64_t(name.size() + 2));
            }
        }
    }
    if (kind == 25396 || kind == 25382) css_apply_decls("font-size:50%;\n", &in->hs, v, 0);
    std::string name;
    if (const char* e = css_inline_element(kind)) {
        name = e;
    } else {
        const uint32_t cls = kind >= 136 && kind <= 144 ? kind + 3816 : kind >= 4852 && kind <= 4860 ? kind - 900 : kind;
        name = idname(ID_SPAN) + "." + idname(cls);
    }
    HTEXT d = css_element_rules(v, name.c_str());
    css_apply_element(v, &in->hs, d, 0, 0, 0, CSSE_INLINE, nullptr);
    text_free(d);
    text_free(v->csspath);
    v->csspath = kept;
    in->brush = CreateSolidBrush(in->hs.bgcolor);
    return &in->hs;
}

void linehead_forget(HTEXT t) {
    if (!t || !t->linetab) return;
    for (int64_t n = 1; LINEREC* lr = text_linerec(t, n, 0); n++) {
        LINEHEAD lh;
        memcpy(&lh, &lr->statea, sizeof lh);
        lh.flags &= uint8_t(~LHF_VALID);
        memcpy(&lr->statea, &lh, sizeof lh);
    }
}

void linehead_cached(HVIEW v, LINEREC* lr, DRAWSTATE* ds) {
    if (!v || !lr || !ds) return;
    LINEHEAD lh;
    static_assert(sizeof(LINEHEAD) <= sizeof lr->statea + sizeof lr->stateb + sizeof lr->statec);
    memcpy(&lh, &lr->statea, sizeof lh);
    int64_t pos[2] = {-1, -1};
    if (lh.flags & LHF_VALID) {
        for (int i = 0; i < 2; ++i) pos[i] = int64_t(lh.pos[i]) - 1;
    } else {
        analyse_line(v, lr, &lh, pos);
        // Values that do not fit are analysed anew every time.
        bool fits = lh.indent < 255 && lh.extra < 255;
        for (int i = 0; i < 2; ++i) {
            fits = fits && pos[i] < 255;
            lh.pos[i] = uint8_t(pos[i] >= 0 && pos[i] < 255 ? pos[i] + 1 : 0);
        }
        if (fits) memcpy(&lr->statea, &lh, sizeof lh);
    }
    linehead_to_state(lh, ds);
    ds->md_pos[0] = pos[0];
    ds->md_pos[1] = pos[1];
}
