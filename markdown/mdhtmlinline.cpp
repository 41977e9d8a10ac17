// Inline HTML of Markdown lines: emphasis, code spans, ruby, entities, table cells, footnote
// references, anchors, formulas, links and images.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

#include "html/htmlchr.h"
#include "text/fileutil.h"
#include "text/recfield.h"
#include "markdown/mdblock.h"
#include "markdown/mdhtml.h"
#include "markdown/mdinline.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

constexpr uint32_t F_SRC = 25275, F_TITLE = 34038581, F_TEXT = 940484, F_LEN = 15746;
constexpr uint32_t F_FORMULA = 22781148, F_IMAGEADDR = 27876;
constexpr int kMarkdownKind = 14;

// 出力失敗: / 出力済: / 更新なし:
const char kCopyFailed[] = "\x8Fo\x97\xCD\x8E\xB8\x94s: %s\n";
const char kWritten[] = "\x8Fo\x97\xCD\x8D\xCF: %s\n";
const char kUnchanged[] = "\x8DX\x90V\x82\xC8\x82\xB5: %s\n";

int chlen(const char* p, const char* end) { return html_chrlen(p, end); }

std::string field(HTEXT rec, uint32_t id) {
    char* p = rec_getdup(rec, id);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

std::string attr_escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '"') o += "&quot;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}

const char* entity_of(char c);
const char* entity(uint32_t a) { return a == 1780 ? "&amp;" : a == 452 ? "&lt;" : "&gt;"; }
const char* entity_of(char c) { return c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr; }

// The length of an autolink at p ("<scheme:address>" or "<name@host>"), 0 when there is none;
// *mail is set for an address without a scheme.
int autolink_len(const char* p, const char* end, bool* mail) {
    if (p >= end || *p != '<') return 0;
    const char* q = p + 1;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* s = q;
    if (q < end && alpha(*q)) {
        q++;
        while (q < end && (alpha(*q) || digit(*q) || *q == '+' || *q == '.' || *q == '-')) q++;
        if (q < end && *q == ':' && q - s >= 2 && q - s <= 32) {
            q++;
            while (q < end && *q != '>' && *q != '<' && static_cast<unsigned char>(*q) > ' ') q++;
            if (q < end && *q == '>') return *mail = false, int(q + 1 - p);
            return 0;
        }
    }
    q = s;
    static const char local[] = ".!#$%&'*+/=?^_`{|}~-";
    while (q < end && (alpha(*q) || digit(*q) || strchr(local, *q))) q++;
    if (q == s || q >= end || *q != '@') return 0;
    q++;
    for (;;) {  // labels of letters, digits and inner hyphens, joined by dots
        const char* l = q;
        while (q < end && (alpha(*q) || digit(*q) || *q == '-')) q++;
        if (q == l || q - l > 63 || *l == '-' || q[-1] == '-') return 0;
        if (q < end && *q == '.') {
            q++;
            continue;
        }
        break;
    }
    if (q < end && *q == '>') return *mail = true, int(q + 1 - p);
    return 0;
}

// What stands at a "<" of a line [p, end): 1 a well-formed tag, comment, declaration or
// instruction closed on the line; 0 something a browser would take for a tag that is none (its
// text would vanish); -1 a tag that may go on past the line.
int tag_at(const char* p, const char* end) {
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto alnum = [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto closed_by = [&](const char* from, const char* mark) {
        const std::string_view rest(from, size_t(end - from));
        return rest.find(mark) != std::string_view::npos ? 1 : -1;
    };
    const char* q = p + 1;
    if (q >= end) return 0;
    if (end - q >= 3 && strncmp(q, "!--", 3) == 0) {
        // A comment's text neither starts with ">" or "->" nor holds "--": "<!-- a -- b -->" is text.
        const std::string_view rest(q + 3, size_t(end - q - 3));
        const size_t close = rest.find("-->");
        if (close == std::string_view::npos) return -1;
        const std::string_view body = rest.substr(0, close);
        if (rest[0] == '>' || rest.substr(0, 2) == "->" || body.find("--") != std::string_view::npos ||
            (!body.empty() && body.back() == '-'))
            return 0;
        return 1;
    }
    if (end - q >= 8 && strncmp(q, "![CDATA[", 8) == 0) return closed_by(q + 8, "]]>");
    if (*q == '?') return closed_by(q + 1, "?>");
    if (*q == '!') return q + 1 < end && alpha(q[1]) ? closed_by(q + 1, ">") : 0;
    const bool closing = *q == '/';
    if (closing) q++;
    if (q >= end || !alpha(*q)) return 0;
    while (q < end && (alnum(*q) || *q == '-')) q++;
    if (closing) {
        while (q < end && blank(*q)) q++;
        return q >= end ? -1 : *q == '>' ? 1 : 0;
    }
    for (;;) {
        const char* b = q;
        while (q < end && blank(*q)) q++;
        if (q >= end) return -1;
        if (*q == '>') return 1;
        if (*q == '/') return q + 1 < end && q[1] == '>' ? 1 : q + 1 >= end ? -1 : 0;
        if (q == b || !(alpha(*q) || *q == '_' || *q == ':')) return 0;
        while (q < end && (alnum(*q) || *q == '_' || *q == '.' || *q == ':' || *q == '-')) q++;
        const char* n = q;
        while (n < end && blank(*n)) n++;
        if (n < end && *n == '=') {
            q = n + 1;
            while (q < end && blank(*q)) q++;
            if (q >= end) return -1;
            if (*q == '"' || *q == '\'') {
                // A value left open would hide the rest of the line in the attribute.
                const char* c = static_cast<const char*>(memchr(q + 1, *q, size_t(end - q - 1)));
                if (!c) return 0;
                q = c + 1;
            } else {
                const char* v = q;
                while (q < end && !blank(*q) && !strchr("\"'=<>`", *q)) q++;
                if (q == v) return 0;
            }
        }
    }
}

std::string text_escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (const char* e = entity_of(c)) o += e;
        else o += c;
    }
    return o;
}

bool web_address(const std::string& s) {
    return s.compare(0, 7, "http://") == 0 || s.compare(0, 8, "https://") == 0;
}

// rel joined to the folder of base; "" unless rel is relative and stays inside that folder.
std::string beside(const std::string& base, const std::string& rel) {
    if (rel.empty() || rel[0] == '/' || html_haschr(rel.data(), rel.data() + rel.size(), "\\:")) return {};
    for (size_t a = 0; a <= rel.size();) {
        size_t b = rel.find('/', a);
        if (b == std::string::npos) b = rel.size();
        const std::string step = rel.substr(a, b - a);
        if (step == "..") return {};
        a = b + 1;
    }
    const size_t slash = base.rfind('/');
    return slash == std::string::npos ? std::string() : base.substr(0, slash + 1) + rel;
}

// Copies a local image beside the page, unless it is there already and unchanged.
void copy_image(MDHTMLOUT* st, const std::string& address) {
    if (web_address(address)) return;
    const char* doc = tobj_getstr(st->text, TP_NAME);
    const char* page = st->out ? tobj_getstr(st->out, TP_NAME) : nullptr;
    if (!doc || !page) return;
    std::string rel = address.substr(0, address.find_first_of("?#"));
    const std::string from = beside(doc, rel), to = beside(page, rel);
    if (from.empty() || to.empty()) {
        win_trace("md: image not copied: %s\n", address.c_str());
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path nf = file_native_utf8(from.c_str()), nt = file_native_utf8(to.c_str());
    if (!fs::is_regular_file(nf, ec)) return;  // nothing to copy
    const bool file_mode = (st->mode & 3) == 0;
    bool same = fs::exists(nt, ec) && fs::file_size(nf, ec) == fs::file_size(nt, ec) &&
                fs::last_write_time(nt, ec) >= fs::last_write_time(nf, ec);
    if (nf == nt) same = true;
    if (same && st->text->mdopts != 2) {
        if (file_mode) win_trace(kUnchanged, to.c_str());
        return;
    }
    if (nf != nt) {
        path_make_folders(to.c_str());
        if (!file_copy(from.c_str(), to.c_str(), 0)) {
            win_trace(kCopyFailed, to.c_str());
            return;
        }
    }
    if (file_mode) win_trace(kWritten, to.c_str());
}

// The link text with "![alt](src)" images as elements.
std::string link_text(MDHTMLOUT* st, const std::string& text) {
    std::string o;
    for (size_t i = 0; i < text.size();) {
        size_t b = text.find("![", i);
        size_t m = b == std::string::npos ? b : text.find("](", b);
        size_t e = m == std::string::npos ? m : text.find(')', m);
        if (e == std::string::npos) {
            o += text.substr(i);
            break;
        }
        o += text.substr(i, b - i);
        const std::string src = text.substr(m + 2, e - m - 2), alt = text.substr(b + 2, m - b - 2);
        o += "<img src=\"" + attr_escape(src) + "\" alt=\"" + attr_escape(alt) + "\">";
        copy_image(st, src);
        i = e + 1;
    }
    return o;
}

// The labels of the text's footnote definitions ("[^label]:" at a line start), read once per
// change of the text: a document with many references is scanned once, not once per reference.
bool footnote_defined(HTEXT t, const std::string& label) {
    struct Cache {
        HTEXT text = nullptr;
        int32_t modcount = -1;
        int64_t len = -1;
        std::unordered_set<std::string> labels;
    };
    static thread_local Cache c;
    if (c.text != t || c.modcount != t->modcount || c.len != text_len(t)) {
        c.text = t, c.modcount = t->modcount, c.len = text_len(t);
        c.labels.clear();
        const char* b = text_cstr(t);
        const int64_t n = text_len(t);
        for (int64_t i = 0; i < n;) {
            int64_t j = i;
            while (j < n && j - i < 3 && b[j] == ' ') j++;
            if (j + 2 < n && b[j] == '[' && b[j + 1] == '^') {
                int64_t e = j + 2;
                while (e < n && b[e] != ']' && b[e] != '\r' && b[e] != '\n') e++;
                if (e + 1 < n && b[e] == ']' && b[e + 1] == ':' && e > j + 2) c.labels.insert(std::string(b + j + 2, size_t(e - j - 2)));
            }
            while (i < n && b[i] != '\n') i++;
            i++;
        }
    }
    return c.labels.count(label) > 0;
}

}  // namespace

void md_html_media(MDHTMLOUT* st, HTEXT out, HTEXT link, int image) {
    if (!st || !out || !link) return;
    const std::string title = field(link, F_TITLE), text = field(link, F_TEXT);
    std::string src = field(link, F_SRC);
    // The plain dialect's "<...>" form of an address (which may hold blanks and parentheses).
    if (st->text->mddialect == 1 && src.size() >= 2 && src.front() == '<' && src.back() == '>')
        src = src.substr(1, src.size() - 2);
    std::string o = image ? "<img src=\"" : "<a href=\"";
    o += attr_escape(src) + "\"";
    if (!title.empty() || rec_hasfield(link, F_TITLE, REC_IDKEY)) o += " title=\"" + attr_escape(title) + "\"";
    if (image) {
        o += " alt=\"" + attr_escape(text) + "\">";
        copy_image(st, src);
    } else {
        o += ">" + (text.find("![") != std::string::npos ? link_text(st, text) : text) + "</a>";
    }
    text_addbytes(out, o.data(), int64_t(o.size()));
}

int md_inline_html(MDHTMLOUT* st, const char* cs, const char* ls, const char* le) {
    if (!st || !cs || !ls || cs > le) return 0;
    HTEXT t = st->text;
    HTEXT target = md_target(st);
    const PARAATTR* pa = t->paraattr;
    const uint32_t* a = pa && pa->array && pa->start == ls - text_cstr(t) ? pa->array : nullptr;
    const int64_t na = a ? pa->end - pa->start : -1;
    auto attr = [&](const char* q) -> uint32_t {
        const int64_t k = q - ls;
        const uint32_t v = a && k >= 0 && k <= na ? a[k] : 0;
        return v == MDA_RAWTAG ? 0 : v;
    };
    const bool table = st->block_flags & 0x40;
    const int head = st->flags & 3;
    const uint32_t cell_id = head != 0 ? 728 : 724;
    const bool raw_ok = !((st->block_flags >> 2) & 7) && t->dockind == kMarkdownKind;
    std::string o;
    size_t ruby_base = std::string::npos, reading = std::string::npos;
    bool intag = false, incode = false, hard = false, first = true;
    int col = 0;
    // Emphasis written open on this line, by kind (em, strong, u): a closer with nothing open
    // stays as its marks, so the page never gets a stray end tag.
    int open[3] = {0, 0, 0};
    auto flush = [&] {
        if (!o.empty()) text_addbytes(target, o.data(), int64_t(o.size()));
        o.clear();
        ruby_base = reading = std::string::npos;
    };
    auto cell = [&](const char* q) {
        if (q + 1 >= le || head == 2) return;
        col++;
        const int align = col <= 100 ? st->col_align[col < 100 ? col : 99] : 0;
        char b[64];
        if (head == 0) {
            if (col == 1 && (st->row_header & 1)) o += "<th class=\"clm\"";
            else {
                snprintf(b, sizeof b, "<%s class=\"clm%d\"", cell_id == 728 ? "th" : "td",
                         col - ((st->row_header & 1) ? 1 : 0));
                o += b;
            }
        } else {
            o += cell_id == 728 ? "<th class=\"row\"" : "<td class=\"row\"";
        }
        if (align == MDAL_LEFT) o += " align=\"left\"";
        else if (align == MDAL_CENTER) o += " align=\"center\"";
        else if (align == MDAL_RIGHT) o += " align=\"right\"";
        o += ">";
    };
    for (const char* q = cs; q < le;) {
        uint32_t v = attr(q);
        if (!table && (v == 724 || v == 728)) v = 0;
        if (table && first && *q != ' ' && *q != '\t') {
            first = false;
            if (v != 724 && v != 728) cell(q);
        }
        const int n = chlen(q, le);
        switch (v) {
        case 0: {
            const char c = *q;
            const char* ent = entity_of(c);
            if (ent && (!raw_ok || incode)) {
                o += ent;
            } else if (bool mail = false; c == '<' && !intag && t->mddialect == 1 && autolink_len(q, le, &mail)) {
                // An address in angle brackets is a link to itself, not a tag that hides it.
                const int len = autolink_len(q, le, &mail);
                const std::string addr(q + 1, size_t(len - 2));
                o += "<a href=\"" + attr_escape(text_escape((mail ? "mailto:" : "") + addr)) + "\">" + text_escape(addr) + "</a>";
                q += len;
                continue;
            } else if (c == '<' && !intag && t->mddialect == 1 && tag_at(q, le) == 0) {
                o += "&lt;";
            } else if (c == '<') {
                intag = true, o += c;
            } else if (c == '>') {
                intag = false, o += c;
            } else if ((c == ' ' || c == '\t') && !intag) {
                int w = 0;
                while (q < le && (*q == ' ' || *q == '\t') && attr(q) == 0) w += *q == '\t' ? 4 : 1, q++;
                o += ' ';
                for (int k = 1; k < w; k++) o += "&nbsp;";
                continue;
            } else {
                o.append(q, size_t(n));
            }
            q += n;
            continue;
        }
        case MDA_STRONG:
        case MDA_EMPH:
        case MDA_UNDER: {
            // A mark closed right where it opens encloses nothing: its marks stay as text.
            const int w = v == MDA_EMPH ? 1 : 2;
            const uint32_t end_mark = v == MDA_EMPH ? MDA_EMPH_END : v == MDA_STRONG ? MDA_STRONG_END : MDA_UNDER_END;
            if (q + 2 * w <= le && attr(q + w) == end_mark) {
                o.append(q, size_t(2 * w)), q += 2 * w;
                continue;
            }
            o += v == MDA_EMPH ? "<em>" : v == MDA_STRONG ? "<strong>" : "<u>";
            open[v == MDA_EMPH ? 0 : v == MDA_STRONG ? 1 : 2]++;
            q += w;
            continue;
        }
        case MDA_STRONG_END:
        case MDA_EMPH_END:
        case MDA_UNDER_END: {
            const int k = v == MDA_EMPH_END ? 0 : v == MDA_STRONG_END ? 1 : 2;
            const int w = k == 0 ? 1 : 2;
            if (open[k] > 0) open[k]--, o += k == 0 ? "</em>" : k == 1 ? "</strong>" : "</u>";
            else o.append(q, size_t(std::min<int64_t>(w, le - q)));
            q += w;
            continue;
        }
        case MDA_BR: o += "<br>", q += 4; continue;
        case MDA_AMP:
            o += entity(v), q += 1;
            continue;
        case MDA_LT:
        case MDA_GT: o += entity(v), q += 1; continue;
        case MDA_ESCAPE: {
            q += 1;
            if (q >= le) continue;
            const int m = chlen(q, le);
            if (const char* ent = entity_of(*q)) o += ent;
            else o.append(q, size_t(m));
            q += m;
            continue;
        }
        case MDA_CODE: o += "<code>", incode = true, q += 1; continue;
        case MDA_CODE_END: o += "</code>", incode = false, q += 1; continue;
        case MDA_RUBYBASE: q += n, ruby_base = o.size(); continue;
        case MDA_RUBYIMPLIED: ruby_base = o.size(), o.append(q, size_t(n)), q += n; continue;
        case MDA_RUBY:
            if (ruby_base != std::string::npos) o.insert(ruby_base, "<ruby><rb>");
            o += "</rb>";
            q += n;
            reading = o.size();
            continue;
        case MDA_RUBY_END:
            if (reading != std::string::npos) o.insert(reading, "<rt>");
            o += "</rt></ruby>";
            q += n;
            ruby_base = reading = std::string::npos;
            continue;
        case 724:
        case 728: cell(q), q += 1; continue;
        case MDA_IMAGETEXT:
        case MDA_LINK: {
            HTEXT rec = md_link_record(t, ls, q, le);
            if (!rec) {
                q += 1;
                continue;
            }
            flush();
            md_html_media(st, target, rec, v == MDA_IMAGETEXT);
            const int32_t len = rec_getint(rec, F_LEN);
            text_free(rec);
            // An emphasis that closes inside the link's text closes after the link, or it
            // would stay open over the rest of the page.
            // Marks opened inside the text close there too; only a closer of an emphasis open
            // before the link is written.
            int inner[3] = {0, 0, 0};
            for (const char* p = q + 1; p < q + len && p < le; p++) {
                const uint32_t w = attr(p);
                const int k = w == MDA_EMPH || w == MDA_EMPH_END ? 0 : w == MDA_STRONG || w == MDA_STRONG_END ? 1
                            : w == MDA_UNDER || w == MDA_UNDER_END ? 2 : -1;
                if (k < 0) continue;
                if (w == MDA_EMPH || w == MDA_STRONG || w == MDA_UNDER) inner[k]++;
                else if (inner[k] > 0) inner[k]--;
                else if (open[k] > 0) open[k]--, o += k == 0 ? "</em>" : k == 1 ? "</strong>" : "</u>";
            }
            q += len > 0 ? len : 1;
            continue;
        }
        case MDA_FOOTREF: {
            const char* lb = q + 2;
            const char* e = lb;
            while (e < le && *e != ']') e++;
            const std::string label(lb, size_t(e - lb));
            const std::string key = "^" + label;
            const bool found = footnote_defined(t, label);
            if (found) {
                st->footnote_count++;
                const std::string l = attr_escape(label);
                o += "<sup id=\"fnref:" + l + "\"><a href=\"#fn:" + l + "\" rel=\"footnote\">" +
                     std::to_string(st->footnote_count) + "</a></sup>";
                if (!st->footnote_refs) st->footnote_refs = text_new();
                text_gotoend(st->footnote_refs);
                text_addstr(st->footnote_refs, (key + "\n").c_str());
            }
            q = e < le ? e + 1 : le;
            continue;
        }
        case MDA_DIRECTIVE: {
            for (const char* p = q; p + 1 < le; p++) {
                if (p[0] != '{' || p[1] != '#') continue;
                const char* nm = p + 2;
                const char* ne = nm;
                while (ne < le && (std::isalnum(static_cast<unsigned char>(*ne)) || *ne == '-')) ne++;
                const char* close = ne;
                while (close < le && *close != '}') close++;
                if (close < le && ne > nm && *ne != ':') o += "<a name=\"" + std::string(nm, size_t(ne - nm)) + "\"></a>";
                p = close;
            }
            q = le;
            continue;
        }
        case MDA_FORMULA: {
            HTEXT rec = text_new();
            md_formula_record(t, a, ls, q, rec, 0);
            const int32_t len = rec_getint(rec, F_LEN);
            if (st->flags & 0x80) o += "\\(" + field(rec, F_FORMULA) + "\\)";
            else o += "<img src=\"" + attr_escape(field(rec, F_IMAGEADDR)) + "\" class=\"formula\">";
            text_free(rec);
            q += len > 0 ? len : 1;
            continue;
        }
        case MDA_HARDBREAK: hard = true, q = le; continue;
        case MDA_TRAILBLANK: q = le; continue;
        case MDA_HIDDEN: q += 1; continue;
        default: q += n; continue;
        }
    }
    flush();
    return t->mddialect == 1 ? (hard ? 1 : 0) : 1;
}
