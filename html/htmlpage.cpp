// Documents into HTML pages and HTML pages into plain text, line by line.
#include <cstring>
#include <string>
#include <vector>

#include "html/htmlchr.h"
#include "base/chr.h"
#include "text/str.h"
#include "html/html.h"
#include "html/htmlconv.h"
#include "html/htmlint.h"
#include "markup/htmltag.h"
#include "html/xhtml.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "pdf/pdf.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

using htmli::Line;
using htmli::lines_of;

namespace {

const char NL[] = "\r\n";

// The renderer's output for a range of the copy.
std::string render(HTEXT copy, int64_t start, int64_t len, uint32_t options) {
    HTEXT o = text_new();
    if (!o) return {};
    html_para_to_xhtml(o, start, len, copy, options, nullptr);
    std::string r = text_string(o);
    text_free(o);
    return r;
}

}  // namespace

HTEXT html_from_text(HTEXT t, uint32_t options) {
    if (!t) return nullptr;
    HTEXT copy = pdf_text_copy(t);
    if (!copy) copy = text_dup(t);
    if (!copy) return nullptr;
    html_text_escape(copy, 0);
    const bool ebook = options & HPAGE_EBOOK, flat = options & HPAGE_FLAT;
    const uint32_t pass = options & (HPAGE_EBOOK | HPAGE_PASS);
    std::string out;
    if (!(options & HPAGE_FRAGMENT)) {
        out += "<html>\r\n<head>\r\n";
        if (!(options & HPAGE_NOGEN)) out += std::string(HTML_GENERATOR_LINE) + NL;
        out += "</head>\r\n<body>\r\n";
    }
    const std::string s = text_string(copy);
    const char* buf = text_cstr(copy);
    bool popen = false, prevrow = false, prevbq = false;
    auto close_p = [&] {
        if (popen) out += "</p>\r\n";
        popen = false;
    };
    for (const Line& ln : lines_of(s)) {
        const size_t mark = out.size();
        bool asks = false, row = false, bq = false;
        HEADRANGE hr{};
        const int level = outline_heading_level(copy, text_physpos(copy, ln.start), &hr);
        const bool empty = ln.end == ln.start;
        if (level > 0) {
            close_p();
            out += "<h" + std::to_string(level) + ">";
            const int64_t a = ln.start + int64_t(hr.start);
            int64_t n = int64_t(hr.len);
            if (a + n > ln.end) n = ln.end - a;
            out += render(copy, a, n, pass | HPAGE_NOGEN);
            out += "</h" + std::to_string(level) + ">\r\n";
        } else if (!(ebook && empty && !prevrow && !prevbq && !flat)) {
            tag_scan_to(copy, buf + ln.start);
            int64_t tl = 0;
            const uint32_t first = ln.start < ln.end ? tag_scan(copy, buf + ln.start, &tl) : 0;
            if (ebook && first == TAG_PAGEBREAK) {
                out += "<div class=\"pagebreak\"></div>\r\n";
            } else {
                int64_t p = ln.start;
                if (!ebook && p < ln.end && s[size_t(p)] == '\t') {
                    while (p < ln.end && s[size_t(p)] == '\t') p++;
                    bq = true;
                    if (!prevbq) {
                        close_p();
                        out += "<blockquote>\r\n";
                    }
                }
                const std::string rest = s.substr(size_t(p), size_t(ln.end - p));
                if (!ebook && rest.find('\t') != std::string::npos) {
                    row = true;
                    if (!prevrow) {
                        close_p();
                        out += "<table>\r\n";
                    }
                    int64_t c = p;
                    while (c <= ln.end) {
                        int64_t ce = c;
                        while (ce < ln.end && s[size_t(ce)] != '\t') ce++;
                        out += "<td>";
                        out += render(copy, c, ce - c, pass | (ce >= ln.end ? uint32_t(HPAGE_NOGEN) : 0u));
                        c = ce + 1;
                    }
                    out += "<tr>\r\n";
                } else {
                    constexpr uint32_t kIndents[] = {438210, 438221, 567903836, 2239414326u, 2806879952u};
                    bool indent = false;
                    for (uint32_t k : kIndents) indent = indent || first == k;
                    if (ebook && !flat && !popen && !indent) {
                        out += "<p>";
                        popen = true;
                    }
                    out += render(copy, p, ln.end - p, pass | HPAGE_NOGEN);
                    if (!flat) asks = true;
                }
            }
        } else {
            out += "<br/>\r\n";
        }
        if (prevrow && !row) {
            out.insert(mark, "</table>\r\n");
            asks = false;
        }
        if (prevbq && !bq) {
            std::string ins = "</blockquote>\r\n";
            if (mark > 0 && out[mark - 1] != '\n') ins.insert(0, NL);
            out.insert(mark, ins);
            asks = false;
        }
        if (ebook) close_p();
        else if (asks) out += (options & HPAGE_XBR) ? "<br/>\r\n" : "<br>\r\n";
        prevrow = row;
        prevbq = bq;
    }
    close_p();
    if (prevrow) out += "</table>\r\n";
    if (prevbq) out += "</blockquote>\r\n";
    if (!(options & HPAGE_FRAGMENT)) out += "</body>\r\n</html>\r\n";
    text_free(copy);
    HTEXT r = text_newdoc();
    if (r && !out.empty() && text_insbytes(r, out.data(), int64_t(out.size())) != int64_t(out.size())) {
        text_free(r);
        return nullptr;
    }
    if (r) text_setcur(r, 0);
    return r;
}

void html_plain_add_run(HTEXT out, const char* p, int64_t n, int depth) {
    if (!out || !p || n <= 0) return;
    const int64_t c = text_getcur(out);
    const char* b = text_cstr(out);
    if (depth > 0 && (c == 0 || b[c - 1] == '\n'))
        for (int k = 0; k < depth; k++) text_addbytes(out, "\t", 1);
    text_addbytes(out, p, n);
}

HTEXT html_to_plain(HTEXT html, uint32_t options) {
    if (!html) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    const bool notation = options & 1;
    if (notation) style_assign(out, nullptr, nullptr);
    const std::string s = text_string(html);
    int depth = 0, cells = 0;
    auto at_start = [&] {
        const int64_t c = text_getcur(out);
        return c == 0 || text_cstr(out)[c - 1] == '\n';
    };
    auto mark = [&](uint32_t kind, bool closing) {
        const char* m = out->style ? tag_notation(out->style, closing ? tag_close(kind) : kind) : nullptr;
        if (m && *m) text_addbytes(out, m, int64_t(strlen(m)));
    };
    for (const Line& ln : lines_of(s)) {
        int64_t run = ln.start, i = ln.start;
        auto flush = [&](int64_t to) {
            html_plain_add_run(out, s.data() + run, to - run, depth);
        };
        while (i < ln.end) {
            const char* p = s.c_str() + i;
            if (*p == '&') {
                char dec[16];
                const int k = html_entity_decode(p, dec);
                if (k && dec[0]) {  // an unknown name stays text
                    flush(i);
                    html_plain_add_run(out, dec, int64_t(strlen(dec)), depth);
                    i += k;
                    run = i;
                    continue;
                }
            }
            if (*p == '<') {
                const int k = html_tag_len(p);
                if (k > 0 && i + k <= ln.end) {
                    flush(i);
                    const bool closing = p[1] == '/';
                    const char* name = p + (closing ? 2 : 1);
                    const bool hdig = (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '9';
                    const uint32_t id = html_tag_id(p, closing ? 1 : 0);
                    const bool bqname = str_nicmp(name, "blockquote", 10) == 0;
                    if (!closing && hdig) {
                        if (!at_start()) text_addnl(out);
                        for (int n = name[1] - '0'; n > 0; n--) text_addbytes(out, ".", 1);
                    } else if (!closing && id == 90) {
                        text_addnl(out);
                    } else if (!closing && id == 724) {
                        if (cells++ > 0) text_addbytes(out, "\t", 1);
                    } else if (!closing && id == 738) {
                        text_addnl(out);
                        cells = 0;
                    } else if (bqname) {
                        depth += closing ? -1 : 1;
                        text_addnl(out);
                    } else if (closing && hdig) {
                        text_addnl(out);
                    } else if (notation) {
                        for (uint32_t kind : {2u, 21u, 668u, 25382u, 25396u, 867121u})
                            if (id == kind) mark(kind == 867121u ? TAG_RUBYBASE : kind, closing);
                    }
                    i += k;
                    run = i;
                    continue;
                }
            }
            i += html_chrlen(p, s.data() + ln.end);
        }
        if (i > ln.end) i = ln.end;
        flush(i);
    }
    text_setcur(out, 0);
    return out;
}
