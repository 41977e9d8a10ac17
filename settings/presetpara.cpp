// Factory paragraph styles. Most keys come in families of six: the key of heading level N
// is the family's base plus N.
#include "settings/presetpara.h"

#include "text/recfield.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/text.h"

const RECID preset_para_document_id{0x781B7224u, 0x21743B07u, 0x827E5869u, 0x85FE57C2u};

namespace {

constexpr int64_t NONE = -1;

// A level's value: a string, else an integer, else (NONE) no value.
struct VAL {
    const char* s;
    int64_t n;
};
constexpr VAL S(const char* s) { return {s, 0}; }
constexpr VAL N(int64_t n) { return {nullptr, n}; }
constexpr VAL X{nullptr, NONE};

struct FAMILY {
    uint32_t base;  // 0: the two single keys level 1 writes between its colours and measures
    VAL v[6];
};

const FAMILY SIZE{388670715, {S("100%"), S("100%"), S("120%"), S("100%"), S("100%"), S("100%")}};
const FAMILY TEXTCOL{207179451, {N(0xFFFFFF), N(0x323232), N(0x323232), N(0x323232), N(0x323232), N(0x323232)}};
const FAMILY BACKCOL{207155655, {N(0x48B748), N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF)}};
const FAMILY ABOVE{1176684363, {S("1.5L int=1.5L"), S("0.6L int=0.3L"), S("0.8L int=0.3L"), S("0.1L int=0.1L"), X, X}};
const FAMILY BELOW{1175844699, {S("1.5L frame=0.1L int=1.5L"), S("1.5L int=0.2L"), S("1.5L"), S("0.1L"), X, X}};
const FAMILY INDENT{1176297795, {X, S("int=2c"), S("int=2c"), S("int=1c"), X, X}};
const FAMILY INDENT2{1176582951, {X, X, S("2c int=5c"), X, X, X}};
const FAMILY DECOR{721323, {S("grad"), S("shadow=#808080 bold"), S("shadow=#808080 bold"), S("bold"), X, X}};
const FAMILY ITEMBITS{27733563, {N(5), N(5), N(4), N(4), N(4), N(4)}};
const FAMILY OUTLINECOL{207172539, {N(0x942F23), N(0x303030), N(0x303030), N(0x303030), N(0x303030), N(0x303030)}};
const FAMILY FRAME{0, {X, X, X, X, X, X}};

// The families in the order each level writes them, ended by null.
const FAMILY* const LEVEL1[] = {&SIZE, &TEXTCOL, &BACKCOL, &FRAME, &ABOVE, &BELOW, &DECOR, &ITEMBITS, &OUTLINECOL, nullptr};
const FAMILY* const LEVEL2[] = {&SIZE, &TEXTCOL, &BACKCOL, &INDENT, &ABOVE, &BELOW, &DECOR, &ITEMBITS, &OUTLINECOL, nullptr};
const FAMILY* const LEVEL3[] = {&SIZE,   &TEXTCOL, &BACKCOL,  &ABOVE,      &BELOW, &INDENT,
                                &INDENT2, &DECOR,   &ITEMBITS, &OUTLINECOL, nullptr};
const FAMILY* const LEVEL4[] = {&SIZE, &TEXTCOL, &BACKCOL, &ABOVE, &BELOW, &INDENT, &DECOR, &ITEMBITS, &OUTLINECOL, nullptr};
const FAMILY* const LEVEL56[] = {&SIZE, &TEXTCOL, &BACKCOL, &ITEMBITS, &OUTLINECOL, nullptr};
const FAMILY* const* const LEVELS[6] = {LEVEL1, LEVEL2, LEVEL3, LEVEL4, LEVEL56, LEVEL56};

void write_family(HTEXT rec, const FAMILY& f, int level) {
    if (!f.base) {
        rec_setint(rec, 207161092, 0x606060);
        rec_setint(rec, 142012, 190475910);
        return;
    }
    const VAL& v = f.v[level - 1];
    const uint32_t key = f.base + static_cast<uint32_t>(level);
    if (v.s) rec_settext(rec, key, v.s);
    else if (v.n != NONE) rec_setint(rec, key, static_cast<int32_t>(v.n));
}

void document_values(HTEXT rec) {
    for (int level = 1; level <= 6; level++)
        for (const FAMILY* const* f = LEVELS[level - 1]; *f; f++) write_family(rec, **f, level);
    rec_setint(rec, 569037375, 1);
    rec_setint(rec, 567898803, 2);
    rec_setint(rec, 567902475, 1);
    rec_setint(rec, 39057111, 11);
    for (uint32_t n = 2; n <= 6; n++) {
        rec_setint(rec, 567918315 + n, static_cast<int32_t>(2 * n));
        rec_settext(rec, 388665963 + n, "Courier");
    }
}

}  // namespace

int preset_para_styles(HTEXT, HTEXT list) {
    if (!list) return 0;
    RECID std;
    HTEXT rec = cfg_rec_make(cfg_std_recid_kind(CFGKIND_PARA, &std), cfg_u8("標準").c_str());
    if (!rec) return 0;
    rec_append(list, rec);
    text_free(rec);
    if (!(rec = cfg_rec_make(&preset_para_document_id, cfg_u8("ドキュメント").c_str()))) return 0;
    document_values(rec);
    rec_append(list, rec);
    text_free(rec);
    return 1;
}
