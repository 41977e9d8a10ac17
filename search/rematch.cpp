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
#include "search/reint.h"

using namespace reint;

namespace {

const char kMsgStack[] = "\x83X\x83^\x83" "b\x83N\x83I\x81[\x83o\x81[\x89\xF1\x94\xF0\x82\xCC\x82\xBD\x82\xDF\x90\xB3\x8BK\x95\x5C\x8C\xBB\x8C\x9F\x8D\xF5\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // スタックオーバー回避のため正規表現検索を中止しました
const char kMsgBudget[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB\x82\xF0\x95\xCF\x8DX\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";  // 正規表現を変更してください

std::atomic<uint64_t> g_fires{0};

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

__attribute__((noinline)) int test_class(const REGEX* re, const char* s, uint32_t c) {
    bool eol = line_end(c), neg = false;
    if (*s == '^') {
        neg = true;
        s++;
        if (eol) return 0;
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
    auto lower = [](uint32_t v) { return v >= 'A' && v <= 'Z' ? v + 32 : v; };
    bool digit = c >= '0' && c <= '9', space = c == 9 || c == ' ' || c == 0x8140 || eol;
    while (*s) {
        bool hit;
        if (*s == '\\' && s[1]) {
            s++;
            switch (*s) {
            case 'd': hit = digit, s++; break;
            case 'D': hit = !digit, s++; break;
            case 's': hit = space, s++; break;
            case 'S': hit = !space, s++; break;
            case 'w': hit = word_char(c), s++; break;
            case 'W': hit = !word_char(c), s++; break;
            case 'n': hit = eol, s++; break;
            case 't': hit = c == 9, s++; break;
            case 'x':
                if (s[1] && s[2]) {
                    uint32_t lo = hex(ub(s + 1)) * 16 + hex(ub(s + 2)), hi = lo;
                    s += 3;
                    if (s[0] == '-' && s[1] == '\\' && (s[2] == 'x' || s[2] == 'X') && s[3] && s[4]) {
                        hi = hex(ub(s + 3)) * 16 + hex(ub(s + 4));
                        s += 5;
                    }
                    hit = c >= lo && c <= hi;
                    // The subject's letters come upper-cased; the codes may name either case.
                    if (!hit && re->nocase && c >= 'A' && c <= 'Z') hit = c + 32 >= lo && c + 32 <= hi;
                    break;
                }
                [[fallthrough]];
            default: {
                uint32_t v = getc(s);
                hit = re->nocase ? lower(c) == lower(v) : c == v;
            }
            }
        } else {
            uint32_t a = getc(s);
            if (*s == '-' && s[1]) {
                s++;
                uint32_t b = getc(s);
                hit = c >= a && c <= b;
            } else {
                hit = c == a;
            }
        }
        if (hit) return !neg;
    }
    return neg;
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

// Whether a start whose character is c may begin a match.
inline bool may_start(const REGEX* re, uint32_t c) {
    for (int i = 0; i < re->first_n; i++)
        if (test_atom(re, re->first_v[i], c) == 1) return true;
    return false;
}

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

const char* search_forward(const Search& S, uint32_t flags, int64_t* mlen) {
    REGEX* re = S.re;
    int word = (flags & RE_WORDBEFORE) ? 1 : 0;
    const char* result = nullptr;
    for (const char* s = S.start; s < S.end;) {
        if (re->first_n && !may_start(re, uint32_t(subject_char(re, s, S.end)))) {
            if (flags & RE_ANCHORED) break;
            word = word_byte(ub(s));
            s += char_len(s, S.end, re->bytes);
            continue;
        }
        tags_forget(re);
        set_start(S, s, word);
        REMATCH m;
        const char* me = attempt(S, s, m);
        if (me && (me != s || re->has_anchor)) {
            if (mlen) *mlen = me - s;
            re->anchored_match = m.anchored;
            account(re, m);
            result = s;
            break;
        }
        account(re, m);
        if (flags & RE_ANCHORED) break;
        word = word_byte(ub(s));
        s += char_len(s, S.end, re->bytes);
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
    // No match can start at the range end: its end would be the range end itself.
    const char* s = prev_cached(re, S.end, S.start, S.end);
    while (s) {
        const char* p = s == S.start ? nullptr : prev_cached(re, s, S.start, S.end);
        if (re->first_n && !may_start(re, uint32_t(subject_char(re, s, S.end)))) {
            s = p;
            continue;
        }
        tags_forget(re);
        set_start(S, s, p ? word_byte(ub(p)) : (re->flags & RE_WORDBEFORE) ? 1 : 0);
        REMATCH m;
        const char* me = attempt(S, s, m);
        if (me && me <= S.end && (me != s || (re->has_anchor && me != S.end))) {
            if (last_end && last_end != me) {
                account(re, m);
                break;
            }
            if (mlen) *mlen = me - s;
            last_end = me;
            result = s;
            anchored = m.anchored;
            memcpy(saved_start, re->tag_start, sizeof saved_start);
            memcpy(saved_end, re->tag_end, sizeof saved_end);
            account(re, m);
            if (anchored) break;
        } else {
            account(re, m);
        }
        s = p;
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

void first_atoms(REGEX* re) {
    re->first_n = 0;
    std::vector<char> seen(size_t(re->state_count), 0);
    std::vector<int> todo{0};
    seen[0] = 1;
    int n = 0;
    while (!todo.empty()) {
        int st = todo.back();
        todo.pop_back();
        if (st == 1) return;  // an empty match
        for (int i = re->head[st]; i >= 0; i = re->arcs[size_t(i)].next) {
            const REARC& a = re->arcs[size_t(i)];
            int64_t v = a.value;
            int to = v == V_EMPTY || is_loop(v) ? a.target : v <= V_LAENTRY && v > V_LAENTRY - kTags ? a.after : -2;
            // A lookaround takes no character: the first one is the rest's.
            if (to != -2) {
                if (to >= 0 && !seen[size_t(to)]) seen[size_t(to)] = 1, todo.push_back(to);
                continue;
            }
            bool consumes = is_class(v) || (v >= 0 && v < V_ANY) ||
                            (v >= V_ANY && v <= V_NDIGIT && v != V_WBEG && v != V_WEND);
            if (!consumes || n == 16) return;  // assertions, lookaround, back-references
            bool have = false;
            for (int k = 0; k < n; k++) have = have || re->first_v[k] == v;
            if (!have) re->first_v[n++] = v;
        }
    }
    re->first_n = n;
}

void behind_bounds(REGEX* re) {
    // Longest path in characters from a state to a body's end; a cycle or a back-reference
    // gives no bound.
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
    for (REARC& a : re->arcs) {
        const int64_t v = a.value;
        if (v > V_LAENTRY || v <= V_LAENTRY - kTags) continue;
        const int kind = re->look[size_t(V_LAENTRY - v)];
        if (kind != 3 && kind != 5) continue;
        std::fill(mark.begin(), mark.end(), 0);
        int64_t n = walk(walk, a.target);
        a.back = n == kNone || n > INT32_MAX ? -1 : int(n);
    }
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

uint64_t re_guard_fires() { return g_fires.load(std::memory_order_relaxed); }
