#include "markup/syncolor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/chr.h"
#include "text/roads.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "markup/re.h"
#include "markup/linerule.h"
#include "markup/textex.h"
#include "markup/synlink.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "markup/tagrec.h"
#include "ui/tagjump.h"
#include "markup/textstyle.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "host/timer.h"

namespace {

constexpr int MAX_SEARCHES = 600;
constexpr int MAX_RULES = 32767;
constexpr uint16_t HLCLAIM = 0x8000;
constexpr int CLAIM_TEST = 4;

bool is_word_byte(unsigned char c) { return (chr_class[c] & CHR_ALNUM) || c == '$' || c == '_'; }
bool is_alpha(unsigned char c) { return (chr_class[c] & CHR_ALPHA) != 0; }
bool is_alnum(unsigned char c) { return (chr_class[c] & CHR_ALNUM) != 0; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The state of one line while it is coloured.
struct LINE {
    HVIEW v;
    HTEXT t;
    const char* p;     // the line's first byte (a line never crosses the gap)
    int64_t n;         // bytes up to the line end (before CR LF, LF or a final Ctrl-Z)
    int64_t phys;
    int64_t log;
    int64_t scan;      // where matching starts
    uint16_t* own;     // n + 1 entries
    const uint8_t* clen;  // length of the character at each first byte
    COLORRULE* rule;
    uint16_t no;
    COLORRULE* cont;
    int searches;
    int end;           // end state, 0 until a rule sets one
    int64_t row;       // the line's first display line when known, else 0
    std::vector<COLORRULE*> byno;

    int step(int64_t i) const { return i < n && clen[i] ? clen[i] : 1; }
    void set_end(int e) {
        if (!end) end = e;
    }
};

// The buffers of the line being coloured, kept between lines.
struct BUFFERS {
    std::vector<uint16_t> own;
    std::vector<uint8_t> clen;
};
BUFFERS& buffers() {
    static BUFFERS b;
    return b;
}

// ---- Claims ----

int claim(LINE& c, int64_t s, int64_t len, int mode) {
    if (len <= 0 || s < 0 || s >= c.n) return 0;
    if (s + len > c.n) len = c.n - s;
    uint16_t* o = c.own;
    int64_t e = s + len;
    if (s > 0 && o[s - 1] && o[s - 1] == o[s]) return 0;
    if (o[e - 1] && o[e - 1] == o[e]) return 0;
    uint16_t mine = static_cast<uint16_t>(c.no | (mode & HLCLAIM));
    bool test = mode & CLAIM_TEST;
    int64_t i = s;
    while (i < e && !o[i]) i++;
    if (i == e) {
        if (!test) std::fill(o + s, o + e, mine);
        return 1;
    }
    uint8_t opt = c.rule->options;
    if (!(opt & (SYNO_INC | SYNO_OVER))) return 0;
    if (test) return 1;
    for (i = s; i < e;) {
        uint16_t owner = o[i];
        int64_t k = i;
        while (k < e && o[k] == owner) k++;
        bool take = !owner || ((opt & SYNO_OVER) && !(owner & HLCLAIM) && owner != mine);
        if (take) std::fill(o + i, o + k, mine);
        i = k;
    }
    return 1;
}

// ---- Searching ----

// Where group g of a rule (numbered from 1; 0 is the whole match) lies in the last match,
// null when it took no part.
const char* rule_group(REGEX* re, uint8_t g, int64_t* len) { return g ? re_get_tag(re, g - 1, len, 1) : nullptr; }

// The next match of the pattern in [from, to) of the line (to -1: the line end); atstart
// lets it match at from itself. Offset or -1, the length into *ml.
int64_t find(LINE& c, SEARCHPAT* sp, int64_t from, bool atstart, int64_t* ml, int64_t to = -1) {
    if (!sp) return -1;
    if (to < 0) to = c.n;
    if (from > to) return -1;
    c.searches++;
    int64_t m = 0;
    int64_t r = text_find(c.t, c.log + from, c.log + to, sp, SRCH_COMPILED | (atstart ? static_cast<uint32_t>(SRCH_ATSTART) : 0u), &m);
    if (r < 0) return -1;
    *ml = m;
    return r - c.log;
}

// Every searching loop of a line may search once more after the line's searches ran out.
struct BUDGET {
    bool last = false;
    bool more(const LINE& c) {
        if (c.searches < MAX_SEARCHES) return true;
        if (last) return false;
        return last = true;
    }
};

// ---- Matching by kind ----

void match_highlight(LINE& c) {
    HVIEW v = c.v;
    int mode = (v->colorflags & SYNF_HLMODE) >> SYNF_HLSHIFT;
    if (!mode) return;
    if (v->hlflags & 0x4000000) {
        // The paragraph's word segments equal to the view's marked word.
        if (!v->markword || v->marklen <= 0) return;
        for (int64_t i = 0; i < c.n;) {
            LINEREC* rec = nullptr;
            WORDSEG* w = text_road_or<WORDSEG*>(nullptr, text_roads.segment_at, c.t, c.log + i, &rec);
            if (!w || !rec) {
                i += c.step(i);
                continue;
            }
            int64_t s = rec->start + w->offset - c.log;
            int64_t e = s + w->len;
            if (s >= 0 && e <= c.n && w->len == v->marklen && memcmp(c.p + s, v->markword, w->len) == 0)
                claim(c, s, w->len, HLCLAIM);
            i = e > i ? e : i + c.step(i);
        }
        return;
    }
    SEARCHPAT* sp = v->hlpat;
    if (!sp) return;
    BUDGET b;
    int64_t at = c.scan, ml = 0;
    bool first = true;
    while (b.more(c)) {
        int64_t m = find(c, sp, at, true, &ml);
        if (m < 0 || ml <= 0) break;
        claim(c, m, ml, HLCLAIM);
        at = m + ml;
        first = false;
    }
    if (mode == 2) {
        // A match that begins on the line and runs past its end.
        int64_t from = first ? c.scan : at;
        int64_t m = 0;
        c.searches++;
        int64_t r = text_find(c.t, c.log + from, text_len(c.t), sp, SRCH_COMPILED | SRCH_ATSTART, &m);
        if (r >= 0 && r - c.log < c.n) claim(c, r - c.log, c.n - (r - c.log), HLCLAIM);
    }
}

// "#" and a directive name at the line start: the directive's index in
// if, ifdef, ifndef, elif, else, endif; the argument's offset into *arg.
int pp_directive(const LINE& c, int64_t* arg) {
    static const char* const NAMES[] = {"if", "ifdef", "ifndef", "elif", "else", "endif"};
    int64_t i = 0;
    while (i < c.n && is_blank(static_cast<unsigned char>(c.p[i]))) i++;
    if (i >= c.n || c.p[i] != '#') return -1;
    i++;
    for (int d = 0; d < 6; d++) {
        int64_t k = static_cast<int64_t>(strlen(NAMES[d]));
        if (i + k > c.n || memcmp(c.p + i, NAMES[d], static_cast<size_t>(k)) != 0) continue;
        if (i + k < c.n && is_word_byte(static_cast<unsigned char>(c.p[i + k]))) continue;
        int64_t a = i + k;
        while (a < c.n && is_blank(static_cast<unsigned char>(c.p[a]))) a++;
        *arg = a;
        return d;
    }
    return -1;
}

int64_t word_len(const char* p, int64_t n) {
    int64_t k = 0;
    while (k < n && is_word_byte(static_cast<unsigned char>(p[k]))) k++;
    return k;
}

// Whether the name is listed in the rule's S1: 1 defined, -1 listed with "!", 0 not listed.
int pp_name(const COLORRULE* r, const char* name, int64_t len) {
    if (!r->s1 || len <= 0) return 0;
    for (const char* p = r->s1; *p;) {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r' || *p == '\n') p++;
        if (!*p) break;
        bool neg = *p == '!';
        if (neg) p++;
        const char* w = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != '\r' && *p != '\n') p++;
        if (p - w == len && memcmp(w, name, static_cast<size_t>(len)) == 0) return neg ? -1 : 1;
    }
    return 0;
}

int pp_eval(const LINE& c, const COLORRULE* r, int64_t a, int base) {
    const char* p = c.p;
    int64_t n = c.n;
    bool neg = false;
    if (a < n && p[a] == '!') {
        neg = true;
        a++;
        while (a < n && is_blank(static_cast<unsigned char>(p[a]))) a++;
    }
    auto result = [&](bool truth) { return base + ((truth != neg) ? 9 : 8); };
    if (a < n && p[a] >= '0' && p[a] <= '9') {
        bool nonzero = false;
        for (int64_t k = a; k < n && p[k] >= '0' && p[k] <= '9'; k++) nonzero = nonzero || p[k] != '0';
        return result(nonzero);
    }
    int64_t w = word_len(p + a, n - a);
    auto is = [&](const char* s) { return w == static_cast<int64_t>(strlen(s)) && memcmp(p + a, s, static_cast<size_t>(w)) == 0; };
    if (is("TRUE") || is("true")) return result(true);
    if (is("FALSE") || is("false")) return result(false);
    bool defined = false;
    if (!(r->options & SYNO_NODEF) && is("defined")) {
        int64_t k = a + w;
        while (k < n && is_blank(static_cast<unsigned char>(p[k]))) k++;
        if (k < n && p[k] == '(') k++;
        while (k < n && is_blank(static_cast<unsigned char>(p[k]))) k++;
        defined = true;
        a = k;
        w = word_len(p + a, n - a);
    }
    int listed = pp_name(r, p + a, w);
    if (listed) return result(listed > 0);
    if (defined) return result(false);
    return base + 10;
}

void match_preproc(LINE& c) {
    if (c.cont) return;
    int64_t a = 0;
    int d = pp_directive(c, &a);
    if (d < 0) return;
    int e = 0;
    int64_t w = word_len(c.p + a, c.n - a);
    int listed = d == 1 || d == 2 ? pp_name(c.rule, c.p + a, w) : 0;
    switch (d) {
    case 0: e = pp_eval(c, c.rule, a, 0); break;
    case 1: e = listed > 0 ? 9 : listed < 0 ? 8 : 10; break;
    case 2: e = listed > 0 ? 8 : listed < 0 ? 9 : 10; break;
    case 3: e = pp_eval(c, c.rule, a, 3); break;
    case 4: e = SYNPP_ELSE; break;
    default: e = SYNPP_ENDIF; break;
    }
    c.set_end(e);
}

void match_regex(LINE& c) {
    COLORRULE* r = c.rule;
    BUDGET b;
    int64_t at = c.scan, ml = 0;
    while (b.more(c)) {
        int64_t m = find(c, r->startpat, at, true, &ml);
        if (m < 0 || ml <= 0) break;
        int64_t s = m, len = ml;
        if (r->startgroup) {
            int64_t gl = 0;
            const char* g = rule_group(r->startre, r->startgroup, &gl);
            s = g ? g - c.p : -1;
            len = gl;
        }
        if (s >= 0) claim(c, s, len, 0);
        at = m + ml;
    }
}

void match_html(LINE& c, bool tags) {
    const char* p = c.p;
    int64_t n = c.n;
    for (int64_t i = c.scan; i < n;) {
        if (p[i] != '<' || i + 1 >= n || !(is_alpha(static_cast<unsigned char>(p[i + 1])) || p[i + 1] == '/')) {
            i += c.step(i);
            continue;
        }
        int64_t gt = i + 1;
        while (gt < n && !(p[gt] == '>' && p[gt - 1] != '?')) gt += c.step(gt);
        if (gt >= n) return;
        if (p[i + 1] == '/') {
            if (tags) claim(c, i, gt + 1 - i, 0);
        } else {
            int64_t k = i + 1;
            while (k < gt && (is_word_byte(static_cast<unsigned char>(p[k])) || p[k] == '-')) k++;
            if (tags) {
                claim(c, i, k - i, 0);
                if (gt > k && p[gt - 1] == '/') claim(c, gt - 1, 2, 0);
                else claim(c, gt, 1, 0);
            } else {
                for (int64_t a = k; a < gt;) {
                    if (p[a] == ' ' && a + 1 < gt) {
                        while (a < gt && p[a] == ' ') a++;
                        if (a < gt && is_alpha(static_cast<unsigned char>(p[a]))) {
                            int64_t s = a;
                            while (a < gt && (is_alnum(static_cast<unsigned char>(p[a])) || p[a] == '-')) a++;
                            claim(c, s, a - s, 0);
                        }
                        continue;
                    }
                    a += c.step(a);
                }
            }
        }
        i = gt + 1;
    }
}

void match_tex(LINE& c) {
    HVIEW v = c.v;
    if (v->dispword & 0x40) return;
    const char* p = c.p;
    int64_t n = c.n;
    for (int64_t i = c.scan; i < n;) {
        if (p[i] != '\\') {
            i += c.step(i);
            continue;
        }
        if (i + 1 < n && p[i + 1] == '<') {
            i += 2;
            continue;
        }
        if ((v->dispword & 0x10) && tag_tex_command(p + i, nullptr)) {
            i++;
            continue;
        }
        int64_t k = i + 1;
        if (k < n && p[k] == '\\') k++;
        else
            while (k < n && is_alnum(static_cast<unsigned char>(p[k]))) k++;
        claim(c, i, k - i, 0);
        i = k > i + 1 ? k : i + 1;
    }
}

bool passed_kind(uint32_t k) {
    return k == 98 || (k >= 136 && k <= 144) || k == 350 || k == 782 || (k >= 4852 && k <= 4860) || k == 20593862 ||
           k == 225360652 || (k >= 2238976252u && k <= 2238976260u);
}

void match_markup(LINE& c) {
    HVIEW v = c.v;
    HTEXT t = c.t;
    if (t->dockind == 5) return match_tex(c);
    if ((v->dispword & 0x60) || !t->style) return;
    const char* p = c.p;
    int64_t n = c.n;
    if (v->headmarks) {
        int64_t ml = 0;
        if (tag_marker_at(v, p, &ml) && ml > 0) claim(c, 0, ml, 0);
    }
    if (t->dockind == 21 && outline_fence_rule(t, c.phys, nullptr) == 21389) return;
    bool markdown = t->dockind == 14;
    tag_scan_to(t, p);
    for (int64_t i = 0; i < n;) {
        int64_t len = 0;
        uint32_t k = tag_scan(t, p + i, &len);
        if (!k || len <= 0) {
            i += c.step(i);
            continue;
        }
        int64_t e = std::min(n, i + len);
        if (passed_kind(k)) {
            i = e;
            continue;
        }
        if (markdown)
            // A Markdown tag and the tags right after it are one range.
            while (e < n) {
                int64_t l2 = 0;
                if (!tag_scan(t, p + e, &l2) || l2 <= 0) break;
                e = std::min(n, e + l2);
            }
        claim(c, i, e - i, 0);
        i = e;
    }
}

void match_extchar(LINE& c) {
    for (int64_t i = c.scan; i < c.n; i += c.step(i))
        if (c.step(i) >= 3) claim(c, i, c.step(i), 0);
}

void match_url(LINE& c) {
    const char* p = c.p;
    int64_t n = c.n;
    int64_t cand = -1;
    for (int64_t i = c.scan; i < n;) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        bool url = c.step(i) == 1 && (chr_class[b] & CHR_URL);
        if (!url) {
            cand = -1;
            i += c.step(i);
            continue;
        }
        if (cand < 0) {
            if (is_alnum(b)) cand = i;
            i++;
            continue;
        }
        bool scheme = b == ':' && i + 3 < n && p[i + 1] == '/' && p[i + 2] == '/' && is_alnum(static_cast<unsigned char>(p[i + 3]));
        bool mail = b == '@' && i + 1 < n && is_alnum(static_cast<unsigned char>(p[i + 1]));
        if (scheme || mail) {
            int mailflag = mail ? 1 : 0;
            const char* e = syn_url_end(p + i + (scheme ? 3 : 1), p + n, &mailflag);
            int64_t end = e ? e - p : n;
            if (end > cand) claim(c, cand, end - cand, 0);
            cand = -1;
            i = end > i ? end : i + 1;
            continue;
        }
        i++;
    }
}

int64_t region_end(LINE& c, COLORRULE* r, int64_t from, int64_t* endlen) {
    int64_t ml = 0;
    int64_t m = find(c, r->endpat, from, true, &ml);
    if (m < 0) return -1;
    if (r->endgroup) {
        int64_t gl = 0;
        const char* g = rule_group(r->endre, r->endgroup, &gl);
        if (g) {
            // The end is the group's end; searching goes on after the whole match.
            *endlen = g + gl - (c.p + m);
            return m;
        }
    }
    *endlen = ml;
    return m;
}

void match_region(LINE& c) {
    COLORRULE* r = c.rule;
    BUDGET b;
    int64_t at = c.scan;
    while (at < c.n && b.more(c)) {
        int64_t ml = 0;
        int64_t m = find(c, r->startpat, at, true, &ml);
        if (m < 0) return;
        int64_t s = m, slen = ml;
        if (r->startgroup) {
            int64_t gl = 0;
            const char* g = rule_group(r->startre, r->startgroup, &gl);
            if (g) s = g - c.p, slen = gl;
        }
        int64_t after = std::max(m + ml, at + 1);
        if (slen <= 0 || !claim(c, s, slen, CLAIM_TEST)) {
            at = after;
            continue;
        }
        int64_t e = -1, elen = 0, from = s + slen;
        while (b.more(c)) {
            int64_t k = region_end(c, r, from, &elen);
            if (k < 0) break;
            if (claim(c, k, elen, CLAIM_TEST)) {
                e = k;
                break;
            }
            from = k + c.step(k);
        }
        int64_t stop = e >= 0 ? e + elen : c.n;
        if (claim(c, s, stop - s, 0)) {
            if (e < 0) {
                c.set_end(r->region);
                return;
            }
            at = std::max(stop, at + 1);
        } else {
            at = after;
        }
    }
}

void match_c_comment(LINE& c) {
    const char* p = c.p;
    int64_t n = c.n;
    int64_t open = -1;
    for (int64_t i = c.scan; i < n;) {
        if (p[i] != '/' || c.own[i]) {
            i += c.step(i);
            continue;
        }
        if (i > c.scan && p[i - 1] == '*' && open >= 0) {
            // "/*/" closes at its last slash: the asterisk of the opener counts.
            if (claim(c, i - 1, 2, CLAIM_TEST) && claim(c, open, i + 1 - open, 0)) open = -1;
            i++;
            continue;
        }
        if (open < 0 && i + 1 < n && p[i + 1] == '*') {
            if (claim(c, i, 2, CLAIM_TEST)) {
                open = i;
                i += 2;
            } else {
                i += 2;
            }
            continue;
        }
        if (open < 0 && i + 1 < n && p[i + 1] == '/') {
            claim(c, i, n - i, 0);
            return;
        }
        i++;
    }
    if (open >= 0 && claim(c, open, n - open, 0)) c.set_end(c.rule->region);
}

void match_to_eol(LINE& c) {
    COLORRULE* r = c.rule;
    BUDGET b;
    int64_t at = c.scan;
    bool first = true;
    while (b.more(c)) {
        int64_t ml = 0;
        int64_t m = find(c, r->startpat, at, first, &ml);
        if (m < 0) return;
        if (claim(c, m, c.n - m, 0)) return;
        at = m;
        first = false;
    }
}

bool s2_at(const LINE& c, const COLORRULE* r, int64_t i, int64_t* len) {
    size_t k = strlen(r->s2);
    if (i + static_cast<int64_t>(k) > c.n) return false;
    bool same = (r->srchflags & SRCH_NOCASE) ? strncasecmp(c.p + i, r->s2, k) == 0 : memcmp(c.p + i, r->s2, k) == 0;
    *len = static_cast<int64_t>(k);
    return same;
}

void match_quoted(LINE& c) {
    COLORRULE* r = c.rule;
    BUDGET b;
    int64_t at = c.scan;
    bool first = true;
    while (at < c.n && b.more(c)) {
        int64_t ml = 0;
        int64_t m = find(c, r->startpat, at, first, &ml);
        first = false;
        if (m < 0 || ml <= 0) return;
        int64_t e = -1, elen = 0;
        if (r->escape) {
            unsigned char e0 = static_cast<unsigned char>(r->s2[0]);
            for (int64_t i = m + ml; i < c.n; i += c.step(i)) {
                unsigned char ch = static_cast<unsigned char>(c.p[i]);
                if (ch == r->escape && c.step(i) == 1) {
                    i += c.step(i);
                    if (i >= c.n) break;
                    continue;
                }
                if (ch == e0 && s2_at(c, r, i, &elen)) {
                    e = i;
                    break;
                }
            }
        } else {
            if (!b.more(c)) return;
            e = find(c, r->endpat, m + ml, true, &elen);
        }
        if (e < 0) return;  // an unterminated string ends the rule for this line
        if (r->options & (SYNO_S1 | SYNO_S2)) {
            if (r->options & SYNO_S1) claim(c, m, ml, 0);
            if (r->options & SYNO_S2) claim(c, e, elen, 0);
        } else if (!r->minimum || e + elen - m > r->minimum) {
            claim(c, m, e + elen - m, 0);
        }
        at = e;
    }
}

void match_keywords(LINE& c) {
    COLORRULE* r = c.rule;
    const char* p = c.p;
    for (int64_t i = c.scan; i < c.n;) {
        if (c.step(i) != 1 || !is_word_byte(static_cast<unsigned char>(p[i]))) {
            i += c.step(i);
            continue;
        }
        int64_t s = i;
        while (i < c.n && c.step(i) == 1 && is_word_byte(static_cast<unsigned char>(p[i]))) i++;
        if (syn_keyword_find(r, p + s, i - s)) claim(c, s, i - s, 0);
    }
}

void match_symbols(LINE& c) {
    COLORRULE* r = c.rule;
    bool firsts[256] = {};
    for (int k = 0; k < r->count; k++)
        if (r->entries[k].len) firsts[r->entries[k].first] = true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.p);
    for (int64_t i = c.scan; i < c.n;) {
        if (p[i] < 0x21) {
            i++;
            continue;
        }
        int64_t adv = c.step(i);
        if (firsts[p[i]]) {
            for (int k = 0; k < r->count; k++) {
                const SYNKEYWORD& w = r->entries[k];
                int64_t len = w.len;
                if (!len || i + len > c.n || p[i] != w.first || p[i + len - 1] != w.last) continue;
                if (len >= 3 && memcmp(p + i + 1, w.word + 1, static_cast<size_t>(len - 2)) != 0) continue;
                claim(c, i, len, 0);
                adv = len;
                break;
            }
        }
        i += adv;
    }
}

void match_file_link(LINE& c) {
    for (int64_t i = std::max<int64_t>(c.scan, 1); i < c.n; i += c.step(i)) {
        const char* q = syn_quoted_file(c.t, c.p, c.p + i, 1);
        if (!q) continue;
        int64_t close = q - c.p;
        claim(c, i, close - i, 0);
        i = close;
    }
}

// Three quotes after the leading blanks: 1 for double, 2 for single, their offset into *at.
int triple_open(const LINE& c, int64_t* at) {
    int64_t i = 0;
    while (i < c.n && is_blank(static_cast<unsigned char>(c.p[i]))) i++;
    if (i + 3 > c.n) return 0;
    char q = c.p[i];
    if ((q != '"' && q != '\'') || c.p[i + 1] != q || c.p[i + 2] != q) return 0;
    *at = i;
    return q == '"' ? 1 : 2;
}

void match_triple(LINE& c) {
    COLORRULE* r = c.rule;
    int64_t at = 0;
    int which = triple_open(c, &at);
    if (!which) return;
    const char* quotes = which == 1 ? "\"\"\"" : "'''";
    if (c.cont == r) {
        // The quotes at the start of a line inside the string close it.
        claim(c, 0, at + 3, 0);
        return;
    }
    const char* close = nullptr;
    for (int64_t i = at + 3; i + 3 <= c.n; i += c.step(i))
        if (memcmp(c.p + i, quotes, 3) == 0) {
            close = c.p + i;
            break;
        }
    if (close) {
        claim(c, at, close + 3 - (c.p + at), 0);
        return;
    }
    if (claim(c, 0, c.n, 0) && r->region) c.set_end(r->region + which - 1);
}

void match_tagjump(LINE& c) {
    int64_t len = tagjump_parse(c.t, c.p, nullptr, nullptr);
    if (len > 0) claim(c, 0, len, 0);
}

void match_rule(LINE& c) {
    switch (c.rule->kind) {
    case RULE_HIGHLIGHT: match_highlight(c); break;
    case RULE_PREPROC: match_preproc(c); break;
    case RULE_REGEX: match_regex(c); break;
    case RULE_HTML_TAG: if (!(c.v->dispword & 0x60)) match_html(c, true); break;
    case RULE_HTML_ATTR: if (!(c.v->dispword & 0x60)) match_html(c, false); break;
    case RULE_TEX: match_tex(c); break;
    case RULE_MARKUP: match_markup(c); break;
    case RULE_EXTCHAR: match_extchar(c); break;
    case RULE_URL: match_url(c); break;
    case RULE_REGION: match_region(c); break;
    case RULE_C_COMMENT: match_c_comment(c); break;
    case RULE_TO_EOL: match_to_eol(c); break;
    case RULE_QUOTED: match_quoted(c); break;
    case RULE_FILE_LINK: match_file_link(c); break;
    case RULE_TRIPLE_QUOTE: match_triple(c); break;
    case RULE_KEYWORDS: match_keywords(c); break;
    case RULE_SYMBOLS: match_symbols(c); break;
    case RULE_TAGJUMP: match_tagjump(c); break;
    default: break;
    }
}

// The runs of the owner array as a new run list, or null when nothing was claimed.
HTEXT make_runs(const LINE& c) {
    HTEXT runs = nullptr;
    const uint16_t* o = c.own;
    for (int64_t i = 0; i < c.n;) {
        uint16_t owner = o[i];
        int64_t k = i;
        while (k < c.n && o[k] == owner) k++;
        uint16_t no = owner & 0x7FFF;
        if (no && no < c.byno.size()) {
            const COLORRULE* r = c.byno[no];
            if (!runs) {
                runs = text_new();
                if (!runs) return nullptr;
                text_setrecsize(runs, sizeof(SYNRUN));
            }
            SYNRUN run{};
            run.start = static_cast<uint64_t>(i);
            run.len = static_cast<uint64_t>(k - i);
            run.colour = r->colour;
            run.attr = static_cast<uint8_t>(r->attr);
            run.index = r->index;
            run.flags = (r->kind == RULE_TEX || r->kind == RULE_MARKUP) ? SYNRUN_MARKUP : 0;
            text_addbytes(runs, &run, sizeof run);
        }
        i = k;
    }
    return runs;
}

// The scan start in a list view whose colouring begins at the second TAB field.
int64_t scan_start(const LINE& c) {
    if ((c.v->listflags & SYNL_MODE) != 2) return 0;
    int tabs = 0;
    for (int64_t i = 0; i < c.n; i++)
        if (c.p[i] == '\t' && ++tabs == 2) return i + 1;
    return 0;
}

// A directive, or a region state that differs from what the row said, means the rows
// below need colouring again.
void lower_start(LINE& c, bool always) {
    HVIEW v = c.v;
    int64_t row = c.row ? c.row : view_line_find(v, c.log, 0);
    if (row <= 0) return;
    DISPLINE* d = view_line(v, row, 0);
    if (!d) return;
    if (!always && syn_start_state(d) == c.end) return;
    if (v->colorstart > row) v->colorstart = static_cast<int32_t>(row);
}

HTEXT color_line(HVIEW v, int64_t phys, COLORRULE* cont, int64_t contlen, int* endstate, int64_t row) {
    if (endstate) *endstate = 0;
    if (!v || !v->rules || !v->text || !v->text->buf) return nullptr;
    HTEXT t = v->text;
    COLORRULE* list = syn_line_rules(v, phys);
    if (!list) return nullptr;
    LINE c{};
    c.v = v;
    c.t = t;
    c.phys = phys;
    c.log = text_logpos(t, phys);
    c.p = t->buf + phys;
    int64_t e = text_lineend(t, phys);
    c.n = e > phys ? e - phys : 0;
    c.cont = cont;
    c.row = row;
    v->colorflags |= SYNF_OWNER;
    BUFFERS& bf = buffers();
    bf.own.assign(static_cast<size_t>(c.n + 1), 0);
    bf.clen.assign(static_cast<size_t>(c.n + 1), 0);
    for (int64_t i = 0; i < c.n;) {
        int k = text_chrlen(c.p + i);
        if (k <= 0) k = 1;
        if (i + k > c.n) k = static_cast<int>(c.n - i);
        bf.clen[static_cast<size_t>(i)] = static_cast<uint8_t>(k);
        i += k;
    }
    c.own = bf.own.data();
    c.clen = bf.clen.data();
    v->ownerarr = c.own;
    if (cont) cont->options &= static_cast<uint8_t>(~SYNO_CONTTAKEN);
    c.scan = scan_start(c);
    c.byno.push_back(nullptr);
    bool pprule = false, regionrule = false, opened = false;
    uint16_t no = 0;
    for (COLORRULE* r = list; r && no < MAX_RULES; r = r->next) {
        c.rule = r;
        c.no = ++no;
        c.byno.push_back(r);
        v->currule = r;
        v->curruleno = no;
        if (!v->plainmode || r->kind == RULE_HIGHLIGHT) {
            int before = c.end;
            match_rule(c);
            if (r->kind == RULE_PREPROC) pprule = pprule || c.end != before;
            if (r->kind == RULE_REGION || r->kind == RULE_C_COMMENT) regionrule = true;
            if (r->kind == RULE_TRIPLE_QUOTE && c.end != before) opened = true;
        }
        if (r == cont) {
            if (claim(c, 0, contlen, 0)) r->options |= SYNO_CONTTAKEN;
            else r->options &= static_cast<uint8_t>(~SYNO_CONTTAKEN);
        }
    }
    v->currule = nullptr;
    v->curruleno = 0;
    v->ownerarr = nullptr;
    if (pprule || opened) lower_start(c, true);
    else if (regionrule) lower_start(c, false);
    // A line can open a region or hold a directive without any byte claimed: its end state
    // counts all the same.
    if (endstate) *endstate = c.end;
    return make_runs(c);
}

// ---- Display lines ----

int64_t line_phys(HTEXT t, const DISPLINE* d) { return text_physpos(t, static_cast<int64_t>(d->pos)); }

void set_states(DISPLINE* d, int end, int start) {
    uint32_t f = d->flags & ~static_cast<uint32_t>(DLF_REGIONS);
    d->flags = f | (static_cast<uint32_t>(end & 15) << SYN_ENDSHIFT) | (static_cast<uint32_t>(start & 15) << SYN_STARTSHIFT);
}

// Gives rows [first, last] the runs (null: none) and the end state; start states 0 unless
// kept.
void attach(HVIEW v, int64_t first, int64_t last, HTEXT runs, int end, bool cont, int64_t linestart, bool keepstart = false) {
    for (int64_t r = first; r <= last; r++) {
        DISPLINE* d = view_line(v, r, 0);
        if (!d) break;
        int start = keepstart ? syn_start_state(d) : 0;
        syn_line_clear(d);
        layout_line_classify(d, static_cast<int64_t>(d->pos), runs, linestart);
        d->flags |= DLF_RUNS;
        set_states(d, end, start);
        if (cont) d->flags |= DLF_COLOR;
    }
}

void pp_update(HVIEW v, int e) {
    uint8_t& depth = v->conddepth;
    if (e >= 8 && e <= 10) {
        if (depth < SYNPP_DEPTH) v->condstack[depth++] = static_cast<uint8_t>(e - 8);
    } else if (e >= 11 && e <= 13) {
        if (depth) v->condstack[depth - 1] = static_cast<uint8_t>(e - 11);
    } else if (e == 14) {
        if (depth && v->condstack[depth - 1] < 2) v->condstack[depth - 1] ^= 1;
    } else if (e == 15) {
        if (depth) depth--;
    }
}

int pp_inactive(HVIEW v, int e) {
    int depth = v->conddepth;
    for (int i = 0; i + 1 < depth; i++)
        if (v->condstack[i] == 0) return SYNPP_INACTIVE;
    bool directive = e >= 8 && e != SYNPP_ENDIF;
    if (depth && v->condstack[depth - 1] == 0 && !directive) return SYNPP_INACTIVE;
    return 0;
}

// The last row of the text line whose first row is first.
int64_t line_last_row(HVIEW v, int64_t first) {
    int64_t r = first;
    for (;;) {
        DISPLINE* d = view_line(v, r, 1);
        if (!d || (d->flags & DLF_EOL)) return r;
        DISPLINE* nx = view_line(v, r + 1, 1);
        if (!nx || (nx->flags & DLF_HEAD)) return r;
        r++;
    }
}

// The conditional stack as it stands before row `row`, rebuilt from the top unless the
// stack the last step left is still the one for that row.
void pp_rebuild(HVIEW v, int64_t row) {
    if (v->condrow == row && v->condmod == v->text->modcount && row > 1) return;
    v->conddepth = 0;
    for (int64_t r = 1; r < row; r++) {
        DISPLINE* d = view_line(v, r, 0);
        if (!d) break;
        if (d->flags & DLF_HEAD) pp_update(v, syn_end_state(d));
    }
}

}  // namespace

// ---- Public ----

HTEXT syn_color_line(HVIEW v, int64_t linestart, COLORRULE* cont, int64_t contlen, int* endstate) {
    return color_line(v, linestart, cont, contlen, endstate, 0);
}

int syn_keyword_find(const COLORRULE* r, const char* word, int64_t len) {
    if (!r || len <= 0) return 0;
    uint64_t code = len <= 12 ? syn_keyword_code(word, static_cast<int>(len), r->icase) : 0;
    for (int k = 0; k < r->count; k++) {
        const SYNKEYWORD& w = r->entries[k];
        if (code) {
            if (w.code == code) return 1;
            continue;
        }
        if (w.code || w.len != len) continue;
        if (r->icase ? strncasecmp(w.word, word, static_cast<size_t>(len)) == 0
                     : memcmp(w.word, word, static_cast<size_t>(len)) == 0)
            return 1;
    }
    return 0;
}

HTEXT syn_region_line(HVIEW v, int64_t linestart, COLORRULE* rule, int* endstate, int64_t* endpos) {
    if (endstate) *endstate = 0;
    if (endpos) *endpos = -1;
    if (!v || !rule || !v->text || !v->text->buf) return nullptr;
    HTEXT t = v->text;
    int64_t e = text_lineend(t, linestart);
    int64_t n = e > linestart ? e - linestart : 0;
    const char* p = t->buf + linestart;
    int64_t log = text_logpos(t, linestart);
    int64_t from = 0;
    for (int tries = 0; tries <= MAX_SEARCHES; tries++) {
        int64_t at = -1, len = 0;
        if (rule->kind == RULE_C_COMMENT) {
            for (int64_t i = from; i + 1 < n; i++)
                if (p[i] == '*' && p[i + 1] == '/') {
                    at = i, len = 2;
                    break;
                }
        } else if (rule->kind == RULE_REGION && rule->endpat) {
            int64_t ml = 0;
            int64_t r = text_find(t, log + from, log + n, rule->endpat, SRCH_COMPILED | SRCH_ATSTART, &ml);
            if (r >= 0) {
                at = r - log, len = ml;
                if (rule->endgroup) {
                    int64_t gl = 0;
                    if (const char* g = rule_group(rule->endre, rule->endgroup, &gl)) len = g + gl - (p + at);
                }
            }
        }
        if (at < 0 || len <= 0) return nullptr;
        int end = 0;
        HTEXT runs = syn_color_line(v, linestart, rule, at + len, &end);
        if (rule->options & SYNO_CONTTAKEN) {
            if (endstate) *endstate = end;
            if (endpos) *endpos = at + len;
            return runs;
        }
        text_free(runs);
        from = at + 1;
    }
    return nullptr;
}

COLORRULE* syn_region_rule(HVIEW v, int region) {
    if (!v || region <= 0) return nullptr;
    for (COLORRULE* r = v->currules; r; r = r->next) {
        if (r->region == region) return r;
        if (r->kind == RULE_TRIPLE_QUOTE && r->region && r->region + 1 == region) return r;
    }
    return nullptr;
}

void syn_rule_style(HVIEW v, int region, SYNRUN* out) {
    if (!out) return;
    memset(out, 0, sizeof *out);
    COLORRULE* r = syn_region_rule(v, region);
    if (!r) return;
    out->colour = r->colour;
    out->attr = static_cast<uint8_t>(r->attr);
    out->index = r->index;
    out->flags = static_cast<uint8_t>(((r->options & SYNO_INC) ? SYNSTYLE_INC : 0) | ((r->options & SYNO_OVER) ? SYNSTYLE_OVER : 0));
}

uint32_t syn_rule_style_id(HVIEW v, int index) {
    if (!v) return 0;
    for (COLORRULE* r = v->currules; r; r = r->next)
        if (r->index == index) return r->kind == RULE_HIGHLIGHT || r->kind == RULE_TAGJUMP ? 0 : r->colsty;
    return 0;
}

void syn_line_clear(DISPLINE* rec) {
    if (!rec) return;
    free(rec->runs);
    rec->runs = nullptr;
    rec->flags &= ~static_cast<uint32_t>(DLF_RUNS | DLF_COLOR | DLF_REGIONS);
}

int64_t syn_row_runs(const DISPLINE* rec, const SYNRUN** first) {
    if (first) *first = nullptr;
    if (!rec || !rec->runs) return 0;
    const uint64_t* head = static_cast<const uint64_t*>(rec->runs);
    if (first) *first = reinterpret_cast<const SYNRUN*>(static_cast<const char*>(rec->runs) + 32);
    return static_cast<int64_t>(head[1]);
}

int syn_color_lines(HVIEW v) {
    if (!v || !v->rules || !v->text || !v->text->buf) return 0;
    HTEXT t = v->text;
    int64_t start = v->colorstart > 1 ? v->colorstart : 1;
    uint64_t rangelast = UINT64_MAX;
    if (t->restricted) {
        int64_t first = view_line_of_pos(v, text_rangestart(t));
        if (first > start) start = first;
        int64_t last = view_line_of_pos(v, text_rangeend(t));
        if (last > 0) rangelast = static_cast<uint64_t>(last);
    }
    int64_t stop = start + SYN_STEP_ROWS;
    if (v->printjob) stop = v->toprow + view_page_lines(v);
    DISPLINE* d = view_line(v, start, 1);
    if (!d || static_cast<int64_t>(d->pos) >= text_len(t)) return 0;
    int64_t cursor = text_getcur(t);
    int64_t row = start;
    while (row > 1 && !(view_line(v, row, 0)->flags & DLF_HEAD)) row--;
    int carried = 0;
    COLORRULE* crule = nullptr;
    if (row > 1) {
        DISPLINE* prev = view_line(v, row - 1, 0);
        int64_t pfirst = row - 1;
        while (pfirst > 1 && !(view_line(v, pfirst, 0)->flags & DLF_HEAD)) pfirst--;
        syn_line_rules(v, line_phys(t, view_line(v, pfirst, 0)));
        // A row inside a region carries it on; any other row (an inactive one included)
        // carries the region its line leaves open.
        int s = syn_start_state(prev);
        carried = s >= 1 && s <= SYN_MAXREGION ? s : syn_end_state(prev);
        if (carried > SYN_MAXREGION) carried = 0;
        crule = syn_region_rule(v, carried);
        if (!crule) carried = 0;
    }
    bool pp = v->colorflags & SYNF_PREPROC;
    if (pp) pp_rebuild(v, row);
    int64_t chfirst = 0, chlast = 0;
    auto changed = [&](int64_t a, int64_t b) {
        if (!chfirst || a < chfirst) chfirst = a;
        if (b > chlast) chlast = b;
    };
    for (;;) {
        if (row >= stop || static_cast<uint64_t>(row) > rangelast) break;
        d = view_line(v, row, 1);
        // The final empty row at the text's end has nothing to colour.
        if (!d || static_cast<int64_t>(d->pos) >= text_len(t)) break;
        int64_t last = line_last_row(v, row);
        d = view_line(v, row, 0);
        int64_t phys = line_phys(t, d);
        int64_t logstart = static_cast<int64_t>(d->pos);
        bool missing = false;
        for (int64_t r = row; r <= last; r++)
            if (!(view_line(v, r, 0)->flags & DLF_RUNS)) missing = true;
        bool stale = (d->flags & DLF_COLOR) != 0;
        bool closes = false;
        HTEXT cruns = nullptr;
        int cend = 0;
        if (carried) {
            if (crule->kind == RULE_TRIPLE_QUOTE) {
                LINE probe{};
                probe.p = t->buf + phys;
                int64_t e = text_lineend(t, phys);
                probe.n = e > phys ? e - phys : 0;
                int64_t at = 0;
                int which = triple_open(probe, &at);
                if (which && crule->region + which - 1 == carried) {
                    cruns = color_line(v, phys, crule, 0, &cend, row);
                    closes = true;
                }
            } else {
                int64_t endpos = -1;
                cruns = syn_region_line(v, phys, crule, &cend, &endpos);
                closes = endpos >= 0;
            }
        }
        if (closes) {
            attach(v, row, last, cruns, cend, true, logstart);
            changed(row, last);
            // Rows that lay inside the region before it closed here no longer do.
            for (int64_t r = last + 1;; r++) {
                DISPLINE* x = view_line(v, r, 0);
                if (!x || !syn_start_state(x)) break;
                set_states(x, syn_end_state(x), 0);
                changed(r, r);
            }
            carried = 0;
            crule = nullptr;
        } else if (missing || stale) {
            // Runs made with a region that has gone, or none yet: the ordinary colouring.
            int end = 0;
            HTEXT runs = color_line(v, phys, nullptr, 0, &end, row);
            attach(v, row, last, runs, end, false, logstart);
            text_free(runs);
            if (stale) changed(row, last);
        }
        text_free(cruns);
        d = view_line(v, row, 0);
        int end = syn_end_state(d);
        if (pp) pp_update(v, end);
        int st = carried ? carried : (pp ? pp_inactive(v, end) : 0);
        for (int64_t r = row; r <= last; r++) {
            DISPLINE* x = view_line(v, r, 0);
            if (syn_start_state(x) != st) {
                set_states(x, syn_end_state(x), st);
                changed(r, r);
            }
        }
        if (!carried && end >= 1 && end <= SYN_MAXREGION) {
            crule = syn_region_rule(v, end);
            if (crule) carried = end;
        }
        row = last + 1;
    }
    v->colorstart = static_cast<int32_t>(row);
    v->condrow = static_cast<int32_t>(row);
    v->condmod = t->modcount;
    if (chfirst) view_invalidate_lines(v, chfirst, chlast);
    text_setcur(t, cursor);
    return 1;
}

int syn_color_step(HVIEW v) {
    int r = syn_color_lines(v);
    if (v && v->hwnd) SetTimer(v->hwnd, SYN_TIMER, syn_step_interval(r));
    return r;
}

int syn_color_row(HVIEW v, int64_t row) {
    if (!v || !v->rules || !v->text || !v->text->buf) return 0;
    DISPLINE* d = view_line(v, row, 1);
    if (!d || (d->flags & DLF_RUNS)) return 0;
    int64_t first = row;
    while (first > 1 && !(view_line(v, first, 0)->flags & DLF_HEAD)) first--;
    int64_t last = line_last_row(v, first);
    d = view_line(v, first, 0);
    int64_t logstart = static_cast<int64_t>(d->pos);
    int end = 0;
    HTEXT runs = color_line(v, line_phys(v->text, d), nullptr, 0, &end, first);
    attach(v, first, last, runs, end, false, logstart, true);
    text_free(runs);
    return 1;
}
