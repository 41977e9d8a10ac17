// Record texts: lines, multi-record walks, bodies, record identifiers.
#include "text/rec.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <pthread.h>
#include <unistd.h>

#include "base/chr.h"
#include "base/datetime.h"
#include "text/textdate.h"
#include "base/id.h"
#include "text/recfield.h"
#include "text/services.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"

using namespace rec_detail;

namespace rec_detail {

View view(HTEXT t) {
    if (!t || !t->buf) return {"", 0, 0};
    text_cstr(t);
    int64_t s = text_rangestart(t), e = text_rangeend(t);
    if (e < s) e = s;
    return {t->buf, s, e};
}

bool add(HTEXT t, const char* p, int64_t n) {
    if (!t) return false;
    if (n <= 0) return true;
    // Bytes out of t's own buffer would move under a second piece.
    std::string own;
    if (t->buf && p >= t->buf && p <= t->buf + t->buffsize + 1) {
        own.assign(p, static_cast<size_t>(n));
        p = own.data();
    }
    while (n > 0) {
        int64_t k = n > static_cast<int64_t>(TI_LENMASK) ? static_cast<int64_t>(TI_LENMASK) : n;
        int64_t got = text_insert(t, p, TI_BYTES | static_cast<uint32_t>(k));
        if (got <= 0) return false;
        text_skip(t, got);
        if (got != k) return false;
        p += k;
        n -= k;
    }
    return true;
}

bool addnl(HTEXT t) { return text_addnl(t) > 0; }

bool completeline(HTEXT t) {
    if (!t) return false;
    int64_t c = text_getcur(t);
    if (c == 0) return true;
    View v = view(t);
    if (v.p[c - 1] == '\n') return true;
    return addnl(t);
}

bool bytesof(const void* x, const char** p, int64_t* n) {
    *p = "";
    *n = 0;
    if (!x) return false;
    if (text_ishandle(x)) {
        View v = view(static_cast<HTEXT>(const_cast<void*>(x)));
        *p = v.p + v.start;
        *n = v.end - v.start;
        return true;
    }
    *p = static_cast<const char*>(x);
    *n = static_cast<int64_t>(strlen(*p));
    return true;
}

}  // namespace rec_detail

namespace {

bool atbol(HTEXT t) {
    int64_t c = text_getcur(t);
    if (c == 0) return true;
    View v = view(t);
    return c <= v.end && v.p[c - 1] == '\n';
}

// Index after the colon of the field name at p (n bytes), or -1.
int64_t namecolon(const char* p, int64_t n) {
    int64_t i = 0;
    while (i < n && isnamechr(static_cast<unsigned char>(p[i]))) i++;
    if (i == 1 && i < n && p[1] == ':' && (p[0] == 'x' || p[0] == 'X')) {
        int64_t j = 2;
        while (j < n && isnamechr(static_cast<unsigned char>(p[j]))) j++;
        if (j < n && p[j] == ':') return j + 1;
        // A field named "x" itself: its own colon ends the name.
        return 2;
    }
    return (i > 0 && i < n && p[i] == ':') ? i + 1 : -1;
}

int64_t skipsep(const char* p, int64_t i, int64_t e) {
    if (i < e && p[i] == '\t') return i + 1;
    while (i < e && p[i] == ' ') i++;
    return i;
}

inline unsigned fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32u : c; }

}  // namespace

// Names compared with ASCII letters folded, other characters exactly.
bool rec_detail::namematch(const char* line, int64_t avail, const char* name, int64_t n) {
    if (avail < n) return false;
    int64_t i = 0;
    while (i < n) {
        int k = chr_seqlen(name + i, 0);
        if (k <= 1) {
            if (fold(static_cast<unsigned char>(line[i])) != fold(static_cast<unsigned char>(name[i]))) return false;
            i++;
        } else {
            if (i + k > n || memcmp(line + i, name + i, static_cast<size_t>(k)) != 0) return false;
            i += k;
        }
    }
    return true;
}

// ---- Lines ----

int rec_ismarker(const char* p) {
    return p && p[0] == 8 && p[1] == '<' && p[2] == 'm' && p[3] == 'h' && p[4] == '>' ? REC_MARKERTEST : 0;
}

const char* rec_skipsep(const char* p) {
    if (!p) return nullptr;
    if (*p == '\t') return p + 1;
    while (*p == ' ') p++;
    return p;
}

const char* rec_namecolon(const char* p) {
    if (!p) return nullptr;
    int64_t i = namecolon(p, static_cast<int64_t>(strcspn(p, "\r\n")));
    return i < 0 ? nullptr : p + i;
}

const char* rec_linevalue(const void* x) {
    int64_t n = 0;
    const char* p = text_line(x, &n);
    if (!p) return nullptr;
    int64_t i = namecolon(p, n);
    if (i < 0) return nullptr;
    return p + skipsep(p, i, n);
}

// ---- Walking ----

int64_t rec_nextmarker(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return -1;
    int64_t log = text_logpos(t, phys);
    View v = view(t);
    if (log < v.start) log = v.start;
    if (log >= v.end) return -1;
    int64_t i = nextline(v.p, linestart(v.p, log, v.start), v.end);
    for (; i < v.end; i = nextline(v.p, i, v.end))
        if (ismarker(v.p, i, v.end)) return i;
    return -1;
}

int64_t rec_prevmarker(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return -1;
    int64_t log = text_logpos(t, phys);
    View v = view(t);
    if (log > v.end) log = v.end;
    if (log < v.start) return -1;
    int64_t i = linestart(v.p, log, v.start);
    while (i > v.start) {
        i = linestart(v.p, i - 1, v.start);
        if (ismarker(v.p, i, v.end)) return i;
    }
    return -1;
}

int rec_skip(HTEXT t) {
    if (!t) return 0;
    int64_t m = rec_nextmarker(t, static_cast<int64_t>(t->cur));
    if (m < 0) return 0;
    return text_setcur(t, m);
}

int rec_gotorecord(HTEXT t, int64_t n) {
    if (!t || n <= 0) return 0;
    int64_t keep = text_getcur(t);
    text_rewind(t);
    for (int64_t k = 1; k < n; k++) {
        if (!rec_skip(t)) {
            text_setcur(t, keep);
            return 0;
        }
    }
    return 1;
}

namespace {

HTEXT copyrange(HTEXT t, int64_t a, int64_t b) {
    HTEXT d = text_new();
    if (!d) return nullptr;
    View v = view(t);
    if (!add(d, v.p + a, b - a)) {
        text_free(d);
        return nullptr;
    }
    text_rewind(d);
    d->modified = 0;
    return d;
}

}  // namespace

HTEXT rec_readnext(HTEXT t) {
    if (!t) return nullptr;
    View v = view(t);
    int64_t c = text_getcur(t);
    if (c >= v.end) return nullptr;
    int64_t m = rec_nextmarker(t, c);
    if (m < 0) m = v.end;
    HTEXT d = copyrange(t, c, m);
    if (d) text_setcur(t, m);
    return d;
}

// ---- Storing ----

int rec_ensureeol(HTEXT t) {
    if (!t) return 0;
    text_gotoend(t);
    View v = view(t);
    int64_t c = text_getcur(t);
    if (c > v.start && v.p[c - 1] != '\n') addnl(t);
    return atbol(t) ? 1 : 0;
}

int rec_insert(HTEXT t, const void* rec) {
    if (!t || !rec) return 0;
    if (!atbol(t)) return 0;
    const char* p;
    int64_t n;
    bytesof(rec, &p, &n);
    std::string own;
    if (rec == t) {
        own.assign(p, static_cast<size_t>(n));
        p = own.data();
    }
    if (!ismarker(p, 0, n) && !add(t, REC_MARKER, REC_MARKERLEN)) return 0;
    if (!add(t, p, n)) return 0;
    if (!atbol(t) && !addnl(t)) return 0;
    // What follows is a record of its own (a first record has no marker line of its own).
    View v = view(t);
    int64_t c = text_getcur(t);
    if (c < v.end && !ismarker(v.p, c, v.end)) {
        if (!add(t, REC_MARKER, REC_MARKERLEN)) return 0;
        text_setcur(t, c);
    }
    return 1;
}

int rec_append(HTEXT t, const void* rec) {
    if (!t || !rec) return 0;
    rec_ensureeol(t);
    return rec_insert(t, rec);
}

namespace {

bool valuematches(const char* val, int64_t vn, const void* want, int mode) {
    if (mode == REC_FINDID) {
        std::string s(val, static_cast<size_t>(vn));
        RECID id;
        rec_idparse(&id, s.c_str());
        return rec_idcmp(&id, static_cast<const RECID*>(want)) == 0;
    }
    int64_t wn = 0;
    const char* w = text_line(want, &wn);
    if (!w) return false;
    if (mode == REC_FINDITEM) {
        if (wn == 0) return false;
        int64_t i = 0;
        while (i <= vn) {
            int64_t j = i;
            while (j < vn && val[j] != ';') j++;
            if (j - i == wn && namematch(val + i, wn, w, wn)) return true;
            i = j + 1;
        }
        return false;
    }
    return vn == wn && memcmp(val, w, static_cast<size_t>(vn)) == 0;
}

// nextline by memchr: finding a field walks every line of a list of many records.
inline int64_t nextline_fast(const char* p, int64_t i, int64_t end) {
    const void* nl = i < end ? memchr(p + i, '\n', static_cast<size_t>(end - i)) : nullptr;
    return nl ? static_cast<const char*>(nl) - p + 1 : end;
}

}  // namespace

int64_t rec_findfield(HTEXT t, const char* name, const void* value, int mode, int64_t* len) {
    if (len) *len = 0;
    if (!t || !name || !*name || !value) return -1;
    int64_t nl = static_cast<int64_t>(strlen(name));
    View v = view(t);
    const char* p = v.p;
    int64_t recstart = v.start, match = -1, stop = v.end;
    bool open = true;
    for (int64_t i = v.start; i < v.end; i = nextline_fast(p, i, v.end)) {
        if (open) {
            int64_t e = lineend(p, i, v.end);
            if (namematch(p + i, e - i, name, nl)) {
                if (match < 0) {
                    int64_t s = skipsep(p, i + nl, e);
                    if (valuematches(p + s, e - s, value, mode)) match = recstart;
                }
            } else if (isempty(p, i, v.end)) {
                open = false;
            }
        }
        if (ismarker(p, i, v.end)) {
            if (match >= 0) {
                stop = i;
                break;
            }
            recstart = i;
            open = true;
        }
    }
    if (match < 0) return -1;
    if (len) *len = stop - match;
    return match;
}

HTEXT rec_findbyfield(HTEXT t, const char* name, const void* value, int mode) {
    int64_t n = 0;
    int64_t at = rec_findfield(t, name, value, mode, &n);
    if (at < 0) return nullptr;
    return copyrange(t, at, at + n);
}

namespace {

int64_t findbyid(HTEXT t, const RECID* id, int64_t* len) {
    if (!id) return -1;
    if (id->a == 0 && id->b == 0 && id->c == REC_IDCONFIG) {
        char name[16];
        id_name(id->d, name);
        return rec_findfield(t, "Config:", name, REC_FINDSTR, len);
    }
    return rec_findfield(t, "Message-Id:", id, REC_FINDID, len);
}

}  // namespace

HTEXT rec_findbyid(HTEXT t, const RECID* id) {
    int64_t n = 0;
    int64_t at = findbyid(t, id, &n);
    if (at < 0) return nullptr;
    return copyrange(t, at, at + n);
}

int64_t rec_removebyid(HTEXT t, const RECID* id) {
    int64_t n = 0;
    int64_t at = rec_findfield(t, "Message-Id:", id, REC_FINDID, &n);
    if (at < 0 || !text_setcur(t, at)) return 0;
    return text_delete(t, n);
}

int rec_replacebyid(HTEXT t, const RECID* id, const void* rec) {
    if (!rec) return 0;
    int64_t n = 0;
    int64_t at = rec_findfield(t, "Message-Id:", id, REC_FINDID, &n);
    if (at < 0 || !text_setcur(t, at)) return 0;
    const char* p;
    int64_t rn;
    bytesof(rec, &p, &rn);
    std::string copy(p, static_cast<size_t>(rn));
    if (text_delete(t, n) != n) return 0;
    if (!add(t, copy.data(), rn)) return 0;
    // A last line left open would swallow the marker line of the record after it.
    View v = view(t);
    int64_t c = text_getcur(t);
    if (c < v.end && c > 0 && v.p[c - 1] != '\n' && !addnl(t)) return 0;
    return 1;
}

int rec_movebyid(HTEXT t, const RECID* id, int up) {
    int64_t n = 0;
    int64_t at = rec_findfield(t, "Message-Id:", id, REC_FINDID, &n);
    if (at < 0) return 0;
    int64_t target = up ? rec_prevmarker(t, at) : rec_nextmarker(t, at);
    if (target < 0) return 0;
    View v = view(t);
    // The copy stands alone wherever it lands: a marker line of its own and a closed last line.
    std::string copy;
    if (!ismarker(v.p, at, v.end)) copy.assign(REC_MARKER, REC_MARKERLEN);
    copy.append(v.p + at, static_cast<size_t>(n));
    if (copy.back() != '\n') copy += t->lfmode ? "\n" : "\r\n";
    if (!text_setcur(t, at) || text_delete(t, n) != n) return 0;
    int64_t dest = target;
    if (!up) {
        dest = rec_nextmarker(t, at);
        if (dest < 0) {
            if (!rec_ensureeol(t)) return 0;
            dest = text_getcur(t);
        }
    }
    if (!text_setcur(t, dest)) return 0;
    return add(t, copy.data(), static_cast<int64_t>(copy.size())) ? 1 : 0;
}

int rec_touch(HTEXT rec) {
    if (!rec) return 0;
    rec_stampmodified(rec);
    if (rec_gethdrint(rec, REC_HDR_STAMPTEST) == 0) rec_setdate(rec);
    return 1;
}

int rec_store(HTEXT t, HTEXT rec) {
    if (!t || !rec) return 0;
    RECID id;
    if (!rec_getmsgid(rec, nullptr, &id)) return 0;
    HTEXT copy = text_dup(rec);
    if (!copy) return 0;
    rec_touch(copy);
    int r = 0;
    int64_t n = 0;
    int64_t at = rec_findfield(t, "Message-Id:", &id, REC_FINDID, &n);
    if (at >= 0) {
        if (text_setcur(t, at) && text_delete(t, n) == n) r = rec_insert(t, copy);
    } else {
        r = rec_append(t, copy);
    }
    text_free(copy);
    return r;
}

int rec_hasid(HTEXT rec, const RECID* id) {
    if (!rec || !id) return 0;
    RECID own;
    if (!rec_getmsgid(rec, nullptr, &own)) return 0;
    return rec_idcmp(&own, id) == 0 ? 1 : 0;
}

// ---- Bodies ----

namespace {

int64_t afterblank(const View& v, int64_t from) {
    for (int64_t i = from; i < v.end; i = nextline(v.p, i, v.end)) {
        if (isempty(v.p, i, v.end)) {
            int64_t b = nextline(v.p, i, v.end);
            // The empty line needs its line break: only then does a line follow it.
            return (b > i && v.p[b - 1] == '\n') ? b : -1;
        }
    }
    return -1;
}

// Start of the PDF state's editable region, or -1.
int64_t editstart(HTEXT t) {
    uint64_t a = 0, b = 0;
    if (!t->pdf || !svc_pdf_edit_region(t, &a, &b)) return -1;
    return static_cast<int64_t>(a);
}

}  // namespace

int64_t rec_afterblank(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return -1;
    int64_t log = text_logpos(t, phys);
    View v = view(t);
    if (log < v.start) log = v.start;
    return afterblank(v, log);
}

int64_t rec_bodypos(HTEXT rec) {
    if (!rec || !rec->buf) return -1;
    View v = view(rec);
    return afterblank(v, v.start);
}

int64_t rec_bodypos2(HTEXT rec) {
    if (!rec || !rec->buf) return -1;
    int64_t s = editstart(rec);
    if (s < 0) return rec_bodypos(rec);
    View v = view(rec);
    return afterblank(v, s);
}

int64_t rec_bodyptr(HTEXT rec) { return rec_bodypos(rec); }

int64_t rec_bodyptr2(HTEXT rec) { return rec_bodypos2(rec); }

int rec_gotobody(HTEXT rec) {
    int64_t b = rec_bodypos(rec);
    return b >= 0 && text_setcur(rec, b) ? 1 : 0;
}

HTEXT rec_getbody(HTEXT rec) {
    int64_t b = rec_bodypos(rec);
    if (b < 0) return nullptr;
    View v = view(rec);
    return copyrange(rec, b, v.end);
}

namespace {

// The cursor at an empty body: the old body deleted, or, in a record without one, the
// last line completed and the empty line added.
bool emptybody(HTEXT rec) {
    int64_t b = rec_bodypos(rec);
    if (b >= 0) {
        View v = view(rec);
        text_setcur(rec, b);
        return v.end <= b || text_delete(rec, v.end - b) == v.end - b;
    }
    text_gotoend(rec);
    return completeline(rec) && addnl(rec);
}

}  // namespace

int rec_setbody(HTEXT rec, const void* body) {
    if (!rec || !text_editable(rec)) return 0;
    std::string copy;
    if (body) {
        const char* p;
        int64_t n;
        bytesof(body, &p, &n);
        copy.assign(p, static_cast<size_t>(n));
    }
    if (!emptybody(rec)) return 0;
    if (!add(rec, copy.data(), static_cast<int64_t>(copy.size()))) return 0;
    text_gotoend(rec);
    completeline(rec);
    return 1;
}

int rec_setbodyf(HTEXT rec, const char* format, ...) {
    if (!rec || !format) return 0;
    va_list ap;
    va_start(ap, format);
    HTEXT body = text_vformatf(format, ap);
    va_end(ap);
    if (!body) return 0;
    int r = rec_setbody(rec, body);
    text_free(body);
    return r;
}

int rec_setbodystr(HTEXT rec, const char* s) {
    if (!rec) return 0;
    HTEXT body = text_newfield(s ? s : "");
    if (!body) return 0;
    int r = rec_setbody(rec, body);
    text_free(body);
    return r;
}

// A target without a body gets one, as rec_setbody gives it: copying into a fresh header
// must not lose the body.
int rec_copybody(HTEXT dst, HTEXT src) {
    if (!dst || !src || !text_editable(dst)) return 0;
    int64_t sb = rec_bodypos(src);
    if (sb < 0) return 0;
    View sv = view(src);
    std::string body(sv.p + sb, static_cast<size_t>(sv.end - sb));
    if (!emptybody(dst)) return 0;
    return add(dst, body.data(), static_cast<int64_t>(body.size())) ? 1 : 0;
}

int rec_markrecord(HTEXT t) {
    if (!t) return 0;
    text_rewind(t);
    t->textheader = 1;
    if (!addnl(t)) return 0;
    text_rewind(t);
    return 1;
}

// ---- Record identifiers ----

namespace {

std::atomic<uint32_t> idcount{0};
std::atomic<uint32_t> idprocess{0};

}  // namespace

RECID* rec_idnew(RECID* id) {
    if (!id) return nullptr;
    SYSTEMTIME st;
    GetLocalTime(&st);
    uint32_t k = idcount.fetch_add(1, std::memory_order_relaxed);
    id->a = st.wYear * 1000000u + (((st.wMonth - 1u) * 31u + (st.wDay - 1u)) * 24u + st.wHour) * 100u + st.wMinute;
    uint32_t thread = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(pthread_self())));
    id->b = st.wSecond * 10000000u + thread * 65536u + k;
    id->c = GetTickCount();
    // The process part: any thread may make the first identifier, so it reads no window state.
    uint32_t d = idprocess.load(std::memory_order_relaxed);
    if (d == 0) {
        uint32_t mine = (static_cast<uint32_t>(getpid()) * 2654435761u ^ GetTickCount()) | 1u;
        d = idprocess.compare_exchange_strong(d, mine, std::memory_order_relaxed) ? mine : d;
    }
    id->d = d;
    return id;
}

int32_t rec_idcmp(const RECID* a, const RECID* b) {
    if (!a || !b) return 1;
    if (a->a != b->a) return static_cast<int32_t>(a->a - b->a);
    if (a->b != b->b) return static_cast<int32_t>(a->b - b->b);
    if (a->c != b->c) return static_cast<int32_t>(a->c - b->c);
    if (a->d != b->d) return static_cast<int32_t>(a->d - b->d);
    return 0;
}

int rec_idisnull(const RECID* id) { return id && !id->a && !id->b && !id->c && !id->d ? 1 : 0; }

RECID* rec_idspecial(RECID* id, uint32_t n) {
    if (!id) return nullptr;
    *id = {0, 0, REC_IDSPECIAL, n};
    return id;
}

int rec_idisspecial(const RECID* id, uint32_t n) {
    return id && id->a == 0 && id->b == 0 && id->c == REC_IDSPECIAL && id->d == n ? 1 : 0;
}

char* rec_idformat(const RECID* id, char* buf) {
    if (!buf) return nullptr;
    if (!id) return buf;
    HTEXT f = text_newf("<%zd-%zd-%zd-%zd>", id->a, id->b, id->c, id->d);
    const char* s = f ? text_cstr(f) : "";
    size_t n = strnlen(s, REC_IDFORMLEN - 1);
    memcpy(buf, s, n);
    buf[n] = 0;
    text_free(f);
    return buf;
}

namespace {

int b36digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// A run of base-36 digits; how many through n.
const char* b36run(const char* s, uint32_t* v, int* n) {
    *v = 0;
    *n = 0;
    for (int d; (d = b36digit(static_cast<unsigned char>(*s))) >= 0; s++, ++*n)
        *v = *v * 36u + static_cast<uint32_t>(d);
    return s;
}

bool parse36(const char* s, RECID* id) {
    uint32_t v[4];
    int n = 0;
    s = b36run(s, &v[0], &n);
    for (int k = 1; k < 4; k++) {
        if (*s != '-') return false;
        s = b36run(s + 1, &v[k], &n);
    }
    if (n == 0) return false;
    *id = {v[0], v[1], v[2], v[3]};
    return true;
}

const char* signeddec(const char* s, uint32_t* v) {
    bool neg = *s == '-';
    if (neg) s++;
    uint32_t x = 0;
    while (*s >= '0' && *s <= '9') x = x * 10u + static_cast<uint32_t>(*s++ - '0');
    *v = neg ? 0u - x : x;
    return s;
}

bool parsedotted(const char* s, RECID* id) {
    if (s[0] >= 'a' && s[0] <= 'z' && s[1] >= 'a' && s[1] <= 'z' && s[2] == '.') s += 2;
    uint32_t v[4];
    for (int k = 0; k < 4; k++) {
        if (*s != '.') return false;
        s = signeddec(s + 1, &v[k]);
    }
    *id = {v[0], v[1], v[2], v[3]};
    return true;
}

void foldid(const char* s, RECID* id) {
    uint32_t num[4] = {0, 0, 0, 0};
    const char* e = s;
    while (*e && *e != '@' && *e != '>') e++;
    uint32_t v = 0;
    int64_t digits = 0;
    for (const char* p = s; p < e; p++) {
        if (*p < '0' || *p > '9') continue;
        v = v * 10u + static_cast<uint32_t>(*p - '0');
        digits++;
        if (digits % 10 == 0) {
            num[((digits - 1) / 10) % 4] += v;
            v = 0;
        }
    }
    if (v) num[(digits / 10) % 4] += v;
    int64_t g = digits / 10;
    if (g == 0 && digits > 5) g = 1;
    if (g > 2) g = 2;
    uint32_t w = 0;
    int64_t letters = 0;
    for (const char* p = s; p < e; p++) {
        unsigned c = fold(static_cast<unsigned char>(*p));
        if (c < 'A' || c > 'Z') continue;
        w = w * 26u + (c - 'A');
        letters++;
        if (letters % 6 == 0) {
            num[g + ((letters - 1) / 6) % (4 - g)] += w;
            w = 0;
        }
    }
    if (w) num[g + (letters / 6) % (4 - g)] += w;
    if (*e == '@') num[3] += rec_idsum36(e + 1);
    num[0] %= 2000000000u;
    if (num[0] == 0) num[0] = 1999999999u;
    if (num[1] == 0) num[1] = 1999999999u;
    *id = {num[0], num[1], num[2], num[3]};
}

}  // namespace

RECID* rec_idparse(RECID* id, const char* s) {
    if (!id) return nullptr;
    *id = {0, 0, 0, 0};
    if (!s) return id;
    if (*s == '<') s++;
    unsigned char c = static_cast<unsigned char>(*s);
    if (b36digit(c) >= 0 && parse36(s, id)) return id;
    if (parsedotted(s, id)) return id;
    if (c == ' ' || (c >= 9 && c <= 13)) {
        *id = {0, 0, 0, 0};
        return id;
    }
    foldid(s, id);
    return id;
}

namespace {

// Up to 6 base-36 digits, other bytes skipped; stops before NUL, "<" and ">".
const char* b36group(const char* s, uint32_t* out, int* digits) {
    uint32_t v = 0;
    int n = 0;
    for (; n < 6 && *s && *s != '<' && *s != '>'; s++) {
        int d = b36digit(static_cast<unsigned char>(*s));
        if (d < 0) continue;
        v = v * 36u + static_cast<uint32_t>(d);
        n++;
    }
    *out = v;
    *digits = n;
    return s;
}

}  // namespace

const char* rec_b36group(const char* s, uint32_t* out) {
    uint32_t v = 0;
    int n = 0;
    if (s) s = b36group(s, &v, &n);
    if (out) *out = v;
    return s;
}

uint32_t rec_idsum36(const char* s) {
    if (!s) return 0;
    uint32_t sum = 0;
    for (int k = 0; k < 10; k++) {
        uint32_t v;
        int n;
        s = b36group(s, &v, &n);
        if (!n) break;
        sum += v;
    }
    return sum;
}

// ---- Owned texts ----

void rec_freeowned(HTEXT rec) {
    if (!rec || !rec->ownedtexts) return;
    HTEXT list = rec->ownedtexts;
    rec->ownedtexts = nullptr;
    const char* p = text_cstr(list);
    int64_t n = text_len(list) / 8;
    for (int64_t i = 0; i < n; i++) {
        HTEXT owned;
        memcpy(&owned, p + i * 8, sizeof owned);
        text_free(owned);
    }
    text_free(list);
}
