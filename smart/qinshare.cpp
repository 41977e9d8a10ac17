#include "smart/qinshare.h"

#include "base/id.h"
#include "ime/ime.h"
#include "smart/qin.h"
#include "smart/qinscan.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "view/dizaro.h"

namespace {

uint16_t dbcs(const char* p) {
    return uint16_t(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]));
}

bool blank_at(const char* p) { return *p == ' ' || *p == '\t' || (p[0] == '\x81' && p[1] == '\x40'); }

}  // namespace

int qin_cmd_wordpart(HVIEW v) {
    if (qin_pop.smart_view) return 0;
    HTEXT work = text_new();
    if (!work) return 0;
    qin_pop.smart_view = v;
    // "スマート入力", "単語の一部"; completion in the field acts on the view.
    dlg_input("\x83\x58\x83\x7D\x81\x5B\x83\x67\x93\xFC\x97\xCD", "\x92\x50\x8C\xEA\x82\xCC\x88\xEA\x95\x94", work);
    qin_pop.smart_view = nullptr;
    text_free(work);
    return 1;
}

int64_t qin_quote_span(const char* line, const char* limit, const WORDSEG* seg) {
    if (!line || !limit || !seg) return 0;
    const char* word = line + seg->offset;
    if (word >= limit) return 0;
    // Whether a double-byte character ends at the word: a trail byte 0x81 followed by ASCII must not
    // read as an opening mark. The run of lead-range bytes before the word starts on a character
    // boundary, so the parity of the run up to word - 2 decides.
    int run = 0;
    for (const char* q = word - 2; q >= line; q--) {
        const unsigned char b = static_cast<unsigned char>(*q);
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) break;
        run++;
    }
    const bool dbcs_before = run % 2 == 1;
    uint16_t close = 0;
    if (dbcs_before) {
        switch (dbcs(word - 2)) {
        case 0x8165: close = 0x8166; break;             // ‘ ’
        case 0x8167: case 0x8168: close = 0x8168; break;  // “ ” and ” ”
        case 0x8175: close = 0x8176; break;             // 「 」
        default: break;
        }
    }
    if (close) {
        for (const char* p = word; p + 1 < limit;) {
            const unsigned char b = static_cast<unsigned char>(*p);
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (lead && dbcs(p) == close) {
                const int64_t span = p - word;
                if (close == 0x8176 && span >= 1 && span <= 30) {
                    // A short bracketed phrase at the end of its line is no quotation.
                    const char* q = p + 2;
                    while (q < limit && blank_at(q)) q += *q == '\x81' ? 2 : 1;
                    if (q >= limit || *q == '\r' || *q == '\n') return 0;
                }
                return span;
            }
            if (*p == '\r' || *p == '\n') return 0;
            p += lead ? 2 : 1;
        }
        return 0;
    }
    if (!dbcs_before && word - line >= 1 && word[-1] == '"') {
        for (const char* p = word; p < limit && *p != '\r' && *p != '\n'; p++)
            if (*p == '"') return p - word;
    }
    return 0;
}

const char* qin_skip_blanks(const char* p) {
    while (p && *p && blank_at(p)) p += *p == '\x81' ? 2 : 1;
    return p;
}

int qin_kind_priority(uint32_t kind, uint32_t level) {
    static const uint32_t kLvar = 588438, kVar = 28566, kEnum = 250554893, kFunc = 20463051, kType = 250570443;
    if (kind == 24034 || kind == id_pack("block")) kind = kLvar;
    else if (kind == id_pack("enum")) kind = kEnum;
    else if (kind == id_pack("func")) kind = kFunc;
    else if (kind == 938490 || kind == id_pack("class") || kind == id_pack("struct")) kind = kType;
    else if (kind == id_pack("local")) kind = kVar;
    static const uint32_t normal[] = {kLvar, kVar, 25137, kFunc, kType, kEnum};
    static const uint32_t whole[] = {kType, kEnum, kLvar, kVar, kFunc};
    const bool w = level & 0x10;
    const uint32_t* order = w ? whole : normal;
    const int n = w ? 5 : 6;
    const int lv = int(level & 0xF);
    for (int i = 0; i < n; i++)
        if (order[i] == kind) return 9 - i + (3 - lv) * 7;
    return 2;
}

int text_is_source_kind(HTEXT t) {
    const uint32_t k = qin_syntax_kind(t);
    return k == 13 || (k >= 17 && k <= 20) ? 1 : 0;
}

HTEXT qin_new_worktext() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_setrecsize(t, 1);
    text_reset(t, 100000, 200000);
    return t;
}

void ime_shift_offsets(int64_t* table, int64_t count, int64_t pos, int64_t delta) {
    if (!table) return;
    for (int64_t i = 0; i < count; i++)
        if (table[i] > pos) table[i] += delta;
}
