// The snippet resource: a JSON-like text read lexically, line by line, by one reader that both
// navigates to members and matches typed keys against "|" alternatives.
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "settings/cfgres.h"
#include "text/text.h"

namespace {

HTEXT g_res;
std::vector<std::string>* g_voids;  // null until the abbreviations were first positioned

struct GROUP {
    bool done;
    int64_t pos[2];
};
GROUP g_css{false, {-1, -1}}, g_html{false, {-1, -1}}, g_vars{false, {-1, -1}};

bool alnum(unsigned char c) { return snip_alnum(c); }
bool alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// A key's byte matches a typed byte; ":" in a key matches "-" too.
bool keybyte(char k, char t) { return k == t || (k == ':' && t == '-'); }

// Finds the member name from the cursor (navigation); the position after its ":", or -1.
int64_t navigate(HTEXT res, const char* name) {
    if (!snip_res_find(res, name, 0, nullptr)) return -1;
    return text_getcur(res);
}

void position_css() {
    if (g_css.done) return;
    g_css.done = true;
    HTEXT r = snip_resource();
    text_rewind(r);
    if (navigate(r, "css") >= 0) g_css.pos[0] = navigate(r, "snippets");
}

void position_html() {
    if (g_html.done) return;
    g_html.done = true;
    HTEXT r = snip_resource();
    text_rewind(r);
    const int64_t html = navigate(r, "html");
    if (html < 0) return;
    g_html.pos[0] = navigate(r, "snippets");
    text_setcur(r, html);
    g_html.pos[1] = navigate(r, "abbreviations");
    if (g_html.pos[1] < 0) return;
    g_voids = new std::vector<std::string>();
    text_setcur(r, g_html.pos[1]);
    snip_res_find(r, nullptr, SRF_VOIDS, nullptr);
}

void position_vars() {
    if (g_vars.done) return;
    g_vars.done = true;
    HTEXT r = snip_resource();
    text_rewind(r);
    g_vars.pos[0] = navigate(r, "variables");
}

// The resource positioned for a lookup, or null when the member is missing.
HTEXT at(int64_t pos) {
    if (pos < 0) return nullptr;
    HTEXT r = snip_resource();
    text_setcur(r, pos);
    return r;
}

// The identifier run of a name: letters, digits, "$" and "_".
size_t name_run(const char* p, size_t n) {
    size_t i = 0;
    while (i < n && (alnum(p[i]) || p[i] == '$' || p[i] == '_')) i++;
    return i;
}

bool holds_void(std::string_view name) {
    if (!g_voids) return false;
    for (const std::string& v : *g_voids) {
        if (v.size() != name.size()) continue;
        size_t i = 0;
        while (i < v.size() && lower(v[i]) == lower(name[i])) i++;
        if (i == v.size()) return true;
    }
    return false;
}

}  // namespace

HTEXT snip_resource() {
    if (!g_res) {
        g_res = text_new();
        if (g_res) cfg_load_resource(g_res, SNIP_RESOURCE);
    }
    return g_res;
}

int snip_res_find(HTEXT res, const char* key, int mode, SNIPMATCH* match) {
    if (!res) return 0;
    const char* base = text_cstr(res);
    const int64_t total = text_len(res);
    if (!base || total <= 0) return 0;
    const char* p = base + text_getcur(res);
    const char* end = base + total;

    int64_t keylen = 0;
    if (!(mode & (SRF_SUFFIX | SRF_VOIDS)) && key) {
        if (mode & SRF_KEYLEN) keylen = match ? match->keylen : 0;
        else if (mode & SRF_EXACT) {
            while (key[keylen] && key[keylen] != '\t' && key[keylen] != '\r' && key[keylen] != '\n') keylen++;
        } else if (!(mode & SRF_ALT)) keylen = int64_t(strlen(key));
    }
    const bool alt = mode & SRF_ALT, exact = alt && (mode & SRF_EXACT), suffix = alt && (mode & SRF_SUFFIX);
    const bool fuzzy = alt && (mode & SRF_FUZZY), voids = mode & SRF_VOIDS;

    int depth = 0, slot = 0;
    const char* str[2] = {nullptr, nullptr};
    int64_t len[2] = {0, 0};
    bool havekey = false, takenext = false;
    int best = 0, bestscore = 0;
    const char* chosen = nullptr;
    int64_t chosenlen = 0;
    bool stop = false;

    while (p < end && !stop) {
        const char c = *p;
        if (c == '"') {
            const char* s = ++p;
            while (p < end && *p != '"' && *p != '\r' && *p != '\n') {
                if (*p == '\\' && p + 1 < end && p[1] != '\r' && p[1] != '\n') p += 1 + snip_charlen(p + 1, end);
                else p += snip_charlen(p, end);
            }
            str[slot] = s;
            len[slot] = p - s;
            if (p < end && *p == '"') p++;
            if (slot == 0) havekey = true;
            if (voids) {
                if (slot == 1 && depth == 1 && len[1] >= 3 && s[0] == '<' && s[len[1] - 2] == '/' && s[len[1] - 1] == '>') {
                    const size_t n = name_run(s + 1, size_t(len[1] - 1));
                    std::string_view nm(s + 1, n);
                    if (n && g_voids && !holds_void(nm)) g_voids->insert(g_voids->begin(), std::string(nm));
                }
            } else if (takenext) {
                chosen = s;
                chosenlen = len[slot];
                takenext = false;
                if (exact) stop = true;
            } else if (fuzzy && slot == 1 && match) {
                const int score = snip_css_score(s, int(len[1]), match);
                if (score > bestscore) {
                    bestscore = score;
                    chosen = s;
                    chosenlen = len[1];
                    best = match->keylen;
                }
            }
            continue;
        }
        switch (c) {
        case ',':
            slot = 0;
            havekey = false;
            break;
        case ':':
            slot = 1;
            if (depth == 1 && !voids && !fuzzy && havekey) {
                havekey = false;
                const char* k = str[0];
                const int64_t kn = len[0];
                if (!alt) {
                    if (key && kn == keylen && memcmp(k, key, size_t(kn)) == 0) {
                        text_setcur(res, p + 1 - base);
                        return 1;
                    }
                    break;
                }
                if (!key) break;
                const char* a = k;
                const char* kend = k + kn;
                while (a <= kend) {
                    const char* b = a;
                    while (b < kend && *b != '|') b++;
                    const int64_t an = b - a;
                    bool ok = false;
                    if (an > 0 && (exact ? an == keylen : an > best)) {
                        if (suffix) {
                            const int avail = match ? match->avail : 0;
                            if (an <= avail) {
                                const char* t = key - an;
                                int64_t i = 0;
                                while (i < an && keybyte(a[i], t[i])) i++;
                                if (i == an) {
                                    const unsigned char before = an >= avail ? 0 : static_cast<unsigned char>(t[-1]);
                                    ok = an >= avail || (!alnum(before) && before != '-');
                                }
                            }
                        } else if (exact) {
                            ok = memcmp(a, key, size_t(an)) == 0;
                        } else {
                            int64_t i = 0;
                            while (i < an && key[i] && keybyte(a[i], key[i])) i++;
                            if (i == an) ok = !alnum(a[an - 1]) || !alnum(key[an]);
                        }
                    }
                    if (ok) {
                        best = int(an);
                        takenext = true;
                    }
                    a = b + 1;
                }
            }
            break;
        case '{':
            depth++;
            slot = 0;
            havekey = false;
            break;
        case '}':
            if (alt || voids) stop = true;
            else depth--;
            break;
        default:
            break;
        }
        if (!stop) p += snip_charlen(p, end);
    }
    if (!best || !chosen) return 0;
    if (match) match->matched = best;
    text_setcur(res, chosen - base);
    return int(chosenlen + 1);
}

int snip_css_lookup(const char* key, int kind, SNIPMATCH* match) {
    position_css();
    HTEXT r = at(g_css.pos[0]);
    if (!r) return 0;
    return snip_res_find(r, key, kind == 4 ? SRF_ALT | SRF_SUFFIX : SRF_ALT | SRF_FUZZY | SRF_KEYLEN, match);
}

int snip_html_lookup(const char* key, int kind, SNIPMATCH* match) {
    position_html();
    SNIPMATCH own{};
    if (!match) match = &own;
    if (kind == 4) {
        HTEXT r = at(g_html.pos[0]);
        return r ? snip_res_find(r, key, SRF_ALT | SRF_SUFFIX, match) : 0;
    }
    if (kind == 1) {
        if (HTEXT r = at(g_html.pos[0])) {
            if (int n = snip_res_find(r, key, SRF_ALT, match)) return n;
        }
        HTEXT r = at(g_html.pos[1]);
        if (!r) return 0;
        const int n = snip_res_find(r, key, SRF_ALT, match);
        return n && text_cstr(r)[text_getcur(r)] != '<' ? n : 0;
    }
    if (kind == 2) {
        HTEXT r = at(g_html.pos[1]);
        if (!r) return 0;
        const int n = snip_res_find(r, key, SRF_ALT | SRF_EXACT, match);
        return n > 1 && text_cstr(r)[text_getcur(r)] == '<' ? n : 0;
    }
    return 0;
}

int snip_variable(const char* name, int length) {
    if (!name || length <= 0) return 0;
    position_vars();
    HTEXT r = at(g_vars.pos[0]);
    if (!r) return 0;
    std::string k(name, size_t(length));
    SNIPMATCH m{};
    return snip_res_find(r, k.c_str(), SRF_ALT | SRF_EXACT, &m);
}

int snip_css_score(const char* v, int n, const SNIPMATCH* m) {
    if (!v || n <= 0 || !m || !m->key || !alpha(v[0])) return 0;
    char ab[8] = {};
    const int an = m->keylen < 0 ? 0 : m->keylen > 6 ? 6 : m->keylen;
    for (int i = 0; i < an; i++) ab[i] = lower(m->key[i]);
    auto starts = [&](const char* w) {
        const size_t l = strlen(w);
        if (size_t(n) < l) return false;
        for (size_t i = 0; i < l; i++)
            if (lower(v[i]) != w[i]) return false;
        return true;
    };
    // Uses the first unused occurrence of c; true when there was one.
    auto use = [&](char c) {
        for (int i = 0; i < an; i++)
            if (ab[i] && ab[i] == c) {
                ab[i] = 0;
                return true;
            }
        return false;
    };
    int score = 0, w = 0, k = 0;
    const char sep = lower(m->sep);
    int i = 0;
    while (i < n) {
        const char c = v[i];
        if (c == ':' && k == 0) {
            k = 1;
            i++;
            continue;
        }
        if (c == '$' && i + 1 < n && v[i + 1] == '{') {
            while (i < n && v[i] != '}') i++;
            i++;
            continue;
        }
        if (!alnum(c)) {
            i++;
            continue;
        }
        int j = i;
        while (j < n && alnum(v[j])) j++;
        const char* word = v + i;
        const int wl = j - i;
        if (w == 0) {
            if (an && ab[0] == 'a' && starts("align")) score += 10;
            if (an > 1 && ab[0] == 'b' && ab[1] == 'c' && starts("back")) score += 1;
            if (an && ab[0] == 'l' && starts("letter")) score += 10;
            const int b = score;
            if (an && ab[0] == lower(word[0])) {
                ab[0] = 0;
                score = b + 5;
                if (an > 1 && wl > 1 && ab[1] == lower(word[1])) {
                    ab[1] = 0;
                    score = b + 9;
                    if (an > 2 && wl > 2 && ab[2] == lower(word[2])) {
                        ab[2] = 0;
                        score = b + 12;
                    }
                }
            }
        } else {
            const char c0 = lower(word[0]);
            int pending = 0;
            auto second = [&]() {
                if (an < 2 || c0 != ab[1]) pending = 2;
                else {
                    ab[1] = 0;
                    score += 2;
                }
            };
            if (k == 1) {
                if (!sep) second();
                else if (sep == c0) {
                    score += 2;
                    pending = -1;
                }
            } else if (w == 1) {
                second();
            } else {
                pending = 1;
            }
            if (pending && use(c0) && pending > 0) score += pending;
        }
        w++;
        if (k) k++;
        i = j;
    }
    return score;
}

int snip_css_fuzzy(const char* end, SNIPMATCH* m) {
    if (!end || !m) return 0;
    const char* p = end;
    char sep = 0;
    int steps = 0;
    while (steps < m->avail) {
        const char c = p[-1];
        if (alpha(c)) {
        } else if (c == '-' || c == ':') {
            sep = *p;
        } else {
            break;
        }
        p--;
        steps++;
    }
    const int n = int(end - p);
    if (n < 1 || n > 6) return 0;
    m->key = p;
    m->keylen = n;
    m->sep = sep;
    return snip_css_lookup(p, 0, m);
}

HTEXT snip_value_text(int size) {
    HTEXT r = snip_resource();
    HTEXT out = text_new();
    if (!out) return nullptr;
    if (!r || size <= 1) return out;
    const char* base = text_cstr(r);
    const int64_t cur = text_getcur(r), total = text_len(r);
    int64_t n = size - 1;
    if (n > total - cur) n = total - cur;
    const std::string s = snip_decode(base + cur, size_t(n));
    if (!s.empty()) text_insert(out, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(out);
    return out;
}

std::string snip_decode(const char* p, size_t n) {
    std::string out;
    const char* end = p + n;
    while (p < end) {
        if (*p == '\\' && p + 1 < end) {
            if (p[1] == 'n') {
                out += '\n';
                p += 2;
                continue;
            }
            if (p[1] == 't') {
                out += '\t';
                p += 2;
                continue;
            }
            p++;  // the escaped byte is read normally
            if (*p == '\\') continue;
        }
        if (*p == '$' && p + 1 < end && p[1] == '{') {
            if (end - p >= 8 && p[7] == '}') {
                char nm[6] = {p[2], p[3], p[4], p[5], p[6], 0};
                if (id_pack(nm) == 5424196) {  // "child": the place of wrapped content
                    p += 8;
                    continue;
                }
            }
            out += '{';
            out += '\x01';
            p += 2;
            continue;
        }
        const int l = snip_charlen(p, end);
        out.append(p, size_t(l));
        p += l;
    }
    return out;
}

bool snip_is_void_elem(const char* name) {
    if (!name || !g_voids) return false;
    const size_t n = name_run(name, strlen(name));
    return n && holds_void(std::string_view(name, n));
}

void snip_cleanup() {
    if (g_res) text_free(g_res);
    g_res = nullptr;
    delete g_voids;
    g_voids = nullptr;
    // The positions belong to the released text: a later load positions afresh.
    g_css = g_html = g_vars = GROUP{false, {-1, -1}};
    snip_tag_cleanup();
}

void snip_res_use(const char* bytes, size_t n) {
    snip_cleanup();
    g_res = text_new();
    if (g_res && n) text_insert(g_res, bytes, TI_BYTES | uint32_t(n));
    if (g_res) text_rewind(g_res);
}
