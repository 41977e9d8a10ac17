#include "ime/roma.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/window.h"

namespace {

constexpr uint8_t K_N = 0xDD;     // ﾝ
constexpr uint8_t K_TU = 0xAF;    // ｯ
constexpr uint8_t K_LONG = 0xB0;  // ｰ
constexpr uint8_t K_VOICED = 0xDE;
constexpr uint8_t K_SEMI = 0xDF;

uint32_t imef_field(uint32_t mask, uint32_t shift) { return (cfg_prefs.imef & mask) >> shift; }
uint32_t user_setting() { return imef_field(IMEF_USERMASK, IMEF_USERSHIFT); }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool vowel(char c) { return c == 'A' || c == 'I' || c == 'U' || c == 'E' || c == 'O'; }
int vowel_index(char c) {
    switch (c) {
        case 'A': return 0;
        case 'I': return 1;
        case 'U': return 2;
        case 'E': return 3;
        case 'O': return 4;
    }
    return -1;
}

// The built-in table: a vowel after the consonant, Y and a vowel, H and a vowel.
struct ROMAROW {
    const char* letters;
    const char* kana[15];
};
const ROMAROW ROMA_TABLE[] = {
    {"K", {"\xB6", "\xB7", "\xB8", "\xB9", "\xBA", "\xB7\xAC", "\xB7\xA8", "\xB7\xAD", "\xB7\xAA", "\xB7\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"G", {"\xB6\xDE", "\xB7\xDE", "\xB8\xDE", "\xB9\xDE", "\xBA\xDE", "\xB7\xDE\xAC", "\xB7\xDE", "\xB7\xDE\xAD", "\xB7\xDE\xAA", "\xB7\xDE\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"S", {"\xBB", "\xBC", "\xBD", "\xBE", "\xBF", "\xBC\xAC", "\xBC\xA8", "\xBC\xAD", "\xBC\xAA", "\xBC\xAE", "\xBC\xAC", "\xBC", "\xBC\xAD", "\xBC\xAA", "\xBC\xAE"}},
    {"Z", {"\xBB\xDE", "\xBC\xDE", "\xBD\xDE", "\xBE\xDE", "\xBF\xDE", "\xBC\xDE\xAC", "\xBC\xDE\xA8", "\xBC\xDE\xAD", "\xBC\xDE\xAA", "\xBC\xDE\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"J", {"\xBC\xDE\xAC", "\xBC\xDE", "\xBC\xDE\xAD", "\xBC\xDE\xAA", "\xBC\xDE\xAE", "\xBC\xDE\xAC", "\xBC\xDE\xA8", "\xBC\xDE\xAD", "\xBC\xDE\xAA", "\xBC\xDE\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"T", {"\xC0", "\xC1", "\xC2", "\xC3", "\xC4", "\xC1\xAC", "\xC1\xA8", "\xC1\xAD", "\xC1\xAA", "\xC1\xAE", "\xC1\xAC", "\xC1\xA8", "\xC1\xAD", "\xC1\xAA", "\xC1\xAE"}},
    {"C", {"\xB6", "\xBC", "\xB8", "\xBE", "\xBA", "\xC1\xAC", "\xC1", "\xC1\xAD", "\xC1\xAA", "\xC1\xAE", "\xC1\xAC", "\xC1", "\xC1\xAD", "\xC1\xAA", "\xC1\xAE"}},
    {"D", {"\xC0\xDE", "\xC1\xDE", "\xC2\xDE", "\xC3\xDE", "\xC4\xDE", "\xC1\xDE\xAC", "\xC1\xDE\xA8", "\xC1\xDE\xAD", "\xC1\xDE\xAA", "\xC1\xDE\xAE", "\xC3\xDE\xAC", "\xC3\xDE\xA8", "\xC3\xDE\xAD", "\xC3\xDE\xAA", "\xC3\xDE\xAE"}},
    {"N", {"\xC5", "\xC6", "\xC7", "\xC8", "\xC9", "\xC6\xAC", "\xC6\xA8", "\xC6\xAD", "\xC6\xAA", "\xC6\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"H", {"\xCA", "\xCB", "\xCC", "\xCD", "\xCE", "\xCB\xAC", "\xCB\xA8", "\xCB\xAD", "\xCB\xAA", "\xCB\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"F", {"\xCC\xA7", "\xCC\xA8", "\xCC", "\xCC\xAA", "\xCC\xAB", "\xCC\xAC", "\xCC\xA8", "\xCC\xAD", "\xCC\xAA", "\xCC\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"B", {"\xCA\xDE", "\xCB\xDE", "\xCC\xDE", "\xCD\xDE", "\xCE\xDE", "\xCB\xDE\xAC", "\xCB\xDE\xA8", "\xCB\xDE\xAD", "\xCB\xDE\xAA", "\xCB\xDE\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"P", {"\xCA\xDF", "\xCB\xDF", "\xCC\xDF", "\xCD\xDF", "\xCE\xDF", "\xCB\xDF\xAC", "\xCB\xDF\xA8", "\xCB\xDF\xAD", "\xCB\xDF\xAA", "\xCB\xDF\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"V", {"\xB3\xDE\xA7", "\xB3\xDE\xA8", "\xB3\xDE", "\xB3\xDE\xAA", "\xB3\xDE\xAB", "\xB3\xDE\xAC", "\xB3\xDE\xA8", "\xB3\xDE\xAD", "\xB3\xDE\xAA", "\xB3\xDE\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"M", {"\xCF", "\xD0", "\xD1", "\xD2", "\xD3", "\xD0\xAC", "\xD0\xA8", "\xD0\xAD", "\xD0\xAA", "\xD0\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"Y", {"\xD4", "\xB2", "\xD5", "\xB2\xAA", "\xD6", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"R", {"\xD7", "\xD8", "\xD9", "\xDA", "\xDB", "\xD8\xAC", "\xD8\xA8", "\xD8\xAD", "\xD8\xAA", "\xD8\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"W", {"\xDC", "\xB3\xA8", "\xB3", "\xB3\xAA", "\xA6", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"LX", {"\xA7", "\xA8", "\xA9", "\xAA", "\xAB", "\xAC", nullptr, "\xAD", nullptr, "\xAE", nullptr, nullptr, nullptr, nullptr, nullptr}},
};

const ROMAROW* row_of(char c) {
    for (const ROMAROW& r : ROMA_TABLE)
        if (std::strchr(r.letters, c)) return &r;
    return nullptr;
}

uint32_t step(uint32_t used, const uint8_t* kana, size_t n) {
    uint32_t v = (used - 1) << 24;
    for (size_t i = 0; i < n; i++) v |= uint32_t(kana[i]) << (8 * (n - 1 - i));
    return v;
}
uint32_t step1(uint32_t used, uint8_t kana) { return step(used, &kana, 1); }
uint32_t step_str(uint32_t used, const char* kana) {
    return step(used, reinterpret_cast<const uint8_t*>(kana), std::strlen(kana));
}
void append_step(HTEXT out, uint32_t s) {
    char b[3];
    int n = 0;
    for (int shift = 16; shift >= 0; shift -= 8)
        if (uint8_t k = uint8_t(s >> shift)) b[n++] = char(k);
    text_addbytes(out, b, n);
}

// ---- User rules ----

HTEXT g_rules;        // compiled list, built on first use
bool g_rules_built;
uint8_t g_used[96];   // ASCII 32 to 127 on the romaji side of a rule

struct RULE {
    std::string_view roma, kana;
};

// Length of the character at p; reads nothing at or past end.
int charlen(const char* p, const char* end) {
    const int64_t room = end - p;
    if (room < 2) return 1;
    const uint32_t cl = chr_class[uint8_t(p[0])];
    if ((cl & CHR_SJISLEAD) && (chr_class[uint8_t(p[1])] & CHR_SJISTRAIL)) return 2;
    if ((cl & CHR_EXLEAD) && room >= 3 && p[1] && p[2]) return 3;
    return 1;
}

void trace_bad(const char* msg, const char* s, int64_t len) {
    std::string line = msg;
    line.append(s, size_t(len));
    line += "\x29\x81\x42\n";  // ")。"
    win_trace_show("%s", line.c_str());
}

// Calls f with each line of the text's bytes (without its LF); the views stay valid while
// the text is not changed.
template <class F>
void each_line(HTEXT t, F f) {
    const char* b = t ? text_cstr(t) : nullptr;
    std::string_view all(b ? b : "", b ? size_t(text_len(t)) : 0);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        if (e == std::string_view::npos) e = all.size();
        f(all.substr(at, e - at));
        at = e + 1;
    }
}

// The compiled rule lines of the list.
std::vector<RULE> rule_lines(HTEXT rules) {
    std::vector<RULE> v;
    each_line(rules, [&](std::string_view line) {
        size_t tab = line.find('\t');
        if (tab != std::string_view::npos) v.push_back({line.substr(0, tab), line.substr(tab + 1)});
    });
    return v;
}

// Adds the rule compiled to lines (a work text of "romaji TAB kana" lines).
void compile_rule(HTEXT lines, std::string_view roma, std::string_view kana) {
    if (roma.empty() || kana.empty()) return;
    HTEXT r = text_new();
    HTEXT k = text_new();
    if (r && k && ime_put_romaji_key(r, roma.data(), int64_t(roma.size())) &&
        ime_put_kana_key(k, kana.data(), int64_t(kana.size())) && text_len(r) > 0 && text_len(k) > 0) {
        text_addbytes(lines, text_cstr(r), text_len(r));
        text_addbytes(lines, "\t", 1);
        text_addbytes(lines, text_cstr(k), text_len(k));
        text_addbytes(lines, "\n", 1);
    }
    text_free(r);
    text_free(k);
}

bool blank_at(const char* p, const char* e, int* n) {
    if (p < e && (*p == ' ' || *p == '\t')) return *n = 1, true;
    if (e - p >= 2 && uint8_t(p[0]) == 0x81 && uint8_t(p[1]) == 0x40) return *n = 2, true;
    return false;
}
bool equals_at(const char* p, const char* e, int* n) {
    if (p < e && *p == '=') return *n = 1, true;
    if (e - p >= 2 && uint8_t(p[0]) == 0x81 && uint8_t(p[1]) == 0x81) return *n = 2, true;  // ＝
    return false;
}

// One line of rule text: "romaji TAB kana", or pairs "romaji=kana" between blanks.
void compile_line(HTEXT lines, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t tab = line.find('\t');
    if (tab != std::string_view::npos) {
        compile_rule(lines, line.substr(0, tab), line.substr(tab + 1));
        return;
    }
    const char* p = line.data();
    const char* e = p + line.size();
    while (p < e) {
        int n = 0;
        if (blank_at(p, e, &n)) {
            p += n;
            continue;
        }
        const char* ws = p;
        while (p < e && !blank_at(p, e, &n)) p += charlen(p, e);
        // The pair: the first "=" or "＝" of the word.
        for (const char* q = ws; q < p; q += charlen(q, p)) {
            if (equals_at(q, p, &n)) {
                compile_rule(lines, std::string_view(ws, size_t(q - ws)), std::string_view(q + n, size_t(p - q - n)));
                break;
            }
        }
    }
}

HTEXT build_rules() {
    HTEXT list = text_new();
    if (!list) return nullptr;
    HTEXT sys = cfg_sys_record();
    const char* v = sys ? rec_gettext(sys, id_pack("ROMA")) : nullptr;
    std::string value = v ? std::string(v) : std::string();
    text_free(sys);
    HTEXT lines = text_new();
    if (!lines) return list;
    if (!value.empty() && path_has_scheme(value.c_str())) {
        HTEXT f = text_new();
        if (f && text_loadfile(f, value.c_str(), TL_PLAIN | TL_WORK))
            each_line(f, [&](std::string_view line) { compile_line(lines, line); });
        text_free(f);
    } else {
        std::string_view first(value);
        first = first.substr(0, first.find_first_of("\r\n"));
        compile_line(lines, first);
    }
    // Sorted by romaji, descending, so that a longer romaji comes before one it begins with.
    std::vector<RULE> rules = rule_lines(lines);
    std::stable_sort(rules.begin(), rules.end(), [](const RULE& a, const RULE& b) { return a.roma > b.roma; });
    for (const RULE& r : rules) {
        text_addbytes(list, r.roma.data(), int64_t(r.roma.size()));
        text_addbytes(list, "\t", 1);
        text_addbytes(list, r.kana.data(), int64_t(r.kana.size()));
        text_addbytes(list, "\n", 1);
    }
    text_free(lines);
    text_rewind(list);
    return list;
}

bool ascii_eq_nocase(std::string_view a, const char* s) {
    for (size_t i = 0; i < a.size(); i++)
        if (upper(a[i]) != upper(s[i])) return false;
    return true;
}

// Appends the kana of the rule at the list's cursor; returns the length of its romaji.
size_t apply_rule(HTEXT rules, HTEXT out) {
    const char* base = text_cstr(rules);
    const char* p = base ? base + text_getcur(rules) : nullptr;
    const char* tab = p ? std::strchr(p, '\t') : nullptr;
    if (!tab) return 0;
    const char* e = std::strchr(tab, '\n');
    size_t kl = e ? size_t(e - tab - 1) : std::strlen(tab + 1);
    text_addbytes(out, tab + 1, int64_t(kl));
    return size_t(tab - p);
}

bool lone_n(const char* p, const char* end) { return end - p == 1 && (*p == 'n' || *p == 'N'); }

// Voiced forms of the widening.
bool voices(uint8_t b) { return (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE); }
bool semivoices(uint8_t b) { return b >= 0xCA && b <= 0xCE; }
bool half_kana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// The full-width katakana code of entry k of the shared widening table.
uint16_t wide_entry(int k) { return uint16_t(chr_fullwidth_table[2 * k] << 8 | chr_fullwidth_table[2 * k + 1]); }

uint16_t to_hiragana(uint16_t c) {
    if (c < 0x8340 || c > 0x8393) return c;
    unsigned t = c & 0xFF;
    return uint16_t(0x829F + (t < 0x7F ? t - 0x40 : t - 0x41));
}

void put2(HTEXT out, uint16_t c) {
    char b[2] = {char(c >> 8), char(c & 0xFF)};
    text_addbytes(out, b, 2);
}

}  // namespace

// ---- Conversion ----

uint32_t ime_romaji_to_kana(const char* p, const char* end) {
    if (!p || !end || p >= end) return 0;
    int64_t n = end - p;
    char c = upper(p[0]);
    char c2 = n > 1 ? upper(p[1]) : 0;
    char c3 = n > 2 ? upper(p[2]) : 0;
    uint32_t x = imef_field(IMEF_XMASK, IMEF_XSHIFT);
    if (user_setting() != 1 && (x == 1 || x == 2) && c == 'X') return step1(1, x == 1 ? K_N : K_LONG);
    const char orig = c;
    if (imef_field(IMEF_LMASK, IMEF_LSHIFT) != 0 && c == 'L') c = 'R';
    static const uint8_t vowels[] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    if (vowel(c)) return step1(1, vowels[vowel_index(c)]);
    if (c == '-') return step1(1, K_LONG);
    if (c == 'N' && c2 == 'N') return step1(2, K_N);
    // A doubled consonant, judged on the letter as typed (ll stays ｯ when l is read as r).
    if (orig == c2 && std::strchr("BCDFGHJKLMPRSTVWXYZ", orig) && orig) return step1(1, K_TU);
    if ((orig == 'L' && c2 == 'X') || (orig == 'X' && c2 == 'L')) return step1(1, K_TU);
    if ((c == 'L' || c == 'X') && c2 == 'T' && c3 == 'U') return step1(3, K_TU);
    // Hepburn spelling of tsu, and of the small one.
    if ((c == 'L' || c == 'X') && c2 == 'T' && c3 == 'S' && n > 3 && upper(p[3]) == 'U') return step1(4, K_TU);
    if (c == 'T' && c2 == 'S' && c3 == 'U') return step1(3, 0xC2);  // ﾂ
    if (c == 'N') {
        if (!c2) return step1(1, K_N);
        if (!vowel(c2) && c2 != 'Y') return step1(1, K_N);
        if (c2 == 'Y' && c3 && !vowel(c3)) return step1(1, K_N);
    }
    if (c == 'M' && c2 && !vowel(c2) && c2 != 'Y') return step1(1, K_N);
    const ROMAROW* r = c ? row_of(c) : nullptr;
    if (!r) return 0;
    if (vowel(c2)) {
        const char* k = r->kana[vowel_index(c2)];
        return k ? step_str(2, k) : 0;
    }
    if ((c2 == 'Y' || c2 == 'H') && vowel(c3)) {
        const char* k = r->kana[(c2 == 'Y' ? 5 : 10) + vowel_index(c3)];
        return k ? step_str(3, k) : 0;
    }
    return 0;
}

const char* ime_romaji_convert(HTEXT out, const char* p, int64_t len, int pending) {
    if (!p || len <= 0) return p;
    const char* end = p + len;
    uint32_t user = user_setting();
    HTEXT rules = user == 1 || user == 2 ? ime_roma_rules() : nullptr;
    // The user rules and the table take turns, so a word mixing both converts whole.
    for (bool progress = true; progress && p < end;) {
        progress = false;
        if (rules) {
            while (p < end) {
                if (lone_n(p, end)) {
                    if (pending) return p;
                    if (out) text_addbytes(out, "\xDD", 1);
                    return end;
                }
                if (!ime_roma_rule_match(rules, p, end - p)) break;
                HTEXT sink = out ? out : text_new();
                size_t used = apply_rule(rules, sink);
                if (sink != out) text_free(sink);
                if (!used) break;
                p += used;
                progress = true;
            }
        }
        if (user == 2) break;
        while (p < end) {
            if (pending && lone_n(p, end)) return p;
            uint32_t s = ime_romaji_to_kana(p, end);
            if (!s) break;
            if (out) append_step(out, s);
            p += ROMA_STEP_USED(s);
            progress = true;
        }
    }
    return p;
}

HTEXT ime_roma_rules() {
    if (user_setting() == 0) return nullptr;
    if (!g_rules_built) {
        g_rules_built = true;
        g_rules = build_rules();
    }
    return g_rules;
}

int ime_roma_rule_match(HTEXT rules, const char* s, int64_t count) {
    if (!rules || !s || count <= 0) return 0;
    std::vector<RULE> lines = rule_lines(rules);
    const char* base = text_cstr(rules);
    auto pick = [&](bool exact) {
        for (const RULE& r : lines) {
            if (r.roma.empty() || int64_t(r.roma.size()) > count) continue;
            bool eq = exact ? std::memcmp(r.roma.data(), s, r.roma.size()) == 0 : ascii_eq_nocase(r.roma, s);
            if (eq) {
                text_setcur(rules, int64_t(r.roma.data() - base));
                return 1;
            }
        }
        return 0;
    };
    if (cfg_prefs.imef & IMEF_CASE) {
        if (pick(true)) return 1;
        if (user_setting() == 1) return 0;
    }
    return pick(false);
}

void ime_roma_rules_free() {
    text_free(g_rules);
    g_rules = nullptr;
    g_rules_built = false;
    std::memset(g_used, 0, sizeof g_used);
}

// ---- Rule sides ----

int ime_put_romaji_key(HTEXT t, const char* s, int64_t len) {
    if (!t || !s || len <= 0) return 0;
    const char* end = s + len;
    for (const char* p = s; p < end;) {
        int n = charlen(p, end);
        uint32_t c;
        if (n == 1) {
            c = uint8_t(*p);
        } else {
            uint16_t h = n == 2 ? chr_tohalfwidth(p) : 0;
            if (!h || h > 0xFF) {
                trace_bad("\x83\x8D\x81\x5B\x83\x7D\x8E\x9A\x82\xC9\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xC8\x82\xA2"
                          "\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x28",  // ローマ字に指定できない文字があります(
                          s, len);
                return 0;
            }
            c = h;
        }
        if (c >= 'A' && c <= 'Z' && !(cfg_prefs.imef & IMEF_CASE)) c += 32;
        if (c >= 32 && c <= 127) g_used[c - 32] = 1;
        char b = char(c);
        text_addbytes(t, &b, 1);
        p += n;
    }
    return 1;
}

int ime_put_kana_key(HTEXT t, const char* s, int64_t len) {
    if (!t || !s || len <= 0) return 0;
    const char* end = s + len;
    for (const char* p = s; p < end;) {
        int n = charlen(p, end);
        uint32_t c = n == 2 ? uint32_t(uint8_t(p[0]) << 8 | uint8_t(p[1])) : 0;
        bool kana = (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396) || c == 0x815B;
        bool kept = (c >= 0x8152 && c <= 0x8158) || c == 0x82EC || c == 0x82EE || c == 0x82EF || c == 0x8395 || c == 0x8396;
        if (kana && !kept) {
            uint16_t h = chr_tohalfwidth(p);
            if (h) {
                char b[2] = {char(h & 0xFF), char(h >> 8)};
                text_addbytes(t, b, h > 0xFF ? 2 : 1);
                p += n;
                continue;
            }
            trace_bad("\x82\xA9\x82\xC8\x82\xC9\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95\xB6\x8E\x9A"
                      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x28",  // かなに指定できない文字があります(
                      s, len);
        }
        text_addbytes(t, p, n);
        p += n;
    }
    return 1;
}

int ime_roma_char_used(uint32_t code) { return code >= 32 && code <= 127 ? g_used[code - 32] : 0; }

// ---- Widening ----

int64_t ime_widen_kana(HTEXT out, const char* s, int64_t len, uint32_t flags) {
    if (!out || !s || len <= 0) return 0;
    int64_t before = text_len(out);
    text_gotoend(out);
    const bool kata = flags & 1;
    const char* end = s + len;
    for (const char* p = s; p < end;) {
        uint8_t b = uint8_t(*p);
        if (!half_kana(b)) {
            int n = charlen(p, end);
            if (flags & 2) text_addbytes(out, p, n);
            p += n;
            continue;
        }
        uint8_t next = p + 1 < end ? uint8_t(p[1]) : 0;
        uint16_t w;
        int used = 1;
        if (next == K_VOICED && b == 0xB3) {
            put2(out, 0x8394);  // ヴ, also among hiragana
            p += 2;
            continue;
        }
        if (next == K_VOICED && voices(b)) {
            w = wide_entry(b <= 0xC4 ? 64 + (b - 0xB6) : 84 + (b - 0xCA));
            used = 2;
        } else if (next == K_SEMI && semivoices(b)) {
            w = wide_entry(79 + (b - 0xCA));
            used = 2;
        } else {
            w = wide_entry(b - 0xA0);
            if (next == K_VOICED || next == K_SEMI) used = 2;  // a stray mark goes
        }
        put2(out, kata ? w : to_hiragana(w));
        p += used;
    }
    return text_len(out) - before;
}

// ---- Keys and symbols ----

uint32_t ime_key_char(uint32_t key, int shift) {
    struct KEY {
        uint32_t code;
        char plain, shifted;
    };
    static const KEY keys[] = {{186, ':', '*'}, {187, ';', '+'}, {188, ',', '<'}, {189, '-', '='},
                               {190, '.', '>'}, {191, '/', '?'}, {192, '@', '`'}, {219, '[', '{'},
                               {220, '\\', '|'}, {221, ']', '}'}, {222, '^', '~'}, {226, '\\', '_'}};
    for (const KEY& k : keys)
        if (k.code == key) return uint8_t(shift ? k.shifted : k.plain);
    if (key >= 'A' && key <= 'Z') return shift ? key : key + 32;
    if (key >= '0' && key <= '9') return shift ? uint8_t("0!\"#$%&'()"[key - '0']) : key;
    return key;
}

const char* ime_symbol_name(uint32_t code) {
    struct NAME {
        uint32_t codes[4];
        const char* name;
    };
    static const NAME names[] = {
        {{0x22}, "\x93\xF1\x8F\x64\x88\xF8\x97\x70\x95\x84"},  // 二重引用符
        {{0x23, 0x8194}, "\x83\x69\x83\x93\x83\x6F\x81\x5B"},  // ナンバー
        {{0x27}, "\x88\xF8\x97\x70\x95\x84"},  // 引用符
        {{0x2C, 0x8143}, "\x83\x52\x83\x93\x83\x7D"},  // コンマ
        {{0x2D, 0x817C}, "\x83\x7D\x83\x43\x83\x69\x83\x58"},  // マイナス
        {{0x2E, 0x8144}, "\x83\x73\x83\x8A\x83\x49\x83\x68"},  // ピリオド
        {{0x3C, 0x3E, 0x8183, 0x8184}, "\x95\x73\x93\x99\x8D\x86"},  // 不等号
        {{0x5F, 0x8151}, "\x83\x41\x83\x93\x83\x5F\x81\x5B\x83\x89\x83\x43\x83\x93"},  // アンダーライン
        {{0x60}, "\x83\x41\x83\x4E\x83\x54\x83\x93\x20\x83\x4F\x83\x89\x81\x5B\x83\x75"},  // アクサン グラーブ
        {{0xA1, 0x8142}, "\x8B\xE5\x93\x5F"},  // 句点
        {{0xA4, 0x8141}, "\x93\xC7\x93\x5F"},  // 読点
        {{0xB0, 0x815D}, "\x83\x6E\x83\x43\x83\x74\x83\x93"},  // ハイフン
        {{0x815B}, "\x92\xB7\x89\xB9"},  // 長音
        {{0x815C}, "\x83\x5F\x83\x62\x83\x56\x83\x85\x28\x89\xB9\x88\xF8\x29"},  // ダッシュ(音引)
        {{0x8165}, "\x88\xF8\x97\x70\x95\x84\x28\x8E\x6E\x29"},  // 引用符(始)
        {{0x8166}, "\x88\xF8\x97\x70\x95\x84\x28\x8F\x49\x29"},  // 引用符(終)
        {{0x8167}, "\x93\xF1\x8F\x64\x88\xF8\x97\x70\x95\x84\x28\x8E\x6E\x29"},  // 二重引用符(始)
        {{0x8168}, "\x93\xF1\x8F\x64\x88\xF8\x97\x70\x95\x84\x28\x8F\x49\x29"},  // 二重引用符(終)
        {{0x816B, 0x816C}, "\x82\xAB\x82\xC1\x82\xB1\x82\xA4\x8A\x87\x8C\xCA"},  // きっこう括弧
        {{0x816D, 0x816E}, "\x91\xE5\x8A\x87\x8C\xCA"},  // 大括弧
        {{0x8171, 0x8172}, "\x8E\x52\x8A\x87\x8C\xCA"},  // 山括弧
        {{0x8173, 0x8174}, "\x93\xF1\x8F\x64\x8E\x52\x8A\x87\x8C\xCA"},  // 二重山括弧
        {{0x81F2}, "\x83\x56\x83\x83\x81\x5B\x83\x76"},  // シャープ
        {{0x849F}, "\x8C\x72\x90\xFC"},  // 罫線
        {{0x88EA}, "\x8A\xBF\x90\x94\x8E\x9A"},  // 漢数字
    };
    if (!code) return nullptr;
    for (const NAME& n : names)
        for (uint32_t c : n.codes)
            if (c == code) return n.name;
    return nullptr;
}
