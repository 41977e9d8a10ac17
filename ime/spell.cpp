#include "ime/spell.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {


// The object's private record.
struct SPELLOBJ {
    SPELLDIC* builtin;  // built at the first check or proposal
    SPELLDIC* user;     // of the user word list
    HTEXT ignore;       // one reference, or null
    char* last;         // the word of the last check
    int32_t changed;    // the user list grew: its index is rebuilt at the next use
};
static_assert(sizeof(SPELLOBJ) == 40);

SPELLOBJ* obj_of(HTEXT t) { return t && t->proc == spell_on_message ? static_cast<SPELLOBJ*>(t->procdata) : nullptr; }

bool is_eol(char c) { return c == '\r' || c == '\n'; }

// The first field of a text's current line or of a string.
std::string first_field(const void* x) {
    if (!x) return {};
    int64_t n = 0;
    const char* s = text_line(x, &n);
    if (!s) return {};
    int64_t k = 0;
    while (k < n && s[k] != '\t' && !is_eol(s[k]) && s[k]) k++;
    return std::string(s, size_t(k));
}

// An index still matches its list while the list's bytes stand where they stood.
bool index_current(const SPELLDIC* d) {
    if (!d || !d->list) return false;
    HTEXT l = d->list;
    if (!d->len) return text_len(l) == 0;
    return l->buf && l->buf + text_rangestart(l) == d->base && text_len(l) == d->len &&
           l->gapstart >= uint64_t(d->len) + text_rangestart(l);
}

void rebuild(SPELLDIC*& d) {
    if (!d) return;
    HTEXT list = text_addref(d->list);
    spelldic_free(d);
    d = spelldic_build(list);
    text_free(list);
}

// The built-in index the first time; the user index again when its list grew or moved.
void spell_ensure(SPELLOBJ* o) {
    if (!o->builtin) {
        HTEXT list = text_new();
        if (list) {
            text_load(list, kSpellList);
            o->builtin = spelldic_build(list);
            text_free(list);
        }
    } else if (!index_current(o->builtin)) {
        rebuild(o->builtin);
    }
    if (o->user && (o->changed || !index_current(o->user))) {
        o->changed = 0;
        rebuild(o->user);
    }
}

bool lower(uint8_t c) { return c >= 'a' && c <= 'z'; }
bool upper(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The list's lines: start and length up to the line end.
template <class F>
void each_line(const char* s, int64_t n, F&& f) {
    for (int64_t at = 0; at < n;) {
        int64_t e = at;
        while (e < n && !is_eol(s[e])) e++;
        if (!f(at, e - at)) return;
        at = e;
        if (at < n && s[at] == '\r') at++;
        if (at < n && s[at] == '\n') at++;
    }
}

// Adds the word before the first line of the user list that sorts after it.
int add_sorted(HTEXT list, const std::string& w) {
    const char* s = text_cstr(list);
    const int64_t n = text_len(list);
    const uint8_t d = uint8_t(w[0]), e = uint8_t(w[1]);
    int64_t at = -1;
    bool found_d = false;
    each_line(s, n, [&](int64_t a, int64_t len) {
        const uint8_t c0 = len ? uint8_t(s[a]) : 0, c1 = len > 1 ? uint8_t(s[a + 1]) : 0;
        if (!found_d) {
            if (c0 == d) {
                found_d = true;
            } else if (c0 > d) {
                at = a;
                return false;
            } else {
                return true;
            }
        }
        if (c0 != d) {
            at = a;
            return false;
        }
        if (c1 < e) return true;
        // The same first letter with a second one not below the word's: the byte order decides.
        const size_t m = std::min(size_t(len), w.size());
        int c = memcmp(s + a, w.data(), m);
        if (c < 0 || (c == 0 && size_t(len) <= w.size())) return true;
        at = a;
        return false;
    });
    if (at < 0) {
        text_gotoend(list);
        if (n && !is_eol(s[n - 1])) text_addnl(list);
    } else {
        text_setcur(list, at);
    }
    text_addbytes(list, w.data(), int64_t(w.size()));
    text_addnl(list);
    return 1;
}

intptr_t on_query(HTEXT obj, SPELLOBJ* o, uint32_t id, intptr_t arg) {
    const void* a = reinterpret_cast<const void*>(arg);
    switch (id) {
    case SPELL_CHECK: {
        std::string w = first_field(a);
        free(o->last);
        o->last = w.empty() ? nullptr : strdup(w.c_str());
        if (w.empty()) return 0;
        if (o->ignore && text_has_line(o->ignore, w.c_str())) return 1;
        return spell_lookup(obj, w.data(), int64_t(w.size())) ? 1 : 0;
    }
    case SPELL_SUGGEST: {
        HTEXT out = arg && text_ishandle(a) ? reinterpret_cast<HTEXT>(arg) : nullptr;
        if (!out || !o->last) return 0;
        HTEXT r = spell_suggest(obj, o->last, int64_t(strlen(o->last)));
        text_clear(out);
        if (r) text_addtext(out, r);
        text_free(r);
        text_rewind(out);
        return 1;
    }
    case SPELL_ADD: {
        std::string w = first_field(a);
        if (!o->user || w.size() < 3 || text_has_line(o->user->list, w.c_str())) return 0;
        add_sorted(o->user->list, w);
        o->changed = 1;
        return 1;
    }
    case SPELL_IGNORE: {
        std::string w = first_field(a);
        if (!o->ignore) return 0;
        if (w.empty() || text_has_line(o->ignore, w.c_str())) return 1;
        text_rewind(o->ignore);
        text_addbytes(o->ignore, w.data(), int64_t(w.size()));
        text_addnl(o->ignore);
        return 1;
    }
    default: return -1;
    }
}

}  // namespace

int spell_index(uint8_t c) {
    if (upper(c)) return c - 'A' + 1;
    if (lower(c)) return c - 'a' + 33;
    if (c == '\'') return 59;
    if (c == '-') return 60;
    return 0;
}

SPELLDIC* spelldic_build(HTEXT list) {
    if (!list) return nullptr;
    auto* d = static_cast<SPELLDIC*>(calloc(1, sizeof(SPELLDIC)));
    HTEXT ent = text_new();
    if (!d || !ent) {
        free(d);
        text_free(ent);
        return nullptr;
    }
    d->list = text_addref(list);
    d->entries = ent;
    const char* s = text_cstr(list);
    const int64_t n = text_len(list);
    d->base = s;
    d->len = n;
    text_setrecsize(ent, sizeof(SPELLENTRY));
    text_reset(ent, uint32_t(std::min<int64_t>(n / 6 + 1, INT32_MAX)), 1000);
    // A real entry never has offset 0. Slots count records from here as offsets until the
    // array stops moving.
    SPELLENTRY zero{};
    text_addbytes(ent, &zero, sizeof zero);
    int64_t nrec = 1;
    std::vector<int64_t> first(size_t(SPELL_CHARS) * SPELL_CHARS, 0);
    each_line(s, n, [&](int64_t a, int64_t len) {
        // Longer lines do not fit the 8-bit length.
        if (len <= 2 || len > 255) return true;
        const int i = spell_index(uint8_t(s[a])), j = spell_index(uint8_t(s[a + 1]));
        if (!i || !j) return true;
        SPELLENTRY e{uint8_t(len), s + a};
        text_addbytes(ent, &e, sizeof e);
        SPELLSLOT& sl = d->slots[i][j];
        if (!sl.count) first[size_t(i) * SPELL_CHARS + j] = nrec;
        sl.count++;
        nrec++;
        return true;
    });
    const auto* recs = reinterpret_cast<const SPELLENTRY*>(text_cstr(ent));
    for (int i = 0; i < SPELL_CHARS; i++)
        for (int j = 0; j < SPELL_CHARS; j++)
            if (d->slots[i][j].count) d->slots[i][j].first = recs + first[size_t(i) * SPELL_CHARS + j];
    return d;
}

void spelldic_free(SPELLDIC* d) {
    if (!d) return;
    text_free(d->entries);
    text_free(d->list);
    free(d);
}

const char* spelldic_find(SPELLDIC* d, const char* word, int64_t len) {
    if (!d || !word || len <= 1 || len > 255 || !index_current(d)) return nullptr;
    const uint8_t c = uint8_t(word[0]);
    const uint8_t tries[2] = {uint8_t(upper(c) ? c + 32 : c), uint8_t(lower(c) ? c - 32 : c)};
    const int j = spell_index(uint8_t(word[1]));
    for (int k = 0; k < 2 && j; k++) {
        if (k && tries[1] == tries[0]) break;
        const int i = spell_index(tries[k]);
        if (!i) continue;
        const SPELLSLOT& sl = d->slots[i][j];
        for (int32_t m = 0; sl.first && m < sl.count; m++) {
            const SPELLENTRY& e = sl.first[m];
            // The first two bytes too: a list not grouped by its first two letters finds no
            // word of another slot.
            if (e.len == len && uint8_t(e.word[0]) == tries[k] && e.word[1] == word[1] &&
                memcmp(e.word + 2, word + 2, size_t(len - 2)) == 0)
                return e.word;
        }
    }
    return nullptr;
}

int text_has_line(HTEXT t, const void* word) {
    if (!t || !word) return 0;
    std::string w = first_field(word);
    if (w.empty()) return 0;
    return text_find(t, 0, text_len(t), w.c_str(), SRCH_ATSTART | SRCH_WHOLE | SRCH_FIELDTEXT, nullptr) >= 0;
}

const char* spell_lookup(HTEXT obj, const char* word, int64_t len) {
    SPELLOBJ* o = obj_of(obj);
    if (!o) return nullptr;
    spell_ensure(o);
    if (const char* p = spelldic_find(o->builtin, word, len)) return p;
    return spelldic_find(o->user, word, len);
}

HTEXT spell_suggest(HTEXT obj, const char* word, int64_t n) {
    HTEXT r = text_new();
    if (!r || !obj_of(obj) || !word || n <= 0) return r;
    bool found = false;
    std::string c;
    auto attempt = [&]() {
        const char* p = spell_lookup(obj, c.data(), int64_t(c.size()));
        if (!p) return;
        std::string w(p, c.size());
        if (text_has_line(r, w.c_str())) return;
        text_addbytes(r, w.data(), int64_t(w.size()));
        text_addnl(r);
        found = true;
    };
    const std::string s(word, size_t(n));
    for (size_t i = 0; i < s.size(); i++) {
        for (char ch = 'a'; ch <= 'z'; ch++) {
            c = s;
            c[i] = ch;
            attempt();
        }
        if (s.size() > 1) {
            c = s;
            c.erase(i, 1);
            attempt();
        }
        for (char ch = 'a'; ch <= 'z'; ch++) {
            c = s;
            c.insert(i, 1, ch);
            attempt();
        }
    }
    for (size_t i = 0; i + 1 < s.size(); i++) {
        c = s;
        std::swap(c[i], c[i + 1]);
        attempt();
    }
    if (!found && s.size() > 2)
        for (size_t i = 0; i + 2 <= s.size(); i++) {
            c = s;
            c.erase(i, 2);
            attempt();
        }
    text_rewind(r);
    return r;
}

intptr_t spell_on_message(HTEXT obj, uint32_t msg, uint64_t id, intptr_t arg) {
    SPELLOBJ* o = obj_of(obj);
    if (!o) return tobj_defproc(obj, msg, id, arg);
    switch (msg) {
    case TM_QUERY: {
        intptr_t r = on_query(obj, o, uint32_t(id), arg);
        if (r >= 0) return r;
        break;
    }
    case TM_GETTEXT:
        if (id == SPELL_IGNORELIST) return reinterpret_cast<intptr_t>(o->ignore);
        if (id == SPELL_USERLIST) return o->user ? reinterpret_cast<intptr_t>(o->user->list) : 0;
        break;
    case TM_SETTEXT:
        if (id == SPELL_IGNORELIST) {
            HTEXT t = reinterpret_cast<HTEXT>(arg);
            HTEXT old = o->ignore;
            o->ignore = t && text_ishandle(t) ? text_addref(t) : nullptr;
            text_free(old);
            return 1;
        }
        if (id == SPELL_USERLIST) {
            HTEXT t = reinterpret_cast<HTEXT>(arg);
            spelldic_free(o->user);
            o->user = t && text_ishandle(t) ? spelldic_build(t) : nullptr;
            o->changed = 0;
            return 1;
        }
        break;
    case TM_DESTROY:
        spelldic_free(o->builtin);
        spelldic_free(o->user);
        text_free(o->ignore);
        free(o->last);
        free(o);
        obj->procdata = nullptr;
        return tobj_defproc(obj, msg, id, arg);
    default: break;
    }
    return tobj_defproc(obj, msg, id, arg);
}

HTEXT proof_spell_new() {
    HTEXT t = text_new();
    auto* o = static_cast<SPELLOBJ*>(calloc(1, sizeof(SPELLOBJ)));
    if (!t || !o) {
        free(o);
        text_free(t);
        return nullptr;
    }
    t->procdata = o;
    tobj_setproc(t, spell_on_message);
    return t;
}
