// HTML export of styled text documents through the Markdown page machinery.
#include "markdown/mdexport.h"

#include <string>

#include <algorithm>

#include "base/id.h"
#include "text/recfield.h"
#include "draw/drawstate.h"
#include "draw/headstyle.h"
#include "edit/caret.h"
#include "html/htmlchr.h"
#include "html/xhtml.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "markdown/mdcmd.h"
#include "markdown/mdhtml.h"
#include "markdown/mdinline.h"
#include "markdown/mdpage.h"
#include "markup/styleview.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/parastyle.h"

namespace {

constexpr uint32_t BLK_OL = 552, BLK_UL = 768, BLK_TABLE = 0x2015615, BLK_DL = 156, BLK_STD = 5530;
constexpr uint32_t FENCE_MERMAID = 613669, FENCE_PLANTUML = 774192, FENCE_WAVEDROM = 0x530E2072, FENCE_DROP = 23521;
constexpr uint32_t KEY_HTML_FOLDER = 517933782, KEY_VIEW_DISPLAY = 1211340280;

// HTML出力をするには、上書き保存をおこなってファイル名を付けてください。
const char kNoName[] =
    "HTML\x8Fo\x97\xCD\x82\xF0\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x81\x41\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xF0"
    "\x82\xA8\x82\xB1\x82\xC8\x82\xC1\x82\xC4\x83t\x83@\x83\x43\x83\x8B\x96\xBC\x82\xF0\x95t\x82\xAF\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2\x81\x42";
// HTML出力の上書き保存に失敗しました。
const char kFailed[] =
    "HTML\x8Fo\x97\xCD\x82\xCC\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81\x42";

constexpr uint32_t MARK_CENTRE = 5291018, ALIGN_CENTRE = 190475910, ALIGN_RIGHT = 30662372;
constexpr uint32_t STYLE_ID_BASE = 20799, K_ANGLE = 399648, WORD_DROP = 4111, WORD_DIRECTIVE = 940484;
constexpr uint32_t F_RAW = 25963, F_COLS = 4333;
constexpr uint8_t KIND_JTEXT = 21;

const char* block_tag(uint32_t b) {
    switch (b) {
    case BLK_OL: return "ol";
    case BLK_UL: return "ul";
    case BLK_TABLE: return "table";
    case BLK_DL: return "dl";
    case BLK_STD: return "div";
    default: return nullptr;
    }
}

// The written divisions nest as quotes, then the alignment division, then the paragraph-style
// division, then the open block; a change at one level closes and reopens the levels inside
// it, so that every end tag closes the element it was written for.
struct Export {
    MDHTMLOUT* st;
    HTEXT t;
    uint32_t block = 0;
    int quote = 0;
    uint32_t marker = 0;    // alignment marker of the open alignment division, 0 none
    uint32_t pstyle = 0;    // current paragraph style
    bool stylediv = false;  // its division is written
    int fence = 0;
    HTEXT state = nullptr;
    // Converts [a, b) of the document at the output's cursor.
    void convert(const char* a, const char* b, bool line_end = true) {
        if (b > a)
            html_para_to_xhtml(st->out, a - text_cstr(t), b - a, t, XH_EXPORT | (line_end ? XH_LINEEND : 0), state);
    }
    void close() {
        md_export_close(st->out, block);
        block = 0;
    }
    void open(uint32_t b) {
        if (block == b) return;
        close();
        block = b;
        if (b == BLK_STD) md_put(st->out, "<div class=\"std\">\n");
        else md_put(st->out, (std::string("<") + block_tag(b) + ">\n").c_str());
    }
    // Brings the written divisions to the line's quote depth, marker and style.
    void sync(int depth, uint32_t mark, uint32_t style, bool div) {
        const int level = depth != quote ? 0 : mark != marker ? 1 : style != pstyle || div != stylediv ? 2 : 3;
        if (level == 3) return;
        HTEXT o = st->out;
        close();
        if (stylediv) md_put(o, "</div>");
        stylediv = false;
        if (level <= 1 && marker) md_put(o, "</div>");
        for (; quote < depth; quote++) md_put(o, "<blockquote>\n");
        for (; quote > depth; quote--) md_put(o, "</blockquote>\n");
        if (level <= 1 && mark) {
            const uint32_t align = mark == MARK_CENTRE ? ALIGN_CENTRE : ALIGN_RIGHT;
            md_put(o, ("<div style=\"text-align: " + css_idname(align) + ";\">\n").c_str());
        }
        marker = mark;
        pstyle = style;
        if (div) md_put(o, ("<div class=\"" + css_idname(style + STYLE_ID_BASE) + "\">\n").c_str());
        stylediv = div;
    }
    // What is still open at the end of a page is closed there.
    void close_all() {
        close();
        sync(0, 0, 0, false);
        if (state && rec_getint(state, F_COLS)) md_put(st->out, "</div>\n");
    }
    void close_fence() {
        HTEXT o = st->out;
        switch (fence) {
        case MDFK_PRE: md_put(o, "</pre>\n"); break;
        case MDFK_PLANTUML: md_plantuml_block(o, st->diagram_start), md_put(o, "</div>\n"); break;
        case MDFK_MERMAID: md_put(o, "</div>\n"); break;
        case MDFK_WAVEDROM: md_put(o, "</script>\n</div>\n"); break;
        default: break;
        }
        fence = 0;
    }
    void open_fence(uint32_t k) {
        HTEXT o = st->out;
        if (!k) return;
        close();
        if (k >= 604 && k <= 609) fence = MDFK_PRECOLOR;
        else if (k == FENCE_DROP) fence = MDFK_DROPPED;
        else if (k == FENCE_MERMAID) fence = MDFK_MERMAID, md_put(o, "<div class=\"mermaid\">\n");
        else if (k == FENCE_PLANTUML) {
            fence = MDFK_PLANTUML;
            md_put(o, "<div class=\"plantuml\">\n");
            st->diagram_start = text_getcur(o);
        } else if (k == FENCE_WAVEDROM) {
            fence = MDFK_WAVEDROM;
            md_html_drop_br(o);
            md_put(o, "<div class=\"WaveDrom\">\n<script type=\"WaveDrom\">\n");
        } else {
            fence = MDFK_PRE, md_put(o, "<pre>\n");
        }
    }
};

// The first separator of [p, e) stepped by characters ("|" may be a trail byte), or e.
const char* find_sep(const char* p, const char* e, char sep) {
    for (; p < e; p += html_chrlen(p, e))
        if (*p == sep) return p;
    return e;
}

}  // namespace

void md_export_close(HTEXT out, uint32_t block) {
    if (!out || !block) return;
    md_html_drop_br(out);
    if (const char* tag = block_tag(block)) md_put(out, (std::string("</") + tag + ">\n").c_str());
}

void md_heading_plain(HTEXT target, HVIEW v, const char* start, const char* end) {
    if (!target || !start || end <= start) return;
    HTEXT t = v ? v->text : nullptr;
    // Only the view's own text has tags its type recognises; any other range is plain bytes.
    if (!t || !t->style || !t->buf || start < t->buf || end > t->buf + t->buffsize || !v->charstyles) {
        text_addbytes(target, start, end - start);
        return;
    }
    auto display = [&](uint32_t kind) -> int {
        const uint32_t k = kind >= TAG_FIRSTCLOSE ? kind - TAG_CLOSEBASE : kind;
        return k >= TAG_REGION1 && k <= TAG_REGION9 ? v->charstyles[k - TAG_REGION1].display : 0;
    };
    std::string plain;
    uint32_t hidden = 0;  // the open kind of the hidden style being passed over
    tag_scan_to(t, start);
    for (const char* p = start; p < end;) {
        int64_t n = 0;
        const uint32_t k = tag_scan(t, p, &n);
        if (k && n > 0) {
            const int d = display(k);
            if (hidden) {
                if (k == tag_close(hidden)) hidden = 0;
            } else if (d == 3 && k < TAG_FIRSTCLOSE) {
                hidden = k;
            } else if (d != 2 && d != 3) {
                plain.append(p, size_t(std::min<int64_t>(n, end - p)));
            }
            p += n;
            continue;
        }
        const int c = html_chrlen(p, end);
        if (!hidden) plain.append(p, size_t(c));
        p += c;
    }
    text_addbytes(target, plain.data(), int64_t(plain.size()));
}

HTEXT md_export_html(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    const char* name = tobj_getstr(t, TP_NAME);
    if (!name || !*name) {
        statmsg_show(kNoName);
        return nullptr;
    }
    MDHTMLOUT* st = new MDHTMLOUT{};
    st->view = v;
    st->text = t;
    st->block_flags = 1;
    if (v->mdoptions & VMD_EMBED_CSS) st->flags |= 0x400;
    st->caret_line = int(text_linenum(t, text_getcur(t)));
    st->out = md_new_page();
    if (!st->out) {
        delete st;
        return nullptr;
    }
    st->out->lineflags[3] = uint16_t((st->out->lineflags[3] & ~TLF3_FTPKIND) | (t->lineflags[3] & TLF3_FTPKIND));
    std::string page = std::string(name) + ".html";
    if (HTEXT f = cfg_sys_folder(KEY_HTML_FOLDER)) {
        std::string dir = text_string(f);
        text_free(f);
        if (!dir.empty()) {
            if (dir.back() != '/') dir += '/';
            const size_t slash = page.rfind('/');
            page = dir + (slash == std::string::npos ? page : page.substr(slash + 1));
        }
    }
    tobj_setstr(st->out, TP_NAME, page.c_str());
    // Paragraph styles and alignment markers take their place in the output when the view
    // shows them; headings then give their title only when the view draws titles alone.
    const bool P = v->dispword & 0x40;
    const bool T = P && (style_view_int(v, KEY_VIEW_DISPLAY) & 2);
    const bool anchor = t->htmlopts & 1;
    const char sepch = v->alignmode == 4 ? '|' : '\t';
    css_view_sheet(v);
    if (!t->linetab) text_linetabinit(t);  // the line heads are kept in the line records
    const int64_t len = text_len(t);
    int64_t pos = text_viewstart(t), end = text_viewend(t) > 0 ? text_viewend(t) : len;
    int64_t line = text_linenum(t, pos);
    int done = 0;
    while (!done) {
        Export ex{st, t};
        ex.state = rec_new();
        if (ex.state) rec_setptr(ex.state, 22, v);
        text_free(st->toc_list);
        st->toc_list = text_new();
        for (;; line++) {
            HTEXT o = st->out;
            if (pos >= end || pos >= len) {
                st->page_flags |= 4;
                break;
            }
            const char* buf = text_cstr(t);
            const char* ls = buf + pos;
            const char* le = ls;
            while (le < buf + len && *le != '\r' && *le != '\n') le++;
            const char* next = le;
            if (next < buf + len && *next == '\r') next++;
            if (next < buf + len && *next == '\n') next++;
            const int64_t here = pos;
            pos = next - buf;
            const bool raw = ex.state && rec_getint(ex.state, F_RAW);
            HEADRANGE hr{};
            const int level = raw ? 0 : outline_heading_level(t, text_physpos(t, here), &hr);
            if (!ex.fence && anchor && !raw && line == st->caret_line) {
                md_put(o, "<a id=\"cursor-para\"></a>");
                st->cursor_para_line = int(line);
            }
            if (line == st->caret_line + 1) st->caret_page = st->page_count;
            if (raw) {
                ex.convert(ls, le);
                continue;
            }
            LINEREC* r = text_linerec(t, line, 1);
            if (r && (r->fence & LINEREC_FENCE)) {
                if (ex.fence) ex.close_fence();
                ex.open_fence(md_fence_kind(t, r));
                continue;
            }
            if (ex.fence) {
                if (ex.fence == MDFK_DROPPED) continue;
                std::string l(ls, size_t(le - ls));
                if (ex.fence == MDFK_PRE || ex.fence == MDFK_PRECOLOR) {
                    // A listing keeps "a<b": its markup characters are written as entities.
                    std::string e;
                    for (char c : l) e += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
                    l = e;
                }
                md_put(o, (l + "\n").c_str());
                continue;
            }
            DRAWSTATE ds{};
            if (r) linehead_cached(v, r, &ds);
            {
                // The analysis may have moved the gap.
                const int64_t n = le - ls;
                buf = text_cstr(t);
                ls = buf + here;
                le = ls + n;
            }
            // Indent.
            const int depth = std::min<int>(ds.indent_depth, int(le - ls));
            const char* cs = ls + depth;
            int quotes = ex.quote;
            if (v->keeptabs) md_put(o, std::string(size_t(depth), '\t').c_str());
            else quotes = depth;
            // Alignment marker.
            uint32_t mark = 0;
            if (t->style) {
                int64_t ml = 0;
                mark = tag_nearest_marker(v, here, &ml);
                if (mark && P) cs = std::max(cs, std::min(le, ls + ml));
            }
            // Paragraph style.
            const uint32_t style = uint32_t(ds.para_style);
            const PARASTYLE* entry = P && style ? view_para_style(v, style + STYLE_ID_BASE) : nullptr;
            const int kind = para_style_kind(entry);
            if (kind == PSK_AFTERHEAD && ds.md_pos[0] > 0) cs = std::max(cs, std::min(le, ls + ds.md_pos[0]));
            if (kind == PSK_DROPPED) cs = le;
            ex.sync(quotes, mark, style, style && kind != PSK_DROPPED);
            if (level >= 1 && level <= 9) {
                ex.close();
                const char* ts = std::min(le, ls + hr.start);
                const char* te = std::min(le, ts + hr.len);
                if (level == st->split_level && st->page_count + 1 < MDHTML_PAGES) {
                    HTEXT title = text_new();
                    md_heading_plain(title, v, ts, te);
                    const std::string plain = title ? text_string(title) : std::string();
                    text_free(title);
                    if (md_page_split(st, o, plain.data(), int64_t(plain.size()))) {
                        line++;
                        break;
                    }
                    continue;
                }
                md_put(o, ("<h" + std::to_string(level) + ">").c_str());
                const int64_t at = text_getcur(o);
                if (T) ex.convert(ts, te);
                else ex.convert(cs, le);
                if (st->toc_list) {
                    const int64_t to = text_getcur(o);
                    text_gotoend(st->toc_list);
                    text_addstr(st->toc_list, (std::to_string(level) + "\t").c_str());
                    const char* ob = text_cstr(o);
                    md_heading_plain(st->toc_list, v, ob + at, ob + to);
                    text_addstr(st->toc_list, "\n");
                    md_toc_anchor(st, level, 1);
                }
                md_put(o, ("</h" + std::to_string(level) + ">\n").c_str());
                continue;
            }
            if (ds.list_level && ds.md_byte > 0) {
                const char* me = std::min(le, cs + ds.md_byte);
                bool numbered = false;
                for (const char* q = cs; q < me; q++) numbered = numbered || (*q >= '0' && *q <= '9');
                ex.open(numbered ? BLK_OL : BLK_UL);
                md_put(o, "<li>");
                ex.convert(me, le);
                md_put(o, "\n");
                continue;
            }
            if (ds.table_row) {
                ex.open(BLK_TABLE);
                // The row opens before its cells, so that no empty row follows the last one; a
                // row without a separator is one cell, so that its text does not go missing.
                md_put(o, "<tr>");
                for (const char* a = cs;;) {
                    const char* q = find_sep(a, le, sepch);
                    md_put(o, "<td>");
                    ex.convert(a, q, q == le);
                    if (q >= le) break;
                    a = q + 1;
                }
                md_put(o, "\n");
                continue;
            }
            if (ds.def_part) {
                ex.open(BLK_DL);
                const char* q = find_sep(cs, le, sepch);
                if (q < le) {
                    md_put(o, "<dt>");
                    ex.convert(cs, q, false);
                    md_put(o, "</dt><dd>");
                    ex.convert(q + 1, le);
                    md_put(o, "</dd>");
                } else {
                    ex.convert(cs, le);
                    md_put(o, "<br>\n");
                }
                md_put(o, "\n");
                continue;
            }
            if (t->dockind == KIND_JTEXT && le - cs >= 2 && cs[0] == '`' && cs[1] == '<') {
                tag_scan_to(t, cs);
                int64_t tl = 0;
                const uint32_t k = tag_scan(t, cs, &tl);
                if (!k || k == K_ANGLE) {
                    ex.close();
                    auto word = [&](int n) { return le - cs > 2 + n ? id_pack(std::string(cs + 2, size_t(n)).c_str()) : 0u; };
                    if (word(3) == WORD_DROP && le - cs > 5 && cs[5] == ':') continue;
                    if (word(4) == WORD_DIRECTIVE && le - cs > 6 && cs[6] == ':') {
                        md_directive(st, std::string(cs + 7, size_t(le - cs - 7)).c_str());
                        continue;
                    }
                    ex.convert(cs, le);
                    continue;
                }
            }
            if (ex.block != BLK_STD) {
                ex.close();
                if (!ex.stylediv || cs == le) ex.open(BLK_STD);
            }
            if (cs == le) {
                md_put(o, "<p><br></p>\n");
            } else {
                md_put(o, "<p>");
                ex.convert(cs, le);
                md_put(o, "</p>\n");
            }
        }
        ex.close_all();
        text_free(ex.state);
        HTEXT nextpage = md_page_end(st, st->out, int(line), nullptr, &done);
        st->out = nextpage;
    }
    caret_to_text(v);
    HTEXT result = md_pages_finish(st, st->out, nullptr);
    if (st->flags & 4) {
        msgbox_ok("%s", kFailed);
        text_free(result);
        result = nullptr;
    }
    md_out_free(st);
    delete st;
    return result;
}
