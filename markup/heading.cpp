#include "markup/heading.h"

#include <cstring>
#include <string>

#include "base/htmlscan.h"
#include "base/id.h"
#include "edit/vcmd.h"
#include "markup/htmltag.h"
#include "markup/mdroads.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/headrule.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"

HEADINGROADS heading_roads{};

namespace {

constexpr int kMaxLevel = 255;  // display lines keep levels in a byte

// The paragraph's bytes: from p to e (before its line break or NUL). A line the gap splits is
// copied, so that its title offsets stay logical.
struct Line {
    const char* p;
    const char* e;
    const char* limit;  // end of the bytes that can be read after e
    std::string copy;
    bool cut = false;  // only the first bytes were read: e is no line end
};

// How much of a line a level alone is first read from: the marks that decide most levels
// stand at the line's start, and the renderer asks for every row of a long paragraph.
constexpr int64_t kPeek = 256;
// A rule that ran into the end of the bytes read of a cut line: read the whole line.
constexpr int kMore = -2;

// The line at phys; with a peek, no more than that many bytes of it.
bool line_at(HTEXT t, int64_t phys, Line* l, int64_t peek = 0) {
    if (phys < 0 || uint64_t(phys) > t->buffsize) return false;
    const uint64_t pos = uint64_t(phys);
    const bool gap = t->gapend > t->gapstart, gapatend = gap && t->gapend >= t->buffsize;
    uint64_t end = t->buffsize;
    if (gap) {
        if (pos >= t->gapstart && pos < t->gapend && !(gapatend && pos == t->gapstart)) return false;
        if (pos <= t->gapstart) end = t->gapstart;
    }
    auto scan = [](const char* q, const char* lim) {
        while (q < lim && *q != '\r' && *q != '\n' && *q != 0) q++;
        return q;
    };
    l->copy.clear();
    l->cut = false;
    l->p = t->buf + pos;
    l->limit = t->buf + end;
    const char* lim = peek > 0 && int64_t(end - pos) > peek ? l->p + peek : l->limit;
    l->e = scan(l->p, lim);
    if (l->e == lim && lim < l->limit) {
        l->cut = true;
        return true;
    }
    if (l->e < l->limit || !gap || gapatend || end != t->gapstart) return true;
    const char* rest = t->buf + t->gapend;
    const char* top = t->buf + t->buffsize;
    if (peek > 0 && top - rest > peek - (l->e - l->p)) {
        top = rest + (peek - (l->e - l->p));
        l->cut = true;
    }
    const char* re = scan(rest, top);
    if (re < top) {
        l->cut = false;
        re += *re == '\r' && re + 1 < top && re[1] == '\n' ? 2 : *re ? 1 : 0;
    }
    l->copy.assign(l->p, l->e);
    l->copy.append(rest, re);
    l->p = l->copy.c_str();
    l->limit = l->p + l->copy.size();
    l->e = scan(l->p, l->limit);
    return true;
}

// Whether a rule that needs n more bytes from q must see more of a cut line.
bool short_read(const Line& l, const char* q, int64_t n = 0) { return l.cut && l.e - q <= n; }

bool is_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
}
bool is_alnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

int cap(int64_t n) { return n > kMaxLevel ? kMaxLevel : int(n); }

int found(HEADRANGE* r, int level, const char* para, const char* start, const char* end, uint8_t kind,
          uint8_t flags = 0) {
    if (r) {
        *r = HEADRANGE{};
        r->start = uint64_t(start - para);
        r->len = end > start ? uint64_t(end - start) : 0;
        r->flags = flags;
        r->kind = kind;
    }
    return level;
}

// A prefix of the line equal to s, followed by no letter or digit.
bool word_at(const Line& l, const char* q, const char* s) {
    size_t n = strlen(s);
    if (size_t(l.e - q) < n || memcmp(q, s, n) != 0) return false;
    return q + n >= l.e || !is_alnum((unsigned char)q[n]);
}

int pdf_source(const Line& l, HEADRANGE* r) {
    int n = text_road_or(0, heading_roads.pdf_obj, l.p, l.e);
    if (!n) {
        if (word_at(l, l.p, "xref")) n = 4;
        else if (word_at(l, l.p, "trailer")) n = 7;
        else return 0;
    }
    return found(r, 2, l.p, l.p, l.p + n, HEADK_PDFOBJ);
}

// The view kinds and roles of menu-like views, whose texts have no text type.
bool menu_like(HVIEW v) {
    if (!v) return false;
    uint32_t k = uint32_t(v->kind);
    return k == 32292632 || k == 613533 || k == 22087196 || v->role == 13 || v->role == 46;
}

int html_heading(const Line& l, HEADRANGE* r) {
    const char* q = l.p;
    while (q < l.e && is_blank(*q)) q++;
    if (short_read(l, q, 8)) return kMore;  // the tag's mark and level
    int level = outline_html_level(q);
    if (level <= 0) return 0;
    if (!r) return level;
    const char* start = q + html_tag_len(q);
    if (start > l.e) start = l.e;
    const char close[] = {'<', '/', q[1], char('0' + level), '>'};
    const char* end = l.e;
    for (const char* s = start; s + sizeof close <= l.e; s++)
        if (memcmp(s, close, sizeof close) == 0) {
            end = s;
            break;
        }
    return found(r, level, l.p, start, end, HEADK_MARK);
}

const char* skip_quotes(const char* q, const char* e) {
    for (;;) {
        if (q < e && *q == '>') q++;
        else if (e - q >= 2 && (unsigned char)q[0] == 0x81 && (unsigned char)q[1] == 0x84) q += 2;  // "＞"
        else return q;
    }
}

// Two or more of c, then the line end.
bool underline(const Line& l, char c) {
    const char* q = skip_quotes(l.p, l.e);
    const char* s = q;
    while (q < l.e && *q == c) q++;
    return q - s >= 2 && q == l.e;
}

int markdown_heading(HTEXT t, int64_t phys, const Line& l, HEADRANGE* r) {
    const char* q = skip_quotes(l.p, l.e);
    const char* h = q;
    while (h < l.e && *h == '#') h++;
    int64_t n = h - q;
    const int variant = t->mddialect;
    if (n && (variant == 1 || variant == 2) && (h >= l.e || *h != ' ')) n = 0;
    if (n) {
        const char* start = h;
        while (start < l.e && *start == ' ') start++;
        const char* end = l.e;
        while (end > start && is_blank(end[-1])) end--;
        while (end > start && end[-1] == '#') end--;
        while (end > start && is_blank(end[-1])) end--;
        return found(r, cap(n), l.p, start, end, HEADK_HASH);
    }
    const bool dots = t->dockind == TEXTK_MARKDOWN || (t->dockind == TEXTK_MARKDOWN2 && t->mdvariant);
    if (dots && (variant == 0 || variant == 2)) {
        const char* d = q;
        while (d < l.e && *d == '.') d++;
        if (d > q) return found(r, cap(d - q), l.p, d, l.e, HEADK_MARK);
    }
    const int64_t log = text_logpos(t, phys);
    const int64_t next = text_nextlinelog(t, log);
    Line u;
    if (next <= log || !line_at(t, text_physpos(t, next), &u)) return 0;
    int level = underline(u, '=') ? 1 : underline(u, '-') ? 2 : 0;
    return level ? found(r, level, l.p, l.p, l.e, HEADK_UNDERLINE) : 0;
}

int tex_heading(const Line& l, HEADRANGE* r) {
    const char* q = l.p;
    while (q < l.e && is_blank(*q)) q++;
    if (short_read(l, q, 16)) return kMore;  // the longest command
    if (q >= l.e || *q != '\\') return 0;
    static const struct {
        const char* cmd;
        int level;
    } CMDS[] = {{"\\title{", 1},   {"\\part{", 2},       {"\\chapter{", 3},       {"\\section{", 4},
                {"\\subsection{", 5}, {"\\subsubsection{", 6}, {"\\end{document}", 1}};
    for (auto& c : CMDS) {
        size_t n = strlen(c.cmd);
        if (size_t(l.e - q) < n || memcmp(q, c.cmd, n) != 0) continue;
        const bool end = c.cmd[1] == 'e';
        const char* start = q + (end ? 5 : n);
        const char* close = start;
        while (close < l.e && *close != '}') close++;
        if (close >= l.e) close = start;  // no brace: an empty title
        return found(r, c.level, l.p, start, close, end ? HEADK_TEXEND : HEADK_TEX);
    }
    return 0;
}

bool same_word(const char* w, size_t n, const char* kw, bool anycase) {
    if (strlen(kw) != n) return false;
    for (size_t i = 0; i < n; i++) {
        char a = w[i], b = kw[i];
        if (anycase && a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The keyword's level in the language class, 0 for none.
int keyword_level(int cls, const char* w, size_t n) {
    switch (cls) {
    case 1:
        if (same_word(w, n, "function", true) || same_word(w, n, "procedure", true)) return 3;
        return same_word(w, n, "program", true) ? 2 : 0;
    case 2: return same_word(w, n, "sub", false) ? 3 : 0;
    case 3:
        if (same_word(w, n, "def", false)) return 3;
        return same_word(w, n, "class", false) ? 2 : 0;
    case 4: return same_word(w, n, "sub", true) || same_word(w, n, "function", true) ? 3 : 0;
    default: return 0;
    }
}

// -1: no keyword on the line (the text's own convention decides).
int class_heading(int cls, const Line& l, HEADRANGE* r) {
    if (cls == 5) return 0;
    int level = 0;
    for (const char* q = l.p; q < l.e;) {
        if (is_blank(*q)) {
            q++;
            continue;
        }
        if (*q == '"') {
            q++;
            while (q < l.e && *q != '"') q++;
            if (q < l.e) q++;
            continue;
        }
        if (!is_word((unsigned char)*q)) {
            if (level) return found(r, level, l.p, q, l.e, HEADK_NAME);
            q++;
            continue;
        }
        const char* w = q;
        while (q < l.e && is_word((unsigned char)*q)) q++;
        if (level) return found(r, level, l.p, w, q, HEADK_NAME);
        level = keyword_level(cls, w, size_t(q - w));
        if (level && !r) return level;
    }
    return level ? 0 : -1;
}

int line_break_len(const Line& l) {
    if (l.e >= l.limit) return 0;
    if (*l.e == '\r') return l.e + 1 < l.limit && l.e[1] == '\n' ? 2 : 1;
    return *l.e == '\n' ? 1 : 0;
}

int rss_heading(HTEXT t, int64_t phys, const Line& l, HEADRANGE* r) {
    if (text_logpos(t, phys) >= text_len(t)) return 0;
    int level = outline_rss_level(l.p);
    const char* whole = l.e + line_break_len(l);
    switch (level) {
    case 1: {
        int n = html_tag_len(l.p);
        return found(r, 1, l.p, l.p, l.p + n, HEADK_RSSITEM);
    }
    case 2: return found(r, 2, l.p, l.p, whole, HEADK_MARK);
    case 3: {
        if (!r) return 3;
        static const char kEnd[] = "</description>";
        const bool closed = l.e - l.p >= 14 && memcmp(l.e - 14, kEnd, 14) == 0;
        return found(r, 2, l.p, l.p, whole, closed ? HEADK_MARK : HEADK_RSSDESC);
    }
    default: return 0;
    }
}

// The date stamp finder's rule (":" six digits ":" six digits closing the line) on a copied line.
const char* stamp_in_copy(const Line& l) {
    if (l.e - l.p < 14) return nullptr;
    const char* s = l.e - 14;
    if (s[0] != ':' || s[7] != ':') return nullptr;
    for (const char* q = s + 1; q < l.e; q++)
        if (q != s + 7 && !is_digit((unsigned char)*q)) return nullptr;
    return s;
}

int dot_heading(HTEXT t, const Line& l, HEADRANGE* r) {
    const char* q = l.p;
    if (t->headopt)
        while (q < l.e && *q == '\t') q++;
    if (short_read(l, q)) return kMore;
    const char* d = q;
    while (d < l.e && *d == '.') d++;
    if (d == q) return 0;
    if (short_read(l, d) && d - q < kMaxLevel) return kMore;
    const char* end = l.e;
    if (r) {
        const char* stamp = l.copy.empty() ? vcmd_find_datestamp(t, l.p - t->buf) : stamp_in_copy(l);
        if (stamp && stamp >= d && stamp < l.e) end = stamp;
    }
    return found(r, cap(d - q), l.p, d, end, HEADK_MARK, HEADF_DOTS);
}

// Headings written as inline heading tags: 0x1F ["#"]["!"] H 0x1D level ... 0x1E title.
int tagged_heading(const Line& l, HEADRANGE* r) {
    const char* q = l.p;
    if (q >= l.e || *q != 0x1F) return 0;
    auto skip_marks = [&] {
        if (q < l.e && *q == '#') q++;
        if (q < l.e && *q == '!') q++;
    };
    q++;
    skip_marks();
    char name[8];
    int n = 0;
    while (q + n < l.e && n < 7 && is_alnum((unsigned char)q[n])) name[n] = q[n], n++;
    name[n] = 0;
    if (n == 6 && !(q + n < l.e && is_alnum((unsigned char)q[n])) && id_pack(name) == 567903836u) {
        while (q < l.e && *q != 0x1E) q++;
        if (q + 1 >= l.e || q[1] != 0x1F) return 0;
        q += 2;
        skip_marks();
    }
    if (l.e - q < 2 || (*q != 'H' && *q != 'h') || q[1] != 0x1D) return 0;
    q += 2;
    // The first attribute's value: after its "=" (the unnamed attribute has no name); a name
    // without "=" is its own value.
    const char* a = q;
    while (q < l.e && *q != '=' && *q != 0x1D && *q != 0x1E) q++;
    q = q < l.e && *q == '=' ? q + 1 : a;
    int64_t level = 0;
    while (q < l.e && is_digit((unsigned char)*q) && level <= kMaxLevel) level = level * 10 + (*q++ - '0');
    if (!level) return 0;
    const char* start = q;
    while (start < l.e && *start != 0x1E) start++;
    if (start < l.e) start++;
    return found(r, cap(level), l.p, start, l.e, HEADK_MARK);
}

int base36(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

int level_list(const Line& l, HEADRANGE* r) {
    const char* q = l.p;
    int64_t n = 0;
    while (q < l.e && base36((unsigned char)*q) >= 0) {
        if (n <= kMaxLevel) n = n * 36 + base36((unsigned char)*q);
        q++;
    }
    if (short_read(l, q)) return kMore;
    if (q == l.p || q >= l.e || *q != '\t' || !n) return 0;
    return found(r, cap(n), l.p, q + 1, l.e, HEADK_MARK);
}

}  // namespace

int outline_heading_level(HTEXT t, int64_t phys, HEADRANGE* r) {
    if (!t || !t->buf || phys < 0) return 0;
    Line l;
    // A level alone is first read from the line's start; a rule that needs more of a long
    // line reads it whole.
    if (!line_at(t, phys, &l, r ? 0 : kPeek)) return 0;
    auto whole = [&]() -> const Line& {
        if (l.cut) line_at(t, phys, &l);
        return l;
    };
    auto peeked = [&](int (*rule)(const Line&, HEADRANGE*)) {
        int level = rule(l, r);
        return level == kMore ? rule(whole(), r) : level;
    };
    switch (t->dockind) {
    case TEXTK_NONTEXT:
    case TEXTK_IMAGE:
    case TEXTK_NOHEADLIST: return 0;
    case TEXTK_LEVELLIST: return peeked(level_list);
    default: break;
    }
    if (!t->notypeauto) {
        if (menu_like(t->view)) t->notypeauto = 1;
        else style_text_type(t);
    }
    if (t->pdfmode == 1 && !t->pdf) return pdf_source(whole(), r);
    if (outline_uses_rules(t)) {
        int level = outline_rule_level(t, phys, r);
        if (level > 0 && r) {
            // A macro rule writes the range itself: keep it inside the line.
            const uint64_t n = uint64_t(l.e - l.p);
            if (r->start > n) r->start = n;
            if (r->len > n - r->start) r->len = n - r->start;
        }
        return level > 0 ? cap(level) : 0;
    }
    if (t->typenoid) return 0;
    switch (t->dockind) {
    case TEXTK_HTML: return peeked(html_heading);
    case TEXTK_SCENARIO: {
        uint8_t mark[2];
        if (!outline_scenario_mark(t, phys, mark)) return 0;
        return found(r, 3, l.p, l.p + mark[0] + 2, l.e, mark[1]);
    }
    case TEXTK_MARKDOWN: return t->linetab ? text_road_or(0, md_roads.heading_level, t, phys, r) : markdown_heading(t, phys, whole(), r);
    case TEXTK_MARKDOWN2: return markdown_heading(t, phys, whole(), r);
    case TEXTK_TEX: return peeked(tex_heading);
    default: break;
    }
    if (t->langclass) {
        int level = class_heading(t->langclass, whole(), r);
        if (level >= 0) return level;
    }
    if (t->style && ((t->style->flags & STYLEF_SYNTAX) >> STYLEF_SYNTAX_SHIFT) == 3) return tagged_heading(whole(), r);
    switch (t->dockind) {
    case TEXTK_RSS: return rss_heading(t, phys, whole(), r);
    case TEXTK_CSS: {
        const Line& w = whole();
        const char* b = static_cast<const char*>(memchr(w.p, '{', size_t(w.e - w.p)));
        return b ? found(r, 3, w.p, w.p, b, HEADK_MARK) : 0;
    }
    default: {
        int level = dot_heading(t, l, r);
        return level == kMore ? dot_heading(t, whole(), r) : level;
    }
    }
}

int outline_heading_at(HTEXT t, const char* p, HEADRANGE* r) {
    if (!t || !p) return 0;
    int64_t phys = text_ptrphys(t, p);
    return phys < 0 ? 0 : outline_heading_level(t, phys, r);
}

int outline_heading_cur(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t cur = text_getcur(t);
    if (cur < 0) return 0;
    return outline_heading_level(t, text_physpos(t, text_bol(t, cur)), nullptr);
}

int outline_heading_range(HTEXT t, HEADRANGE* range) {
    if (range) *range = HEADRANGE{};
    if (!t || !t->buf) return 0;
    return outline_heading_level(t, text_physpos(t, text_bol(t, text_getcur(t))), range);
}

int64_t outline_dot_level(const char* s) {
    int64_t n = 0;
    if (s)
        while (s[n] == '.') n++;
    return n;
}

int outline_html_level(const char* s) {
    if (!s) return 0;
    while (is_blank(*s)) s++;
    if (*s != '<') return 0;
    s++;
    int sign = 1;
    if (*s == '/') sign = -1, s++;
    if ((*s != 'h' && *s != 'H') || !is_digit((unsigned char)s[1])) return 0;
    const unsigned char after = (unsigned char)s[2];
    if (is_word(after) && after != '$') return 0;
    int n = s[1] - '0';
    return n >= 1 && n <= 6 ? sign * n : 0;
}

int outline_rss_level(const char* s) {
    if (!s || *s != '<') return 0;
    if (html_tag_is(s, "item", nullptr) == 1 || html_tag_is(s, "channel", nullptr) == 1) return 1;
    if (html_tag_is(s, "link", nullptr) == 1) return 2;
    if (html_tag_is(s, "description", nullptr) == 1) {
        int n = html_tag_len(s);
        return n >= 2 && s[n - 2] == '/' ? 2 : 3;
    }
    for (const char* name : {"dc:creator", "dc:date", "dc:subject"})
        if (html_tag_is(s, name, nullptr) == 1) return 2;
    return 0;
}

int outline_scenario_mark(HTEXT t, int64_t phys, uint8_t mark[2]) {
    Line l;
    if (!t || !t->buf || !mark || !line_at(t, phys, &l)) return 0;
    const unsigned char* q = reinterpret_cast<const unsigned char*>(l.p);
    const unsigned char* e = reinterpret_cast<const unsigned char*>(l.e);
    while (e - q >= 2 && q[0] == 0x81 && q[1] == 0x40) q += 2;  // "　"
    if (e - q < 2 || q[0] != 0x81) return 0;
    static const unsigned char MARKS[] = {0x9B, 0x9C, 0x9D, 0xA0, 0xA1, 0xA2, 0xA3};  // ○●◎□■△▲
    for (int i = 0; i < 7; i++)
        if (q[1] == MARKS[i]) {
            int64_t skipped = reinterpret_cast<const char*>(q) - l.p;
            if (skipped > 255) return 0;  // too many spaces for the byte that counts them
            mark[0] = uint8_t(skipped);
            mark[1] = uint8_t(HEADK_SCENE + i);
            return 1;
        }
    return 0;
}

int outline_uses_rules(HTEXT t) { return t && t->headpatmode && !t->notypeauto ? 1 : 0; }
