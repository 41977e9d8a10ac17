// Character classes of the internal code and the scanners built on them.
#include "base/chr.h"

#include <cstring>
#include <initializer_list>

uint32_t chr_class[256];

// Full-width forms of the half-width codes 0xA0 + k (k < 64: space, then
// 。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ
// ハヒフヘホマミムメモヤユヨラリルレロワン゛゜), then the voiced kana
// ガギグゲゴザジズゼゾダヂヅデド, パピプペポ, バビブベボ, ヴ.
const unsigned char chr_fullwidth_table[90 * 2 + 1] =
    "\x81\x40\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45\x83\x92\x83\x40"
    "\x83\x42\x83\x44\x83\x46\x83\x48\x83\x83\x83\x85\x83\x87\x83\x62"
    "\x81\x5B\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C"
    "\x83\x4E\x83\x50\x83\x52\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C"
    "\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67\x83\x69\x83\x6A\x83\x6B"
    "\x83\x6C\x83\x6D\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A\x83\x7D"
    "\x83\x7E\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89"
    "\x83\x8A\x83\x8B\x83\x8C\x83\x8D\x83\x8F\x83\x93\x81\x4A\x81\x4B"
    "\x83\x4B\x83\x4D\x83\x4F\x83\x51\x83\x53\x83\x55\x83\x57\x83\x59"
    "\x83\x5B\x83\x5D\x83\x5F\x83\x61\x83\x64\x83\x66\x83\x68"
    "\x83\x70\x83\x73\x83\x76\x83\x79\x83\x7C"
    "\x83\x6F\x83\x72\x83\x75\x83\x78\x83\x7B"
    "\x83\x94";

namespace {

// Half-width forms of the full-width symbols 0x8140-0x8197, by trail - 0x40; 0 for none.
const unsigned char kHalf81[88] = {
    // 0x40: 　 、 。 ， ． ・ ： ； ？ ！ ゛ ゜ ´ ｀ ¨ ＾
    0x20, 0xA4, 0xA1, 0x2C, 0x2E, 0xA5, 0x3A, 0x3B, 0x3F, 0x21, 0xDE, 0xDF, 0, 0x60, 0, 0x5E,
    // 0x50: ￣ ＿ ヽ ヾ ゝ ゞ 〃 仝 々 〆 〇 ー ― ‐ ／ ＼
    0x7E, 0x5F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB0, 0, 0, 0x2F, 0,
    // 0x60: ～ ∥ ｜ … ‥ ‘ ’ “ ” （ ） 〔 〕 ［ ］ ｛
    0x7E, 0, 0x7C, 0, 0, 0x60, 0x27, 0, 0x22, 0x28, 0x29, 0, 0, 0x5B, 0x5D, 0x7B,
    // 0x70: ｝ 〈 〉 《 》 「 」 『 』 【 】 ＋ － ± × (0x7F unused)
    0x7D, 0, 0, 0, 0, 0xA2, 0xA3, 0, 0, 0, 0, 0x2B, 0x2D, 0, 0, 0,
    // 0x80: ÷ ＝ ≠ ＜ ＞ ≦ ≧ ∞ ∴ ♂ ♀ ° ′ ″ ℃ ￥
    0, 0x3D, 0, 0x3C, 0x3E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5C,
    // 0x90: ＄ ￠ ￡ ％ ＃ ＆ ＊ ＠
    0x24, 0, 0, 0x25, 0x23, 0x26, 0x2A, 0x40,
};

inline unsigned char ub(const char* p, int i) { return static_cast<unsigned char>(p[i]); }

// Value of the three-byte unit at p; the caller has checked its form.
inline uint32_t ex_unit(const char* p) {
    uint32_t v = (ub(p, 1) - 0x40u) * 188u + (ub(p, 2) - 0x40u);
    return ub(p, 0) == 0xA0 ? v + 0x8000u : v;
}

inline bool ex_form(const char* p) {
    return (chr_class[ub(p, 0)] & CHR_EXLEAD) && ub(p, 1) >= 0x40 && ub(p, 2) >= 0x40;
}

// Ideographic variation selector U+E0100-U+E01EF as two three-byte units.
// Compared byte by byte, so a NUL ends the comparison before the terminator is passed.
bool is_ivs(const char* p) {
    if (ub(p, 0) != 0xA0 || ub(p, 1) != 0xBC || ub(p, 2) != 0x70 || ub(p, 3) != 0xA0)
        return false;
    unsigned char b4 = ub(p, 4);
    if (b4 == 0xBE) return ub(p, 5) > 0xB7;
    if (b4 == 0xBF) return ub(p, 5) != 0 && ub(p, 5) <= 0xEB;
    return false;
}

}  // namespace

void chr_init() {
    uint32_t t[256] = {};
    auto range = [&t](int lo, int hi, uint32_t bit) {
        for (int c = lo; c <= hi; c++) t[c] |= bit;
    };
    range(0x81, 0x9F, CHR_SJISLEAD);
    range(0xE0, 0xFC, CHR_SJISLEAD);
    range(0x40, 0x7E, CHR_SJISTRAIL);
    range(0x80, 0xFC, CHR_SJISTRAIL);
    range(0xA1, 0xDF, CHR_KANA);
    t[0x80] |= CHR_EXLEAD;
    t[0xA0] |= CHR_EXLEAD;
    range('a', 'z', CHR_LOWER);
    range('A', 'Z', CHR_UPPER);
    range('0', '9', CHR_DIGIT);
    t['$'] |= CHR_IDEXTRA;
    t['_'] |= CHR_IDEXTRA;
    t['\r'] |= CHR_EOL;
    t['\n'] |= CHR_EOL;
    t[0x1A] |= CHR_EOL;
    t[0] |= CHR_EOL;
    t[' '] |= CHR_BLANK;
    range(9, 13, CHR_BLANK);
    for (int c = 33; c <= 126; c++)
        if (!std::strchr("\"'(),<>]", c)) t[c] |= CHR_URL;
    // Write only what differs, so a second call never stores into a table others read.
    for (int c = 0; c < 256; c++)
        if (chr_class[c] != t[c]) chr_class[c] = t[c];
}

int chr_seqlen(const char* p, int strict) {
    if (!p) return 0;
    unsigned char c = ub(p, 0);
    if (c < 0x80) return (c == '\r' && p[1] == '\n') ? 2 : 1;
    uint32_t cl = chr_class[c];
    if (cl & CHR_SJISLEAD) {
        if (chr_class[ub(p, 1)] & CHR_SJISTRAIL) return is_ivs(p + 2) ? 8 : 2;
    } else if (cl & CHR_EXLEAD) {
        if (ub(p, 1) >= 0x40 && ub(p, 2) >= 0x40) {
            uint32_t u = ex_unit(p);
            if (u >= 0xD800 && u <= 0xDBFF && ex_form(p + 3)) {
                uint32_t l = ex_unit(p + 3);
                if (l >= 0xDC00 && l <= 0xDFFF) return 6;
            }
            return is_ivs(p + 3) ? 9 : 3;
        }
    } else if (cl & CHR_KANA) {
        return 1;
    }
    return strict == 1 ? 0 : 1;
}

int code_charlen(const char* p) {
    if (!p) return 0;
    uint32_t cl = chr_class[ub(p, 0)];
    if ((cl & CHR_SJISLEAD) && (chr_class[ub(p, 1)] & CHR_SJISTRAIL)) return 2;
    if ((cl & CHR_EXLEAD) && p[1] && p[2]) return 3;
    return 1;
}

size_t str_validlen(const char* s) {
    if (!s) return 0;
    const char* p = s;
    while (*p) {
        int n = chr_seqlen(p, 1);
        if (n == 0) break;
        p += n;
    }
    return static_cast<size_t>(p - s);
}

const char* str_lastchar(const char* s) {
    if (!s) return nullptr;
    const char* last = s;
    for (const char* p = s; *p; p += chr_seqlen(p, 0)) last = p;
    return last;
}

char* chr_tobytes(uint32_t code, char* out) {
    if (!out) return nullptr;
    char* o = out;
    if (code >= 0x10000) {
        *o++ = static_cast<char>(code >> 16);
        *o++ = static_cast<char>(code >> 8);
    } else if (code & 0xFF00) {
        *o++ = static_cast<char>(code >> 8);
    }
    *o++ = static_cast<char>(code);
    *o = 0;
    return out;
}

bool chr_islineend(const char* p) {
    if (!p) return false;
    unsigned char c = ub(p, 0);
    if (!(chr_class[c] & CHR_EOL)) return false;
    return c != '\r' || p[1] == '\n';
}

// Backward scans: look at the byte before p, never before the base and never more
// than max bytes back. A line start is after LF, or after a CR that no LF follows.
int64_t str_linestartback(const char* base, int64_t pos, int64_t max) {
    if (!base || pos < 0) return -1;
    int64_t stop = max < pos ? pos - max : 0;
    for (int64_t p = pos; p > stop; p--) {
        char b = base[p - 1];
        if (b == '\n' || (b == '\r' && base[p] != '\n')) return p;
    }
    return -1;
}

int64_t str_linestart(const char* base, int64_t pos, int64_t max, int64_t dflt) {
    int64_t r = str_linestartback(base, pos, max);
    return r < 0 ? dflt : r;
}

static int64_t byte_back(const char* base, int64_t pos, int64_t max, char what) {
    if (!base || pos < 0) return -1;
    int64_t stop = max < pos ? pos - max : 0;
    for (int64_t p = pos; p > stop; p--)
        if (base[p - 1] == what) return p;
    return -1;
}

int64_t str_lfback(const char* base, int64_t pos, int64_t max) { return byte_back(base, pos, max, '\n'); }

int64_t str_lfstart(const char* base, int64_t pos, int64_t max, int64_t dflt) {
    int64_t r = str_lfback(base, pos, max);
    return r < 0 ? dflt : r;
}

int64_t str_crback(const char* base, int64_t pos, int64_t max) { return byte_back(base, pos, max, '\r'); }

int64_t str_lineendpos(const char* base, int64_t start, int64_t count) {
    if (!base || start < 0 || count <= 0) return -1;
    const char* end = base + start + count;
    // Searched in pieces so that a file with only one kind of line end does not make
    // every call run to the end of the buffer looking for the other kind.
    const int64_t piece = 4096;
    for (const char* p = base + start; p < end;) {
        size_t n = static_cast<size_t>(end - p < piece ? end - p : piece);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        size_t crn = lf ? static_cast<size_t>(lf - p) : n;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', crn));
        if (cr) return (cr + 1 < end && cr[1] == '\n') ? cr + 1 - base : cr - base;
        if (lf) return lf - base;
        p += n;
    }
    return -1;
}

int64_t str_lfpos(const char* base, int64_t start, int64_t count) {
    if (!base || start < 0 || count <= 0) return -1;
    const char* lf = static_cast<const char*>(std::memchr(base + start, '\n', static_cast<size_t>(count)));
    return lf ? lf - base : -1;
}

int chr_findsjis(uint16_t code, const char* s) {
    if (!s) return -1;
    for (const char* p = s; *p;) {
        unsigned char c = ub(p, 0);
        // A lead byte right before the terminator is compared as a byte, so the walk stops at NUL.
        if ((chr_class[c] & CHR_SJISLEAD) && p[1]) {
            if (code == ((c << 8) | ub(p, 1))) return static_cast<int>(p - s);
            p += 2;
        } else {
            if (code == c) return static_cast<int>(p - s);
            p += 1;
        }
    }
    return -1;
}

uint16_t chr_tohalfwidth(const char* p) {
    if (!p) return 0;
    unsigned lead = ub(p, 0);
    if (lead < 0x81 || lead > 0x83) return 0;
    unsigned trail = ub(p, 1);
    if (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) {
        // Hiragana ぁ-ん to their katakana; the katakana row skips 0x7F.
        lead = 0x83;
        trail -= 0x5F;
        if (trail >= 0x7F) trail++;
    }
    if (lead == 0x82) {
        if (trail >= 0x4F && trail <= 0x58) return static_cast<uint16_t>('0' + trail - 0x4F);
        if (trail >= 0x60 && trail <= 0x79) return static_cast<uint16_t>('A' + trail - 0x60);
        if (trail >= 0x81 && trail <= 0x9A) return static_cast<uint16_t>('a' + trail - 0x81);
        return 0;
    }
    if (lead == 0x81) return (trail >= 0x40 && trail <= 0x97) ? kHalf81[trail - 0x40] : 0;
    int off = chr_findsjis(static_cast<uint16_t>((lead << 8) | trail),
                           reinterpret_cast<const char*>(chr_fullwidth_table));
    if (off < 0) return 0;
    int k = off / 2;
    if (k < 64) return static_cast<uint16_t>(0xA0 + k);
    if (k <= 78) return static_cast<uint16_t>(0xDE00 | (0xB6 + k - 64));
    if (k <= 83) return static_cast<uint16_t>(0xDF00 | (0xCA + k - 79));
    if (k <= 88) return static_cast<uint16_t>(0xDE00 | (0xCA + k - 84));
    return 0xDEB3;
}

bool chr_isnarrow(uint16_t unit) { return unit <= 0x1FFF; }

int chr_fwdigit(uint32_t code) { return (code >= 0x824F && code <= 0x8258) ? static_cast<int>(code - 0x824F + 1) : 0; }

namespace {

// The accented letters of each base letter, upper-case and lower-case forms together.
struct AccentGroup {
    char base;
    std::initializer_list<uint16_t> units;
};
const AccentGroup kAccents[] = {
    {'A', {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0x100, 0x102, 0x104, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
           0x101, 0x103, 0x105}},
    {'C', {0xC7, 0x106, 0x108, 0x10A, 0x10C, 0xE7, 0x107, 0x109, 0x10B, 0x10D}},
    {'D', {0x10E, 0x110, 0xF0, 0x10F, 0x111}},
    {'E', {0xC8, 0xC9, 0xCA, 0xCB, 0x112, 0x114, 0x116, 0x118, 0x11A, 0xE8, 0xE9, 0xEA, 0xEB, 0x113, 0x115, 0x117,
           0x119, 0x11B}},
    {'G', {0x11C, 0x11E, 0x120, 0x122, 0x11D, 0x11F, 0x121, 0x123}},
    {'H', {0x124, 0x126, 0x125, 0x127}},
    {'I', {0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0x128, 0x12A, 0x12C, 0x12E, 0x130, 0x132, 0xEC, 0xED, 0xEE, 0xEF, 0x129,
           0x12B, 0x12D, 0x12F, 0x131, 0x133}},
    {'J', {0x134, 0x135}},
    {'K', {0x136, 0x137, 0x138}},
    {'L', {0x139, 0x13B, 0x13D, 0x13F, 0x141, 0x13A, 0x13C, 0x13E, 0x140, 0x142}},
    {'N', {0xD1, 0x143, 0x145, 0x147, 0x14A, 0xF1, 0x144, 0x146, 0x148, 0x149, 0x14B}},
    {'O', {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8, 0x14C, 0x14E, 0x150, 0x152, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0x14D,
           0x14F, 0x151, 0x153}},
    {'R', {0x154, 0x156, 0x158, 0x155, 0x157, 0x159}},
    {'S', {0x15A, 0x15C, 0x15E, 0x160, 0x15B, 0x15D, 0x15F, 0x161}},
    {'T', {0x162, 0x164, 0x166, 0x163, 0x165, 0x167}},
    {'U', {0xD9, 0xDA, 0xDB, 0xDC, 0x168, 0x16A, 0x16C, 0x16E, 0x170, 0x172, 0xF9, 0xFA, 0xFB, 0xFC, 0x169, 0x16B,
           0x16D, 0x16F, 0x171, 0x173}},
    {'W', {0x174, 0x175}},
    {'Y', {0xDD, 0x176, 0x178, 0xFD, 0xFE, 0xFF, 0x177}},
    {'Z', {0x179, 0x17B, 0x17D, 0x17F, 0xDE, 0xDF, 0x17A, 0x17C, 0x17E}},
};

}  // namespace

unsigned chr_fold_accent(const char* p) {
    if (!p) return 0;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] == 0x80 || u[0] == 0xA0) {
        // The three-byte form: 0x40 + unit / 188 and 0x40 + unit % 188 after the lead.
        if (u[1] >= 0x40 && u[2] >= 0x40 && u[2] < 0x40 + 188) {
            const unsigned unit = (u[0] == 0xA0 ? 0x8000u : 0u) + (u[1] - 0x40u) * 188u + (u[2] - 0x40u);
            if (unit < 0x180)
                for (const AccentGroup& g : kAccents)
                    for (uint16_t a : g.units)
                        if (a == unit) return static_cast<unsigned char>(g.base);
        }
        return u[0];
    }
    return u[0] >= 'a' && u[0] <= 'z' ? u[0] - 32u : u[0];
}
