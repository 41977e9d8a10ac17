// The undo log: recording edits as records, merging typed characters, groups, and
// replaying records backward (undo) and forward (redo).
#include "text/undo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "base/trace.h"

namespace {

bool can_edit(HTEXT t, HVIEW v) { return t && !t->rdonly && text_road_or(1, text_roads.can_edit_text, t, v); }

constexpr uint16_t TLF2_NOMERGE = 0x0200;  // word 2: typed characters are not merged
constexpr int64_t MAXPOS = 0xFFFFFFFFll;   // the widest position a record holds

// アンドゥに失敗しました。
const char MSG_FAILED[] =
    "\x83\x41\x83\x93\x83\x68\x83\x44\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";
// ファイルの内容になるまで、アンドゥできませんでした。
const char MSG_NOFLOOR[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xE0\x97\x65\x82\xC9\x82\xC8\x82\xE9\x82\xDC\x82\xC5"
    "\x81\x41\x83\x41\x83\x93\x83\x68\x83\x44\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5"
    "\x82\xBD\x81\x42\n";

inline int width_code(uint64_t v) { return v <= 0xFF ? 0 : v <= 0xFFFF ? 1 : 2; }
inline int width_bytes(int code) { return code == 0 ? 1 : code == 1 ? 2 : code == 2 ? 4 : 0; }

void put_le(std::string& s, uint32_t v, int nbytes) {
    for (int i = 0; i < nbytes; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies the logical range [pos, pos + n) of a text out, across its gap.
bool read_range(HTEXT t, int64_t pos, int64_t n, char* dst) {
    if (pos < 0 || n < 0 || pos + n > text_len(t)) return false;
    if (n == 0) return true;
    int64_t pc[4];
    int k = text_splitrange(t, pos, pos + n, pc);
    if (k == 0) return false;
    memcpy(dst, t->buf + pc[0], pc[1] - pc[0]);
    if (k == 2) memcpy(dst + (pc[1] - pc[0]), t->buf + pc[2], pc[3] - pc[2]);
    return true;
}

bool read_le(HTEXT t, int64_t pos, int nbytes, uint32_t* v) {
    unsigned char b[4] = {};
    if (!read_range(t, pos, nbytes, reinterpret_cast<char*>(b))) return false;
    *v = 0;
    for (int i = 0; i < nbytes; i++) *v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
}

void write_le(HTEXT t, int64_t pos, uint32_t v, int nbytes) {
    for (int i = 0; i < nbytes; i++) t->buf[text_physpos(t, pos + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool same_bytes(HTEXT t, int64_t pos, const std::string& data) {
    std::string have(data.size(), '\0');
    return read_range(t, pos, static_cast<int64_t>(data.size()), have.data()) && have == data;
}

// A record as found in the log.
struct Rec {
    int64_t start;    // its size field
    int64_t end;      // after its kind byte
    uint8_t kind;     // the whole kind byte
    int64_t posat;    // its position field
    int poscode;
    int64_t pos;      // logical position of the edit
    int64_t dataat;   // its data
    int64_t len;
};

bool valid_kind(uint8_t k) {
    k &= UNDO_KINDMASK;
    return k == UNDO_INSERT || k == UNDO_FWDDEL || k == UNDO_BACKDEL;
}

// Parses the record that ends at e, backward from its kind byte. The size field must
// agree with the fields read backward: a log cut in the wrong place is caught here.
bool rec_at(HTEXT log, int64_t e, Rec* r) {
    uint32_t v;
    if (e < 1 || e > text_len(log) || !read_le(log, e - 1, 1, &v)) return false;
    r->kind = static_cast<uint8_t>(v);
    if (!valid_kind(r->kind)) return false;
    int lb = width_bytes(r->kind & UNDO_WIDTHMASK);
    int64_t q = e - 1 - lb;
    uint32_t len = 0;
    if (q < 0 || (lb && !read_le(log, q, lb, &len))) return false;
    r->len = len;
    r->dataat = q - r->len;
    if (r->dataat < 1 || !read_le(log, r->dataat - 1, 1, &v) || (v & UNDO_KINDMASK) != UNDO_POSTAG) return false;
    r->poscode = v & UNDO_WIDTHMASK;
    int pb = width_bytes(r->poscode);
    r->posat = r->dataat - 1 - pb;
    uint32_t pos = 0;
    if (r->posat < 3 || (pb && !read_le(log, r->posat, pb, &pos))) return false;
    r->pos = pos;
    r->start = r->posat - 3;
    uint32_t size;
    if (!read_le(log, r->start, 3, &size) || size != static_cast<uint64_t>(e - r->start - 3)) return false;
    r->end = e;
    return true;
}

inline int rec_group(uint8_t kind) { return (kind & UNDO_GROUPBIT) ? 1 : 0; }

// Inserts bytes at the log cursor and moves behind them; false when the log cannot grow.
bool log_put(HTEXT log, const char* p, int64_t n) {
    if (n == 0) return true;
    if (text_insert(log, p, TI_BYTES | static_cast<uint32_t>(n)) != n) return false;
    text_skip(log, n);
    return true;
}

bool log_cut(HTEXT log, int64_t from) {
    int64_t n = text_len(log) - from;
    if (n <= 0) return true;
    text_setcur(log, from);
    return text_delete(log, n) == n;
}

// The log no longer describes the text (an edit could not be recorded): replaying its
// records would change the wrong bytes, so they go, and the saved content with them.
void log_lost(UNDO* u) {
    log_cut(u->log, 0);
    text_setcur(u->log, 0);
    u->savefloor = u->asavemark = u->groupstart = 0;
    u->mergekind = 0;
    u->state |= UNDO_ERROR | UNDO_NOFLOOR;
}

// A new edit discards the undone records; the backup archive keeps them.
bool cut_tail(HTEXT t, UNDO* u) {
    HTEXT log = u->log;
    int64_t c = text_getcur(log), e = text_len(log);
    if (c < e) {
        // Without a save floor the records lead from no recorded state: no leaf then.
        if (!(u->state & UNDO_NOFLOOR) && bk_open(t, 1)) bk_write(t, "leaf", 0);
        if (!log_cut(log, c)) return false;
        // The saved content lay in the discarded part: no state of the log is it now.
        if (u->savefloor > c) {
            u->savefloor = c;
            u->state |= UNDO_NOFLOOR;
        }
        u->asavemark = std::min(u->asavemark, c);
        u->groupstart = std::min(u->groupstart, c);
    }
    text_setcur(log, text_len(log));
    return true;
}

// A character that ends a typed word: the next character starts a new record.
bool is_break(const unsigned char* b, int k) {
    unsigned c = b[0];
    if (c == '\r' || c == ' ' || (k == 1 && (chr_class[c] & CHR_EOL))) return true;
    return k == 2 && c == 0x81 && b[1] >= 0x41 && b[1] <= 0x44;
}

enum class Merge { NO, DONE, LOST };

// Extends the last record by one character. NO, log unchanged, when it cannot take it;
// LOST when the log failed part-way and was dropped.
Merge merge_last(UNDO* u, uint8_t kind, int64_t pos, const std::string& data) {
    HTEXT log = u->log;
    Rec r;
    if (!rec_at(log, text_len(log), &r) || (r.kind & UNDO_KINDMASK) != kind) return Merge::NO;
    int64_t n = static_cast<int64_t>(data.size());
    int64_t len = r.len + n;
    if (len >= UNDO_MAXMERGE) return Merge::NO;
    bool ok = log_cut(log, r.dataat + r.len);
    if (ok && kind == UNDO_BACKDEL) {
        // The new bytes stood before the old ones; the record now starts at them.
        std::string head;
        int pc = width_code(static_cast<uint64_t>(pos));
        put_le(head, static_cast<uint32_t>(pos), width_bytes(pc));
        head.push_back(static_cast<char>(UNDO_POSTAG | pc));
        head += data;
        text_setcur(log, r.posat);
        ok = text_delete(log, r.dataat - r.posat) == r.dataat - r.posat && log_put(log, head.data(), head.size());
    } else if (ok) {
        text_setcur(log, text_len(log));
        ok = log_put(log, data.data(), n);
    }
    if (ok) {
        std::string tail;
        int lc = width_code(static_cast<uint64_t>(len));
        put_le(tail, static_cast<uint32_t>(len), width_bytes(lc));
        tail.push_back(static_cast<char>(kind | (r.kind & UNDO_GROUPBIT) | lc));
        text_setcur(log, text_len(log));
        ok = log_put(log, tail.data(), tail.size());
    }
    if (!ok) {
        log_lost(u);
        return Merge::LOST;
    }
    write_le(log, r.start, static_cast<uint32_t>(text_len(log) - r.start - 3), 3);
    u->group = (u->group & ~UNDO_GROUPCUR) | (r.kind & UNDO_GROUPBIT);
    return Merge::DONE;
}

// Records an edit at logical position pos of n bytes; for a deletion the bytes are
// still in the text, for an insertion already.
void record(HTEXT t, int64_t pos, int64_t n, uint8_t kind) {
    UNDO* u = t->undo;
    if (!cut_tail(t, u)) {
        log_lost(u);
        return;
    }
    if (n >= UNDO_MAXEDIT || pos > MAXPOS) {
        log_lost(u);
        return;
    }
    unsigned char head[16] = {};
    read_range(t, pos, std::min<int64_t>(n, 12), reinterpret_cast<char*>(head));
    int blen = n ? text_chrlen(reinterpret_cast<const char*>(head)) : 0;
    bool brk = n && is_break(head, blen);

    bool contiguous = kind == UNDO_BACKDEL ? pos + n == u->mergepos : pos == u->mergepos;
    if (n > 0 && n == blen && u->mergekind == kind && contiguous && !brk && !(t->lineflags[2] & TLF2_NOMERGE)) {
        Merge m = merge_last(u, kind, pos, std::string(reinterpret_cast<const char*>(head), static_cast<size_t>(n)));
        if (m == Merge::LOST) return;
        if (m == Merge::DONE) {
            u->mergepos = kind == UNDO_INSERT ? pos + n : pos;
            return;
        }
    }

    std::string rec;
    rec.reserve(static_cast<size_t>(n) + 16);
    rec.append(3, '\0');
    int pc = width_code(static_cast<uint64_t>(pos));
    put_le(rec, static_cast<uint32_t>(pos), width_bytes(pc));
    rec.push_back(static_cast<char>(UNDO_POSTAG | pc));
    size_t at = rec.size();
    rec.resize(at + static_cast<size_t>(n));
    read_range(t, pos, n, rec.data() + at);
    int lc = width_code(static_cast<uint64_t>(n));
    put_le(rec, static_cast<uint32_t>(n), width_bytes(lc));
    rec.push_back(static_cast<char>(kind | (u->group & UNDO_GROUPCUR) | lc));
    uint32_t size = static_cast<uint32_t>(rec.size() - 3);
    for (int i = 0; i < 3; i++) rec[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    if (!log_put(u->log, rec.data(), static_cast<int64_t>(rec.size()))) {
        log_lost(u);
        return;
    }
    u->mergekind = (brk || n == 0) ? 0 : kind;
    u->mergepos = kind == UNDO_INSERT ? pos + n : pos;
    u->nrecs++;
}

bool may_record(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    return u && u->log && !u->suspend && !(u->replay & UNDO_REPLAYING) && can_edit(t, t->view);
}

// Marks a replay as running on the state used and on the edited text's own, so that
// the replayed edits are not recorded.
class Replaying {
public:
    Replaying(UNDO* a, UNDO* b) : a_(a), b_(b), olda_(a ? a->replay : 0), oldb_(b ? b->replay : 0) {
        if (a_) a_->replay |= UNDO_REPLAYING;
        if (b_) b_->replay |= UNDO_REPLAYING;
    }
    ~Replaying() {
        if (b_) b_->replay = oldb_;
        if (a_) a_->replay = olda_;
    }
    Replaying(const Replaying&) = delete;
    Replaying& operator=(const Replaying&) = delete;

private:
    UNDO* a_;
    UNDO* b_;
    uint8_t olda_, oldb_;
};

// After undo or redo, new edits start a step of their own: their group bit differs
// from the record before the log cursor. A group open around the undo (the view's
// command) has recorded nothing by moving the cursor: its end must not flip the bit back.
void fresh_group(UNDO* u) {
    if (u->group & UNDO_NESTMASK) u->groupstart = text_getcur(u->log);
    int k = undo_peekkind(u->log);
    if (k < 0) return;
    u->group = (u->group & ~UNDO_GROUPCUR) | ((k & UNDO_GROUPBIT) ^ UNDO_GROUPCUR);
}

// The undo a step works on (t's own when u is null), its merging ended; null when there
// is no log or the text may not be edited here.
UNDO* step_undo(HTEXT t, HVIEW v, UNDO* u) {
    if (!t) return nullptr;
    if (!u) u = t->undo;
    if (!u || !u->log || !can_edit(t, v)) return nullptr;
    u->mergekind = 0;
    return u;
}

int step_core(HTEXT t, HVIEW v, UNDO* u, int flags) {
    u = step_undo(t, v, u);
    if (!u) return 0;
    HTEXT log = u->log;
    int64_t cur = text_getcur(log);
    int64_t floor = u->savefloor;
    if (!t->b48 && floor >= cur) return 1;  // b48: the text's type lets undo pass the save

    bool failed = false;
    int64_t replayed = 0;
    {
        Replaying on(u, t->undo);
        while (cur > 0) {
            // A step coming from above ends at the save floor, whatever the groups.
            if (cur == floor && (replayed || (flags & UNDO_ALL))) break;
            int g = undo_replay(t, log, 0);
            if (!g) {
                failed = true;
                break;
            }
            replayed++;
            cur = text_getcur(log);
            if (flags & UNDO_ALL) continue;
            int k = undo_peekkind(log);
            if (k >= 0 && rec_group(static_cast<uint8_t>(k)) != g - 1) break;
        }
    }
    fresh_group(u);
    if ((flags & UNDO_ALL) && !failed && cur == 0 && floor > 0) win_trace_show(MSG_NOFLOOR);
    text_road(text_roads.caret_sync, v);
    if (failed) {
        win_trace_show(MSG_FAILED);
        u->state |= UNDO_ERROR;
        return 0;
    }
    if (replayed && cur == floor && !(u->state & UNDO_NOFLOOR)) {
        t->modified = 0;
        if (t->linetab) text_linetabclear(t);
        text_road(text_roads.view_redraw, v);
    }
    return 1;
}

int redo_core(HTEXT t, HVIEW v, UNDO* u, int flags) {
    u = step_undo(t, v, u);
    if (!u) return 0;
    HTEXT log = u->log;
    int result = 0;
    {
        Replaying on(u, t->undo);
        int g = 0;
        for (;;) {
            int64_t before = text_getcur(log);
            if (!undo_nextrec(log)) break;
            int64_t end = text_getcur(log);
            int k = undo_peekkind(log);
            bool stop = g && !(flags & UNDO_ALL) && (k < 0 || rec_group(static_cast<uint8_t>(k)) != g - 1);
            if (stop) {
                text_setcur(log, before);
                break;
            }
            result = undo_replay(t, log, 1);
            if (!result) {
                text_setcur(log, before);
                break;
            }
            text_setcur(log, end);
            g = result;
            // The save floor is a step boundary going up as well as going down.
            if (end == u->savefloor && !(flags & UNDO_ALL)) break;
        }
    }
    fresh_group(u);
    text_road(text_roads.caret_sync, v);
    return result;
}

}  // namespace

// ---- The state ----

int undo_new(HTEXT t) {
    if (!t) return 0;
    if (t->undo) return 1;
    auto* u = static_cast<UNDO*>(calloc(1, sizeof(UNDO)));
    if (!u) return 0;
    HTEXT log = text_new();
    if (log) {
        text_setrecsize(log, 1);
        text_reset(log, UNDO_LOGSTEP, UNDO_LOGSTEP);
    }
    if (!log || !log->buf) {
        text_free(log);
        free(u);
        return 0;
    }
    u->log = log;
    t->undo = u;
    return 1;
}

int undo_enable(HTEXT t) { return undo_new(t); }

void undo_free(HTEXT t) {
    if (!t || !t->undo) return;
    UNDO* u = t->undo;
    t->undo = nullptr;
    text_free(u->log);
    text_free(u->archive);
    text_free(u->savedlog);
    free(u);
}

void undo_disable(HTEXT t) { undo_free(t); }

int undo_has(HTEXT t) { return t && t->undo ? 1 : 0; }

void undo_reset(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return;
    log_cut(u->log, 0);
    text_setcur(u->log, 0);
    u->savefloor = u->asavemark = u->groupstart = 0;
    u->mergekind = 0;
    u->state &= ~(UNDO_ERROR | UNDO_NOFLOOR);
}

void undo_clear(HTEXT t) { undo_reset(t); }

int undo_fits(HTEXT t) { return t && text_len(t) <= UNDO_FITSIZE ? 1 : 0; }

// ---- Recording ----

void undo_record(HTEXT t, int64_t phys, int64_t n, int flag) {
    // An insertion of nothing changes nothing; undo_markpos records one on purpose.
    if (n <= 0) return;
    if (!may_record(t)) {
        // A change the log may not hold (a read-only text or view changed by a program) moves
        // every later offset: the older steps would undo at the wrong places, so they go.
        UNDO* u = t ? t->undo : nullptr;
        if (u && u->log && !u->suspend && !(u->replay & UNDO_REPLAYING) && text_len(u->log)) undo_reset(t);
        return;
    }
    int64_t pos = text_logpos(t, phys);
    if (pos < 0) return;
    uint8_t kind = !(flag & UNDO_REC_DELETE) ? UNDO_INSERT : t->undostate ? UNDO_BACKDEL : UNDO_FWDDEL;
    record(t, pos, n, kind);
}

int undo_markpos(HTEXT t, int64_t log) {
    if (!may_record(t) || log < 0 || log > text_len(t)) return 0;
    uint32_t before = t->undo->nrecs;
    record(t, log, 0, UNDO_INSERT);
    return t->undo->nrecs != before ? 1 : 0;
}

int undo_group(HTEXT t, int flag) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return 0;
    int nest = (u->group & UNDO_NESTMASK) >> 4;
    if (!(flag & 1)) {
        if (nest == 0) u->groupstart = text_getcur(u->log);
        nest = (nest + 1) & 7;  // eight deep wraps to 0
        u->group = (u->group & ~UNDO_NESTMASK) | (nest << 4);
        return 0;
    }
    // An end without a begin is ignored rather than wrapped: it would hold every later
    // edit in one step.
    if (nest == 0) return 0;
    nest--;
    u->group = (u->group & ~UNDO_NESTMASK) | (nest << 4);
    if (nest || text_getcur(u->log) == u->groupstart) return 0;
    u->group ^= UNDO_GROUPCUR;
    return 1;
}

int undo_setsuspend(HTEXT t, int flag) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u) return 0;
    if (flag & 1) {
        if (u->suspend < 0xFF) u->suspend++;
    } else if (u->suspend) {
        u->suspend--;
    }
    return u->suspend;
}

int undo_suspend(HTEXT t, int flag) { return undo_setsuspend(t, flag); }

// ---- Undo and redo ----

int undo_can(HTEXT t, int flag) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return 0;
    int64_t c = text_getcur(u->log);
    if (flag & 1) return c < text_len(u->log) ? 1 : 0;
    return (c > u->savefloor || (t->b48 && c > 0)) ? 1 : 0;
}

int undo_avail(HTEXT t, int flag) { return undo_can(t, flag); }

int undo_step(HVIEW v, UNDO* u, int flags) { return step_core(text_road_or<HTEXT>(nullptr, text_roads.view_text, v), v, u, flags); }

int undo_redo(HVIEW v, UNDO* u, int flags) { return redo_core(text_road_or<HTEXT>(nullptr, text_roads.view_text, v), v, u, flags); }

int undo_steptext(HTEXT t, UNDO* u, int flags) { return t ? step_core(t, t->view, u, flags) : 0; }

int undo_redotext(HTEXT t, UNDO* u, int flags) { return t ? redo_core(t, t->view, u, flags) : 0; }

int undo_replay(HTEXT t, HTEXT log, int flag) {
    if (!t || !log) return 0;
    Rec r;
    if (!rec_at(log, text_getcur(log), &r)) return 0;
    std::string data(static_cast<size_t>(r.len), '\0');
    if (!read_range(log, r.dataat, r.len, data.data())) return 0;
    bool redo = flag & 1;
    uint8_t kind = r.kind & UNDO_KINDMASK;
    int64_t len = text_len(t);
    if (r.pos > len) return 0;
    Replaying on(nullptr, t->undo);
    if ((kind == UNDO_INSERT) != redo) {
        // Taking bytes out: they must be the ones the record holds, or the log and the
        // text have parted and the edit would hit other bytes.
        if (r.pos + r.len > len || !same_bytes(t, r.pos, data)) return 0;
        text_setcur(t, r.pos);
        if (r.len && text_delete(t, r.len) != r.len) return 0;
        text_setcur(t, r.pos);
    } else {
        text_setcur(t, r.pos);
        if (r.len && text_insert(t, data.data(), TI_BYTES | static_cast<uint32_t>(r.len)) != r.len) return 0;
        text_setcur(t, (redo || kind == UNDO_BACKDEL) ? r.pos + r.len : r.pos);
    }
    text_setcur(log, r.start);
    return rec_group(r.kind) + 1;
}

int undo_zero() { return 0; }

// ---- Log primitives ----

int undo_putint(HTEXT log, uint32_t v) {
    if (!log) return -1;
    int code = width_code(v);
    std::string s;
    put_le(s, v, width_bytes(code));
    return log_put(log, s.data(), static_cast<int64_t>(s.size())) ? code : -1;
}

uint32_t undo_popint(HTEXT log, int code) {
    switch (code) {
    case 0: return static_cast<uint32_t>(text_popbyte(log));
    case 1: return static_cast<uint32_t>(text_popword16(log));
    case 2: return text_popint32(log);
    default: return 0;
    }
}

int undo_putsize(HTEXT log, uint32_t size) {
    if (!log) return 0;
    std::string s;
    put_le(s, size & 0xFFFFFF, 3);
    return log_put(log, s.data(), 3) ? 1 : 0;
}

int64_t undo_getsize(HTEXT log) {
    if (!log) return -1;
    int64_t c = text_getcur(log);
    uint32_t v;
    if (!read_le(log, c, 3, &v)) return -1;
    text_setcur(log, c + 3);
    return v;
}

int undo_peekkind(HTEXT log) {
    if (!log) return -1;
    uint32_t v;
    int64_t c = text_getcur(log);
    return c > 0 && read_le(log, c - 1, 1, &v) ? static_cast<int>(v) : -1;
}

int undo_nextrec(HTEXT log) {
    if (!log) return 0;
    int64_t c = text_getcur(log);
    if (text_len(log) - c < 4) return 0;
    uint32_t size;
    if (!read_le(log, c, 3, &size) || c + 3 + static_cast<int64_t>(size) > text_len(log)) return 0;
    text_setcur(log, c + 3 + size);
    return 1;
}
