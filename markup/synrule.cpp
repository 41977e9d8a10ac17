#include "markup/synrule.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/fileutil.h"
#include "markup/re.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"

namespace {

// ---- Roles ----

enum : int { SLOT_HIGHLIGHT = -2, SLOT_TAG = -1 };

struct ROLE {
    uint32_t colsty;
    int slot;          // index into the view's colour table, or a SLOT_ value
    uint32_t colour;   // default
    uint32_t colkey;   // theme key of the colour
    int deco;          // index of the decoration byte in the theme values, -1 none
    uint32_t decokey;
    uint8_t decodef;
};

const ROLE ROLES[] = {
    {COLSTY_HIGHLIGHT, SLOT_HIGHLIGHT, 0x0080FF, 207177380, 0, 94923044, 3},
    {COLSTY_LINK, 0, 0x804000, 207180516, 1, 94926180, 2},
    {COLSTY_STRING, 1, 0x000080, 207178002, -1, 0, 0},
    {COLSTY_NUMBER, 2, 0x000080, 207171553, -1, 0, 0},
    {COLSTY_VARIABLE, 3, 0xA00000, 207181206, -1, 0, 0},
    {COLSTY_COMMENT, 4, 0x008000, 207176161, -1, 0, 0},
    {COLSTY_COMMENT2, 5, 0x606060, 207176154, 2, 94921818, 0},
    {COLSTY_KEYWORD, 6, 0x008000, 207176674, 3, 94922338, 3},
    {COLSTY_KEYWORD2, 7, 0x808040, 207176681, 4, 94922345, 0},
    {COLSTY_TAG, SLOT_TAG, 0x808040, 207178603, 5, 94924267, 0},
    {COLSTY_ATTRIBUTE, 8, 0x800080, 207154674, -1, 0, 0},
    {COLSTY_SYMBOL_A, 9, 0x0000A0, 207172684, -1, 0, 0},
    {COLSTY_SYMBOL_B, 10, 0xA00000, 207172685, -1, 0, 0},
    {COLSTY_SYMBOL_C, 11, 0x00A000, 207172686, -1, 0, 0},
};

const ROLE* role_of(uint32_t colsty) {
    for (const ROLE& r : ROLES)
        if (r.colsty == colsty) return &r;
    return nullptr;
}

// ---- Writing ----

void add_quoted(std::string& out, const char* s) {
    int n = syn_count_quotes(s);
    if (n) out += std::to_string(n);
    out += '"';
    out += s;
    out += "\" ";
}

const char* const OPTION_WORDS[] = {"over", "icase", "inc", "esc=\\", "s1", "s2", "nonull", "esc=`"};

// ---- Reading a rule line ----

struct LINE {
    int use = 0;
    int32_t colsty = 0, col = 0, atr = 0;
    uint32_t op = 0;
    bool has1 = false, has2 = false, hasopt = false;
    std::string s1, s2, opt;
};

bool is_name_byte(unsigned char c) { return (chr_class[c] & CHR_ALNUM) != 0; }

int32_t to_int(const std::string& v) {
    // Values are written with "%d": colours above 0x7FFFFFFF come back negative.
    return static_cast<int32_t>(strtoll(v.c_str(), nullptr, 10));
}

uint32_t pack_name(const char* p, int64_t n) {
    if (n <= 0 || n > 6) return 0;
    char buf[8];
    memcpy(buf, p, static_cast<size_t>(n));
    buf[n] = 0;
    return id_pack(buf);
}

// Reads one value at p (after its "="); the value into v, p past it.
void read_value(const char*& p, const char* e, std::string& v) {
    const char* d = p;
    while (d < e && *d >= '0' && *d <= '9') d++;
    if (d > p && d < e && *d == '"') {
        // Counted form: n embedded quotes, so the value ends at the (n+1)-th quote.
        int64_t n = 0;
        for (const char* q = p; q < d; q++) n = n < 100000000 ? n * 10 + (*q - '0') : n;
        const char* s = d + 1;
        const char* q = s;
        for (int64_t seen = 0; q < e; q++)
            if (*q == '"' && seen++ == n) break;
        v.assign(s, static_cast<size_t>(q - s));
        p = q < e ? q + 1 : e;
        return;
    }
    if (d > p) {
        v.assign(p, static_cast<size_t>(d - p));
        p = d;
        return;
    }
    if (p < e && *p == '"') {
        const char* s = p + 1;
        const char* q = static_cast<const char*>(memchr(s, '"', static_cast<size_t>(e - s)));
        if (!q) q = e;  // an unclosed value runs to the end of the line
        v.assign(s, static_cast<size_t>(q - s));
        p = q < e ? q + 1 : e;
        return;
    }
    const char* q = p;
    while (q < e && *q != ' ') q++;
    v.assign(p, static_cast<size_t>(q - p));
    p = q;
}

void read_line(const char* p, const char* e, LINE& l) {
    std::string v;
    while (p < e) {
        const char* n = p;
        while (p < e && is_name_byte(static_cast<unsigned char>(*p))) p++;
        if (p == n || p >= e || *p != '=') return;
        uint32_t key = pack_name(n, p - n);
        p++;
        read_value(p, e, v);
        switch (key) {
        case SYNK_USE: l.use = to_int(v); break;
        case SYNK_COLSTY: l.colsty = to_int(v); break;
        case SYNK_COL: l.col = to_int(v); break;
        case SYNK_OP: l.op = v.empty() ? 0 : pack_name(v.data(), static_cast<int64_t>(v.size())); break;
        case SYNK_ATR: l.atr = to_int(v); break;
        case SYNK_S1: l.s1 = v, l.has1 = true; break;
        case SYNK_S2: l.s2 = v, l.has2 = true; break;
        case SYNK_OPT: l.opt = v, l.hasopt = true; break;
        default: break;
        }
        if (p >= e || *p != ' ') return;
        p++;
    }
}

// The option words into the rule; nonull's minimum counts S1 here, S2 later.
void read_options(COLORRULE* r, const std::string& opt, size_t s1len) {
    static const uint32_t OVER = id_pack("over"), ICASE = id_pack("icase"), INC = id_pack("inc"),
                          ESC = id_pack("esc"), S1 = id_pack("s1"), S2 = id_pack("s2"),
                          NONULL = id_pack("nonull");
    const char* p = opt.c_str();
    const char* e = p + opt.size();
    while (p < e) {
        while (p < e && *p == ' ') p++;
        const char* w = p;
        while (p < e && is_name_byte(static_cast<unsigned char>(*p))) p++;
        uint32_t id = pack_name(w, p - w);
        if (!id) return;
        if (id == ESC && p < e && *p == '=') {
            p++;
            if (p < e && *p != ' ') r->escape = static_cast<uint8_t>(*p++);
        } else if (id == OVER) {
            r->options |= SYNO_OVER;
        } else if (id == ICASE) {
            r->srchflags |= SRCH_NOCASE;
        } else if (id == INC) {
            r->options |= SYNO_INC;
        } else if (id == S1) {
            r->options |= SYNO_S1;
        } else if (id == S2) {
            r->options |= SYNO_S2;
        } else if (id == NONULL) {
            r->minimum = static_cast<uint8_t>(s1len > 255 ? 255 : s1len);
        } else if (id == 24219834) {
            r->options |= SYNO_NODEF;
        }
        while (p < e && *p != ' ') p++;
    }
}

char* dup_str(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

SEARCHPAT* plain_pattern(const char* s, uint32_t flags) {
    return s ? text_patnew(nullptr, s, flags | SRCH_COUNTED, static_cast<int64_t>(strlen(s))) : nullptr;
}

SEARCHPAT* regex_pattern(REGEX* re) { return re ? text_patnew(nullptr, re, SRCH_REGEXOBJ) : nullptr; }

// A keyword list's S1 that names a file is replaced by the file's content.
bool names_file(const std::string& s) {
    static const char* const SCHEMES[] = {"file://", "qk://", "qkcfg://", "icloud://"};
    for (const char* sc : SCHEMES)
        if (s.compare(0, strlen(sc), sc) == 0) return true;
    return s.size() > 2 && (chr_class[static_cast<unsigned char>(s[0])] & CHR_ALPHA) && s[1] == ':' &&
           file_stat(s.c_str(), nullptr);
}

std::string file_words(const std::string& path) {
    HTEXT f = text_new();
    std::string out;
    if (f && text_loadfile(f, path.c_str(), 0)) out.assign(text_cstr(f), static_cast<size_t>(text_len(f)));
    text_free(f);
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the words of s1 out in place into a rule re-allocated with room for their entries.
COLORRULE* keyword_rule(COLORRULE* r, uint32_t kindvalue) {
    char* s = r->s1;
    int n = 0;
    for (char* p = s; *p;) {
        while (*p && is_blank(*p)) p++;
        if (!*p) break;
        n++;
        while (*p && !is_blank(*p)) p++;
    }
    if (!n) return r;
    auto* nr = static_cast<COLORRULE*>(realloc(r, sizeof(COLORRULE) + sizeof(SYNKEYWORD) * static_cast<size_t>(n)));
    if (!nr) return r;
    r = nr;
    r->kind = (kindvalue == 8 || kindvalue == RULE_SYMBOLS) ? RULE_SYMBOLS : RULE_KEYWORDS;
    r->icase = (kindvalue == 129 || kindvalue == RULE_KEYWORDS_NOCASE) ? 1 : 0;
    r->count = n;
    int i = 0;
    for (char* p = s; *p && i < n;) {
        while (*p && is_blank(*p)) p++;
        if (!*p) break;
        char* w = p;
        while (*p && !is_blank(*p)) p++;
        size_t len = static_cast<size_t>(p - w);
        if (*p) *p++ = 0;
        SYNKEYWORD& k = r->entries[i++];
        // A word longer than its length byte can say is never matched, rather than matched
        // by a prefix.
        k.len = static_cast<uint8_t>(len <= 255 ? len : 0);
        k.code = k.len ? syn_keyword_code(w, static_cast<int>(len), r->icase) : 0;
        k.word = w;
        k.first = static_cast<uint8_t>(w[0]);
        k.last = static_cast<uint8_t>(w[len - 1]);
        k.cls = static_cast<uint8_t>(chr_class[k.last] & CHR_ALNUM);
    }
    return r;
}

// The rule of one line, or null; region is the next free region number.
COLORRULE* compile_line(HVIEW view, uint16_t& flags, const LINE& l, int& region) {
    auto* r = static_cast<COLORRULE*>(calloc(1, sizeof(COLORRULE)));
    if (!r) return nullptr;
    uint32_t kv = l.op ? l.op : RULE_KEYWORDS;
    if (l.colsty) {
        uint8_t deco = 0;
        r->colsty = static_cast<uint32_t>(l.colsty);
        r->colour = syn_role_colour(view, static_cast<uint32_t>(l.colsty), &deco);
        r->attr = deco | 8u;
    } else {
        r->colour = static_cast<uint32_t>(l.col);
        r->attr = (static_cast<uint32_t>(l.atr) & 0xFF) | 8u;
    }
    if (l.has1) r->s1 = dup_str(l.s1);
    read_options(r, l.opt, l.s1.size());
    uint8_t group1 = static_cast<uint8_t>((l.atr >> 8) & 15), group2 = static_cast<uint8_t>((l.atr >> 12) & 15);
    if (r->s1) {
        switch (kv) {
        case RULE_KEYWORDS: case 1: case RULE_KEYWORDS_NOCASE: case 129: case RULE_SYMBOLS: case 8:
            if (names_file(l.s1)) {
                free(r->s1);
                r->s1 = dup_str(file_words(l.s1));
                if (!r->s1) break;
            }
            r = keyword_rule(r, kv);
            break;
        case 2: case RULE_TO_EOL:
            r->kind = RULE_TO_EOL;
            r->startpat = plain_pattern(r->s1, r->srchflags);
            break;
        case 3: case 259: case RULE_REGION: case RULE_REGION_REGEX:
            if (l.has2) r->s2 = dup_str(l.s2);
            if (!r->s2 || region > SYN_MAXREGION) break;
            if (kv == 259 || kv == RULE_REGION_REGEX) {
                r->startre = re_new(r->s1, r->srchflags, 0, 0);
                r->endre = re_new(r->s2, r->srchflags, 0, 0);
                if (!r->startre || !r->endre) break;
                r->startgroup = group1;
                r->endgroup = group2;
                r->startpat = regex_pattern(r->startre);
                r->endpat = regex_pattern(r->endre);
            } else {
                r->startpat = plain_pattern(r->s1, r->srchflags);
                r->endpat = plain_pattern(r->s2, r->srchflags);
            }
            r->kind = RULE_REGION;
            r->region = region++;
            break;
        case 10: case RULE_QUOTED:
            if (l.has2) r->s2 = dup_str(l.s2);
            if (!r->s2 || !*r->s2) break;
            r->kind = RULE_QUOTED;
            r->startpat = plain_pattern(r->s1, r->srchflags);
            r->endpat = plain_pattern(r->s2, r->srchflags);
            break;
        case 256: case 258: case RULE_REGEX: case RULE_REGEX_TO_EOL:
            r->startre = re_new(r->s1, r->srchflags, 0, 0);
            if (!r->startre) break;
            r->kind = (kv == 256 || kv == RULE_REGEX) ? RULE_REGEX : RULE_TO_EOL;
            r->startgroup = group1;
            r->startpat = regex_pattern(r->startre);
            break;
        default: break;
        }
    }
    if (r->minimum) {
        size_t m = r->minimum + (r->s2 ? strlen(r->s2) : 0);
        r->minimum = static_cast<uint8_t>(m > 255 ? 255 : m);
    }
    switch (kv) {
    case 4: case RULE_URL: r->kind = RULE_URL; break;
    case 5: case RULE_PREPROC:
        if (!(flags & SYNF_PREPROC)) r->kind = RULE_PREPROC, r->region = SYN_PPREGION;
        flags |= SYNF_PREPROC;
        break;
    case 6: case RULE_HIGHLIGHT:
        if (!(flags & SYNF_HILITE)) r->kind = RULE_HIGHLIGHT;
        flags |= SYNF_HILITE;
        break;
    case 7: case RULE_HTML_TAG: r->kind = RULE_HTML_TAG, flags |= SYNF_MARKUP; break;
    case 11: case RULE_HTML_ATTR: r->kind = RULE_HTML_ATTR, flags |= SYNF_MARKUP; break;
    case 9: case RULE_MARKUP: r->kind = RULE_MARKUP; break;
    case RULE_TEX: case RULE_EXTCHAR: case RULE_FILE_LINK: r->kind = kv; break;
    case RULE_C_COMMENT:
        r->kind = kv;
        if (region <= SYN_MAXREGION) r->region = region++;
        break;
    case RULE_TRIPLE_QUOTE:
        r->kind = kv;
        if (region + 1 <= SYN_MAXREGION) r->region = region, region += 2;
        break;
    default: break;
    }
    if (!r->kind) {
        syn_rule_free(r);
        return nullptr;
    }
    return r;
}

COLORRULE* role_rule(HVIEW view, uint32_t kind, uint32_t colsty) {
    auto* r = static_cast<COLORRULE*>(calloc(1, sizeof(COLORRULE)));
    if (!r) return nullptr;
    uint8_t deco = 0;
    r->kind = kind;
    r->colsty = colsty;
    r->colour = syn_role_colour(view, colsty, &deco);
    r->attr = deco | 8u;
    return r;
}

}  // namespace

// ---- Writing ----

int syn_count_quotes(const char* s) {
    int n = 0;
    if (!s) return 0;
    // A double quote is never the trail byte of a character, so whole-character stepping
    // and counting bytes agree.
    for (; *s; s++) n += *s == '"';
    return n;
}

void syn_write_quoted(HTEXT t, const char* s) {
    std::string out;
    add_quoted(out, s ? s : "");
    text_addbytes(t, out.data(), static_cast<int64_t>(out.size()));
}

void syn_write_rule(HTEXT t, uint32_t colsty, uint32_t col, uint32_t op, const char* s1, const char* s2,
                    uint32_t atr, uint32_t options) {
    if (!t || !op) return;
    if (colsty == COLSTY_COMMENT && (options & SYNW_OVER)) options = (options & ~SYNW_OVER) | SYNW_INC;
    char name[8];
    id_name(op, name);
    for (char* c = name; *c; c++)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    std::string out = "USE=\"1\" colsty=\"" + std::to_string(static_cast<int32_t>(colsty)) + "\" COL=\"" +
                      std::to_string(static_cast<int32_t>(col)) + "\" OP=\"" + name + "\" ATR=\"" +
                      std::to_string(static_cast<int32_t>(atr)) + "\" ";
    if (s1) out += "S1=", add_quoted(out, s1);
    if (s2) out += "S2=", add_quoted(out, s2);
    if (options & 0xFF) {
        out += "OPT=\"";
        for (int b = 0; b < 8; b++)
            if (options & (1u << b)) out += OPTION_WORDS[b], out += ' ';
        out += '"';
    }
    text_addbytes(t, out.data(), static_cast<int64_t>(out.size()));
    text_addnl(t);
}

// ---- Reading ----

uint64_t syn_keyword_code(const char* word, int len, int icase) {
    if (!word || len <= 0 || len > (icase ? 12 : 10)) return 0;
    uint64_t code = 0;
    for (int i = 0; i < len; i++) {
        unsigned c = static_cast<unsigned char>(word[i]);
        unsigned v;
        if (icase) {
            if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
            if (c >= 'A' && c <= 'Z') v = c - 'A' + 1;
            else if (c >= '0' && c <= '9') v = c - '0' + 27;
            else if (c == '$') v = 37;
            else if (c == '_') v = 38;
            else return 0;
            code = code * 38 + v;
        } else {
            if (c >= 'A' && c <= 'Z') v = c - 'A' + 1;
            else if (c >= 'a' && c <= 'z') v = c - 'a' + 27;
            else if (c >= '0' && c <= '9') v = c - '0' + 53;
            else if (c == '$') v = 63;
            else if (c == '_') v = 64;
            else return 0;
            code = code * 64 + v;
        }
    }
    return code;
}

uint32_t syn_role_colour(HVIEW view, uint32_t colsty, uint8_t* deco) {
    if (deco) *deco = 0;
    const ROLE* r = role_of(colsty);
    if (!view || !r) return 0;
    auto* th = static_cast<const SYNTHEME*>(view->theme);
    if (deco && r->deco >= 0) *deco = th ? th->deco[r->deco] : r->decodef;
    if (r->slot == SLOT_HIGHLIGHT) return th ? th->highlight : r->colour;
    if (r->slot == SLOT_TAG) return view->tagcolor;
    return view->colors[r->slot];
}

void syn_view_colours(HVIEW view, HTEXT record, SYNTHEME* theme) {
    if (!view) return;
    for (const ROLE& r : ROLES) {
        uint32_t c = record && rec_has(record, r.colkey) ? static_cast<uint32_t>(rec_getint(record, r.colkey)) : r.colour;
        if (r.slot == SLOT_TAG) view->tagcolor = c;
        else if (r.slot >= 0) view->colors[r.slot] = c;
        else if (theme) theme->highlight = c;
        if (theme && r.deco >= 0)
            theme->deco[r.deco] = static_cast<uint8_t>(record && rec_has(record, r.decokey) ? rec_getint(record, r.decokey) : r.decodef);
    }
    if (theme) view->theme = theme;
}

void syn_rule_free(COLORRULE* rule) {
    if (!rule) return;
    text_patfree(rule->startpat);
    text_patfree(rule->endpat);
    re_free(rule->startre);
    re_free(rule->endre);
    free(rule->s1);
    free(rule->s2);
    free(rule);
}

void syn_rules_free(COLORRULE* first) {
    while (first) {
        COLORRULE* next = first->next;
        syn_rule_free(first);
        first = next;
    }
}

COLORRULE* syn_parse_rules(HVIEW view, HTEXT record) {
    uint16_t local = 0;
    uint16_t& flags = view ? view->colorflags : local;
    if (flags & SYNF_FILTER) flags |= SYNF_HILITE;
    COLORRULE* head = nullptr;
    COLORRULE* tail = nullptr;
    auto append = [&](COLORRULE* r) {
        r->prev = tail;
        r->next = nullptr;
        if (tail) tail->next = r;
        else head = r;
        tail = r;
    };
    int region = 1;
    int64_t body = record ? rec_bodypos(record) : -1;
    if (body >= 0) {
        rec_detail::View v = rec_detail::view(record);
        const char* p = v.p;
        for (int64_t i = body; i < v.end;) {
            int64_t e = rec_detail::lineend(p, i, v.end);
            LINE l;
            read_line(p + i, p + e, l);
            if (l.use)
                if (COLORRULE* r = compile_line(view, flags, l, region)) append(r);
            i = rec_detail::nextline(p, i, v.end);
        }
    }
    if (!(flags & SYNF_HILITE)) {
        if (COLORRULE* r = role_rule(view, RULE_HIGHLIGHT, COLSTY_HIGHLIGHT)) append(r);
        flags |= SYNF_HILITE;
    }
    if (view && (view->listflags & SYNL_FILEREFS)) {
        if (COLORRULE* r = role_rule(view, RULE_TAGJUMP, COLSTY_HIGHLIGHT)) {
            r->next = head;
            if (head) head->prev = r;
            else tail = r;
            head = r;
        }
    }
    int index = 0;
    for (COLORRULE* r = head; r; r = r->next) r->index = static_cast<uint8_t>(index++);
    return head;
}

intptr_t syn_rule_record_cb(HTEXT, uint32_t direction, HTEXT record) {
    if (!record) return 0;
    if (direction == SYNCB_JOIN) {
        int32_t atr = (rec_getint(record, SYNK_BOLD) ? 1 : 0) | (rec_getint(record, SYNK_UNDER) ? 2 : 0) |
                      (rec_getint(record, SYNK_ITALIC) ? 4 : 0) | ((rec_getint(record, SYNK_GROUP1) & 15) << 8) |
                      ((rec_getint(record, SYNK_GROUP2) & 15) << 12);
        for (uint32_t k : {SYNK_BOLD, SYNK_UNDER, SYNK_ITALIC, SYNK_GROUP1, SYNK_GROUP2}) rec_delete(record, k);
        rec_setint(record, SYNK_ATR, atr);
    } else {
        int32_t atr = rec_getint(record, SYNK_ATR);
        rec_delete(record, SYNK_ATR);
        rec_setint(record, SYNK_BOLD, atr & 1);
        rec_setint(record, SYNK_UNDER, (atr >> 1) & 1);
        rec_setint(record, SYNK_ITALIC, (atr >> 2) & 1);
        rec_setint(record, SYNK_GROUP1, (atr >> 8) & 15);
        rec_setint(record, SYNK_GROUP2, (atr >> 12) & 15);
    }
    return 1;
}
