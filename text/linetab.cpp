// The line table: making and freeing it, growing it lazily, finding lines by position,
// and keeping it up to date from the edit cores.
#include "text/linetab.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/roads.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textchr.h"
#include "base/trace.h"

namespace {

constexpr int64_t NUMBER_STEP = 1000;    // lines added per step while numbering
constexpr int64_t GROW_MIN = 50;         // least lines added by a growing call
constexpr int64_t GROW_DEFAULT = 100;    // lines added when no count is asked
constexpr int64_t GROW_ALL = INT64_MAX;  // every line
constexpr int64_t CAP_AFTER = 110000;    // following records an edit keeps shifting...
constexpr int64_t CAP_KEEP = 100000;     // ...before it cuts them back to this many
constexpr int64_t UNMARK_LIMIT = 3999999;
constexpr uint32_t TABLE_STEP = 2000;  // growth step in records
constexpr uint8_t DOC_MARKDOWN = 14;
constexpr uint8_t DOC_FENCED = 21;
constexpr unsigned BULK_MAX = 15;  // the counter has four bits

// ---- The owner's bytes, read across its gap ----

inline int64_t glen(HTEXT t) { return static_cast<int64_t>(t->gapend - t->gapstart); }

inline unsigned char byte_at(HTEXT t, int64_t log) {
    uint64_t p = static_cast<uint64_t>(log);
    if (p >= t->gapstart && t->gapend != t->buffsize) p += t->gapend - t->gapstart;
    return static_cast<unsigned char>(t->buf[p]);
}

// Calls f(piece, count, logical start) for the parts of [a, b) on each side of the gap.
template <typename F>
void for_pieces(HTEXT t, int64_t a, int64_t b, F f) {
    if (!t->buf || a >= b) return;
    int64_t g = static_cast<int64_t>(t->gapstart);
    if (a < g) {
        int64_t e = std::min(b, g);
        f(t->buf + a, e - a, a);
        a = e;
    }
    if (a < b) f(t->buf + a + glen(t), b - a, a);
}

inline bool crmode(HTEXT t) { return (t->lineflags[0] & TLF0_CRMODE) != 0; }

// Logical position of the first byte c in [a, b), or -1.
int64_t find_byte(HTEXT t, int64_t a, int64_t b, int c) {
    int64_t found = -1;
    for_pieces(t, a, b, [&](const char* p, int64_t k, int64_t at) {
        if (found >= 0) return;
        if (auto* q = static_cast<const char*>(memchr(p, c, static_cast<size_t>(k)))) found = at + (q - p);
    });
    return found;
}

// Whether a line break ends just before the logical position e: an LF, or in CR mode
// a CR that no LF follows. The line loop splits lines at the same places.
bool break_before(HTEXT t, int64_t e) {
    if (e <= 0) return false;
    unsigned char c = byte_at(t, e - 1);
    if (c == '\n') return true;
    return c == '\r' && crmode(t) && (e >= text_len(t) || byte_at(t, e) != '\n');
}

// The line breaks of a stretch [.., end), asked for in rising order. The next LF and CR
// found are kept, so that a run of lines is scanned once (a text of lone CRs too).
class BreakScan {
public:
    BreakScan(HTEXT t, int64_t end) : t_(t), end_(end), cr_mode_(crmode(t)) {}
    // Logical position just after the first break at or after a, or -1 when none ends
    // before the end. The end is a line start: a CR just before it ends a line.
    int64_t next(int64_t a) {
        if (lf_ < a) {
            lf_ = find_byte(t_, a, end_, '\n');
            if (lf_ < 0) lf_ = end_;
        }
        if (cr_mode_) {
            if (cr_ < a) {
                cr_ = find_byte(t_, a, lf_, '\r');
                if (cr_ < 0) cr_ = lf_;
            }
            if (cr_ < lf_) {
                if (cr_ + 1 == lf_ && lf_ < end_) return lf_ + 1;
                return cr_ + 1;
            }
        }
        return lf_ < end_ ? lf_ + 1 : -1;
    }

private:
    HTEXT t_;
    int64_t end_;
    bool cr_mode_;
    int64_t lf_ = -1, cr_ = -1;  // the first LF (CR before it) at or after the last start; end_ (lf_) for none
};

// ---- Records of a table ----

inline uint32_t rs_of(HTEXT lt) { return lt->recsize; }
inline int64_t count_of(HTEXT lt) { return text_len(lt) / rs_of(lt); }

// Record i (1-based) through the table's gap.
inline LINEREC* rec_at(HTEXT lt, int64_t i) {
    return reinterpret_cast<LINEREC*>(lt->buf + text_physpos(lt, (i - 1) * rs_of(lt)));
}

inline uint32_t count_off(HTEXT lt) { return LINEREC_BASE + (lt->ltattr ? LINEREC_ATTR : 0); }
inline uint32_t headid_off(HTEXT lt) { return count_off(lt) + (lt->ltext ? LINEREC_EXT : 0); }

inline LINEANA* attr_of(HTEXT lt, LINEREC* r) {
    return lt->ltattr ? reinterpret_cast<LINEANA*>(reinterpret_cast<char*>(r) + LINEREC_BASE) : nullptr;
}
inline LINECOUNT* counts_of(HTEXT lt, LINEREC* r) {
    return lt->ltext ? reinterpret_cast<LINECOUNT*>(reinterpret_cast<char*>(r) + count_off(lt)) : nullptr;
}

inline bool fits(int64_t len) { return len >= 0 && len <= static_cast<int64_t>(LINEREC_LENMASK); }

inline void set_len(LINEREC* r, int64_t len) {
    r->lenmark = (r->lenmark & LINEREC_MARK) | (static_cast<uint32_t>(len) & LINEREC_LENMASK);
}

// A table owns no table of its own, so its dirty-line word keeps the first line whose
// counters may be missing (0 for line 1).
inline void lower_countfrom(HTEXT lt, int64_t n) {
    if (n < 1) n = 1;
    if (lt->dirtyline > n) lt->dirtyline = static_cast<uint32_t>(n);
}

// The table a reader may use: none without one or during a bulk change.
inline HTEXT readable(HTEXT t) { return t && t->linetab && !t->bulk ? t->linetab : nullptr; }


void release_attrs(HTEXT lt, int64_t a, int64_t m) {
    if (!lt->ltattr) return;
    int64_t h = count_of(lt);
    if (a < 1) {
        m += a - 1;
        a = 1;
    }
    for (int64_t i = a; i < a + m && i <= h; i++) text_linerec_freeattr(attr_of(lt, rec_at(lt, i)));
}

void remove_recs(HTEXT lt, int64_t i, int64_t m) {
    if (m <= 0) return;
    lower_countfrom(lt, i);
    uint32_t rs = rs_of(lt);
    text_cut(lt, text_physpos(lt, (i - 1) * rs), m * rs);
}

// Inserts m records before record i (i = count + 1 appends).
bool insert_recs(HTEXT lt, int64_t i, const char* data, int64_t m) {
    if (m <= 0) return true;
    lower_countfrom(lt, i);
    uint64_t bytes = static_cast<uint64_t>(m) * rs_of(lt);
    int64_t hole = text_makeroom(lt, text_physpos(lt, (i - 1) * rs_of(lt)), bytes);
    if (hole < 0) return false;
    memcpy(lt->buf + hole, data, bytes);
    return true;
}

// Drops records from i to the end.
void truncate_from(HTEXT lt, int64_t i) {
    int64_t h = count_of(lt);
    if (i > h) return;
    release_attrs(lt, i, h - i + 1);
    remove_recs(lt, i, h - i + 1);
}

// The per-line keys computed from the line's bytes: the heading-id word and the fence.
void rekey(HTEXT t, HTEXT lt, LINEREC* r) {
    if (lt->ltheadids) text_lineheadid(t, r);
    if (t->dockind == DOC_FENCED && text_linefence(t, r)) lt->lineflags[2] |= TLF2_HASFENCES;
}

// What a change inside a line does to the state other parts keep for it.
void touch(HTEXT t, HTEXT lt, int64_t n, bool markdown) {
    LINEREC* r = rec_at(lt, n);
    if (LINECOUNT* c = counts_of(lt, r)) {
        c->counts[0] &= ~LINECOUNT_VALID;
        lower_countfrom(lt, n);
    }
    if (LINEANA* a = attr_of(lt, r)) {
        if (a->state & LINEANA_NESTING) {
            free(a->marks);
            a->marks = nullptr;
            a->nmarks = 0;
        } else {
            text_linerec_freeattr(a);
        }
    }
    if (markdown) text_road(text_roads.line_edited, t, r);
    r->statea = 0;
    if (t->dockind == DOC_MARKDOWN) {
        r->stateb = 0;
        if (n > 1) rec_at(lt, n - 1)->stateb = 0;
    }
}

// 0 is "nothing to recompute"; otherwise the lowest changed line so far.
inline void lower_dirty(HTEXT t, int64_t n) {
    uint32_t v = static_cast<uint32_t>(n);
    if (t->dirtyline == 0 || v < t->dirtyline) t->dirtyline = v;
}

// Fills a zeroed record for the line [start, start + len) of t.
void make_rec(HTEXT t, HTEXT lt, char* at, int64_t start, int64_t len) {
    memset(at, 0, rs_of(lt));
    auto* r = reinterpret_cast<LINEREC*>(at);
    r->start = start;
    set_len(r, len);
    rekey(t, lt, r);
}

int64_t find(HTEXT t, HTEXT lt, int64_t pos, int endflag) {
    int64_t len = text_len(t);
    int64_t h = count_of(lt);
    if (pos < 0 || pos > len || h == 0) return 0;
    const LINEREC* last = rec_at(lt, h);
    int64_t s = last->start, e = linerec_end(last);
    if (pos >= s && (pos < e || pos == s)) return h;
    if (pos > e) return 0;
    if (pos == e) {
        if (!endflag) return 0;
        return break_before(t, pos) ? h + 1 : h;
    }
    // Before the last record: the last record starting at or before pos holds it,
    // since each record starts where the one before it ends.
    int64_t lo = 1, hi = h - 1;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (rec_at(lt, mid)->start <= pos) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Appends records up to at least n lines (GROW_ALL: every line, 0: a default batch).
int64_t grow(HTEXT t, HTEXT lt, int64_t n) {
    int64_t len = text_len(t);
    int64_t resume = 0;
    // The last record may no longer match the owner's end: drop what does not stand.
    for (int64_t h = count_of(lt); h > 0; h = count_of(lt)) {
        LINEREC* r = rec_at(lt, h);
        int64_t e = linerec_end(r);
        if (e > len) {
            truncate_from(lt, h);
            continue;
        }
        if (e == len || (e > r->start && break_before(t, e))) {
            resume = e;
            break;
        }
        // A last line that has grown is scanned again from its start.
        resume = r->start;
        truncate_from(lt, h);
        break;
    }
    int64_t h = count_of(lt);
    if ((n > 0 && h >= n) || resume >= len) return 0;
    int64_t want = n == 0 ? GROW_DEFAULT : n == GROW_ALL ? GROW_ALL : std::max(n - h, GROW_MIN);

    // Records are made in a batch that starts small (most calls add a line or two) and
    // goes to the table in one piece.
    uint32_t rs = rs_of(lt);
    constexpr int64_t BATCH_MIN = 64, BATCH_MAX = 4096;
    std::vector<char> batch(static_cast<size_t>(std::min(want, BATCH_MIN)) * rs);
    int64_t added = 0, pending = 0, pos = resume;
    BreakScan scan(t, len);
    auto flush = [&]() {
        bool ok = insert_recs(lt, count_of(lt) + 1, batch.data(), pending);
        if (ok) added += pending;
        pending = 0;
        return ok;
    };
    while (added + pending < want && pos < len) {
        int64_t next = scan.next(pos);
        int64_t end = next < 0 ? len : next;
        // A line too long for its length field ends the table: numbers past it are scanned.
        if (!fits(end - pos)) break;
        if (pending * rs == static_cast<int64_t>(batch.size())) {
            if (pending < BATCH_MAX) batch.resize(batch.size() * 2);
            else if (!flush()) return added;
        }
        make_rec(t, lt, batch.data() + pending * rs, pos, end - pos);
        pending++;
        pos = end;
    }
    flush();
    return added;
}

// Whether record k now starts with the LF of a CR LF pair whose CR ends record k - 1:
// CR mode, after an edit at record k's start.
bool joins_before(HTEXT t, HTEXT lt, int64_t k) {
    if (!crmode(t) || k <= 1) return false;
    int64_t s = rec_at(lt, k)->start;
    return s > 0 && s < text_len(t) && byte_at(t, s - 1) == '\r' && byte_at(t, s) == '\n';
}

// Splits the stretch that records k0..k1 cover (from record k0's start to record k1's
// end, both line starts) into its lines again. The first records take the pieces in
// order and are reset like any changed line; pieces beyond them become new records,
// records beyond them go. Returns the number of the last piece's record, or -1 when the
// table had to be cut back at k0 or after it.
int64_t resplit(HTEXT t, HTEXT lt, int64_t k0, int64_t k1) {
    int64_t from = rec_at(lt, k0)->start, to = linerec_end(rec_at(lt, k1));
    std::vector<std::pair<int64_t, int64_t>> pieces;
    BreakScan scan(t, to);
    for (int64_t s = from; s < to;) {
        int64_t e = scan.next(s);
        if (e < 0) e = to;
        if (!fits(e - s)) {
            truncate_from(lt, k0);
            return -1;
        }
        pieces.emplace_back(s, e - s);
        s = e;
    }
    if (pieces.empty()) return k1;  // an empty last record stays
    int64_t had = k1 - k0 + 1, now = static_cast<int64_t>(pieces.size());
    for (int64_t i = 0; i < std::min(had, now); i++) {
        LINEREC* r = rec_at(lt, k0 + i);
        r->start = pieces[static_cast<size_t>(i)].first;
        set_len(r, pieces[static_cast<size_t>(i)].second);
        rekey(t, lt, r);
        touch(t, lt, k0 + i, true);
    }
    if (had > now) {
        release_attrs(lt, k0 + now, had - now);
        remove_recs(lt, k0 + now, had - now);
    } else if (now > had) {
        uint32_t rs = rs_of(lt);
        std::vector<char> recs(static_cast<size_t>(now - had) * rs);
        for (int64_t i = had; i < now; i++)
            make_rec(t, lt, recs.data() + (i - had) * rs, pieces[static_cast<size_t>(i)].first,
                     pieces[static_cast<size_t>(i)].second);
        if (!insert_recs(lt, k1 + 1, recs.data(), now - had)) {
            // Without room for the new lines the ones after them cannot stay.
            truncate_from(lt, k1 + 1);
            return -1;
        }
    }
    return k0 + now - 1;
}

// Rewrites the starts of the records after n from the record before each.
void shift_after(HTEXT t, HTEXT lt, int64_t n) {
    int64_t h = count_of(lt);
    if (n >= h) return;
    uint32_t rs = rs_of(lt);
    int64_t prev_end = linerec_end(rec_at(lt, n));
    bool md = t->dockind == DOC_MARKDOWN, fenced = t->dockind == DOC_FENCED;
    // Walk the buffer directly: records never straddle the gap.
    uint64_t p = static_cast<uint64_t>(text_physpos(lt, n * rs));
    for (int64_t i = n + 1; i <= h; i++) {
        if (p == lt->gapstart && lt->gapend != lt->buffsize) p = lt->gapend;
        auto* r = reinterpret_cast<LINEREC*>(lt->buf + p);
        r->start = prev_end;
        if (md) r->stateb = 0;
        if (fenced) r->statea = 0;
        prev_end += linerec_len(r);
        p += rs;
    }
}

void clear_table(HTEXT t, HTEXT lt) {
    t->numline = 0;
    int64_t h = count_of(lt);
    release_attrs(lt, 1, h);
    remove_recs(lt, 1, h);
    lt->dirtyline = 0;
    lt->lineflags[2] &= ~TLF2_HASFENCES;
    t->dirtyline = 0;
    t->mdremark = 0;  // no record keeps its remark-section bit
}

HTEXT make_table(HTEXT t, bool attr, bool ext, bool headids) {
    HTEXT lt = text_new();
    if (!lt) return nullptr;
    lt->ltattr = attr;
    lt->ltext = ext;
    lt->ltheadids = headids;
    lt->lineflags[2] |= TLF2_FORTEXT;
    lt->owner = t;
    text_setrecsize(lt, LINEREC_BASE + (attr ? LINEREC_ATTR : 0) + (ext ? LINEREC_EXT : 0) +
                            (headids ? LINEREC_HEADID : 0));
    uint64_t init = static_cast<uint64_t>(text_len(t)) / 10;
    text_reset(lt, static_cast<uint32_t>(std::min<uint64_t>(init, UINT32_MAX / lt->recsize)), TABLE_STEP);
    return lt;
}

void free_table(HTEXT t) {
    t->numline = 0;
    HTEXT lt = t->linetab;
    release_attrs(lt, 1, count_of(lt));
    t->linetab = nullptr;
    text_free(lt);
}

// ---- The numbering mark ----
// A text whose lines are cut at LF alone is numbered by counting LFs from the nearest place
// whose line is known: the start, the table's last record, or the mark the last answer left.
// A caret far into a huge text so gets its number without a record for every line before it,
// which would cost 32 bytes a line, a third of the size of a Japanese text.

constexpr int64_t MARK_STEP = int64_t(4) << 20;  // bytes counted between looks at the clock

struct Known {
    int64_t pos, line;
};

Known nearest(HTEXT t, HTEXT lt, int64_t pos) {
    Known best{0, 1};
    auto take = [&](int64_t p, int64_t line) {
        if (p <= text_len(t) && std::llabs(pos - p) < std::llabs(pos - best.pos)) best = {p, line};
    };
    if (int64_t h = count_of(lt)) take(rec_at(lt, h)->start, h);
    if (t->numline > 0) take(t->numpos, t->numline);
    return best;
}

int64_t count_from(HTEXT t, Known k, int64_t pos) {
    return pos >= k.pos ? k.line + text_countlf(t, k.pos, pos - k.pos) : k.line - text_countlf(t, pos, k.pos - pos);
}

// The line of pos, left as the mark.
int64_t mark_at(HTEXT t, Known k, int64_t pos) {
    t->numpos = pos;
    t->numline = count_from(t, k, pos);
    return t->numline;
}

// Keeps the mark on its line through an edit before it: n bytes put in at `at` (phase 0, after
// the insertion) or about to go from there (phase 1). An edit at the mark or after it leaves
// the LFs before it as they are.
void follow_mark(HTEXT t, int64_t at, int64_t n, int phase) {
    if (t->numline <= 0 || at >= t->numpos) return;
    if (phase == 0) {
        t->numline += text_countlf(t, at, n);
        t->numpos += n;
    } else {
        const int64_t end = std::min(at + n, t->numpos);
        t->numline -= text_countlf(t, at, end - at);
        t->numpos = std::max(at, t->numpos - n);
    }
}

}  // namespace

// ---- Making, dropping and freeing ----

HTEXT text_linetabinit(HTEXT t) {
    if (!t) return nullptr;
    TextLocked lk(t);
    bool attr = t->ltattr, ext = t->ltext, headids = t->ltheadids;
    if (HTEXT old = t->linetab) {
        if ((!attr || old->ltattr) && (!ext || old->ltext) && (!headids || old->ltheadids)) return t;
        attr |= old->ltattr;
        ext |= old->ltext;
        headids |= old->ltheadids;
        free_table(t);
    }
    HTEXT lt = make_table(t, attr, ext, headids);
    if (!lt) return t;
    t->linetab = lt;
    t->dirtyline = 0;
    t->numline = 0;
    return t;
}

void text_linetabclear(HTEXT t) {
    if (!t || !t->linetab) return;
    TextLocked lk(t);
    if (t->linetab) clear_table(t, t->linetab);
}

void text_droplinetab(HTEXT t) { text_linetabclear(t); }

void text_linetabfree(HTEXT t) {
    if (!t || !t->linetab) return;
    TextLocked lk(t);
    if (t->linetab) free_table(t);
}

// ---- Reading ----

int64_t text_linerec_index(HTEXT t, const LINEREC* r) {
    if (!t || !r) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return 0;
    int64_t phys = text_ptrphys(lt, reinterpret_cast<const char*>(r));
    if (phys < 0) return 0;
    int64_t log = text_logpos(lt, phys);
    uint32_t rs = rs_of(lt);
    if (log < 0 || log % rs) return 0;
    int64_t n = log / rs + 1;
    return n <= count_of(lt) ? n : 0;
}

LINEREC* text_next_linerec(HTEXT t, const LINEREC* r) {
    int64_t n = text_linerec_index(t, r);
    return n ? text_linerec(t, n + 1, 0) : nullptr;
}

LINEREC* text_prev_linerec(HTEXT t, const LINEREC* r) {
    int64_t n = text_linerec_index(t, r);
    return n > 1 ? text_linerec(t, n - 1, 0) : nullptr;
}

LINEREC* text_linerec(HTEXT t, int64_t n, int extend) {
    if (!t || n <= 0) return nullptr;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return nullptr;
    if (n > count_of(lt) && extend) grow(t, lt, n);
    return n <= count_of(lt) ? rec_at(lt, n) : nullptr;
}

int64_t text_linenumof(HTEXT t, int64_t pos) {
    if (!t) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt || pos < 0 || pos > text_len(t)) return 0;
    for (;;) {
        int64_t n = find(t, lt, pos, 0);
        if (n) return n;
        if (grow(t, lt, count_of(lt) + NUMBER_STEP) == 0) break;
    }
    if (pos != text_len(t)) return 0;
    // An empty text still has its one (empty) line.
    if (count_of(lt) == 0) return text_len(t) == 0 ? 1 : 0;
    return find(t, lt, pos, 1);
}

int64_t text_linetabfind(HTEXT t, int64_t pos, int endflag) {
    if (!t) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    return lt ? find(t, lt, pos, endflag) : 0;
}

int64_t text_linetabgrow(HTEXT t, int64_t n) {
    if (!t || n < 0) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    return lt ? grow(t, lt, n) : 0;
}

int64_t text_linetabend(HTEXT t) {
    if (!t) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    const int64_t n = lt ? count_of(lt) : 0;
    const LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    return r ? linerec_end(r) : 0;
}

int64_t text_linenum_counted(HTEXT t, int64_t pos, int64_t budget) {
    if (!t || pos < 0 || pos > text_len(t) || !text_lines_by_lf(t)) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return 0;
    if (int64_t n = find(t, lt, pos, pos == text_len(t) ? 1 : 0)) return n;
    const Known k = nearest(t, lt, pos);
    return std::llabs(pos - k.pos) > budget ? 0 : mark_at(t, k, pos);
}

int64_t text_linenum_near(HTEXT t, int64_t pos, int64_t budget) {
    if (!t || pos < 0 || pos > text_len(t)) return 0;
    if (!t->linetab || t->bulk || t->recsize) return text_linenum(t, pos);
    TextLocked lk(t);
    if (int64_t n = text_linetabfind(t, pos, pos == text_len(t) ? 1 : 0)) return n;
    if (text_lines_by_lf(t)) return text_linenum_counted(t, pos, budget);
    if (pos - text_linetabend(t) > budget) return 0;
    return text_linenum(t, pos);
}

int text_linetab_step(HTEXT t, int64_t pos, int ms) {
    if (!t) return -1;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return -1;
    pos = std::clamp<int64_t>(pos, 0, text_len(t));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (text_lines_by_lf(t) && !find(t, lt, pos, pos == text_len(t) ? 1 : 0)) {
        // The mark walks to pos a stretch at a time.
        for (;;) {
            const Known k = nearest(t, lt, pos);
            if (std::llabs(pos - k.pos) <= MARK_STEP) return mark_at(t, k, pos) > 0 ? 1 : -1;
            mark_at(t, k, k.pos + (pos > k.pos ? MARK_STEP : -MARK_STEP));
            if (std::chrono::steady_clock::now() >= until) return 0;
        }
    }
    for (;;) {
        if (find(t, lt, pos, pos == text_len(t) ? 1 : 0)) return 1;
        if (grow(t, lt, count_of(lt) + 20 * NUMBER_STEP) == 0) return find(t, lt, pos, 1) ? 1 : -1;
        if (std::chrono::steady_clock::now() >= until) return 0;
    }
}

int64_t text_linetabcount(HTEXT t) {
    if (!t) return 0;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    return lt ? count_of(lt) : 0;
}

LINEREC* text_linetaball(HTEXT t, int64_t* len) {
    if (len) *len = 0;
    if (!t) return nullptr;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return nullptr;
    grow(t, lt, GROW_ALL);
    text_movegap(lt, -1);
    if (len) *len = text_len(lt);
    return reinterpret_cast<LINEREC*>(lt->buf);
}

// ---- Optional blocks ----

int64_t text_linetab_countfrom(HTEXT t) {
    if (!t) return 1;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    return lt && lt->dirtyline ? lt->dirtyline : 1;
}

void text_linetab_setcountfrom(HTEXT t, int64_t n) {
    if (!t) return;
    TextLocked lk(t);
    HTEXT lt = readable(t);
    if (!lt) return;
    n = std::clamp<int64_t>(n, 1, count_of(lt) + 1);
    lt->dirtyline = static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX));
}

LINEANA* text_linerec_attr(HTEXT t, LINEREC* r) { return t && t->linetab && r ? attr_of(t->linetab, r) : nullptr; }

LINECOUNT* text_linerec_counts(HTEXT t, LINEREC* r) {
    return t && t->linetab && r ? counts_of(t->linetab, r) : nullptr;
}

int32_t text_linerec_headid(HTEXT t, const LINEREC* r) {
    if (!t || !t->linetab || !r || !t->linetab->ltheadids) return 0;
    int32_t id;
    memcpy(&id, reinterpret_cast<const char*>(r) + headid_off(t->linetab), sizeof id);
    return id;
}

void text_linerec_setheadid(HTEXT t, LINEREC* r, int32_t id) {
    if (!t || !t->linetab || !r || !t->linetab->ltheadids) return;
    memcpy(reinterpret_cast<char*>(r) + headid_off(t->linetab), &id, sizeof id);
}

// ---- Changed marks and analysis blocks ----

void text_linetab_unmark(HTEXT t) {
    if (!t || !t->linetab) return;
    TextLocked lk(t);
    HTEXT lt = t->linetab;
    if ((!lt->ltattr && !lt->ltext) || text_len(lt) > UNMARK_LIMIT) {
        clear_table(t, lt);
        return;
    }
    for (int64_t i = 1, h = count_of(lt); i <= h; i++) rec_at(lt, i)->lenmark &= ~LINEREC_MARK;
}

void text_linetab_freeattrs(HTEXT t, int64_t a, int64_t m) {
    if (!t || !t->linetab || m <= 0) return;
    TextLocked lk(t);
    release_attrs(t->linetab, a, m);
}

void text_linerec_freeattr(LINEANA* a) {
    if (!a) return;
    free(a->segs);
    free(a->marks);
    free(a->stats);
    free(a->pool);
    a->segs = nullptr;
    a->marks = nullptr;
    a->stats = nullptr;
    a->pool = nullptr;
    a->nsegs = 0;
    a->nmarks = 0;
    a->poolused = 0;
    a->poolsize = 0;
    a->state &= ~LINEANA_STATE;
}

// ---- Keeping up with edits ----

void text_linetabupdate(HTEXT t, int64_t phys, int64_t n, int phase, int64_t* line) {
    if (!t || !t->linetab || t->bulk || !t->buf) return;
    HTEXT lt = t->linetab;
    if ((phase == 0 || phase == 1) && n > 0) follow_mark(t, text_logpos(t, phys), n, phase);
    if (phase == 3) {
        // The merged or shortened line is in its final state now: its keys can be read,
        // and in CR mode its breaks, which the bytes around the deletion decide.
        int64_t k = line ? *line : 0;
        if (line) *line = 0;
        if (k <= 0 || k > count_of(lt)) return;
        // Only a CR just before the joint can make or undo a break there (an LF after it
        // ends the merged line as it ended a line before).
        int64_t at = text_logpos(t, phys);
        if (!crmode(t) || at <= 0 || byte_at(t, at - 1) != '\r') {
            rekey(t, lt, rec_at(lt, k));
            return;
        }
        resplit(t, lt, joins_before(t, lt, k) ? k - 1 : k, k);
        return;
    }
    if (phase != 0 && phase != 1) return;
    if (line) *line = 0;
    if (n <= 0) return;
    int64_t at = text_logpos(t, phys);
    int64_t h = count_of(lt);
    int64_t k = find(t, lt, at, 1);
    if (k == 0 || k > h) {
        // A deletion right after the last record's lone CR may bring an LF up to it.
        if (phase == 1 && k == h + 1 && crmode(t) && at > 0 && byte_at(t, at - 1) == '\r') truncate_from(lt, h);
        text_road(text_roads.line_edited, t, static_cast<LINEREC*>(nullptr));
        return;
    }
    lower_dirty(t, k);
    if (phase == 0) {
        LINEREC* r = rec_at(lt, k);
        if (!fits(linerec_len(r) + n)) {
            truncate_from(lt, k);
            return;
        }
        set_len(r, linerec_len(r) + n);
        // Breaks change only where the new bytes hold one or, in CR mode, right after a CR
        // (which the new bytes may pair with an LF or part from one).
        bool cr = crmode(t);
        bool breaks = find_byte(t, at, at + n, '\n') >= 0 ||
                      (cr && ((at > 0 && byte_at(t, at - 1) == '\r') || find_byte(t, at, at + n, '\r') >= 0));
        if (!breaks) {
            rekey(t, lt, r);
            touch(t, lt, k, true);
        } else {
            int64_t k0 = k;
            if (joins_before(t, lt, k)) {
                k0 = k - 1;
                lower_dirty(t, k0);
            }
            k = resplit(t, lt, k0, k);
            if (k < 0) return;
        }
    } else {
        // The record holding the deletion's end merges into record k.
        int64_t last = find(t, lt, at + n, 1);
        if (last == 0 || last > h) {
            truncate_from(lt, k);
            return;
        }
        LINEREC* r = rec_at(lt, k);
        int64_t nl = linerec_end(rec_at(lt, last)) - n - r->start;
        if (!fits(nl)) {
            truncate_from(lt, k);
            return;
        }
        set_len(r, nl);
        if (line) *line = k;
        touch(t, lt, k, true);
        release_attrs(lt, k + 1, last - k);
        remove_recs(lt, k + 1, last - k);
    }
    if (count_of(lt) - k > CAP_AFTER) truncate_from(lt, k + CAP_KEEP);
    shift_after(t, lt, k);
}

int text_linetab_bulk(HTEXT t, int on) {
    if (!t) return 0;
    TextLocked lk(t);
    if (on) {
        if (t->bulk >= BULK_MAX) {
            win_trace("bulk change nested too deep (%u)\n", static_cast<unsigned>(t->bulk));
            return t->bulk;
        }
        if (t->bulk == 0) text_linetabclear(t);
        t->bulk++;
    } else if (t->bulk) {
        t->bulk--;
        if (t->bulk == 0) text_linetabclear(t);
    }
    return t->bulk;
}

// ---- Diagnostics ----

void text_linetabdump(HTEXT t) {
    if (!t || !t->linetab) return;
    TextLocked lk(t);
    HTEXT lt = t->linetab;
    for (int64_t i = 1, h = count_of(lt); i <= h; i++) {
        const LINEREC* r = rec_at(lt, i);
        std::string bytes;
        for (int64_t p = r->start, e = std::min(linerec_end(r), text_len(t)); p < e; p++)
            bytes += static_cast<char>(byte_at(t, p));
        win_trace("%lld: %lld,%u %s\n", static_cast<long long>(i), static_cast<long long>(r->start),
                  linerec_len(r), bytes.c_str());
    }
}

// Message boxes do not exist yet: the figures go to the trace.
void text_linetabinfo(HTEXT t) {
    if (!t || !t->linetab) return;
    TextLocked lk(t);
    HTEXT lt = t->linetab;
    int64_t h = count_of(lt);
    const LINEREC* r = h ? rec_at(lt, h) : nullptr;
    win_trace("count:%lld last:%lld,%u len:%lld\n", static_cast<long long>(h),
              static_cast<long long>(r ? r->start : 0), r ? linerec_len(r) : 0u,
              static_cast<long long>(text_len(t)));
}
