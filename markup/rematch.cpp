// The matcher: a recursive backtracking walk over the program's states. A search explores
// every path and keeps the furthest end (the first path that ends, with a lazy quantifier);
// every step passes a guard bounding the nesting, the work of one start position and loops
// of empty steps, so any pattern ends on any text. The tags are those of the walk's own path:
// a back-reference compares what its path captured, and a match takes the tags of the first
// path that reached its end. Frames stay small: the rare transitions (lookaround, tag
// marks, back-references) live in functions of their own.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/chr.h"
#include "markup/reint.h"

using namespace reint;

namespace {

const char kMsgStack[] = "\x83X\x83^\x83" "b\x83N\x83I\x81[\x83o\x81[\x89\xF1\x94\xF0\x82\xCC\x82\xBD\x82\xDF\x90\xB3\x8BK\x95\x5C\x8C\xBB\x8C\x9F\x8D\xF5\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // スタックオーバー回避のため正規表現検索を中止しました
const char kMsgBudget[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB\x82\xF0\x95\xCF\x8DX\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";  // 正規表現を変更してください

std::atomic<uint64_t> g_fires{0};
std::atomic<int> g_plain{0};

struct REMATCH {
    const char* begin;
    const char* end;     // what characters and assertions read up to
    const char* limit;   // how far a transition may consume
    const char* behind;  // lowest position a look-behind reaches
    REGEX* re;
    uint64_t steps, budget;
    const char* match_end;
    const char* la_end;
    const char* lb_target;  // a look-behind body proves only by ending here
    const char* ring_pos[4];
    int ring_state[4];
    int ring_idx, ring_count;
    int depth;
    uint32_t run;
    const char* ts[kTags];  // tags of the current path
    const char* te[kTags];
    int body;  // nesting of lookaround bodies being run
    uint8_t done, first, anchored, lazy, guarded, said_budget, said_stack, small;
};

inline unsigned char ub(const char* p) { return static_cast<unsigned char>(*p); }
inline bool word_byte(unsigned char b) { return chr_class[b] & CHR_IDENT; }
inline bool word_char(uint32_t c) { return c && c < 0x100 && (chr_class[c] & CHR_IDENT); }
inline bool line_end(uint32_t c) { return c == 0x0A || c == 0x0D0A || c == 0x1A; }

int char_len(const char* p, const char* end, int bytes) {
    if (bytes) return 1;
    ptrdiff_t left = end - p;
    unsigned char b = ub(p);
    if (b == '\r' && left >= 2 && p[1] == '\n') return 2;
    if ((chr_class[b] & CHR_SJISLEAD) && left >= 2) return 2;
    if ((chr_class[b] & CHR_EXLEAD) && left >= 3) return 3;
    return 1;
}

// The line start for the byte before p, as a scan back for LF finds it.
// The caller has p > lo + 1.
const char* line_of(const char* p, const char* lo) {
    const char* q = p - 1;
    if (*q == '\n') q--;
    while (q >= lo && *q != '\n') q--;
    return q + 1;
}

const char* prev_plain(const char* p, const char* lo, const char* end, int bytes) {
    if (!p || !lo || p <= lo) return nullptr;
    if (p - 1 == lo) return lo;
    const char* x = line_of(p, lo);
    for (;;) {
        int n = char_len(x, end, bytes);
        if (x + n >= p) return x;
        x += n;
    }
}

// The same answer as prev_plain, from checkpoints kept for the line: a backward walk over one
// long line steps at most a stretch between checkpoints per call.
const char* prev_cached(REGEX* re, const char* p, const char* lo, const char* end) {
    if (!p || p <= lo) return nullptr;
    if (p - 1 == lo) return lo;
    PrevCache& c = re->pc;
    const char* q = p - 1;
    if (*q == '\n') q--;
    bool valid = c.lo == lo && c.end == end && c.bytes == re->bytes && c.line && q >= c.line;
    if (valid && q >= c.clear) {
        const char* x = c.clear;
        while (x <= q && *x != '\n') x++;
        if (x <= q) valid = false;
        else c.clear = q + 1;
    }
    if (!valid) {
        c.lo = lo;
        c.end = end;
        c.bytes = re->bytes;
        c.line = line_of(p, lo);
        c.clear = q + 1;
        c.cps.clear();
        c.cps.push_back(c.line);
    }
    if (!valid) {
        c.win.clear();
    } else if (!c.win.empty() && c.win.front() < p && p <= c.win_end) {
        return *(std::lower_bound(c.win.begin(), c.win.end(), p) - 1);
    }
    auto it = std::lower_bound(c.cps.begin(), c.cps.end(), p);
    bool extend = it == c.cps.end();
    const char* x = *(it - 1);
    c.win.clear();
    for (;;) {
        c.win.push_back(x);
        int n = char_len(x, end, re->bytes);
        if (x + n >= p) {
            c.win_end = x + n;
            return x;
        }
        x += n;
        if (extend && x - c.cps.back() >= 256) c.cps.push_back(x);
    }
}

// Whether q starts a character whatever the bytes below it hold: the character holding the
// byte before q ends there. With lines, a line start is one too (the backward walk steps
// each line from its start).
inline bool sync_at(const char* q, const char* lo, const char* end, bool lines) {
    if (q <= lo) return true;
    const unsigned char b1 = ub(q - 1);
    if (lines && b1 == '\n') return true;
    if ((chr_class[b1] & (CHR_SJISLEAD | CHR_EXLEAD)) || (b1 == '\r' && q < end && *q == '\n')) return false;
    if (q - 1 == lo) return true;
    const unsigned char b2 = ub(q - 2);
    return (lines && b2 == '\n') || !(chr_class[b2] & CHR_EXLEAD);
}

// The character start after x; with lines a line feed inside a character ends it there.
inline const char* next_start(const char* x, const char* end, int bytes, bool lines) {
    const int n = char_len(x, end, bytes);
    return lines && n == 3 && x[1] == '\n' ? x + 2 : x + n;
}

// The first place at or after from where the literal stands whole before end.
const char* lit_next(const REGEX* re, const char* from, const char* end) {
    const int n = re->lit_n, k = re->lit_rare;
    if (end - from < n) return nullptr;
    const char* p = from + k;
    const char* stop = end - n + k + 1;
    while (p < stop) {
        p = static_cast<const char*>(memchr(p, re->lit[k], size_t(stop - p)));
        if (!p) return nullptr;
        if (memcmp(p - k, re->lit, size_t(n)) == 0) return p - k;
        p++;
    }
    return nullptr;
}

// The last place at or after lo where the literal stands whole before hi.
const char* lit_prev(const REGEX* re, const char* lo, const char* hi) {
    const int n = re->lit_n, k = re->lit_rare;
    if (hi - lo < n) return nullptr;
    const char* first = lo + k;
    const char* stop = hi - n + k + 1;
    while (stop > first) {
        const char* p = static_cast<const char*>(memrchr(first, re->lit[k], size_t(stop - first)));
        if (!p) return nullptr;
        if (memcmp(p - k, re->lit, size_t(n)) == 0) return p - k;
        stop = p;
    }
    return nullptr;
}

// Where c stands among the character starts stepped from lo: whether it is one, the start
// before it (lo_prev when c is lo), and the first start after it when it is not.
struct Place {
    bool start;
    const char* prev;
    const char* next;
};

Place place_of(REGEX* re, const char* c, const char* lo, const char* lo_prev, const char* end, bool lines) {
    if (c <= lo) return {c == lo, lo_prev, lo};
    if (re->bytes) return {true, c - 1, c};
    // Far from any sure start (a long run of lead bytes) the line's cached starts answer.
    const char* cap = lines && c - lo > 4096 ? c - 4096 : lo;
    const char* q = c - 1;
    while (q > cap && !sync_at(q, lo, end, lines)) q--;
    if (q == cap && !sync_at(q, lo, end, lines)) {
        const bool start = prev_cached(re, c + 1, lo, end) == c;
        return {start, start ? prev_cached(re, c, lo, end) : nullptr, nullptr};
    }
    const char* last = nullptr;
    const char* x = q;
    while (x < c) {
        last = x;
        x = next_start(x, end, re->bytes, lines);
    }
    return {x == c, last, x};
}

// The character starts below a point, from the top down, as the backward walk steps them,
// stepped a block at a time from a start found without going back to the line start.
struct BackWalk {
    REGEX* re;
    const char* lo;
    const char* end;
    std::vector<const char*> starts;  // of the current block, increasing
    size_t left = 0;
    const char* floor;  // the current block's lowest start; null when the cache steps
    const char* cur;

    BackWalk(REGEX* r, const char* l, const char* e, bool cached) : re(r), lo(l), end(e), floor(cached ? nullptr : e), cur(e) {}

    // The start before the last one handed out (or before end at first); null below lo.
    const char* next() {
        if (left) return cur = starts[--left];
        if (!floor) return cur = cur == lo ? nullptr : prev_cached(re, cur, lo, end);
        if (floor <= lo) return cur = nullptr;
        if (re->bytes) return cur = floor = floor - 1;
        const char* hi = floor;
        const char* q = hi - std::min<ptrdiff_t>(hi - lo, 1024);
        const char* cap = q - std::min<ptrdiff_t>(q - lo, 4096);
        while (q > cap && !sync_at(q, lo, end, true)) q--;
        if (!sync_at(q, lo, end, true)) {
            floor = nullptr;
            return cur = prev_cached(re, hi, lo, end);
        }
        starts.clear();
        for (const char* x = q; x < hi; x = next_start(x, end, 0, true)) starts.push_back(x);
        floor = q;
        left = starts.size();
        return cur = starts[--left];
    }
};

// A class read once into its items, in the order written; a character is in the class when
// one item takes it (out of it, with "^").
ClassProg read_class(const REGEX* re, const char* s) {
    ClassProg k;
    k.key = s;
    if (*s == '^') {
        k.neg = true;
        s++;
    }
    auto getc = [re](const char*& x) -> uint32_t {
        if (!re->bytes) {
            if ((chr_class[ub(x)] & CHR_SJISLEAD) && x[1]) {
                uint32_t v = (uint32_t(ub(x)) << 8) | ub(x + 1);
                x += 2;
                return v;
            }
            if ((chr_class[ub(x)] & CHR_EXLEAD) && x[1] && x[2]) {
                uint32_t v = ex_value(reinterpret_cast<const unsigned char*>(x));
                x += 3;
                return v;
            }
        }
        return ub(x++);
    };
    auto hex = [](unsigned char h) -> uint32_t {
        if (h >= 'a' && h <= 'z') h = static_cast<unsigned char>(h - 32);
        return h >= 'A' ? h - 'A' + 10u : h - uint32_t('0');
    };
    auto add = [&k](uint8_t kind, uint32_t lo = 0, uint32_t hi = 0) { k.items.push_back({kind, lo, hi}); };
    while (*s) {
        if (*s == '\\' && s[1]) {
            s++;
            switch (*s) {
            case 'd': add(CI_DIGIT), s++; break;
            case 'D': add(CI_NDIGIT), s++; break;
            case 's': add(CI_SPACE), s++; break;
            case 'S': add(CI_NSPACE), s++; break;
            case 'w': add(CI_WORD), s++; break;
            case 'W': add(CI_NWORD), s++; break;
            case 'n': add(CI_EOL), s++; break;
            case 't': add(CI_RANGE, 9, 9), s++; break;
            case 'x':
                if (s[1] && s[2]) {
                    uint32_t lo = hex(ub(s + 1)) * 16 + hex(ub(s + 2)), hi = lo;
                    s += 3;
                    if (s[0] == '-' && s[1] == '\\' && (s[2] == 'x' || s[2] == 'X') && s[3] && s[4]) {
                        hi = hex(ub(s + 3)) * 16 + hex(ub(s + 4));
                        s += 5;
                    }
                    // The subject's letters come upper-cased; the codes may name either case.
                    add(re->nocase ? CI_XRANGE : CI_RANGE, lo, hi);
                    break;
                }
                [[fallthrough]];
            default: {
                uint32_t v = getc(s);
                add(re->nocase ? CI_FOLD : CI_RANGE, v, v);
            }
            }
        } else {
            uint32_t a = getc(s);
            if (*s == '-' && s[1]) {
                s++;
                uint32_t b = getc(s);
                add(CI_RANGE, a, b);
            } else {
                add(CI_RANGE, a, a);
            }
        }
    }
    return k;
}

const ClassProg& class_of(const REGEX* re, const char* s) {
    for (const ClassProg& k : re->class_progs)
        if (k.key == s) return k;
    re->class_progs.push_back(read_class(re, s));
    return re->class_progs.back();
}

__attribute__((noinline)) int test_class(const REGEX* re, const char* s, uint32_t c) {
    const ClassProg& k = class_of(re, s);
    const bool eol = line_end(c);
    if (k.neg && eol) return 0;
    auto lower = [](uint32_t v) { return v >= 'A' && v <= 'Z' ? v + 32 : v; };
    const bool digit = c >= '0' && c <= '9', space = c == 9 || c == ' ' || c == 0x8140 || eol;
    for (const ClassItem& it : k.items) {
        bool hit;
        switch (it.kind) {
        case CI_RANGE: hit = c >= it.lo && c <= it.hi; break;
        case CI_XRANGE: hit = (c >= it.lo && c <= it.hi) || (c >= 'A' && c <= 'Z' && c + 32 >= it.lo && c + 32 <= it.hi); break;
        case CI_FOLD: hit = lower(c) == lower(it.lo); break;
        case CI_DIGIT: hit = digit; break;
        case CI_NDIGIT: hit = !digit; break;
        case CI_SPACE: hit = space; break;
        case CI_NSPACE: hit = !space; break;
        case CI_WORD: hit = word_char(c); break;
        case CI_NWORD: hit = !word_char(c); break;
        default: hit = eol; break;
        }
        if (hit) return !k.neg;
    }
    return k.neg;
}

// 0 no match, 1 a character, 2 an assertion still to decide.
int test_atom(const REGEX* re, int64_t v, uint32_t c) {
    if (is_class(v))
        return test_class(re, reinterpret_cast<const char*>(uintptr_t(uint64_t(v) & ~kClassBit)), c);
    switch (v) {
    case V_ANY: return c != 0x0A && c != 0x0D0A && c != 0x1A;
    case V_NL: return c == 0x0A || c == 0x0D0A;
    case V_SPACE: return c == 9 || c == ' ' || c == 0x8140 || c == 0x0A || c == 0x0D0A;
    case V_NSPACE: return !(c == 9 || c == ' ' || c == 0x8140 || c == 0x0A || c == 0x0D0A);
    case V_DIGIT: return c >= '0' && c <= '9';
    case V_NDIGIT: return !(c >= '0' && c <= '9');
    case V_FWDIGIT: return c >= 0x824F && c <= 0x8258;
    case V_WORD: return word_char(c);
    case V_NWORD: return !word_char(c);
    case V_WBEG:
    case V_WEND:
    case V_WB:
    case V_NWB:
    case V_BOL:
    case V_EOL: return 2;
    default: return int64_t(c) == v;
    }
}

int guard(REMATCH* m, const char* p, int st);
uint32_t new_run(REGEX* re);

__attribute__((noinline)) bool assertion(REMATCH* m, const char* p, int64_t v, uint32_t c) {
    REGEX* re = m->re;
    if (v == V_BOL) return re->line_start;
    if (v == V_EOL)
        return c == 0x0D0A || c == 0x0D || c == 0x0A || c == 0x1A || (p >= m->end && !(re->flags & RE_NOTEOL));
    bool prev;
    if (p == m->begin) {
        prev = re->word_before;
    } else {
        const char* q = prev_cached(re, p, m->behind, m->end);
        prev = q && word_byte(ub(q));
    }
    bool cur = word_char(c);
    switch (v) {
    case V_WBEG: return !prev;
    case V_WEND: return !cur;
    case V_WB: return !(prev && cur);
    default: return prev && cur;
    }
}

// Follows a transition into a state where tags open or close, marking them for the path
// below and putting them back after it.
__attribute__((noinline)) int follow_marked(REMATCH* m, const char* from, const char* to, int st) {
    REGEX* re = m->re;
    unsigned open = re->mark_open[size_t(st)], close = re->mark_close[size_t(st)];
    const char* ts[kTags];
    const char* te[kTags];
    memcpy(ts, m->ts, sizeof ts);
    memcpy(te, m->te, sizeof te);
    for (int t = 0; t < re->tag_count; t++) {
        if (open & (1u << t)) m->ts[t] = from;
        if ((close & (1u << t)) && (!m->te[t] || to > m->te[t])) m->te[t] = to;
    }
    int r = guard(m, to, st);
    memcpy(m->ts, ts, sizeof ts);
    memcpy(m->te, te, sizeof te);
    return r;
}

// Bytes a back-reference to tag n consumes at p, or -1: the tag as this path captured it,
// byte for byte (also without case), ending on a character boundary.
__attribute__((noinline)) int64_t backref(REMATCH* m, const char* p, int n) {
    REGEX* re = m->re;
    if (n >= re->tag_count) return -1;
    const char* s = m->ts[n];
    const char* e = m->te[n];
    if (!s || !e) return -1;
    if (e < s) std::swap(s, e);
    int64_t len = e - s;
    if (len > m->limit - p || memcmp(s, p, size_t(len)) != 0) return -1;
    const char* x = p;
    while (x < p + len) x += subject_char(re, x, m->end) >> 32;
    return x == p + len ? len : -1;
}

// Runs the rest of the pattern from a lookaround's after state at p.
int follow_after(REMATCH* m, const char* p, int after) {
    REGEX* re = m->re;
    return re->mark_open[size_t(after)] | re->mark_close[size_t(after)] ? follow_marked(m, p, p, after)
                                                                        : guard(m, p, after);
}

// Runs a lookaround body from its entry: a look-ahead's at p, a look-behind's at the earlier
// character starts. Whether the body holds.
bool body_holds(REMATCH* m, const char* p, const REARC& a, bool ahead) {
    REGEX* re = m->re;
    const char* limit = m->limit;
    const char* target = m->lb_target;
    const char* la_end = m->la_end;
    uint8_t first = m->first, anchored = m->anchored, done = m->done;
    m->limit = m->end;
    m->first = 1;
    m->done = 0;
    m->body++;
    bool proof = false;
    if (ahead) {
        m->lb_target = nullptr;
        m->la_end = nullptr;
        proof = guard(m, p, a.target);
    } else {
        // Candidate starts from the nearest character back; a body proves when one of its
        // paths ends exactly at p, and one that stops short ends the search. A body of
        // bounded length cannot reach p from further back than that length.
        m->lb_target = p;
        int64_t left = a.back < 0 ? INT64_MAX : int64_t(a.back) * (re->bytes ? 2 : 1);
        for (const char* q = prev_cached(re, p, m->behind, m->end); q && !m->guarded && left-- > 0;
             q = prev_cached(re, q, m->behind, m->end)) {
            m->la_end = nullptr;
            if (guard(m, q, a.target)) {
                proof = true;
                break;
            }
            if (m->la_end && m->la_end < p) break;
        }
    }
    m->body--;
    m->limit = limit;
    m->lb_target = target;
    m->la_end = la_end;
    m->first = first;
    m->anchored = anchored;
    m->done = done;
    return proof;
}

__attribute__((noinline)) int lookaround(REMATCH* m, const char* p, const REARC& a) {
    REGEX* re = m->re;
    int n = int(V_LAENTRY - a.value);
    int kind = re->look[n], after = a.after;
    if (after < 0) return 0;  // never closed
    const bool positive = kind == 4 || kind == 5;
    if (kind == 2 || kind == 4) {
        if (body_holds(m, p, a, true) != positive || m->guarded) return 0;
        int r = follow_after(m, p, after);
        if (r) m->anchored = 0;
        return r;
    }
    // A look-behind tries the rest first: where that fails, no look back is needed. What the
    // rest reached counts only once the look-behind holds.
    const char* match_end = m->match_end;
    const char* la_end = m->la_end;
    const char* ts[kTags];
    const char* te[kTags];
    memcpy(ts, re->tag_start, sizeof ts);
    memcpy(te, re->tag_end, sizeof te);
    uint8_t done = m->done, anchored = m->anchored;
    // The body's steps follow on the ring as if the rest had not run yet, so the cut of empty
    // loops sees what it saw with the look-behind tried first.
    const char* ring_pos[4];
    int ring_state[4];
    memcpy(ring_pos, m->ring_pos, sizeof ring_pos);
    memcpy(ring_state, m->ring_state, sizeof ring_state);
    const int ring_idx = m->ring_idx, ring_count = m->ring_count;
    if (!follow_after(m, p, after) || m->guarded) return 0;
    memcpy(m->ring_pos, ring_pos, sizeof ring_pos);
    memcpy(m->ring_state, ring_state, sizeof ring_state);
    m->ring_idx = ring_idx;
    m->ring_count = ring_count;
    if (body_holds(m, p, a, false) != positive || m->guarded) {
        m->match_end = match_end;
        m->la_end = la_end;
        memcpy(re->tag_start, ts, sizeof ts);
        memcpy(re->tag_end, te, sizeof te);
        m->done = done;
        m->anchored = anchored;
        return 0;
    }
    m->anchored = 0;
    return 1;
}

int step(REMATCH* m, const char* p, int st) {
    if (m->done) return 1;
    REGEX* re = m->re;
    if (st == 1) {
        // A body left through a quantifier on its own group is no match.
        if (m->body) return 0;
        if (m->lazy) m->done = 1;
        if (!m->match_end || p > m->match_end) {
            // The first path to reach a further end gives the match its tags.
            m->match_end = p;
            memcpy(re->tag_start, m->ts, sizeof m->ts);
            memcpy(re->tag_end, m->te, sizeof m->te);
        }
        return 1;
    }
    uint64_t rc = subject_char(re, p, m->end);
    uint32_t c = uint32_t(rc);
    const char* np = p + (rc >> 32);
    int ok = 0;
    for (int i = re->head[st]; i >= 0; i = re->arcs[size_t(i)].next) {
        const REARC& a = re->arcs[size_t(i)];
        int64_t v = a.value;
        const char* tp = p;
        uint8_t mark = 0;
        int to = a.target;
        if (v == V_EMPTY) {
        } else if (is_loop(v)) {
            // A body that consumed nothing ends its repetition, as one more round would
            // only come back here.
            if (re->act_run[size_t(to)] == m->run && re->act_pos[size_t(to)] == p) to = int(V_LOOP - v);
        } else if (v == V_LAEND) {
            if (!m->body) continue;  // reached by repeating a body outside it: a dead end
            if (!m->la_end || p > m->la_end) m->la_end = p;
            if (!m->lb_target || p == m->lb_target) {
                ok = 1;
                if (m->first) return 1;
            }
            continue;
        } else if (v <= V_LAENTRY && v > V_LAENTRY - kTags) {
            // A failed lookaround leaves the state's later transitions to be tried.
            if (lookaround(m, p, a)) {
                ok = 1;
                if (m->done || m->first) break;
            }
            if (m->guarded) return 0;
            continue;
        } else if (v >= V_BACKREF && v < V_BACKREF + kTags) {
            int64_t n = backref(m, p, int(v - V_BACKREF));
            if (n < 0) continue;
            tp = p + n;
        } else {
            int t = test_atom(re, v, c);
            if (!t) continue;
            if (t == 1) {
                tp = np;
            } else {
                if (!assertion(m, p, v, c)) continue;
                mark = v == V_BOL;
            }
        }
        if (tp > m->limit) continue;
        if (re->mark_open[size_t(to)] | re->mark_close[size_t(to)] ? follow_marked(m, p, tp, to)
                                                                    : guard(m, tp, to)) {
            m->anchored = mark;
            ok = 1;
            if (m->done || m->first) break;
        }
        if (m->guarded) return 0;  // a refused step abandons the attempt
    }
    return ok;
}

void refuse(REMATCH* m, bool stack) {
    m->guarded = 1;
    g_fires.fetch_add(1, std::memory_order_relaxed);
    if (stack && !m->small && !m->said_stack) {
        m->said_stack = 1;
        message(kMsgStack);
    }
}

int guard(REMATCH* m, const char* p, int st) {
    if (m->depth++ > kDepth) {
        refuse(m, true);
        return 0;
    }
    if (m->ring_count >= 4 && m->ring_pos[0] == p && m->ring_pos[1] == p && m->ring_pos[2] == p &&
        m->ring_pos[3] == p &&
        (m->ring_state[0] == st || m->ring_state[1] == st || m->ring_state[2] == st || m->ring_state[3] == st)) {
        m->ring_idx = m->ring_count = 0;
        m->depth--;
        return 0;
    }
    m->ring_pos[m->ring_idx] = p;
    m->ring_state[m->ring_idx] = st;
    m->ring_idx = (m->ring_idx + 1) & 3;
    if (m->ring_count < 4) m->ring_count++;
    if (m->steps >= m->budget) {
        if (m->steps == m->budget) {
            m->steps++;
            if (!m->said_budget) {
                m->said_budget = 1;
                message(kMsgBudget);
            }
        }
        refuse(m, false);
        return 0;
    }
    REGEX* re = m->re;
    const char* was_pos = re->act_pos[size_t(st)];
    uint32_t was_run = re->act_run[size_t(st)];
    if (was_run == m->run && was_pos == p) {
        // Back in a state of this path without having moved: the loop adds nothing.
        m->depth--;
        return 0;
    }
    re->act_pos[size_t(st)] = p;
    re->act_run[size_t(st)] = m->run;
    m->steps++;
    int r = step(m, p, st);
    re->act_pos[size_t(st)] = was_pos;
    re->act_run[size_t(st)] = was_run;
    m->depth--;
    return r;
}

uint32_t new_run(REGEX* re) {
    if (++re->runs == 0) {
        std::fill(re->act_run.begin(), re->act_run.end(), 0u);
        re->runs = 1;
    }
    return re->runs;
}

// Whether a character c is one of n atoms.
inline bool any_atom(const REGEX* re, const int64_t* v, int n, uint32_t c) {
    for (int i = 0; i < n; i++)
        if (test_atom(re, v[i], c) == 1) return true;
    return false;
}

// Whether a start whose character is c may begin a match.
inline bool may_start(const REGEX* re, uint32_t c) { return any_atom(re, re->first_v, re->first_n, c); }

struct Search {
    REGEX* re;
    const char* start;
    const char* end;
};

// One attempt at s: the match end, or null.
const char* attempt(const Search& S, const char* s, REMATCH& m) {
    REGEX* re = S.re;
    m = REMATCH{};
    m.re = re;
    m.run = new_run(re);
    m.begin = s;
    m.end = m.limit = S.end;
    m.behind = S.start;
    m.lazy = (re->opt & OPT_LAZY) ? 1 : 0;
    m.small = (re->opt & OPT_SMALL) ? 1 : 0;
    m.budget = m.small ? kSmallBudget : kBudget;
    int ok = guard(&m, s, 0);
    if (m.guarded || !ok || !m.match_end || m.match_end < s) return nullptr;
    return m.match_end;
}

void account(REGEX* re, const REMATCH& m) {
    re->last_steps += m.steps;
    if (m.steps > re->last_max) re->last_max = m.steps;
    if (m.guarded) re->last_guarded = 1;
}

void set_start(const Search& S, const char* s, int word) {
    REGEX* re = S.re;
    re->word_before = word;
    re->line_start = (s == S.start && !(re->flags & RE_NOTBOL)) || (s > S.start && s[-1] == '\n');
}

void tags_copy(REGEX* re) {
    for (int t = 0; t < re->tag_count; t++) {
        const char* s = re->tag_start[t];
        const char* e = re->tag_end[t];
        if (!s || !e) continue;
        if (e < s) std::swap(s, e);
        re->tag_pos[t] = s;
        re->tag_len[t] = e - s;
        size_t n = size_t(e - s);
        char* c = static_cast<char*>(malloc(n + 1));
        if (c) {
            memcpy(c, s, n);
            c[n] = 0;
        }
        re->tag_copy[t] = c;
    }
}

void tags_forget(REGEX* re) {
    for (int t = 0; t < kTags; t++) re->tag_start[t] = re->tag_end[t] = nullptr;
}

// Per byte, whether a character starting with it may begin a match.
void first_bytes(REGEX* re) {
    re->fb_made = 1;
    for (int b = 0; b < 256; b++) {
        bool may = !re->first_n;
        const uint32_t cl = chr_class[b];
        if (may) {
        } else if (b == '\r') {
            may = may_start(re, '\r') || may_start(re, 0x0D0A);
        } else if (!re->bytes && (cl & CHR_EXLEAD)) {
            may = true;  // three-byte characters: too many to try
        } else if (!re->bytes && (cl & CHR_SJISLEAD)) {
            may = may_start(re, 0);  // a lead byte at the very end
            for (int t = 0; t < 256 && !may; t++) may = may_start(re, (uint32_t(b) << 8) | uint32_t(t));
        } else {
            may = may_start(re, re->nocase && b >= 'a' && b <= 'z' ? uint32_t(b - 32) : uint32_t(b));
        }
        re->fb[b] = may;
    }
}

inline bool may_start_at(const REGEX* re, const char* s, const char* end, bool plain) {
    if (!re->first_n) return true;
    if (!plain && re->fb_made && !re->fb[ub(s)]) return false;
    return may_start(re, uint32_t(subject_char(re, s, end)));
}

// One attempt at s after the character at prev (null: the start of the range): the match end
// when it is one, else null.
const char* try_at(const Search& S, const char* s, int word, REMATCH& m) {
    REGEX* re = S.re;
    tags_forget(re);
    set_start(S, s, word);
    const char* me = attempt(S, s, m);
    return me && (me != s || re->has_anchor) ? me : nullptr;
}

const char* search_forward(const Search& S, uint32_t flags, int64_t* mlen) {
    REGEX* re = S.re;
    int word = (flags & RE_WORDBEFORE) ? 1 : 0;
    const char* result = nullptr;
    const bool plain = g_plain.load(std::memory_order_relaxed) != 0;
    if (re->lit_n && !plain && !(flags & RE_ANCHORED)) {
        // Only where the literal stands can a match start: the starts between are passed
        // over, stepping characters only from the last start known to the candidate.
        const char* known = S.start;
        const char* known_prev = nullptr;
        while (const char* c = lit_next(re, known, S.end)) {
            const Place pl = place_of(re, c, known, known_prev, S.end, false);
            if (!pl.start) {
                // Resume at the start after c, whose predecessor holds c.
                known_prev = pl.prev;
                known = pl.next;
                continue;
            }
            REMATCH m;
            const int w = pl.prev ? word_byte(ub(pl.prev)) : word;
            const char* me = try_at(S, c, w, m);
            account(re, m);
            if (me) {
                if (mlen) *mlen = me - c;
                re->anchored_match = m.anchored;
                result = c;
                break;
            }
            known_prev = c;
            known = c + char_len(c, S.end, re->bytes);
        }
        if (result) tags_copy(re);
        return result;
    }
    for (const char* s = S.start; s < S.end;) {
        if (!may_start_at(re, s, S.end, plain)) {
            if (flags & RE_ANCHORED) break;
            word = word_byte(ub(s));
            s += char_len(s, S.end, re->bytes);
            continue;
        }
        REMATCH m;
        const char* me = try_at(S, s, word, m);
        if (me) {
            if (mlen) *mlen = me - s;
            re->anchored_match = m.anchored;
            account(re, m);
            result = s;
            break;
        }
        account(re, m);
        if (flags & RE_ANCHORED) break;
        // Failing at a start of the leading repetition's atom, the attempt at the next start
        // (a shorter run of the same repetition) fails too, and so on to the run's end and
        // the start after it, while the attempt steps the characters the walk steps.
        const char* prev = s;
        uint64_t rc = subject_char(re, s, S.end);
        bool carry = re->run_n && !plain && !m.guarded && test_atom(re, re->run_v, uint32_t(rc)) == 1;
        word = word_byte(ub(s));
        s += char_len(s, S.end, re->bytes);
        while (carry && s < S.end && prev + (rc >> 32) == s) {
            prev = s;
            rc = subject_char(re, s, S.end);
            carry = test_atom(re, re->run_v, uint32_t(rc)) == 1;
            word = word_byte(ub(s));
            s += char_len(s, S.end, re->bytes);
        }
    }
    if (result) tags_copy(re);
    return result;
}

const char* search_backward(const Search& S, int64_t* mlen) {
    REGEX* re = S.re;
    const char* last_end = nullptr;
    const char* result = nullptr;
    int anchored = 0;
    const char* saved_start[kTags] = {};
    const char* saved_end[kTags] = {};
    const int word_before = (re->flags & RE_WORDBEFORE) ? 1 : 0;
    const bool plain = g_plain.load(std::memory_order_relaxed) != 0;
    // Below this no start can end where the match found ends, so none can lengthen it.
    auto floor_of = [re, &S, plain](const char* e) {
        if (plain || re->most_chars < 0 || re->most_chars > (e - S.start) / 3) return S.start;
        return e - re->most_chars * 3;
    };
    const char* floor = S.start;
    // Whether the attempt at s (after the character at p) ends the walk.
    auto take = [&](const char* s, const char* p, REMATCH& m) {
        const char* me = try_at(S, s, p ? word_byte(ub(p)) : word_before, m);
        account(re, m);
        if (!me || me > S.end || (me == s && me == S.end)) return false;
        if (last_end && last_end != me) return true;
        if (mlen) *mlen = me - s;
        if (!last_end) floor = floor_of(me);
        last_end = me;
        result = s;
        anchored = m.anchored;
        memcpy(saved_start, re->tag_start, sizeof saved_start);
        memcpy(saved_end, re->tag_end, sizeof saved_end);
        return anchored != 0;
    };
    if (re->lit_n && !plain) {
        // The candidates are the literal's places that start a character, nearest the end first.
        for (const char* hi = S.end; const char* c = lit_prev(re, floor, hi); hi = c + re->lit_n - 1) {
            const Place pl = place_of(re, c, S.start, nullptr, S.end, true);
            REMATCH m;
            if (pl.start && take(c, pl.prev, m)) break;
        }
    } else {
        // No match can start at the range end: its end would be the range end itself.
        BackWalk w(re, S.start, S.end, plain);
        // The start above s, when no match began there and the attempt was not cut short.
        const char* failed_above = nullptr;
        for (const char* s = w.next(); s && s >= floor;) {
            // Below a character the leading repetition cannot take (and that every attempt
            // from below steps onto), every match ends within what follows the repetition
            // of it: none so low reaches the end found.
            if (last_end && re->run_n && !plain && re->run_rest >= 0 && re->run_rest < (last_end - s) / 3 &&
                sync_at(s, S.start, S.end, false) && test_atom(re, re->run_v, uint32_t(subject_char(re, s, S.end))) != 1)
                break;
            const char* p = w.next();
            // Below a failed start in a run of the leading "x+", an attempt can only add the
            // rest tried right after its own first character: where that character cannot
            // begin the rest, the attempt fails as the one above did.
            const uint64_t rc = subject_char(re, s, S.end);
            if (failed_above && re->rest_first_n && !plain && s + (rc >> 32) == failed_above &&
                test_atom(re, re->run_v, uint32_t(rc)) == 1 &&
                !any_atom(re, re->rest_first_v, re->rest_first_n, uint32_t(subject_char(re, failed_above, S.end)))) {
                failed_above = s;
                s = p;
                continue;
            }
            failed_above = nullptr;
            if (!may_start_at(re, s, S.end, plain)) {
                failed_above = s;
            } else {
                REMATCH m;
                const bool had = last_end != nullptr;
                if (take(s, p, m)) break;
                if (!m.guarded && !had && !last_end) failed_above = s;
            }
            s = p;
        }
    }
    re->anchored_match = anchored;
    if (result) {
        memcpy(re->tag_start, saved_start, sizeof saved_start);
        memcpy(re->tag_end, saved_end, sizeof saved_end);
        tags_copy(re);
    }
    return result;
}

}  // namespace

namespace reint {

// The atoms one of which takes the first character of any match from st, into v; 0 when
// none is sure (an empty match, an assertion first, or more than 16 atoms).
int first_atoms_from(const REGEX* re, int st, int64_t* v) {
    std::vector<char> seen(size_t(re->state_count), 0);
    std::vector<int> todo{st};
    seen[size_t(st)] = 1;
    int n = 0;
    while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        if (at == 1) return 0;  // an empty match
        for (int i = re->head[at]; i >= 0; i = re->arcs[size_t(i)].next) {
            const REARC& a = re->arcs[size_t(i)];
            int64_t x = a.value;
            int to = x == V_EMPTY || is_loop(x) ? a.target : x <= V_LAENTRY && x > V_LAENTRY - kTags ? a.after : -2;
            // A lookaround takes no character: the first one is the rest's.
            if (to != -2) {
                if (to >= 0 && !seen[size_t(to)]) seen[size_t(to)] = 1, todo.push_back(to);
                continue;
            }
            bool consumes = is_class(x) || (x >= 0 && x < V_ANY) ||
                            (x >= V_ANY && x <= V_NDIGIT && x != V_WBEG && x != V_WEND);
            if (!consumes || n == 16) return 0;  // assertions, lookaround, back-references
            bool have = false;
            for (int k = 0; k < n; k++) have = have || v[k] == x;
            if (!have) v[n++] = x;
        }
    }
    return n;
}

void first_atoms(REGEX* re) { re->first_n = first_atoms_from(re, 0, re->first_v); }

void behind_bounds(REGEX* re) {
    for (REARC& a : re->arcs) {
        const int64_t v = a.value;
        if (v > V_LAENTRY || v <= V_LAENTRY - kTags) continue;
        const int kind = re->look[size_t(V_LAENTRY - v)];
        if (kind != 3 && kind != 5) continue;
        int64_t n = longest_chars(re, a.target);
        a.back = n < 0 || n > INT32_MAX ? -1 : int(n);
    }
}

void scan_info(REGEX* re) {
    re->class_progs.clear();
    for (const REARC& a : re->arcs)
        if (is_class(a.value)) class_of(re, reinterpret_cast<const char*>(uintptr_t(uint64_t(a.value) & ~kClassBit)));
    re->lit_n = re->lit_rare = 0;
    re->run_n = 0;
    re->fb_made = 0;
    re->most_chars = longest_chars(re, 0);
    auto only = [re](int st) -> const REARC* {
        int i = st >= 0 && st < re->state_count ? re->head[st] : -1;
        return i >= 0 && re->arcs[size_t(i)].next < 0 ? &re->arcs[size_t(i)] : nullptr;
    };
    // The forced path from the start: states of one arc each, empty or one literal character.
    int st = 0;
    for (int guard = 0; st != 1 && guard < 64; guard++) {
        const REARC* a = only(st);
        if (!a) break;
        const int64_t v = a->value;
        if (v != V_EMPTY) {
            int n = re->lit_n;
            if (v == 0x0D0A) {
                re->lit[n++] = '\r', re->lit[n++] = '\n';
            } else if (v > 0 && v < 0x100) {
                const bool letter = (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
                if ((re->nocase && letter) || (!re->bytes && (chr_class[v] & (CHR_SJISLEAD | CHR_EXLEAD)))) break;
                re->lit[n++] = char(v);
            } else if (!re->bytes && v > 0xFF && v <= 0xFFFF && (chr_class[v >> 8] & CHR_SJISLEAD)) {
                re->lit[n++] = char(v >> 8), re->lit[n++] = char(v & 0xFF);
            } else {
                break;
            }
            re->lit_n = n;
            if (n + 2 > int(sizeof re->lit)) break;
        }
        st = a->target;
    }
    // The rarest byte of the literal: bytes that lead or follow Japanese characters least often.
    auto rank = [](unsigned char b) {
        if (b >= 0x81 && b <= 0x83) return 9;
        if (b == ' ' || b == 'e' || b == 't' || b == 'a' || b == 'o') return 8;
        if (b >= 0x40 && b <= 0xFC) return (chr_class[b] & CHR_SJISLEAD) ? 6 : 5;
        return b >= 'a' && b <= 'z' ? 4 : 2;
    };
    for (int i = 1; i < re->lit_n; i++)
        if (rank(static_cast<unsigned char>(re->lit[i])) < rank(static_cast<unsigned char>(re->lit[re->lit_rare]))) re->lit_rare = i;
    // A leading greedy repetition of one atom, with nothing else at the start.
    if (re->opt & OPT_LAZY) return;
    for (const REARC& a : re->arcs)
        if (a.value == V_BOL) return;
    auto consumes = [](int64_t v) {
        return is_class(v) || (v > 0 && v < V_ANY) || (v >= V_ANY && v <= V_NDIGIT && v != V_WBEG && v != V_WEND);
    };
    auto same = [](int64_t x, int64_t y) {
        if (x == y) return true;
        return is_class(x) && is_class(y) &&
               strcmp(reinterpret_cast<const char*>(uintptr_t(uint64_t(x) & ~kClassBit)),
                      reinterpret_cast<const char*>(uintptr_t(uint64_t(y) & ~kClassBit))) == 0;
    };
    auto unmarked = [re](int s) { return !re->mark_open[size_t(s)] && !re->mark_close[size_t(s)]; };
    const REARC* a0 = only(0);
    if (!a0 || !unmarked(0)) return;
    int64_t x = 0;
    int s1 = a0->target;
    if (consumes(a0->value)) {  // x+ is x then x*
        x = a0->value;
        const REARC* e = only(s1);
        if (!e || e->value != V_EMPTY || !unmarked(s1)) return;
        s1 = e->target;
    } else if (a0->value != V_EMPTY) {
        return;
    }
    if (s1 < 2 || s1 >= re->state_count || !unmarked(s1)) return;
    int i = re->head[s1];
    if (i < 0) return;
    const REARC& body = re->arcs[size_t(i)];
    if (body.next < 0) return;
    const REARC& leave = re->arcs[size_t(body.next)];
    if (leave.next >= 0 || leave.value != V_EMPTY || !consumes(body.value) || (x && !same(x, body.value))) return;
    const REARC* back = only(body.target);
    if (!back || back->target != s1 || back->value != V_LOOP - leave.target || !unmarked(body.target)) return;
    re->run_v = body.value;
    re->run_rest = longest_chars(re, leave.target);
    re->rest_first_n = x ? first_atoms_from(re, leave.target, re->rest_first_v) : 0;
    re->run_n = 1;
}

int64_t longest_chars(const REGEX* re, int from) {
    // Longest path in characters from a state to the end or a body's end; a cycle or a
    // back-reference gives no bound.
    const int64_t kNone = -1;
    std::vector<int64_t> most(size_t(re->state_count), 0);
    std::vector<uint8_t> mark(size_t(re->state_count), 0);  // 1 on the walk, 2 known
    auto walk = [&](auto& self, int st) -> int64_t {
        if (st < 0 || st >= re->state_count || st == 1) return 0;
        if (mark[size_t(st)] == 2) return most[size_t(st)];
        if (mark[size_t(st)] == 1) return kNone;
        mark[size_t(st)] = 1;
        int64_t best = 0;
        for (int i = re->head[st]; i >= 0 && best != kNone; i = re->arcs[size_t(i)].next) {
            const REARC& a = re->arcs[size_t(i)];
            const int64_t v = a.value;
            int64_t r;
            if (v == V_LAEND) continue;
            if (v >= V_BACKREF && v < V_BACKREF + kTags) {
                r = kNone;
            } else if (v <= V_LAENTRY && v > V_LAENTRY - kTags) {
                r = a.after < 0 ? 0 : self(self, a.after);
            } else if (is_loop(v)) {
                r = self(self, a.target);
                int64_t x = r == kNone ? kNone : self(self, int(V_LOOP - v));
                r = x == kNone ? kNone : std::max(r, x);
            } else {
                r = self(self, a.target);
                bool consumes = v != V_EMPTY && !(v >= V_WBEG && v <= V_EOL);
                if (r != kNone && consumes) r++;
            }
            best = r == kNone ? kNone : std::max(best, r);
        }
        mark[size_t(st)] = 2;
        most[size_t(st)] = best;
        return best;
    };
    return walk(walk, from);
}

uint64_t subject_char(const REGEX* re, const char* p, const char* end) {
    auto pack = [](uint32_t c, uint64_t n) { return uint64_t(c) | (n << 32); };
    if (p >= end) return 0;
    unsigned char b = ub(p);
    if (b == '\r') return end - p >= 2 && p[1] == '\n' ? pack(0x0D0A, 2) : pack('\r', 1);
    if (!re->bytes) {
        uint32_t cl = chr_class[b];
        if (cl & CHR_SJISLEAD) return end - p >= 2 ? pack((uint32_t(b) << 8) | ub(p + 1), 2) : pack(0, 1);
        if (cl & CHR_EXLEAD)
            return end - p >= 3 ? pack(ex_value(reinterpret_cast<const unsigned char*>(p)), 3) : pack(0, 1);
    }
    if (re->nocase && b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    return pack(b, 1);
}

}  // namespace reint

const char* re_search(REGEX* re, const char* start, int64_t len, uint32_t flags, int64_t* mlen) {
    if (mlen) *mlen = 0;
    if (!re) return nullptr;
    re->last_steps = re->last_max = 0;
    re->last_guarded = 0;
    re->anchored_match = 0;
    tags_clear(re);
    re->flags = (re->flags & ~uint32_t(0x40F)) | (flags & 0x40F);
    if (!start || len <= 0 || !re->compiled) return nullptr;
    // The subject may have changed since the last search: no character start is known.
    re->pc.lo = nullptr;
    re->pc.cps.clear();
    re->pc.win.clear();
    if (!re->fb_made && len >= 4096) first_bytes(re);
    Search S{re, start, start + len};
    const char* r = (flags & RE_BACKWARD) ? search_backward(S, mlen) : search_forward(S, flags, mlen);
    if (!r && mlen) *mlen = 0;
    return r;
}

int re_char_len(const char* p, const char* end, uint32_t flags) {
    if (!p) return 0;
    return char_len(p, end, (flags & RE_BYTES) ? 1 : 0);
}

const char* re_prev_char(const char* p, const char* lower, const char* end, uint32_t flags) {
    return prev_plain(p, lower, end, (flags & RE_BYTES) ? 1 : 0);
}

void re_set_plain_walk(int on) { g_plain.store(on ? 1 : 0, std::memory_order_relaxed); }

uint64_t re_guard_fires() { return g_fires.load(std::memory_order_relaxed); }
