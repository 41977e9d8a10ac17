#include "ime/ana.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "ime/comp.h"
#include "ime/imepool.h"
#include "ime/roma.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

constexpr uint8_t kSmallA = 0xA7, kSmallO = 0xAE, kSmallTu = 0xAF;
constexpr uint8_t kWo = 0xA6;  // ｦ
constexpr uint8_t kVoiced = 0xDE, kSemiVoiced = 0xDF;

inline bool is_halfkana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }
inline bool is_lead(uint8_t b) { return chr_class[b] & CHR_SJISLEAD; }
inline unsigned ub(const char* p) { return static_cast<unsigned char>(*p); }

// "VA-Zurarodo: 段落の長さ(%dKB)が、最大解析長さ(%dKB)を越えています。\n"
constexpr const char kTooLong[] =
    "VA-Zurarodo: \x92i\x97\x8E\x82\xCC\x92\xB7\x82\xB3(%dKB)\x82\xAA\x81" "A\x8D\xC5\x91\xE5\x89\xF0\x90"
    "\xCD\x92\xB7\x82\xB3(%dKB)\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n";

// Character length at s, never past end, at least 1.
int chr_len(const char* s, const char* end) {
    int n = text_chrlen(s);
    if (n <= 0) n = 1;
    return int(std::min<int64_t>(n, end - s));
}

// The composition of the text's first view as offsets from para; false when there is none.
bool comp_offsets(HTEXT t, const char* para, int64_t* cs, int64_t* ce) {
    *cs = *ce = -1;
    if (!t || !t->view || !para) return false;
    HVIEW v = t->view;
    int64_t start = 0, len = 0;
    if (!v->imemode || !ime_view_composition(v, &start, &len) || len <= 0) return false;
    int64_t base = text_ptrlog(t, para);
    if (base < 0) return false;
    *cs = start - base;
    *ce = start + len - base;
    return true;
}

// The composition range as offsets from the analysed start; false when there is none.
bool comp_range(const ANACTX* c, int64_t* cs, int64_t* ce) {
    *cs = *ce = -1;
    return (c->aflags & ANA_ANALYSIS) && comp_offsets(c->text, c->para, cs, ce);
}

// Where the analysis of a paragraph starts. The reading buffer takes only so much from the
// start (ANA_MAXPIECES pieces): a composition further in is analysed in a window that begins
// at most kCompWindow bytes before it, after a sentence end when there is one.
const char* analysis_start(HTEXT t, const char* start, const char* end) {
    constexpr int64_t kCompReach = 3000, kCompWindow = 1500;
    int64_t cs = 0, ce = 0;
    if (!comp_offsets(t, start, &cs, &ce) || ce <= kCompReach || cs > end - start) return start;
    const char* comp = start + cs;
    const char* from = comp - kCompWindow;
    const char* best = nullptr;
    for (const char* p = start; p < comp;) {
        int n = chr_len(p, comp);
        if (p >= from && !best) best = p;  // the first character boundary in the window
        if (p >= from && n == 2 && text_chrcode(p) == 0x8142) best = p + 2;  // after 。
        p += n;
    }
    return best ? best : comp;
}

// Index of the first map entry whose buffer start is at or after p; npieces when none.
int entry_at(const ANACTX* c, const uint8_t* p) {
    const uint8_t* const* first = c->bufmap;
    const uint8_t* const* last = c->bufmap + std::max(c->npieces, 0);
    return int(std::lower_bound(first, last, p) - first);
}

bool is_numeral_at(const char* s, const char* end) {
    return end - s >= 2 && ana_numeral(text_chrcode(s)) != 0 && text_chrlen(s) == 2;
}

}  // namespace

bool ana_nostart(uint8_t b, bool withtu) {
    if (b == kVoiced || b == kSemiVoiced) return true;
    if (b >= kSmallA && b <= kSmallO) return true;
    return withtu && b == kSmallTu;
}

uint16_t ana_firstchar(const char* p, int len) {
    if (!p || len <= 0) return 0;
    return uint16_t((ub(p) << 8) | (len >= 2 ? ub(p + 1) : 0));
}

WORDSEG* ana_new_segment(ANAWORK* w, const char* src, int len) {
    if (!w || !w->cur || w->cur >= w->limit || !src || len <= 0 || len > 255) return nullptr;
    int64_t off = src - w->para;
    if (off < 0 || off > 0xFFFF) return nullptr;
    WORDSEG* s = w->cur++;
    memset(s, 0, sizeof *s);
    s->offset = uint16_t(off);
    s->len = uint8_t(len);
    s->firstchar = ana_firstchar(src, len);
    return s;
}

int ana_numeral(uint32_t code) {
    switch (code) {
    case 0x815A: return 0x200;  // 〇
    case 0x88EA: return 0x201;  // 一
    case 0x93F1: return 0x202;  // 二
    case 0x8E4F: return 0x203;  // 三
    case 0x8E6C: return 0x204;  // 四
    case 0x8CDC: return 0x205;  // 五
    case 0x985A: return 0x206;  // 六
    case 0x8EB5: return 0x207;  // 七
    case 0x94AA: return 0x208;  // 八
    case 0x8BE3: return 0x209;  // 九
    case 0x8F5C: return 0x401;  // 十
    case 0x9553: return 0x402;  // 百
    case 0x90E7: return 0x403;  // 千
    case 0x969C: return 0x404;  // 万
    case 0x89AD: return 0x408;  // 億
    default: break;
    }
    if (code >= 0x824F && code <= 0x8258) return int(0x100 + code - 0x824F);  // ０ to ９
    return 0;
}

ANACTX* ana_normalise(ANACTX* c, HTEXT t, const char* start, const char* end, int cand) {
    if (!c) return c;
    c->text = t;
    c->para = start;
    c->aflags = uint8_t((t && t->a15 ? ANA_WORDLIST : 0) | (cand ? 0 : ANA_ANALYSIS));
    c->stop = nullptr;
    c->wend = nullptr;
    c->candlist = nullptr;
    c->candtext = nullptr;
    c->attrfilter = 0;
    c->prefixlen = 0;
    c->mflags &= uint8_t(~ANA_BESTWORD);
    c->npieces = 0;
    int64_t cs = -1, ce = -1;
    bool comp = !cand && comp_range(c, &cs, &ce);
    bool tags = t && t->style && start && text_hasptr(t, start);
    if (tags) tag_scan_to(t, start);
    const TEXTSTYLE* style = t ? t->style : nullptr;

    uint8_t* o = c->rbuf;
    uint8_t* const limit = c->rbuf + ANA_BUFSIZE;
    const char* s = start;
    uint32_t prev = CK_NONE;
    constexpr uint32_t kNumRun = 1;  // a class of our own: a numeral run
    bool rbopen = false;
    auto entry = [&](const char* at) {
        c->bufmap[c->npieces] = o;
        c->srcmap[c->npieces] = at;
        c->npieces++;
    };
    auto in_comp = [&](const char* at) { return comp && at - start >= cs && at - start < ce; };
    auto comp_edge = [&](const char* at) { return comp && (at - start == cs || at - start == ce); };
    auto too_many = [&]() {
        int kb = int((end - start + 1023) / 1024);
        win_trace(kTooLong, kb, 4);
    };

    while (s && s < end) {
        int64_t tlen = 0;
        uint32_t kind = tags ? tag_scan(t, s, &tlen) : 0;
        if (c->npieces >= ANA_MAXPIECES) {
            too_many();
            break;
        }
        if (o + 10 >= limit) break;
        const uint32_t rt = TAG_RUBY, rtclose = tag_close(TAG_RUBY);
        if ((kind == rt || kind == rtclose) &&
            (in_comp(s) || (style && style->notation == NOTATION_BRACKET && !rbopen && !style_is_ruby_mark(style, s))))
            kind = 0;
        if (comp_edge(s)) {
            // The map keeps its last entry for the end.
            if (c->npieces + 1 >= ANA_MAXPIECES) {
                too_many();
                break;
            }
            entry(s);
            *o++ = ANA_SEP_BOUND;
            prev = CK_NONE;
        }
        if (kind) {
            if (kind == TAG_RUBYBASE) rbopen = true;
            else if (kind == tag_close(TAG_RUBYBASE)) rbopen = false;
            if (kind == rt) {
                // The reading is left out: continue behind its closing tag on this line.
                const char* q = s;
                while (q < end && *q != '\n' && *q != '\r') {
                    int64_t l = 0;
                    uint32_t k = tag_scan(t, q, &l);
                    if (k && l > 0) {
                        q += std::min<int64_t>(l, end - q);
                        if (k == rtclose) break;
                    } else {
                        q += chr_len(q, end);
                    }
                }
                s = q;
            } else {
                s += tlen > 0 ? std::min<int64_t>(tlen, end - s) : chr_len(s, end);
            }
            continue;
        }
        int cl = chr_len(s, end);
        uint32_t code = text_chrcode(s);
        uint32_t k = text_chrclass(s);
        unsigned b0 = ub(s);
        if (b0 == ',' || b0 == 0xA2 || b0 == 0xA3 || b0 == 0xA4) k = CK_SYMBOL;
        else if (code == 0x8158) k = CK_KANJI;  // 々
        else if (code == 0x815B && (prev == CK_HIRA || prev == CK_KATA)) k = prev;  // ー
        else if (code == 0x8396 && end - s >= 4 && text_chrcode(s + 2) == 0x8C8E) k = CK_KANJI;  // ヶ月
        if (cl == 2 && is_numeral_at(s, end) && is_numeral_at(s + 2, end) && !comp_edge(s + 2)) {
            entry(s);
            *o++ = ANA_SEP_WORD;
            s += 2;
            while (is_numeral_at(s, end) && !comp_edge(s)) s += 2;
            prev = kNumRun;
            continue;
        }
        switch (k) {
        case CK_HIRA: {
            if (cl == 2 && end - s >= 6 && text_chrcode(s + 2) == code && text_chrcode(s + 4) == code &&
                !comp_edge(s + 2) && !comp_edge(s + 4)) {
                entry(s);
                *o++ = ANA_SEP_WORD;
                s += 6;
                prev = CK_HIRA;
                break;
            }
            entry(s);
            uint16_t h = cl == 2 ? chr_tohalfwidth(s) : 0;
            if (!(h & 0xFF)) {
                // No half-width form (ゎ ゐ ゑ): a boundary, never a NUL.
                *o++ = ANA_SEP_BOUND;
            } else {
                *o++ = uint8_t(h & 0xFF);
                if (h >> 8) *o++ = uint8_t(h >> 8);
                if (!cand && (h & 0xFF) == kWo) *o++ = ANA_SEP_BOUND;
            }
            prev = CK_HIRA;
            s += cl;
            break;
        }
        case CK_KANA:
            entry(s);
            *o++ = uint8_t(b0);
            if (!cand && b0 == kWo) *o++ = ANA_SEP_BOUND;
            prev = CK_KANA;
            s += 1;
            break;
        case CK_KATA:
            if (prev != CK_KATA) {
                entry(s);
                *o++ = ANA_SEP_WORD;
                prev = CK_KATA;
            }
            s += cl;
            break;
        case CK_ALNUM: {
            entry(s);
            *o++ = ANA_SEP_WORD;
            bool digit = chr_class[b0] & CHR_DIGIT;
            s += cl;
            while (s < end && !comp_edge(s)) {
                if (digit) {
                    if (!(chr_class[ub(s)] & CHR_DIGIT)) break;
                    s++;
                } else {
                    if (text_chrclass(s) != CK_ALNUM) break;
                    s += chr_len(s, end);
                }
            }
            prev = CK_ALNUM;
            break;
        }
        case CK_KANJI:
            entry(s);
            if (cl == 2 && is_lead(uint8_t(b0))) {
                *o++ = uint8_t(b0);
                *o++ = uint8_t(ub(s + 1));
            } else {
                // A kanji of the extended form: the dictionaries hold none, and its bytes
                // would read as kana; it is one unanalysable word.
                *o++ = ANA_SEP_WORD;
            }
            prev = CK_KANJI;
            s += cl;
            break;
        default:
            if (in_comp(s)) {
                if (k != CK_LF) {
                    entry(s);
                    *o++ = ANA_SEP_COMPOSE;
                }
                prev = CK_NONE;
            } else if (prev != CK_NONE || s == start) {
                entry(s);
                *o++ = ANA_SEP_BOUND;
                prev = CK_NONE;
            }
            s += cl;
            break;
        }
    }
    c->stop = s;
    c->bufmap[c->npieces] = o;
    c->srcmap[c->npieces] = s;
    c->npieces++;
    *o = 0;
    c->rend = o;
    memset(c->nodes, 0, sizeof(ANANODE) * size_t(o - c->rbuf + 1));
    return c;
}

void ime_analyse_engine(HTEXT t, LINEREC*, const char* start, const char* end, ANAWORK* work) {
    if (!start || !end || end < start || !work) return;
    ANACTX* c = static_cast<ANACTX*>(malloc(sizeof(ANACTX)));
    if (!c) return;
    memset(c, 0, offsetof(ANACTX, nodes));
    c->work = work;
    ana_normalise(c, t, analysis_start(t, start, end), end, 0);

    // Pass 1: every word that can start at each position.
    for (uint8_t* p = c->rbuf; *p;) {
        uint8_t b = *p;
        if (is_halfkana(b)) {
            if (!ana_nostart(b, true)) ana_lookup_kana(c, p);
            p++;
        } else if (is_lead(b) && p[1]) {
            ana_match_word(c, p);
            p += 2;
        } else {
            p++;
        }
    }

    // Pass 2: the runs between boundaries.
    uint8_t* run = nullptr;
    auto end_run = [&](uint8_t* at) {
        if (run && at > run) ana_run(c, work, run, at);
        run = nullptr;
    };
    uint8_t* p = c->rbuf;
    while (*p) {
        uint8_t b = *p;
        if (is_halfkana(b)) {
            if (!run) run = p;
            p++;
        } else if (is_lead(b) && p[1]) {
            if (!run) run = p;
            p += 2;
        } else if (b == ANA_SEP_WORD) {
            if (!run) run = p;
            ANANODE* n = ana_node(c, p);
            ana_edge(n, 1) |= ANAE_NOUN | ANAE_WORDEND;
            ana_longest(n, 1);
            c->wstart = p;
            c->curentry = nullptr;
            const char* src = ana_source_pos(c, reinterpret_cast<const char*>(p));
            if (!src || text_chrclass(src) != CK_ALNUM)
                ana_suffix_chain(c, p + 1, ANAF_CONTINUATIVE | ANAF_TERMINAL | ANAF_ATTRIBUTIVE, n, 0);
            p++;
        } else if (b == ANA_SEP_BOUND || b == ANA_SEP_COMPOSE) {
            end_run(p);
            if (b == ANA_SEP_COMPOSE) {
                int i = entry_at(c, p);
                if (i + 1 < c->npieces) {
                    const char* src = c->srcmap[i];
                    int len = int(c->srcmap[i + 1] - src);
                    if (WORDSEG* s = ana_new_segment(work, src, len)) {
                        s->flags = WSF_WRITTEN;
                        s->kind = WS_COMPOSE;
                        ime_pool_store(work->block, s, src, len);
                    }
                }
            }
            p++;
        } else {
            p++;
        }
    }
    end_run(p);
    free(c);
}

void ana_lookup_kana(ANACTX* c, const uint8_t* p) {
    if (!c || !p) return;
    ana_match_reading(c, p);
    int n = ana_prefix_len(p);
    if (!n) return;
    c->prefixlen = uint8_t(n);
    uint8_t b = p[n];
    if (is_halfkana(b)) ana_match_reading(c, p);
    else if (is_lead(b)) ana_match_word(c, p);
    c->prefixlen = 0;
}

int ana_prefix_len(const uint8_t* p) {
    if (!p || !p[0]) return 0;
    int n = 0;
    if (p[0] == 0xBA && p[1] == kVoiced) n = 2;  // ｺﾞ
    else if (p[0] == 0xB5) n = 1;                // ｵ
    else if ((p[0] == 0xCB || p[0] == 0xCC) && !(p[1] == 0xB3 && p[2] == 0xC6)) n = 1;  // ﾋ ﾌ, not before ｳﾆ
    if (n && ana_nostart(p[n], true)) return 0;
    return n;
}

void ana_prefix_text(HTEXT out, const uint8_t* p, int len) {
    if (!out || !p || len <= 0) return;
    const char* w = nullptr;
    if (len == 1 && p[0] == 0xCB) w = "\x94\xF1";       // 非
    else if (len == 1 && p[0] == 0xCC) w = "\x95\x73";  // 不
    if (w) {
        text_gotoend(out);
        text_insert(out, w, TI_BYTES | 2u);
        text_gotoend(out);
        return;
    }
    ime_widen_kana(out, reinterpret_cast<const char*>(p), len, 0);
}

const char* ana_source_skip_tags(const ANACTX* c, const uint8_t* p, const char* src) {
    if (!c || !p || !src) return nullptr;
    int i = entry_at(c, p);
    if (i >= c->npieces) return nullptr;
    const char* target = c->srcmap[i];
    const char* q = src;
    while (q < target) {
        int64_t l = 0;
        if (c->text && c->text->style && tag_at(c->text, q, &l)) break;
        q += chr_len(q, target);
    }
    return q;
}

const char* ana_source_pos(const ANACTX* c, const char* p) {
    if (!c || !p) return nullptr;
    int i = entry_at(c, reinterpret_cast<const uint8_t*>(p));
    return i < c->npieces ? c->srcmap[i] : nullptr;
}

int ana_plain_segment(ANACTX*, ANAWORK* w, const char* first, const char* last, int kata) {
    if (!w || !first || !last || first >= last || w->cur >= w->limit) return 0;
    int done = 0;
    // A segment holds at most 255 bytes: a longer stretch becomes several, split between
    // characters.
    for (const char* s = first; s < last;) {
        const char* e = s;
        while (e < last) {
            int n = chr_len(e, last);
            if (e + n - s > 255) break;
            e += n;
        }
        if (e == s) e = s + std::min<int64_t>(255, last - s);
        WORDSEG* g = ana_new_segment(w, s, int(e - s));
        if (!g) break;
        if (kata) {
            g->kind = WS_KATA;
            g->wordlen = g->len;
            ime_pool_store(w->block, g, s, int(e - s));
        } else {
            g->kind = WS_PLAIN;
            g->flags = WSF_NOMATCH;
        }
        done = 1;
        s = e;
    }
    return done;
}

int ana_special_reading(const DICENTRY* e, const uint8_t* r, int len) {
    if (e || !r) return 0;
    static const struct {
        const char* s;
        int n;
    } kSpecial[] = {
        {"\xBC\xC5\xB2", 3},          // ｼﾅｲ
        {"\xBF\xB3\xBD\xD9", 4},      // ｿｳｽﾙ
        {"\xBF\xB3\xBC\xC5\xB2", 5},  // ｿｳｼﾅｲ
        {"\xC4\xDE\xB3\xBD\xD9", 5},  // ﾄﾞｳｽﾙ
    };
    for (const auto& k : kSpecial)
        if (len == k.n && memcmp(r, k.s, size_t(len)) == 0) return 1;
    return 0;
}

int ana_in_composition(const ANACTX* c, const char* src) {
    int64_t cs, ce;
    if (!c || !src || !comp_range(c, &cs, &ce)) return 0;
    int64_t d = src - c->para;
    return d >= cs && d < ce;
}
