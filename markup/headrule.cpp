#include "markup/headrule.h"

#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "frame/progroads.h"
#include "markup/headsrc.h"
#include "markup/linerule.h"
#include "markup/re.h"
#include "text/text.h"
#include "text/textline.h"
#include "markup/heading.h"
#include "ui/window.h"

int headrange_fill(HEADRANGE* r, int64_t start, int64_t len, uint8_t kind) {
    if (r) {
        *r = HEADRANGE{};
        r->start = start;
        r->len = len;
        r->kind = kind;
    }
    return 1;
}

int64_t headrule_charlen(const char* p, int64_t i, int64_t n) {
    if (!(chr_class[static_cast<unsigned char>(p[i])] & (CHR_SJISLEAD | CHR_EXLEAD))) return 1;
    int64_t k = code_charlen(p + i);
    if (k < 1) k = 1;
    return i + k > n ? n - i : k;
}

// Characters of [p, p + n), a tab counting as one.
int64_t headrule_chars(const char* p, int64_t n) {
    int64_t c = 0;
    for (int64_t i = 0; i < n; i += headrule_charlen(p, i, n)) c++;
    return c;
}

namespace {

constexpr uint32_t kFunc = 307659;
// A regex rule looks only at lines shorter than this.
constexpr int64_t kRegexLine = 512;

struct Named {
    const char* name;
    uint16_t flags;
};
// The recogniser names as the factory text types write them, byte for byte.
const Named kNamed[] = {
    {"C\x8A\xD6\x90\x94\x92\xE8\x8B\x60", HR_C},                             // C関数定義
    {"ObjC\x8A\xD6\x90\x94\x92\xE8\x8B\x60", HR_C | HR_OBJC},                // ObjC関数定義
    {"SwiftFunc", HR_SWIFT},
    {"C#\x83\x4E\x83\x89\x83\x58", HR_CSCLASS},                              // C#クラス
    {"C#\x83\x81\x83\x83" "b\x83\x68", HR_C | HR_CSMETHOD},                  // C#メャbド
    {"PHP\x83\x4E\x83\x89\x83\x58", HR_PHPCLASS},                            // PHPクラス
    {"PHP\x8A\xD6\x90\x94\x92\xE8\x8B\x60", HR_PHPFUNC},                     // PHP関数定義
    {"JS\x8A\xD6\x90\x94\x92\xE8\x8B\x60", HR_JS},                           // JS関数定義
    {"Java\x83\x4E\x83\x89\x83\x58", HR_JAVACLASS},                          // Javaクラス
    {"Java\x8A\xD6\x90\x94\x92\xE8\x8B\x60", HR_JAVAFUNC},                   // Java関数定義
    {"\x83\x56\x83\x69\x83\x8A\x83\x49", HR_SCENARIO},                       // シナリオ
    {"msghdr", HR_MSGHDR},
};

// %sが見つからないか、引数の個数が違います。
const char kMacroMissing[] =
    "%s\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE7\x82\xC8\x82\xA2\x82\xA9\x81\x41\x88\xF8\x90\x94\x82\xCC\x8C\xC2"
    "\x90\x94\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\x81\x42\n";

// How a program function that ran to its return ends.
constexpr int kReturned = 2;


bool blank(unsigned char c) { return c == ' ' || c == '\t'; }


void compile_one(HEADRULE* h, const char* s) {
    h->len = strlen(s);
    h->text = strdup(s);
    if (!h->text) {
        h->len = 0;
        return;
    }
    if (strstr(s, "@\\\\")) {
        h->sort = HRS_MACRO;
        bool quiet = s[0] == '/';
        PCMODULE* m = nullptr;
        uint32_t off = prog_roads.find_command ? prog_roads.find_command(quiet ? s + 1 : s, &m, 1) : 0;
        if (off && m) {
            h->module = m;
            h->function = off;
        } else if (!quiet) {
            win_trace(kMacroMissing, s);
        }
        return;
    }
    if (s[0] == '^') {
        for (const Named& n : kNamed)
            if (strcmp(s + 1, n.name) == 0) {
                h->sort = HRS_NAMED;
                h->flags = n.flags;
                return;
            }
        h->sort = HRS_REGEX;
        h->regex = re_new(s, 0, 0, 0);
        return;
    }
    h->sort = HRS_LITERAL;
    switch (s[h->len - 1]) {
    case '(': h->closing = ')'; break;
    case '<': h->closing = '>'; break;
    case '[': h->closing = ']'; break;
    case '{': h->closing = '}'; break;
    default: break;
    }
}

// "-", "(", the return type and ")", then the selector.
int objc_method(const char* p, int64_t n, HEADRANGE* r) {
    int64_t i = 0;
    while (i < n && blank(p[i])) i++;
    if (i >= n || p[i] != '-') return 0;
    for (i++; i < n && blank(p[i]);) i++;
    if (i >= n || p[i] != '(') return 0;
    const void* close = memchr(p + i, ')', size_t(n - i));
    if (!close) return 0;
    i = static_cast<const char*>(close) - p + 1;
    while (i < n && blank(p[i])) i++;
    if (const void* colon = memchr(p + i, ':', size_t(n - i))) {
        int64_t e = static_cast<const char*>(colon) - p;
        while (e > i && blank(p[e - 1])) e--;
        return headrange_fill(r, i, e - i, 6);
    }
    if (i >= n || !(chr_class[uint8_t(p[i])] & CHR_ALPHA)) return 0;
    int64_t e = i;
    while (e < n && (chr_class[uint8_t(p[e])] & CHR_ALNUM)) e++;
    return headrange_fill(r, i, e - i, 6);
}

// "func", the name, "(".
int swift_func(const char* p, int64_t n, HEADRANGE* r) {
    int64_t i = 0;
    while (i < n && blank(p[i])) i++;
    int64_t e = i;
    while (e < n && (chr_class[uint8_t(p[e])] & CHR_IDENT)) e++;
    if (e - i != 4) return 0;
    char w[5] = {p[i], p[i + 1], p[i + 2], p[i + 3], 0};
    if (id_pack(w) != kFunc) return 0;
    for (i = e; i < n && blank(p[i]);) i++;
    const void* paren = i < n ? memchr(p + i, '(', size_t(n - i)) : nullptr;
    if (!paren) return 0;
    e = static_cast<const char*>(paren) - p;
    while (e > i && blank(p[e - 1])) e--;
    return headrange_fill(r, i, e - i, 6);
}

int marker(const char* p, int64_t n, HEADRANGE* r) {
    char head[8] = {};
    memcpy(head, p, size_t(n < 7 ? n : 7));
    int k = rec_ismarker(head);
    return k > 0 ? headrange_fill(r, 0, k, 7) : 0;
}

int named(const HEADRULE& h, HTEXT t, int64_t phys, const char* p, int64_t n, HEADRANGE* r) {
    uint16_t f = h.flags;
    if (f & HR_C) {
        if (outline_c_heading(t, phys, r, 0)) return 1;
        if ((f & HR_OBJC) && objc_method(p, n, r)) return 1;
    }
    if ((f & HR_SWIFT) && swift_func(p, n, r)) return 1;
    if ((f & HR_CSCLASS) && outline_keyword_heading(t, phys, r, 2)) return 1;
    if ((f & HR_PHPFUNC) ? outline_keyword_heading(t, phys, r, 0) : (f & HR_PHPCLASS) && outline_keyword_heading(t, phys, r, 1)) return 1;
    if ((f & HR_JS) && outline_js_heading(t, phys, r)) return 1;
    if ((f & HR_JAVACLASS) && outline_java_class(t, phys, r)) return 1;
    if ((f & HR_JAVAFUNC) && outline_c_heading(t, phys, r, 1)) return 1;
    uint8_t mark[2] = {};
    if ((f & HR_SCENARIO) && outline_scenario_mark(t, phys, mark)) return headrange_fill(r, mark[0] + 2, n - mark[0] - 2, mark[1]);
    if ((f & HR_MSGHDR) && marker(p, n, r)) return 1;
    return 0;
}

int macro(const HEADRULE& h, HTEXT t, const char* p, int64_t n, HEADRANGE* r) {
    HEADRANGE out{};
    uint64_t result = 0;
    if (!prog_roads.call3) return 0;
    int st = prog_roads.call3(h.module, h.function, uint64_t(uintptr_t(t)), uint64_t(uintptr_t(p)), uint64_t(uintptr_t(&out)), &result);
    if (st != kReturned || !result) return 0;
    // The function writes the range itself: keep it inside the line.
    uint64_t s = uint64_t(out.start), l = uint64_t(out.len);
    if (s > uint64_t(n)) s = uint64_t(n);
    if (l > uint64_t(n) - s) l = uint64_t(n) - s;
    out.start = int64_t(s);
    out.len = int64_t(l);
    if (r) *r = out;
    return 1;
}

void free_rules(HTEXT t) {
    if (auto* rules = static_cast<HEADRULE*>(t->headpat)) {
        for (int k = 0; k < 6; k++) {
            re_free(rules[k].regex);
            free(rules[k].text);
        }
        free(rules);
        t->headpat = nullptr;
    }
}

}  // namespace

int outline_compile_rules(HTEXT t) {
    if (!t) return 0;
    TextLocked lock(t);
    if (t->headpatok) return t->headpat != nullptr;
    free_rules(t);  // a reload clears headpatok alone
    auto* rules = static_cast<HEADRULE*>(calloc(6, sizeof(HEADRULE)));
    for (uint32_t k = 0; rules && k < 6; k++) {
        // The type as assigned by the caller: assigning one here would free the style the
        // caller may be scanning with.
        char* s = t->texttype ? rec_getdup(t->texttype, HEADRULE_KEY1 + k) : nullptr;
        if (s && *s) compile_one(&rules[k], s);
        free(s);
    }
    // Whatever was built stays until the type changes; a failed array is not retried.
    t->headpat = rules;
    t->headpatok = 1;
    return rules != nullptr;
}

void outline_free_patterns(HTEXT t) {
    if (!t) return;
    TextLocked lock(t);
    free_rules(t);
    outline_free_line_rules(t);
    t->headpatok = 0;
    t->headpatmode = 0;
}

const HEADRULE* outline_head_rules(HTEXT t) {
    if (!t) return nullptr;
    TextLocked lock(t);
    if (!t->headpatok) outline_compile_rules(t);
    return static_cast<const HEADRULE*>(t->headpat);
}

int outline_rule_level(HTEXT t, int64_t phys, HEADRANGE* r) {
    if (!t || !t->buf || phys < 0) return 0;
    TextLocked lock(t);
    const HEADRULE* rules = outline_head_rules(t);
    const char* p = text_physptr(t, phys);
    int64_t e = p ? text_lineend(t, phys) : -1;
    if (!rules || e < phys) return 0;
    const int64_t n = e - phys;
    int64_t tabs = 0;
    while (tabs < n && p[tabs] == '\t') tabs++;

    int chosen = -1;
    int64_t chosenend = 0;  // the chosen literal's end in characters, tabs included
    for (int k = 0; k < 6; k++) {
        const HEADRULE& h = rules[k];
        if (!h.text || !h.len) continue;
        switch (h.sort) {
        case HRS_MACRO:
            if (h.module && macro(h, t, p, n, r)) return k + 1;
            if (t->headpat != rules) return 0;  // the function changed the text's type
            break;
        case HRS_REGEX:
            if (h.regex && n < kRegexLine) {
                int64_t mlen = 0;
                if (re_search(h.regex, p, n, 0, &mlen)) {
                    int64_t tl = 0;
                    const char* tag = re_tag_count(h.regex) > 0 ? re_get_tag(h.regex, 0, &tl, 1) : nullptr;
                    if (tag) headrange_fill(r, tag - p, tl, 4);
                    else headrange_fill(r, 0, n, 3);
                    return k + 1;
                }
            }
            break;
        case HRS_NAMED:
            if (named(h, t, phys, p, n, r)) return k + 1;
            break;
        default:
            if (uint64_t(n - tabs) >= h.len && memcmp(p + tabs, h.text, h.len) == 0) {
                int64_t c = headrule_chars(h.text, int64_t(h.len));
                if (chosen < 0 || c > chosenend) {
                    chosen = k;
                    chosenend = tabs + c;
                }
            }
            break;
        }
    }
    if (chosen < 0) return 0;
    const HEADRULE& h = rules[chosen];
    int64_t s = tabs + int64_t(h.len), end = n;
    if (h.closing)
        for (int64_t i = s; i < n; i += headrule_charlen(p, i, n))
            if (uint8_t(p[i]) == h.closing) {
                end = i;
                break;
            }
    headrange_fill(r, s, end - s, 1);
    return chosen + 1;
}

const char* outline_headrule_form(HTEXT t, int n) {
    if (!t || n < 0 || n > 5 || !t->headpatok || !t->headpat) return nullptr;
    return static_cast<const HEADRULE*>(t->headpat)[n].text;
}
