// Characters and lines of a text. Physical positions are buffer offsets with the gap
// counted; a position equal to the gap start of a non-empty gap is the end of the
// first piece, and the gap end starts a line. Scans search one buffer piece at a time.
#include "text/textline.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"

namespace {

inline bool has_gap(HTEXT t) { return t->gapend > t->gapstart; }
inline bool gap_at_end(HTEXT t) { return t->gapend == t->buffsize; }
inline uint64_t gap_size(HTEXT t) { return t->gapend - t->gapstart; }

// A position a caller may hold: inside the buffer and not strictly inside the gap.
// The buffer end behind a gap that reaches it is the text's end, given as the gap start.
int64_t norm(HTEXT t, int64_t p) {
    if (!t || !t->buf || p < 0 || static_cast<uint64_t>(p) > t->buffsize) return -1;
    uint64_t u = static_cast<uint64_t>(p);
    if (has_gap(t) && u > t->gapstart && u < t->gapend) return -1;
    if (has_gap(t) && gap_at_end(t) && u == t->buffsize) return static_cast<int64_t>(t->gapstart);
    return p;
}

// Logical position of a normalised physical position.
inline int64_t logof(HTEXT t, int64_t p) {
    return static_cast<uint64_t>(p) < t->gapend ? p : p - static_cast<int64_t>(gap_size(t));
}

// Logical position of any physical position; one inside the gap counts as the gap's.
int64_t logclamp(HTEXT t, int64_t p) {
    uint64_t u = static_cast<uint64_t>(std::max<int64_t>(p, 0));
    if (u <= t->gapstart) return static_cast<int64_t>(u);
    if (u < t->gapend) return static_cast<int64_t>(t->gapstart);
    return static_cast<int64_t>(u - gap_size(t));
}

inline int64_t physof(HTEXT t, int64_t log) { return text_physpos(t, log); }

// The physical end of the text.
inline int64_t end_phys(HTEXT t) { return static_cast<int64_t>(gap_at_end(t) ? t->gapstart : t->buffsize); }

// End of the piece that holds the normalised position p.
inline int64_t piece_end(HTEXT t, int64_t p) {
    return static_cast<int64_t>((has_gap(t) && static_cast<uint64_t>(p) <= t->gapstart) ? t->gapstart : t->buffsize);
}

inline unsigned char byte_log(HTEXT t, int64_t log) { return static_cast<unsigned char>(t->buf[physof(t, log)]); }

inline bool crmode(HTEXT t) { return (t->lineflags[0] & TLF0_CRMODE) != 0; }

// Whether the content byte after physical position q (past the gap) is LF.
bool lf_at(HTEXT t, int64_t q) {
    uint64_t u = static_cast<uint64_t>(q);
    if (has_gap(t) && u == t->gapstart) u = t->gapend;
    if (u >= t->buffsize || (has_gap(t) && u >= t->gapstart && u < t->gapend)) return false;
    return t->buf[u] == '\n';
}

// First line break in [from, to): its first byte and its length; false when none.
bool find_break(HTEXT t, int64_t from, int64_t to, int64_t* at, int* len) {
    if (from >= to) return false;
    const char* b = t->buf;
    if (!crmode(t)) {
        auto* lf = static_cast<const char*>(memchr(b + from, '\n', static_cast<size_t>(to - from)));
        if (!lf) return false;
        int64_t l = lf - b;
        bool pair = l > from && b[l - 1] == '\r';
        *at = pair ? l - 1 : l;
        *len = pair ? 2 : 1;
        return true;
    }
    int64_t r = str_lineendpos(b, from, to - from);
    if (r < 0) return false;
    if (b[r] == '\n' && r > from && b[r - 1] == '\r') {
        *at = r - 1;
        *len = 2;
    } else {
        *at = r;
        *len = 1;
    }
    return true;
}

// Start of the line before the one holding p, the visible range not applied.
int64_t prevline_raw(HTEXT t, int64_t p) {
    int64_t l = text_linestart(t, p);
    if (l <= 0) return -1;
    int64_t before;
    if (has_gap(t) && static_cast<uint64_t>(l) == t->gapend) {
        if (t->gapstart == 0) return -1;
        before = static_cast<int64_t>(t->gapstart) - 1;
    } else {
        before = l - 1;
    }
    return text_linestart(t, before);
}

// Length of the character at a logical position; 0 at the end.
inline int clen(HTEXT t, int64_t log) { return text_chrlenat(t, physof(t, log)); }

// The character at a logical position, copied out so that it can be read whole.
void char_bytes(HTEXT t, int64_t log, char* out, int n) {
    int64_t len = text_len(t);
    for (int i = 0; i < n; i++) out[i] = log + i < len ? static_cast<char>(byte_log(t, log + i)) : 0;
}

// Logical end of the range a line may run to: the visible end of a restricted text.
inline int64_t vis_end(HTEXT t) { return text_rangeend(t); }

// Lines of a record array: one record each.
int64_t rec_next(HTEXT t, int64_t p) {
    int64_t log = logof(t, p);
    int64_t n = log - log % t->recsize + t->recsize;
    if (n >= text_len(t) || (t->restricted && n >= vis_end(t))) return -1;
    return physof(t, n);
}

int64_t rec_prev(HTEXT t, int64_t p) {
    int64_t log = logof(t, p);
    int64_t s = log - log % t->recsize;
    if (s == 0) return -1;
    s -= t->recsize;
    if (t->restricted && s < text_rangestart(t)) return -1;
    return physof(t, s);
}

// Candidate scan of the extended-form search: the first character start in [s, e) of
// one piece whose lead is 0x80 or 0xA0 and that is a whole extended-form character.
int64_t find_ext_in(HTEXT t, int64_t s, int64_t e) {
    if (s >= e) return -1;
    const char* b = t->buf;
    auto next_of = [&](int64_t from, char c) -> int64_t {
        auto* q = static_cast<const char*>(memchr(b + from, c, static_cast<size_t>(e - from)));
        return q ? q - b : e;
    };
    int64_t n80 = next_of(s, '\x80'), nA0 = next_of(s, '\xA0');
    int64_t k = -1;  // a known character start at or before the candidate
    while (true) {
        int64_t x = std::min(n80, nA0);
        if (x >= e) return -1;
        if (k < 0) k = text_linestart(t, x);
        while (k < x) {
            int n = text_chrlenat(t, k);
            if (n <= 0) break;
            k += n;
        }
        if (k == x && text_chrlenat(t, x) >= 3) return x;
        if (x == n80) n80 = x + 1 < e ? next_of(x + 1, '\x80') : e;
        if (x == nA0) nA0 = x + 1 < e ? next_of(x + 1, '\xA0') : e;
    }
}

}  // namespace

// ---- Pointers and buffer pieces ----

int64_t text_ptrphys(HTEXT t, const char* p) {
    if (!t || !t->buf || !p || p < t->buf || p > t->buf + t->buffsize) return -1;
    return p - t->buf;
}

char* text_physptr(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0 || static_cast<uint64_t>(phys) > t->buffsize) return nullptr;
    return t->buf + phys;
}

int64_t text_ptrlog(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    return phys < 0 ? -1 : logclamp(t, phys);
}

char* text_contigptr(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return nullptr;
    text_movegap(t, -1);
    return t->buf + log;
}

int64_t text_topphys(HTEXT t) {
    if (!t || !t->buf) return -1;
    if (t->restricted) return physof(t, text_rangestart(t));
    return t->gapstart > 0 ? 0 : static_cast<int64_t>(t->gapend);
}

char* text_endptr(HTEXT t) { return t && t->buf ? t->buf + end_phys(t) : nullptr; }

char* text_gapstartptr(HTEXT t) { return t && t->buf ? t->buf + t->gapstart : nullptr; }
char* text_gapstart_ptr(HTEXT t) { return text_gapstartptr(t); }
char* text_gapend_ptr(HTEXT t) { return t && t->buf ? t->buf + t->gapend : nullptr; }

char* text_secondptr(HTEXT t) {
    if (!t || !t->buf) return nullptr;
    return t->buf + (gap_at_end(t) ? t->gapstart : t->gapend);
}

int text_hasptr(HTEXT t, const char* p) {
    if (!t || !t->buf || !p) return 0;
    return (p >= t->buf && p <= t->buf + t->gapstart) || (p >= t->buf + t->gapend && p <= t->buf + t->buffsize);
}

int text_ownsptr(HTEXT t, const char* p) { return text_hasptr(t, p); }

// A pointer outside the text is not inside it either.
int text_notinside(HTEXT t, const char* p) {
    if (!p) return 1;
    int64_t log = text_ptrlog(t, p);
    return log <= 0 ? 1 : 0;
}

int64_t text_curphys(HTEXT t) { return t ? static_cast<int64_t>(t->cur) : -1; }

int64_t text_caretpos(HTEXT t) {
    if (!t) return 0;
    if (t->view) text_road(text_roads.caret_sync, t->view);
    return text_getcur(t);
}

// ---- Characters ----

int64_t text_chrstart(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return -1;
    int64_t q = text_linestart(t, p);
    while (q < p) {
        int n = text_chrlenat(t, q);
        if (n <= 0 || q + n > p) break;
        q += n;
    }
    return q;
}

char* text_chralign(HTEXT t, const char* start, const char* q) {
    int64_t s = norm(t, text_ptrphys(t, start));
    int64_t e = norm(t, text_ptrphys(t, q));
    if (s < 0 || e < 0) return nullptr;
    int64_t ls = logof(t, s), le = logof(t, e);
    if (le <= ls) return t->buf + s;
    while (true) {
        int n = clen(t, ls);
        if (n <= 0 || ls + n >= le) break;
        ls += n;
    }
    return t->buf + physof(t, ls);
}

int text_chralignc(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t s = text_chrstart(t, static_cast<int64_t>(t->cur));
    if (s < 0 || s == static_cast<int64_t>(t->cur)) return 0;
    return text_setcurphys(t, s);
}

int64_t text_prevchr(HTEXT t, int64_t a, int64_t b) {
    a = norm(t, a);
    b = norm(t, b);
    if (a < 0 || b < 0) return -1;
    int64_t la = logof(t, a), lb = logof(t, b);
    if (lb > la) return -1;
    if (lb == la) {
        if (text_isbolat(t, a)) {
            b = prevline_raw(t, a);
            if (b < 0) return -1;
        } else {
            b = text_linestart(t, a);
        }
        lb = logof(t, b);
    }
    // Stepping goes by logical positions, so a gap between b and a is passed over; a
    // character never straddles it.
    int64_t q = lb;
    while (true) {
        int n = clen(t, q);
        if (n <= 0 || q + n >= la) break;
        q += n;
    }
    return physof(t, q);
}

char* text_prevchrptr(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    if (phys < 0) return nullptr;
    int64_t r = text_prevchr(t, phys, phys);
    return r < 0 ? nullptr : t->buf + r;
}

char* text_nextchrptr(HTEXT t, const char* p) {
    int64_t phys = norm(t, text_ptrphys(t, p));
    if (phys < 0) return nullptr;
    int64_t log = logof(t, phys);
    int n = clen(t, log);
    if (n <= 0) return nullptr;
    return t->buf + physof(t, log + n);
}

int text_prevchar(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t r = text_prevchr(t, static_cast<int64_t>(t->cur), static_cast<int64_t>(t->cur));
    if (r < 0 || (t->restricted && logof(t, r) < text_rangestart(t))) return 0;
    return text_setcurphys(t, r);
}

int64_t text_backspace(HTEXT t) {
    if (!t) return 0;
    int64_t c = text_getcur(t);
    if (!text_prevchar(t)) return 0;
    int64_t n = text_delchar(t);
    if (n == 0) text_setcur(t, c);
    return n;
}

uint32_t text_chrcodeat(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return 0;
    char b[10] = {};
    char_bytes(t, logof(t, p), b, 9);
    return text_chrcode(b);
}

uint32_t text_curchr(HTEXT t) { return t ? text_chrcodeat(t, static_cast<int64_t>(t->cur)) : 0; }

uint32_t text_prevchrcode(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t r = text_prevchr(t, static_cast<int64_t>(t->cur), static_cast<int64_t>(t->cur));
    return r < 0 ? 0 : text_chrcodeat(t, r);
}

// Bytes of a code as a text holds them, high byte first; a surrogate pair as its two
// three-byte forms.
static int code_bytes(uint32_t code, char* b) {
    if (code > 0xFFFFFF) {
        for (int k = 0; k < 2; k++) {
            uint32_t u = k ? code & 0xFFFF : code >> 16;
            uint32_t v = u & 0x7FFF;
            b[3 * k] = static_cast<char>(u >= 0x8000 ? 0xA0 : 0x80);
            b[3 * k + 1] = static_cast<char>(0x40 + v / 188);
            b[3 * k + 2] = static_cast<char>(0x40 + v % 188);
        }
        return 6;
    }
    int n = code > 0xFFFF ? 3 : code > 0xFF ? 2 : 1;
    for (int i = 0; i < n; i++) b[i] = static_cast<char>(code >> (8 * (n - 1 - i)));
    return n;
}

uint32_t text_codeclass(HTEXT, uint32_t code) {
    char b[10] = {};
    code_bytes(code, b);
    return text_chrclass(b);
}

uint16_t text_codehalf(HTEXT, uint32_t code) {
    char b[4] = {static_cast<char>(code >> 8), static_cast<char>(code), 0, 0};
    if (code <= 0xFF) {
        b[0] = static_cast<char>(code);
        b[1] = 0;
    }
    return chr_tohalfwidth(b);
}

int text_iseolstr(HTEXT, const char* p) {
    if (!p) return 0;
    return p[0] == 0 || p[0] == '\n' || (p[0] == '\r' && p[1] == '\n');
}

int text_isnlat(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return 0;
    int64_t log = logof(t, p), len = text_len(t);
    if (log >= len) return 0;
    unsigned char c = byte_log(t, log);
    return c == '\n' || (c == '\r' && log + 1 < len && byte_log(t, log + 1) == '\n');
}

int text_isnlptr(HTEXT t, const char* p) { return p ? text_isnlat(t, text_ptrphys(t, p)) : 1; }

int text_isnlcur(HTEXT t) { return t ? text_isnlat(t, static_cast<int64_t>(t->cur)) : 0; }

int text_nlbefore(HTEXT t, int64_t log) {
    if (!t || !t->buf || log <= 0 || log > text_len(t)) return 0;
    if (byte_log(t, log - 1) != '\n') return 0;
    return log >= 2 && byte_log(t, log - 2) == '\r' ? 2 : 1;
}

int text_isbinary(HTEXT t) {
    if (!t || !t->buf) return 0;
    size_t n1 = std::min<uint64_t>(4000, t->gapstart);
    size_t n2 = std::min<uint64_t>(4000, t->buffsize - t->gapend);
    return memchr(t->buf, 0, n1) || memchr(t->buf + t->gapend, 0, n2);
}

namespace {
bool ctrl_in(const char* p, const char* end) {
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return true;
        int k = c < 0x80 ? 1 : std::max(1, text_chrlen(p));
        p += std::min<ptrdiff_t>(k, end - p);
    }
    return false;
}
}  // namespace

// Each side of the gap starts at a line start, so stepping by characters stays in step.
int text_hasctrl(HTEXT t) {
    if (!t || !t->buf) return 0;
    return ctrl_in(t->buf, t->buf + t->gapstart) || ctrl_in(t->buf + t->gapend, t->buf + t->buffsize);
}

// The earliest extended-form character of the range. (Searching all 0x80 leads before
// any 0xA0 lead would let a later character win, and a replacing loop that steps past
// it would miss the earlier one.)
int64_t text_findextchr(HTEXT t, int64_t from, int64_t to) {
    int64_t a = norm(t, from), b = norm(t, to);
    if (a < 0 || b < 0 || logof(t, a) >= logof(t, b)) return -1;
    if (!has_gap(t)) return find_ext_in(t, a, b);
    int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    if (a < gs) {
        int64_t r = find_ext_in(t, a, std::min(b, gs));
        if (r >= 0) return r;
    }
    return b > ge ? find_ext_in(t, std::max(a, ge), b) : -1;
}

int text_hasextchr(HTEXT t) {
    int64_t top = text_topphys(t);
    return top >= 0 && text_findextchr(t, top, end_phys(t)) >= 0;
}

int text_gotoextchr(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t r = text_findextchr(t, static_cast<int64_t>(t->cur), end_phys(t));
    return r >= 0 ? text_setcurphys(t, r) : 0;
}

int64_t text_extchrtoq(HTEXT t) {
    if (!t || !t->buf) return 0;
    text_rewind(t);
    int64_t count = 0;
    while (true) {
        // What a restricted text hides is left alone.
        int64_t r = text_findextchr(t, static_cast<int64_t>(t->cur), physof(t, vis_end(t)));
        if (r < 0) break;
        text_setcurphys(t, r);
        if (text_delchar(t) <= 0) break;
        if (text_addbytes(t, "?", 1) != 1) break;
        count++;
    }
    return count;
}

// ---- Lines ----

int64_t text_lineend(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return -1;
    if (t->recsize) {
        int64_t log = logof(t, p);
        return physof(t, std::min(log - log % t->recsize + t->recsize, text_len(t)));
    }
    if (has_gap(t) && static_cast<uint64_t>(p) == t->gapstart) return p;
    int64_t to = piece_end(t, p);
    int64_t at;
    int n;
    if (find_break(t, p, to, &at, &n)) return at;
    // A Ctrl-Z closing the text belongs to no line.
    if (to == end_phys(t) && to > p && t->buf[to - 1] == 0x1A) return to - 1;
    return to;
}

int64_t text_nextlinepos(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return -1;
    if (t->recsize) return rec_next(t, p);
    if (has_gap(t) && static_cast<uint64_t>(p) == t->gapstart) {
        if (gap_at_end(t)) return -1;
        p = static_cast<int64_t>(t->gapend);
    }
    int64_t to = piece_end(t, p);
    int64_t at, next;
    int n;
    if (find_break(t, p, to, &at, &n)) {
        next = at + n;
        if (has_gap(t) && static_cast<uint64_t>(next) == t->gapstart && !gap_at_end(t)) next = static_cast<int64_t>(t->gapend);
    } else if (has_gap(t) && static_cast<uint64_t>(p) < t->gapstart && !gap_at_end(t)) {
        next = static_cast<int64_t>(t->gapend);  // a long line the gap splits
    } else {
        return -1;
    }
    if (t->restricted && logof(t, next) >= vis_end(t)) return -1;
    return next;
}

int64_t text_prevlinepos(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return -1;
    if (t->recsize) return rec_prev(t, p);
    int64_t r = prevline_raw(t, p);
    if (r < 0 || (t->restricted && logof(t, r) < text_rangestart(t))) return -1;
    return r;
}

int64_t text_bol(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return -1;
    return logof(t, norm(t, text_linestart(t, physof(t, log))));
}

int64_t text_eolpos(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return -1;
    int64_t e = text_lineend(t, physof(t, log));
    return e < 0 ? -1 : logof(t, e);
}

int64_t text_nextlinelog(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return -1;
    int64_t r = text_nextlinepos(t, physof(t, log));
    return r < 0 ? -1 : logof(t, r);
}

int64_t text_prevlinelog(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return -1;
    int64_t r = text_prevlinepos(t, physof(t, log));
    return r < 0 ? -1 : logof(t, r);
}

char* text_bolptr(HTEXT t, const char* p) {
    int64_t phys = norm(t, text_ptrphys(t, p));
    return phys < 0 ? nullptr : t->buf + text_linestart(t, phys);
}

char* text_eolptr(HTEXT t, const char* p) {
    int64_t e = text_lineend(t, text_ptrphys(t, p));
    return e < 0 ? nullptr : t->buf + e;
}

char* text_nextlineptr(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    int64_t r = phys < 0 ? -1 : text_nextlinepos(t, phys);
    return r < 0 ? nullptr : t->buf + r;
}

char* text_prevlineptr(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    int64_t r = phys < 0 ? -1 : text_prevlinepos(t, phys);
    return r < 0 ? nullptr : t->buf + r;
}

int text_isbolat(HTEXT t, int64_t phys) {
    if (t && !t->buf) return phys == 0;
    int64_t p = norm(t, phys);
    if (p < 0) return 0;
    if (t->recsize) return logof(t, p) % t->recsize == 0;
    if (p == 0 || (has_gap(t) && static_cast<uint64_t>(p) == t->gapend)) return 1;
    char c = t->buf[p - 1];
    if (c == '\n') return 1;
    return crmode(t) && c == '\r' && !lf_at(t, p);
}

int text_isbolpos(HTEXT t, int64_t log) {
    if (!t || log < 0 || log > text_len(t)) return 0;
    return text_isbolat(t, t->buf ? physof(t, log) : log);
}

int text_isbolptr(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    return phys < 0 ? 0 : text_isbolat(t, phys);
}

// A null text or one without content is at its end: loops that wait for the end stop.
int text_isendat(HTEXT t, int64_t phys) {
    if (!t || !t->buf) return 1;
    if (phys < 0) return 1;
    int64_t log = logclamp(t, phys);
    if (log >= text_len(t)) return 1;
    return t->restricted && (log < text_rangestart(t) || log >= vis_end(t));
}

int text_isendptr(HTEXT t, const char* p) {
    int64_t phys = text_ptrphys(t, p);
    return phys < 0 ? 1 : text_isendat(t, phys);
}

int text_iseofpos(HTEXT t, int64_t log) { return !t || log >= text_len(t); }

int text_endsnl(HTEXT t) {
    if (!t) return 0;
    int64_t len = text_len(t);
    if (len == 0) return 1;
    unsigned char c = byte_log(t, len - 1);
    return c == '\n' || (crmode(t) && c == '\r');
}

int64_t text_linelenat(HTEXT t, int64_t phys) {
    int64_t p = norm(t, phys);
    if (p < 0) return 0;
    int64_t log = logof(t, p);
    int64_t next = text_nextlinepos(t, p);
    int64_t end = next >= 0 ? logof(t, next) : std::max(log, vis_end(t));
    return end - log;
}

int64_t text_curlinelen(HTEXT t) {
    if (!t || !t->buf) return 0;
    return text_linelenat(t, text_linestart(t, static_cast<int64_t>(t->cur)));
}

int text_lastlineempty(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t e = physof(t, vis_end(t));
    int64_t before = prevline_raw(t, e);
    if (before < 0) return 0;
    int64_t log = logof(t, before);
    if (log >= text_len(t)) return 0;
    unsigned char c = byte_log(t, log);
    return c == '\n' || (c == '\r' && (crmode(t) || text_isnlat(t, before)));
}

// ---- Cursor movement by lines ----

int text_linedown(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t next = text_nextlinepos(t, static_cast<int64_t>(t->cur));
    if (next < 0) {
        text_gotoend(t);
        return 0;
    }
    return text_setcurphys(t, next);
}

int text_linedown_ex(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t end = text_viewend(t);
    int64_t cur = text_getcur(t);
    int64_t next = text_nextlinelog(t, cur);
    if (next >= 0 && next < end) return text_setcur(t, next) ? 1 : 0;
    int64_t eol = text_eolpos(t, cur);
    text_setcur(t, eol < 0 ? end : std::min(eol, end));
    return 0;
}

int text_lineup(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t prev = text_prevlinepos(t, static_cast<int64_t>(t->cur));
    if (prev < 0) {
        text_rewind(t);
        return 0;
    }
    return text_setcurphys(t, prev);
}

int text_gotoeol(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t e = text_lineend(t, static_cast<int64_t>(t->cur));
    return e < 0 ? 0 : text_setcurphys(t, e);
}

int text_setcurphys(HTEXT t, int64_t phys) {
    if (!t || phys < 0) return 0;
    if (!t->buf) return phys == 0;
    if (static_cast<uint64_t>(phys) > t->buffsize) return 0;
    return text_setcurptr(t, t->buf + phys);
}

int text_back(HTEXT t, int64_t n) {
    if (!t || n < 0) return 0;
    int64_t c = text_getcur(t);
    return c - n < 0 ? 0 : text_setcur(t, c - n);
}

// Record texts are not told apart yet: every text goes to its first visible byte.
int text_rewindbody(HTEXT t) { return text_rewind(t); }

int text_gotoline(HTEXT t, int64_t n) {
    int64_t off = text_lineoffset(t, n);
    return off < 0 ? 0 : text_setcur(t, off);
}

// ---- Line numbers ----

std::atomic<uint64_t> text_linecount_scans{0};

namespace {

// LF bytes among the n logical bytes from log, the gap skipped; with first, 1 at the first one.
int64_t count_lf(HTEXT t, int64_t log, int64_t n, bool first) {
    if (!t || !t->buf || log < 0 || n <= 0) return 0;
    int64_t len = text_len(t);
    if (log >= len) return 0;
    n = std::min(n, len - log);
    int64_t count = 0;
    auto piece = [&](int64_t phys, int64_t k) {
        for (const char *p = t->buf + phys, *e = p + k;
             !(first && count) && (p = static_cast<const char*>(memchr(p, '\n', size_t(e - p)))); p++)
            count++;
    };
    int64_t gs = int64_t(t->gapstart), gap = int64_t(t->gapend - t->gapstart);
    if (log < gs) {
        int64_t k = std::min(n, gs - log);
        piece(log, k);
        log += k;
        n -= k;
    }
    if (n > 0) piece(log + gap, n);
    return count;
}

}  // namespace

int64_t text_countlf(HTEXT t, int64_t log, int64_t n) { return count_lf(t, log, n, false); }

bool text_haslf(HTEXT t, int64_t log, int64_t n) { return count_lf(t, log, n, true) > 0; }

bool text_lines_by_lf(HTEXT t) { return t && !t->recsize && !crmode(t); }

int64_t text_linecount(HTEXT t) {
    if (!t) return 0;
    if (t->recsize) return text_len(t) / t->recsize;
    if (t->linetab && !t->bulk) {
        // The table answers when it reaches the end already; lines cut at LF alone are
        // counted by their LFs, which does not number (and keep) every line of a large text.
        const int64_t len = text_len(t);
        if (int64_t n = text_linetabfind(t, len, 1); n > 0) return n;
        if (text_lines_by_lf(t)) return 1 + text_countlf(t, 0, len);
        int64_t n = text_linenumof(t, len);
        if (n > 0) return n;
    }
    int64_t p = text_topphys(t);
    if (p < 0) return 1;
    text_linecount_scans.fetch_add(1, std::memory_order_relaxed);
    int64_t count = 1;
    while ((p = text_nextlinepos(t, p)) >= 0) count++;
    return count;
}

int64_t text_linenum(HTEXT t, int64_t log) {
    if (!t || log < 0 || log > text_len(t)) return 0;
    if (t->recsize) return log / t->recsize + 1;
    if (t->linetab && !t->bulk) {
        // Lines cut at LF are counted, not given a record each up to log.
        int64_t n = text_lines_by_lf(t) ? text_linenum_counted(t, log, INT64_MAX) : text_linenumof(t, log);
        if (n > 0) return n;
    }
    int64_t p = text_topphys(t);
    if (p < 0) return 1;
    int64_t n = 1;
    for (int64_t q; (q = text_nextlinepos(t, p)) >= 0 && logof(t, q) <= log; p = q) n++;
    return n;
}

int64_t text_curline(HTEXT t) { return t ? text_linenum(t, text_getcur(t)) : 0; }

int64_t text_lineoffset(HTEXT t, int64_t n) {
    if (!t || n == 0) return -1;
    int64_t len = text_len(t);
    if (t->recsize) {
        if (n == -1) return len;
        if (n < 0 || n > len / t->recsize) return -1;
        return (n - 1) * t->recsize;
    }
    if (n < 0) return -1;
    if (t->linetab && !t->bulk) {
        if (LINEREC* r = text_linerec(t, n, 1)) return r->start;
        // The empty line after a final line break has no record.
        int64_t count = text_linenumof(t, len);
        if (count > 0) return n == count ? len : -1;
    }
    int64_t p = text_topphys(t);
    if (p < 0) return n == 1 ? 0 : -1;
    for (int64_t i = 1; i < n; i++)
        if ((p = text_nextlinepos(t, p)) < 0) return -1;
    return logof(t, p);
}

char* text_lineptrn(HTEXT t, int64_t n) {
    int64_t off = text_lineoffset(t, n);
    if (off < 0 || !t->buf) return nullptr;
    return t->buf + physof(t, off);
}

// ---- Editing by lines and ranges ----

// A cursor inside the deleted range ends at its start.
int64_t text_delrange(HTEXT t, int64_t p, int64_t q) {
    if (!t || !t->buf) return 0;
    if (p > q) std::swap(p, q);
    int64_t len = text_len(t);
    if (p < 0 || p > len) return 0;
    q = std::min(q, len);
    if (t->restricted) {
        if (p < text_rangestart(t)) return 0;
        q = std::min(q, vis_end(t));
    }
    if (q <= p) return 0;
    int64_t c = text_getcur(t);
    text_setcur(t, p);
    int64_t n = text_delete(t, q - p);
    if (n <= 0) text_setcur(t, c);
    else text_setcur(t, c >= q ? c - n : c > p ? p : c);
    return n;
}

int64_t text_deleol(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t e = text_lineend(t, static_cast<int64_t>(t->cur));
    if (e < 0) return 0;
    int64_t n = logof(t, e) - text_getcur(t);
    return n > 0 ? text_delete(t, n) : 0;
}

int64_t text_delbol(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t c = text_getcur(t);
    int64_t s = text_bol(t, c);
    text_setcur(t, s);
    return c > s ? text_delete(t, c - s) : 0;
}

int64_t text_clearline(HTEXT t) {
    if (!text_gotobol(t)) return 0;
    return text_deleol(t);
}

// Only the visible part goes: what a restricted text hides stays.
int64_t text_deltoend(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t n = vis_end(t) - text_getcur(t);
    return n > 0 ? text_delete(t, n) : 0;
}

int64_t text_delfield(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t p = norm(t, static_cast<int64_t>(t->cur));
    if (p < 0) return 0;
    int64_t e = piece_end(t, p);
    int64_t q = p;
    while (q < e) {
        char c = t->buf[q];
        if (c == '\t' || c == '\r' || c == '\n' || c == 0) break;
        q++;
    }
    return q > p ? text_delete(t, q - p) : 0;
}

int text_dellines(HTEXT t, int64_t n) {
    if (!t || !t->buf || n < 1) return 0;
    if (n == 1) return text_delline(t);
    int64_t s = text_linestart(t, static_cast<int64_t>(t->cur));
    int64_t p = s;
    for (int64_t i = 1; i < n; i++)
        if ((p = text_nextlinepos(t, p)) < 0) return 0;
    int64_t e = text_nextlinepos(t, p);
    int64_t ls = logof(t, norm(t, s));
    int64_t le = e >= 0 ? logof(t, e) : vis_end(t);
    text_setcur(t, ls);
    if (le <= ls) return 0;
    return text_delete(t, le - ls) == le - ls;
}

// Swaps two neighbouring lines by taking the lower one out and putting it back above
// the upper one; the line that moves last keeps the cursor at its start. A last line
// without line break gets one first, so both lines end with one.
int text_moveline(HTEXT t, int flag) {
    if (!t || !t->buf || t->recsize) return 0;
    bool up = flag & 1;
    int64_t vend = vis_end(t);
    int64_t L = logof(t, norm(t, text_linestart(t, static_cast<int64_t>(t->cur))));
    int64_t N = text_nextlinelog(t, L);
    int64_t upper, lower;  // starts of the two lines; lower is taken out
    if (up) {
        upper = text_prevlinelog(t, L);
        lower = L;
        if (upper < 0 || lower >= vend) return 0;
    } else {
        upper = L;
        lower = N;
        if (lower < 0 || lower >= vend) return 0;
    }
    int64_t lowerend = text_nextlinelog(t, lower);
    if (lowerend < 0) {
        if (t->restricted && text_lastlineempty(t)) return 0;
        // The lower line runs to the visible end without a line break.
        if (!text_isbolpos(t, vend)) {
            int64_t c = text_getcur(t);
            text_setcur(t, vend);
            int64_t k = text_addnl(t);
            text_setcur(t, c);
            if (k <= 0) return 0;
            lowerend = vend + k;
        } else {
            lowerend = vend;
        }
    }
    int64_t n = lowerend - lower;
    if (n <= 0) return 0;
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int64_t i = 0; i < n; i++) bytes[static_cast<size_t>(i)] = static_cast<char>(byte_log(t, lower + i));
    text_setcur(t, lower);
    if (text_delete(t, n) != n) return 0;
    text_setcur(t, upper);
    if (text_insbytes(t, bytes.data(), n) != n) {
        // Put the line back where it was rather than lose it.
        text_setcur(t, lower);
        text_insbytes(t, bytes.data(), n);
        return 0;
    }
    text_setcur(t, up ? upper : upper + n);
    return 1;
}

int64_t text_addnlatlast(HTEXT t) {
    if (!t || !t->buf) return 0;
    text_setcur(t, vis_end(t));
    return text_addnl(t);
}

// ---- Columns ----

int64_t text_colclip(HTEXT t, int64_t n) {
    if (!t || !t->buf) return 0;
    int64_t s = text_bol(t, text_getcur(t));
    int64_t e = text_eolpos(t, s);
    if (s < 0 || e < 0) return 0;
    int64_t linelen = e - s;
    if (n >= linelen) return linelen;
    if (n <= 0) return 0;
    int64_t x = s;
    while (true) {
        int k = clen(t, x);
        if (k <= 0 || x + k > s + n) break;
        x += k;
    }
    return x - s;
}
