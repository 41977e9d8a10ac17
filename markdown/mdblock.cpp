#include "markdown/mdblock.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/id.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewtimer.h"

namespace {

constexpr uint8_t kMarkdown = 14;
constexpr uint8_t kScreenplay = 16;

const char kNestTrace[] =
    "%s(%d):\n\x83\x7D\x81\x5B\x83\x4E\x83\x5F\x83\x45\x83\x93\x82\xCC\x83\x6C\x83\x58\x83\x67\x82\xCD"
    "8\x82\xDC\x82\xC5\x82\xC5\x82\xB7\x81\x42\n";  // マークダウンのネストは8までです。

inline bool is_eol(char c) { return c == '\n' || c == '\r' || c == 0x1A || c == 0; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ident(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '$' || c == '_';
}
// Length of the character at p (the copy ends in NUL, so a lead byte at the end stays one byte).
inline int char_len(const char* p) { return static_cast<unsigned char>(*p) < 0x80 ? 1 : std::max(1, text_chrlen(p)); }
inline uint32_t char_code(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return char_len(p) == 2 ? uint32_t(u[0]) << 8 | u[1] : u[0];
}

inline bool extended(HTEXT t) { return t->mddialect != 1; }

// The bytes of a record's line, copied and NUL-terminated: the gap may split a line, and it
// must not move under the layout's physical positions.
struct LineCopy {
    std::string bytes;
    const char* s = nullptr;
    const char* e = nullptr;  // content end: before the line break
};

void copy_line(HTEXT t, const LINEREC* r, LineCopy* c) {
    c->bytes = text_range_string(t, r->start, linerec_end(r));
    c->s = c->bytes.c_str();
    c->e = md_line_content_end(c->s, c->s + c->bytes.size());
}

// The record's index in its text's table, 0 when it is none of them.
int64_t rec_number(HTEXT t, const LINEREC* r) { return r ? text_linerec_index(t, r) : 0; }

void set_field(LINEREC* r, uint32_t mask, uint32_t shift, uint32_t v) {
    md_set_line_flags(r, (md_line_flags(r) & ~mask) | ((v << shift) & mask));
}

uint32_t append(uint32_t w, uint32_t c) { return w * 16 + c; }

// The class of the tag name after "<" or "</".
uint32_t tag_class_after(const char* lt) { return md_html_tag_class(lt + (lt[1] == '/' ? 2 : 1)); }

// The end class of step "closing tag at the line end": the class of a "</name" whose ">" ends
// the content, found in one forward pass (the last "<" at a character start after the line's
// first byte and before that ">").
uint32_t end_class(const char* s, const char* e) {
    const char* q = md_strip_break_spaces(s, e);
    if (q <= s || q[-1] != '>') return 0;
    if (q - 1 > s && q[-2] == '?' && q - 2 != s) return 9;
    const char* gt = q - 1;
    const char* last = nullptr;
    for (const char* p = s; p < gt; p += char_len(p))
        if (*p == '<' && p > s) last = p;
    if (!last || last[1] != '/') return 0;
    return md_html_tag_class(last + 2);
}

// "{#rem:" with "}" or a non-zero number sets the remark bit; otherwise "{#nobr:}" sets its own.
void scan_directives(LINEREC* r, const char* p, const char* e) {
    const char* hit = nullptr;
    for (const char* q = p; q + 1 < e;) {
        const char* h = static_cast<const char*>(memmem(q, size_t(e - q), "{#", 2));
        if (!h) break;
        if (md_directive_tail(h, e)) {
            hit = h;
            break;
        }
        q = h + 2;
    }
    if (!hit) return;
    const size_t rest = size_t(e - hit);
    if (const char* rem = static_cast<const char*>(memmem(hit, rest, "{#rem:", 6))) {
        const char* v = rem + 6;
        while (v < e && is_blank(*v)) v++;
        bool on = v < e && *v == '}';
        if (!on && v < e && is_digit(*v)) {
            long n = 0;
            while (v < e && is_digit(*v) && n < 100000000) n = n * 10 + (*v++ - '0');
            on = n != 0;
        }
        if (on) md_set_line_flags(r, md_line_flags(r) | MDF_REM);
    } else if (memmem(hit, rest, "{#nobr:}", 8)) {
        md_set_line_flags(r, md_line_flags(r) | MDF_NOBR);
    }
}

const char* buffer_ptr(HTEXT t, const LINEREC* r, int64_t off) { return text_posptr(t, r->start + off); }

// Classification of a line of a text that is not Markdown: headings, dialogue, the rest.
const char* scan_other(HTEXT t, LINEREC* r) {
    set_field(r, MDF_SUBKIND | MDF_HTMLCLASS | MDF_HTMLCLOSE | MDF_HTMLSAME, 0, 0);
    HEADRANGE hr{};
    int level = outline_heading_level(t, text_physpos(t, r->start), &hr);
    uint32_t off = 0;
    if (level > 0) {
        md_set_line_code(r, MDL_SPECIAL);
        set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, uint32_t(level > 9 ? 9 : level));
        off = uint32_t(hr.start > MDF_OFFSET ? MDF_OFFSET : hr.start);
    } else {
        LineCopy c;
        copy_line(t, r, &c);
        const size_t n = size_t(c.e - c.s);
        bool dialogue = t->dockind == kScreenplay && n > 2 && memcmp(c.e - 2, "\x81\x76", 2) == 0;  // 」
        if (dialogue) {
            dialogue = false;
            for (const char* p = c.s; p + 1 < c.e; p += char_len(p))
                if (memcmp(p, "\x81\x75", 2) == 0) dialogue = true;  // 「
        }
        md_set_line_code(r, dialogue ? MD_DIALOGUE : MD_PLAIN);
    }
    set_field(r, MDF_OFFSET, 0, off);
    return buffer_ptr(t, r, off);
}

void trace_nesting(HTEXT t, const LINEREC* r, const char* s) {
    int tabs = 0;
    while (tabs < 6 && s[tabs] == '\t') tabs++;
    if (tabs >= 6) return;
    const char* name = tobj_getstr(t, TP_FILENAME);
    win_trace(kNestTrace, name ? name : "", int(rec_number(t, r)));
}

}  // namespace

// ---- Code words ----

int md_code_levels(uint32_t w) {
    if (w == 0 || w == MD_BLANK) return 0;
    int n = 0;
    while (w) {
        n++;
        w >>= 4;
    }
    return n;
}

bool md_code_has(uint32_t w, uint32_t c) {
    for (int i = md_code_levels(w); i > 0; i--, w >>= 4)
        if ((w & 0xF) == c) return true;
    return false;
}

uint32_t md_code_top(uint32_t w) {
    int n = md_code_levels(w);
    return n ? (w >> (4 * (n - 1))) & 0xF : 0;
}

uint32_t md_code_pop(uint32_t w) {
    int n = md_code_levels(w);
    return n ? w & ~(0xFu << (4 * (n - 1))) : 0;
}

// ---- Byte tests ----

const char* md_line_content_end(const char* start, const char* end) {
    if (!start || !end || end <= start) return start;
    const char* e = static_cast<const char*>(memchr(start, '\n', size_t(end - start)));
    if (!e) {
        // The last line: up to a lone CR, Ctrl-Z or NUL, else the end.
        e = start;
        while (e < end && *e != '\r' && *e != 0x1A && *e != 0) e++;
        return e;
    }
    if (e > start && e[-1] == '\r') e--;
    return e;
}

const char* md_strip_break_spaces(const char* start, const char* end) {
    if (!start || !end || end - start < 2) return end;
    return end[-1] == ' ' && end[-2] == ' ' ? end - 2 : end;
}

bool md_rest_blank(const char* p) {
    if (!p) return true;
    while (is_blank(*p)) p++;
    return *p == '\n' || (*p == '\r' && p[1] == '\n') || *p == '\r' || *p == 0x1A || *p == 0;
}

int md_indent_len(const char* p) {
    if (!p) return 0;
    if (*p == '\t') return 1;
    return strncmp(p, "    ", 4) == 0 ? 4 : 0;
}

int md_definition_gap(const char* p) {
    if (!p) return 0;
    int n = 0;
    while (n < 3 && p[n] == ' ') n++;
    return n > 0 && p[n] != ' ' && !is_eol(p[n]) && p[n] != '\t' ? n : 0;
}

const char* md_thematic_break(const char* p) {
    if (!p) return nullptr;
    int marks = 0;
    for (;; p++) {
        char c = *p;
        if (is_blank(c)) continue;
        if (c == '*' || c == '-' || c == '_') {
            marks++;
            continue;
        }
        if (c == '\r' || c == '\n') return marks >= 3 ? p : nullptr;
        return nullptr;
    }
}

int64_t md_refdef_offset(const char* line, const char* label, int64_t len) {
    if (!line) return 0;
    const char* p = line;
    for (int i = 0; i < 3 && *p == ' '; i++) p++;
    if (*p != '[') return 0;
    const char* q = p + 1;
    if (!label) {
        for (;; q++) {
            if (*q == '\r' || *q == '\n' || *q == 0x1A || *q == 0) return 0;
            if (q[0] == ']' && q[1] == ':') break;
        }
    } else {
        for (int64_t i = 0; i < len; i++) {
            char a = q[i], b = label[i];
            if (is_eol(a)) return 0;
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            if (a != b) return 0;
        }
        q += len;
        if (q[0] != ']' || q[1] != ':') return 0;
    }
    q += 2;
    while (is_blank(*q)) q++;
    return q - line;
}

bool md_directive_tail(const char* p, const char* end) {
    if (!p || !end || end - p < 2 || p[0] != '{' || p[1] != '#') return false;
    const char* q = p + 2;
    for (;;) {
        while (q < end && *q != '}') q++;
        if (q >= end) return false;
        q++;
        const char* r = q;
        while (r < end && is_blank(*r)) r++;
        if (r >= end || is_eol(*r)) return true;
        if (end - r >= 2 && r[0] == '{' && r[1] == '#') {
            q = r + 2;
            continue;
        }
        return false;
    }
}

uint32_t md_html_tag_class(const char* name) {
    if (!name) return 0;
    if (*name == '?') return 9;
    switch (id_pack(name)) {
    case 16: return 1;
    case 5530: return 2;
    case 33642005: return 3;
    case 552: return 4;
    case 768: return 5;
    case 156: return 6;
    case 1154748260: return 7;
    case 32878661: return 8;
    case 300037: return 10;
    default: return 0;
    }
}

const char* md_div_class(const char* line, int64_t* len) {
    if (!line || *line != '%') return nullptr;
    const char* p = line + 1;
    while (is_blank(*p)) p++;
    const char* name = p;
    while (is_ident(*p) || *p == '-') p++;
    const char* ne = p;
    if (!md_rest_blank(p)) return nullptr;
    if (len) *len = ne - name;
    return name;
}

// ---- Classifying a line ----

const char* md_block_scan(HTEXT t, LINEREC* r, int limit) {
    if (!t || !r) return nullptr;
    const int64_t rs = text_rangestart(t), re = text_rangeend(t);
    if (t->restricted && (r->start < rs || r->start >= re)) {
        md_set_line_code(r, MD_BLANK);
        md_set_block_code(r, 0);
        set_field(r, MDF_OFFSET | MDF_NOCONTENT, 0, MDF_NOCONTENT);
        return buffer_ptr(t, r, 0);
    }
    if (t->dockind != kMarkdown) return scan_other(t, r);

    LineCopy lc;
    copy_line(t, r, &lc);
    const char* s = lc.s;
    const char* e = lc.e;
    const bool ext = extended(t);
    int budget = limit > 0 ? limit : 8;
    set_field(r, MDF_SUBKIND | MDF_DIV | MDF_HTMLCLASS | MDF_HTMLCLOSE | MDF_HTMLSAME | MDF_REM | MDF_NOBR, 0, 0);
    uint32_t code = 0, listkind = 0;
    bool break_tried = false;

    const uint32_t endcls = end_class(s, e);

    // HTML block lines, never limited. A comment runs to the line that holds its end.
    if (s[0] == '<' && s[1] == '!' && s[2] == '-' && s[3] == '-') {
        const bool same = e - s > 4 && memmem(s + 4, size_t(e - s - 4), "-->", 3);
        md_set_line_code(r, MD_HTMLLINE);
        set_field(r, MDF_HTMLCLASS | MDF_HTMLCLOSE | MDF_HTMLSAME, MDF_HTML_SHIFT, MDH_COMMENTCLASS | (same ? 0x20 : 0));
        set_field(r, MDF_OFFSET | MDF_LISTKIND | MDF_NOCONTENT, 0, MDF_NOCONTENT);
        return buffer_ptr(t, r, 0);
    }
    const bool pi_close = s[0] == '?' && s[1] == '>';
    if (s[0] == '<' || pi_close) {
        const bool closing = pi_close || s[1] == '/';
        const uint32_t cls = pi_close ? 9 : tag_class_after(s);
        if (cls) {
            md_set_line_code(r, MD_HTMLLINE);
            const uint32_t bits = cls == endcls && !closing ? cls | 0x20 : cls | (closing ? 0x10 : 0);
            set_field(r, MDF_HTMLCLASS | MDF_HTMLCLOSE | MDF_HTMLSAME, MDF_HTML_SHIFT, bits);
            set_field(r, MDF_OFFSET | MDF_LISTKIND | MDF_NOCONTENT, 0, MDF_NOCONTENT);
            return buffer_ptr(t, r, 0);
        }
    }
    // Raw HTML lines of the extended dialect.
    if (ext && s[0] == '%') {
        const char* p = s + 1;
        while (is_blank(*p)) p++;
        if (*p == '<') {
            md_set_line_code(r, MD_RAWHTML);
            uint32_t off = uint32_t(p - s > MDF_OFFSET ? MDF_OFFSET : p - s);
            set_field(r, MDF_OFFSET | MDF_LISTKIND | MDF_NOCONTENT, 0, off | MDF_NOCONTENT);
            return buffer_ptr(t, r, 0);
        }
    }

    const char* p = s;
    const int64_t refoff = md_refdef_offset(s, nullptr, 0);
    if (md_rest_blank(s)) {
        // Blanks only, tabs and four spaces included: a blank line, not an indented one.
        code = MD_BLANK;
        p = e;
    } else if (refoff > 0) {
        const char* q = s;
        while (*q == ' ') q++;
        if (ext && q[0] == '[' && q[1] == '^' && is_digit(q[2])) {
            code = append(code, MDL_LIST);
            listkind = 3;
            p = s + refoff;
        } else {
            code = append(code, MDL_SPECIAL);
            set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, MDS_REFDEF);
            p = q;
        }
        budget--;
    } else {
        while (budget > 0) {
            if (int n = md_indent_len(p)) {
                code = append(code, MDL_INDENT), budget--;
                p += n;
                continue;
            }
            const uint32_t c = char_code(p);
            if ((c == '-' || c == '*' || c == '_') && !break_tried) {
                break_tried = true;
                if (md_thematic_break(p)) {
                    code = append(code, MDL_SPECIAL), budget--;
                    const char* d = p;
                    while (*d == '-') d++;
                    const bool dashes = c == '-' && (*d == '\r' || *d == '\n');
                    set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, dashes ? MDS_DASHES : MDS_BREAK);
                    p = e;
                    break;
                }
                continue;
            }
            if ((c == '*' || c == '+' || c == '-') && is_blank(p[1])) {
                code = append(code, MDL_LIST), budget--;
                listkind = 1;
                p += 2;
                continue;
            }
            if (ext && c == '%' && code == 0 && md_div_class(p, nullptr)) {
                int64_t n = 0;
                md_div_class(p, &n);
                code = append(code, MDL_DIV), budget--;
                set_field(r, MDF_DIV, MDF_DIV_SHIFT, n ? 1 : 2);
                p = e;
                break;
            }
            if (code == 0 && (strncmp(p, "```", 3) == 0 || strncmp(p, "~~~", 3) == 0)) {
                code = append(code, MDL_FENCE), budget--;
                p = e;
                break;
            }
            if (code == 0 && p[0] == '$' && p[1] == '$') {
                code = append(code, MDL_FORMULA), budget--;
                p = e;
                break;
            }
            if (c == '=' && listkind == 0) {
                const char* q = p;
                while (*q == '=') q++;
                if (*q == '\r' || *q == '\n') {
                    code = append(code, MDL_SPECIAL), budget--;
                    set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, MDS_EQUALS);
                    p = q;
                }
                break;
            }
            if (is_digit(char(c))) {
                const char* q = p;
                while (is_digit(*q)) q++;
                if (q[0] == '.' && q[1] == ' ') {
                    code = append(code, MDL_LIST), budget--;
                    listkind = 2;
                    p = q + 2;
                    continue;
                }
                break;
            }
            if (ext && c == 0x8145) {  // ・
                code = append(code, MDL_LIST), budget--;
                listkind = 1;
                p += 2;
                continue;
            }
            if (ext && c == ':') {
                if (int g = md_definition_gap(p + 1)) {
                    code = append(code, MDL_DEFINE), budget--;
                    p += g + 1;
                    break;
                }
            }
            if (c == '>') {
                code = append(code, MDL_QUOTE), budget--;
                p += 1;
                continue;
            }
            if (ext && c == 0x8184) {  // ＞
                code = append(code, MDL_QUOTE), budget--;
                p += 2;
                continue;
            }
            if (c == ' ') {
                p += 1;
                continue;
            }
            // A heading: a run of "#" that a space ends, or of dots in a dot-heading type.
            const char mark = c == '#' ? '#' : t->mdvariant && c == '.' ? '.' : 0;
            if (mark && listkind == 0) {
                const char* q = p;
                while (*q == mark) q++;
                if (mark == '.' || *q == ' ') {
                    const int64_t n = q - p;
                    code = append(code, MDL_SPECIAL), budget--;
                    set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, uint32_t(n > 9 ? 9 : n));
                    while (is_blank(*q)) q++;
                    p = q;
                }
                break;
            }
            break;
        }
    }
    // Table rows.
    if (code == 0 && memchr(p, '|', size_t(e > p ? e - p : 0))) {
        bool rule = false;
        for (const char* q = p; q < e; q += char_len(q))
            if (*q == '-' || *q == ':') rule = true;
        code = MDL_SPECIAL;
        set_field(r, MDF_SUBKIND, MDF_SUBKIND_SHIFT, rule ? MDS_TABLERULE : MDS_TABLEROW);
    }
    if (p < e) scan_directives(r, p, e);

    // A content offset above the field's reach keeps to 63: the rest of the markers read as content.
    const int64_t off = p - s > MDF_OFFSET ? MDF_OFFSET : p - s;
    if (limit <= 0) md_set_line_code(r, code ? code : MD_PLAIN);
    set_field(r, MDF_OFFSET | MDF_LISTKIND, 0, uint32_t(off) | listkind << MDF_LISTKIND_SHIFT);
    if (limit <= 0 && budget <= 0 && refoff <= 0) trace_nesting(t, r, s);
    set_field(r, MDF_NOCONTENT, 0, md_rest_blank(p) ? MDF_NOCONTENT : 0);
    return buffer_ptr(t, r, off);
}

LINEREC* md_linerec_scanned(HTEXT t, int64_t n) {
    LINEREC* r = text_linerec(t, n, 1);
    if (r && md_line_code(r) == 0) md_block_scan(t, r, 0);
    return r;
}

LINEREC* md_line_attrs(HTEXT t, int64_t n) {
    if (!t || n <= 0) return nullptr;
    LINEREC* r = md_linerec_scanned(t, n);
    if (!r) return nullptr;
    if (t->dockind == kMarkdown && md_block_code(r) == 0) {
        md_update_attrs(t, n);
        r = text_linerec(t, n, 0);  // the table may have moved
    }
    return r;
}

// ---- Outline headings ----

int md_heading_level(HTEXT t, int64_t phys, HEADRANGE* range) {
    if (!t || phys < 0) return 0;
    const int64_t n = text_linenumof(t, text_logpos(t, phys));
    LINEREC* r = md_line_attrs(t, n);
    if (!r || md_code_top(md_block_code(r)) != MDL_SPECIAL || md_block_code(r) == MD_HTMLLAST) return 0;
    int level = 0;
    const uint32_t sub = md_subkind(r);
    if (sub >= 1 && sub <= 9) {
        level = int(sub);
    } else {
        const bool content = !(md_line_flags(r) & MDF_NOCONTENT);
        const LINEREC copy = *r;
        LINEREC* next = md_line_attrs(t, n + 1);
        const uint32_t ns = next ? md_subkind(next) : 0;
        level = ns == MDS_EQUALS ? 1 : ns == MDS_DASHES && content ? 2 : 0;
        r = text_linerec(t, n, 0);
        if (!r) r = const_cast<LINEREC*>(&copy);
    }
    if (!level || !range) return level;
    *range = HEADRANGE{};
    LineCopy lc;
    copy_line(t, r, &lc);
    const bool hash = lc.s[0] == '#';
    range->kind = hash ? HEADK_HASH : HEADK_MARK;
    const int64_t start = md_content_offset(r);
    const char* a = lc.s + (lc.s + start <= lc.e ? start : lc.e - lc.s);
    const char* b = lc.e;
    // A directive group at the line end is no part of the title.
    for (const char* q = a; q + 1 < b; q++)
        if (q[0] == '{' && q[1] == '#' && md_directive_tail(q, b)) {
            b = q;
            break;
        }
    while (b > a && is_blank(b[-1])) b--;
    if (hash) {
        const char* h = b;
        while (h > a && h[-1] == '#') h--;
        if (h == a || is_blank(h[-1])) b = h;
        while (b > a && is_blank(b[-1])) b--;
    }
    range->start = uint64_t(a - lc.s);
    range->len = uint64_t(b - a);
    return level;
}

// ---- Edits ----

namespace {

bool shows_preview(HTEXT t) {
    for (HVIEW v = t->view; v; v = v->nextview)
        if (v->markdown) return true;
    return false;
}

}  // namespace

void md_note_edit(HTEXT t, LINEREC* rec) {
    if (!t) return;
    if (t->dockind != kMarkdown && !shows_preview(t)) return;
    // An edit past the table's last record comes after the lines whose look-ahead ran out at the
    // table's end, which it may no longer be: they decide again as before an edited line.
    const int64_t n = rec ? rec_number(t, rec) : text_linetabcount(t) + 1;
    if (n > 1 || rec) {
        if (n > 0 && uint32_t(n) < t->mdremark) t->mdremark = uint32_t(n);
        bool define = !rec || md_code_has(md_block_code(rec), MDL_DEFINE) || md_line_code(rec) == MDL_DEFINE;
        if (!define) {
            const std::string line = text_range_string(t, rec->start, linerec_end(rec));
            define = line.find(": ") != std::string::npos;
        }
        if (define)
            for (int64_t i = n - 1; i >= 1 && i >= n - 5; i--)
                if (LINEREC* b = text_linerec(t, i, 0)) md_set_block_code(b, 0);
        // Blank lines in quotes and definitions, and definition terms, decided by looking ahead
        // over blank and paragraph lines: the whole run before the edited line decides again.
        for (int64_t i = n - 1; i >= 1; i--) {
            LINEREC* b = text_linerec(t, i, 0);
            if (!b) break;
            const uint32_t c = md_line_code(b);
            // The plain dialect looks ahead over blank lines only (quotes); the extended one also
            // over paragraph and definition lines (terms).
            if (c != MD_BLANK && (!extended(t) || (c != MD_PLAIN && c != MDL_DEFINE))) break;
            md_set_block_code(b, 0);
        }
    }
    view_md_refresh(t);
}

// ---- Predicates ----

int md_line_code_kind(const LINEREC* r) {
    if (!r) return 0;
    if (md_block_code(r) == MDL_CODE) return 1;
    if (md_line_code(r) == MDL_FENCE) return 2;
    if (md_block_code(r) == MDL_FENCE) return 3;
    return 0;
}

bool md_line_is_marker_only(const LINEREC* r) {
    return r && (md_line_code(r) == MD_RAWHTML || md_subkind(r) >= MDS_TABLERULE);
}

int64_t md_line_refdef_offset(HTEXT t, const LINEREC* r) {
    if (!t || !r) return 0;
    LineCopy lc;
    copy_line(t, r, &lc);
    return md_refdef_offset(lc.s, nullptr, 0);
}

namespace {
bool html_block_value(uint32_t b) { return (b >> 24) == 0xFE || b == MD_HTMLLAST; }
}  // namespace

bool md_line_in_table(const LINEREC* r) {
    if (!r) return false;
    const uint32_t b = md_block_code(r);
    return !html_block_value(b) && b != MD_PLAIN && b != MD_RAWHTML && md_code_has(b, MDL_INDENT);
}

bool md_line_collapses(const LINEREC* r) {
    if (!r) return false;
    const uint32_t b = md_block_code(r);
    if (md_line_flags(r) & MDF_NOCONTENT)
        return !(b == MDL_CODE || b == MDL_FENCE || b == MDL_DIV || b == MDL_FORMULA ||
                 (!html_block_value(b) && b != MD_PLAIN && b != MD_RAWHTML && md_code_has(b, MDL_LIST)));
    if (md_line_code(r) == MDL_SPECIAL && md_subkind(r) == MDS_REFDEF) return true;
    return html_block_value(b);
}

namespace {

// A heading's level (1-9) when rec is one, else 0.
int heading_of(const LINEREC* r) {
    const uint32_t sub = md_subkind(r);
    return md_code_top(md_line_code(r)) == MDL_SPECIAL && md_line_code(r) != MD_BLANK && sub >= 1 && sub <= 9 ? int(sub)
                                                                                                            : 0;
}

}  // namespace

int md_section_remark(HTEXT t, const LINEREC* r, int level) {
    if (!t || !r) return 0;
    if (md_line_flags(r) & MDF_REM) return 1;
    for (int64_t i = rec_number(t, r) - 1; i >= 1; i--) {
        const LINEREC* b = text_linerec(t, i, 0);
        if (!b) break;
        const int d = heading_of(b);
        if (!d || d >= level) continue;
        if (md_line_flags(b) & MDF_REM) return 1;
        if (d == 1) return 0;
        level = d;
    }
    return 0;
}

namespace {

// Per heading level, whether the nearest heading of that level still enclosing the line is in a
// remark section (-1: none encloses it). A heading's own state is its remark mark or the state
// of the nearest heading above it of a lower level, so one pass forward gives every heading's
// state without walking back from each.
struct Enclosing {
    static constexpr int kLevels = 10;
    int8_t st[kLevels];
    Enclosing(HTEXT t, int64_t line) {
        std::fill(st, st + kLevels, int8_t(-1));
        std::vector<const LINEREC*> chain;
        int level = kLevels;
        for (int64_t k = line - 1; k >= 1 && level > 1; k--) {
            const LINEREC* b = text_linerec(t, k, 0);
            if (!b) break;
            const int d = heading_of(b);
            if (!d || d >= level) continue;
            chain.push_back(b);
            level = d;
        }
        bool rem = false;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            rem = rem || (md_line_flags(*it) & MDF_REM);
            st[heading_of(*it)] = rem ? 1 : 0;
        }
    }
    bool enter(const LINEREC* b, int d) {
        bool up = false;
        for (int k = d - 1; k >= 1; k--)
            if (st[k] >= 0) {
                up = st[k] != 0;
                break;
            }
        const bool rem = (md_line_flags(b) & MDF_REM) || up;
        st[d] = rem ? 1 : 0;
        for (int k = d + 1; k < kLevels; k++) st[k] = -1;
        return rem;
    }
};

}  // namespace

int md_remark_state(HTEXT t, int64_t n, LINEREC* r) {
    if (!t || !r || t->dockind != kMarkdown || md_block_code(r) == 0) return 0;
    int64_t m = t->mdremark;
    if (n >= m) {
        int64_t i = m - 1 > 1 ? m - 1 : 1;
        const LINEREC* first = text_linerec(t, i, 0);
        uint32_t carried = first ? md_line_flags(first) & MDF_REMSECT : 0;
        Enclosing above(t, i);
        // The walk above costs the lines before i, so as many lines again are classified here:
        // a document read line by line is walked back a few times, not once every few lines.
        const int64_t reach = std::max(n, 2 * i);
        for (;; i++) {
            LINEREC* b = i <= reach ? md_line_attrs(t, i) : text_linerec(t, i, 0);
            if (!b || md_block_code(b) == 0) break;
            if (int d = heading_of(b)) carried = above.enter(b, d) ? MDF_REMSECT : 0;
            md_set_line_flags(b, (md_line_flags(b) & ~MDF_REMSECT) | carried);
        }
        t->mdremark = uint32_t(i);
        m = i;
        r = text_linerec(t, n, 0);
        if (!r) return 0;
    }
    if (n >= m) return 0;
    if (md_line_code_kind(r) == 0 && (md_line_flags(r) & MDF_REM)) return 1;
    return md_line_flags(r) & MDF_REMSECT ? 1 : 0;
}

// ---- Tip texts ----

void md_make_tip_text(HTEXT t) {
    if (!t) return;
    t->lfmode = 0;
    t->undostate &= 1;
    t->fixedtype = 1;
    t->dockind = kMarkdown;
    t->mdtip = 1;
    style_detach(t);
    style_reapply(t);
}

HTEXT md_new_tip_text() {
    HTEXT t = text_new();
    if (t) md_make_tip_text(t);
    return t;
}
