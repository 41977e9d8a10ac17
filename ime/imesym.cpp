#include "ime/imesym.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/zenkaku.h"
#include "ime/comp.h"
#include "ime/imecmd.h"
#include "ime/imedic.h"
#include "ime/imepool.h"
#include "ime/qinroads.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

struct Family {
    const char* typed;  // the characters that give the family
    const char* family;
};

// Internal-code strings: every character of a family becomes one candidate line.
const Family kFamilies[] = {
    {",\xA4\x81\x41\x81\x43", "\x81\x41\x81\x43\xA4,"},                                  // 、，､,
    {".\xA1\x81\x42\x81\x44", "\x81\x42\x81\x44\xA1."},                                  // 。．｡.
    {"/\xA5\x81\x45\x81\x5E", "\x81\x45\x81\x5E\xA5/"},                                  // ・／･/
    {"[{\x81\x6B\x81\x6D\x81\x6F\x81\x75\x81\x77\x81\x79",                               // [{〔［｛「『【
     "\x81\x75\x81\x77\x81\x79\x81\x6B\x81\x6D\x81\x6F\xA2[{"},                          // 「『【〔［｛｢[{
    {"]}\x81\x6C\x81\x6E\x81\x70\x81\x76\x81\x78\x81\x7A",                               // ]}〕］｝」』】
     "\x81\x76\x81\x78\x81\x7A\x81\x6C\x81\x6E\x81\x70\xA3]}"},                          // 」』】〕］｝｣]}
    {"<\x81\x71\x81\x73\x81\x83\x81\x85", "\x81\x83\x81\x71\x81\x73\x81\x85<"},          // ＜〈《≦<
    {">\x81\x72\x81\x74\x81\x84\x81\x86", "\x81\x84\x81\x72\x81\x74\x81\x86>"},          // ＞〉》≧>
    {"\"\x81\x67\x81\x68", "\"\x81\x67\x81\x68"},                                        // " “ ”
    {"'`\x81\x65\x81\x66", "'`\x81\x65\x81\x66"},                                        // ' ` ‘ ’
    {"#\x81\x94\x81\xF2", "#\x81\x94\x81\xF2"},                                          // #＃♯
    {"_\x81\x51", "_\x81\x51"},                                                          // _＿
    {"-\xB0\x81\x5B\x81\x5C\x81\x5D\x81\x7C\x84\x9F", "\x81\x5B\x81\x81|\x84\x9F-\xB0\x81\x5D"},  // ー＝|─-ｰ‐
};

// Opening brackets at even places, each followed by its partner.
const char kPairs[] =
    "\x81\x69\x81\x6A\x81\x75\x81\x76\x81\x77\x81\x78\x81\x79\x81\x7A\x81\x6B\x81\x6C"  // （）「」『』【】〔〕
    "\x81\x6D\x81\x6E\x81\x6F\x81\x70\x81\x71\x81\x72\x81\x73\x81\x74\x81\x83\x81\x84"  // ［］｛｝〈〉《》＜＞
    "\x81\x67\x81\x68\x81\x65\x81\x66"                                                  // “”‘’
    "[ ] { } ( ) < > ";

constexpr uint32_t kOpenSingle = 0x8165;  // ‘
constexpr uint32_t kOpenDouble = 0x8167;  // “
constexpr uint32_t kBraceWide = 0x816F;   // ｛

uint32_t pair_code(int i) {
    const auto* p = reinterpret_cast<const uint8_t*>(kPairs) + 2 * i;
    return p[0] >= 0x80 ? uint32_t(p[0]) << 8 | p[1] : p[0];
}
constexpr int kNumPairs = int(sizeof kPairs - 1) / 2;

// Place of the code in the pair list, -1 when absent.
int pair_index(uint32_t code) {
    if (!code || code == ' ') return -1;
    for (int i = 0; i < kNumPairs; i++)
        if (pair_code(i) == code) return i;
    return -1;
}

// The characters of an internal-code string.
std::vector<uint32_t> codes_of(const char* s) {
    std::vector<uint32_t> v;
    for (const char* p = s; *p;) {
        int n = text_chrlen(p);
        if (n <= 0) n = 1;
        v.push_back(n == 2 ? uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]) : uint8_t(p[0]));
        p += n;
    }
    return v;
}

bool in_string(const char* s, uint32_t code) {
    for (uint32_t c : codes_of(s))
        if (c == code) return true;
    return false;
}

std::string bytes_of(uint32_t code) {
    std::string s;
    if (code > 0xFF) s += char(code >> 8);
    s += char(code & 0xFF);
    return s;
}

bool is_single_quote(uint32_t c) { return c == '\'' || c == 0x8165 || c == 0x8166; }
bool is_double_quote(uint32_t c) { return c == '"' || c == 0x8167 || c == 0x8168; }

// The family string of the character, empty when it has none.
std::string family_of(uint32_t code) {
    for (const Family& f : kFamilies)
        if (in_string(f.typed, code)) return f.family;
    if (code < 32) return {};
    if (code < 128) {
        int32_t z = chr_to_zenkaku(uint8_t(code), 0);
        return z > 0 ? bytes_of(uint32_t(z)) + char(code) : std::string(1, char(code));
    }
    if (code < 256) return {};
    std::string ch = bytes_of(code);
    uint16_t h = chr_tohalfwidth(ch.c_str());
    if (!(h & 0xFF)) return {};
    std::string half(1, char(h & 0xFF));
    if (h >> 8) half += char(h >> 8);
    return ch + half;
}

// The preferred closing partner from the brackets before the scan end on its line.
uint32_t preferred_partner(HTEXT t, uint32_t ch) {
    int at = pair_index(ch);
    bool closing = at >= 0 && (at & 1);
    if (!t || !t->view || !(closing || is_single_quote(ch) || is_double_quote(ch))) return 0;
    HVIEW v = t->view;
    int64_t caret = caret_offset(v);
    if (caret < 0) caret = text_getcur(t);
    int64_t end = caret;
    uint32_t p = 0;
    bool converting = v->imemode && v->imestate == 1 && v->imestage;
    if (!converting) {
        if (v->imecompstart >= 0) end = v->imecompstart;
        p = is_single_quote(ch) ? kOpenSingle : is_double_quote(ch) ? kOpenDouble : 0;
    }
    if (end < 0) return p;
    int64_t from = text_bol(t, end);
    if (from < 0 || from > end) return p;
    std::string line = text_range_string(t, from, end);
    for (uint32_t c : codes_of(line.c_str())) {
        int i = pair_index(c);
        if (i < 0) continue;
        if (!(i & 1))
            p = pair_code(i + 1);
        else if (is_single_quote(ch))
            p = kOpenSingle;
        else if (is_double_quote(ch))
            p = kOpenDouble;
    }
    return p;
}

void sort_by_hit(HTEXT list) { text_sort(list, 0, -1, SORT_NUM | SORT_DESC, id_pack("hit"), 0); }

// The line start of the list's current line and the line's bytes without its break.
int64_t current_line(HTEXT list, std::string* line) {
    int64_t bol = text_bol(list, text_getcur(list));
    if (bol < 0) return -1;
    int64_t eol = text_eolpos(list, bol);
    if (eol < bol) eol = bol;
    *line = text_range_string(list, bol, eol);
    return bol;
}

// Offset of the value of the "hit:" word in the tag area of the line, -1 when absent.
int64_t hit_value_at(const std::string& line) {
    const char* v = str_tagfield(line.c_str(), id_pack("hit"), STRF_WORDS);
    return v ? v - line.c_str() : -1;
}

}  // namespace

void ana_list_chars(HTEXT list, const char* s) {
    if (!list || !s) return;
    text_gotoend(list);
    for (uint32_t c : codes_of(s)) {
        std::string line = "\t" + bytes_of(c) + "\n";
        text_addbytes(list, line.data(), int64_t(line.size()));
    }
}

int ime_get_hit(HTEXT list) {
    if (!list) return 0;
    std::string line;
    if (current_line(list, &line) < 0) return 0;
    return int(ime_qin_tag(line.c_str(), id_pack("hit")));
}

void ime_set_hit(HTEXT list, int value, int inc) {
    if (!list || value < 0) return;
    if (inc) {
        std::string line;
        if (current_line(list, &line) < 0) return;
        if (hit_value_at(line) >= 0) {
            value = ime_get_hit(list) + 1;
            if (value > 99) return;
        }
    }
    text_road(qin_roads.set_tag_int, list, id_pack("hit"), value);
}

HTEXT ime_symbol_candidates(HTEXT t, const char* ch, int nocount) {
    if (!ch || !*ch) return nullptr;
    uint32_t code = text_chrcode(ch);
    if (!code) code = uint8_t(*ch);
    std::string fam = family_of(code);
    if (fam.empty()) return nullptr;
    std::vector<uint32_t> cands = codes_of(fam.c_str());

    uint32_t pref = preferred_partner(t, code);
    if (!nocount && !pref && code == '{') pref = kBraceWide;
    bool used = false;
    HTEXT list = ime_new_listtext();
    if (!list) return nullptr;
    for (uint32_t e : cands) {
        int hit = 0;
        if (pref && e == pref) {
            hit = 200;
            used = true;
        } else if (nocount) {
            hit = ime_symbol_count(t, e);
        } else if (code == ',' || code == '.') {
            hit = ime_symbol_count(t, e) + (e > 0xFF ? 100 : 0);
        }
        std::string line = (hit ? "hit:" + std::to_string(hit) + " " : std::string()) + "\t" + bytes_of(e) + "\n";
        text_gotoend(list);
        text_addbytes(list, line.data(), int64_t(line.size()));
    }
    sort_by_hit(list);

    // A brace typed for the composition: the second candidate goes first.
    HVIEW v = t ? t->view : nullptr;
    int64_t cs = 0, cl = 0;
    if (!used && v && v->imemode && ime_view_composition(v, &cs, &cl) && cl > 0 && ime_typed && text_len(ime_typed) > 0 &&
        (text_cstr(ime_typed)[0] == '{' || text_cstr(ime_typed)[0] == '}') && cands.size() > 1) {
        text_rewind(list);
        int f = ime_get_hit(list);
        text_setcur(list, text_nextlinelog(list, 0));
        int h = ime_get_hit(list);
        ime_set_hit(list, h < f ? f : h + 1, 0);
        text_rewind(list);
        ime_set_hit(list, h, 0);
        sort_by_hit(list);
    }
    text_rewind(list);
    return list;
}
