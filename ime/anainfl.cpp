#include "ime/anainfl.h"

#include "ime/anakana.h"
#include "ime/dic.h"

namespace {

bool reading_is(const DICENTRY* e, std::initializer_list<uint8_t> bytes) {
    if (!e->reading || e->readlen != bytes.size()) return false;
    return hk_at(reinterpret_cast<const uint8_t*>(e->reading), bytes);
}

// The bytes at the position are read only up to the buffer's NUL.
uint32_t adjective(const DICENTRY* e, const uint8_t* p) {
    uint8_t k0 = p[0], k1 = k0 ? p[1] : 0;
    if (k0 == HK_KA) {
        if (k1 == HK_XTU) return 0x82000002;
        if (k1 == HK_RE) return 0xa0000002;
        if (k1 == HK_RO) return 0x81000002;
        if (k1 == HK_VOICED && p[2] == HK_RU) return 0x84000003;
    }
    if (k0 == HK_KU && k1 != HK_VOICED && !reading_is(e, {HK_KA, HK_KU})) return 0x82000001;
    if (k0 == HK_KE && k1 == HK_RE) return 0x90000002;
    if (k0 == HK_SA && k1 != HK_VOICED) return 0x88000001;
    if (k0 == HK_SI && p[-1] != HK_I) return 0x8e000001;
    if (k0 == HK_I || k0 == HK_KI) return 0x8e000001;
    return 0x0e000000;
}

uint32_t adjectival_noun(const uint8_t* p) {
    uint8_t k0 = p[0], k1 = k0 ? p[1] : 0, k2 = k1 ? p[2] : 0, k3 = k2 ? p[3] : 0;
    if (k0 == HK_TA && k1 == HK_VOICED) {
        if (k2 == HK_XTU) return 0x82000003;
        if (k2 == HK_KE || k2 == HK_NO) return 0x80000003;
        if (k2 == HK_RO) return 0x81000003;
        return 0x84000002;
    }
    if (k0 == HK_TA && k1 == HK_RU) return 0x88000002;
    if (k0 == HK_TA && k1 == HK_RE) return 0xa0000002;
    if (k0 == HK_TE && k1 == HK_VOICED) {
        if (k2 == HK_SI && k3 == HK_XYO) return 0xc0000004;
        if (k2 == HK_SI) return 0x82000003;
        if (k2 == HK_SU && k3 == HK_RE) return 0x90000004;
        if (k2 == HK_SU) return 0x8c000003;
        if (k2 == HK_HA) return 0x0e000000;
        return 0x82000002;
    }
    if (k0 == HK_TO) return 0x82000001;
    if (k0 == HK_NA) {
        if (k1 == HK_RA) return 0x90000002;
        if (k1 == HK_TO && k2 == HK_VOICED) return 0x86000003;
        return 0x88000001;
    }
    if (k0 == HK_SA) return 0x88000001;
    return 0x0e000000;
}

// The five columns of a one-kana-ending verb's row: irrealis, continuative (up to three
// kana), terminal and attributive, conditional and imperative, volitional. Voiced rows name
// the base kana; the mark follows it in the reading.
struct GodanRow {
    uint8_t irrealis, cont[3], terminal, conditional, volitional;
    bool voiced;
};

// Indexed by row (0 and the rows with no endings stay empty).
const GodanRow kGodan[14] = {
    {},
    {HK_WA, {HK_I, HK_XTU, 0}, HK_U, HK_E, HK_O, false},
    {HK_KA, {HK_KI, HK_I, HK_XTU}, HK_KU, HK_KE, HK_KO, false},
    {HK_KA, {HK_KI, HK_I, 0}, HK_KU, HK_KE, HK_KO, true},
    {HK_SA, {HK_SI, 0, 0}, HK_SU, HK_SE, HK_SO, false},
    {},
    {HK_TA, {HK_TI, HK_XTU, 0}, HK_TU, HK_TE, HK_TO, false},
    {},
    {HK_NA, {HK_NI, HK_N, 0}, HK_NU, HK_NE, HK_NO, false},
    {},
    {HK_HA, {HK_HI, HK_N, 0}, HK_HU, HK_HE, HK_HO, true},
    {HK_MA, {HK_MI, HK_N, 0}, HK_MU, HK_ME, HK_MO, false},
    {HK_RA, {HK_RI, HK_XTU, HK_N}, HK_RU, HK_RE, HK_RO, false},
    {HK_WA, {HK_I, HK_XTU, 0}, HK_U, HK_E, HK_O, false},
};

// ｲ, ｯ and ﾝ of the continuative column are plain kana even in a voiced row.
bool plain_in_voiced_row(uint8_t k) { return k == HK_I || k == HK_XTU || k == HK_N; }

uint32_t godan(const DICENTRY* e, const uint8_t* p) {
    unsigned row = (e->attr & DA_ROWMASK) >> DA_ROWSHIFT;
    if (row < 1 || row > 13 || !p[0]) return 0;
    const GodanRow& r = kGodan[row];
    if (!r.irrealis) return 0;
    bool marked = p[1] == HK_VOICED;
    // k is a kana of the row's own column: voiced in a voiced row, plain otherwise.
    auto is = [&](uint8_t k) { return k && p[0] == k && marked == r.voiced; };
    auto plain = [&](uint8_t k) { return k && p[0] == k && !marked; };
    uint32_t len = r.voiced ? 2 : 1;
    uint32_t res = 0;
    if (is(r.irrealis)) {
        res = 0x81000000 | len;
    } else if (is(r.terminal)) {
        res = (row == 1 || row == 13 ? 0x8e000000 : 0x8c000000) | len;
    } else if (is(r.conditional)) {
        res = 0xb0000000 | len;
    } else if (is(r.volitional)) {
        res = 0xc0000000 | len;
    } else {
        for (uint8_t k : r.cont) {
            if (!k) break;
            bool hit = r.voiced && plain_in_voiced_row(k) ? plain(k) : is(k);
            if (!hit) continue;
            if (k == HK_XTU && (row == 1 || row == 13) && reading_is(e, {HK_TA})) return 0;
            if (k == HK_XTU && row == 2 &&
                (reading_is(e, {HK_MA}) || reading_is(e, {HK_TA}) || reading_is(e, {HK_U, HK_TU})))
                return 0;
            res = 0x82000000 | (r.voiced && plain_in_voiced_row(k) ? 1 : len);
            break;
        }
    }
    // Potential form: 書ける stands as the terminal of a verb of its own.
    if ((res & ANAF_CONDITIONAL) && p[res & ANAF_ENDLEN] == HK_RU)
        res = ((res & ANAF_ENDLEN) + 1) | 0x8c000000;
    return res;
}

// The stem kana of a class 6 (i-row) and class 7 (e-row) verb by row; 0 for none. Voiced rows
// want the mark after the kana, the plain rows none.
struct IchiRow {
    uint8_t i, e;
    int8_t mark;  // 1 voiced, -1 plain, 0 either
};
const IchiRow kIchi[13] = {
    {},
    {HK_I, HK_E, 0},
    {HK_KI, HK_KE, -1},
    {HK_KI, HK_KE, 1},
    {0, HK_SE, -1},
    {HK_SI, HK_SE, 1},
    {HK_TI, HK_TE, -1},
    {0, HK_TE, 1},
    {HK_NI, HK_NE, 0},
    {0, HK_HE, -1},
    {HK_HI, HK_HE, 1},
    {HK_MI, HK_ME, 0},
    {HK_RI, HK_RE, 0},
};

uint32_t ichidan(const DICENTRY* e, const uint8_t* p, unsigned cls) {
    unsigned row = (e->attr & DA_ROWMASK) >> DA_ROWSHIFT;
    if (row < 1 || row > 12) return 0;
    const IchiRow& r = kIchi[row];
    uint8_t want = cls == DC_ICHI_I ? r.i : r.e;
    if (!want) return 0;
    // A one-kana stem (見 ﾐ) was matched with its stem kana: the kana is the reading itself.
    bool onekana = e->readlen == 1 && (e->eflags & DE_ONEKANA) && e->reading;
    const uint8_t* at = onekana ? p - 1 : p;
    uint8_t s = onekana ? uint8_t(e->reading[0]) : p[0];
    if (s != want) return 0;
    bool marked = at[1] == HK_VOICED;
    if ((r.mark > 0 && !marked) || (r.mark < 0 && marked)) return 0;
    uint32_t f = r.mark > 0 ? 2 : 1;
    uint8_t next = at[f];
    uint32_t res;
    if (next == HK_YO || next == HK_RO) {
        res = (f + 1) | ANAF_IMPERATIVE;
    } else if (next == HK_RU) {
        res = (f + 1) | ANAF_TERMINAL | ANAF_ATTRIBUTIVE;
    } else if (next == HK_RE) {
        res = (f + 1) | ANAF_CONDITIONAL | (cls == DC_ICHI_E && onekana ? ANAF_CONTINUATIVE : 0);
    } else {
        res = f | ANAF_IRREALIS | ANAF_CONTINUATIVE;
    }
    res |= ANAF_INFLECTED;
    if (cls == DC_ICHI_I && (res & ANAF_CONDITIONAL) && at[res & ANAF_ENDLEN] == HK_RU)
        res = ((res & ANAF_ENDLEN) + 1) | ANAF_TERMINAL | ANAF_ATTRIBUTIVE;
    return onekana ? res - 1 : res;
}

}  // namespace

int ana_bare_stem_ok(const DICENTRY* e) {
    if (!e) return 1;
    unsigned cls = e->attr & DA_CLASS;
    if (cls == DC_GODAN) return 0;
    if (cls == DC_ICHI_I || cls == DC_ICHI_E) return e->eflags & DE_ONEKANA;
    return 1;
}

uint32_t ana_inflection(const DICENTRY* e, const uint8_t* p, int /*mode*/) {
    if (!e || !p) return 0;
    unsigned cls = e->attr & DA_CLASS;
    uint32_t res;
    switch (cls) {
    case 0:
    case 1: return 0x0e000000;
    case DC_ADJ: res = adjective(e, p); break;
    case 3: res = adjectival_noun(p); break;
    case DC_GODAN: res = godan(e, p); break;
    case DC_ICHI_I:
    case DC_ICHI_E: res = ichidan(e, p, cls); break;
    case 8: return (((e->attr >> 16) & 0xFF) << 24) | ANAF_INFLECTED;
    case 10: return ANAF_TERMINAL;
    default: return 0;
    }
    if (res && !(res & ANAF_ENDLEN) && !ana_bare_stem_ok(e)) return 0;
    return res;
}
