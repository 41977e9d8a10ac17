#include "ime/tdic.h"

#include "ime/anacache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/chr.h"
#include "base/mem.h"
#include "frame/editframe.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imedic.h"
#include "ime/imemarkup.h"
#include "ime/imeseg.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kHistoryList = 29078825;  // idQKIME.hst
constexpr uint32_t kOneKana = 0x80000000u;

void free_list(TDICENTRY* e) {
    while (e) {
        TDICENTRY* next = e->next;
        mem_free(const_cast<char*>(e->reading));
        mem_free(const_cast<char*>(e->word));
        mem_free(e);
        e = next;
    }
}

char* copy_str(const char* s, int n) {
    auto* p = static_cast<char*>(mem_zalloc(size_t(n) + 1));
    if (!p) return nullptr;
    memcpy(p, s, size_t(n));
    p[n] = 0;
    return p;
}

TDICENTRY* new_entry(const char* r, int rl, const char* w, int wl) {
    auto* e = static_cast<TDICENTRY*>(mem_zalloc(sizeof(TDICENTRY)));
    if (!e) return nullptr;
    e->reading = copy_str(r, rl);
    e->word = copy_str(w, wl);
    if (!e->reading || !e->word) {
        free_list(e);
        return nullptr;
    }
    e->readlen = uint8_t(rl);
    e->wordlen = uint8_t(wl);
    return e;
}

bool same(const char* a, int an, const char* b, int bn) { return an == bn && memcmp(a, b, size_t(an)) == 0; }

// TAB fields of a line.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    for (;;) {
        size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    return out;
}

std::string text_string(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The segment's line (ime_segment_line) split into its fields.
std::vector<std::string> segment_fields(HTEXT t, LINEREC* rec, const WORDSEG* g, int mode) {
    std::vector<std::string> out;
    HTEXT line = text_new();
    if (!line) return out;
    ime_segment_line(line, t, rec, g, mode);
    std::string s = text_string(line);
    text_free(line);
    for (std::string_view f : fields(s)) out.emplace_back(f);
    return out;
}

// The ruby text in half-width katakana; empty when a character has no such form.
std::string ruby_reading(const char* s, int n) {
    std::string out;
    for (const char* p = s; p < s + n;) {
        int l = text_chrlen(p);
        if (l != 2 || p + 2 > s + n) return {};
        if (text_chrcode(p) != 0x8145) {  // ・ is left out
            uint16_t h = chr_tohalfwidth(p);
            uint8_t lo = uint8_t(h & 0xFF);
            if (!lo || lo < 0x80) return {};  // none, or an ASCII letter or digit
            out += char(lo);
            if (h >> 8) out += char(h >> 8);
        }
        p += 2;
    }
    return out;
}

}  // namespace

int tdic_ensure(HTEXT t) {
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 1);
    if (st && !st->tdic) {
        auto* d = static_cast<IMEDIC*>(mem_zalloc(sizeof(IMEDIC)));
        auto** heads = static_cast<DICENTRY**>(mem_zalloc(DIC_READBUCKETS * sizeof(DICENTRY*)));
        if (d && heads) {
            d->readbucket = heads;
            d->dflags = DD_TEXT;
            st->tdic = d;
        } else {
            mem_free(d);
            mem_free(heads);
        }
    }
    int ok = st && st->tdic ? 1 : 0;
    thr_unlock(&ime_mutex);
    return ok;
}

IMEDIC* tdic_of(HTEXT t) {
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 0);
    IMEDIC* d = st ? st->tdic : nullptr;
    thr_unlock(&ime_mutex);
    return d;
}

void tdic_free(HTEXT t) {
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 0);
    if (IMEDIC* d = st ? st->tdic : nullptr) {
        for (uint32_t i = 0; d->readbucket && i < DIC_READBUCKETS; i++)
            free_list(static_cast<TDICENTRY*>(d->readbucket[i]));
        free_list(d->revlist);
        mem_free(d->readbucket);
        mem_free(d);
        st->tdic = nullptr;
    }
    thr_unlock(&ime_mutex);
}

TDICENTRY* tdic_add(IMEDIC* d, const char* r, int rl, const char* w, int wl, uint32_t attr, int flags) {
    if (!d || !d->readbucket || !r || !w || rl <= 0 || wl <= 1 || rl > 255 || wl > 255) return nullptr;
    if (text_chrlen(w) != 2 || !(chr_class[uint8_t(w[0])] & CHR_SJISLEAD)) return nullptr;
    if (wl == 2 && text_chrclass(w) != CK_KANJI) return nullptr;
    const uint32_t a = attr & ~kOneKana;
    const uint32_t bucket = dic_read_bucket(r, size_t(rl));
    auto** head = reinterpret_cast<TDICENTRY**>(&d->readbucket[bucket]);
    for (TDICENTRY* e = *head; e; e = e->next) {
        if (e->attr != a || !same(e->reading, e->readlen, r, rl) || !same(e->word, e->wordlen, w, wl)) continue;
        e->mode |= uint8_t(flags);
        if (flags & TDIC_HISTORY) e->hits = 2;
        else if (e->hits < TDIC_MAXHITS) e->hits++;
        return e;
    }
    TDICENTRY* e = new_entry(r, rl, w, wl);
    if (!e) return nullptr;
    e->attr = a;
    if (a) {
        dic_entry_normalise(e, 0);
        if (attr & kOneKana) e->eflags |= DE_ONEKANA;
    } else {
        e->packed = dic_attr_pack(e);
    }
    e->mode = uint8_t(flags);
    e->bucket = bucket;
    e->hits = (flags & TDIC_HISTORY) ? 2 : 0;
    e->next = *head;
    *head = e;
    if (bucket > d->readlast) d->readlast = bucket;
    return e;
}

void tdic_learn_kanji(IMEDIC* d, const char* r, int rl, const char* w, int wl, TDICALTS* out) {
    IMEDIC* m = ime_dic_main();
    if (m && m->kanjitext && m->kanjiindex && wl > 1 && text_chrlen(w) == 2) {
        int slot = ime_kanji_slot(uint8_t(w[0]), uint8_t(w[1]));
        uint32_t pos = slot >= 0 ? m->kanjiindex[slot] : 0;
        std::string_view all(text_cstr(m->kanjitext), size_t(text_len(m->kanjitext)));
        if (pos && pos < all.size()) {
            size_t at = all.rfind('\n', pos);
            at = at == std::string_view::npos ? 0 : at + 1;
            bool seen = false;
            while (at < all.size()) {
                size_t nl = all.find('\n', at);
                std::string_view line = all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
                at = nl == std::string_view::npos ? all.size() : nl + 1;
                std::vector<std::string_view> f = fields(line);
                if (f.size() < 2 || f[1].size() < 2 || memcmp(f[1].data(), w, 2) != 0) break;
                if (f[1].size() != size_t(wl)) {
                    if (seen) break;
                    continue;
                }
                if (memcmp(f[1].data(), w, size_t(wl)) != 0) continue;
                seen = true;
                std::string_view lr = f[0];
                if (same(lr.data(), int(lr.size()), r, rl)) continue;
                uint32_t la = f.size() > 2 ? uint32_t(strtoul(std::string(f[2]).c_str(), nullptr, 0)) : 0;
                uint32_t cls = la & DA_CLASS;
                if (cls == DC_ADJ || cls == DC_GODAN || cls == DC_ICHI_I || cls == DC_ICHI_E) {
                    std::string rr(lr), ww(f[1]);
                    DICENTRY e{};
                    e.reading = rr.data();
                    e.word = ww.data();
                    e.readlen = uint8_t(rr.size());
                    e.wordlen = uint8_t(ww.size());
                    e.attr = la;
                    dic_entry_normalise(&e, 1);
                    tdic_add(d, e.reading, e.readlen, e.word, e.wordlen, la, 0);
                } else {
                    tdic_add(d, lr.data(), int(lr.size()), w, wl, la, 0);
                }
                if (out) out->emplace_back(std::string(lr), std::string(w, size_t(wl)));
            }
        }
    }
    if (out && out->empty()) out->emplace_back(std::string(r, size_t(rl)), std::string(w, size_t(wl)));
}

void tdic_learn_ruby(HTEXT owner, HTEXT ptext, LINEREC* rec, const WORDSEG* mark, const std::string& reading) {
    if (!owner || !ptext || !rec || !mark || reading.empty() || !tdic_ensure(owner)) return;
    IMEDIC* d = tdic_of(owner);
    int64_t plen = 0;
    const char* para = ana_para_bytes(ptext, rec, &plen);
    if (!d || !para || mark->offset + mark->len > plen) return;
    const char* w = para + mark->offset;
    int rl = int(reading.size());
    tdic_add(d, reading.data(), rl, w, mark->kind == 3 ? mark->wordlen : mark->len, 0, 0);
    if (rl > 255 || !mark->len) return;
    TDICENTRY* e = new_entry(reading.data(), rl, w, mark->len);
    if (!e) return;
    e->packed = dic_attr_pack(e);
    e->bucket = dic_word_key(e->word, e->wordlen);
    TDICENTRY** at = &d->revlist;
    while (*at) {
        TDICENTRY* x = *at;
        int c = x->bucket != e->bucket ? (x->bucket < e->bucket ? -1 : 1)
                                       : memcmp(x->word, e->word, std::min<size_t>(x->wordlen, e->wordlen));
        if (c == 0) c = x->wordlen < e->wordlen ? -1 : x->wordlen > e->wordlen ? 1 : 0;
        if (c > 0) break;
        at = &x->next;
    }
    e->next = *at;
    *at = e;
}

int tdic_learn_para(HTEXT owner, HTEXT ptext, LINEREC* rec, int keep) {
    if (!owner || !ptext || !rec) return 0;
    TextLocked lk(ptext);
    LINEANA* a = text_linerec_attr(ptext, rec);
    if (!a || (a->state & LINEANA_STATE) != 1 || ime_para_in_composition(ptext, rec)) return 0;
    if (!tdic_ensure(owner)) return 0;
    IMEDIC* d = tdic_of(owner);
    int64_t plen = 0;
    const char* para = ana_para_bytes(ptext, rec, &plen);
    if (!d || !para) return 0;

    const WORDSEG* prev = nullptr;  // the last segment of the compound run
    int runlen = 0;
    TDICALTS run;
    for (int i = 0; a->segs && i < a->nsegs; i++) {
        const WORDSEG g = a->segs[i];
        if (!g.reading || !a->pool || g.reading >= a->poolsize || g.offset + g.len > plen) {
            prev = nullptr;
            continue;
        }
        const int flags = (g.flags & WSF_OKURI) ? TDIC_OKURI : (g.dicflags & 1) ? TDIC_OKURIMARK : 0;
        const char* pool = a->pool + g.reading;
        if ((g.kind == WS_KATA && g.len > 3) || (g.flags & WSF_NOUN)) {
            int prefix = g.flags & WSF_PREFIX;
            int wl = std::min<int>(g.wordlen, g.len - prefix);
            const char* w = para + g.offset + prefix;
            uint32_t attr = g.attr ? uint32_t((g.attr & 0xF) - 1) & 0xF : 0;
            if (g.dicflags & 1) attr |= DA_OKURI;
            int rl = int(strlen(pool));
            tdic_add(d, pool, rl, w, wl, attr, flags);
            TDICALTS mine;
            tdic_learn_kanji(d, pool, rl, w, wl, &mine);
            if (prev && prev->offset + prev->wordlen == g.offset && runlen < 3) {
                TDICALTS joined;
                for (const auto& x : run)
                    for (const auto& y : mine) {
                        std::string r = x.first + y.first, ww = x.second + y.second;
                        if (r.size() > 255 || ww.size() > 255) continue;
                        tdic_add(d, r.data(), int(r.size()), ww.data(), int(ww.size()), 0, 0);
                        joined.emplace_back(std::move(r), std::move(ww));
                    }
                run = std::move(joined);
                runlen++;
            } else {
                run = std::move(mine);
                runlen = 1;
            }
            prev = &a->segs[i];
            continue;
        }
        std::vector<std::string> f = segment_fields(ptext, rec, &g, 0);
        if (f.size() >= 2) {
            uint32_t attr = f.size() > 2 ? uint32_t(strtol(f[2].c_str(), nullptr, 10)) : 0;
            tdic_add(d, f[1].data(), int(f[1].size()), f[0].data(), int(f[0].size()), attr, flags);
        }
        f = segment_fields(ptext, rec, &g, 2);
        if (f.size() >= 2) tdic_learn_kanji(d, f[1].data(), int(f[1].size()), f[0].data(), int(f[0].size()), nullptr);
        prev = nullptr;
    }
    for (int i = 0; a->marks && i < a->nmarks; i++) {
        const WORDSEG& m = a->marks[i];
        if (m.kind != MARK_KIND_RUBY || !m.wordlen || m.reading + m.wordlen > plen) continue;
        std::string r = ruby_reading(para + m.reading, m.wordlen);
        if (!r.empty()) tdic_learn_ruby(owner, ptext, rec, &m, r);
    }
    if (!keep) a->state = uint8_t((a->state & ~LINEANA_STATE) | 2);
    return 1;
}

int tdic_load_history(HTEXT t) {
    if (!t || !(cfg_prefs.imef & IMEF_HISTORY) || !tdic_ensure(t)) return 0;
    IMEDIC* d = tdic_of(t);
    HTEXT list = hist_open(kHistoryList, 0);
    if (!d || !list) {
        if (list) text_free(list);
        return 0;
    }
    std::string all = text_string(list);
    text_free(list);
    for (size_t at = 0; at < all.size();) {
        size_t nl = all.find('\n', at);
        std::string_view line(all.data() + at, (nl == std::string::npos ? all.size() : nl) - at);
        at = nl == std::string::npos ? all.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> f = fields(line);
        if (f.size() < 2) continue;
        uint32_t attr = f.size() > 2 ? uint32_t(strtol(std::string(f[2]).c_str(), nullptr, 10)) : 0;
        tdic_add(d, f[1].data(), int(f[1].size()), f[0].data(), int(f[0].size()), attr, TDIC_HISTORY);
    }
    return 1;
}

void mydic_reload(HTEXT t) {
    if (!t) return;
    TextLocked lk(t);
    const uint32_t began = GetTickCount();
    tdic_free(t);
    int paras = 0;
    int64_t n = 1;
    for (;; n++) {
        LINEREC* r = text_linerec(t, n, 1);
        LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
        if (!a) break;
        if (a->state & LINEANA_STATE) {
            a->state = uint8_t((a->state & ~LINEANA_STATE) | 1);
            tdic_learn_para(t, t, r, 0);
            paras++;
        }
    }
    win_trace("mydic_reload: %dparas %dms %d\n", paras, int(GetTickCount() - began), int(n));
}

HTEXT tdic_dump_text(HTEXT t) {
    HTEXT out = text_newdoc();
    if (!out) return nullptr;
    std::string s = "dump\n";
    char b[64];
    if (IMEDIC* d = tdic_of(t)) {
        for (uint32_t i = 0; d->readbucket && i < DIC_READBUCKETS; i++)
            for (auto* e = static_cast<TDICENTRY*>(d->readbucket[i]); e; e = e->next) {
                s.append(e->reading, e->readlen);
                s += '\t';
                s.append(e->word, e->wordlen);
                if (e->attr) s += (snprintf(b, sizeof b, "\tmode=%X", e->attr), b);
                if (e->eflags) s += (snprintf(b, sizeof b, " mode2=%X", e->eflags), b);
                if (e->mode) s += (snprintf(b, sizeof b, " mode3=%X", e->mode), b);
                s += (snprintf(b, sizeof b, "\thit=%d\tidx%d\n", e->hits + 1, int(e->bucket)), b);
            }
        s += "dump-rev\n";
        for (TDICENTRY* e = d->revlist; e; e = e->next) {
            s.append(e->word, e->wordlen);
            s += '\t';
            s.append(e->reading, e->readlen);
            s += '\n';
        }
    } else {
        s += "dump-rev\n";
    }
    text_addbytes(out, s.data(), int64_t(s.size()));
    text_rewind(out);
    out->modified = 0;
    return out;
}

void tdic_dump(HTEXT t) {
    HTEXT out = tdic_dump_text(t);
    if (!out) return;
    frame_show_modal(out);
    text_free(out);
}
