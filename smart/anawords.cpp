// The Japanese word list of a document: every word, compounds of up to four adjacent words,
// words with a reading written in the text and quoted phrases, each keyed by its reading in
// half-width katakana, from the input method's paragraph analysis.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "ime/imemarkup.h"
#include "ime/wordlist.h"
#include "smart/ana.h"
#include "smart/qinshare.h"
#include "text/linetab.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"

namespace {

constexpr uint16_t kO = 0x82A8, kGo = 0x82B2, kNama = 0x90B6, kNakaguro = 0x8145;
constexpr uint16_t kFlagCompound = 0x4, kFlagWritten = 0x20;

bool quitting() { return mac_sync_delivery.load() != 0; }

uint16_t code_at(const char* p) { return uint16_t((uint8_t(p[0]) << 8) | uint8_t(p[1])); }

std::string half(const char* s, int64_t n) {
    HTEXT t = text_new();
    if (!t) return {};
    ime_half_text(t, s, n);
    std::string r = text_string(t);
    text_free(t);
    return r;
}

bool hira_char(const char* p, int len) { return len == 2 && text_chrclass(p) == CK_HIRA; }
bool kata_at(const char* p, const char* e) { return p + 1 < e && text_chrclass(p) == CK_KATA; }
bool alnum_at(const char* p, const char* e) { return p < e && (uint8_t(*p) < 0x80) && isalnum(uint8_t(*p)); }

// 1 when the written word holds a kanji, kana, full-width letter, digit or space.
bool japanese(const std::string& w) {
    for (size_t i = 0; i < w.size();) {
        const uint32_t k = text_chrclass(w.c_str() + i);
        if (k == CK_KANJI || k == CK_HIRA || k == CK_KATA || k == CK_ZALNUM || k == CK_ZSPACE) return true;
        i += size_t(std::max(1, code_charlen(w.c_str() + i)));
    }
    return false;
}

// The paragraph's bytes, contiguous.
const char* para_of(HTEXT t, const LINEREC* rec) { return text_cstr(t) - text_rangestart(t) + rec->start; }

const char* reading_of(const LINEANA* a, const WORDSEG& s) {
    if (!a || !a->pool || !s.reading || s.reading >= a->poolsize) return nullptr;
    return a->pool + s.reading;
}

}  // namespace

void ana_wordlist_count(ANACOUNTS& list, const std::string& form, const std::string& readings) {
    size_t a = 0;
    while (a <= readings.size()) {
        size_t b = readings.find('\t', a);
        if (b == std::string::npos) b = readings.size();
        if (b > a) {
            const std::string key = readings.substr(a, b - a) + ":" + form;
            auto it = list.index.find(key);
            if (it != list.index.end()) {
                list.lines[it->second].second++;
            } else {
                list.index.emplace(key, list.lines.size());
                list.lines.emplace_back(key, 1);
            }
        }
        a = b + 1;
    }
}

int ana_wordlist_reading(std::string& out, HTEXT t, LINEREC* rec, int64_t pos, const WORDSEG* seg) {
    if (!t || !rec || !seg) return 0;
    const char* para = para_of(t, rec);
    if (!para) return 0;
    const char* w = para + seg->offset;
    switch (seg->kind & 7) {
    case WS_ASCII: out.append(w, seg->len); return seg->len ? 1 : 0;
    case WS_KANA: {
        const std::string h = half(w, seg->len);
        out += h;
        return h.empty() ? 0 : 1;
    }
    case WS_KANJI:
    case WS_KATA: {
        LINEREC* r = nullptr;
        WORDSEG* s = ime_segment_at(t, pos, &r);
        const LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
        const char* rd = s ? reading_of(a, *s) : nullptr;
        if (!rd || !*rd) return 0;
        out += rd;
        return 1;
    }
    default: return 0;
    }
}

void ana_wordlist_compounds(ANACOUNTS lists[4], HTEXT t, LINEREC* rec) {
    const LINEANA* a = rec ? text_linerec_attr(t, rec) : nullptr;
    if (!a || !a->segs) return;
    const char* para = para_of(t, rec);
    if (!para) return;
    const char* pend = para + linerec_len(rec);
    const bool pool = a->pool && a->poolused;
    for (int k = 0; k < a->nsegs; k++) {
        if (!(a->segs[k].flags & kFlagCompound)) continue;
        std::string form, reading;
        int end = a->segs[k].offset;
        for (int i = 0; i < 4 && k + i < a->nsegs; i++) {
            const WORDSEG& s = a->segs[k + i];
            if (!s.len) break;
            if (i > 0 && s.offset != end) break;
            const char* w = para + s.offset;
            if (w + s.len > pend) break;
            if (hira_char(w, s.len)) break;
            const int prefix = s.flags & WSF_PREFIX;
            if (prefix && i > 0) break;
            if (prefix) {
                form.append(w, size_t(prefix));
                if (prefix == 2 && code_at(w) == kGo) reading += "\xBA\xDE";  // ｺﾞ
                else if (prefix == 2 && code_at(w) == kO) reading += "\xB5";  // ｵ
            }
            int stemend = s.wordlen > prefix ? s.wordlen : s.len;
            if (stemend > s.len) stemend = s.len;
            const std::string stem(w + prefix, size_t(stemend - prefix));
            form += stem;
            const char* rd = pool ? reading_of(a, s) : nullptr;
            if (i == 0 && stem.size() == 2 && code_at(stem.c_str()) == kNama) reading += "\xC5\xCF";  // ﾅﾏ
            else if (rd && *rd) reading += rd;
            else reading += stem;
            ana_wordlist_count(lists[i], form, reading);
            end = s.offset + s.len;
            if (stemend < s.len) {
                // An inflection ending: a long one makes the next list's entry, and ends it.
                if (s.len - stemend >= 6 && i < 3)
                    ana_wordlist_count(lists[i + 1], form + std::string(w + stemend, size_t(s.len - stemend)), reading);
                break;
            }
            const char* after = para + end;
            if ((s.kind & 7) == WS_ASCII && after < pend) {
                if ((*after == ' ' && alnum_at(after + 1, pend)) || *after == '-') {
                    form += *after;
                    reading += *after;
                    end++;
                }
            } else if ((s.kind & 7) == WS_KATA && after + 1 < pend && code_at(after) == kNakaguro &&
                       kata_at(after + 2, pend)) {
                form.append(after, 2);
                end += 2;
            }
        }
    }
}

HTEXT ana_build_wordlist(HTEXT t) {
    if (!t) return nullptr;
    std::string out;
    ANACOUNTS lists[4];
    for (int64_t n = 1;; n++) {
        if (quitting()) return nullptr;
        LINEREC* rec = ime_para_analysis(t, n);
        if (!rec) break;
        ana_wordlist_compounds(lists, t, rec);
        rec = ime_para_markup(t, n);
        const LINEANA* a = rec ? text_linerec_attr(t, rec) : nullptr;
        if (!a) continue;
        const char* para = para_of(t, rec);
        if (!para) continue;
        const char* pend = para + linerec_len(rec);
        for (int i = 0; a->marks && i < a->nmarks; i++) {
            const WORDSEG& m = a->marks[i];
            if (!m.len || para + m.offset + m.len > pend) continue;
            const std::string bytes(para + m.offset, m.len);
            if (!(m.flags & kFlagWritten)) {
                std::string line;
                if (ana_wordlist_reading(line, t, rec, rec->start + m.offset, &m)) out += line + ":" + bytes + "\t1\n";
            } else if ((m.kind & 7) == WS_KANJI && m.reading && para + m.reading + m.wordlen <= pend) {
                const std::string written(para + m.reading, m.wordlen);
                out += half(written.data(), int64_t(written.size())) + ":" + bytes + ":" + written + "\t9\t2\n";
            }
        }
        for (int i = 0; a->segs && i < a->nsegs; i++) {
            const WORDSEG& s = a->segs[i];
            const int64_t span = qin_quote_span(para, pend, &s);
            if (span <= 0) continue;
            std::string line;
            if (ana_wordlist_reading(line, t, rec, rec->start + s.offset, &s))
                out += line + ":" + std::string(para + s.offset, size_t(span)) + "\t1\n";
        }
    }
    for (const ANACOUNTS& l : lists)
        for (const auto& [key, n] : l.lines) out += key + "\t" + std::to_string(n) + "\n";
    HTEXT r = text_newdoc();
    if (!r) return nullptr;
    // CR LF lines, sorted without case by their first field.
    std::string crlf;
    crlf.reserve(out.size() + out.size() / 8);
    for (char c : out) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    text_addbytes(r, crlf.data(), int64_t(crlf.size()));
    text_sort(r, 0, -1, SORT_NOCASE | 1, 0, 0);
    // Field 3: "1" on lines whose written word is no Japanese.
    std::string marked;
    marked.reserve(crlf.size() + crlf.size() / 8);
    for (ANALINE& line : ana_lines(text_string(r))) {
        std::string& l = line.s;
        const size_t tab = l.find('\t');
        const std::string f1 = l.substr(0, tab);
        const size_t colon = f1.find(':');
        std::string written = colon == std::string::npos ? f1 : f1.substr(colon + 1);
        // A written reading is part of field 1 after a second ":", not of the word.
        if (size_t c2 = written.find(':'); c2 != std::string::npos && l.find("\t9\t2") != std::string::npos)
            written.resize(c2);
        if (!japanese(written)) {
            // A third field ("2" of a written reading) becomes "1"; the count field stays.
            const size_t f3 = tab == std::string::npos ? std::string::npos : l.find('\t', tab + 1);
            if (f3 != std::string::npos) l.replace(f3 + 1, std::string::npos, "1");
            else l += "\t1";
        }
        marked += l + "\r\n";
    }
    text_empty0(r);
    text_addbytes(r, marked.data(), int64_t(marked.size()));
    r->modified = 0;
    text_rewind(r);
    return r;
}

HTEXT ana_wordlist(HTEXT t) {
    if (!t || quitting()) return nullptr;
    if (!t->mutex) text_newmutex(t);
    return ana_build_wordlist(t);
}
