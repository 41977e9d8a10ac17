#include "ime/anamatch.h"

#include <cstring>
#include <string>

#include "ime/anainfl.h"
#include "ime/anakana.h"
#include "ime/imeruby.h"
#include "ime/imedic.h"
#include "ime/roma.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

constexpr uint32_t kHistoryOn = 0x80000;  // runtime IMEF bit 19: conversion history in use
constexpr uint32_t kPreferred = 0x1000;   // attr: preferred word
constexpr uint32_t kUnused = 0x2000;      // attr: not used for analysis
constexpr uint16_t kPlaceBits = ANAE_HERE | ANAE_PREFIXED;

// Two-byte codes the matcher knows.
constexpr uint16_t kUde = 0x9872;  // 腕
constexpr uint16_t kGo = 0x8CE4;   // 御
const char kColours[] = "\x90\xD4\x94\x92\x8D\x95\x8E\x87";  // 赤白黒紫

enum Mode { LATTICE, BEST, CANDIDATE };

Mode mode_of(const ANACTX* c) {
    if (c->mflags & ANA_BESTWORD) return BEST;
    return c->candlist ? CANDIDATE : LATTICE;
}

// The dictionaries of the text's chain, in order.
struct Chain {
    IMEDIC* dic[8];
    int n = 0;
    explicit Chain(HTEXT t) {
        for (int pos = 0; n < 8; pos++) {
            IMEDIC* d = ime_dic_chain(t, pos);
            if (!d) break;
            dic[n++] = d;
        }
    }
};

// (packed attribute, length) pairs already marked at the position.
struct Dedupe {
    uint32_t bits[256] = {};
    bool seen(uint8_t packed, int len) const { return len >= 0 && len < 32 && (bits[packed] >> len & 1); }
    void mark(uint8_t packed, int len) {
        if (len >= 0 && len < 32) bits[packed] |= 1u << len;
    }
};

// Edges exist for lengths 1 to 31 only.
void add_edge(ANANODE* n, int len, uint16_t bits) {
    if (len >= 1 && len <= ANA_MAXEDGE) ana_edge(n, len) |= bits;
}
void add_longest(ANANODE* n, int len) {
    if (len >= 1 && len <= ANA_MAXEDGE) ana_longest(n, len);
}

bool is_text_dic(const IMEDIC* d) { return d->dflags & DD_TEXT; }
bool is_proper(const IMEDIC* d) { return d->dflags & DD_PROPER; }
int class_of(const DICENTRY* e) { return int(e->attr & DA_CLASS); }
bool is_verb_class(int a) { return a >= 5 && a <= 8; }
const uint8_t* ubytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

uint16_t code_at(const char* s) { return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1])); }

// The last character of the word is a hiragana.
bool ends_in_hiragana(const DICENTRY* e) {
    if (!e->word || e->wordlen < 2) return false;
    const char* w = e->word;
    const char* end = w + e->wordlen;
    const char* last = w;
    for (const char* p = w; p < end;) {
        last = p;
        int n = (chr_class[uint8_t(*p)] & CHR_SJISLEAD) && p + 1 < end ? 2 : 1;
        p += n;
    }
    if (end - last != 2) return false;
    uint16_t c = code_at(last);
    return c >= 0x829F && c <= 0x82F1;
}

void put_bytes(HTEXT out, const void* p, int64_t n) {
    if (n > 0) text_addbytes(out, p, n);
}
void put_str(HTEXT out, const char* s) { put_bytes(out, s, int64_t(std::strlen(s))); }

// Writes the lines appended since from again, each with the first character of its second
// field (after the TAB) replaced by 御: the honorific prefix in its written form.
void repeat_with_go(HTEXT out, int64_t from) {
    std::string added(text_cstr(out) + from, size_t(text_len(out) - from));
    std::string copy;
    for (size_t at = 0; at < added.size();) {
        size_t nl = added.find('\n', at);
        size_t end = nl == std::string::npos ? added.size() : nl + 1;
        std::string line = added.substr(at, end - at);
        size_t tab = line.find('\t');
        if (tab != std::string::npos && tab + 1 < line.size()) {
            size_t ch = tab + 1;
            int n = (chr_class[uint8_t(line[ch])] & CHR_SJISLEAD) && ch + 1 < line.size() ? 2 : 1;
            line.replace(ch, size_t(n), "\x8C\xE4");
        }
        copy += line;
        at = end;
    }
    static_assert(kGo == 0x8CE4);
    put_bytes(out, copy.data(), int64_t(copy.size()));
}

bool prefix_is_o(const ANACTX* c) { return c->prefixlen == 1 && c->wstart && c->wstart[0] == HK_O; }

// The candidate lines of a reading match: entry e of dictionary d over [q, q + m), ending
// (with its inflection) at end, marked on the scratch node.
void reading_lines(ANACTX* c, const IMEDIC* d, const DICENTRY* e, const uint8_t* q, int m, ANANODE* scratch) {
    HTEXT out = c->candlist;
    text_gotoend(out);
    int64_t from = text_len(out);
    const bool tdic = is_text_dic(d);
    const auto* te = tdic ? static_cast<const TDICENTRY*>(e) : nullptr;
    const int h = te ? te->hits + 1 : 0;
    const int s = te && (te->mode & 1) ? h : 0;
    const bool second = ((te && (te->mode & 1)) || (e->eflags & DE_OKURI2)) && ana_okuri_differs(e, q + m);
    // The rest follows the matched reading, so that the written form spells the whole
    // reading (ｶｶﾅｲ: 書 and かない).
    const uint8_t* rest = q + m;
    const int restlen = int(c->rend - rest);
    int fit;
    if (tdic) {
        fit = 3000;
    } else {
        bool behind = scratch->maxlen && (ana_edge(scratch, scratch->maxlen) & ANAE_PREFIXED);
        fit = (behind ? 0 : 1000) + (is_proper(d) ? 0 : 100) + 10 * ana_mora_count(q, q + m);
        if (m == 3 && e->wordlen >= 2 && code_at(e->word) == kUde) fit -= 10;
        if (ends_in_hiragana(e)) fit -= 10;
    }
    for (int line = 0; line < (second ? 2 : 1); line++) {
        text_printf(out, "hit:%d ", line ? s : h - s);
        if (e->eflags & DE_NOTE) ana_put_note(out, e);
        text_printf(out, "fit:%d ", fit + (line && s ? 1 : 0));
        text_printf(out, "q:ime k:%p ", uint64_t(reinterpret_cast<uintptr_t>(e)));
        if (restlen > 0) text_printf(out, "o:%ns ", rest, restlen);
        if (line) put_str(out, "ok:1 ");
        if (c->prefixlen) {
            HTEXT pre = text_new();
            if (pre) {
                ana_prefix_text(pre, c->wstart, c->prefixlen);
                put_str(out, "a:");
                put_bytes(out, text_cstr(pre), text_len(pre));
                put_str(out, " \t");
                put_bytes(out, text_cstr(pre), text_len(pre));
                text_free(pre);
            } else {
                put_str(out, "\t");
            }
        } else {
            put_str(out, "\t");
        }
        put_bytes(out, e->word, e->wordlen);
        text_gotoend(out);
        ime_cand_ruby(out, e, line ? 1 : 0);  // in ruby mode the word carries its reading
        if (line && e->readlen) {
            const char* r = e->reading;
            int n = e->readlen >= 2 && (uint8_t(r[e->readlen - 1]) == HK_VOICED || uint8_t(r[e->readlen - 1]) == HK_SEMI) ? 2 : 1;
            ime_widen_kana(out, r + e->readlen - n, n, 0);
        }
        ime_widen_kana(out, reinterpret_cast<const char*>(rest), restlen, 2);
        text_gotoend(out);
        put_str(out, "\n");
    }
    if (prefix_is_o(c)) repeat_with_go(out, from);
}

// The candidate line of a written-form match: entry e over [q, q + m) plus k bytes of its
// reading written as okurigana.
void word_line(ANACTX* c, const DICENTRY* e, const uint8_t* q, int m, int k) {
    HTEXT out = c->candlist;
    text_gotoend(out);
    if (e->attr & kPreferred) put_str(out, "r=1 ");
    if (k) put_str(out, "o=1 ");
    text_printf(out, "y=%ns ", e->reading, int(e->readlen));
    put_str(out, "\t");
    if (c->prefixlen) ana_prefix_text(out, c->wstart, c->prefixlen);
    text_gotoend(out);
    put_bytes(out, e->word, e->wordlen);
    if (k && e->readlen >= k) ime_widen_kana(out, e->reading + e->readlen - k, k, 0);
    const uint8_t* rest = q + m + k;
    if (rest < c->rend) ime_widen_kana(out, reinterpret_cast<const char*>(rest), c->rend - rest, 2);
    text_gotoend(out);
    put_str(out, "\n");
}

// The bytes at q spell the entry's reading; the match length, or 0.
int reading_match(const ANACTX* c, const DICENTRY* e, const uint8_t* q) {
    if (!e->reading || !e->readlen) return 0;
    // The buffer's NUL ends a comparison that runs past its content: readings hold no NUL.
    int i = 0;
    while (i < e->readlen && q[i] == uint8_t(e->reading[i])) i++;
    if (i == e->readlen) return i;
    if (e->eflags & DE_HIRAKANJI) return dic_match_word(reinterpret_cast<const char*>(q), e, c);
    return 0;
}

}  // namespace

// ---- Small helpers ----

int ana_mora_count(const uint8_t* first, const uint8_t* last) {
    int n = 0;
    for (const uint8_t* p = first; p && p < last && *p; p++)
        if (hk_is_kana(*p) && *p != HK_VOICED && *p != HK_SEMI) n++;
    return n;
}

int ana_okuri_differs(const DICENTRY* e, const uint8_t* p) {
    if (!e || !(e->eflags & DE_OKURI)) return 0;
    if (!p || !e->reading || !e->readlen) return 1;
    return uint8_t(e->reading[e->readlen - 1]) != *p ? 1 : 0;
}

void ana_put_note(HTEXT out, const DICENTRY* e) {
    if (!out || !e || !e->word) return;
    const char* w = e->word + e->wordlen;
    if (w[0] != ' ' || w[1] != '(') return;
    const char* s = w + 2;
    const char* p = s;
    // The dictionary text ends every line, and the text itself, before any byte it does not
    // hold: a note without ")" on its line is no note.
    while (*p && *p != ')' && *p != '\n' && *p != '\r') p++;
    if (*p != ')') return;
    text_gotoend(out);
    put_str(out, "ruby:");
    put_bytes(out, s, p - s);
    put_str(out, " ");
}

int ana_kanji_word_ok(const DICENTRY* e) {
    if (!e || !e->word || !e->wordlen) return 0;
    if (e->wordlen >= 3) return (chr_class[uint8_t(e->word[0])] & CHR_EXLEAD) ? 0 : 1;
    if (e->wordlen != 2) return 0;
    // The kana of the reading, marks left out.
    uint8_t kana[4];
    int n = 0;
    for (int i = 0; i < e->readlen && e->reading; i++) {
        uint8_t b = uint8_t(e->reading[i]);
        if (b == HK_VOICED || b == HK_SEMI) continue;
        if (n == 4) return 0;
        kana[n++] = b;
    }
    if (n == 1) return 1;
    if (n == 2) {
        if (kana[0] == HK_MA && kana[1] == HK_TI) return 0;
        switch (kana[1]) {
        case HK_I: case HK_U: case HK_TU: case HK_KU: case HK_TI: case HK_KI: case HK_N: return 1;
        }
        return 0;
    }
    if (n == 3) return kana[1] == HK_XYA || kana[1] == HK_XYU || kana[1] == HK_XYO;
    return 0;
}

int ana_inset(const char* set, uint32_t code) {
    if (!set || !code) return 0;
    for (const char* p = set; *p;) {
        uint8_t b = uint8_t(*p);
        if ((chr_class[b] & CHR_SJISLEAD) && p[1]) {
            if (code == (uint32_t(b) << 8 | uint8_t(p[1]))) return 1;
            p += 2;
        } else {
            if (code == b) return 1;
            p++;
        }
    }
    return 0;
}

// ---- Marking ----

uint32_t ana_mark_word(ANACTX* c, const uint8_t* end, uint32_t g, ANANODE* node, int mode) {
    const DICENTRY* e = c ? c->curentry : nullptr;
    if (!e || !node || !c->wstart || !end) return 0;
    if (mode != 2 && (e->attr & kUnused)) return 0;
    const int L = int(end - c->wstart);
    const uint16_t P = c->prefixlen ? ANAE_PREFIXED : ANAE_HERE;
    const int endlen = int(g & ANAF_ENDLEN);
    const uint8_t before = end > c->rbuf ? end[-1] : 0;
    const int a = class_of(e);
    switch (a) {
    case 0:
    case 1:
        add_edge(node, L, P | ANAE_WORDEND | ANAE_NOUN);
        add_longest(node, L);
        return g;
    case 2:
        if ((g & 0x2e000000) && before != HK_XTU) {
            add_edge(node, L, P | ANAE_WORDEND | ANAE_ADJECTIVE);
            add_longest(node, L);
            if (g & ANAF_TERMINAL) add_edge(node, L, ANAE_SENTENCE);
        }
        return g;
    case 3: {
        bool gyou = e->readlen == 4 && hk_at(ubytes(e->reading), {HK_KI, HK_VOICED, HK_XYO, HK_U});
        add_edge(node, L, gyou ? P | ANAE_ADJNOUN : P | ANAE_WORDEND | ANAE_ADJNOUN);
        add_edge(node, L - endlen, P | ANAE_WORDEND | ANAE_ADJNOUN);
        add_longest(node, L);
        return g;
    }
    case 5: case 6: case 7: case 8:
        if (c->prefixlen && !(prefix_is_o(c) && (g & (ANAF_IRREALIS | ANAF_CONTINUATIVE)))) return 0;
        if ((g & 0x2e000000) && before != HK_XTU) {
            add_edge(node, L, P | ANAE_WORDEND | ANAE_VERB);
            add_longest(node, L);
        }
        if (g & (ANAF_TERMINAL | ANAF_ATTRIBUTIVE)) add_edge(node, L, ANAE_SENTENCE);
        if ((g & ANAF_CONTINUATIVE) && end[0] == HK_TA && end[1] != HK_VOICED) {
            add_edge(node, L + 1, P | ANAE_SENTENCE | ANAE_WORDEND | ANAE_VERB);
            add_longest(node, L + 1);
        }
        if ((a == 6 || a == 7) && (g & 0x34000000) && L != 0) {
            add_edge(node, L - 1, P | ANAE_WORDEND | ANAE_VERB);
            add_longest(node, L - 1);
        }
        return g;
    case 10:
        if (c->prefixlen) return 0;
        add_edge(node, L, 0x1140);
        add_longest(node, L);
        if (endlen == 0 || end[0] == HK_TO || hk_at(end, {HK_TE, HK_VOICED})) return g;
        return 0;
    default:
        return g;
    }
}

int ana_mark_suffixes(ANACTX* c, const uint8_t* end, uint32_t g, ANANODE* node) {
    const DICENTRY* e = c ? c->curentry : nullptr;
    if (!e || !end) return 0;
    int first = 0;
    int a = class_of(e);
    if ((a == 6 || a == 7) && end > c->wstart) {
        uint8_t b = end[-1];
        if (b == HK_YO || b == HK_RU || b == HK_RE || b == HK_RO) {
            uint32_t len = g & ANAF_ENDLEN;
            first = ana_suffix_chain(c, end - 1, (len ? len - 1 : 0) | 0x83000000, node, 0);
        }
    }
    return ana_suffix_chain(c, end, g, node, 0) ? 1 : first;
}

// ---- The two matchers ----

void ana_match_reading(ANACTX* c, const uint8_t* p) {
    if (!c || !p || !*p) return;
    const uint8_t* q = p + c->prefixlen;
    if (!*q) return;
    c->wstart = const_cast<uint8_t*>(p);
    const Mode mode = mode_of(c);
    ANANODE* here = ana_node(c, p);
    Dedupe dd;
    ImeDicRead rd;
    Chain chain(c->text);
    const bool history = cfg_prefs.imef & kHistoryOn;
    for (int di = 0; di < chain.n; di++) {
        const IMEDIC* d = chain.dic[di];
        if (mode == BEST && is_proper(d)) continue;
        ana_each_by_reading_prefix(d, q, [&](const DICENTRY* e) {
            if (!e->readlen) return true;
            if (mode != CANDIDATE && (dd.seen(e->packed, e->readlen) || (e->attr & kUnused))) return true;
            int m = reading_match(c, e, q);
            if (!m) return true;
            uint32_t g = ana_inflection(e, q + m, 1);
            dd.mark(e->packed, m);
            const int a = class_of(e);
            const uint8_t* end = q + m + (g & ANAF_ENDLEN);
            if (mode == CANDIDATE && is_verb_class(a) && end == c->wend && (g & ANAF_ENDLEN) && end[-1] == HK_N)
                g = 0;
            if (!g || end > c->rend || ana_nostart(*end, false)) return true;
            if (c->prefixlen && m <= 1 && !is_verb_class(a)) return true;
            c->curentry = e;
            ANANODE scratch{};
            ANANODE* node = mode == CANDIDATE ? &scratch : here;
            if (history && is_text_dic(d) && (static_cast<const TDICENTRY*>(e)->mode & 0x80))
                add_edge(node, c->prefixlen + m, ANAE_WRITTEN);
            if (mode == LATTICE) {
                if (ana_mark_word(c, end, g, node, 0)) ana_mark_suffixes(c, end, g, node);
            } else if (mode == BEST) {
                if (!ana_mark_word(c, end, g, node, 0) || !ana_mark_suffixes(c, end, g, node)) return true;
                int len = int(end - q);
                if (e->attr & kPreferred) {
                    if (!c->bestpref || len > c->bestlen) {
                        c->bestentry = c->bestpref = e;
                        c->bestlen = len;
                    }
                } else if (!c->bestpref && len > c->bestlen) {
                    c->bestentry = e;
                    c->bestlen = len;
                }
            } else {
                if (!ana_mark_word(c, end, g, node, 2)) return true;
                if (c->attrfilter && c->attrfilter != e->packed) return true;
                if (!ana_mark_suffixes(c, end, g, node)) return true;
                reading_lines(c, d, e, q, m, node);
            }
            return true;
        });
    }
}

void ana_match_word(ANACTX* c, const uint8_t* p) {
    if (!c || !p || !*p) return;
    const uint8_t* q = p + c->prefixlen;
    if (!q[0] || !q[1]) return;
    c->wstart = const_cast<uint8_t*>(p);
    const Mode mode = mode_of(c);
    ANANODE* node = ana_node(c, p);
    const uint32_t key = uint32_t(q[0]) << 8 | q[1];
    Dedupe dd;
    ImeDicRead rd;
    Chain chain(c->text);
    for (int di = 0; di < chain.n; di++) {
        const IMEDIC* d = chain.dic[di];
        auto each = [&](const DICENTRY* e) {
            if (!e->word || !e->wordlen || (e->attr & kUnused)) return;
            if (c->prefixlen && class_of(e) != 0) return;
            int m = dic_match_word(reinterpret_cast<const char*>(q), e, c);
            if (!m) return;
            if (!is_proper(d) && (!ana_inset(kColours, code_at(e->word)) || m == 2))
                add_edge(node, c->prefixlen + m, ANAE_WRITTEN);
            // Okurigana overlap: the reading's last kana written after the word.
            const uint8_t* after = q + m;
            int k = 0;
            if (hk_is_kana(after[0]) && (e->eflags & DE_OKURI) && e->reading && e->readlen) {
                const uint8_t* r = ubytes(e->reading);
                int n = e->readlen;
                bool marked = n >= 2 && (r[n - 1] == HK_VOICED || r[n - 1] == HK_SEMI);
                if (marked && after[0] == r[n - 2] && after[1] == r[n - 1]) {
                    k = 2;
                } else if (!marked && after[0] == r[n - 1] && after[1] != HK_VOICED && after[1] != HK_SEMI) {
                    k = 1;
                }
            }
            for (int pass = 0; pass < (k ? 2 : 1); pass++) {
                const int kk = pass ? k : 0;
                uint32_t g = ana_inflection(e, after + kk, 3);
                const uint8_t* end = after + kk + (g & ANAF_ENDLEN);
                if (!g || end > c->rend || ana_nostart(*end, false)) continue;
                c->curentry = e;
                if (mode == BEST) {
                    if (!ana_mark_word(c, end, g, node, 0) || !ana_mark_suffixes(c, end, g, node)) continue;
                    int len = int(end - q);
                    bool qualifies = (e->attr & kPreferred) || (!is_proper(d) && ana_kanji_word_ok(e));
                    if (qualifies) {
                        if ((e->attr & kPreferred) || len > c->bestlen) {
                            c->bestentry = c->bestpref = e;
                            c->bestlen = len;
                            if (kk) add_edge(node, e->readlen + c->prefixlen, ANAE_OKURI);
                        }
                    } else if (!c->bestpref && len > c->bestlen) {
                        c->bestentry = e;
                        c->bestlen = len;
                    }
                } else if (mode == CANDIDATE) {
                    if (ana_mark_word(c, end, g, node, 0) && ana_mark_suffixes(c, end, g, node))
                        word_line(c, e, q, m, kk);
                } else {
                    int len = int(end - q);
                    bool again = e->readlen == 2 && hk_at(ubytes(e->reading), {HK_TE, HK_VOICED}) && m == 2 &&
                                 after[0] == HK_TE;
                    if (dd.seen(e->packed, len) && !again) continue;
                    dd.mark(e->packed, len);
                    if (ana_mark_word(c, end, g, node, 1)) ana_mark_suffixes(c, end, g, node);
                }
            }
        };
        const DICENTRY* e = dic_first_by_word(d, key);
        if (is_text_dic(d)) {
            for (auto* te = static_cast<const TDICENTRY*>(e); te && te->bucket == key; te = te->next) each(te);
        } else if (e) {
            for (const DICENTRY* end = dic_end_by_word(d, key); end && e < end; e++) each(e);
        }
    }
}

// ---- Best-word mode ----

namespace {

// Runs one matcher in best-word mode at p over len bytes on a zeroed node. The lattice node
// is given back as it was, keeping only the okurigana bits the written-form match found,
// which the segment writer reads.
const DICENTRY* best_at(ANACTX* c, const uint8_t* p, int len, bool word) {
    if (!c || !p || len <= 0 || p < c->rbuf || p + len > c->rend) return nullptr;
    ANANODE* n = ana_node(c, p);
    const ANANODE saved = *n;
    std::memset(n, 0, sizeof *n);
    uint8_t* wend = c->wend;
    uint8_t* wstart = c->wstart;
    const DICENTRY* cur = c->curentry;
    uint8_t mflags = c->mflags, prefixlen = c->prefixlen;
    c->wend = const_cast<uint8_t*>(p + len);
    c->mflags |= ANA_BESTWORD;
    c->prefixlen = 0;
    c->bestlen = 0;
    c->bestentry = c->bestpref = nullptr;
    if (word) ana_match_word(c, p);
    else ana_match_reading(c, p);
    const DICENTRY* best = c->bestentry;
    ANANODE found = *n;
    *n = saved;
    for (int i = 1; i <= ANA_MAXEDGE; i++) ana_edge(n, i) |= ana_edge(&found, i) & ANAE_OKURI;
    c->wend = wend;
    c->wstart = wstart;
    c->curentry = cur;
    c->mflags = mflags;
    c->prefixlen = prefixlen;
    return best;
}

}  // namespace

const DICENTRY* ana_best_word(ANACTX* c, const uint8_t* p, int len) { return best_at(c, p, len, true); }
const DICENTRY* ana_best_reading(ANACTX* c, const uint8_t* p, int len) { return best_at(c, p, len, false); }
