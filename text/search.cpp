#include "text/search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/str.h"
#include "text/strfield.h"
#include "text/reflags.h"
#include "text/roads.h"
#include "text/searchfold.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

inline unsigned ub(const char* p) { return static_cast<unsigned char>(*p); }

// ASCII letters, digits, "$" and "_".
inline bool word_byte(unsigned c) { return c < 0x80 && (chr_class[c] & CHR_IDENT); }

inline unsigned upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Where the buffer piece that holds phys ends: no character or comparison crosses it.
int64_t piece_end(HTEXT t, int64_t phys) {
    bool gap = t->gapend > t->gapstart;
    if (gap && static_cast<uint64_t>(phys) < t->gapstart) return static_cast<int64_t>(t->gapstart);
    if (gap && t->gapend == t->buffsize) return static_cast<int64_t>(t->gapstart);
    return static_cast<int64_t>(t->buffsize);
}

// Buffer offset of a logical position; a position at the gap start lies after the gap.
int64_t phys_of(HTEXT t, int64_t log) { return text_physpos(t, log); }

bool char_start(HTEXT t, int64_t at) { return text_chrstart(t, at) == at; }

inline bool in_second(HTEXT t, int64_t phys) {
    return t->gapend > t->gapstart && static_cast<uint64_t>(phys) >= t->gapend;
}

inline bool in_gap(HTEXT t, int64_t phys) {
    return t->gapend > t->gapstart && static_cast<uint64_t>(phys) >= t->gapstart && static_cast<uint64_t>(phys) < t->gapend;
}

// chr_seqlen at p with nine bytes readable: one-byte and plain two-byte characters here,
// the rest (a variant selector may follow a pair) by it.
inline int len_inplace(const char* p) {
    unsigned c = ub(p);
    if (c < 0x80) return (c == '\r' && p[1] == '\n') ? 2 : 1;
    if ((chr_class[c] & CHR_SJISLEAD) && (chr_class[ub(p + 1)] & CHR_SJISTRAIL) && ub(p + 2) != 0xA0) return 2;
    return chr_seqlen(p, 0);
}

// The start of the character that holds c, when the run of lead-range bytes before c
// tells it; lo is a known character start at or before c, pe the piece's end. The byte
// before that run ends a character (below 0x40 it always does, but for a CR before LF;
// above, when no longer character can be around it, it is a single byte or a trail), and
// each byte of the run is a valid trail, so the run is made of pairs from its start: c
// starts a character when the run's length is even. -1 when the bytes leave it open (a
// selector starting at c would join the pair before).
int64_t start_by_run(const char* buf, int64_t lo, int64_t c, int64_t pe) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buf);
    if (c < lo || c >= pe || b[c] == 0xA0) return -1;
    int64_t j = c - 1;
    while (j >= lo && (chr_class[b[j]] & CHR_SJISLEAD)) j--;
    if (j >= lo && b[j] >= 0x40) {
        // Not an extended-form lead and not inside such a character or a selector.
        for (int64_t i = std::max(lo, j - 8); i <= j; i++)
            if (b[i] == 0x80 || b[i] == 0xA0) return -1;
    }
    int64_t k = c - (j + 1);
    if (k == 0 && j >= lo && b[j] == '\r') return -1;  // CR LF, or a selector's end
    if (k % 2 == 0) return c;
    // c follows a lead byte: a trail there makes one character of both.
    return (chr_class[b[c]] & CHR_SJISTRAIL) ? c - 1 : c;
}

// chr_tohalfwidth from a table made once: the folding matcher asks it for most characters.
// It reads the class table, so the table waits for chr_init.
uint16_t half_width(const char* p) {
    if (!(chr_class[0x81] & CHR_SJISLEAD)) return chr_tohalfwidth(p);
    static const std::array<uint16_t, 3 * 256> table = [] {
        std::array<uint16_t, 3 * 256> v{};
        for (unsigned i = 0; i < v.size(); i++) {
            char two[3] = {static_cast<char>(0x81 + i / 256), static_cast<char>(i % 256), 0};
            v[i] = chr_tohalfwidth(two);
        }
        return v;
    }();
    unsigned lead = ub(p);
    if (lead < 0x81 || lead > 0x83) return 0;
    return table[(lead - 0x81) * 256 + ub(p + 1)];
}

// The start of the character that holds at by start_by_run, the piece's start being a
// line start; -1 to step instead.
int64_t start_quick(HTEXT t, int64_t at) {
    int64_t ps = in_second(t, at) ? static_cast<int64_t>(t->gapend) : 0;
    // Records start lines anywhere.
    if (t->recsize || at < ps || in_gap(t, at)) return -1;
    return start_by_run(t->buf, ps, at, piece_end(t, at));
}

// Rising positions, in place for the usual lines and on the heap past that: a matcher
// pass makes one cache for only a few candidates.
class Marks {
public:
    bool empty() const { return n_ == 0; }
    int64_t front() const { return data()[0]; }
    int64_t back() const { return data()[n_ - 1]; }
    const int64_t* begin() const { return data(); }
    const int64_t* end() const { return data() + n_; }
    void clear() { n_ = 0; }
    void reset(int64_t v) {
        n_ = 0;
        push_back(v);
    }
    void push_back(int64_t v) {
        if (n_ < INPLACE) {
            inplace_[n_++] = v;
            return;
        }
        if (n_ == INPLACE) heap_.assign(inplace_, inplace_ + INPLACE);
        heap_.push_back(v);
        n_++;
    }

private:
    static constexpr size_t INPLACE = 32;
    const int64_t* data() const { return n_ > INPLACE ? heap_.data() : inplace_; }
    int64_t inplace_[INPLACE];
    size_t n_ = 0;
    std::vector<int64_t> heap_;
};

// Character starts as text_chrstart finds them, for the candidates of one matcher pass.
// Stepping from the line start for every candidate is quadratic on a long line; the
// candidates come in order (rising forward, falling backward), so stepping goes on from
// the highest start known in the same line, and a falling candidate steps from the
// nearest of the starts kept every MARK_STEP bytes on the way up. Within a line the
// steps from its start pass every start found there, so the answers are the same.
// Most candidates are answered from the bytes just before them (start_by_run) first.
class StartCache {
public:
    explicit StartCache(HTEXT t) : t_(t), quick_(!text_foldscanrefon()) {}

    int64_t start_of(int64_t at) {
        int64_t quick = quick_ ? quick_start(at) : -1;
        if (quick >= 0) return quick;
        if (marks_.empty() || at < marks_.front() || in_second(t_, at) != in_second(t_, marks_.front()) ||
            (at > last_ && break_between(last_, at))) {
            marks_.reset(quick_ ? anchor(at) : text_linestart(t_, at));
            last_ = marks_.front();
            if (last_ < 0) {
                marks_.clear();
                return -1;
            }
        }
        if (at < last_) {
            auto m = std::upper_bound(marks_.begin(), marks_.end(), at);
            return step(*(m - 1), at, false);
        }
        last_ = step(last_, at, true);
        return last_;
    }
    bool is_start(int64_t at) { return start_of(at) == at; }

private:
    static constexpr int64_t MARK_STEP = 16;
    static constexpr int64_t ANCHOR_BACK = 512;

    int64_t quick_start(int64_t at) const { return start_quick(t_, at); }

    // A character start at or before at in its piece: after the nearest byte below 0x40 (it
    // always ends a character, a CR but before LF), else the line's start. A long line then
    // costs a short walk, not one from its start.
    int64_t anchor(int64_t at) const {
        const int64_t ps = in_second(t_, at) ? static_cast<int64_t>(t_->gapend) : 0;
        if (!t_->recsize && !in_gap(t_, at) && at >= ps)
            for (int64_t q = at - 1, lim = std::max(ps, at - ANCHOR_BACK); q >= lim; q--) {
                const unsigned c = ub(t_->buf + q);
                if (c < 0x40 && c != '\r') return q + 1;
            }
        return text_linestart(t_, at);
    }

    // Whether a byte that may end a line (LF; a CR in CR mode) lies in [a, b): a line
    // start may then lie between.
    bool break_between(int64_t a, int64_t b) const {
        size_t n = static_cast<size_t>(b - a);
        if (memchr(t_->buf + a, '\n', n)) return true;
        return (t_->lineflags[0] & TLF0_CRMODE) && memchr(t_->buf + a, '\r', n);
    }

    // The start of the character that holds at, stepping from the start q. Far from the
    // piece's end a character's length is read in place; the common kinds directly.
    int64_t step(int64_t q, int64_t at, bool keep) {
        int64_t pe = piece_end(t_, q);
        while (q < at) {
            int n = quick_ && q + 9 <= pe && !in_gap(t_, q) ? len_inplace(t_->buf + q) : text_chrlenat(t_, q);
            if (n <= 0 || q + n > at) break;
            q += n;
            if (keep && q - marks_.back() >= MARK_STEP) marks_.push_back(q);
        }
        return q;
    }

    HTEXT t_;
    bool quick_;         // off for the reference of the differential tests
    Marks marks_;        // rising starts in one line; the first is its line start
    int64_t last_ = -1;  // the highest start reached in that line
};

// The match [at, at + n) ends on a character boundary of the text (a plain backward
// match may continue past the gap).
bool char_end(HTEXT t, int64_t at, int64_t n) {
    // Well inside a piece the characters are read in place.
    if (!in_gap(t, at) && at + n + 9 <= piece_end(t, at) && !text_foldscanrefon()) {
        int64_t q = at, e = at + n;
        while (q < e) q += len_inplace(t->buf + q);
        return q == e;
    }
    int64_t q = text_logpos(t, at), e = q + n;
    while (q < e) {
        int k = text_chrlenat(t, text_physpos(t, q));
        if (k <= 0) return false;
        q += k;
    }
    return q == e;
}

// The n bytes from at equal pat, reading on past the gap.
bool equal_at(HTEXT t, int64_t at, const char* pat, int64_t n) {
    int64_t pe = piece_end(t, at);
    int64_t k = std::min(n, pe - at);
    if (memcmp(t->buf + at, pat, static_cast<size_t>(k)) != 0) return false;
    if (k == n) return true;
    if (pe != static_cast<int64_t>(t->gapstart) || t->gapend == t->buffsize) return false;
    int64_t rest = n - k;
    if (static_cast<int64_t>(t->gapend) + rest > static_cast<int64_t>(t->buffsize)) return false;
    return memcmp(t->buf + t->gapend, pat + k, static_cast<size_t>(rest)) == 0;
}

// Start of the character before at (across the gap), or -1 at the text's start.
int64_t prev_start(HTEXT t, int64_t at, StartCache* sc = nullptr) {
    if (t->gapend > t->gapstart && static_cast<uint64_t>(at) == t->gapend) at = static_cast<int64_t>(t->gapstart);
    if (at <= 0) return -1;
    return sc ? sc->start_of(at - 1) : text_chrstart(t, at - 1);
}

// The byte at a logical position, or -1 past the text's end. A match may run on past
// the gap, so what follows it is read here and never at a buffer offset.
int byte_log(HTEXT t, int64_t log) {
    if (log < 0 || log >= text_len(t)) return -1;
    return static_cast<int>(ub(t->buf + text_physpos(t, log)));
}

// Case-folded comparison of n bytes stepping by the pattern's characters, so that the
// trail byte of a double-byte character is never folded.
bool nicmp_chars(const char* text, const char* pat, int64_t n) {
    const char* end = pat + n;
    while (pat < end) {
        int k = search_pat_chrlen(pat, end);
        if (k == 1) {
            if (upper(ub(text)) != upper(ub(pat))) return false;
        } else if (memcmp(text, pat, static_cast<size_t>(k)) != 0) {
            return false;
        }
        text += k;
        pat += k;
    }
    return true;
}

int hexval(unsigned c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::string decode_escapes(const std::string& s) {
    std::string out;
    size_t i = 0, n = s.size();
    while (i < n) {
        if (s[i] != '\\') {
            int k = search_pat_chrlen(s.data() + i, s.data() + n);
            out.append(s, i, static_cast<size_t>(k));
            i += static_cast<size_t>(k);
            continue;
        }
        if (i + 1 >= n) {
            out += '\\';  // a last backslash stays
            break;
        }
        char c = s[i + 1];
        if (c == 0) break;
        if (c == 'n') {
            out += "\r\n";
            i += 2;
        } else if (c == 's') {
            out += ' ';
            i += 2;
        } else if (c == 't') {
            out += '\t';
            i += 2;
        } else if (c == 'x' && i + 2 < n && s[i + 2] == 'x') {
            size_t j = i + 3;
            int pairs = 0;
            while (j + 1 < n && hexval(ub(&s[j])) >= 0 && hexval(ub(&s[j + 1])) >= 0) {
                out += static_cast<char>(hexval(ub(&s[j])) * 16 + hexval(ub(&s[j + 1])));
                j += 2;
                pairs++;
            }
            if (pairs == 0) {
                i += 1;  // only the backslash goes
            } else {
                i = j;  // an odd last digit stays as text
            }
        } else if (c == 'x') {
            if (i + 3 < n && hexval(ub(&s[i + 2])) >= 0 && hexval(ub(&s[i + 3])) >= 0) {
                out += static_cast<char>(hexval(ub(&s[i + 2])) * 16 + hexval(ub(&s[i + 3])));
                i += 4;
            } else {
                out += 'x';
                i += 2;
            }
        } else {
            int k = search_pat_chrlen(s.data() + i + 1, s.data() + n);
            out.append(s, i + 1, static_cast<size_t>(k));
            i += 1 + static_cast<size_t>(k);
        }
    }
    return out;
}

std::string fold_width(const std::string& s, bool nocase) {
    std::string out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        int k = search_pat_chrlen(p, end);
        if (k == 2) {
            uint16_t h = chr_tohalfwidth(p);
            if (h) {
                unsigned c = h & 0xFF;
                out += static_cast<char>(nocase ? upper(c) : c);
                p += 2;
                continue;
            }
        } else if (k == 1 && nocase) {
            out += static_cast<char>(upper(ub(p)));
            p++;
            continue;
        } else if (k == 3 && nocase) {
            // An accented Latin letter stands for its base letter.
            const unsigned c = chr_fold_accent(p);
            if (c >= 'A' && c <= 'Z') {
                out += static_cast<char>(c);
                p += 3;
                continue;
            }
        }
        out.append(p, static_cast<size_t>(k));
        p += k;
    }
    return out;
}

std::string keep_words(const std::string& s, bool nocase) {
    std::string out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        int k = search_pat_chrlen(p, end);
        if (text_iswordchr(p)) {
            if (k == 1 && nocase)
                out += static_cast<char>(upper(ub(p)));
            else
                out.append(p, static_cast<size_t>(k));
        }
        p += k;
    }
    return out;
}

bool is_blank_at(const std::string& s, size_t i, size_t* len) {
    if (s[i] == ' ') {
        *len = 1;
        return true;
    }
    if (i + 1 < s.size() && ub(&s[i]) == 0x81 && ub(&s[i + 1]) == 0x40) {
        *len = 2;
        return true;
    }
    return false;
}

// Words of a blank-separated list, stepping by characters.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::string cur;
    size_t i = 0;
    while (i < s.size()) {
        size_t bl;
        if (is_blank_at(s, i, &bl)) {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
            i += bl;
            continue;
        }
        int k = search_pat_chrlen(s.data() + i, s.data() + s.size());
        cur.append(s, i, static_cast<size_t>(k));
        i += static_cast<size_t>(k);
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

bool set_pattern(SEARCHPAT* sp, const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (!p) return false;
    memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    if (sp->state & SPS_OWNPAT) free(sp->pattern);
    sp->pattern = p;
    sp->len = static_cast<int32_t>(s.size());
    sp->state |= SPS_OWNPAT;
    return true;
}

bool is_lb(HTEXT t, int64_t at) { return text_isbolat(t, at) != 0; }

// Bounds [a, b) of TAB field n (from 1) of the line that holds at; false when absent.
bool field_bounds(HTEXT t, int64_t at, int n, int64_t* a, int64_t* b) {
    int64_t s = text_linestart(t, at), e = text_lineend(t, at);
    int k = 1;
    int64_t q = s;
    while (k < n) {
        const char* tab = static_cast<const char*>(memchr(t->buf + q, '\t', static_cast<size_t>(e - q)));
        if (!tab) return false;
        q = tab - t->buf + 1;
        k++;
    }
    const char* tab = static_cast<const char*>(memchr(t->buf + q, '\t', static_cast<size_t>(e - q)));
    *a = q;
    *b = tab ? tab - t->buf : e;
    return true;
}

bool within(int64_t at, int64_t n, int64_t a, int64_t b, uint32_t f) {
    if (f & SRCH_WHOLE) return at == a && at + n == b;
    if (f & SRCH_LINESTART) return at == a;
    return at >= a && at + n <= b;
}

// The tagged word's value [a, b) in the line that holds at.
bool tag_bounds(HTEXT t, int64_t at, uint32_t tag, int64_t* a, int64_t* b) {
    int64_t s = text_linestart(t, at), e = text_lineend(t, at);
    std::string line(t->buf + s, static_cast<size_t>(e - s));
    bool words = t->dockind == 'f';
    const char* v = str_tagfield(line.c_str(), tag, words ? STRF_WORDS : STRF_PLAIN);
    if (!v) return false;
    int64_t off = v - line.c_str();
    int64_t n = words ? str_fieldlenword(v) : str_fieldend(v) - v;
    *a = s + off;
    *b = s + off + n;
    return true;
}

int64_t result_of(HTEXT t, SEARCHPAT* sp, int64_t at, int64_t n) {
    sp->mlen = static_cast<int32_t>(n);
    return text_logpos(t, at);
}

int check(HTEXT t, int64_t at, SEARCHPAT* sp, int checkstart, StartCache* sc);

bool accept(HTEXT t, SEARCHPAT* sp, int64_t at, int64_t n, int checkstart, StartCache* sc = nullptr) {
    sp->mlen = static_cast<int32_t>(n);
    return check(t, at, sp, checkstart, sc) == 1;
}

// The context of a range is read by logical position: where the gap lies must not change
// what "^", "$" and the word assertions see at the range's ends.
bool regex_linestart(HTEXT t, int64_t phys) {
    if (t->recsize) return is_lb(t, phys);
    int64_t log = text_logpos(t, phys);
    if (log <= 0) return true;
    int c = byte_log(t, log - 1);
    if (c == '\n') return true;
    return c == '\r' && (t->lineflags[0] & TLF0_CRMODE) && byte_log(t, log) != '\n';
}

int64_t match_regex(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp, int mode) {
    uint32_t base = 0;
    if (sp->flags & SRCH_BACKWARD) base |= RE_BACKWARD;
    if (sp->state & SPS_ANCHORED) base |= RE_ANCHORED;
    uint32_t tail = 0;
    if (mode != 3) {
        int c = byte_log(t, text_logpos(t, to));
        if (c >= 0 && c != '\r' && c != '\n') {
            tail |= RE_NOTEOL;
            if (word_byte(static_cast<unsigned>(c))) tail |= RE_WORDAFTER;
        }
    }
    // What "^" and the word assertions see before a range that starts at lo. The character
    // before is read from the bytes just before lo where they tell, not stepped to from the
    // line's start: a replace-all over one long line asks for every match.
    StartCache sc(t);
    auto head = [&](int64_t lo) -> uint32_t {
        if (mode == 3 || !(mode == 2 || !regex_linestart(t, lo))) return 0;
        uint32_t o = RE_NOTBOL;
        int64_t log = text_logpos(t, lo);
        // In byte mode the character before is the byte before.
        int64_t p = log <= 0 ? -1 : (sp->state & SPS_BYTES) ? phys_of(t, log - 1) : prev_start(t, lo, &sc);
        if (p >= 0 && word_byte(ub(t->buf + p))) o |= RE_WORDBEFORE;
        return o;
    };
    // A candidate the checks refuse (a whole-word test, a field) is passed by: the search
    // goes on one character beyond its start (backward: it must end before that one's end).
    const bool back = base & RE_BACKWARD;
    int64_t lo = from, hi = to;
    uint32_t opt = base | tail | head(lo);
    while (lo < hi) {
        int64_t ml = 0;
        const char* m = text_road_or<const char*>(nullptr, text_roads.re_search, sp->re, t->buf + lo, hi - lo, opt, &ml);
        if (!m) return -1;
        int64_t at = m - t->buf;
        if (accept(t, sp, at, ml, 0)) return text_logpos(t, at);
        if (back) {
            const int64_t e = at + std::max<int64_t>(ml, 1) - 1;
            if (e >= hi || e <= lo) return -1;
            hi = e;
            // The range now ends inside the text it had after it.
            opt = base | head(lo);
            if (mode != 3) {
                const int c = ub(t->buf + hi);
                if (c != '\r' && c != '\n') opt |= RE_NOTEOL | (word_byte(unsigned(c)) ? RE_WORDAFTER : 0u);
            }
        } else {
            const int64_t next = at + std::max<int64_t>(text_chrlenat(t, at), 1);
            if (next <= lo) return -1;
            lo = next;
            opt = base | tail | head(lo);
        }
    }
    return -1;
}

// Object search of a word: the word itself, its UTF-16 big-endian form in hexadecimal
// digits, or its raw UTF-16 big-endian bytes.
int64_t match_objstr(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    std::string forms[3];
    forms[0].assign(sp->pattern, static_cast<size_t>(sp->len));
    if (uint16_t* w = code_mbtowdupn(sp->pattern, sp->len)) {
        static const char hex[] = "0123456789abcdef";
        for (uint16_t* u = w; *u; u++) {
            for (int sh = 12; sh >= 0; sh -= 4) forms[1] += hex[(*u >> sh) & 0xF];
            forms[2] += static_cast<char>(*u >> 8);
            forms[2] += static_cast<char>(*u & 0xFF);
        }
        mem_free(w);
    }
    bool back = sp->flags & SRCH_BACKWARD;
    for (int64_t i = back ? to - 1 : from; back ? i >= from : i < to; i += back ? -1 : 1) {
        for (auto& f : forms) {
            int64_t n = static_cast<int64_t>(f.size());
            if (n && i + n <= to && memcmp(t->buf + i, f.data(), static_cast<size_t>(n)) == 0)
                return result_of(t, sp, i, n);
        }
    }
    return -1;
}

int64_t match_otherchr(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    StartCache sc(t);
    bool back = sp->flags & SRCH_BACKWARD;
    for (int64_t i = back ? to - 1 : from; back ? i >= from : i < to; i += back ? -1 : 1) {
        unsigned c = ub(t->buf + i);
        if (c != 0x80 && c != 0xA0) continue;
        if (accept(t, sp, i, text_chrlenat(t, i), 1, &sc)) return text_logpos(t, i);
    }
    return -1;
}

int64_t match_exact_ref(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    StartCache sc(t);
    const char* pat = sp->pattern;
    int64_t n = sp->len;
    if (sp->flags & SRCH_BACKWARD) {
        int64_t q = to;
        while (q > from) {
            auto* hit = static_cast<const char*>(memrchr(t->buf + from, ub(pat), static_cast<size_t>(q - from)));
            if (!hit) break;
            int64_t at = hit - t->buf;
            if (equal_at(t, at, pat, n) && accept(t, sp, at, n, 1, &sc))
                return text_logpos(t, at);
            q = at;
        }
        return -1;
    }
    if (sp->state & SPS_ANCHORED) {
        if (from + n <= to && memcmp(t->buf + from, pat, static_cast<size_t>(n)) == 0 && accept(t, sp, from, n, 1))
            return text_logpos(t, from);
        return -1;
    }
    int64_t q = from;
    while (q + n <= to) {
        auto* hit = static_cast<const char*>(memmem(t->buf + q, static_cast<size_t>(to - q), pat, static_cast<size_t>(n)));
        if (!hit) break;
        int64_t at = hit - t->buf;
        if (accept(t, sp, at, n, 1, &sc)) return text_logpos(t, at);
        q = at + 1;
    }
    return -1;
}

// Candidates that must start characters (outside byte mode): the scan may leave out
// sure trail bytes, from where the piece's bytes begin. Records start lines anywhere, so
// not there.
int64_t starts_floor(HTEXT t, const SEARCHPAT* sp, int64_t from) {
    if ((sp->state & SPS_BYTES) || t->recsize) return -1;
    return in_second(t, from) ? static_cast<int64_t>(t->gapend) : 0;
}

// A filter of this thread's kept ones, or built here for a matcher that runs inside
// another's check (a word of an AND list), which must not replace the outer one's.
class ScanHold {
public:
    ScanHold() { depth()++; }
    ~ScanHold() { depth()--; }
    const FOLDSCAN* exact(const char* pat, int64_t n, bool nocase) {
        if (depth() == 1) return foldscan_exactkept(pat, n, nocase);
        foldscan_exact(&own_, pat, n, nocase);
        return &own_;
    }
    const FOLDSCAN* fold(const SEARCHPAT* sp) {
        if (depth() == 1) return foldscan_foldkept(sp);
        foldscan_fold(&own_, sp);
        return &own_;
    }

private:
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
    FOLDSCAN own_;
};

// The candidates of a skip scan, rising or falling, through take until it takes one.
// Should a check move the gap (it looks for the other words of an AND list), the bytes
// change: the scan then reads them again from the next position, as a comparison at
// every position would.
template <typename F>
int64_t scan_each(HTEXT t, const FOLDSCAN* fs, int64_t lo, int64_t hi, int64_t limit, int64_t floor, bool down,
                  F& take) {
    struct Ctx {
        HTEXT t;
        F* take;
        uint64_t gs, ge;
        char* buf;
        bool moved;
    } ctx{t, &take, 0, 0, nullptr, false};
    FOLDTAKE call = [](void* p, int64_t x) {
        Ctx* c = static_cast<Ctx*>(p);
        if ((*c->take)(x)) return true;
        c->moved = c->t->gapstart != c->gs || c->t->gapend != c->ge || c->t->buf != c->buf;
        return c->moved;
    };
    while (lo < hi) {
        ctx.gs = t->gapstart;
        ctx.ge = t->gapend;
        ctx.buf = t->buf;
        ctx.moved = false;
        int64_t c = down ? foldscan_last(fs, t->buf, lo, hi, limit, floor, call, &ctx)
                         : foldscan_first(fs, t->buf, lo, hi, limit, floor, call, &ctx);
        if (c < 0 || !ctx.moved) return c;
        if (down)
            hi = c;
        else
            lo = c + 1;
    }
    return -1;
}

// Exact: candidates from the skip scan over the whole pattern. Backward, a match starting
// in the last bytes of the range may run on past its end (and past the gap): those few
// starts are tried first as the reference tries them.
int64_t match_exact(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    // One position at a time the C library's search of the whole pattern is faster.
    if ((sp->state & SPS_ANCHORED) || text_foldscanrefon() || !foldscan_vectored())
        return match_exact_ref(t, from, to, sp);
    const char* pat = sp->pattern;
    int64_t n = sp->len;
    ScanHold hold;
    const FOLDSCAN* scan = hold.exact(pat, n, false);
    StartCache sc(t);
    int64_t last = to - n;  // the last start whose match ends within the range
    bool back = sp->flags & SRCH_BACKWARD;
    if (back) {
        int64_t q = to, low = std::max(from, last + 1);
        while (q > low) {
            auto* hit = static_cast<const char*>(memrchr(t->buf + low, ub(pat), static_cast<size_t>(q - low)));
            if (!hit) break;
            int64_t at = hit - t->buf;
            if (equal_at(t, at, pat, n) && accept(t, sp, at, n, 1, &sc)) return text_logpos(t, at);
            q = at;
        }
    }
    auto take = [&](int64_t c) {
        return memcmp(t->buf + c, pat, static_cast<size_t>(n)) == 0 && accept(t, sp, c, n, 1, &sc);
    };
    int64_t r = scan_each(t, scan, from, last + 1, to, starts_floor(t, sp, from), back, take);
    return r < 0 ? -1 : text_logpos(t, r);
}

// The case-only and folding matchers as they compare at every position: the reference
// the skip scans below must agree with.
int64_t match_case_ref(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    const char* pat = sp->pattern;
    int64_t n = sp->len;
    unsigned c = ub(pat);
    unsigned lo = (c >= 'A' && c <= 'Z') ? c + 32 : c, up = upper(c);
    StartCache sc(t);
    auto try_at = [&](int64_t at) {
        unsigned b = ub(t->buf + at);
        if (b != lo && b != up) return false;
        if (at + n > to) return false;
        return nicmp_chars(t->buf + at, pat, n) && accept(t, sp, at, n, 1, &sc);
    };
    if (sp->state & SPS_ANCHORED) return try_at(from) ? text_logpos(t, from) : -1;
    if (sp->flags & SRCH_BACKWARD) {
        for (int64_t at = to - 1; at >= from; at--)
            if (try_at(at)) return text_logpos(t, at);
        return -1;
    }
    for (int64_t at = from; at < to; at++)
        if (try_at(at)) return text_logpos(t, at);
    return -1;
}

int64_t match_fold_ref(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    // Forward candidates step by characters from the start, so the start itself must be
    // one: a range may begin on a trail byte.
    bool aligned = (sp->state & SPS_BYTES) || char_start(t, from);
    StartCache sc(t);
    if (sp->state & SPS_ANCHORED) {
        if (!aligned) return -1;
        int n = text_foldmatch(t->buf + from, sp, t);
        return n > 0 && accept(t, sp, from, n, 0) ? text_logpos(t, from) : -1;
    }
    if (sp->flags & SRCH_BACKWARD) {
        for (int64_t at = to - 1; at >= from; at--) {
            int n = text_foldmatch(t->buf + at, sp, t);
            if (n > 0 && accept(t, sp, at, n, 1, &sc)) return text_logpos(t, at);
        }
        return -1;
    }
    int64_t at = from;
    if (!aligned) {
        int64_t c = text_chrstart(t, from);
        int k = text_chrlenat(t, c);
        at = c + (k > 0 ? k : 1);
    }
    while (at < to) {
        int n = text_foldmatch(t->buf + at, sp, t);
        if (n > 0 && accept(t, sp, at, n, 0, &sc)) return text_logpos(t, at);
        int k = text_chrlenat(t, at);
        at += k > 0 ? k : 1;
    }
    return -1;
}

// The first byte after the last byte below 0x40 (CR aside) in [at, c), or at when there
// is none. Such a byte is always the last byte of its character (a one-byte character, the
// LF of CR LF, the end of a variant selector), so stepping by characters from at passes the
// start after it: stepping may go on from there.
int64_t sync_after(const char* buf, int64_t at, int64_t c) {
    for (int64_t y = c - 1; y >= at; y--) {
        unsigned b = ub(buf + y);
        if (b < 0x40 && b != '\r') return y + 1;
    }
    return at;
}

int64_t match_case(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    if ((sp->state & SPS_ANCHORED) || text_foldscanrefon()) return match_case_ref(t, from, to, sp);
    const char* pat = sp->pattern;
    int64_t n = sp->len;
    int64_t last = to - n;  // the last start whose match ends within the range
    if (last < from) return -1;
    ScanHold hold;
    const FOLDSCAN* scan = hold.exact(pat, n, true);
    StartCache sc(t);
    auto take = [&](int64_t c) {
        bool same = scan->verbatim ? memcmp(t->buf + c, pat, static_cast<size_t>(n)) == 0 : nicmp_chars(t->buf + c, pat, n);
        return same && accept(t, sp, c, n, 1, &sc);
    };
    int64_t r = scan_each(t, scan, from, last + 1, to, starts_floor(t, sp, from), sp->flags & SRCH_BACKWARD, take);
    return r < 0 ? -1 : text_logpos(t, r);
}

int64_t match_fold(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    if ((sp->state & SPS_ANCHORED) || text_foldscanrefon()) return match_fold_ref(t, from, to, sp);
    ScanHold hold;
    const FOLDSCAN* scan = hold.fold(sp);
    StartCache sc(t);
    if (sp->flags & SRCH_BACKWARD) {
        auto take = [&](int64_t c) {
            int n = text_foldmatch(t->buf + c, sp, t);
            return n > 0 && accept(t, sp, c, n, 1, &sc);
        };
        // Backward candidates must start characters: sure trail bytes are left out.
        int64_t r = scan_each(t, scan, from, to, to, starts_floor(t, sp, from), true, take);
        return r < 0 ? -1 : text_logpos(t, r);
    }
    // Forward candidates are the character starts met stepping from the first one; at is
    // the next of them still to be reached.
    int64_t at = from, known = start_quick(t, from);
    if (!(sp->state & SPS_BYTES) && !(known >= 0 ? known == from : char_start(t, from))) {
        int64_t c = text_chrstart(t, from);
        int k = text_chrlenat(t, c);
        at = c + (k > 0 ? k : 1);
    }
    int64_t pe = piece_end(t, at);
    auto take = [&](int64_t c) {
        if (c < at) return false;  // inside a character
        if (at < c) {
            int64_t start = start_by_run(t->buf, at, c, pe);
            at = start >= 0 ? start : sync_after(t->buf, at, c);
            while (at < c) {
                int k = at + 9 <= pe ? len_inplace(t->buf + at) : text_chrlenat(t, at);
                at += k > 0 ? k : 1;
            }
            if (at != c) return false;
        }
        int n = text_foldmatch(t->buf + c, sp, t);
        return n > 0 && accept(t, sp, c, n, 0, &sc);
    };
    // Stepping from at never lands on a sure trail byte past it: those are left out.
    int64_t r = at < to ? scan_each(t, scan, at, to, to, at, false, take) : -1;
    return r < 0 ? -1 : text_logpos(t, r);
}

}  // namespace

// ---- Compiling ----

int text_patcompile(SEARCHPAT* sp, HTEXT ctx, const void* pattern, uint32_t flags, int64_t len) {
    if (!sp) return 0;
    std::string w;
    if (flags & SRCH_REGEXOBJ) {
        sp->re = static_cast<REGEX*>(const_cast<void*>(pattern));
        w = "";
        sp->len = 1;
    } else {
        const char* p = nullptr;
        int64_t n = 0;
        if (flags & SRCH_COUNTED) {
            p = static_cast<const char*>(pattern);
            n = p && len > 0 ? len : 0;
        } else if (flags & SRCH_FIELDTEXT) {
            p = text_fieldptr(pattern, &n);
        } else {
            p = text_line(pattern, &n);
        }
        if (p && n > 0) w.assign(p, static_cast<size_t>(n));
    }
    if (flags & SRCH_BYTES) flags &= ~SRCH_NOCASE;
    if (ctx && ctx->lfmode != 0 && (flags & SRCH_SKIPSYM)) {
        flags &= ~SRCH_SKIPSYM;
        if (!w.empty() && w[0] >= '0' && w[0] <= '9') {
            sp->state |= SPS_OBJNUM;
            flags |= SRCH_WORD;
        } else {
            sp->state |= SPS_OBJSTR;
        }
    }
    if ((flags & SRCH_FIELD) == 15) {
        flags &= ~SRCH_FIELD;
        sp->tag = static_cast<int32_t>(id_oftext(w.c_str()));
        size_t i = 0;
        while (i < w.size() && word_byte(ub(&w[i]))) i++;
        if (i < w.size() && w[i] == ':') i++;
        if (i < w.size() && w[i] == ' ') i++;
        w.erase(0, i);
    }
    if ((flags & SRCH_HEADER) && !w.empty()) {
        size_t c = w.find(':');
        // "X:" opens a private field name: its colon is part of the name.
        if (c == 1 && (w[0] == 'X' || w[0] == 'x')) c = w.find(':', 2);
        if (c != std::string::npos) {
            sp->prefix = static_cast<char*>(malloc(c + 2));
            if (sp->prefix) {
                memcpy(sp->prefix, w.data(), c + 1);
                sp->prefix[c + 1] = 0;
                sp->prefixlen = static_cast<int32_t>(c + 1);
                size_t v = c + 1;
                while (v < w.size() && (w[v] == ' ' || w[v] == '\t')) v++;
                w.erase(0, v);
            }
        }
    }
    bool regex = flags & (SRCH_REGEX | SRCH_REGEXOBJ);
    if (regex) {
        flags &= ~(SRCH_NOWIDTH | SRCH_SKIPSYM | SRCH_AND | SRCH_NEAREST);
        if (!(flags & SRCH_REGEXOBJ)) {
            uint32_t opts = flags & SRCH_NOCASE, bytes = (flags & SRCH_BYTES) ? RE_BYTES : 0;
            if (ctx && (ctx->b32 & TEXT_REGEXCACHE)) {
                // The text's last expression: kept as it is for the same pattern, else
                // recompiled in place; the text owns it.
                if (ctx->regex && !text_road_or(0, text_roads.re_update, ctx->regex, w.c_str(), opts, bytes)) {
                    text_road(text_roads.regex_free, ctx->regex);
                    ctx->regex = nullptr;
                }
                if (!ctx->regex) ctx->regex = text_road_or<REGEX*>(nullptr, text_roads.re_new, w.c_str(), opts, bytes, 0u);
                sp->re = ctx->regex;
            } else {
                sp->re = text_road_or<REGEX*>(nullptr, text_roads.re_new, w.c_str(), opts, bytes, 0u);
                if (sp->re) sp->state |= SPS_OWNRE;
            }
        }
    }
    sp->flags = (flags & SRCH_NEAREST) ? (flags & ~SRCH_AND) : flags;
    sp->field = static_cast<int32_t>(flags & SRCH_FIELD);
    if (flags & SRCH_BYTES) sp->state |= SPS_BYTES;
    if ((flags & SRCH_ESCAPES) && !regex && w.find('\\') != std::string::npos) {
        if (w == "\\(unicode)")
            sp->state |= SPS_OTHERCHR;
        else
            w = decode_escapes(w);
    }
    if (flags & SRCH_NOWIDTH) w = fold_width(w, flags & SRCH_NOCASE);
    if (sp->flags & (SRCH_AND | SRCH_NEAREST)) {
        std::vector<std::string> words = split_words(w);
        w = words.empty() ? std::string() : words[0];
        SEARCHPAT** tail = &sp->next;
        uint32_t wf = (flags & ~(SRCH_AND | SRCH_NEAREST | SRCH_COUNTED | SRCH_FIELDTEXT | SRCH_ESCAPES |
                                 SRCH_NOWIDTH | SRCH_HEADER)) |
                      SRCH_COUNTED;
        // The words are already decoded and folded; compiling them again must not repeat it.
        for (size_t i = 1; i < words.size(); i++) {
            std::string ww = words[i];
            SEARCHPAT* nx = text_patnew(ctx, ww.data(), wf, static_cast<int64_t>(ww.size()));
            if (!nx) break;
            nx->flags |= flags & SRCH_NOWIDTH;
            *tail = nx;
            tail = &nx->next;
        }
    } else if (flags & SRCH_SKIPSYM) {
        w = keep_words(w, flags & SRCH_NOCASE);
    }
    if ((flags & SRCH_WORD) && !w.empty()) {
        if (word_byte(ub(&w[0]))) sp->state |= SPS_WORDFIRST;
        const char* p = w.data();
        const char* end = p + w.size();
        const char* last = p;
        while (p < end) {
            last = p;
            p += search_pat_chrlen(p, end);
        }
        if (word_byte(ub(last))) sp->state |= SPS_WORDLAST;
    }
    if (!(flags & SRCH_REGEXOBJ)) {
        if (!set_pattern(sp, w)) return 0;
        sp->len = static_cast<int32_t>(w.size());
    }
    sp->mlen = sp->len;
    return 1;
}

SEARCHPAT* text_patnew(HTEXT ctx, const void* pattern, uint32_t flags, int64_t len) {
    auto* sp = static_cast<SEARCHPAT*>(calloc(1, sizeof(SEARCHPAT)));
    if (!sp) return nullptr;
    sp->state = SPS_ALLOC;
    text_patcompile(sp, ctx, pattern, flags, len);
    return sp;
}

SEARCHPAT* text_patref(SEARCHPAT* sp) {
    if (!sp || !(sp->state & SPS_ALLOC)) return nullptr;
    sp->shares++;
    return sp;
}

void text_patfree(SEARCHPAT* sp) {
    if (!sp) return;
    if ((sp->state & SPS_ALLOC) && sp->shares) {
        sp->shares--;
        return;
    }
    if (sp->state & SPS_OWNPAT) free(sp->pattern);
    if (sp->state & SPS_OWNRE) text_road(text_roads.regex_free, sp->re);
    free(sp->prefix);
    SEARCHPAT* nx = sp->next;
    while (nx) {
        SEARCHPAT* after = nx->next;
        nx->next = nullptr;
        nx->shares = 0;
        text_patfree(nx);
        nx = after;
    }
    if (sp->state & SPS_ALLOC)
        free(sp);
    else
        memset(sp, 0, sizeof(*sp));
}

int text_patopt(SEARCHPAT* sp, uint32_t id, int value) {
    uint16_t bit = id == SPO_ANDRANGE ? SPS_ANDRANGE : id == SPO_INORDER ? SPS_INORDER : 0;
    if (!bit) return 0;
    if (sp) sp->state = static_cast<uint16_t>((value & 1) ? (sp->state | bit) : (sp->state & ~bit));
    return value;
}

uint32_t text_patflags(const SEARCHPAT* sp) { return sp ? sp->flags : 0; }

const char* text_patstr(const SEARCHPAT* sp, int32_t* len) {
    if (len) *len = sp ? sp->len : 0;
    return sp ? sp->pattern : nullptr;
}

REGEX* text_patregex(const SEARCHPAT* sp) { return sp ? sp->re : nullptr; }

void text_pathdrend(SEARCHPAT* sp, int64_t pos) {
    if (sp) sp->hdrend = pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

// ---- Matching ----

int text_foldmatch(const char* p, SEARCHPAT* sp, HTEXT t) {
    if (!p || !sp || !t || sp->len <= 0) return 0;
    const char* end = t->buf + sp->rangeend;
    const char* pat = sp->pattern;
    const char* pend = pat + sp->len;
    const char* q = p;
    bool nocase = sp->flags & SRCH_NOCASE, nowidth = sp->flags & SRCH_NOWIDTH, skip = sp->flags & SRCH_SKIPSYM;
    // Characters well inside the piece are read in place (not for the reference).
    int64_t pe = text_foldscanrefon() ? -1 : piece_end(t, p - t->buf);
    auto len_at = [t, pe](const char* x) {
        int64_t o = x - t->buf;
        return o >= 0 && o + 9 <= pe && !in_gap(t, o) ? len_inplace(x) : text_chrlenat(t, o);
    };
    while (pat < pend) {
        if (q >= end) return 0;
        int k = len_at(q);
        if (skip && pat > sp->pattern) {
            while (q < end && !text_iswordchr(q)) {
                q += k > 0 ? k : 1;
                k = len_at(q);
            }
            if (q >= end) return 0;
        }
        if (k <= 0 || q + k > end || k >= 6) return 0;
        if (k == 2 && nowidth) {
            if (uint16_t h = half_width(q)) {
                unsigned c = h & 0xFF;
                if (nocase) c = upper(c);
                unsigned pc = ub(pat);
                if (nocase) pc = upper(pc);
                if (c != pc) return 0;
                pat++;
                q += 2;
                continue;
            }
        }
        if (k == 1) {
            unsigned c = ub(q), pc = ub(pat);
            if (nocase) {
                c = upper(c);
                pc = upper(pc);
            }
            if (c != pc) return 0;
            pat++;
            q++;
            continue;
        }
        if (k == 3 && nocase && nowidth) {  // the pattern was folded the same way
            const unsigned c = chr_fold_accent(q);
            if (c >= 'A' && c <= 'Z') {
                if (c != upper(ub(pat))) return 0;
                pat++;
                q += 3;
                continue;
            }
        }
        if (pend - pat < k) return 0;
        if (k == 2 ? (q[0] != pat[0] || q[1] != pat[1]) : memcmp(q, pat, static_cast<size_t>(k)) != 0) return 0;
        pat += k;
        q += k;
    }
    return static_cast<int>(q - p);
}

namespace {

// What text_matchcheck checks; sc, when given, holds the character starts of the
// matcher pass the candidate comes from. Everything after the match's start is read by
// logical position: a backward match may run on past the gap.
int check(HTEXT t, int64_t at, SEARCHPAT* sp, int checkstart, StartCache* sc) {
    if (!t || !sp || at < 0) return 0;
    int64_t n = sp->mlen;
    bool bytes = sp->state & SPS_BYTES;
    if (checkstart && !bytes && !(sc ? sc->is_start(at) : char_start(t, at))) return 0;
    if (sp->state & SPS_OTHERCHR) return 1;
    // A match must not end inside a character either (a lead byte or half a pair).
    if (!bytes && !(sp->flags & (SRCH_REGEX | SRCH_REGEXOBJ)) && n > 0 && !char_end(t, at, n)) return 0;
    int64_t log = text_logpos(t, at), end = log + n;
    if ((sp->state & SPS_ANCHORED) && static_cast<uint64_t>(log) != sp->searchstart) return 0;
    uint32_t f = sp->flags;
    if (f & SRCH_WORD) {
        bool first = sp->state & SPS_WORDFIRST, last = sp->state & SPS_WORDLAST;
        // An expression's own first and last bytes say nothing of what it matched: the
        // match's own characters decide.
        if ((f & (SRCH_REGEX | SRCH_REGEXOBJ)) && n > 0) {
            first = word_byte(ub(t->buf + at));
            const int64_t lastc = prev_start(t, phys_of(t, end), sc);
            last = lastc >= 0 && word_byte(ub(t->buf + lastc));
        }
        if (last) {
            int c = byte_log(t, end);
            if (c >= 0 && word_byte(static_cast<unsigned>(c))) return 0;
        }
        if (first) {
            int64_t p = prev_start(t, at, sc);
            if (p >= 0 && word_byte(ub(t->buf + p))) return 0;
        }
    }
    if (sp->field || sp->tag) {
        int64_t a, b;
        bool found = sp->field ? field_bounds(t, at, sp->field, &a, &b)
                               : tag_bounds(t, at, static_cast<uint32_t>(sp->tag), &a, &b);
        if (!found || !within(log, n, text_logpos(t, a), text_logpos(t, b), f)) return 0;
    } else {
        if ((f & SRCH_WHOLE) && !(is_lb(t, at) && end == text_logpos(t, text_lineend(t, at)))) return 0;
        if (f & SRCH_CELL) {
            if (!is_lb(t, at) && t->buf[at - 1] != '\t') return 0;
            int64_t e = text_lineend(t, at);
            auto* tab = static_cast<const char*>(memchr(t->buf + at, '\t', static_cast<size_t>(e - at)));
            if (text_logpos(t, tab ? tab - t->buf : e) != end) return 0;
        }
        if ((f & SRCH_LINESTART) && !is_lb(t, at)) return 0;
    }
    if ((f & SRCH_AND) && !(sp->state & SPS_INORDER) && sp->next) {
        int64_t a, b;
        if (sp->state & SPS_ANDRANGE) {
            a = static_cast<int64_t>(sp->searchstart);
            b = static_cast<int64_t>(sp->searchend);
        } else {
            a = text_logpos(t, text_linestart(t, at));
            b = text_logpos(t, text_lineend(t, at));
        }
        int32_t keep = sp->mlen;
        for (SEARCHPAT* w = sp->next; w; w = w->next)
            if (text_find(t, a, b, w, SRCH_COMPILED | SRCH_ATSTART, nullptr) < 0) return 0;
        sp->mlen = keep;
    }
    if (n == 1 && sp->len == 1 && sp->pattern && sp->pattern[0] == '\r' && byte_log(t, end) == '\n') return 0;
    if (sp->state & SPS_OBJNUM) {
        int64_t q = end;
        while (byte_log(t, q) == ' ') q++;
        if (q == end || byte_log(t, q) != '0' || byte_log(t, q + 1) != ' ') return 0;
    }
    return 1;
}

}  // namespace

int text_matchcheck(HTEXT t, int64_t at, SEARCHPAT* sp, int checkstart) { return check(t, at, sp, checkstart, nullptr); }

int64_t text_matchat(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp, int mode) {
    if (!t || !t->buf || !sp || from < 0 || to < from) return -1;
    sp->rangeend = static_cast<uint64_t>(to);
    sp->text = t;
    if (sp->flags & (SRCH_REGEX | SRCH_REGEXOBJ)) return sp->re ? match_regex(t, from, to, sp, mode) : -1;
    if (sp->len <= 0 || !sp->pattern) return -1;
    if (sp->state & SPS_OBJSTR) return match_objstr(t, from, to, sp);
    if (sp->state & SPS_OTHERCHR) return match_otherchr(t, from, to, sp);
    uint32_t kinds = sp->flags & (SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH | SRCH_SKIPSYM);
    if (!kinds) return match_exact(t, from, to, sp);
    if (kinds == SRCH_NOCASE) return match_case(t, from, to, sp);
    return match_fold(t, from, to, sp);
}

int64_t text_findpat(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    if (!t || !t->buf || !sp) return -1;
    uint32_t f = sp->flags;
    if (f & SRCH_HEADER) {
        // Finding the body may gather the text (move its gap): keep the range logical
        // across the call.
        int64_t lf = text_logpos(t, from), lt = text_logpos(t, to);
        int64_t body = sp->hdrend ? static_cast<int64_t>(sp->hdrend) : rec_bodypos(t);
        if (body >= 0 && body < lt) lt = body;
        if (lt <= lf) return -1;
        from = phys_of(t, lf);
        to = phys_of(t, lt);
        if (t->gapend > t->gapstart && to == static_cast<int64_t>(t->gapend) && from < static_cast<int64_t>(t->gapstart))
            to = static_cast<int64_t>(t->gapstart);
        if (from < static_cast<int64_t>(t->gapstart) && to > static_cast<int64_t>(t->gapstart)) {
            text_movegap(t, from);
            from = phys_of(t, lf);
            to = phys_of(t, lt);
        }
        if (to <= from) return -1;
        if (!sp->prefix) return text_matchat(t, from, to, sp, 0);
        for (int64_t line = text_linestart(t, from); line >= 0 && line < to;) {
            int64_t next = text_nextlinepos(t, line);
            int64_t lend = next < 0 ? piece_end(t, line) : next;
            if (lend - line >= sp->prefixlen && str_nicmp(t->buf + line, sp->prefix, static_cast<size_t>(sp->prefixlen)) == 0) {
                int64_t v = line + sp->prefixlen;
                while (v < lend && (t->buf[v] == ' ' || t->buf[v] == '\t')) v++;
                int64_t s = std::max(v, from);
                int64_t r = text_matchat(t, s, std::min(lend, piece_end(t, s)), sp, s == v ? 3 : 2);
                if (r >= 0) return r;
            }
            if (next < 0 || next <= line) break;
            line = next;
        }
        return -1;
    }
    if ((f & SRCH_AND) && (sp->state & SPS_INORDER) && sp->next) {
        for (SEARCHPAT* w = sp; w; w = w->next) {
            if (w != sp) {
                w->state = static_cast<uint16_t>((w->state & ~SPS_ANCHORED) | (sp->state & SPS_ANCHORED));
                w->searchstart = sp->searchstart;
                w->searchend = sp->searchend;
            }
            int64_t r = text_matchat(t, from, to, w, 0);
            if (r >= 0) {
                sp->mlen = w->mlen;
                return r;
            }
        }
        return -1;
    }
    if ((f & SRCH_NEAREST) && sp->next) {
        bool back = f & SRCH_BACKWARD;
        int64_t best = -1;
        int32_t bestlen = 0;
        for (SEARCHPAT* w = sp; w; w = w->next) {
            if (w != sp) {
                w->state = static_cast<uint16_t>((w->state & ~SPS_ANCHORED) | (sp->state & SPS_ANCHORED));
                w->searchstart = sp->searchstart;
                w->searchend = sp->searchend;
                w->flags = (w->flags & ~SRCH_BACKWARD) | (f & SRCH_BACKWARD);
            }
            int64_t r = text_matchat(t, from, to, w, 0);
            if (r >= 0 && (best < 0 || (back ? r > best : r < best))) {
                best = r;
                bestlen = w->mlen;
            }
        }
        if (best >= 0) sp->mlen = bestlen;
        return best;
    }
    return text_matchat(t, from, to, sp, 0);
}

// ---- Finding ----

namespace {

// Puts a borrowed gap back to its logical start lent after a search that found r (or -1).
// The groups of the match keep pointing at its bytes; a match the gap would split keeps the
// gap out of it the way text_movegap moves it, told to the views.
void give_back_gap(HTEXT t, SEARCHPAT* sp, int64_t lent, int64_t r, int64_t from) {
    const int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    text_gapreturn(t, lent);
    if (r >= 0 && lent > r && lent < r + sp->mlen) {
        text_movegap(t, phys_of(t, from));
        return;
    }
    // The bytes between the two gap starts changed sides.
    const char* lo = gs < lent ? t->buf + ge : t->buf + lent;
    const char* hi = gs < lent ? t->buf + ge + (lent - gs) : t->buf + gs;
    const int64_t delta = gs < lent ? -(ge - gs) : ge - gs;
    for (SEARCHPAT* w = sp; w; w = w->next) text_road(text_roads.re_tags_shift, w->re, lo, hi, delta);
}

}  // namespace

int64_t text_find(HTEXT t, int64_t from, int64_t to, const void* pattern, uint32_t flags, int64_t* mlen) {
    if (!t || !t->buf || !pattern) return -1;
    if (flags & SRCH_PHYS) {
        from = text_logpos(t, from);
        to = text_logpos(t, to);
    }
    if (flags & SRCH_WHOLETEXT) {
        from = 0;
        to = text_len(t);
        flags |= SRCH_ATSTART;
    }
    from = std::max(from, text_rangestart(t));
    to = std::min(to, text_rangeend(t));
    bool anchored = (flags & SRCH_ANCHORED) && !(flags & SRCH_REGEX);
    if (from > to || (from == to && !anchored)) return -1;
    SEARCHPAT local{};
    SEARCHPAT* sp;
    if (flags & SRCH_COMPILED) {
        sp = static_cast<SEARCHPAT*>(const_cast<void*>(pattern));
        sp->mlen = sp->len;
    } else {
        sp = &local;
        if (!text_patcompile(sp, t, pattern, flags, 0)) {
            text_patfree(sp);
            return -1;
        }
    }
    if (!(flags & SRCH_BACKWARD) && !(flags & SRCH_ATSTART)) {
        // The character that holds from: a start on a trail byte steps to the next one.
        int64_t c = text_chrstart(t, phys_of(t, from));
        int k = c >= 0 ? text_chrlenat(t, c) : 0;
        int64_t next = c >= 0 ? text_logpos(t, c) + (k > 0 ? k : 1) : from + 1;
        from = std::min(to, std::max(next, from + 1));
    }
    sp->searchstart = static_cast<uint64_t>(from);
    sp->searchend = static_cast<uint64_t>(to);
    if (anchored && !(sp->flags & (SRCH_REGEX | SRCH_REGEXOBJ)))
        sp->state |= SPS_ANCHORED;
    else
        sp->state &= static_cast<uint16_t>(~SPS_ANCHORED);
    int64_t pf = phys_of(t, from), pt = phys_of(t, to);
    int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    if (ge > gs && pt == ge && pf < gs) pt = gs;
    // A range across the gap is searched in one piece: the gap goes where text_movegap would
    // put it and back afterwards, so that finding changes nothing the views see.
    int64_t lent = -1;
    if (ge > gs && pf < gs && pt > gs) {
        lent = text_gapborrow(t, pf);
        if (lent < 0) text_movegap(t, pf);
        pf = phys_of(t, from);
        pt = phys_of(t, to);
        if (t->gapend > t->gapstart && pt == static_cast<int64_t>(t->gapend) && pf < static_cast<int64_t>(t->gapstart))
            pt = static_cast<int64_t>(t->gapstart);
    }
    int64_t r = text_findpat(t, pf, pt, sp);
    if (lent >= 0) give_back_gap(t, sp, lent, r, from);
    if (r >= 0) {
        if (mlen) *mlen = sp->mlen;
        if (flags & SRCH_SETCUR) text_setcur(t, r);
        if (flags & SRCH_PHYS) r = phys_of(t, r);
    }
    if (sp == &local) text_patfree(sp);
    return r;
}

int64_t text_findparts(HTEXT t, int64_t from, int64_t to, const void* pattern, uint32_t flags, int64_t* mlen) {
    if (!t || !t->buf || !pattern) return -1;
    if (flags & SRCH_PHYS) {
        from = text_logpos(t, from);
        to = text_logpos(t, to);
    }
    to = std::min(to, text_len(t));
    int64_t pieces[4];
    int n = text_splitrange(t, from, to, pieces);
    if (n <= 0) return -1;
    SEARCHPAT local{};
    SEARCHPAT* sp;
    if (flags & SRCH_COMPILED) {
        sp = static_cast<SEARCHPAT*>(const_cast<void*>(pattern));
    } else {
        sp = &local;
        if (!text_patcompile(sp, t, pattern, flags, 0)) {
            text_patfree(sp);
            return -1;
        }
    }
    int64_t r = -1;
    uint32_t f = (flags & ~(SRCH_PHYS | SRCH_WHOLETEXT | SRCH_SETCUR)) | SRCH_COMPILED;
    for (int i = 0; i < n && r < 0; i++) {
        // Each piece lies on one side of the gap, so text_find never moves it.
        int64_t a = text_logpos(t, pieces[2 * i]), b = text_logpos(t, pieces[2 * i + 1]);
        if (i == 0) a = std::max(a, from);
        r = text_find(t, a, b, sp, (i ? f | SRCH_ATSTART : f), mlen);
    }
    if (r >= 0 && (flags & SRCH_SETCUR)) text_setcur(t, r);
    if (r >= 0 && (flags & SRCH_PHYS)) r = phys_of(t, r);
    if (sp == &local) text_patfree(sp);
    return r;
}

int64_t text_search(HTEXT t, const void* pattern, uint32_t flags) {
    if (!t || !t->buf) return 0;
    int64_t cur = text_getcur(t), ml = 0;
    int64_t r = (flags & SRCH_BACKWARD) ? text_find(t, 0, cur, pattern, flags | SRCH_SETCUR, &ml)
                                        : text_find(t, cur, text_len(t), pattern, flags | SRCH_SETCUR, &ml);
    return r < 0 ? 0 : ml + 1;
}

int64_t text_searchline(HTEXT t, const void* pattern, uint32_t flags) {
    if (!t || !t->buf || (flags & SRCH_BACKWARD)) return 0;
    int64_t cur = text_getcur(t), ml = 0;
    int64_t end = text_logpos(t, text_lineend(t, static_cast<int64_t>(t->cur)));
    int64_t r = text_find(t, cur, end, pattern, flags | SRCH_SETCUR, &ml);
    return r < 0 ? 0 : ml + 1;
}
