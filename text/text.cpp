// The text core: the gap buffer, its positions and cursor, the edit cores with their
// notifications, change hooks and marks, the restricted range.
#include "text/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "text/undo.h"

namespace {

const char empty_str[2] = {0, 0};

constexpr uint64_t DEFAULT_STEP = 8192;
constexpr uint64_t BIG_BUFFER = 500000;
constexpr uint64_t BIG_STEP = 250000;
constexpr uint64_t LONG_LINE = 65535;
constexpr uint64_t SPLIT_BACK = 4096;
constexpr uint64_t FAR_GAP = 8192;

// All hooks of all texts, newest first; changed on the UI thread only.
TEXTHOOK* hooks = nullptr;

inline uint64_t gap_size(HTEXT t) { return t->gapend - t->gapstart; }
inline uint64_t len_of(HTEXT t) { return t->buffsize - gap_size(t); }

inline uint64_t phys_of(HTEXT t, uint64_t log) {
    return (log < t->gapstart || t->gapend == t->buffsize) ? log : log + gap_size(t);
}

inline uint64_t log_of(HTEXT t, uint64_t phys) { return phys < t->gapend ? phys : phys - gap_size(t); }

inline unsigned char byte_at(HTEXT t, uint64_t log) { return static_cast<unsigned char>(t->buf[phys_of(t, log)]); }

// The logical position where the gap splits a text line, or -1 when it stands at a line start
// (as text_linestart sees it: after an LF, or in CR mode after a CR without an LF behind the gap).
int64_t split_at(HTEXT t) {
    if (t->recsize || !t->buf || t->gapend <= t->gapstart || t->gapstart == 0 || t->gapend >= t->buffsize) return -1;
    char c = t->buf[t->gapstart - 1];
    if (c == '\n' || (c == '\r' && (t->lineflags[0] & TLF0_CRMODE) && t->buf[t->gapend] != '\n')) return -1;
    return static_cast<int64_t>(t->gapstart);
}

// The views laid the split line out in two; once the gap has left the split they lay it out
// whole again, told as for a split.
void split_closed(HTEXT t, int64_t was, uint64_t curlog) {
    if (was < 0 || was == split_at(t) || !t->view) return;
    t->gapnest++;
    text_tell_relaid(t, static_cast<int64_t>(phys_of(t, static_cast<uint64_t>(was))));
    t->cur = phys_of(t, curlog);
    text_road(text_roads.caret_sync, t->view);
    t->gapnest--;
}

// Moves the gap to start at a logical position; the bytes in between change sides.
void gap_moveto(HTEXT t, uint64_t log) {
    if (log < t->gapstart) {
        uint64_t k = t->gapstart - log;
        memmove(t->buf + t->gapend - k, t->buf + log, k);
        t->gapend -= k;
        t->gapstart = log;
    } else if (log > t->gapstart) {
        uint64_t k = log - t->gapstart;
        memmove(t->buf + t->gapstart, t->buf + t->gapend, k);
        t->gapstart += k;
        t->gapend += k;
    }
}

// Copies the logical range [from, to) out of the buffer, across the gap.
void copy_out(HTEXT t, uint64_t from, uint64_t to, char* dst) {
    if (from >= to) return;
    if (from < t->gapstart) {
        uint64_t k = std::min(to, t->gapstart) - from;
        memcpy(dst, t->buf + from, k);
        dst += k;
        from += k;
    }
    if (from < to) memcpy(dst, t->buf + from + gap_size(t), to - from);
}

// Length of the character at p when only `left` bytes may be read.
uint64_t seqlen_bounded(const char* p, uint64_t left) {
    int k;
    if (left >= 9) {
        k = chr_seqlen(p, 0);
    } else {
        char tmp[10] = {};
        memcpy(tmp, p, left);
        k = chr_seqlen(tmp, 0);
    }
    return std::min<uint64_t>(k > 0 ? k : 1, left);
}

// A lone LF is a character of its own: CR LF steps as one character.
uint64_t count_lone_lf(const char* p, uint64_t n) {
    uint64_t count = 0;
    for (uint64_t i = 0; i < n;) {
        uint64_t k = seqlen_bounded(p + i, n - i);
        if (k == 1 && p[i] == '\n') count++;
        i += k;
    }
    return count;
}

void copy_lf_converted(char* dst, const char* p, uint64_t n) {
    for (uint64_t i = 0; i < n;) {
        uint64_t k = seqlen_bounded(p + i, n - i);
        if (k == 1 && p[i] == '\n') *dst++ = '\r';
        memcpy(dst, p + i, k);
        dst += k;
        i += k;
    }
}

// Whether the byte after physical position q (stepping over the gap) is LF.
bool lf_after(HTEXT t, uint64_t q) {
    if (q == t->gapstart && gap_size(t)) q = t->gapend;
    return q < t->buffsize && (q < t->gapstart || q >= t->gapend) && t->buf[q] == '\n';
}

// In CR mode CR LF is still one break, but with the gap between the two its end would
// start a second line. After an edit that left them so, the gap goes back to the start
// of the CR's line: a line start, and no split, so nobody needs telling. True when moved.
bool join_crlf(HTEXT t) {
    if (!(t->lineflags[0] & TLF0_CRMODE) || t->recsize || !t->buf || !gap_size(t)) return false;
    if (t->gapstart == 0 || t->gapend >= t->buffsize) return false;
    if (t->buf[t->gapstart - 1] != '\r' || t->buf[t->gapend] != '\n') return false;
    return text_movegap(t, text_linestart(t, static_cast<int64_t>(t->gapstart - 1))) != 0;
}

void close_kept(HTEXT t) {
    if (t->hfile) {
        CloseHandle(t->hfile);
        t->hfile = nullptr;
    }
    t->lineflags[0] &= ~TLF0_KEPTFILE;
}

// Start of the line after the first empty line in [from, to), or -1.
int64_t body_after_blank(HTEXT t, uint64_t from, uint64_t to) {
    uint64_t q = from;
    while (q < to) {
        uint64_t e = q;
        while (e < to && byte_at(t, e) != '\n') e++;
        if (e >= to) return -1;
        if (e == q || (e == q + 1 && byte_at(t, q) == '\r')) return static_cast<int64_t>(e + 1);
        q = e + 1;
    }
    return -1;
}

HTEXT make_text(uint64_t n, int kind, bool plain) {
    HTEXT t = text_alloc();
    if (!t) return nullptr;
    if (!text_initbuf(t, n)) {
        text_free(t);
        return nullptr;
    }
    t->kind = kind;
    t->plain = plain;
    return t;
}

}  // namespace

// ---- Constructors ----

HTEXT text_new() { return make_text(250, 2, true); }

HTEXT text_newdoc() { return make_text(250, 0, false); }

HTEXT text_newbigdoc() { return make_text(65536, 0, false); }

HTEXT text_newstr(const void* str) {
    HTEXT t = text_alloc();
    if (!t) return nullptr;
    t->kind = 2;
    t->plain = 1;
    if (!text_setstr(t, str)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

HTEXT text_dup(const void* src) {
    if (!src) return text_new();
    if (!text_ishandle(src)) return text_newstr(src);
    auto* s = static_cast<HTEXT>(const_cast<void*>(src));
    TextLocked lk(s);
    HTEXT d = s->kind == 2 ? text_new() : text_newbigdoc();
    if (!d) return nullptr;
    int64_t a = text_rangestart(s), b = text_rangeend(s);
    if (b > a && s->buf) {
        int64_t hole = text_makeroom(d, static_cast<int64_t>(d->cur), static_cast<uint64_t>(b - a));
        if (hole < 0) {
            text_free(d);
            return nullptr;
        }
        copy_out(s, a, b, d->buf + hole);
        d->cur = hole;
    }
    return d;
}

bool text_initbuf(HTEXT t, uint64_t n) {
    if (!t) return false;
    auto* b = static_cast<char*>(malloc(n + 2));
    if (!b) return false;
    // A buffer still held would only leak: it goes.
    free(t->buf);
    t->buf = b;
    t->buffsize = n;
    t->gapstart = 0;
    t->gapend = n;
    t->cur = 0;
    b[0] = 0;
    b[n] = 0;
    b[n + 1] = 0;
    return true;
}

int text_setstr(HTEXT t, const void* src) {
    if (!t) return 0;
    TextLocked lk(t);
    int64_t n = 0;
    const char* p = text_line(src, &n);
    std::string copy(p ? p : "", p ? static_cast<size_t>(n) : 0);  // src may be t itself
    text_empty(t, 2);
    uint32_t unit = t->recsize ? t->recsize : 1;
    t->initsize = 250 * unit;
    t->growstep = 250 * unit;
    if (!text_initbuf(t, copy.size())) {
        t->nomemory = 1;
        return 0;
    }
    memcpy(t->buf, copy.data(), copy.size());
    t->gapstart = t->gapend = 0;
    t->cur = 0;
    t->buf[copy.size()] = 0;
    t->buf[copy.size() + 1] = 0;
    return 1;
}

// ---- Emptying and sizing ----

namespace {
// A password lives in memory only: it is wiped before its memory goes back.
void free_password(HTEXT t) {
    if (t->password) {
        explicit_bzero(t->password, strlen(t->password));
        free(t->password);
    }
    t->password = nullptr;
}
}  // namespace

void text_freenames(HTEXT t) {
    free(t->filename);
    free(t->wfilename);
    free_password(t);
    t->filename = nullptr;
    t->wfilename = nullptr;
    t->password = nullptr;
}

void text_empty(HTEXT t, int flags) {
    if (!t) return;
    TextLocked lk(t);
    close_kept(t);
    if (!(flags & 2)) {
        if (t->hasfile) {
            free(t->filename);
            free(t->wfilename);
            t->filename = nullptr;
            t->wfilename = nullptr;
        }
        t->hasfile = 0;
        t->hasname = 0;
        t->dockind = 0;
        free_password(t);
    }
    free(t->buf);
    t->buf = nullptr;
    free(t->namebuf);
    t->namebuf = nullptr;
    t->buffsize = t->gapstart = t->gapend = t->cur = 0;
    t->modified = 0;
    t->modcount = 0;
    t->code = 0;
    t->newline = 0;
    t->nolock = 0;
    if (t->linetab) {
        text_linetabfree(t);
        if (!(flags & 1)) text_linetabinit(t);
    }
    if (t->undo) undo_disable(t);
    t->initsize = 0;
    t->growstep = 0;
    t->filetime[0] = t->filetime[1] = 0;
    // Heading patterns, text type, PDF state, then the views' layouts.
    text_tell_emptied(t);
    free(t->style);
    t->style = nullptr;
}

void text_empty0(HTEXT t) { text_empty(t, 0); }

void text_clearall(HTEXT t) {
    if (!t) return;
    TextLocked lk(t);
    text_empty(t, 0);
    text_initbuf(t, 250);
}

void text_setsizes(HTEXT t, uint32_t init, uint32_t grow) {
    if (!t) return;
    TextLocked lk(t);
    text_empty(t, 2);
    uint32_t unit = t->recsize ? t->recsize : 1;
    t->initsize = init * unit;
    t->growstep = grow * unit;
}

void text_reset(HTEXT t, uint32_t init, uint32_t grow) {
    if (!t) return;
    TextLocked lk(t);
    text_setsizes(t, init, grow);
    text_initbuf(t, t->initsize);
}

void text_setrecsize(HTEXT t, uint32_t n) {
    if (t) t->recsize = n;
}

// ---- Positions and the gap ----

int64_t text_len(HTEXT t) { return t ? static_cast<int64_t>(len_of(t)) : 0; }

int64_t text_logpos(HTEXT t, int64_t phys) {
    if (!t || phys < 0) return -1;
    return static_cast<int64_t>(log_of(t, phys));
}

int64_t text_physpos(HTEXT t, int64_t log) {
    if (!t || log < 0) return -1;
    return static_cast<int64_t>(phys_of(t, log));
}

int64_t text_linestart(HTEXT t, int64_t phys) {
    if (!t || phys < 0) return -1;
    if (!t->buf) return 0;
    uint64_t p = std::min<uint64_t>(phys, t->buffsize);
    if (t->recsize) {
        uint64_t log = log_of(t, p);
        return static_cast<int64_t>(phys_of(t, log - log % t->recsize));
    }
    bool gap = gap_size(t) != 0;
    if (gap && p > t->gapstart && p < t->gapend) p = t->gapend;
    // Lines never continue across a non-empty gap: its end starts a line.
    uint64_t base = (gap && p >= t->gapend) ? t->gapend : 0;
    if (!(t->lineflags[0] & TLF0_CRMODE)) {
        // Back in growing windows: a short line costs its own length, not that of all the bytes
        // before it (a checked build reads the whole span it is given).
        for (uint64_t hi = p, w = 4096; hi > base; w = std::min<uint64_t>(w * 2, uint64_t(1) << 20)) {
            const uint64_t lo = hi - std::min(w, hi - base);
            if (const void* lf = memrchr(t->buf + lo, '\n', hi - lo))
                return static_cast<int64_t>(static_cast<const char*>(lf) - t->buf + 1);
            hi = lo;
        }
        return static_cast<int64_t>(base);
    }
    for (uint64_t q = p; q > base; q--) {
        char c = t->buf[q - 1];
        if (c == '\n' || (c == '\r' && !lf_after(t, q))) return static_cast<int64_t>(q);
    }
    return static_cast<int64_t>(base);
}

namespace {

// Where text_movegap puts the gap for phys: the line's start, or inside a long line a byte
// below 0x40 before it (split).
uint64_t gap_target(HTEXT t, int64_t phys, bool* split) {
    uint64_t p = std::min<uint64_t>(uint64_t(phys), t->buffsize);
    if (gap_size(t) && p > t->gapstart && p < t->gapend) p = t->gapend;
    uint64_t b = uint64_t(text_linestart(t, int64_t(p)));
    *split = false;
    if (p > b + LONG_LINE) {
        // A byte below 0x40 never continues a double-byte or extended character.
        for (uint64_t q = p - SPLIT_BACK; q > b; q--) {
            if (static_cast<unsigned char>(t->buf[q]) < 0x40) {
                b = q;
                *split = true;
                break;
            }
        }
    }
    return log_of(t, b);
}

// The gap to a logical start, keeping the cursor's logical place.
void gap_shift(HTEXT t, uint64_t log) {
    uint64_t curlog = log_of(t, t->cur);
    gap_moveto(t, log);
    if (gap_size(t)) t->buf[t->gapstart] = 0;
    t->cur = phys_of(t, curlog);
}

}  // namespace

int64_t text_gapborrow(HTEXT t, int64_t phys) {
    if (!t || !t->buf || t->recsize || phys < 0 || !gap_size(t)) return -1;
    TextLocked lk(t);
    const uint64_t was = t->gapstart;
    bool split = false;
    const uint64_t to = gap_target(t, phys, &split);
    if (to == was) return -1;
    gap_shift(t, to);
    return int64_t(was);
}

void text_gapreturn(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || uint64_t(log) > len_of(t)) return;
    TextLocked lk(t);
    gap_shift(t, uint64_t(log));
}

int text_movegap(HTEXT t, int64_t phys) {
    if (!t || !t->buf) return 0;
    TextLocked lk(t);
    uint64_t curlog = log_of(t, t->cur);
    uint64_t len = len_of(t);
    const int64_t was = split_at(t);
    if (phys == -1) {
        gap_moveto(t, len);
        t->buf[t->gapstart] = 0;
        t->cur = phys_of(t, curlog);
        split_closed(t, was, curlog);
        return 1;
    }
    if (t->recsize || phys < 0) return 0;
    bool split = false;
    uint64_t blog = gap_target(t, phys, &split);
    gap_moveto(t, blog);
    if (gap_size(t)) t->buf[t->gapstart] = 0;
    t->cur = phys_of(t, curlog);
    split_closed(t, was, curlog);
    if (split && t->view) {
        t->gapnest++;
        text_tell_relaid(t, static_cast<int64_t>(phys_of(t, blog)));
        t->cur = phys_of(t, curlog);
        text_road(text_roads.caret_sync, t->view);
        t->gapnest--;
    }
    return 1;
}

bool text_gapfar(HTEXT t) {
    if (!t || !t->buf) return false;
    return t->cur + FAR_GAP < t->gapstart || t->cur > t->gapend + FAR_GAP;
}

bool text_gaptocur(HTEXT t) {
    if (!text_gapfar(t)) return false;
    text_movegap(t, static_cast<int64_t>(t->cur));
    return true;
}

// ---- Cursor ----

int text_setcur(HTEXT t, int64_t log) {
    if (!t || log < 0 || static_cast<uint64_t>(log) > len_of(t)) return 0;
    t->cur = phys_of(t, log);
    return 1;
}

int text_skip(HTEXT t, int64_t n) {
    if (!t) return 0;
    return text_setcur(t, text_getcur(t) + n);
}

int text_rewind(HTEXT t) {
    if (!t) return 0;
    t->cur = phys_of(t, text_rangestart(t));
    return 1;
}

int text_gotoend(HTEXT t) {
    if (!t) return 0;
    t->cur = phys_of(t, text_rangeend(t));
    return 1;
}

int text_setcurptr(HTEXT t, const char* p) {
    if (!t || !p || !t->buf || p < t->buf || p > t->buf + t->buffsize) return 0;
    uint64_t phys = p - t->buf;
    uint64_t log = (phys >= t->gapstart && phys < t->gapend) ? t->gapstart : log_of(t, phys);
    t->cur = phys_of(t, log);
    return 1;
}

int64_t text_getcur(HTEXT t) { return t ? static_cast<int64_t>(log_of(t, t->cur)) : 0; }

// ---- Text or string ----

const char* text_line(const void* x, int64_t* len) {
    int64_t dummy;
    if (!len) len = &dummy;
    *len = 0;
    if (!x) return nullptr;
    if (!text_ishandle(x)) {
        auto* s = static_cast<const char*>(x);
        *len = static_cast<int64_t>(strlen(s));
        return s;
    }
    auto* t = static_cast<HTEXT>(const_cast<void*>(x));
    if (!t->buf) return nullptr;
    if (t->lineflags[0] & TLF0_WHOLEFORM) {
        const char* p = text_cstr(t);
        *len = text_len(t) - text_rangestart(t);
        return p;
    }
    uint64_t s = text_linestart(t, static_cast<int64_t>(t->cur));
    if (t->recsize) {
        uint64_t slog = log_of(t, s);
        *len = static_cast<int64_t>(std::min<uint64_t>(t->recsize, len_of(t) - std::min(slog, len_of(t))));
        return t->buf + s;
    }
    // The gap bounds the line that lies before it (a long line split by the gap).
    uint64_t limit = (gap_size(t) && s <= t->gapstart) ? t->gapstart : t->buffsize;
    if (s > limit) s = limit;
    auto* e = static_cast<const char*>(memchr(t->buf + s, '\n', limit - s));
    uint64_t n = e ? static_cast<uint64_t>(e - (t->buf + s)) : limit - s;
    if (e && n > 0 && e[-1] == '\r') n--;
    *len = static_cast<int64_t>(n);
    return t->buf + s;
}

const char* text_cstr(HTEXT t) {
    if (!t || !t->buf) return empty_str;
    TextLocked lk(t);
    text_movegap(t, -1);
    uint64_t len = len_of(t);
    t->buf[len] = 0;
    t->buf[len + 1] = 0;
    return t->buf + text_rangestart(t);
}

// ---- Edit cores ----

int64_t text_makeroom(HTEXT t, int64_t phys, uint64_t n) {
    if (!t || phys < 0) return -1;
    TextLocked lk(t);
    uint64_t p = phys;
    if (p > t->buffsize) return -1;
    if (t->buf && gap_size(t) && p > t->gapstart && p < t->gapend) return -1;
    uint64_t len = len_of(t);
    uint64_t curlog = log_of(t, t->cur);
    uint64_t at = log_of(t, p);
    if (at > len) at = len;
    // Appending keeps the last line contiguous: the gap goes to its start first.
    if (!t->recsize && t->buf && t->gapend == t->buffsize && t->gapstart != 0 && t->buf[t->gapstart - 1] != '\n') {
        text_movegap(t, static_cast<int64_t>(t->gapstart - 1));
        curlog = log_of(t, t->cur);
        p = phys_of(t, at);
    } else if (!t->recsize && t->buf && at == len && len > 0 && t->gapend < t->buffsize &&
               text_linestart(t, t->buffsize - 1) > t->gapend) {
        // Lines finished after the gap would all move again with each append: the gap goes on to
        // the start of the last line.
        text_movegap(t, static_cast<int64_t>(t->buffsize - 1));
        curlog = log_of(t, t->cur);
        p = phys_of(t, at);
    }
    uint64_t hole;
    if (t->buf && gap_size(t) >= n) {
        if (t->recsize) {
            gap_moveto(t, at);
            hole = t->gapstart;
            t->gapstart += n;
        } else if (p >= t->gapend) {
            memmove(t->buf + t->gapend - n, t->buf + t->gapend, p - t->gapend);
            hole = p - n;
            t->gapend -= n;
        } else if (p == t->gapstart) {
            hole = t->gapend - n;
            t->gapend -= n;
        } else {
            memmove(t->buf + p + n, t->buf + p, t->gapstart - p);
            hole = p;
            t->gapstart += n;
            if (gap_size(t)) t->buf[t->gapstart] = 0;
        }
    } else {
        uint64_t need = len + n;
        uint64_t step = t->growstep ? t->growstep : DEFAULT_STEP;
        uint64_t c = 0;
        if (!t->buf || len == 0) {
            c = need + (t->initsize ? t->initsize : DEFAULT_STEP);
        } else {
            // Tables of another object are sized from their owner at once.
            if ((t->lineflags[2] & TLF2_FORVIEW) && t->owner) {
                HTEXT vt = text_road_or<HTEXT>(nullptr, text_roads.view_text, static_cast<HVIEW>(t->owner));
                uint64_t v = vt ? len_of(vt) / 20 * t->recsize : 0;
                if (v > need) c = v;
            } else if ((t->lineflags[2] & TLF2_FORTEXT) && t->owner) {
                uint64_t v = len_of(static_cast<HTEXT>(t->owner)) / 10 * t->recsize;
                if (v > need) c = v;
            }
            if (!c) c = t->buffsize > BIG_BUFFER ? need + std::max(step, BIG_STEP) : need + step;
        }
        auto* nb = static_cast<char*>(malloc(c + 2));
        if (!nb) {
            t->nomemory = 1;
            return -1;
        }
        uint64_t g = t->buf ? std::min(t->gapstart, len) : 0;
        uint64_t gs, ge;
        if (t->recsize) {
            copy_out(t, 0, at, nb);
            copy_out(t, at, len, nb + c - (len - at));
            hole = at;
            gs = at + n;
            ge = c - (len - at);
        } else if (at >= g) {
            hole = c - (len - at) - n;
            gs = g;
            ge = hole - (at - g);
            copy_out(t, 0, g, nb);
            copy_out(t, g, at, nb + ge);
            copy_out(t, at, len, nb + hole + n);
        } else {
            hole = at;
            gs = g + n;
            ge = c - (len - g);
            copy_out(t, 0, at, nb);
            copy_out(t, at, g, nb + at + n);
            copy_out(t, g, len, nb + ge);
        }
        free(t->buf);
        t->buf = nb;
        t->buffsize = c;
        t->gapstart = gs;
        t->gapend = ge;
        nb[c] = 0;
        nb[c + 1] = 0;
        if (gs < ge) nb[gs] = 0;
    }
    // Counted once the room is there: a failed attempt changes nothing.
    if (!t->gapnest) {
        t->modified = 1;
        t->modcount++;
    }
    t->cur = phys_of(t, curlog < at ? curlog : curlog + n);
    return static_cast<int64_t>(hole);
}

int64_t text_insert(HTEXT t, const void* src, uint32_t flags) {
    if (!t || !src) return 0;
    TextLocked lk(t);
    if (t->rdonly || !text_road_or(1, text_roads.can_edit_view, t->view)) return 0;

    const char* p1 = nullptr;
    const char* p2 = nullptr;
    uint64_t n1 = 0, n2 = 0;
    bool fromtext = false;
    if (flags & TI_WHOLE) {
        if (text_ishandle(src)) {
            auto* s = static_cast<HTEXT>(const_cast<void*>(src));
            fromtext = true;
            if (s->buf) {
                p1 = s->buf;
                n1 = s->gapstart;
                p2 = s->buf + s->gapend;
                n2 = s->buffsize - s->gapend;
            }
        } else {
            p1 = static_cast<const char*>(src);
            n1 = strlen(p1);
        }
    } else if (flags & TI_BYTES) {
        p1 = static_cast<const char*>(src);
        n1 = flags & TI_LENMASK;
    } else if (text_ishandle(src)) {
        int64_t l = 0;
        p1 = text_line(src, &l);
        n1 = p1 ? static_cast<uint64_t>(l) : 0;
        fromtext = true;
    } else {
        p1 = static_cast<const char*>(src);
        n1 = strlen(p1);
    }

    // Bytes out of this text's own buffer would move under the copy.
    std::string own;
    auto inside = [t](const char* p) { return t->buf && p && p >= t->buf && p <= t->buf + t->buffsize + 1; };
    if (inside(p1) || inside(p2)) {
        own.assign(p1 ? p1 : "", n1);
        if (p2) own.append(p2, n2);
        p1 = own.data();
        n1 = own.size();
        p2 = nullptr;
        n2 = 0;
    }

    uint64_t lfs = 0;
    if ((flags & TI_LFCONV) && !fromtext && t->lfmode == 0 && n1) lfs = count_lone_lf(p1, n1);
    uint64_t total = n1 + n2 + lfs;

    int64_t hole = text_makeroom(t, static_cast<int64_t>(t->cur), total);
    if (hole < 0) return 0;
    t->cur = hole;
    char* dst = t->buf + hole;
    if (lfs) {
        copy_lf_converted(dst, p1, n1);
    } else {
        if (n1) memcpy(dst, p1, n1);
        if (n2) memcpy(dst + n1, p2, n2);
    }
    uint64_t holelog = log_of(t, hole);
    if (join_crlf(t)) hole = static_cast<int64_t>(phys_of(t, holelog));

    if (t->undo) undo_record(t, hole, total, 0);
    if (t->linetab) {
        int64_t slot = 0;
        text_notify(t, hole, total, 0, &slot);
    }
    text_tell_changed(t, hole, total, 0);
    return static_cast<int64_t>(total);
}

int64_t text_delete(HTEXT t, int64_t n) {
    if (!t || n <= 0) return 0;
    TextLocked lk(t);
    if (t->rdonly || !text_road_or(1, text_roads.can_edit_view, t->view) || !t->buf) return 0;
    uint64_t at = log_of(t, t->cur);
    if (at + n > len_of(t)) return 0;
    // A range that reaches the gap would leave it inside a line: it goes to the line start first.
    if (!t->recsize && at < t->gapstart && at + n >= t->gapstart) text_movegap(t, static_cast<int64_t>(t->cur));
    int64_t p = static_cast<int64_t>(t->cur);
    int64_t slot = 0;
    if (t->undo) undo_record(t, p, n, 1);
    if (t->linetab) text_notify(t, p, n, 1, &slot);
    text_tell_changed(t, p, n, 1);
    int64_t removed = text_cut(t, p, n);
    join_crlf(t);
    t->cur = phys_of(t, at);
    p = static_cast<int64_t>(t->cur);
    if (t->linetab) text_notify(t, p, n, 3, &slot);
    text_tell_changed(t, p, n, 3);
    return removed;
}

int64_t text_cut(HTEXT t, int64_t phys, int64_t n) {
    if (!t || phys < 0 || n <= 0) return 0;
    TextLocked lk(t);
    if (!t->buf) return 0;
    uint64_t p = phys;
    if (p > t->buffsize) return 0;
    if (gap_size(t) && p >= t->gapstart && p < t->gapend) p = t->gapend;
    uint64_t at = log_of(t, p);
    uint64_t curlog = log_of(t, t->cur);
    if (!t->gapnest) {
        t->modified = 1;
        t->modcount++;
    }
    uint64_t removed = 0, rest = n;
    if (p < t->gapstart) {
        if (p + rest >= t->gapstart) {
            removed = t->gapstart - p;
            rest -= removed;
            t->gapstart = p;
            p = t->gapend;
        } else {
            memmove(t->buf + p, t->buf + p + rest, t->gapstart - p - rest);
            t->gapstart -= rest;
            removed = rest;
            rest = 0;
        }
    }
    if (rest) {
        uint64_t m = std::min(rest, t->buffsize - p);
        memmove(t->buf + t->gapend + m, t->buf + t->gapend, p - t->gapend);
        t->gapend += m;
        removed += m;
    }
    if (t->gapend == t->buffsize) t->buf[t->gapstart] = 0;
    // The cursor keeps its place in the content, never inside the gap.
    uint64_t nc = curlog >= at + removed ? curlog - removed : std::min(curlog, at);
    t->cur = phys_of(t, nc);
    return static_cast<int64_t>(removed);
}

bool text_editable(HTEXT t) { return t && t->rdonly == 0; }

bool text_quiet(HTEXT t) {
    if (!t || t->rdonly || t->view || t->undo || t->linetab || t->proc || t->recsize || t->gapnest) return false;
    for (TEXTHOOK* h = hooks; h; h = h->next)
        if (h->text == t) return false;
    return true;
}

bool text_takecontent(HTEXT t, HTEXT from) {
    if (!t || !from || t == from || from->recsize || !text_quiet(t)) return false;
    TextLocked lk(t);
    TextLocked lf(from);
    std::swap(t->buf, from->buf);
    std::swap(t->buffsize, from->buffsize);
    std::swap(t->gapstart, from->gapstart);
    std::swap(t->gapend, from->gapend);
    t->cur = phys_of(t, 0);
    from->cur = phys_of(from, 0);
    t->modified = 1;
    t->modcount++;
    return true;
}

// ---- Change hooks and marks ----

TEXTHOOK* text_addhook(HTEXT t, TEXTHOOKPROC proc, void* data) {
    if (!t || !proc) return nullptr;
    auto* h = static_cast<TEXTHOOK*>(calloc(1, sizeof(TEXTHOOK)));
    if (!h) return nullptr;
    h->text = t;
    h->proc = proc;
    h->data = data;
    h->next = hooks;
    if (hooks) hooks->prev = h;
    hooks = h;
    return h;
}

void text_delhook(TEXTHOOK* h) {
    if (!h) return;
    if (h->prev) h->prev->next = h->next;
    else if (hooks == h) hooks = h->next;
    if (h->next) h->next->prev = h->prev;
    free(h);
}

void text_notify(HTEXT t, int64_t phys, int64_t n, int phase, int64_t* line) {
    if (!t) return;
    if (phase == 0 || phase == 1) {
        int64_t at = t->buf ? static_cast<int64_t>(log_of(t, phys)) : 0;
        int32_t signedlen = static_cast<int32_t>(phase == 0 ? n : -n);
        for (TEXTHOOK* h = hooks; h;) {
            TEXTHOOK* next = h->next;
            if (h->text == t) h->proc(t, at, signedlen, h->data);
            h = next;
        }
        uint64_t a = static_cast<uint64_t>(at);
        auto shift = [&](uint64_t m) -> uint64_t {
            if (m <= a) return m;
            if (phase == 0) return m + n;
            // A mark inside the deleted range stays at the deletion point.
            return m - a >= static_cast<uint64_t>(n) ? m - n : a;
        };
        if (t->markstart != t->markend) {
            t->markstart = shift(t->markstart);
            t->markend = shift(t->markend);
        }
        // The caret bounds follow the edit the same way.
        if (t->boundstart != t->boundend && t->boundstart >= 0 && t->boundend >= 0) {
            t->boundstart = static_cast<int64_t>(shift(static_cast<uint64_t>(t->boundstart)));
            t->boundend = static_cast<int64_t>(shift(static_cast<uint64_t>(t->boundend)));
        }
    }
    if (t->linetab && !t->bulk) text_linetabupdate(t, phys, n, phase, line);
}

// ---- Restricted range ----

int text_restrict(HTEXT t, int flags) {
    if (!t) return 0;
    if (flags & 1) {
        t->restricted = 1;
        t->rangefromtop = (flags >> 7) & 1;
        t->rangefromsaved = (flags >> 6) & 1;
        t->rangestart = text_getcur(t);
        return 1;
    }
    if (!t->restricted) return 0;
    t->restricted = 0;
    t->rangefromtop = 0;
    t->rangefromsaved = 0;
    return 1;
}

int text_unrestrict(HTEXT t) {
    if (!t) return 0;
    int state = (t->restricted ? 1 : 0) | (t->rangefromtop ? 0x80 : 0);
    t->restricted = 0;
    return state;
}

int text_restrict_set(HTEXT t, int state) { return text_restrict(t, state); }

int64_t text_rangestart(HTEXT t) { return t && t->restricted ? text_viewstart(t) : 0; }

int64_t text_rangeend(HTEXT t) { return t && t->restricted ? text_viewend(t) : text_len(t); }

// Marks and saved positions may lie beyond the content after edits they did not
// follow; the visible part never reaches past the end.
int64_t text_viewstart(HTEXT t) {
    if (!t) return 0;
    uint64_t len = len_of(t);
    if (t->markstart != t->markend) return static_cast<int64_t>(std::min(std::min(t->markstart, t->markend), len));
    uint64_t rs = 0, re = 0;
    if (t->pdf && svc_pdf_edit_region(t, &rs, &re)) {
        rs = std::min(rs, len);
        if (t->textheader && !t->rangefromtop) {
            int64_t b = body_after_blank(t, rs, std::min(std::max(re, rs), len));
            return b >= 0 ? b : static_cast<int64_t>(rs);
        }
        return static_cast<int64_t>(rs);
    }
    if (t->rangefromsaved) return static_cast<int64_t>(std::min(t->rangestart, len));
    if (t->rangefromtop || !t->textheader || !t->buf) return 0;
    int64_t b = body_after_blank(t, 0, len);
    return b >= 0 ? b : 0;
}

int64_t text_viewend(HTEXT t) {
    if (!t) return 0;
    uint64_t len = len_of(t);
    if (t->markstart != t->markend) return static_cast<int64_t>(std::min(std::max(t->markstart, t->markend), len));
    uint64_t rs = 0, re = 0;
    if (t->pdf && svc_pdf_edit_region(t, &rs, &re)) return static_cast<int64_t>(std::min(re, len));
    return static_cast<int64_t>(len);
}

bool text_istop(HTEXT t) {
    if (!t) return false;
    int64_t c = text_getcur(t);
    return t->restricted ? c <= text_rangestart(t) : c == 0;
}
