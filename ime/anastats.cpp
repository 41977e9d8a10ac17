#include "ime/anastats.h"

#include "base/chr.h"
#include "base/mem.h"

namespace {

constexpr int kAsciiWord = 12;  // first word of the ASCII counters

// Kanji numerals by code: 1 a digit, 2 a multiplier.
int numeral_kind(uint32_t code) {
    switch (code) {
    case 0x88EA: case 0x93F1: case 0x8E4F: case 0x8E6C: case 0x8CDC:  // 一 二 三 四 五
    case 0x985A: case 0x8EB5: case 0x94AA: case 0x8BE3:               // 六 七 八 九
        return 1;
    case 0x8F5C: case 0x9553: case 0x90E7: case 0x969C: case 0x89AD:  // 十 百 千 万 億
        return 2;
    default:
        return 0;
    }
}

void raise_counter(PARASTATS& s, int word, int n) {
    uint32_t& w = s.symcount[word + n / 16];
    int shift = 2 * (n % 16);
    if (((w >> shift) & 3u) < 3u) w += 1u << shift;
}

void raise_run(PARASTATS& s, int i) {
    if (s.numruns[i] < 99) s.numruns[i]++;
}

// Length of the character at p within n bytes: a lead byte without its trail is one byte.
int64_t char_len(const unsigned char* p, int64_t n) {
    uint32_t cl = chr_class[p[0]];
    if ((cl & CHR_SJISLEAD) && n >= 2 && (chr_class[p[1]] & CHR_SJISTRAIL)) return 2;
    if ((cl & CHR_EXLEAD) && n >= 3) return 3;
    return 1;
}

}  // namespace

PARASTATS* ana_stats_add(PARASTATS* rec, const char* bytes, int64_t len) {
    if (!bytes || len <= 0) return rec;
    PARASTATS s{};
    if (rec) s = *rec;
    bool counted = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + len;
    int k = 0;
    bool m = false;
    while (p < end) {
        int64_t n = char_len(p, end - p);
        int kind = 0;
        int numeral = 0;
        if (n == 2) {
            uint32_t code = uint32_t(p[0]) << 8 | p[1];
            if (p[0] == 0x81 && p[1] >= 0x40) {
                raise_counter(s, 0, p[1] - 0x40);
                counted = true;
                if (code == 0x815A) kind = 3;  // 〇
            } else if (p[0] >= 0x88 && p[0] <= 0x98) {
                numeral = numeral_kind(code);
                if (numeral) kind = 3;
            } else if (code >= 0x824F && code <= 0x8258) {  // ０-９
                kind = 2;
            }
        } else if (n == 1 && p[0] >= 0x20 && p[0] <= 0x7F) {
            if (chr_class[p[0]] & CHR_DIGIT) {
                kind = 1;
            } else if (!(chr_class[p[0]] & CHR_ALPHA)) {
                raise_counter(s, kAsciiWord, p[0] - 0x20);
                counted = true;
            }
        }
        // The run is counted when it starts; a multiplier then moves it from the plain
        // numerals to those with multipliers, once per run, also when it starts the run.
        if (kind != k) {
            if (kind) {
                raise_run(s, kind - 1);
                counted = true;
            }
            k = kind;
            m = false;
        }
        if (numeral == 2 && !m) {
            m = true;
            raise_run(s, 3);
            if (s.numruns[2]) s.numruns[2]--;
        }
        p += n;
    }
    if (rec) {
        *rec = s;
        return rec;
    }
    if (!counted) return nullptr;
    auto* out = static_cast<PARASTATS*>(mem_zalloc(sizeof(PARASTATS)));
    if (out) *out = s;
    return out;
}

PARASTATS* ana_para_stats(const char* p, int64_t len) { return ana_stats_add(nullptr, p, len); }

int ana_stats_symbol(const PARASTATS* rec, uint32_t code) {
    if (!rec) return 0;
    int word, n;
    if (code >= 0x8140 && code <= 0x81FF) {
        word = 0;
        n = int(code - 0x8140);
    } else if (code >= 0x20 && code <= 0x7F) {
        word = kAsciiWord;
        n = int(code - 0x20);
    } else {
        return 0;
    }
    return int(rec->symcount[word + n / 16] >> (2 * (n % 16))) & 3;
}
