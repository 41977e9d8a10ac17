#include "ime/imedic.h"

#include <pthread.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "edit/caret.h"
#include "ime/anastats.h"
#include "ime/ime.h"
#include "ime/tdic.h"
#include "ime/userdic.h"
#include "markup/styletype.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/textadd.h"
#include "ui/window.h"
#include "view/dizaro.h"

int ime_kanji_slot(unsigned lead, unsigned trail) {
    if (trail < 0x40 || trail > 0xFC) return -1;
    if (lead >= 0x81 && lead <= 0x9F) return int((lead - 0x81) * 189 + (trail - 0x40));
    if (lead >= 0xE0 && lead <= 0xFC) return int((lead - 0xC1) * 189 + (trail - 0x40));
    return -1;
}

namespace {

constexpr const char kMainPath[] = "qk://dic1a.ime";
constexpr const char kSuffixPath[] = "qk://dic2a.ime";
constexpr const char kAltPath[] = "qk://dic3a.ime";
constexpr const char kProperPath[] = "qk://dic4a.ime";
// 追加国語辞書が多すぎます
constexpr const char kTooMany[] =
    "\x92\xC7\x89\xC1\x8D\x91\x8C\xEA\x8E\xAB\x8F\x91\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\n";
constexpr int kMaxAdditional = 255;  // the 256th slot of the table stays the end mark

// Writers first, so that a stream of lookups cannot keep a reload waiting; a thread that
// already holds it shared takes it again only in its count, as a writer waiting in between
// would otherwise stop it.
pthread_rwlock_t g_rw;
pthread_once_t g_rwonce = PTHREAD_ONCE_INIT;
thread_local int t_readdepth = 0;

void rw_init() {
    pthread_rwlockattr_t a;
    pthread_rwlockattr_init(&a);
    pthread_rwlockattr_setkind_np(&a, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&g_rw, &a);
    pthread_rwlockattr_destroy(&a);
}

pthread_rwlock_t* rw() {
    pthread_once(&g_rwonce, rw_init);
    return &g_rw;
}

struct SystemDic {
    IMEDIC* dic = nullptr;
    bool tried = false;
};
SystemDic g_main, g_suffix, g_alt;
IMEDIC* g_proper = nullptr;
bool g_usertried = false;

IMEDIC* g_additional[kMaxAdditional + 1];
char* g_addpath[kMaxAdditional + 1];  // the native path each was loaded from
int g_nadditional = 0;

struct ImeLocked {
    ImeLocked() {
        ime_module_init();
        thr_lock(&ime_mutex);
    }
    ~ImeLocked() { thr_unlock(&ime_mutex); }
};

// The first field of line: up to TAB (the reading), then the word up to the next TAB.
std::string_view word_field(std::string_view line) {
    size_t a = line.find('\t');
    if (a == std::string_view::npos) return {};
    size_t b = line.find('\t', a + 1);
    return line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
}

int kanji_slot(unsigned lead, unsigned trail) { return ime_kanji_slot(lead, trail); }

// The main dictionary's text sorted by word and the index of each two-byte code's first word.
void build_kanji(IMEDIC* d) {
    if (!d || !d->text) return;
    text_free(d->kanjitext);
    mem_free(d->kanjiindex);
    d->kanjitext = nullptr;
    d->kanjiindex = nullptr;
    std::string_view all(text_cstr(d->text), size_t(text_len(d->text)));
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < all.size();) {
        size_t nl = all.find('\n', at);
        size_t end = nl == std::string_view::npos ? all.size() : nl;
        std::string_view line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](std::string_view a, std::string_view b) { return word_field(a) < word_field(b); });
    auto* index = static_cast<uint32_t*>(mem_zalloc(DIC_KANJISLOTS * sizeof(uint32_t)));
    HTEXT sorted = text_new();
    if (!index || !sorted) {
        mem_free(index);
        text_free(sorted);
        return;
    }
    std::string out;
    out.reserve(all.size() + lines.size());
    for (std::string_view line : lines) {
        std::string_view w = word_field(line);
        if (w.size() >= 2) {
            int slot = kanji_slot(uint8_t(w[0]), uint8_t(w[1]));
            uint32_t pos = uint32_t(out.size() + size_t(w.data() - line.data()));
            if (slot >= 0 && !index[slot]) index[slot] = pos;
        }
        out.append(line);
        out += '\n';
    }
    text_addbytes(sorted, out.data(), int64_t(out.size()));
    d->kanjitext = sorted;
    d->kanjiindex = index;
}

IMEDIC* load_once(SystemDic& s, const char* path) {
    ImeLocked lk;
    if (!s.tried) {
        s.tried = true;
        s.dic = dic_new(path);
    }
    return s.dic;
}

bool composing(HVIEW v) { return v && v->imemode && v->imestate; }

void widen_katakana(std::string& out, const char* s, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n; i++) {
        unsigned b = p[i];
        if (b < 0xA1 || b > 0xDF) {
            out += char(b);
            continue;
        }
        int k = int(b - 0xA0);
        unsigned mark = i + 1 < n ? p[i + 1] : 0;
        if (mark == 0xDE && b >= 0xB6 && b <= 0xC4) k = 64 + int(b - 0xB6);
        else if (mark == 0xDF && b >= 0xCA && b <= 0xCE) k = 79 + int(b - 0xCA);
        else if (mark == 0xDE && b >= 0xCA && b <= 0xCE) k = 84 + int(b - 0xCA);
        else if (mark == 0xDE && b == 0xB3) k = 89;
        if (k >= 64) i++;
        out += char(chr_fullwidth_table[2 * k]);
        out += char(chr_fullwidth_table[2 * k + 1]);
    }
}

}  // namespace

ImeDicRead::ImeDicRead() {
    if (t_readdepth++ == 0) pthread_rwlock_rdlock(rw());
}
ImeDicRead::~ImeDicRead() {
    if (--t_readdepth == 0) pthread_rwlock_unlock(rw());
}
ImeDicWrite::ImeDicWrite() {
    pthread_rwlock_wrlock(rw());
    ime_module_init();
    thr_lock(&ime_mutex);
}
ImeDicWrite::~ImeDicWrite() {
    thr_unlock(&ime_mutex);
    pthread_rwlock_unlock(rw());
}

IMETEXTSTATE* ime_text_state(HTEXT t, int create) {
    if (!t) return nullptr;
    if (!t->imestate && create) t->imestate = mem_zalloc(sizeof(IMETEXTSTATE));
    return static_cast<IMETEXTSTATE*>(t->imestate);
}

IMEDIC* ime_dic_main() {
    ImeLocked lk;
    bool first = !g_main.tried;
    IMEDIC* d = load_once(g_main, kMainPath);
    if (first) build_kanji(d);
    return d;
}

IMEDIC* ime_dic_suffix() { return load_once(g_suffix, kSuffixPath); }
IMEDIC* ime_dic_alt() { return load_once(g_alt, kAltPath); }

IMEDIC* ime_dic_proper() {
    ImeLocked lk;
    if (!g_proper) {
        g_proper = dic_new(kProperPath);
        if (g_proper) g_proper->dflags |= DD_PROPER;
    }
    return g_proper;
}

void ime_dic_preload() {
    ime_dic_main();
    ime_dic_suffix();
    ime_dic_alt();
    ime_dic_proper();
}

int ime_dic_additional(HTEXT t, int which) {
    if (!t || which < 0 || which > 1) return 0;
    static const uint32_t keys[2] = {id_pack("NDIC1"), id_pack("NDIC2")};
    char* setting = style_type_str(t, keys[which]);
    char* path = setting && *setting ? text_nativepath(setting) : nullptr;
    mem_free(setting);
    if (!path) return 0;
    ImeLocked lk;
    for (int i = 0; i < g_nadditional; i++) {
        if (path_compare(g_addpath[i], path) == 0) {
            mem_free(path);
            return i + 1;
        }
    }
    if (g_nadditional >= kMaxAdditional) {
        win_trace("%s", kTooMany);
        mem_free(path);
        return 0;
    }
    IMEDIC* d = dic_new(path);
    if (!d) {
        mem_free(path);
        return 0;
    }
    g_additional[g_nadditional] = d;
    g_addpath[g_nadditional] = path;
    return ++g_nadditional;
}

IMEDIC* ime_dic_chain(HTEXT t, int pos) {
    if (!t || pos < 0) return nullptr;
    ImeLocked lk;
    IMETEXTSTATE* st = ime_text_state(t, 1);
    if (!st) return nullptr;
    if (!st->chained) {
        st->chained = 1;
        st->ndic = 0;
        for (int which = 0; which < 2; which++) {
            int r = ime_dic_additional(t, which);
            if (r) st->dicidx[st->ndic++] = uint8_t(r - 1);
        }
        if (!g_usertried) {
            g_usertried = true;
            ime_userdic_load_missing();
        }
    }
    // A place whose dictionary is not loaded is left out, so that a walk that stops at the
    // first null still reaches the dictionaries after it.
    IMEDIC* chain[6];
    int n = 0;
    if (tdic_ensure(t) && st->tdic) chain[n++] = st->tdic;
    for (int i = 0; i < st->ndic; i++)
        if (g_additional[st->dicidx[i]]) chain[n++] = g_additional[st->dicidx[i]];
    if (IMEDIC* u = ime_userdic()) chain[n++] = u;
    if (IMEDIC* m = ime_dic_main()) chain[n++] = m;
    if (IMEDIC* p = ime_dic_proper()) chain[n++] = p;
    return pos < n ? chain[pos] : nullptr;
}

void ime_dic_chain_reset(HTEXT t) {
    ImeLocked lk;
    IMETEXTSTATE* st = ime_text_state(t, 0);
    if (!st || !st->chained) return;
    st->chained = 0;
    st->ndic = 0;
    st->dicidx[0] = st->dicidx[1] = 0;
}

void ime_dic_refresh() {
    if (composing(win_focus_view())) return;
    ImeDicWrite lk;
    dic_reload_if_changed(g_alt.dic);
    if (dic_reload_if_changed(g_main.dic)) build_kanji(g_main.dic);
    dic_reload_if_changed(g_suffix.dic);
    ime_userdic_refresh_locked();
    for (int i = 0; i < g_nadditional; i++) dic_reload_if_changed(g_additional[i]);
}

int dic_match_word(const char* text, const DICENTRY* e, const ANACTX* ctx) {
    if (!text || !e || !e->word || !e->wordlen) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const auto* w = reinterpret_cast<const unsigned char*>(e->word);
    const unsigned char* we = w + e->wordlen;
    while (w < we) {
        unsigned c = *s;
        if (c == 1) {
            // The working copy's marker: the rest of the word continues in the source.
            const char* at = text + (s - reinterpret_cast<const unsigned char*>(text));
            const auto* src = reinterpret_cast<const unsigned char*>(ctx ? ana_source_pos(ctx, at) : nullptr);
            if (!src) return 0;
            for (; w < we; w++, src++)
                if (*src != *w) return 0;
            return int(s - reinterpret_cast<const unsigned char*>(text)) + 1;
        }
        bool wdouble = we - w >= 2 && (chr_class[w[0]] & CHR_SJISLEAD);
        if ((chr_class[c] & CHR_SJISLEAD) && (chr_class[s[1]] & CHR_SJISTRAIL)) {
            if (!wdouble || w[0] != c || w[1] != s[1]) return 0;
            s += 2;
            w += 2;
        } else if (c >= 0xA1 && c <= 0xDF && wdouble) {
            uint16_t h = chr_tohalfwidth(reinterpret_cast<const char*>(w));
            if ((h & 0xFF) != c) return 0;
            s++;
            w += 2;
            if (h >> 8) {
                if (*s != (h >> 8)) return 0;
                s++;
            }
        } else {
            if (*w != c) return 0;
            s++;
            w++;
        }
    }
    return int(s - reinterpret_cast<const unsigned char*>(text));
}

HTEXT ime_word_readings(HTEXT t, const char* p) {
    if (!t || !p || !*p) return nullptr;
    uint32_t key = dic_word_key(p, p[1] ? 2 : 1);
    std::vector<std::pair<int, std::string>> lines;
    {
        ImeDicRead rd;
        for (int pos = 0;; pos++) {
            IMEDIC* d = ime_dic_chain(t, pos);
            if (!d) break;
            auto add = [&](const DICENTRY* e) {
                if (!e->reading || !e->readlen) return;
                int n = dic_match_word(p, e, nullptr);
                if (!n) return;
                std::string line = std::to_string(n) + '\t';
                line.append(e->word, e->wordlen);
                line += '\t';
                widen_katakana(line, e->reading, e->readlen);
                lines.emplace_back(n, std::move(line));
            };
            DICENTRY* e = dic_first_by_word(d, key);
            if (d->dflags & DD_TEXT) {
                for (auto* te = static_cast<TDICENTRY*>(e); te && te->bucket == key; te = te->next) add(te);
            } else if (e) {
                for (DICENTRY* end = dic_end_by_word(d, key); end && e < end; e++) add(e);
            }
        }
    }
    if (lines.empty()) return nullptr;
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    HTEXT out = text_new();
    if (!out) return nullptr;
    for (const auto& l : lines) {
        text_addbytes(out, l.second.data(), int64_t(l.second.size()));
        text_addbytes(out, "\n", 1);
    }
    text_rewind(out);
    return out;
}

int ime_symbol_count(HTEXT t, uint32_t code) {
    if (!t) return 0;
    bool counter = code <= 3;
    bool symbol = (code >= 0x8140 && code <= 0x81FF) || (code >= 32 && code <= 127 && !(chr_classof(code) & CHR_ALNUM));
    if ((!counter && !symbol) || !t->ltattr) return 0;
    TextLocked lk(t);
    // The paragraph of the caret is counted afresh; other paragraphs would count through the
    // statistics their analysis stored, which no paragraph holds before the engine runs.
    int64_t pos = t->view ? caret_offset(t->view) : text_getcur(t);
    int64_t n = pos >= 0 ? text_linenumof(t, pos) : 0;
    LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    if (!r) return 0;
    std::string bytes = text_range_string(t, r->start, linerec_end(r));
    PARASTATS* s = ana_para_stats(bytes.data(), int64_t(bytes.size()));
    int sum = !s ? 0 : counter ? s->numruns[code] : ana_stats_symbol(s, code);
    mem_free(s);
    return std::min(sum, 99);
}

void ime_dic_set_clear() {
    ImeDicWrite lk;
    dic_delete(g_main.dic);
    dic_delete(g_suffix.dic);
    dic_delete(g_alt.dic);
    dic_delete(g_proper);
    g_main = g_suffix = g_alt = SystemDic{};
    g_proper = nullptr;
    for (int i = 0; i < g_nadditional; i++) {
        dic_delete(g_additional[i]);
        mem_free(g_addpath[i]);
        g_additional[i] = nullptr;
        g_addpath[i] = nullptr;
    }
    g_nadditional = 0;
    g_usertried = false;
    ime_userdic_clear();
}
