#include "ime/imecand.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/id.h"
#include "ime/ana.h"
#include "ime/imedic.h"
#include "ime/imepool.h"
#include "ime/imesym.h"
#include "ime/roma.h"
#include "ime/qinroads.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

constexpr uint8_t kLongVowel = 0xB0;  // ｰ

const char kWideDigits[] = "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58";
const char kKanjiDigits[] = "\x81\x5A\x88\xEA\x93\xF1\x8E\x4F\x8E\x6C\x8C\xDC\x98\x5A\x8E\xB5\x94\xAA\x8B\xE3";
const char kZeroMark[] = "\x81\x5A";  // 〇

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool is_halfkana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }
bool is_letter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

void put(HTEXT out, const std::string& s) {
    text_gotoend(out);
    text_addbytes(out, s.data(), int64_t(s.size()));
}

// The unit kanji of a digit position counted from the right (1: ones), empty for none.
const char* unit_of(int k) {
    switch (k) {
    case 2: case 6: return "\x8F\x5C";  // 十
    case 3: case 7: return "\x95\x53";  // 百
    case 4: case 8: return "\x90\xE7";  // 千
    case 5: return "\x96\x9C";          // 万
    case 9: return "\x89\xAD";          // 億
    default: return "";
    }
}

std::string kanji_digit(char d) { return std::string(kKanjiDigits + 2 * (d - '0'), 2); }

// The digit run written with positional kanji.
std::string positional(const std::string& digits) {
    std::string out;
    const int n = int(digits.size());
    for (int k = 1; k <= n; k++) {
        char d = digits[size_t(n - k)];
        std::string place;
        if (d != '0' || k == 5 || k == 9) {
            bool unit = true;
            if (k == 5 && d == '0') {
                unit = false;
                for (int j = 6; j <= 8 && j <= n; j++)
                    if (digits[size_t(n - j)] != '0') unit = true;
            }
            if (unit) place = unit_of(k);
            if (d != '0' && (d > '1' || k == 1 || k == 5 || k == 9)) place = kanji_digit(d) + place;
        } else if (n == 1) {
            place = kZeroMark;
        }
        out = place + out;
    }
    return out;
}

HTEXT numeric_list(HTEXT t, const char* reading) {
    HTEXT list = ime_new_listtext();
    if (!list) return nullptr;
    size_t nd = 0;
    while (is_digit(uint8_t(reading[nd]))) nd++;
    std::string digits(reading, nd);
    const char* suffix = reading + nd;
    std::string forms[4];
    forms[0] = digits;
    for (char d : digits) {
        forms[1].append(kWideDigits + 2 * (d - '0'), 2);
        forms[2] += kanji_digit(d);
    }
    forms[3] = positional(digits);
    for (int i = 0; i < 4; i++) {
        put(list, "hit:" + std::to_string(ime_symbol_count(t, uint32_t(i))) + " \t" + forms[i]);
        if (*suffix) {
            text_gotoend(list);
            ime_widen_kana(list, suffix, int64_t(std::strlen(suffix)), 2);
        }
        put(list, "\n");
    }
    text_sort(list, 0, -1, SORT_NUM | SORT_DESC, id_pack("hit"), 0);
    text_rewind(list);
    return list;
}

HTEXT dictionary_list(HTEXT t, const char* reading, uint32_t flags, const WORDSEG* seg) {
    const int64_t len = int64_t(std::strlen(reading));
    auto c = std::make_unique<ANACTX>();
    ana_normalise(c.get(), t, reading, reading + len, 1);
    HTEXT list = ime_new_listtext();
    if (!list) return nullptr;
    c->candlist = list;
    c->candtext = t;
    c->hitsum = 0;
    c->wend = c->rend;
    c->attrfilter = seg ? seg->attr : 0;
    if (c->rend > c->rbuf) ana_lookup_kana(c.get(), c->rbuf);
    if (ana_special_reading(nullptr, reinterpret_cast<const uint8_t*>(reading), int(len))) put(list, "fit:3000 ");
    put(list, "q:ime hit:0 fit:0\t");
    text_gotoend(list);
    ime_widen_kana(list, reading, len, 0);
    put(list, "\nq:ime \t");
    text_gotoend(list);
    ime_widen_kana(list, reading, len, 1);
    put(list, "\n");
    if (!(flags & IMEC_NOSORT)) text_road(qin_roads.sort_candidates, list);
    text_rewind(list);
    return list;
}

}  // namespace

HTEXT ime_candidates(HTEXT t, const char* reading, uint32_t flags, const WORDSEG* seg) {
    if (!reading || !*reading) return nullptr;
    uint8_t b = uint8_t(reading[0]);
    if (is_digit(b)) return numeric_list(t, reading);
    if (is_halfkana(b) && !(b == kLongVowel && !reading[1])) return dictionary_list(t, reading, flags, seg);
    if (!is_letter(b)) return ime_symbol_candidates(t, reading, (flags & IMEC_NOSORT) ? 1 : 0);
    return nullptr;
}
