// Inline attributes of a Markdown line: one forward walk that marks what each byte opens,
// closes or hides. Openers are marked only when they close; what stays open at the line end
// leaves no mark.
#include "markdown/mdinline.h"
#include "html/htmlchr.h"

#include <string>

#include <cstring>

#include "base/id.h"
#include "markdown/mdblock.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

inline bool eolbyte(char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }
inline bool alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
inline bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline uint32_t sj(const char* p) { return (uint32_t(static_cast<unsigned char>(p[0])) << 8) | static_cast<unsigned char>(p[1]); }

struct Emph {
    int st = 0;       // 0 none, 1 single, 2 double, 3 both
    int64_t pos = -1;  // the opener
};

bool extended(HTEXT t) { return t->mddialect != 1; }

bool html_block(const LINEREC* r) {
    const uint32_t b = md_block_code(r);
    return (b >> 24) == 0xFE || b == MD_HTMLLAST;
}

// Parses a line whose bytes start..end stand at the logical position startlog.
void parse_line(HTEXT t, const char* p, const char* start, const char* end, PARAATTR* pa, const LINEREC* rec,
                int64_t startlog);

}  // namespace

uint32_t md_char_class(const char* p) {
    if (static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x58) return CK_KANJI;
    return text_chrclass(p);
}

void md_paraattr_free(PARAATTR* pa) {
    if (!pa) return;
    delete[] pa->array;
    delete pa;
}

const char* md_para_attrs(HTEXT t, const char* p, const uint32_t** attrs) {
    if (attrs) *attrs = nullptr;
    if (!t || !p) return nullptr;
    // The caller (the layout among them) holds pointers into the buffer: the gap must not move
    // under them, so the line is read from a copy and the answer is in the caller's frame.
    const int64_t pos = text_ptrlog(t, p);
    if (pos < 0) return nullptr;
    const int64_t n = text_linenum(t, pos);
    const LINEREC* rec = md_line_attrs(t, n);
    PARAATTR* pa = t->paraattr;
    if (!rec || html_block(rec)) {
        if (pa) {
            delete[] pa->array;
            pa->array = nullptr;
        }
        return nullptr;
    }
    const int64_t ls = int64_t(rec->start);
    if (pos < ls) return nullptr;
    const std::string line = text_range_string(t, ls, int64_t(linerec_end(rec)));
    const char* s = line.c_str();
    const int64_t le = ls + int64_t(md_line_content_end(s, s + line.size()) - s);
    const char* base = p - (pos - ls);
    if (pa && pa->array && pa->version == uint32_t(t->modcount) && pa->start == ls && pa->end == le) {
        if (attrs) *attrs = pa->array;
        return base;
    }
    if (!pa) {
        pa = new PARAATTR{};
        t->paraattr = pa;
    }
    parse_line(t, s + md_content_offset(rec), s, s + (le - ls), pa, rec, ls);
    // A code line keeps start and end 0: it is parsed again each time, and answers nothing.
    if (attrs) *attrs = pa->array;
    return base;
}

void md_inline_parse(HTEXT t, const char* p, const char* start, const char* end, PARAATTR* pa,
                     const LINEREC* rec) {
    if (!t || !pa || !start || end < start) return;
    parse_line(t, p, start, end, pa, rec, start - text_cstr(t));
}

namespace {

void parse_line(HTEXT t, const char* p, const char* start, const char* end, PARAATTR* pa, const LINEREC* rec,
                int64_t startlog) {
    delete[] pa->array;
    const int64_t n = end - start;
    pa->array = new uint32_t[size_t(n + 1)]();
    pa->start = pa->end = 0;
    pa->version = 0;
    pa->flags = 0;
    if (!rec || md_line_code_kind(rec) != 0) return;
    uint32_t* a = pa->array;
    const bool heading = md_subkind(rec) >= 1 && md_subkind(rec) <= 9;
    const bool tip = t->mdtip, ext = extended(t);
    pa->version = uint32_t(t->modcount);
    pa->start = startlog;
    pa->end = startlog + (end - start);
    auto at = [&](const char* q) -> uint32_t& { return a[q - start]; };

    Emph star, under;
    const char* code = nullptr;
    int64_t coderun = 0;
    const char* formula = nullptr;
    const char *link = nullptr, *linkdest = nullptr, *linklabel = nullptr;
    const char *image = nullptr, *imagedest = nullptr, *imagelabel = nullptr;
    int depth = 0;
    bool tagdest = false;
    int raw = 0;
    const char* lastlt = nullptr;
    const char *ustart = nullptr, *sbstart = nullptr;
    const char *ebase = nullptr, *ibase = nullptr, *reading = nullptr;
    const char *currun = nullptr, *prevrun = nullptr;
    uint32_t runclass = 0xFFFFFFFFu;
    int64_t trailing = 0;
    const char* trailfirst = nullptr;
    const char* hrun = nullptr;
    char prevplain = 0;

    auto emphasis = [&](Emph& e, char c) {
        if (e.st) {
            if (e.st == 1 || e.st == 3) {
                at(p) = MDA_EMPH_END;
                e.st = e.st == 3 ? 2 : 0;
                p += 1;
            } else if (p + 1 < end && p[1] == c) {
                at(p) = MDA_STRONG_END;
                e.st = 0;
                p += 2;
            } else {
                p += 1;
            }
            return;
        }
        e.pos = p - start;
        if (p + 2 < end && p[1] == c && p[2] == c) {
            at(p) = MDA_STRONG;
            at(p + 2) = MDA_EMPH;
            e.st = 3;
            p += 3;
        } else if (p + 1 < end && p[1] == c) {
            at(p) = MDA_STRONG;
            e.st = 2;
            p += 2;
        } else {
            at(p) = MDA_EMPH;
            e.st = 1;
            p += 1;
        }
    };
    auto clear = [&](std::initializer_list<const char*> qs) {
        for (const char* q : qs)
            if (q >= start && q < end) at(q) = 0;
    };

    while (p < end) {
        const char c = *p;
        const int cl = html_chrlen(p, end);
        // Runs of one character class.
        const uint32_t k = md_char_class(p);
        if (k != runclass) {
            prevrun = currun;
            currun = p;
            runclass = k;
        }
        // Trailing spaces.
        if (c == ' ') {
            if (trailing++ == 0) trailfirst = p;
        } else if (!eolbyte(c)) {
            trailing = 0;
        }
        if (raw == 1 && c != '>') {
            p++;
            continue;
        }
        if (code && c != '`') {
            p += cl;
            continue;
        }
        if (c == '\\' && p + 1 < end) {
            const char* q = p + 1;
            static const char kEsc[] = "#$()*+-.=>[\\]_`{}";
            const bool two = html_chrlen(q, end) > 1;
            bool esc = !two && *q && strchr(kEsc, *q);
            if (!esc && ext && two) {
                const uint32_t w = sj(q);
                esc = w == 0x8145 || w == 0x8151 || w == 0x8162 || w == 0x8173 || w == 0x8174 || w == 0x8179 ||
                      w == 0x817A || w == 0x8184;
            }
            if (esc) {
                at(p) = MDA_ESCAPE;
                p = q + (two ? 2 : 1);
                continue;
            }
            p = q;
            continue;
        }
        if (heading) {
            if (c == '#') {
                if (!hrun) hrun = p;
            } else if (c != ' ' && c != '\t') {
                hrun = nullptr;
            }
        }
        const char next = p + 1 < end ? p[1] : 0;
        switch (c) {
        case '*':
            if ((prevplain == ' ' && next == ' ') || tip) {
                p++;
                prevplain = c;
                continue;
            }
            emphasis(star, '*');
            continue;
        case '_':
            if (linkdest || imagedest || (alnum(prevplain) && alnum(next)) || (prevplain == ' ' && next == ' ')) {
                p++;
                prevplain = c;
                continue;
            }
            emphasis(under, '_');
            continue;
        case '`': {
            int64_t run = 0;
            while (p + run < end && p[run] == '`') run++;
            if (code) {
                if (run == coderun) {
                    at(code) = MDA_CODE;
                    for (int64_t j = 1; j < coderun; j++) at(code + j) = MDA_HIDDEN;
                    at(p) = MDA_CODE_END;
                    for (int64_t j = 1; j < run; j++) at(p + j) = MDA_HIDDEN;
                    p += run;
                    code = nullptr;
                } else {
                    p += 1;
                }
            } else {
                code = p;
                coderun = run;
                p += run;
            }
            continue;
        }
        case '{':
            if (md_directive_tail(p, end)) {
                at(p) = MDA_DIRECTIVE;
                p = end;
                continue;
            }
            p++;
            continue;
        case '!':
            if (next == '[') {
                image = p;
                imagelabel = imagedest = nullptr;
                p += 2;
                continue;
            }
            break;
        case '[':
            if (linkdest || imagedest) {
                p++;
                continue;
            }
            link = linklabel = linkdest = nullptr;
            if (next == '^' && p + 2 < end && p[2] >= '0' && p[2] <= '9') {
                const char* q = p + 2;
                while (q < end && *q >= '0' && *q <= '9') q++;
                if (q < end && *q == ']') {
                    at(p) = MDA_FOOTREF;
                    for (const char* r = p + 1; r <= q; r++) at(r) = MDA_HIDDEN;
                    p = q + 1;
                    continue;
                }
            }
            link = p;
            p++;
            continue;
        case ']':
            if (imagelabel && image) {
                at(image) = MDA_IMAGE;
                at(image + 1) = MDA_IMAGETEXT;
                at(imagelabel - 1) = MDA_IMAGETEXT_END;
                at(imagelabel) = MDA_IMAGELABEL;
                at(p) = MDA_REFIMAGE_END;
                if (HTEXT r = md_link_record(t, start, image + 1, end)) text_free(r);
                else clear({image, image + 1, imagelabel - 1, imagelabel, p});
                imagelabel = image = nullptr;
                p++;
                continue;
            }
            if (linklabel && link) {
                at(link) = MDA_LINK;
                at(linklabel - 1) = MDA_LINKTEXT_END;
                at(linklabel) = MDA_LINKLABEL;
                at(p) = MDA_REFLINK_END;
                if (HTEXT r = md_link_record(t, start, link, end)) text_free(r);
                else clear({link, linklabel - 1, linklabel, p});
                linklabel = link = nullptr;
                p++;
                continue;
            }
            p++;
            if (p < end && image && !imagedest && !imagelabel) {
                if (*p == '(') imagedest = ++p, depth = 0;
                else if (*p == '[') imagelabel = p++;
            } else if (p < end && link && !linkdest && !linklabel) {
                if (*p == '(') {
                    linkdest = ++p;
                    depth = 0;
                    tagdest = p < end && *p == 0x1F;
                } else if (*p == '[') {
                    linklabel = p++;
                }
            }
            continue;
        case '(':
            if (linkdest || imagedest) depth++;
            p++;
            continue;
        case ')':
            if (tagdest && linkdest) {
                if (p == start || p[-1] != 0x1E) {
                    p++;
                    continue;
                }
                depth = 0;
            }
            if ((linkdest || imagedest) && depth > 0) {
                depth--;
                p++;
                continue;
            }
            if (imagedest && image) {
                at(image) = MDA_IMAGE;
                at(image + 1) = MDA_IMAGETEXT;
                at(imagedest - 2) = MDA_IMAGETEXT_END;
                at(imagedest - 1) = MDA_IMAGESRC;
                at(p) = MDA_IMAGE_END;
                imagedest = image = nullptr;
            } else if (linkdest && link) {
                at(link) = MDA_LINK;
                at(linkdest - 2) = MDA_LINKTEXT_END;
                at(linkdest - 1) = MDA_LINKDEST;
                at(p) = MDA_LINK_END;
                linkdest = link = nullptr;
                tagdest = false;
            }
            p++;
            continue;
        case '<':
            lastlt = p;
            if (p + 3 < end && letter(p[1]) && letter(p[2]) && p[3] == '>') {
                const char two[3] = {p[1], p[2], 0};
                if (id_pack(two) == MDA_BR) {
                    at(p) = MDA_BR;
                    p += 4;
                    continue;
                }
            }
            if (tip) {
                p++;
                continue;
            }
            if (letter(next) || (next == '/' && p + 2 < end && letter(p[2]))) {
                raw = 1;
                p++;
            } else if (strncmp(p, "<!--", 4) == 0 && p + 4 <= end) {
                raw = 1;
                p += 4;
            } else {
                at(p) = MDA_LT;
                raw = 2;
                p++;
            }
            continue;
        case '>':
            if (raw == 1 && lastlt) at(lastlt) = MDA_RAWTAG;
            else at(p) = MDA_GT;
            raw = 0;
            p++;
            continue;
        case '&': {
            const char* q = p + 1;
            while (q < end && alnum(*q)) q++;
            if (q >= end || *q != ';') at(p) = MDA_AMP;
            p++;
            continue;
        }
        case '|':
            at(p) = MDA_CELL;
            if ((pa->flags & 3) == 0) pa->flags |= 1;
            p++;
            continue;
        case '-':
            if ((pa->flags & 3) == 1) pa->flags |= 3;
            break;
        case '$':
            if (formula) {
                if (next == ' ') {
                    at(formula) = MDA_FORMULA;
                    at(p) = MDA_FORMULA_END;
                    formula = nullptr;
                    p += 2;
                    continue;
                }
            } else if (p > start && p[-1] == ' ') {
                formula = p;
            }
            p++;
            continue;
        default:
            break;
        }
        // The default branch: the extended dialect's two-byte marks.
        if (ext && cl == 2) {
            const uint32_t w = sj(p);
            if (w == 0x8179) {
                sbstart = p;
            } else if (w == 0x817A && sbstart) {
                at(sbstart) = MDA_STRONG;
                at(p) = MDA_STRONG_END;
                sbstart = nullptr;
            } else if (w == 0x8151) {
                if (ustart) {
                    at(ustart) = MDA_UNDER;
                    at(p) = MDA_UNDER_END;
                    ustart = nullptr;
                } else {
                    ustart = p;
                }
            } else if (w == 0x8162 && !reading) {
                ebase = p;
            } else if (w == 0x8173) {
                reading = p;
                ibase = prevrun;
            } else if (w == 0x8174 && reading) {
                if (ebase) at(ebase) = MDA_RUBYBASE;
                else if (ibase) at(ibase) = MDA_RUBYIMPLIED;
                at(reading) = MDA_RUBY;
                at(p) = MDA_RUBY_END;
                reading = ebase = ibase = nullptr;
            }
        }
        prevplain = c;
        p += cl;
    }
    if (raw == 1 && lastlt) at(lastlt) = MDA_LT;
    for (Emph* e : {&star, &under}) {
        if (e->st && e->pos >= 0) {
            a[e->pos] = 0;
            if (e->st == 3 && e->pos + 2 < n) a[e->pos + 2] = 0;
        }
    }
    if (hrun)
        for (const char* q = hrun; q < end; q++)
            if (*q == '#' || *q == ' ' || *q == '\t') at(q) = MDA_HIDDEN;
    if (trailing >= 2 && trailfirst) {
        at(trailfirst) = MDA_HARDBREAK;
        pa->flags |= 4;
    } else if (trailing == 1 && trailfirst) {
        at(trailfirst) = MDA_TRAILBLANK;
    }
}

}  // namespace
