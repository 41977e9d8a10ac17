#include "markup/synlink.h"

#include <cstring>
#include <string>

#include "markup/htmlroads.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/str.h"
#include "view/imeroads.h"
#include "markup/tagbytes.h"
#include "markup/tagrec.h"
#include "ui/tagjump.h"
#include "markup/textstyle.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"

using namespace tagb;

namespace {

bool urlchr(const char* p) { return chr_class[ub(p)] & CHR_URL; }

// The link found: its outputs set, its start answered.
const char* found(const char* p, int64_t n, uint32_t k, int64_t* len, uint32_t* kind) {
    if (len) *len = n;
    if (kind) *kind = k;
    return p;
}

// The tag target at p: after a kind-21 tag the run of letters, digits and "."; otherwise an
// optional "-", an identifier and, when "(" follows, everything through the next ")".
int64_t target_len(const char* p, const char* le, bool after21) {
    const char* q = p;
    if (after21) {
        while (q < le && (alnum(q) || *q == '.')) q++;
        return q - p;
    }
    if (q < le && *q == '-') q++;
    q += str_identlen(q);
    if (q > le) q = le;
    if (q < le && *q == '(') {
        const char* r = q + 1;
        while (r < le && *r != ')') r += step(r);
        q = r < le ? r + 1 : q + 1;
    }
    return q - p;
}

// The inline tag 0x1F + identifier at p that link finding knows, 0 for any other.
uint32_t link_tag_kind(const char* p) {
    if (*p != 0x1F) return 0;
    switch (id_pack(p + 1)) {
    case 1: return LINK_TAG1;
    case 4360: return LINK_TAG4360;
    case 1187873573: return LINK_TAGX;
    default: return 0;
    }
}

}  // namespace

int64_t syn_scheme_len(const char* p) {
    if (!p) return 0;
    const char* q = p;
    while (alpha(q)) q++;
    if (q == p || !starts(q, "://")) return 0;
    q += 3;
    while (urlchr(q)) q++;
    return q - p;
}

const char* syn_url_end(const char* start, const char* eol, int* mail) {
    if (!start || !eol) return start;
    int depth = 0;
    int m = mail ? *mail : 0;
    const char* q = start;
    while (q < eol) {
        if (m && *q == ',') break;
        // A "," only ends a mail address: URLs carry it in their paths and queries.
        if (!urlchr(q) && *q != ',') {
            if (m || !(chr_class[ub(q)] & (CHR_SJISLEAD | CHR_EXLEAD)) || step(q) == 1) break;
            if (chr_class[ub(q)] & CHR_SJISLEAD) {
                uint32_t c = (ub(q) << 8) | ub(q, 1);
                if (c == 0x8140) break;  // ideographic space
                if (c >= 0x8169 && c <= 0x817A) {  // full-width brackets, odd codes open
                    if (c & 1) depth++;
                    else if (depth == 0) break;
                    else depth--;
                }
            }
        }
        if (*q == '@') m = 1;
        int n = step(q);
        if (q + n > eol) break;
        q += n;
    }
    if (mail) *mail = m;
    return q;
}

HTEXT syn_link_path(HTEXT t, const char* name) {
    const char* f = filename(t);
    HTEXT r = text_newstr(f ? f : "/");
    if (!r || !name) return r;
    std::string nm(name);
    const char* bs = nullptr;
    for (const char* p = nm.c_str(); *p; p += step(p))
        if (*p == '\\') {
            bs = p;
            break;
        }
    if (bs && bs[1] == '\\') {
        std::string once;
        for (const char* p = nm.c_str(); *p;) {
            int n = step(p);
            once.append(p, static_cast<size_t>(n));
            p += (n == 1 && p[0] == '\\' && p[1] == '\\') ? 2 : n;
        }
        nm = once;
    }
    path_join(r, nm.c_str());
    return r;
}

const char* syn_quoted_file(HTEXT t, const char* linestart, const char* p, int skipdrive) {
    if (!t || !linestart || !p || p <= linestart || p[-1] != '"' || *p == '"') return nullptr;
    const char* q = p;
    while (!eol(q) && *q != '"') q += step(q);
    if (*q != '"') return nullptr;
    HTEXT path = syn_link_path(t, std::string(p, static_cast<size_t>(q - p)).c_str());
    if (!path) return nullptr;
    std::string s = text_cstr(path);
    text_free(path);
    if (skipdrive && (s[0] | 0x20) == 'a' && s[1] == ':') return nullptr;
    return file_stat(s.c_str(), nullptr) ? q : nullptr;
}

const char* syn_find_link(HTEXT t, int64_t phys, int64_t* len, uint32_t* kind, int options) {
    if (!t || !t->buf || phys < 0 || static_cast<uint64_t>(phys) > t->buffsize) return nullptr;
    // A position in the gap stands for the line that starts behind it.
    if (t->gapend > t->gapstart && static_cast<uint64_t>(phys) >= t->gapstart && static_cast<uint64_t>(phys) < t->gapend)
        phys = static_cast<int64_t>(t->gapend < t->buffsize ? t->gapend : t->gapstart);
    const char* pos = t->buf + phys;
    if (options & SYNL_SCHEME) {
        int64_t n = syn_scheme_len(pos);
        return n ? found(pos, n, LINK_URL, len, kind) : nullptr;
    }
    int64_t ls = text_linestart(t, phys), le = text_lineend(t, phys);
    if (ls < 0 || le < ls) return nullptr;
    const char* lp = t->buf + ls;
    const char* ep = t->buf + le;
    const TEXTSTYLE* s = t->style;
    bool any = options & SYNL_ANYWHERE;

    if (s && (s->flags & 8) && t->dockind != 14 && t->dockind != 22) {
        // A ruby whose text begins with a backquote links to the rest of its text.
        int64_t log = text_logpos(t, phys);
        LINEREC* rec = text_road_or<LINEREC*>(nullptr, ime_roads.para_markup, t, text_linenumof(t, log));
        LINEANA* a = rec ? text_linerec_attr(t, rec) : nullptr;
        for (int i = 0; a && a->marks && i < a->nmarks; i++) {
            const WORDSEG& g = a->marks[i];
            if (g.kind != MARK_KIND_RUBY || !(g.flags & MARK_RUBY_LINK) || g.wordlen < 2) continue;
            int64_t pstart = rec->start;
            if (log >= pstart + g.offset && log < pstart + g.reading + g.wordlen) {
                const char* lt = text_posptr(t, pstart + g.reading + 1);
                if (lt) return found(lt, g.wordlen - 1, LINK_SEGMENT, len, kind);
            }
        }
    }

    if (s) tag_scan_to(t, nullptr);
    const char* cand = nullptr;
    const char* target = nullptr;
    bool after21 = false;
    for (const char* q = lp; q < ep;) {
        if (s) {
            int64_t n = 0;
            uint32_t k = tag_scan(t, q, &n);
            if (k == TAG_LINKMARK || k == 13) {
                target = q + n;
                after21 = false;
            } else if (k == TAG_UNDERLINE && q + n + 1 < ep && q[n] == '.' && alpha(q + n + 1)) {
                target = q + n;
                after21 = true;
            } else if (k == tag_close(TAG_LINKMARK) || k == tag_close(13) || (k == tag_close(TAG_UNDERLINE) && after21)) {
                target = nullptr;
            }
            if (target && q == pos) {
                int64_t n2 = target_len(target, ep, after21);
                if (n2 > 0) return found(target, n2, LINK_TAGTARGET, len, kind);
            }
        }
        bool sep = cand && (starts(q, "://") || *q == '@');
        if (!sep) {
            if (*q == '"') {
                const char* close = syn_quoted_file(t, lp, q + 1, 0);
                if (close) {
                    if (any || (pos > q && pos < close)) return found(q + 1, close - q - 1, LINK_QUOTEDFILE, len, kind);
                    q = close + 1;
                    cand = nullptr;
                    continue;
                }
            } else if (uint32_t lk = link_tag_kind(q)) {
                const char* e = q + 1;
                while (e < ep && *e != 0x1E) e++;
                if (e < ep) e++;
                if (any || (pos >= q && pos < e)) return found(q, e - q, lk, len, kind);
                q = e;
                cand = nullptr;
                continue;
            }
            if (!urlchr(q)) cand = nullptr;
            else if (!cand) cand = q;
            q += step(q);
            continue;
        }
        int mail = *q == '@';
        const char* end = syn_url_end(q + (mail ? 1 : 3), ep, &mail);
        if (any || (pos >= cand && pos <= end)) return found(cand, end - cand, mail ? LINK_MAIL : LINK_URL, len, kind);
        q = end;
        cand = nullptr;
    }

    if (t->view && t->view->fieldlinks && s) {
        const char* tab = static_cast<const char*>(memchr(lp, '\t', static_cast<size_t>(ep - lp)));
        tag_scan_to(t, nullptr);
        for (const char* q = lp; q < ep;) {
            int64_t n = 0;
            uint32_t k = tag_scan(t, q, &n);
            if (k == 1 && n > 0 && q + n < ep) {
                const char* a = q + n;
                int64_t n1 = static_cast<int64_t>(str_identlen(a));
                if (n1 && a + n1 < ep && a[n1] == ':') {
                    if (tab && pos > tab) break;
                    int64_t n2 = static_cast<int64_t>(str_identlen(a + n1 + 1));
                    if (a + n1 + 1 + n2 > ep) n2 = ep - a - n1 - 1;
                    return found(a, n1 + 1 + n2, LINK_FIELD, len, kind);
                }
            }
            q += (k && n > 0) ? n : step(q);
        }
    }

    if (!(options & SYNL_NOFILEREF) && tagjump_parse(t, lp, nullptr, nullptr) > 0)
        return found(lp, ep - lp, LINK_FILEREF, len, kind);
    return nullptr;
}

uint32_t syn_macro_link(HTEXT t, HTEXT out, uint32_t mode) {
    if (!t || !t->buf) return 0;
    if (mode == 0) {
        int64_t n = 0;
        uint32_t k = 0;
        const char* p = syn_find_link(t, text_curphys(t), &n, &k, 0);
        if (!p) return 0;
        if (out) text_addbytes(out, std::string(p, static_cast<size_t>(n)).data(), n);
        return k;
    }
    if (mode == 572051) return text_road_or(0, html_roads.link_op, t->view, 9272, text_curphys(t), out) ? static_cast<uint32_t>(LINK_URL) : 0u;
    return 0;
}

uint32_t syn_open_link(HTEXT t, HTEXT out, uint32_t mode) { return syn_macro_link(t, out, mode); }
