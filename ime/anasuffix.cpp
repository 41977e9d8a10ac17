#include "ime/anasuffix.h"

#include "ime/anakana.h"
#include "ime/anamatch.h"
#include "ime/imedic.h"

namespace {

enum : uint32_t {
    CHAIN_CLASS9 = 0x200,   // a class-9 suffix was taken
    CHAIN_SPECIAL = 0x400,  // one of the special one-kana suffixes was taken
    SA_UNUSED = 0x2000,     // suffix attr: entry not used
    SA_NOT_NOUN = 0x4000,   // suffix attr: not after a noun
    FORMS_CTA = ANAF_CONTINUATIVE | ANAF_TERMINAL | ANAF_ATTRIBUTIVE,
};

constexpr int kNone = -1;

bool is_noun(int a) { return a == 0 || a == 1; }
bool is_verb(int a) { return a >= 5 && a <= 8; }

// The state of one step of the chain: the position, the head word and the current forms.
struct Step {
    ANACTX* c;
    const uint8_t* p;
    const uint8_t* floor;  // the buffer's first byte: "before" never reads in front of it
    const uint8_t* limit;  // wend, else the buffer end
    int L;                 // bytes from wstart to p
    int a;                 // class of the head word, kNone for katakana words and run starts
    int depth;
    uint32_t C;            // the chain flags passed in

    bool at(std::initializer_list<uint8_t> b) const { return hk_at(p, b); }
    bool within(std::initializer_list<uint8_t> b) const { return p + b.size() <= limit && at(b); }
    bool before(std::initializer_list<uint8_t> b) const { return hk_before(floor, p, b); }
    uint8_t prev() const { return p > floor ? p[-1] : 0; }
    // The whole word from wstart to p is exactly the bytes.
    bool word(std::initializer_list<uint8_t> b) const { return L == int(b.size()) && hk_at(c->wstart, b); }
};

// Rules 1 to 15 for suffix s at the step; false when s is skipped. F is updated in place
// (the forms the text before s stands in); nc receives the new chain flags.
bool suffix_ok(const Step& st, const DICENTRY* s, uint32_t& F, uint32_t& nc) {
    const uint8_t* r = reinterpret_cast<const uint8_t*>(s->reading);
    const int n = s->readlen;
    const uint32_t R = s->attr & 0xFF000000u;
    const int N = int(s->attr & 0xFF);
    const int a = st.a;
    const int depth = st.depth;
    auto reading = [&](std::initializer_list<uint8_t> b) { return n == int(b.size()) && hk_at(r, b); };

    // 1. Not after a noun.
    if ((s->attr & SA_NOT_NOUN) && is_noun(a)) return false;
    // 2. Forms of する.
    bool su = st.p[0] == HK_SU && st.p[1] != HK_VOICED;
    bool si = st.p[0] == HK_SI && st.p[1] != HK_VOICED;
    if (su || (si && n == 1) || (st.at({HK_SI, HK_TA}) && n >= 2)) {
        if (a == 2) {
            F = (F & ANAF_CONTINUATIVE) ? uint32_t(ANAF_ATTRIBUTIVE) : 0u;
        } else if (F & ANAF_INFLECTED) {
            if (a == 5) {
                if (su && (F & ANAF_IRREALIS)) {
                } else if (si && (F & (ANAF_IRREALIS | ANAF_TERMINAL))) {
                    F |= ANAF_ATTRIBUTIVE;
                } else {
                    return false;
                }
            } else if (a >= 6 && a <= 8) {
                if (si && (F & ANAF_TERMINAL)) F |= ANAF_ATTRIBUTIVE;
            } else {
                return false;
            }
        }
    }
    // 3.
    if (a == 2 && st.p[0] == HK_MA) return false;
    if (st.p[0] == HK_TE && depth >= 1 && st.before({HK_TE, HK_VOICED})) return false;
    // 4. After a noun.
    if (is_noun(a)) {
        if (st.c->wend && st.c->wend - st.p >= 5 && st.at({HK_KA, HK_VOICED, HK_TA, HK_KA, HK_VOICED})) return false;
        if (depth >= 1 && st.prev() == HK_KA &&
            (st.within({HK_KA, HK_VOICED, HK_XTU, HK_TE}) || st.within({HK_KA, HK_XTU, HK_TE})))
            return false;
        if (depth == 0 && (st.at({HK_NA, HK_KA, HK_VOICED, HK_RA}) || st.at({HK_TO, HK_KA, HK_VOICED}))) return false;
    }
    // 5. After a verb, right behind it.
    if (is_verb(a) && depth == 0) {
        if (st.p[0] == HK_WO) return false;
        if ((F & ANAF_IRREALIS) && a == 5) {
            if (st.within({HK_TA, HK_KA, HK_VOICED})) return false;
            if ((R & ANAF_IRREALIS) && (st.at({HK_YO, HK_U}) || st.p[0] == HK_RA)) return false;
        }
        if (st.L != 0 && st.prev() == HK_N) {
            if (st.at({HK_TE, HK_VOICED})) {
                F |= ANAF_ATTRIBUTIVE;
            } else if ((st.p[0] == HK_TA && st.p[1] != HK_VOICED) || st.at({HK_TO, HK_VOICED, HK_MO}) || N == 9) {
                return false;
            }
        }
        if (st.at({HK_TA, HK_RA}) && a == 5 && (F & ANAF_CONDITIONAL)) F |= ANAF_CONTINUATIVE;
        if (st.p[0] == HK_MO && (F & ANAF_CONTINUATIVE)) {
            bool add = true;
            if (a == 5) {
                uint8_t b = st.prev();
                unsigned row = (st.c->curentry->attr & DA_ROWMASK) >> DA_ROWSHIFT;
                if (b == HK_XTU || b == HK_U || b == HK_N) add = false;
                if (b == HK_I && row != 1 && row != 13) add = false;
            }
            if (add) F |= ANAF_ATTRIBUTIVE;
        }
        if (N == 9 && st.prev() == HK_XTU && st.p[0] != HK_TE) return false;
    }
    // 6. One-byte ﾓ.
    if (reading({HK_MO})) {
        if (depth == 0 && a == 10) return false;
        if (depth >= 1 && st.L >= 5 && st.before({HK_TE, HK_VOICED, HK_SU, HK_KA, HK_RA})) return false;
    }
    // 7. A class-9 suffix after another suffix.
    if (N == 9 && depth >= 1) {
        if (st.C & CHAIN_CLASS9) {
            if (st.prev() != HK_NO) return false;
        } else if (st.before({HK_KA, HK_VOICED}) || st.prev() == HK_YA) {
            return false;
        }
    }
    // 8. One-byte suffixes.
    if (n == 1) {
        switch (r[0]) {
        case HK_U:
            if (depth == 0 && st.word({HK_MO, HK_MO})) return false;
            break;
        case HK_KA:
            if (depth == 0 && is_verb(a) && !(F & ANAF_TERMINAL)) return false;
            if (depth >= 2 && st.before({HK_NO, HK_NA})) return false;
            break;
        case HK_TA:
            if (depth == 0 && st.word({HK_KA, HK_MA})) return false;
            if (depth == 0 && a == 2 && st.prev() != HK_XTU) return false;
            break;
        case HK_TE:
            if (depth == 0 && a == 3) return false;
            if (depth >= 1 && st.before({HK_SU, HK_VOICED})) return false;
            break;
        case HK_NA:
            if (depth >= 1 && (st.prev() == HK_MO || st.prev() == HK_SI)) return false;
            if (F & (ANAF_IRREALIS | ANAF_CONDITIONAL | ANAF_IMPERATIVE)) return false;
            break;
        case HK_MO:
            if (depth >= 1 && st.prev() == HK_HA) return false;
            break;
        case HK_YA:
            if ((F & ANAF_INFLECTED) && !(F & ANAF_CONTINUATIVE)) return false;
            if (st.at({HK_YA, HK_SU}) && hk_is_kana(st.p[2])) return false;
            break;
        }
    }
    // 9. Two-byte suffixes.
    if (n == 2) {
        if (reading({HK_KA, HK_VOICED}) && depth >= 1 && st.before({HK_KA, HK_I})) return false;
        if (reading({HK_TA, HK_VOICED}) && depth == 0 && st.word({HK_KU})) return false;
        if (reading({HK_TE, HK_VOICED}) && st.word({HK_SU, HK_KU, HK_VOICED, HK_NI})) return false;
        if (reading({HK_XTU, HK_TE})) {
            if (st.p[2] == HK_NI) return false;
            if (depth == 0 && is_noun(a) && st.c->wend && st.c->wend > st.p + 2) return false;
        }
        if (reading({HK_SO, HK_U}) && depth == 0 && is_noun(a)) return false;
        if (reading({HK_MA, HK_I}) && depth == 0 && is_verb(a) && (F & ANAF_IRREALIS)) {
            uint8_t b = st.prev();
            switch (b) {
            case HK_O: case HK_KO: case HK_SO: case HK_TA: case HK_TO:
            case HK_NA: case HK_NO: case HK_MO: case HK_RO: return false;
            case HK_VOICED: {
                uint8_t k = st.p - st.floor >= 2 ? st.p[-2] : 0;
                if (k == HK_KA || k == HK_KO || k == HK_HO) return false;
                break;
            }
            }
        }
    }
    // 10. Class-9 suffixes.
    uint32_t need = R;
    if (N == 9) {
        if (depth == 0 && st.word({HK_TO, HK_VOICED})) return false;
        if (depth >= 1 && (st.prev() == HK_NA || st.prev() == HK_SI)) return false;
        if (st.at({HK_TE, HK_VOICED})) {
            uint8_t k2 = st.p[2], k3 = st.p[3];
            if (k2 == HK_KI && (k3 == HK_TA || k3 == HK_MA || k3 == HK_RU || k3 == HK_RE || k3 == HK_NA))
                return false;
            if (depth >= 1 && st.prev() == HK_MO) return false;
        }
        if (depth == 0 && is_verb(a) && (F & ANAF_CONTINUATIVE)) need |= ANAF_CONTINUATIVE;
    }
    // 11. Connection: the forms before s must be ones s accepts.
    uint32_t accepts = need ? need : FORMS_CTA;
    if (!(F & accepts & ~ANAF_INFLECTED)) return false;
    if ((need & ANAF_INFLECTED) && !(F & ANAF_INFLECTED)) return false;
    // 12. The forms after s.
    uint32_t produced = (s->attr >> 16) & 0xFF;
    nc = produced ? (produced << 24) | ANAF_INFLECTED : ANAF_CONTINUATIVE | ANAF_TERMINAL;
    // 13. A sentence-final particle ends the word.
    if (N == 11 && hk_is_kana(st.p[n])) return false;
    // 14.
    if (N == 9) {
        if (depth >= 1) {
            nc |= CHAIN_CLASS9;
        } else if (!is_verb(a)) {
            if (st.word({HK_O, HK_O, HK_KI, HK_NA})) return false;
            nc |= CHAIN_CLASS9;
        }
    }
    // 15. One-byte suffixes again.
    if (n == 1) {
        if (depth == 0 && (r[0] == HK_MO || r[0] == HK_YA)) nc |= CHAIN_SPECIAL;
        if (r[0] == HK_NA) {
            if (depth >= 1) {
                if (st.C & CHAIN_CLASS9) return false;
                nc |= CHAIN_SPECIAL;
            } else {
                bool special = st.before({HK_YO, HK_U}) || st.before({HK_TE, HK_KI}) || st.word({HK_O, HK_MO}) ||
                               st.word({HK_KA, HK_XTU, HK_TE}) || st.word({HK_KU, HK_TU, HK_U}) ||
                               st.word({HK_MU, HK_SE, HK_KI, HK_NI, HK_N}) ||
                               st.word({HK_ME, HK_N, HK_TO, HK_VOICED, HK_U}) ||
                               st.word({HK_TE, HK_I, HK_SO, HK_KU}) || st.word({HK_KO, HK_U, HK_SO, HK_KU}) ||
                               st.word({HK_SI, HK_A, HK_WA, HK_SE}) || st.word({HK_I, HK_RO, HK_I, HK_RO});
                if (!special) return false;
                nc |= CHAIN_SPECIAL;
            }
        }
    }
    return true;
}

}  // namespace

int ana_suffix_chain(ANACTX* c, const uint8_t* p, uint32_t flags, ANANODE* node, int depth) {
    if (!c || !p || !c->wstart || !node) return 0;
    const int L = int(p - c->wstart);
    if (L >= 32 || L < 0) return 0;
    const uint32_t F0 = flags & 0xFF000000u;
    const int a = c->curentry ? int(c->curentry->attr & DA_CLASS) : kNone;
    if (depth >= 1) {
        const uint8_t* w = c->wstart;
        if (L >= 3 && (hk_at(w, {HK_U, HK_NI, HK_SI}) || (hk_at(w, {HK_NI, HK_SI, HK_TA}) && w[3] != HK_VOICED)))
            return 0;
        uint16_t bits = ANAE_SUFFIX;
        if (flags & CHAIN_SPECIAL) bits |= ANAE_SPECIAL;
        if (flags & CHAIN_CLASS9) bits |= ANAE_WRITTEN;
        if (is_verb(a)) bits |= ANAE_VERB;
        if (F0 & FORMS_CTA) bits |= ANAE_SENTENCE;
        bits |= c->prefixlen ? ANAE_PREFIXED : ANAE_HERE;
        if (L >= 1) {
            ana_edge(node, L) |= bits;
            ana_longest(node, L);
        }
    }
    if (c->wend && p == c->wend) return 1;
    if (!*p) return 0;
    // Held shared for as long as the chain walks the suffix entries (re-entered by the
    // matcher that holds it already).
    ImeDicRead rd;
    IMEDIC* d = ime_dic_suffix();
    if (!d) return 0;
    Step st{c, p, c->rbuf, c->wend ? c->wend : c->rend, L, a, depth, flags};
    int result = 0;
    ana_each_by_reading(d, p, [&](const DICENTRY* s) {
        if (!s->readlen || !s->reading || (s->attr & SA_UNUSED)) return true;
        if (p + s->readlen > st.limit) return true;
        const uint8_t* r = reinterpret_cast<const uint8_t*>(s->reading);
        for (int i = 0; i < s->readlen; i++)
            if (p[i] != r[i]) return true;
        if (ana_nostart(p[s->readlen], false)) return true;
        uint32_t F = F0, nc = 0;
        if (!suffix_ok(st, s, F, nc)) return true;
        if (ana_suffix_chain(c, p + s->readlen, nc, node, depth + 1)) result = 1;
        return true;
    });
    return result;
}
