#include "ime/analattice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "host/msg.h"
#include "host/thr.h"
#include "ime/anamatch.h"
#include "ime/imepool.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/window.h"
#include "view/dizaro.h"

std::atomic<int> ime_background_stop{0};

namespace {

constexpr uint8_t kVoiced = 0xDE;
constexpr uint8_t kWo = 0xA6, kMu = 0xD1;

// "長い文章の解析をスキップしました。\n"
constexpr const char kSkipped[] =
    "\x92\xB7\x82\xA2\x95\xB6\x8F\xCD\x82\xCC\x89\xF0\x90\xCD\x82\xF0\x83X\x83L\x83" "b\x83v\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD\x81" "B\n";

inline bool is_lead(uint8_t b) { return chr_class[b] & CHR_SJISLEAD; }
inline uint8_t ub(const char* p) { return static_cast<uint8_t>(*p); }
inline int edge_class(uint16_t e) { return (e >> 12) & 3; }

uint16_t edge_at(ANACTX* c, const uint8_t* p, int len) {
    if (len < 1 || len > ANA_MAXEDGE || p < c->rbuf || p >= c->rend) return 0;
    return ana_edge(ana_node(c, p), len);
}

int chr_len(const char* s, const char* end) {
    int n = text_chrlen(s);
    if (n <= 0) n = 1;
    return int(std::min<int64_t>(n, end - s));
}

bool stop_requested(const ANACTX* c, const ANASEARCH* st) {
    if (st->sflags & ANAS_ABORT) return true;
    if (ime_background_stop.load(std::memory_order_relaxed) && !(c->aflags & ANA_WORDLIST) &&
        !pthread_equal(thr_self(), mac_ui_thread))
        return true;
    return false;
}

void abandon(ANASEARCH* st, int err) {
    st->sflags |= ANAS_ABORT;
    ana_too_complex(err);
}

bool is_numeral(const char* s, const char* end) {
    return end - s >= 2 && text_chrlen(s) == 2 && ana_numeral(text_chrcode(s)) != 0;
}

bool holds_kanji(const uint8_t* p, const uint8_t* e) {
    for (; p < e; p++)
        if (is_lead(*p)) return true;
    return false;
}

// The written-form and reading details of a dictionary entry.
void take_entry(WORDSEG* g, const DICENTRY* e) {
    g->wordlen = e->wordlen;
    uint32_t cls = e->attr & DA_CLASS;
    if (cls == 0 || cls == 1 || cls == 3) g->flags |= WSF_NOUN;
    g->attr = e->packed;
    g->dicflags = uint8_t(((e->eflags & DE_OKURI2) ? 1 : 0) | ((e->eflags & DE_ONEKANA) ? 2 : 0));
}

void store(ANAWORK* w, WORDSEG* g, const char* s, int len) {
    if (s && len > 0) ime_pool_store(w->block, g, s, len);
}

// Writes one segment of the chosen split: buffer bytes [b, b + L).
void write_segment(ANACTX* c, ANAWORK* w, const uint8_t* b, int L) {
    const char* src = ana_source_pos(c, reinterpret_cast<const char*>(b));
    const char* srcend = ana_source_pos(c, reinterpret_cast<const char*>(b + L));
    if (!src || !srcend || srcend <= src) return;
    if (srcend - src > 255) {
        // Longer than a segment can say: written without analysis, split up.
        ana_plain_segment(c, w, src, srcend, text_chrclass(src) == CK_KATA);
        return;
    }
    WORDSEG* g = ana_new_segment(w, src, int(srcend - src));
    if (!g) return;
    const bool comp = ana_in_composition(c, src);
    HVIEW v = c->text ? c->text->view : nullptr;
    const bool reconv = v && v->imereconv;
    const char* limit = c->stop ? c->stop : srcend;

    if (*b == ANA_SEP_WORD) {
        g->flags = WSF_NOUN;
        if (comp) {
            g->kind = WS_COMPOSE;
            if (!(reconv && text_chrclass(src) == CK_KATA)) g->flags |= WSF_WRITTEN;
            store(w, g, src, g->len);
            return;
        }
        g->attr = 1;
        if (is_numeral(src, srcend) && is_numeral(src + 2, srcend)) {
            g->kind = WS_KANJI;
            const char* q = src;
            while (is_numeral(q, srcend)) q += 2;
            g->wordlen = uint8_t(q - src);
            uint64_t value = 0;
            if (ana_numeral_value(src, int(q - src), &value) && value) {
                std::string digits = std::to_string(value);
                store(w, g, digits.data(), int(digits.size()));
            }
        } else if (text_chrclass(src) == CK_ALNUM) {
            g->kind = WS_ASCII;
            if (src > w->para && src[-1] == '*' && (chr_class[ub(src)] & CHR_ALPHA) && srcend < limit &&
                *srcend == '*')
                g->flags |= WSF_STARRED;
            const char* q = src;
            while (q < srcend && (*q == '-' || text_chrclass(q) == CK_ALNUM)) q += chr_len(q, srcend);
            g->wordlen = uint8_t(q - src);
        } else {
            g->kind = WS_KATA;
            const char* q = src;
            while (q < srcend) {
                uint32_t code = text_chrcode(q);
                if (text_chrclass(q) != CK_KATA && code != 0x8145 && code != 0x815B) break;  // ・ ー
                q += chr_len(q, srcend);
            }
            g->wordlen = uint8_t(q - src);
            store(w, g, src, g->wordlen);
        }
        return;
    }

    ANANODE* N = ana_node(c, b);
    if (N->nflags & ANAN_SUFFIXNOUN) g->flags |= WSF_ADDED;
    if (comp && !(reconv && holds_kanji(b, b + L))) {
        g->kind = WS_COMPOSE;
        store(w, g, src, g->len);
        return;
    }
    int p = edge_class(edge_at(c, b, L)) == 2 ? ana_prefix_len(b) : 0;
    if (p >= L) p = 0;
    const char* wsrc = p ? ana_source_pos(c, reinterpret_cast<const char*>(b + p)) : src;
    if (!wsrc) wsrc = src;
    if (is_lead(b[p])) {
        g->kind = WS_KANJI;
        const DICENTRY* E = ana_best_word(c, b + p, L - p);
        if (!E) return;
        const bool okuri = edge_at(c, b + p, E->readlen) & ANAE_OKURI;
        if (comp) {
            std::string s(src, wsrc);
            s.append(E->reading, E->readlen);
            const char* after = std::min(wsrc + E->wordlen, srcend);
            if (okuri && after < srcend) after += chr_len(after, srcend);
            s.append(after, srcend);
            g->kind = WS_COMPOSE;
            store(w, g, s.data(), int(s.size()));
            return;
        }
        store(w, g, E->reading, E->readlen);
        take_entry(g, E);
        if (okuri) g->flags |= WSF_OKURI;
        if (p) g->flags |= uint16_t(std::min<int64_t>(wsrc - src, WSF_PREFIX));
        return;
    }
    g->kind = WS_KANA;
    int wl = 0;
    for (int i = 1; i <= L && i <= ANA_MAXEDGE; i++)
        if (ana_edge(N, i) & ANAE_WORDEND) wl = i;
    if (!wl) {
        if (L == 1 && *b == kWo) store(w, g, src, g->len);
        else g->flags |= WSF_NOMATCH;
        return;
    }
    if ((ana_edge(N, wl) & 0xF0) == ANAE_NOUN) {
        g->flags |= WSF_NOUN;
        g->attr = 1;
    }
    if (holds_kanji(b + p, b + L)) {
        if (const DICENTRY* E = ana_best_reading(c, b + p, L - p)) {
            g->kind = WS_KANJI;
            store(w, g, E->reading, E->readlen);
            take_entry(g, E);
            return;
        }
    }
    const char* wend = ana_source_skip_tags(c, b + wl, src);
    if (!wend || wend < src) wend = src;
    wend = std::min(wend, srcend);
    g->wordlen = uint8_t(wend - src);
    g->lattice = uint8_t(wl);
    store(w, g, src, int(wend - src));
}

// A run the search could not split: one composition segment, or stretches split where
// katakana starts or ends.
void write_plain(ANACTX* c, ANAWORK* w, const uint8_t* s, const uint8_t* e) {
    const char* src = ana_source_pos(c, reinterpret_cast<const char*>(s));
    const char* end = ana_source_pos(c, reinterpret_cast<const char*>(e));
    if (!src || !end || end <= src) return;
    if (ana_in_composition(c, src)) {
        for (const char* p = src; p < end;) {
            int n = int(std::min<int64_t>(255, end - p));
            WORDSEG* g = ana_new_segment(w, p, n);
            if (!g) return;
            g->kind = WS_COMPOSE;
            g->flags = WSF_WRITTEN;
            ime_pool_store(w->block, g, p, n);
            p += n;
        }
        return;
    }
    const char* from = src;
    bool kata = text_chrclass(src) == CK_KATA;
    for (const char* p = src; p < end;) {
        bool k = text_chrclass(p) == CK_KATA;
        if (k != kata) {
            ana_plain_segment(c, w, from, p, kata);
            from = p;
            kata = k;
        }
        p += chr_len(p, end);
    }
    ana_plain_segment(c, w, from, end, kata);
}

// Better: fewer segments, then a higher score, a higher bonus, a lower penalty.
bool better(const ANARESULT* a, const ANARESULT* best) {
    if (a->nseg != best->nseg) return a->nseg < best->nseg;
    if (a->score != best->score) return a->score > best->score;
    if (a->bonus != best->bonus) return a->bonus > best->bonus;
    return a->penalty < best->penalty;
}

}  // namespace

void ana_too_complex(int err) { win_trace("error[%d] VA-Zurarodo analyze too complex\n", err); }

int ana_stem_exception(const uint8_t* r, int len) {
    static const char* const kTable[] = {
        nullptr,
        nullptr,
        "\xB3\xB2\xB3\xB9\xBD\xBA\xD3\xBE\xC0\xC4\xC6\xC5\xB7\xC6\xD4\xC6\xB7\xC9\xC1\xC9\xB7\xCA\xB7\xCB\xD2\xCF"
        "\xC9\xD2\xB5\xD3\xC0\xD7\xB9\xDA\xB3\xDB\xC4\xDE",
        "\xB1\xB5\xD1\xB2\xCF\xB4\xB2\xCF\xC1\xB6\xCF\xC0\xB6\xD7\xBA\xB7\xDE\xC3\xBB\xB8\xB2\xBC\xC9\xD2\xBF\xC9"
        "\xD0\xBF\xC9\xD6\xBF\xDA\xB2\xC0\xB6\xDE\xC0\xC2\xB2\xC0\xC4\xB7\xC3\xB2\xC0\xC3\xB8\xD9\xC3\xDE\xCF\xC4"
        "\xB6\xD7\xC4\xB6\xDE\xC4\xBD\xD9\xC4\xC5\xD8\xC4\xD9\xBA\xC4\xDE\xC6\xC6\xB2\xB8\xC6\xB7\xC3\xC6\xBC\xC0"
        "\xC6\xC0\xC2\xC6\xC2\xB2\xC6\xC5\xB2\xC9\xB3\xB4\xC9\xC5\xB2\xC9\xC5\xB6\xCA\xC5\xB2\xCA\xC6\xDC\xD2\xC0"
        "\xD8\xD2\xC9\xC4\xD3\xBD\xD9\xD9\xBC\xDE",
        "\xB6\xDE\xB2\xB2\xBC\xAF\xC3\xB2\xB6\xDA\xC3\xB2\xC3\xB2\xC5\xB2\xB2\xCC\xB6\xB8\xB2\xBA\xDE\xB8\xCF\xC0"
        "\xDE\xB8\xC6\xB1\xAF\xC0\xC6\xC5\xAF\xC0\xC6\xC2\xB2\xC0\xB6\xD7\xBC\xC0\xB6\xDE\xBC\xC0\xCA\xCD\xDE\xC2"
        "\xC6\xC5\xAF\xC3\xBD\xD6\xB3\xC5\xC9\xCF\xDC\xD8\xB6\xDE\xBD\xD9\xD3\xB3\xBA\xDD\xCA\xC2\xB7\xDE\xB3\xD3"
        "\xBC\xDE\xB2\xC9\xC3\xDE\xB6\xDE\xC3\xDE",
        "\xB2\xCC\xDE\xB6\xB8\xB6\xCA\xDE\xB6\xD8\xB6\xDE\xC4\xDE\xB3\xC3\xB2\xDA\xCA\xDE\xCA\xC1\xB6\xDE\xB2",
    };
    if (!r || len < 2 || len > 5) return 0;
    const char* t = kTable[len];
    for (size_t n = strlen(t), i = 0; i + size_t(len) <= n; i += size_t(len))
        if (memcmp(t + i, r, size_t(len)) == 0) return 1;
    return 0;
}

int ana_after_quote(const ANACTX* c, const uint8_t* p, const ANASEARCH* st) {
    if (!c || !p || !st || p != st->runstart) return 0;
    const char* src = ana_source_pos(c, reinterpret_cast<const char*>(p));
    if (!src) return 0;
    const char* bol = c->para;
    if (c->text) {
        if (!text_hasptr(c->text, src)) return 0;
        bol = text_bolptr(c->text, src);
    }
    if (!bol || src - bol < 2) return 0;
    const char* prev = c->text ? text_chralign(c->text, bol, src - 1) : src - 2;
    return prev && src - prev == 2 && text_chrcode(prev) == 0x8176 ? 1 : 0;  // 」
}

bool ana_numeral_value(const char* s, int len, uint64_t* value) {
    if (value) *value = 0;
    if (!s || len <= 0 || !value) return false;
    // big: the terms of 万 and above, the last of power lastbig; part: the terms of 十, 百 and
    // 千 since; t: the digits since. A big multiplier takes what stands below it: its own
    // part, and the big terms before it only when they are of a lower power (一万億), so that
    // 一億二千万 is 1,2000,0000 and not (1,0000,2000)万.
    uint64_t big = 0, part = 0, t = 0;
    int lastbig = 0;
    for (const char* q = s; q + 2 <= s + len; q += 2) {
        int n = ana_numeral(text_chrcode(q));
        if (!n) return false;
        if (n & 0x300) {
            if (__builtin_mul_overflow(t, 10u, &t) || __builtin_add_overflow(t, uint64_t(n & 0xF), &t)) return false;
            continue;
        }
        int k = n & 0xF;
        uint64_t m = t;
        if (k > 3) {
            if (__builtin_add_overflow(m, part, &m)) return false;
            part = 0;
            if (k >= lastbig) {
                if (__builtin_add_overflow(m, big, &m)) return false;
                big = 0;
            }
            lastbig = k;
        }
        if (m == 0) m = 1;
        for (int i = 0; i < k; i++)
            if (__builtin_mul_overflow(m, 10u, &m)) return false;
        uint64_t& sum = k > 3 ? big : part;
        if (__builtin_add_overflow(sum, m, &sum)) return false;
        t = 0;
    }
    uint64_t v = 0;
    if (__builtin_add_overflow(big, part, &v) || __builtin_add_overflow(v, t, &v)) return false;
    *value = v;
    return true;
}

void ana_path_record(ANACTX* c, const ANAPATH* path, ANASEARCH* st) {
    if (!c || !path || !st) return;
    auto* r = static_cast<ANARESULT*>(calloc(1, sizeof(ANARESULT)));
    if (!r) return;  // the split is lost; the others are still chosen from
    int n = 0;
    for (int i = 0; i < path->front && n < ANA_MAXPATH; i++) r->seglen[n++] = path->seglen[i];
    for (int i = path->back; i < ANA_MAXPATH && n < ANA_MAXPATH; i++) r->seglen[n++] = path->seglen[i];
    r->nseg = uint8_t(n);
    const uint8_t* q = st->runstart;
    for (int i = 0; i < n; i++) {
        const int L = r->seglen[i];
        const uint16_t E = edge_at(c, q, L);
        ANANODE* qn = ana_node(c, q);
        const bool counts = (E & ANAE_WRITTEN) || L > 2 || (L == 2 && q[1] != kVoiced) || ana_after_quote(c, q, st);
        if (counts) {
            if (E & 0x4c) r->bonus++;
            bool suffix = false, prefix = false;
            if ((E & ANAE_NOUN) && i + 1 < n) {
                const int a = r->seglen[i + 1];
                const uint8_t* nq = q + L;
                ANANODE* N = ana_node(c, nq);
                auto no_noun = [&](int extra) { return !(edge_at(c, q, L + extra) & ANAE_NOUN); };
                if (a >= 2 && (edge_at(c, nq, 2) & ANAE_NOUN) && no_noun(2) &&
                    (memcmp(nq, "\xBE\xB2", 2) == 0 || memcmp(nq, "\xC3\xB7", 2) == 0)) {  // ｾｲ ﾃｷ
                    N->nflags |= ANAN_SUFFIXNOUN;
                    r->bonus++;
                    suffix = true;
                } else if (a >= 3 && (edge_at(c, nq, 3) & ANAE_NOUN) && no_noun(3) &&
                           memcmp(nq, "\xC1\xAD\xB3", 3) == 0) {  // ﾁｭｳ
                    N->nflags |= ANAN_SUFFIXNOUN;
                    r->bonus++;
                    suffix = true;
                } else if (L == 2 && memcmp(q, "\xBB\xB2", 2) == 0) {  // ｻｲ
                    qn->nflags |= ANAN_SUFFIXNOUN;
                    r->bonus++;
                    suffix = true;
                }
            }
            if (edge_class(E) == 2) {
                r->penalty++;
                prefix = true;
            }
            int stem = 0;
            for (int k = 1; k <= L; k++) {
                uint16_t ek = edge_at(c, q, k);
                if (ek & ANAE_SUFFIX) r->penalty++;
                if (ek & ANAE_WORDEND) stem = k;
            }
            if (!ana_stem_exception(q, stem)) r->score = uint8_t(r->score + stem + (suffix ? 1 : 0) - (prefix ? 1 : 0));
        } else if (L == 1 && *q == kMu && (E & ANAE_NOUN)) {
            qn->nflags |= ANAN_SUFFIXNOUN;
            r->bonus++;
            r->score = uint8_t(r->score + 2);
        }
        q += L;
    }
    if (st->last) st->last->next = r;
    else st->first = r;
    st->last = r;
    st->nresults++;
}

int ana_lattice_search(ANACTX* c, const uint8_t* start, const uint8_t* end, const ANAPATH* path, ANASEARCH* st) {
    if (!c || !st || !start || stop_requested(c, st)) return 0;
    if (++st->calls % ANA_CHECKCALLS == 0 && GetTickCount() - st->starttick > ANA_TIMELIMIT) {
        abandon(st, 8893);
        return 0;
    }
    if (start >= end || (path && path->nseg >= st->minseg)) {
        if (start == end && path) {
            if (path->nseg < st->minseg) st->minseg = path->nseg;
            if (path->nseg == st->minseg) ana_path_record(c, path, st);
            return 1;
        }
        return 0;
    }
    ANANODE* node = ana_node(c, start);
    if (!node->maxlen) return 0;
    const int cnt = path ? path->nseg : 0;
    auto fresh = [&]() {
        ANAPATH p;
        if (path) {
            p = *path;
        } else {
            memset(&p, 0, sizeof p);
            p.back = ANA_MAXPATH;
        }
        return p;
    };
    bool found = false;
    for (int b = int(std::min<int64_t>(node->maxlen, end - start)); b >= 1; b--) {
        if (stop_requested(c, st)) break;
        if (!ana_edge(node, b)) continue;
        const uint8_t* mid = start + b;
        if (mid != end && !ana_node(c, mid)->maxlen) continue;
        if (mid < end) {
            for (const uint8_t* f = std::max(mid, end - ANA_MAXBACK); f < end; f++) {
                if (st->nresults >= ANA_MAXRESULTS) break;
                ANANODE* fn = ana_node(c, f);
                if (!fn->maxlen || !ana_edge(fn, int(end - f))) continue;
                if (path && st->minseg < cnt + 2) continue;
                if (cnt + 2 > ANA_MAXPATH) {
                    abandon(st, 8926);
                    return -1;
                }
                ANAPATH p = fresh();
                p.seglen[p.front++] = uint8_t(b);
                p.seglen[--p.back] = uint8_t(end - f);
                p.nseg = uint8_t(p.nseg + 2);
                int r = ana_lattice_search(c, mid, f, &p, st);
                if (r == -1) return -1;
                if (r == 1) found = true;
            }
        } else {
            if (path && cnt + 1 > st->minseg) continue;
            if (cnt + 1 > ANA_MAXPATH) {
                abandon(st, 8955);
                return -1;
            }
            ANAPATH p = fresh();
            p.seglen[p.front++] = uint8_t(b);
            p.nseg = uint8_t(p.nseg + 1);
            ana_lattice_search(c, start, start, &p, st);
            found = true;
        }
    }
    return found ? 1 : 0;
}

void ana_run(ANACTX* c, ANAWORK* w, const uint8_t* s, const uint8_t* e) {
    if (!c || !w || !s || !e || e <= s) return;
    ANASEARCH st{};
    if (e - s >= ANA_MAXRUN) {
        st.sflags |= ANAS_ABORT;
    } else {
        st.minseg = ANA_MAXPATH;
        st.runstart = s;
        st.starttick = GetTickCount();
        if (*s >= 0xA1 && *s <= 0xDF) {
            c->wstart = const_cast<uint8_t*>(s);
            c->curentry = nullptr;
            ana_suffix_chain(c, s, ANAF_CONTINUATIVE | ANAF_TERMINAL | ANAF_ATTRIBUTIVE | 0x800, ana_node(c, s), 0);
        }
        ana_lattice_search(c, s, e, nullptr, &st);
    }
    if (st.sflags & ANAS_ABORT) {
        win_trace("%d: ", int(w->line));
        win_trace("(%d) ", int(st.calls));
        win_trace("%s", kSkipped);
    }
    if (st.first) {
        const ANARESULT* best = st.first;
        for (const ANARESULT* r = best->next; r; r = r->next)
            if (better(r, best)) best = r;
        const uint8_t* b = s;
        for (int i = 0; i < best->nseg && b < e; i++) {
            int L = std::min<int>(best->seglen[i], int(e - b));
            write_segment(c, w, b, L);
            b += L;
        }
    } else {
        write_plain(c, w, s, e);
    }
    for (ANARESULT* r = st.first; r;) {
        ANARESULT* next = r->next;
        free(r);
        r = next;
    }
}
