#include "ime/imeruby.h"

#include <string>
#include <vector>

#include "base/chr.h"
#include "ime/comp.h"
#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/roma.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

const char kRubyOpen[] = "\x1FRT\x1E";
const char kRubyClose[] = "\x1F/RT\x1E";
constexpr uint8_t kVoiced = 0xDE, kSemiVoiced = 0xDF;

// The character starts of s, in order.
std::vector<size_t> char_starts(const std::string& s) {
    std::vector<size_t> v;
    for (size_t i = 0; i < s.size();) {
        v.push_back(i);
        int n = text_chrlen(s.c_str() + i);
        i += size_t(n > 0 ? n : 1);
    }
    return v;
}

bool all_kanji(const std::string& s) {
    for (size_t i : char_starts(s))
        if (text_chrclass(s.c_str() + i) != CK_KANJI) return false;
    return true;
}

// The base mark goes before the word when the text's notation would otherwise take a wrong
// base: a kanji just before the word (not the paragraph's first character) would join it, and
// a word that is not all kanji would lose its kana.
bool needs_base_mark(const std::string& word, HTEXT text, int64_t parastart, int64_t wordstart) {
    if (!all_kanji(word)) return true;
    if (!text || wordstart < 0 || parastart < 0 || wordstart <= parastart) return false;
    std::string before = text_range_string(text, parastart, wordstart);
    std::vector<size_t> starts = char_starts(before);
    if (starts.size() < 2) return false;  // none, or the paragraph's first character
    return text_chrclass(before.c_str() + starts.back()) == CK_KANJI;
}

}  // namespace

std::string ime_widened(const char* s, int64_t len, uint32_t flags) {
    std::string out;
    if (!s || len <= 0) return out;
    HTEXT t = text_new();
    if (!t) return out;
    ime_widen_kana(t, s, len, flags);
    out = text_string(t);
    text_free(t);
    return out;
}

const char* dic_last_kana(const DICENTRY* e) {
    if (!e || !e->reading) return nullptr;
    int n = e->readlen;
    if (n < 2) return nullptr;
    uint8_t last = uint8_t(e->reading[n - 1]);
    if (last == kVoiced || last == kSemiVoiced) return n < 3 ? nullptr : e->reading + n - 2;
    return e->reading + n - 1;
}

void ime_cand_ruby(HTEXT cand, const DICENTRY* e, int add) {
    if (!ime_rubymode || !cand || !e || !e->reading) return;
    const char* r = e->reading;
    const char* rend = r + e->readlen;
    if (add == 1)
        if (const char* k = dic_last_kana(e)) rend = k;
    int64_t cur = text_getcur(cand);
    int64_t bol = text_bol(cand, cur);
    if (bol < 0 || bol > cur) return;
    std::string head = text_range_string(cand, bol, cur);
    std::vector<size_t> starts = char_starts(head);
    // The okurigana: trailing hiragana that spell the reading's end stay outside the ruby.
    size_t run = head.size();
    while (!starts.empty() && rend > r) {
        size_t at = starts.back();
        const char* c = head.c_str() + at;
        if (run - at != 2) break;
        if (text_chrclass(c) != CK_HIRA) break;
        uint16_t h = chr_tohalfwidth(c);
        std::string half(1, char(h & 0xFF));
        if (h >> 8) half += char(h >> 8);
        if (!(h & 0xFF) || rend - r < int64_t(half.size()) || std::string(rend - half.size(), half.size()) != half) break;
        rend -= half.size();
        run = at;
        starts.pop_back();
    }
    if (rend <= r) return;  // nothing left to read: no empty ruby
    std::string mark = kRubyOpen + ime_widened(r, rend - r, (e->eflags & DE_KATA) ? 1 : 0) + kRubyClose;
    text_setcur(cand, bol + int64_t(run));
    text_insert(cand, mark.data(), TI_BYTES | uint32_t(mark.size()));
    text_setcur(cand, cur + int64_t(mark.size()));
}

void ime_ruby_notation(HTEXT out, const char* word, int64_t wordlen, const char* reading, int64_t readlen,
                       HTEXT text, int64_t parastart, int64_t wordstart) {
    if (!out || !word || wordlen < 0 || (!reading && readlen > 0)) return;
    TEXTSTYLE* st = text ? text->style : nullptr;
    std::string w(word, size_t(wordlen));
    std::string s;
    const char* base = tag_notation(st, TAG_RUBYBASE);
    if (base && needs_base_mark(w, text, parastart, wordstart)) s += base;
    s += w;
    const char* open = tag_notation(st, TAG_RUBY);
    s += open ? open : "(";
    if (readlen > 0) s.append(reading, size_t(readlen));
    const char* close = tag_notation(st, tag_close(TAG_RUBY));
    s += close ? close : ")";
    if (const char* after = tag_notation(st, tag_close(TAG_RUBYBASE))) s += after;
    text_gotoend(out);
    text_addbytes(out, s.data(), int64_t(s.size()));
}

void ime_comp_ruby(HVIEW v) {
    if (!ime_rubymode || !v || !v->imemode || !v->text) return;
    HTEXT t = v->text;
    int64_t pos = v->imecompstart;
    if (pos < 0) return;
    bool changed = false;
    for (int guard = 0; guard < 10000; guard++) {
        if (pos >= v->imecompstart + v->imecomplen) break;
        LINEREC* rec = nullptr;
        WORDSEG* seg = ime_segment_at(t, pos, &rec);
        if (!seg || !rec || seg->kind != WS_COMPOSE || !seg->len) break;
        int64_t start = rec->start + seg->offset;
        std::string bytes = text_range_string(t, start, start + seg->len);
        size_t o = bytes.find(kRubyOpen);
        size_t c = o == std::string::npos ? o : bytes.find(kRubyClose, o + sizeof kRubyOpen - 1);
        if (c != std::string::npos) {
            HTEXT repl = text_new();
            if (!repl) break;
            const size_t rs = o + sizeof kRubyOpen - 1;
            ime_ruby_notation(repl, bytes.data(), int64_t(o), bytes.data() + rs, int64_t(c - rs), t, rec->start, start);
            std::string rest = bytes.substr(c + sizeof kRubyClose - 1);
            text_gotoend(repl);
            text_addbytes(repl, rest.data(), int64_t(rest.size()));
            std::string r = text_string(repl);
            text_free(repl);
            ime_seg_replace(t, rec, seg, r.data(), int64_t(r.size()));
            changed = true;
        }
        pos = start + seg->len;
    }
    if (changed) ime_redraw_caret_para(v);
}
