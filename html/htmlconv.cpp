// The format converter: one worker per (source, target) pair; and tagged text into pages.
#include "html/htmlconv.h"
#include "html/htmlint.h"
#include "html/htmlchr.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/codeb64.h"
#include "text/textdecode.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/sel.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "html/xhtml.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/presettext.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/linetext.h"
#include "view/viewutil.h"

namespace {



HTEXT text_of(const std::string& s, bool doc = false) {
    HTEXT r = doc ? text_newdoc() : text_new();
    if (!r) return nullptr;
    if (!s.empty() && text_insbytes(r, s.data(), int64_t(s.size())) != int64_t(s.size())) {
        text_free(r);
        return nullptr;
    }
    text_setcur(r, 0);
    return r;
}

// Every "（" and "）" as "《" and "》", stepping whole characters.
HTEXT paren_ruby_to_angle(HTEXT t) {
    const std::string s = text_string(t);
    std::string o;
    o.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t k = size_t(html_chrlen(s.data() + i, s.data() + s.size()));
        const unsigned char d = k == 2 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c == 0x81 && d == 0x69) o += "\x81\x73";
        else if (c == 0x81 && d == 0x6A) o += "\x81\x74";
        else o.append(s, i, k);
        i += k;
    }
    HTEXT r = text_dup(t);
    if (!r) return nullptr;
    text_setcur(r, 0);
    if (text_insbytes(r, o.data(), int64_t(o.size())) != int64_t(o.size())) {
        text_free(r);
        return nullptr;
    }
    text_setcur(r, int64_t(o.size()));
    text_delete(r, int64_t(s.size()));
    text_setcur(r, 0);
    return r;
}

HTEXT converted(HTEXT t, HTEXT res) {
    HTEXT d = text_dup(t);
    if (d) html_to_text(d, res);
    return d;
}

HTEXT xhtml_lines(HTEXT t, uint32_t options) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    const std::string s = text_string(t);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        const size_t next = e == std::string::npos ? s.size() : e + 1;
        if (e == std::string::npos) e = s.size();
        if (e > i && s[e - 1] == '\r') e--;
        html_para_to_xhtml(out, int64_t(i), int64_t(e - i), t, options, nullptr);
        text_addnl(out);
        i = next;
    }
    text_setcur(out, 0);
    return out;
}

// The current line with the digits before its first "." grouped by three.
HTEXT grouped_line(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    std::string line = p ? std::string(p, size_t(n)) : "";
    const size_t e = line.find_first_of("\r\n");
    if (e != std::string::npos) line.resize(e);
    if (!line.empty() && ((line[0] >= '0' && line[0] <= '9') || line[0] == '-'))
        return number_group_digits(line.data(), int64_t(line.size()));
    return text_of(line);
}

HTEXT page_from_text(HTEXT t, uint32_t partial_opts, uint32_t whole_opts) {
    if (t->view && sel_is_partial(t->view)) {
        HTEXT sel = html_selection_copy(t);
        HTEXT r = sel ? html_from_text(sel, partial_opts) : nullptr;
        text_free(sel);
        return r;
    }
    return html_from_text(t, whole_opts);
}

HTEXT plain_from_html(HTEXT t, uint32_t options) {
    HTEXT src = html_selection_copy(t);
    HTEXT r = src ? html_to_plain(src, options) : nullptr;
    text_free(src);
    return r;
}

HTEXT last_step(HTEXT t, uint32_t from, uint32_t to) {
    if (from == HFMT_TAGGED) return html_from_tagged(t, to);
    if (from == HFMT_FORM) {
        HTEXT d = text_dup(t);
        if (d) html_form_decode(d, 0);
        return d;
    }
    return nullptr;
}

}  // namespace

HTEXT html_selection_copy(HTEXT t) {
    if (!t) return nullptr;
    if (t->view && sel_is_partial(t->view)) {
        const int64_t a = sel_start(t->view), b = sel_end(t->view);
        const std::string s = text_string(t);
        if (a >= 0 && b > a && size_t(b) <= s.size()) return text_of(s.substr(size_t(a), size_t(b - a)));
    }
    return text_dup(t);
}

HTEXT html_convert(HTEXT t, uint32_t from, uint32_t to) {
    if (!t) return nullptr;
    if (from == HFMT_RUBYTAGGED && (to == HFMT_JISRUBY || to == HFMT_AOZORARUBY))
        return xhtml_lines(t, to == HFMT_JISRUBY ? 0x101 : 0x201);
    if (from == HFMT_PARENRUBY && to == HFMT_RUBYTAGGED) return paren_ruby_to_angle(t);
    switch (to) {
    case HFMT_DISPLAYED:
        return view_displayed_text(t);
    case HFMT_JIS:
        if (from == HFMT_TAGGED) return html_from_tagged(t, HFMT_JIS);
        break;
    case HFMT_HTMLNOGEN:
        if (from == HFMT_TAGGED) return html_from_tagged(t, HFMT_HTMLNOGEN);
        if (from == HFMT_HTML) {
            HTEXT res = text_new();
            if (!res) return nullptr;
            rec_setint(res, HFMT_HTMLNOGEN, 1);
            HTEXT r = converted(t, res);
            text_free(res);
            return r;
        }
        return page_from_text(t, HPAGE_FRAGMENT, HPAGE_NOGEN);
    case HFMT_EBOOK:
        return html_from_text(t, 0x0F);
    case HFMT_EBOOK2:
        return html_from_text(t, 0x2F);
    case HFMT_EBOOK4:
        return html_from_text(t, 0x4F);
    case HFMT_FORM: {
        HTEXT d = text_dup(t);
        if (d) html_form_encode(d);
        return d;
    }
    case HFMT_HTML:
        if (from == HFMT_TAGGED) return html_from_tagged(t, HFMT_HTML);
        if (from == HFMT_HTML) return converted(t, nullptr);
        return page_from_text(t, HPAGE_FRAGMENT, 0);
    case HFMT_PLAIN:
        if (from == HFMT_HTML) return plain_from_html(t, 0);
        if (from == HFMT_DISPLAYED) return text_join_wrapped(t, 0);
        if (from == HFMT_JIS) return notation_to_plain(t);
        break;
    case HFMT_GROUPED:
        return grouped_line(t);
    case HFMT_FILETITLE:
        return str_rangetitle(t, text_viewstart(t), text_viewend(t), 2);
    case HFMT_BODYTITLE: {
        const std::string s = text_string(t);
        int64_t a = rec_namecolon(s.c_str()) ? rec_bodyptr(t) : 0;
        if (a < 0) a = 0;
        int64_t e = a;
        while (e < int64_t(s.size()) && s[size_t(e)] != '\r' && s[size_t(e)] != '\n') e++;
        return str_rangetitle(t, a, e, 6);
    }
    case HFMT_STRIPPED:
        if (from == HFMT_HTML) {
            HTEXT d = text_dup(t);
            if (d) code_striptags(d);
            return d;
        }
        break;
    case HFMT_NORMALISED:
        return from == HFMT_HTML ? converted(t, nullptr) : nullptr;
    case HFMT_NOTATION:
        if (from == HFMT_HTML) return html_to_plain(t, 1);
        break;
    default:
        break;
    }
    return last_step(t, from, to);
}

void html_write_tag(HTEXT out, uint32_t id, uint32_t flags) {
    if (!out || !id) return;
    std::string s = htmli::tag_of(id, flags & 1);
    if (flags & 2) s += "\r\n";
    text_addbytes(out, s.data(), int64_t(s.size()));
}

void html_write_notation_mark(HTEXT out, uint32_t kind, int closing) {
    if (!out || !kind || !out->style) return;
    const char* m = tag_notation(out->style, closing ? tag_close(kind) : kind);
    if (m && *m) text_addbytes(out, m, int64_t(strlen(m)));
}

namespace {

enum : uint32_t {
    K_BOLD = 2, K_H = 8, K_ITALIC = 9, K_UNDER = 21, K_TD = 724, K_IMG = 12139, K_SUB = 25382, K_SUP = 25396,
    K_BEAM = 99841, K_DOTS = 206803, K_RUBY = 867121, K_ALIGN = 2251418, K_INDENT = 567903836,
    L_UL = 768, L_OL = 552, L_DL = 156, L_LI = 441,
};

// One tag of tagged text: 0x1F, bytes that are not letters ("/" among them closes), the name,
// attributes each after 0x1D, 0x1E.
struct Tag {
    uint32_t id = 0;  // 0 for a name that packs to nothing
    bool footnote = false;
    bool closing = false;
    const char* attrs = nullptr;  // inside the tag, for html_tagged_attr
    const char* end = nullptr;    // after the 0x1E
};

bool read_tag(const char* p, const char* le, Tag* t) {
    const char* q = p + 1;
    while (q < le && !((*q >= 'A' && *q <= 'Z') || (*q >= 'a' && *q <= 'z')) && static_cast<unsigned char>(*q) >= 0x20) {
        if (*q == '/') t->closing = true;
        q++;
    }
    const char* n = q;
    while (q < le && ((*q >= 'A' && *q <= 'Z') || (*q >= 'a' && *q <= 'z') || (*q >= '0' && *q <= '9') || *q == '$' ||
                      *q == '_'))
        q++;
    const std::string name(n, size_t(q - n));
    t->attrs = q;
    const char* e = q;
    while (e < le && *e != 0x1E) e++;
    if (e >= le) return false;
    t->end = e + 1;
    if (name.size() <= 6) t->id = name.empty() ? 0 : id_pack(name.c_str());
    else if (name.size() == 8 && str_nicmp(name.c_str(), "FOOTNOTE", 8) == 0) t->footnote = true;
    return true;
}

std::string attr(const Tag& t, const char* name) {
    int64_t n = 0;
    const char* v = html_tagged_attr(t.attrs, name, &n);
    return v ? std::string(v, size_t(n)) : std::string();
}

}  // namespace

HTEXT html_from_tagged(HTEXT src, uint32_t to) {
    if (!src) return nullptr;
    const bool html = to == HFMT_HTML || to == HFMT_HTMLNOGEN, jis = to == HFMT_JIS;
    HTEXT work = html ? text_dup(src) : src;
    if (!work) return nullptr;
    if (html) html_text_escape(work, 1);
    HTEXT out = text_newdoc();
    if (!out) {
        if (work != src) text_free(work);
        return nullptr;
    }
    if (jis) style_assign(out, &preset_jis_id, nullptr);
    std::string o;  // the output so far; out only carries the notation's marks
    auto mark = [&](uint32_t kind, bool closing) {
        const char* m = out->style ? tag_notation(out->style, closing ? tag_close(kind) : kind) : nullptr;
        if (m) o += m;
    };
    if (html) {
        o += "<html>\r\n<head>\r\n";
        if (to == HFMT_HTML) o += std::string(HTML_GENERATOR_LINE) + "\r\n";
        o += "</head>\r\n<body>\r\n";
    }
    std::string notes;
    uint32_t list = 0;
    bool table = false, quote = false;
    const std::string s = text_string(work);
    size_t i = 0;
    while (i < s.size()) {
        size_t le = s.find('\n', i);
        const size_t next = le == std::string::npos ? s.size() : le + 1;
        if (le == std::string::npos) le = s.size();
        if (le > i && s[le - 1] == '\r') le--;
        const char* p = s.c_str() + i;
        const char* e = s.c_str() + le;
        const size_t linestart = o.size();
        std::string pending;  // closings for the line's end
        uint32_t linelist = 0;
        bool cells = false, heading = false, quoteline = false;
        std::string reading;
        bool inruby = false;
        const char* run = p;
        while (p < e) {
            if (*p != 0x1F) {
                p += html_chrlen(p, e);
                continue;
            }
            o.append(run, size_t(p - run));
            Tag t;
            if (!read_tag(p, e, &t)) {
                run = p = e;  // no 0x1E on the line: the rest of it is dropped
                break;
            }
            switch (t.footnote ? 0 : t.id) {
            case K_BOLD:
            case K_UNDER:
            case K_SUB:
            case K_SUP:
                if (html) o += htmli::tag_of(t.id, t.closing);
                else if (jis) mark(t.id, t.closing);
                break;
            case K_ITALIC:
                if (html) o += htmli::tag_of(t.id, t.closing);
                break;
            case K_DOTS:
                if (html) o += t.closing ? "</b>" : "<b>";
                else if (jis) mark(TAG_DOTS, t.closing);
                break;
            case K_H: {
                const std::string lv = attr(t, nullptr);
                const int n = lv.empty() ? 0 : atoi(lv.c_str());
                if (n >= 1 && n <= 6 && !t.closing) {
                    if (html) {
                        o += "<h" + std::to_string(n) + ">";
                        pending.insert(0, "</h" + std::to_string(n) + ">");
                        heading = true;
                    } else {
                        o += std::string(size_t(n), '.');
                    }
                }
                break;
            }
            case K_TD:
                if (html) {
                    if (!table && !cells) o += "<table border=\"1\">\r\n";
                    o += "<td>";
                    cells = true;
                } else {
                    o += '\t';
                }
                break;
            case K_IMG: {
                const std::string src = attr(t, "SRC");
                if (!src.empty()) {
                    if (html) o += "<img src=\"" + src + "\">";
                    else if (jis) o += "\"" + src + "\"";
                    else o += "\x90\x7d(\"" + src + "\")";
                }
                break;
            }
            case K_RUBY:
                if (!t.closing) {
                    const std::string r = attr(t, nullptr);
                    if (!r.empty()) {
                        reading = r;
                        inruby = true;
                        if (html) o += "<ruby><rb>";
                        else if (jis) mark(TAG_RUBYBASE, false);
                        else o += "<.rb>";
                    }
                } else if (html) {
                    o += "</rb><rt>" + reading + "</rt></ruby>";
                    reading.clear();
                    inruby = false;
                } else if (inruby) {
                    if (jis) {
                        mark(TAG_RUBY, false);
                        o += reading;
                        mark(TAG_RUBY, true);
                        mark(TAG_RUBYBASE, true);
                    } else {
                        o += "<./rb><.rt>" + reading + "<./rt>";
                    }
                    reading.clear();
                    inruby = false;
                }
                break;
            case K_ALIGN:
                if (html && !t.closing) {
                    const std::string a = attr(t, nullptr);
                    if (a.size() == 6 && str_nicmp(a.c_str(), "center", 6) == 0) {
                        o += "<p align=\"center\">\r\n";
                        pending.insert(0, "</p>");
                    } else if (a.size() == 5 && str_nicmp(a.c_str(), "right", 5) == 0) {
                        o += "<p align=\"right\">\r\n";
                        pending.insert(0, "</p>");
                    }
                }
                break;
            case K_INDENT: {
                const std::string a = attr(t, nullptr);
                if (!a.empty() && atoi(a.c_str()) != 0) {
                    if (html) {
                        quoteline = true;
                        if (!quote) o += "<blockquote>\r\n";
                    } else {
                        o += '\t';
                    }
                }
                break;
            }
            case K_BEAM:
                if (html) {
                    const std::string before = o.substr(linestart);
                    size_t d = 0;
                    while (d < before.size() && before[d] >= '0' && before[d] <= '9') d++;
                    const bool bullet = before == "\x81\x45";
                    const bool numbered = d > 0 && d + 1 == before.size() && before[d] == '.';
                    if (bullet || numbered) {
                        const uint32_t kind = bullet ? L_UL : L_OL;
                        o.resize(linestart);
                        if (list != kind) {
                            if (list) o += htmli::tag_of(list, true);
                            o += htmli::tag_of(kind, false) + "\r\n";
                        }
                        o += htmli::tag_of(L_LI, false);
                        linelist = kind;
                    } else {
                        std::string head;
                        if (list != L_DL) {
                            if (list) head += htmli::tag_of(list, true) + "\r\n";
                            head += htmli::tag_of(L_DL, false) + "\r\n";
                        }
                        head += "<dt>";
                        o.insert(linestart, head);
                        o += "<dd>";
                        linelist = L_DL;
                    }
                } else {
                    o += '\t';
                }
                break;
            case 0: {
                if (!t.footnote) break;
                const std::string num = attr(t, "NUM");
                const int n = num.empty() ? 1 : atoi(num.c_str());
                char buf[32];
                snprintf(buf, sizeof buf, "(*%d)", n);
                o += buf;
                notes += buf;
                if (html) notes += "<br>";
                notes += "\r\n";
                // Each unnamed attribute in turn.
                for (const char* q = t.attrs; q < t.end; q++) {
                    if (*q != 0x1D || q[1] != '=') continue;
                    const char* v = q + 2;
                    const char* ve = v;
                    while (ve < t.end && *ve != 0x1D && *ve != 0x1E) ve++;
                    notes.append(v, size_t(ve - v));
                    if (html) notes += "<br>";
                    notes += "\r\n";
                }
                notes += "\r\n";
                break;
            }
            default:
                break;
            }
            p = t.end;
            run = p;
        }
        o.append(run, size_t(p - run));
        o += pending;
        if (html && cells) {
            const size_t td = o.rfind("<td>");
            if (td != std::string::npos && td >= linestart) o.replace(td, 4, "</td>");
        }
        std::string head;
        if (list && !linelist) head += htmli::tag_of(list, true) + "\r\n";
        if (table && !cells) head += "</table>\r\n";
        if (quote && !quoteline) head += "</blockquote>\r\n";
        if (!head.empty()) o.insert(linestart, head);
        if (html && !linelist && !heading) o += cells ? "<tr>" : "<br>";
        o += "\r\n";
        list = linelist;
        table = cells;
        quote = quoteline;
        i = next;
    }
    if (html) {
        if (list) o += htmli::tag_of(list, true) + "\r\n";
        if (table) o += "</table>\r\n";
        if (quote) o += "</blockquote>\r\n";
    }
    if (!notes.empty()) {
        if (html) o += "<br>";
        o += "\r\n" + notes;
    }
    if (html) o += "</body>\r\n</html>\r\n";
    if (work != src) text_free(work);
    text_setcur(out, 0);
    if (!o.empty() && text_insbytes(out, o.data(), int64_t(o.size())) != int64_t(o.size())) {
        text_free(out);
        return nullptr;
    }
    text_setcur(out, 0);
    return out;
}
