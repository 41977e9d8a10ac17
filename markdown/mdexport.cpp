// HTML export of styled text documents through the Markdown page machinery.
#include "markdown/mdexport.h"

#include <string>

#include "base/recfield.h"
#include "html/xhtml.h"
#include "markdown/css.h"
#include "markdown/mdhtml.h"
#include "markdown/mdinline.h"
#include "markdown/mdpage.h"
#include "search/heading.h"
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

namespace {

constexpr uint32_t BLK_OL = 552, BLK_UL = 768, BLK_TABLE = 0x2015615, BLK_DL = 156, BLK_STD = 5530;
constexpr uint32_t FENCE_MERMAID = 613669, FENCE_PLANTUML = 774192, FENCE_WAVEDROM = 0x530E2072, FENCE_DROP = 23521;
constexpr uint32_t KEY_HTML_FOLDER = 517933782;

// HTML出力をするには、上書き保存をおこなってファイル名を付けてください。
const char kNoName[] =
    "HTML\x8Fo\x97\xCD\x82\xF0\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x81\x41\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xF0"
    "\x82\xA8\x82\xB1\x82\xC8\x82\xC1\x82\xC4\x83t\x83@\x83\x43\x83\x8B\x96\xBC\x82\xF0\x95t\x82\xAF\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2\x81\x42";
// HTML出力の上書き保存に失敗しました。
const char kFailed[] =
    "HTML\x8Fo\x97\xCD\x82\xCC\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81\x42";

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

// Length of a bullet ("・") or number ("1." "1．" "1)") marker at p, 0 for none; *numbered set.
int list_marker(const char* p, const char* e, bool* numbered) {
    if (e - p >= 2 && static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x45) {
        *numbered = false;
        return 2;
    }
    const char* q = p;
    while (q < e && *q >= '0' && *q <= '9') q++;
    if (q == p || q >= e) return 0;
    *numbered = true;
    if (*q == '.' || *q == ')') return int(q - p + 1);
    if (e - q >= 2 && static_cast<unsigned char>(q[0]) == 0x81 && static_cast<unsigned char>(q[1]) == 0x44) return int(q - p + 2);
    return 0;
}

struct Export {
    MDHTMLOUT* st;
    HTEXT t;
    const char* buf;
    uint32_t block = 0;
    int quote = 0;
    int fence = 0;
    HTEXT state = nullptr;
    // Converts [a, b) of the document at the output's cursor.
    void convert(const char* a, const char* b, bool line_end = true) {
        if (b > a) html_para_to_xhtml(st->out, a - buf, b - a, t, XH_EXPORT | (line_end ? XH_LINEEND : 0), state);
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
};

}  // namespace

void md_export_close(HTEXT out, uint32_t block) {
    if (!out || !block) return;
    md_html_drop_br(out);
    if (const char* tag = block_tag(block)) md_put(out, (std::string("</") + tag + ">\n").c_str());
}

void md_heading_plain(HTEXT target, HVIEW, const char* start, const char* end) {
    if (target && start && end > start) text_addbytes(target, start, end - start);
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
    css_view_sheet(v);
    const std::string text = text_string(t);  // the lines are read from one copy
    const char* buf = text_cstr(t);
    const int64_t len = text_len(t);
    int64_t pos = text_viewstart(t), end = text_viewend(t) > 0 ? text_viewend(t) : len;
    int64_t line = text_linenum(t, pos);
    int done = 0;
    while (!done) {
        Export ex{st, t, buf};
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
            const char* ls = buf + pos;
            const char* le = ls;
            while (le < buf + len && *le != '\r' && *le != '\n') le++;
            const char* next = le;
            if (next < buf + len && *next == '\r') next++;
            if (next < buf + len && *next == '\n') next++;
            const int64_t here = pos;
            pos = next - buf;
            if (line == st->caret_line + 1) st->caret_page = st->page_count;
            // Fenced blocks.
            LINEREC* r = text_linerec(t, line, 0);
            if (r && (r->fence & LINEREC_FENCE)) {
                if (ex.fence) {
                    ex.close_fence();
                    continue;
                }
                ex.close();
                const uint32_t k = md_fence_kind(t, r);
                if (k >= 604 && k <= 609) ex.fence = MDFK_PRECOLOR;
                else if (k == FENCE_DROP) ex.fence = MDFK_DROPPED;
                else if (k == FENCE_MERMAID) ex.fence = MDFK_MERMAID, md_put(o, "<div class=\"mermaid\">\n");
                else if (k == FENCE_PLANTUML) {
                    ex.fence = MDFK_PLANTUML;
                    md_put(o, "<div class=\"plantuml\">\n");
                    st->diagram_start = text_getcur(o);
                } else if (k == FENCE_WAVEDROM) {
                    ex.fence = MDFK_WAVEDROM;
                    md_html_drop_br(o);
                    md_put(o, "<div class=\"WaveDrom\">\n<script type=\"WaveDrom\">\n");
                } else if (k) {
                    ex.fence = MDFK_PRE, md_put(o, "<pre>\n");
                }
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
            // Indent: leading TABs as quote levels.
            const char* cs = ls;
            int depth = 0;
            while (cs < le && *cs == '\t') cs++, depth++;
            if (depth != ex.quote) {
                ex.close();
                for (; ex.quote < depth; ex.quote++) md_put(o, "<blockquote>\n");
                for (; ex.quote > depth; ex.quote--) md_put(o, "</blockquote>\n");
            }
            HEADRANGE hr{};
            const int level = outline_heading_level(t, text_physpos(t, here), &hr);
            if (level >= 1 && level <= 9) {
                ex.close();
                const char* ts = ls + hr.start;
                const char* te = ts + hr.len > le ? le : ts + hr.len;
                if (level == st->split_level && st->page_count + 1 < MDHTML_PAGES) {
                    if (md_page_split(st, o, ts, te - ts)) {
                        line++;
                        break;
                    }
                    continue;
                }
                md_put(o, ("<h" + std::to_string(level) + ">").c_str());
                const int64_t at = text_getcur(o);
                ex.convert(cs, le);
                if (st->toc_list) {
                    const std::string h = text_range_string(o, at, text_getcur(o));
                    text_gotoend(st->toc_list);
                    text_addstr(st->toc_list, (std::to_string(level) + "\t" + h + "\n").c_str());
                    md_toc_anchor(st, level, 1);
                }
                md_put(o, ("</h" + std::to_string(level) + ">\n").c_str());
                continue;
            }
            bool numbered = false;
            if (const int m = list_marker(cs, le, &numbered)) {
                ex.open(numbered ? BLK_OL : BLK_UL);
                md_put(o, "<li>");
                const char* item = cs + m;
                while (item < le && *item == ' ') item++;
                ex.convert(item, le);
                md_put(o, "\n");
                continue;
            }
            const std::string content(cs, size_t(le - cs));
            if (content.find('\t') != std::string::npos) {
                ex.open(BLK_TABLE);
                const char* a = cs;
                for (const char* q = cs; q <= le; q++) {
                    if (q < le && *q != '\t') continue;
                    md_put(o, "<td>");
                    ex.convert(a, q, q == le);
                    a = q + 1;
                }
                md_put(o, "<tr>\n");
                continue;
            }
            if (ex.block != BLK_STD) {
                ex.close();
                ex.open(BLK_STD);
            }
            if (cs == le) {
                md_put(o, "<p><br></p>\n");
            } else {
                md_put(o, "<p>");
                ex.convert(cs, le);
                md_put(o, "</p>\n");
            }
        }
        text_free(ex.state);
        HTEXT nextpage = md_page_end(st, st->out, int(line), nullptr, &done);
        st->out = nextpage;
    }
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
