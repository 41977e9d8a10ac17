#include "markup/linerule.h"

#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/headrule.h"
#include "markup/re.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "markup/mdroads.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kTalk = 934859, kTalk2 = 33654953;
constexpr uint32_t kFenceRule1 = 604, kFenceRule6 = 609;
// A regex rule looks only at lines up to this length.
constexpr int64_t kRegexLine = 4095;
constexpr uint8_t kKindJText = 21;


void set(HEADMATCH* m, uint64_t start, uint64_t len, uint8_t kind, uint8_t form = 0) {
    if (m) *m = HEADMATCH{start, len, kind, form};
}

// The packed word after the back quote; 0 unless the rule is exactly "`" and one word.
uint32_t quoted_word(const char* s) {
    size_t n = strlen(s + 1);
    if (n < 1 || n > 6) return 0;
    for (size_t i = 1; i <= n; i++)
        if (!(chr_class[static_cast<unsigned char>(s[i])] & CHR_ALNUM)) return 0;
    return id_pack(s + 1);
}

void compile_one(LINERULE* r, const char* s) {
    r->len = strlen(s);
    r->text = strdup(s);
    if (!r->text) {
        r->len = 0;
        return;
    }
    if (s[0] == '^') {
        r->regex = re_new(s, 0, 0, 0);
    } else if (s[0] == '(' && r->len > 1 && s[r->len - 1] == ')') {
        r->regex = re_new(s, 0, 0, 0);
        r->flags = LR_WHOLE;
    } else if (s[0] == '`') {
        uint32_t id = quoted_word(s);
        if (id == kTalk) r->flags = LR_TALK;
        else if (id == kTalk2) r->flags = LR_TALK2;
    }
}

bool menu_like(HVIEW v) {
    return uint32_t(v->kind) == VIEWKIND_PROPLIST || uint32_t(v->kind) == VIEWKIND_MENU || uint32_t(v->kind) == VIEWKIND_MENUBAR ||
           v->role == 13 || v->role == 46;
}

}  // namespace

int outline_compile_line_rules(HTEXT t) {
    if (!t) return LRS_NONE;
    TextLocked lock(t);
    outline_free_line_rules(t);
    t->linerules = LRS_NONE;
    auto* rules = static_cast<LINERULE*>(calloc(6, sizeof(LINERULE)));
    if (!rules) return LRS_NONE;
    for (uint32_t k = 0; k < 6; k++) {
        // The type as it stands: assigning one here would free the style a caller may hold.
        char* s = t->texttype ? rec_getdup(t->texttype, LINERULE_KEY1 + k) : nullptr;
        if (s && *s) {
            compile_one(&rules[k], s);
            if (rules[k].text) t->linerules = LRS_COMPILED;
        }
        free(s);
    }
    if (t->linerules == LRS_COMPILED) t->headpat2 = rules;
    else free(rules);
    return t->linerules;
}

void outline_free_line_rules(HTEXT t) {
    if (!t) return;
    TextLocked lock(t);
    if (auto* rules = static_cast<LINERULE*>(t->headpat2)) {
        for (int k = 0; k < 6; k++) {
            re_free(rules[k].regex);
            free(rules[k].text);
        }
        free(rules);
        t->headpat2 = nullptr;
    }
    t->linerules = LRS_UNSEEN;
}

int outline_line_rules_ready(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    TextLocked lock(t);
    if (t->linerules == LRS_UNSEEN) {
        uint8_t k = t->dockind;
        if (t->typemode == 2 || k == 3 || k == 4 || k == 100 || k == 101 || menu_like(v)) {
            t->linerules = LRS_NONE;
            return 0;
        }
        if (!t->style) style_text_type(t);  // a text with a compiled style keeps what it has
        outline_compile_line_rules(t);
    }
    // The state belongs to the text; a menu shown on a text with rules still has none.
    if (menu_like(v)) return 0;
    return t->linerules == LRS_COMPILED || t->dockind == kKindJText;
}

uint32_t outline_fence_rule(HTEXT t, int64_t phys, HEADMATCH* m) {
    set(m, 0, 0, 0);
    if (!t || !t->buf || phys < 0) return 0;
    TextLocked lock(t);
    if (!t->linetab) text_linetabinit(t);
    int64_t n = text_linenumof(t, text_logpos(t, phys));
    const LINEREC* r = n > 0 ? text_linerec(t, n, 1) : nullptr;
    if (!r || (r->fence & LINEREC_FENCE)) return 0;
    if (!t->linetab || !(t->linetab->lineflags[2] & TLF2_HASFENCES)) return 0;
    for (int64_t k = n - 1; k >= 1; k--) {
        const LINEREC* e = text_linerec(t, k, 0);
        if (!e) break;
        if (!(e->fence & LINEREC_FENCE)) continue;
        uint32_t kind = text_road_or(0u, md_roads.fence_kind, t, e);
        if (kind >= kFenceRule1 && kind <= kFenceRule6) {
            int64_t end = text_lineend(t, phys);
            set(m, 0, uint64_t(end > phys ? end - phys : 0), 3);
            return kind - kFenceRule1 + 1;
        }
        return kind;
    }
    return 0;
}

int outline_view_heading(HVIEW v, int64_t phys, HEADMATCH* m) {
    set(m, 0, 0, 0);
    if (!v || !v->text || !v->text->buf || phys < 0) return 0;
    HTEXT t = v->text;
    TextLocked lock(t);
    if (!outline_line_rules_ready(v)) return 0;
    if (t->dockind == kKindJText) {
        // Only a rule number leaves here: other block kinds are no style of the type.
        uint32_t k = outline_fence_rule(t, phys, m);
        if (k >= 1 && k <= 6) return int(k);
        set(m, 0, 0, 0);
    }
    const auto* rules = static_cast<const LINERULE*>(t->headpat2);
    if (t->linerules != LRS_COMPILED || !rules) return 0;
    const char* p = text_physptr(t, phys);
    int64_t e = p ? text_lineend(t, phys) : -1;
    if (e < phys) return 0;
    const int64_t n = e - phys;
    int64_t tabs = 0;
    while (tabs < n && p[tabs] == '\t') tabs++;

    int chosen = -1;
    int64_t chosenend = 0;  // in characters, tabs included
    for (int k = 0; k < 6; k++) {
        const LINERULE& r = rules[k];
        if (!r.text || !r.len) continue;
        if (r.regex) {
            int64_t mlen = 0;
            if (n > kRegexLine || !re_search(r.regex, p, n, 0, &mlen)) continue;
            if (!(r.flags & LR_WHOLE)) {
                int64_t tl = 0;
                const char* tag = re_tag_count(r.regex) > 0 ? re_get_tag(r.regex, 0, &tl, 1) : nullptr;
                if (tag) set(m, uint64_t(tag - p), uint64_t(tl), 4);
                else set(m, 0, uint64_t(n), 3);
            }
            return k + 1;
        }
        if (r.flags & (LR_TALK | LR_TALK2)) {
            HEADMATCH form{0, 0, 0, uint8_t(r.flags & LR_TALK ? 1 : 2)};
            const char* end = nullptr;
            const char* open = style_dialogue_split(v, p, &end, &form);
            if (!open || open < p || open > p + n) continue;
            set(m, 0, uint64_t(open - p), 4, form.form);
            return k + 1;
        }
        if (r.text[0] == '^' || (r.flags & LR_WHOLE)) continue;  // an expression that did not compile
        if (uint64_t(n - tabs) >= r.len && memcmp(p + tabs, r.text, r.len) == 0) {
            int64_t c = headrule_chars(r.text, int64_t(r.len));
            if (chosen < 0 || c > chosenend) {
                chosen = k;
                chosenend = tabs + c;
            }
        }
    }
    if (chosen < 0) return 0;
    uint64_t s = uint64_t(tabs) + rules[chosen].len;
    set(m, s, uint64_t(n) - s, 1);
    return chosen + 1;
}
