// Header fields and typed values: field names, the three cores, the owned texts and
// the accessors.
#include "text/recfield.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/datetime.h"
#include "text/textdate.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/str.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"

using namespace rec_detail;

namespace {

struct MailName {
    uint32_t id;
    const char* name;
};
const MailName mailnames[] = {
    {17176, "Message-Id:"},
    {618665, "MIME-Version:"},
    {6004949, "Content-Type:"},
    {30474342, "References:"},
    {30487561, "In-reply-to:"},
    {30995871, "Reply-To:"},
    {33843036, "Template:"},
    {34038581, "Subject:"},
    {188562111, "Content-Disposition:"},
    {190454224, "Content-Transfer-Encoding:"},
    {886053832, "Newsgroups:"},
};

constexpr uint32_t KINDS = REC_IDKEY | REC_MAILNAME | REC_ID64 | REC_TEXTKEY;

inline bool tabkey(HTEXT t) { return (t->lineflags[0] & 0x80) != 0; }
inline bool oneline(HTEXT t, uint32_t f) { return (f & REC_ONELINE) || (t->b24 && (f & REC_BODY)); }
inline bool blank(char c) { return c == ' ' || c == '\t'; }

// A null key with the record-identifier format names "Message-Id:".
void defaultkey(uintptr_t& key, uint32_t& flags) {
    if (!key && (flags & REC_FORMAT) == REC_RECID && !(flags & (REC_IDKEY | REC_ID64))) {
        key = reinterpret_cast<uintptr_t>("Message-Id:");
        flags &= ~KINDS;
    }
}

int64_t fieldend(const char* p, int64_t i, int64_t e) {  // the next TAB or the line end
    while (i < e && p[i] != '\t') i++;
    return i;
}

// Where the field is, or where it would go.
struct Found {
    int64_t pos = -1;    // buffer offset
    bool field = false;  // the field's own line (item); else the line that ended the search
    int64_t namelen = 0;
};

// The indexed search over the line table's heading ids; false when the table cannot answer.
bool findindexed(HTEXT rec, uint32_t key, uint32_t flags, Found* f) {
    if (!rec->linetab || !rec->ltheadids || rec->b24 || !(flags & REC_IDKEY) || (flags & REC_ONELINE)) return false;
    if (!text_linerec(rec, 1, 1)) return false;
    View v = view(rec);
    int64_t n = 1;
    if (flags & REC_BODY) {
        for (;; n++) {
            LINEREC* r = text_linerec(rec, n, 1);
            if (!r) return true;  // no body
            if (text_linerec_headid(rec, r) == -1) break;
        }
        n++;
    }
    bool first = true;
    for (;; n++, first = false) {
        LINEREC* r = text_linerec(rec, n, 1);
        if (!r || r->start >= v.end || linerec_len(r) == 0) return true;
        int32_t w = text_linerec_headid(rec, r);
        if (w == -1) {
            if (flags & REC_INSPOS) f->pos = r->start;
            return true;
        }
        if (w != 0 && static_cast<uint32_t>(w) == key) {
            f->pos = r->start;
            f->field = true;
            return true;
        }
        if (w == 0 && ismarker(v.p, r->start, v.end) && !(first && !(flags & REC_BODY))) {
            if (flags & REC_INSPOS) f->pos = r->start;
            return true;
        }
    }
}

Found findcore(HTEXT rec, uintptr_t key, uint32_t flags, std::string* nameout) {
    Found f;
    if (!rec) return f;
    bool tk = tabkey(rec);
    const char* nm = rec_fieldnameof(rec, key, flags | (tk ? REC_TEXTKEY : 0u));
    std::string name = nm ? nm : "";
    if (nameout) *nameout = name;
    int64_t n = static_cast<int64_t>(name.size());
    f.namelen = n;
    if (n == 0) return f;
    if (findindexed(rec, static_cast<uint32_t>(key), flags, &f)) {
        view(rec);
        return f;
    }
    View v = view(rec);
    const char* p = v.p;
    if (oneline(rec, flags)) {
        int64_t c = text_getcur(rec);
        int64_t i = linestart(p, c, v.start), e = lineend(p, i, v.end);
        while (i < e) {
            if (p[i] == '\t') {
                i++;
                continue;
            }
            int64_t j = fieldend(p, i, e);
            if (j - i >= n && namematch(p + i, j - i, name.data(), n)) {
                f.field = true;
                f.pos = (flags & REC_INSPOS) ? i : (i + n < j && p[i + n] == ' ' ? i + n + 1 : i + n);
                return f;
            }
            i = j;
        }
        return f;
    }
    int64_t i = v.start;
    if (flags & REC_BODY) {
        int64_t b = rec_bodypos(rec);
        if (b < 0) return f;
        i = b;
    }
    for (bool first = true; i < v.end; i = nextline(p, i, v.end), first = false) {
        int64_t e = lineend(p, i, v.end);
        if (isempty(p, i, v.end) || (((flags & REC_BODY) || !first) && ismarker(p, i, v.end))) {
            if (flags & REC_INSPOS) f.pos = i;
            return f;
        }
        if (namematch(p + i, e - i, name.data(), n) && (!tk || (i + n < e && p[i + n] == '\t'))) {
            f.pos = i;
            f.field = true;
            return f;
        }
    }
    return f;
}

// The value's bytes at a found field: [*a, *b).
void valueof(HTEXT rec, const Found& f, uint32_t flags, const View& v, int64_t* a, int64_t* b) {
    int64_t e = lineend(v.p, f.pos, v.end);
    if (oneline(rec, flags)) {
        *a = f.pos;
        *b = fieldend(v.p, f.pos, e);
        return;
    }
    int64_t s = f.pos + f.namelen;
    if (s > e) s = e;
    if (!(flags & REC_TABSEP))
        s = (s < e && v.p[s] == '\t') ? s + 1 : [&] {
            while (s < e && v.p[s] == ' ') s++;
            return s;
        }();
    *a = s;
    *b = e;
}

// The bytes of a string up to its first line break; a text's current line.
std::string lineof(const void* x) {
    int64_t n = 0;
    const char* p = text_line(x, &n);
    if (!p) return {};
    int64_t k = 0;
    // A line break inside a value would end the field early and open a line of its own.
    while (k < n && p[k] != '\r' && p[k] != '\n') k++;
    return std::string(p, static_cast<size_t>(k));
}

std::string fieldof(const void* x) {
    int64_t n = 0;
    const char* p = text_fieldptr(x, &n);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// One field line at the cursor (a line start).
int appendline(HTEXT rec, const std::string& name, const std::string& val, uint32_t flags) {
    int64_t c = text_getcur(rec);
    if (c > 0 && view(rec).p[c - 1] != '\n') return 0;
    if (!add(rec, name.data(), static_cast<int64_t>(name.size()))) return 0;
    if (!(flags & REC_TABSEP)) {
        char sep = (tabkey(rec) || (!val.empty() && val[0] == ' ')) ? '\t' : ' ';
        if (!add(rec, &sep, 1)) return 0;
    }
    if (!add(rec, val.data(), static_cast<int64_t>(val.size()))) return 0;
    return addnl(rec) ? 1 : 0;
}

bool delbytes(HTEXT t, int64_t at, int64_t n) {
    if (n <= 0) return true;
    return text_setcur(t, at) && text_delete(t, n) == n;
}

// A line and the folded lines after it.
int64_t withfolds(const View& v, int64_t i) {
    int64_t j = nextline(v.p, i, v.end);
    while (j < v.end && blank(v.p[j])) j = nextline(v.p, j, v.end);
    return j;
}

std::string numstr(const char* fmt, int32_t v) {
    HTEXT t = text_newf(fmt, v);
    std::string s = t ? text_cstr(t) : "";
    text_free(t);
    return s;
}

}  // namespace

// ---- Names ----

const char* rec_fieldname(char* buf, uintptr_t key, uint32_t flags) {
    if (!buf) return nullptr;
    if (flags & REC_IDKEY) {
        id_name(static_cast<uint32_t>(key), buf);
        strcat(buf, (flags & REC_TABSEP) ? "\t" : ":");
        return buf;
    }
    if (flags & REC_ID64) {
        id_name64(static_cast<int64_t>(key), buf);
        strcat(buf, ":");
        return buf;
    }
    if (flags & REC_MAILNAME) {
        auto id = static_cast<uint32_t>(key);
        if (id == 0) return ":";
        for (const MailName& m : mailnames)
            if (m.id == id) return m.name;
        char tmp[16];
        id_name(id, tmp);
        for (char* q = tmp + 1; *q; q++)
            if (*q >= 'A' && *q <= 'Z') *q += 32;
        if (tmp[0] == 'X')
            snprintf(buf, REC_NAMEBUF, "x:%s:", tmp + 1);
        else
            snprintf(buf, REC_NAMEBUF, "%s:", tmp);
        return buf;
    }
    if (!key) return nullptr;
    const void* k = reinterpret_cast<const void*>(key);
    if ((flags & REC_TEXTKEY) || text_ishandle(k)) {
        int64_t n = 0;
        const char* p = text_fieldptr(k, &n);
        str_copynlen(buf, p ? p : "", p ? static_cast<size_t>(n) : 0, REC_NAMEBUF);
        return buf;
    }
    return static_cast<const char*>(k);
}

const char* rec_fieldnameof(HTEXT rec, uintptr_t key, uint32_t flags) {
    if (!rec) return nullptr;
    if (!rec->namebuf) {
        rec->namebuf = static_cast<char*>(malloc(REC_NAMEBUF));
        if (!rec->namebuf) return nullptr;
    }
    return rec_fieldname(rec->namebuf, key, flags);
}

int rec_fieldnamelen(const char* p) {
    if (!p) return 0;
    int i = rec_isxfield(p) ? 2 : 0;
    for (; p[i] && p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n'; i++)
        if (p[i] == ':') return i + 1;
    return 0;
}

int rec_isxfield(const char* p) { return p && (p[0] == 'x' || p[0] == 'X') && p[1] == ':' ? 1 : 0; }

// ---- Cores ----

int64_t rec_find(HTEXT rec, uintptr_t key, uint32_t flags) { return findcore(rec, key, flags, nullptr).pos; }

int rec_hasfield(HTEXT rec, uintptr_t key, uint32_t flags) {
    return findcore(rec, key, flags & ~REC_INSPOS, nullptr).field ? 1 : 0;
}

namespace {

struct Hold {
    HTEXT t;
    explicit Hold(HTEXT t) : t(t ? text_addref(t) : nullptr) {}
    ~Hold() { text_free(t); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Steps 4 to 6 of a set: the old line or item goes, the new one is written in its place,
// before the line that ended the search, or at the end.
int writefield(HTEXT rec, const Found& f, const std::string& name, const std::string& val, bool isnull,
               uint32_t flags) {
    bool one = oneline(rec, flags);
    if (f.field) {
        View v = view(rec);
        int64_t e = one ? fieldend(v.p, f.pos, lineend(v.p, f.pos, v.end)) : nextline(v.p, f.pos, v.end);
        if (!delbytes(rec, f.pos, e - f.pos)) return 0;
        text_setcur(rec, f.pos);
    } else if (f.pos >= 0 && !one) {
        text_setcur(rec, f.pos);
    } else if (one) {
        View v = view(rec);
        int64_t c = text_getcur(rec);
        int64_t s = linestart(v.p, c, v.start), e = lineend(v.p, s, v.end);
        text_setcur(rec, e);
        if (e > s && !add(rec, "\t", 1)) return 0;
    } else {
        bool nobody = (flags & REC_BODY) && rec_bodypos(rec) < 0;
        text_gotoend(rec);
        // An open last line is closed first, so the field gets a line of its own.
        if (!completeline(rec)) return 0;
        if (nobody && !addnl(rec)) return 0;
    }
    if (one) {
        if (!add(rec, name.data(), static_cast<int64_t>(name.size())) || !add(rec, " ", 1)) return 0;
        if (isnull) return 0;
        std::string first = val.substr(0, val.find('\t'));
        return add(rec, first.data(), static_cast<int64_t>(first.size())) ? 1 : 0;
    }
    if (isnull) return 0;
    return appendline(rec, name, val, flags);
}

}  // namespace

int rec_set(HTEXT rec, uintptr_t key, uint32_t flags, intptr_t value) {
    if (!rec || !text_editable(rec)) return 0;
    defaultkey(key, flags);
    uint32_t fmt = flags & REC_FORMAT;
    std::string val;
    bool isnull = false;
    switch (fmt) {
        case REC_TEXT:
            if (value)
                val = fieldof(reinterpret_cast<const void*>(value));
            else
                isnull = true;
            break;
        case REC_INT: {
            auto id = static_cast<uint32_t>(key);
            bool stamp =
                (flags & REC_MAILNAME) && (id == REC_HDR_CREATED || id == REC_HDR_MODIFIED || id == REC_HDR_REFERENCE);
            char b[24];
            snprintf(b, sizeof b, stamp ? "%010d" : "%d", static_cast<int32_t>(value));
            val = b;
            break;
        }
        case REC_FIX10: val = numstr("%.d", static_cast<int32_t>(value)); break;
        case REC_FIX100: val = numstr("%..d", static_cast<int32_t>(value)); break;
        case REC_IDNAME: {
            char b[16];
            val = id_name(static_cast<uint32_t>(value), b);
            break;
        }
        case REC_RECID: {
            if (!value) return 0;
            char b[REC_IDFORMLEN];
            val = rec_idformat(reinterpret_cast<const RECID*>(value), b);
            break;
        }
        case REC_LP: val = "lp:" + std::to_string(static_cast<uint64_t>(value)); break;
        case REC_HTEXT: {
            if (value && !text_islive(reinterpret_cast<const void*>(value))) return 0;
            if ((flags & REC_KEEP) && rec_hasfield(rec, key, flags & ~REC_FORMAT)) return 0;
            // Held across the swap: the old text may be the new one.
            Hold hold(reinterpret_cast<HTEXT>(value));
            HTEXT old = reinterpret_cast<HTEXT>(rec_get(rec, key, (flags & ~REC_FORMAT) | REC_HTEXT, nullptr));
            if (old) {
                if (!rec_deletefield(rec, key, flags & ~REC_FORMAT)) return 0;
                rec_unownhtext(rec, old);
            }
            if (!value) return 0;
            val = "htext:" + std::to_string(static_cast<uint64_t>(value));
            std::string name;
            Found f = findcore(rec, key, flags | REC_INSPOS, &name);
            if (name.empty() || (f.field && (flags & REC_KEEP))) return 0;
            int r = writefield(rec, f, name, val, false, flags);
            if (r) rec_ownhtext(rec, reinterpret_cast<HTEXT>(value));
            return r;
        }
        default:
            if (value)
                val = lineof(reinterpret_cast<const void*>(value));
            else
                isnull = true;
            break;
    }
    // Only a text value of null deletes; other null values change nothing.
    if (isnull && fmt != REC_TEXT) return 0;
    std::string name;
    Found f = findcore(rec, key, flags | REC_INSPOS, &name);
    if (name.empty() || (f.field && (flags & REC_KEEP))) return 0;
    return writefield(rec, f, name, val, isnull, flags);
}

intptr_t rec_get(HTEXT rec, uintptr_t key, uint32_t flags, void* out) {
    uint32_t fmt = flags & REC_FORMAT;
    if (fmt == REC_RAW && out) *static_cast<int64_t*>(out) = 0;
    if (fmt == REC_RECID && out) *static_cast<RECID*>(out) = {0, 0, 0, 0};
    if (!rec) return 0;
    defaultkey(key, flags);
    Found f = findcore(rec, key, flags & ~REC_INSPOS, nullptr);
    if (!f.field) return 0;
    View v = view(rec);
    int64_t a, b;
    valueof(rec, f, flags, v, &a, &b);
    const char* p = v.p + a;
    int64_t n = b - a;
    std::string s(p, static_cast<size_t>(n));
    switch (fmt) {
        case REC_RAW:
            if (out) *static_cast<int64_t*>(out) = n;
            return reinterpret_cast<intptr_t>(p);
        case REC_TEXT: return n ? reinterpret_cast<intptr_t>(p) : 0;
        case REC_DUP: return n ? reinterpret_cast<intptr_t>(str_dupn(p, static_cast<size_t>(n))) : 0;
        case REC_WSTR: return n ? reinterpret_cast<intptr_t>(code_mbtowdupn(p, n)) : 0;
        case REC_INT: {
            unsigned char c = n ? static_cast<unsigned char>(p[0]) : 0;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return static_cast<int32_t>(id_oftext(s.c_str()));
            return static_cast<int32_t>(str_atoi(s.c_str()));
        }
        case REC_FIX10: return static_cast<int32_t>(str_atofix10(s.c_str()));
        case REC_FIX100: return static_cast<int32_t>(str_atofix100(s.c_str()));
        case REC_IDNAME: return static_cast<intptr_t>(id_oftext(s.c_str()));
        case REC_RECID:
            if (!n || !out) return 0;
            rec_idparse(static_cast<RECID*>(out), s.c_str());
            return reinterpret_cast<intptr_t>(out);
        case REC_LP: {
            if (s.compare(0, 3, "lp:") != 0) return 0;
            uint64_t x = 0;
            for (size_t i = 3; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) x = x * 10 + (s[i] - '0');
            return static_cast<intptr_t>(x);
        }
        case REC_NEWTEXT: {
            if (flags & REC_FOLD) {
                for (int64_t j = nextline(v.p, f.pos, v.end); j < v.end && blank(v.p[j]); j = nextline(v.p, j, v.end)) {
                    int64_t k = j;
                    while (k < v.end && blank(v.p[k])) k++;
                    s += ' ';
                    s.append(v.p + k, static_cast<size_t>(lineend(v.p, j, v.end) - k));
                }
            }
            HTEXT t = text_new();
            if (!t) return 0;
            if (!add(t, s.data(), static_cast<int64_t>(s.size()))) {
                text_free(t);
                return 0;
            }
            text_rewind(t);
            t->modified = 0;
            return reinterpret_cast<intptr_t>(t);
        }
        case REC_HTEXT: return reinterpret_cast<intptr_t>(rec_parsehtext(s.c_str()));
        default: return 0;
    }
}

int rec_deletefield(HTEXT rec, uintptr_t key, uint32_t flags) {
    if (!rec || !text_editable(rec)) return 0;
    if (flags & REC_DELALL) {
        int64_t i;
        if (flags & REC_BODY) {
            i = rec_bodypos(rec);
            if (i < 0) return 1;
        } else {
            i = view(rec).start;
        }
        for (bool first = true;; first = false) {
            View v = view(rec);
            if (i >= v.end || isempty(v.p, i, v.end)) return 1;
            // Also in the header: a marker line after the first line is the next record.
            if (!first && ismarker(v.p, i, v.end)) return 1;
            bool priv = ((flags & REC_IDKEY) && (v.p[i] == 'X' || v.p[i] == 'x')) ||
                        ((flags & REC_MAILNAME) && i + 1 < v.end && rec_isxfield(v.p + i));
            if (!priv) {
                i = nextline(v.p, i, v.end);
                continue;
            }
            // The field's folded lines go with it, or they would fold into the field above.
            if (!delbytes(rec, i, withfolds(v, i) - i)) return 0;
        }
    }
    defaultkey(key, flags);
    Found f = findcore(rec, key, flags & ~REC_INSPOS, nullptr);
    if (!f.field) return 0;
    View v = view(rec);
    int64_t a, b;
    if (oneline(rec, flags)) {
        int64_t s = linestart(v.p, f.pos, v.start);
        a = f.pos;
        while (a > s && v.p[a - 1] != '\t') a--;
        b = fieldend(v.p, f.pos, lineend(v.p, f.pos, v.end));
        if (b < v.end && v.p[b] == '\t') b++;
    } else {
        a = f.pos;
        b = (flags & REC_FOLD) ? withfolds(v, a) : nextline(v.p, a, v.end);
    }
    return delbytes(rec, a, b - a) ? 1 : 0;
}

int rec_appendfield(HTEXT rec, uintptr_t key, const void* value, uint32_t flags) {
    if (!rec || !value) return 0;
    const char* nm = rec_fieldnameof(rec, key, flags | (tabkey(rec) ? REC_TEXTKEY : 0u));
    if (!nm || !*nm) return 0;
    std::string name = nm;
    return appendline(rec, name, lineof(value), flags);
}

int rec_copyfield(HTEXT dst, uintptr_t key, HTEXT src, uint32_t flags) {
    if (!dst || !src) return 0;
    uint32_t kf = flags & ~(REC_FORMAT | REC_INSPOS | REC_KEEP | REC_IFCHANGED | REC_EXISTING | REC_EMPTYIFNONE);
    int64_t sn = 0;
    auto* sv = reinterpret_cast<const char*>(rec_get(src, key, kf | REC_RAW, &sn));
    std::string s = sv ? std::string(sv, static_cast<size_t>(sn)) : std::string();
    if (flags & REC_IFCHANGED) {
        int64_t dn = 0;
        auto* dv = reinterpret_cast<const char*>(rec_get(dst, key, kf | REC_RAW, &dn));
        if ((sn == 0 && dn == 0) || (sv && dv && sn == dn && memcmp(sv, dv, static_cast<size_t>(sn)) == 0)) return 1;
    }
    uint32_t sf = kf | (flags & REC_KEEP) | REC_RAW;
    if (sv) return rec_set(dst, key, sf, reinterpret_cast<intptr_t>(s.c_str()));
    if (flags & REC_EMPTYIFNONE) return rec_set(dst, key, sf, reinterpret_cast<intptr_t>(""));
    rec_deletefield(dst, key, kf);
    return 1;
}

int rec_merge(HTEXT dst, HTEXT src, uint32_t flags) {
    if (!dst || !src) return 0;
    View v = view(src);
    int64_t i = v.start;
    if (flags & REC_BODY) {
        i = rec_bodypos(src);
        if (i < 0) return 1;
    }
    std::vector<std::string> names;
    for (bool first = true; i < v.end && !isempty(v.p, i, v.end); i = nextline(v.p, i, v.end), first = false) {
        if (!first && ismarker(v.p, i, v.end)) break;
        std::string line(v.p + i, static_cast<size_t>(lineend(v.p, i, v.end) - i));
        int n = rec_fieldnamelen(line.c_str());
        if (n > 0) names.push_back(line.substr(0, static_cast<size_t>(n)));
    }
    uint32_t kf = flags & ~(KINDS | REC_FORMAT);
    for (const std::string& name : names) {
        auto key = reinterpret_cast<uintptr_t>(name.c_str());
        if ((flags & REC_EXISTING) && !rec_hasfield(dst, key, kf & ~REC_EXISTING)) continue;
        if (!rec_copyfield(dst, key, src, kf & ~REC_EXISTING)) return 0;
    }
    return 1;
}

int rec_cmpfield(HTEXT rec, uintptr_t key, uint32_t keyflags, const void* s, uint32_t matchflags) {
    auto* v = reinterpret_cast<const char*>(rec_get(rec, key, (keyflags & ~REC_FORMAT) | REC_TEXT, nullptr));
    return text_fieldmatch(v ? v : "", s, matchflags);
}

int rec_deleteprivate(HTEXT rec, uint32_t flags) {
    return rec_deletefield(rec, 0,
                           (flags & REC_MAILNAME) ? REC_DELALL | REC_MAILNAME : REC_DELALL | REC_BODY | REC_IDKEY);
}

// ---- Owned texts ----

HTEXT rec_parsehtext(const char* p) {
    if (!p || strncmp(p, "htext:", 6) != 0) return nullptr;
    uint64_t x = 0;
    for (p += 6; *p >= '0' && *p <= '9'; p++) x = x * 10 + static_cast<uint64_t>(*p - '0');
    // The value may come from a file: only a live text is a handle.
    auto* h = reinterpret_cast<HTEXT>(static_cast<uintptr_t>(x));
    return x && text_islive(h) ? h : nullptr;
}

int64_t rec_sethtextraw(HTEXT t, HTEXT h) {
    if (!t) return 0;
    std::string s = "htext:" + std::to_string(reinterpret_cast<uintptr_t>(h));
    return add(t, s.data(), static_cast<int64_t>(s.size())) ? static_cast<int64_t>(s.size()) : 0;
}

int rec_ownhtext(HTEXT rec, HTEXT t) {
    if (!rec || !t) return 0;
    if (!rec->ownedtexts) {
        HTEXT l = text_new();
        if (!l) return 0;
        text_setrecsize(l, 8);
        rec->ownedtexts = l;
    }
    HTEXT l = rec->ownedtexts;
    text_gotoend(l);
    if (!add(l, reinterpret_cast<const char*>(&t), 8)) return 0;
    text_addref(t);
    return 1;
}

int rec_unownhtext(HTEXT rec, HTEXT t) {
    if (!rec || !t || !rec->ownedtexts) return 0;
    HTEXT l = rec->ownedtexts;
    const char* p = text_cstr(l);
    int64_t n = text_len(l) / 8;
    for (int64_t i = 0; i < n; i++) {
        HTEXT h;
        memcpy(&h, p + i * 8, sizeof h);
        if (h != t) continue;
        if (!delbytes(l, i * 8, 8)) return 0;
        text_free(t);
        return 1;
    }
    return 0;
}

// ---- Header housekeeping ----

int rec_unfold(HTEXT rec) {
    if (!rec || !text_editable(rec)) return 0;
    View v = view(rec);
    int64_t c = text_getcur(rec);
    int64_t a = linestart(v.p, c, v.start), e = a;
    while (e < v.end && !isempty(v.p, e, v.end)) e = nextline(v.p, e, v.end);
    std::string out;
    for (int64_t i = a; i < e; i = nextline(v.p, i, v.end)) {
        int64_t le = lineend(v.p, i, v.end), nl = nextline(v.p, i, v.end);
        int64_t s = i;
        if (i > a && blank(v.p[i])) {
            while (s + 1 < le && blank(v.p[s + 1])) s++;
            // Joined: the line break before it goes.
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        }
        out.append(v.p + s, static_cast<size_t>(le - s));
        out.append(v.p + le, static_cast<size_t>(nl - le));
    }
    for (char& ch : out)
        if (ch == '\t') ch = ' ';
    if (out.size() != static_cast<size_t>(e - a) || out.compare(0, out.size(), v.p + a, out.size()) != 0) {
        if (!delbytes(rec, a, e - a) || !add(rec, out.data(), static_cast<int64_t>(out.size()))) return 0;
    }
    text_setcur(rec, c);
    return 1;
}

int rec_stampmodified(HTEXT rec) {
    if (!rec) return 0;
    uint32_t now = time_nowpacked();
    auto ref = static_cast<uint32_t>(rec_gethdrint(rec, REC_HDR_REFERENCE));
    uint32_t stamp = now;
    if (now < ref) {
        SYSTEMTIME st;
        FILETIME ft, minute;
        time_unpack(&st, ref);
        SystemTimeToFileTime(&st, &ft);
        time_add(&ft, time_minutes(&minute, 1));
        FileTimeToSystemTime(&ft, &st);
        stamp = time_pack(&st);
    }
    return rec_sethdrint(rec, REC_HDR_MODIFIED, static_cast<int32_t>(stamp));
}

namespace {

// The charset parameter of the content type; the internal code's name.
void setcharset(HTEXT rec) {
    HTEXT params = rec_gethdrparams(rec, REC_HDR_CTYPE);
    if (!params) return;
    rec_setrawbyname(params, "charset:", "Divor-ERAra");
    rec_sethdrparams(rec, REC_HDR_CTYPE, params);
    text_free(params);
}

}  // namespace

int rec_initnew(HTEXT t) {
    if (!t || !text_editable(t)) return 0;
    int64_t n = text_len(t);
    if (n > 0 && !delbytes(t, 0, n)) return 0;
    text_setcur(t, 0);
    if (!addnl(t)) return 0;
    text_setcur(t, 0);
    RECID id;
    rec_setmsgid(t, nullptr, rec_idnew(&id));
    rec_setdate(t);
    rec_sethdrint(t, REC_HDR_CREATED, static_cast<int32_t>(time_nowpacked()));
    rec_sethdrint(t, REC_HDR_MODIFIED, 0);
    rec_sethdrint(t, REC_HDR_REFERENCE, 0);
    rec_sethdrtext(t, REC_HDR_SUBJECT, "");
    rec_sethdrtext(t, REC_HDR_CTYPE, "text/plain");
    setcharset(t);
    t->textheader = 1;
    text_gotoend(t);
    return 1;
}

HTEXT rec_new() {
    HTEXT t = text_new();
    if (t && !rec_initnew(t)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

// ---- Accessors ----

namespace {

constexpr uint32_t BYID = REC_IDKEY | REC_BODY;  // 0x500
constexpr uint32_t BYHDR = REC_MAILNAME;         // 0x200

inline uintptr_t K(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline intptr_t V(const void* p) { return reinterpret_cast<intptr_t>(p); }
inline uint32_t key64flags(int64_t key) {
    return (key >= 0 && key <= static_cast<int64_t>(UINT32_MAX)) ? BYID : (REC_ID64 | REC_BODY);
}

int setformatted(HTEXT rec, uintptr_t key, uint32_t flags, const char* format, va_list ap) {
    HTEXT f = text_vformatf(format, ap);
    if (!f) return 0;
    std::string s = text_cstr(f);
    text_free(f);
    return rec_set(rec, key, flags | REC_RAW, V(s.c_str()));
}

}  // namespace

int rec_setraw(HTEXT rec, uint32_t id, const void* value) { return rec_set(rec, id, BYID | REC_RAW, V(value)); }
int rec_setrawbyname(HTEXT rec, const char* name, const void* value) {
    return rec_set(rec, K(name), REC_RAW, V(value));
}
int rec_sethdrraw(HTEXT rec, uint32_t hdr, const void* value) { return rec_set(rec, hdr, BYHDR | REC_RAW, V(value)); }
int rec_settext(HTEXT rec, uint32_t id, const void* value) { return rec_set(rec, id, BYID | REC_TEXT, V(value)); }
int rec_settextbyname(HTEXT rec, const char* name, const void* value) {
    return rec_set(rec, K(name), REC_TEXT, V(value));
}
int rec_sethdrtext(HTEXT rec, uint32_t hdr, const void* value) { return rec_set(rec, hdr, BYHDR | REC_TEXT, V(value)); }
int rec_setint(HTEXT rec, uint32_t id, int32_t value) { return rec_set(rec, id, BYID | REC_INT, value); }
int rec_setintbyname(HTEXT rec, const char* name, int32_t value) { return rec_set(rec, K(name), REC_INT, value); }
int rec_sethdrint(HTEXT rec, uint32_t hdr, int32_t value) { return rec_set(rec, hdr, BYHDR | REC_INT, value); }
int rec_setfix10(HTEXT rec, uint32_t id, int32_t value) { return rec_set(rec, id, BYID | REC_FIX10, value); }
int rec_setfix100(HTEXT rec, uint32_t id, int32_t value) { return rec_set(rec, id, BYID | REC_FIX100, value); }
int rec_setidval(HTEXT rec, uint32_t id, uint32_t value) { return rec_set(rec, id, BYID | REC_IDNAME, value); }
int rec_setrecid(HTEXT rec, uint32_t id, const RECID* value) { return rec_set(rec, id, BYID | REC_RECID, V(value)); }
int rec_setmsgid(HTEXT rec, const char* name, const RECID* value) { return rec_set(rec, K(name), REC_RECID, V(value)); }
int rec_setptr(HTEXT rec, uint32_t id, const void* value) { return rec_set(rec, id, BYID | REC_LP, V(value)); }
int rec_sethdrptr(HTEXT rec, uint32_t hdr, const void* value) { return rec_set(rec, hdr, BYHDR | REC_LP, V(value)); }

int rec_setf(HTEXT rec, uint32_t id, const char* format, ...) {
    if (!format) return 0;
    va_list ap;
    va_start(ap, format);
    int r = setformatted(rec, id, BYID, format, ap);
    va_end(ap);
    return r;
}

int rec_setfbyname(HTEXT rec, const char* name, const char* format, ...) {
    if (!format) return 0;
    va_list ap;
    va_start(ap, format);
    int r = setformatted(rec, K(name), 0, format, ap);
    va_end(ap);
    return r;
}

int rec_sethdrf(HTEXT rec, uint32_t hdr, const char* format, ...) {
    if (!format) return 0;
    va_list ap;
    va_start(ap, format);
    int r = setformatted(rec, hdr, BYHDR, format, ap);
    va_end(ap);
    return r;
}

int rec_sethtext(HTEXT rec, uint32_t id, HTEXT value) { return rec_set(rec, id, BYID | REC_HTEXT, V(value)); }
int rec_sethtextbyname(HTEXT rec, const char* name, HTEXT value) { return rec_set(rec, K(name), REC_HTEXT, V(value)); }
int rec_setrawnew(HTEXT rec, uint32_t id, const void* value) {
    return rec_set(rec, id, BYID | REC_KEEP | REC_RAW, V(value));
}
int rec_settextnew(HTEXT rec, uint32_t id, const void* value) {
    return rec_set(rec, id, BYID | REC_KEEP | REC_TEXT, V(value));
}
int rec_setintnew(HTEXT rec, uint32_t id, int32_t value) { return rec_set(rec, id, BYID | REC_KEEP | REC_INT, value); }
int rec_setint64key(HTEXT rec, int64_t key, int32_t value) {
    return rec_set(rec, static_cast<uintptr_t>(key), key64flags(key) | REC_INT, value);
}
int rec_settext64key(HTEXT rec, int64_t key, const void* value) {
    return rec_set(rec, static_cast<uintptr_t>(key), key64flags(key) | REC_TEXT, V(value));
}

int rec_setwstr(HTEXT rec, uint32_t id, const uint16_t* value) {
    if (!value || !*value) return rec_delete(rec, id);
    int64_t n = code_wtomb(value, -1, nullptr, 0);
    if (n <= 0) return 0;
    std::string s(static_cast<size_t>(n), '\0');
    if (code_wtomb(value, -1, s.data(), n) <= 0) return 0;
    return rec_setraw(rec, id, s.c_str());
}

int rec_setbytes(HTEXT rec, uint32_t id, const void* p, int64_t n) {
    if (!p || n <= 0) return rec_delete(rec, id);
    std::string s(static_cast<const char*>(p), static_cast<size_t>(n));
    return rec_setraw(rec, id, s.c_str());
}

int rec_sethex(HTEXT rec, uint32_t id, const void* p, int64_t n) {
    if (!p || n <= 0) return rec_delete(rec, id);
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int64_t i = 0; i < n; i++) {
        unsigned char b = static_cast<const unsigned char*>(p)[i];
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return rec_settext(rec, id, s.c_str());
}

const char* rec_getraw(HTEXT rec, uint32_t id, int64_t* len) {
    return reinterpret_cast<const char*>(rec_get(rec, id, BYID | REC_RAW, len));
}
const char* rec_getrawbyname(HTEXT rec, const char* name, int64_t* len) {
    return reinterpret_cast<const char*>(rec_get(rec, K(name), REC_RAW, len));
}
const char* rec_gettext(HTEXT rec, uint32_t id) {
    return reinterpret_cast<const char*>(rec_get(rec, id, BYID | REC_TEXT, nullptr));
}
const char* rec_gettextbyname(HTEXT rec, const char* name) {
    return reinterpret_cast<const char*>(rec_get(rec, K(name), REC_TEXT, nullptr));
}
const char* rec_gethdrtext(HTEXT rec, uint32_t hdr) {
    return reinterpret_cast<const char*>(rec_get(rec, hdr, BYHDR | REC_TEXT, nullptr));
}
char* rec_getdup(HTEXT rec, uint32_t id) { return reinterpret_cast<char*>(rec_get(rec, id, BYID | REC_DUP, nullptr)); }
std::string rec_getstring(HTEXT rec, uint32_t id) {
    char* p = rec_getdup(rec, id);
    std::string s = p ? p : "";
    mem_free(p);
    return s;
}
char* rec_getdupbyname(HTEXT rec, const char* name) {
    return reinterpret_cast<char*>(rec_get(rec, K(name), REC_DUP, nullptr));
}
char* rec_gethdrdup(HTEXT rec, uint32_t hdr) {
    return reinterpret_cast<char*>(rec_get(rec, hdr, BYHDR | REC_DUP, nullptr));
}
uint16_t* rec_getwstr(HTEXT rec, uint32_t id) {
    return reinterpret_cast<uint16_t*>(rec_get(rec, id, BYID | REC_WSTR, nullptr));
}
int32_t rec_getint(HTEXT rec, uint32_t id) { return static_cast<int32_t>(rec_get(rec, id, BYID | REC_INT, nullptr)); }
int32_t rec_getintbyname(HTEXT rec, const char* name) {
    return static_cast<int32_t>(rec_get(rec, K(name), REC_INT, nullptr));
}
int32_t rec_gethdrint(HTEXT rec, uint32_t hdr) {
    return static_cast<int32_t>(rec_get(rec, hdr, BYHDR | REC_INT, nullptr));
}
int32_t rec_getfix10(HTEXT rec, uint32_t id) {
    return static_cast<int32_t>(rec_get(rec, id, BYID | REC_FIX10, nullptr));
}
int32_t rec_getfix100(HTEXT rec, uint32_t id) {
    return static_cast<int32_t>(rec_get(rec, id, BYID | REC_FIX100, nullptr));
}
uint32_t rec_getidval(HTEXT rec, uint32_t id) {
    return static_cast<uint32_t>(rec_get(rec, id, BYID | REC_IDNAME, nullptr));
}
RECID* rec_getrecid(HTEXT rec, uint32_t id, RECID* out) {
    return reinterpret_cast<RECID*>(rec_get(rec, id, BYID | REC_RECID, out));
}
RECID* rec_getmsgid(HTEXT rec, const char* name, RECID* out) {
    return reinterpret_cast<RECID*>(rec_get(rec, K(name), REC_RECID, out));
}
void* rec_getptr(HTEXT rec, uint32_t id) { return reinterpret_cast<void*>(rec_get(rec, id, BYID | REC_LP, nullptr)); }
void* rec_gethdrptr(HTEXT rec, uint32_t hdr) {
    return reinterpret_cast<void*>(rec_get(rec, hdr, BYHDR | REC_LP, nullptr));
}
HTEXT rec_getnewtext(HTEXT rec, uint32_t id) {
    return reinterpret_cast<HTEXT>(rec_get(rec, id, BYID | REC_NEWTEXT, nullptr));
}
HTEXT rec_getnewtextbyname(HTEXT rec, const char* name) {
    return reinterpret_cast<HTEXT>(rec_get(rec, K(name), REC_NEWTEXT, nullptr));
}
HTEXT rec_getnewtextbyname2(HTEXT rec, const char* name) { return rec_getnewtextbyname(rec, name); }
HTEXT rec_gethtext(HTEXT rec, uint32_t id) {
    return reinterpret_cast<HTEXT>(rec_get(rec, id, BYID | REC_HTEXT, nullptr));
}
int32_t rec_getint64key(HTEXT rec, int64_t key) {
    return static_cast<int32_t>(rec_get(rec, static_cast<uintptr_t>(key), key64flags(key) | REC_INT, nullptr));
}
const char* rec_gettext64key(HTEXT rec, int64_t key) {
    return reinterpret_cast<const char*>(
        rec_get(rec, static_cast<uintptr_t>(key), key64flags(key) | REC_TEXT, nullptr));
}

int64_t rec_gethex(HTEXT rec, uint32_t id, void* buf, int64_t size) {
    if (!buf || size <= 0) return 0;
    memset(buf, 0, static_cast<size_t>(size));
    const char* p = rec_gettext(rec, id);
    if (!p) return 0;
    auto hexval = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    int64_t n = 0;
    for (; n < size; n++, p += 2) {
        int h = hexval(p[0]);
        int l = h < 0 ? -1 : hexval(p[1]);
        if (l < 0) break;
        static_cast<unsigned char*>(buf)[n] = static_cast<unsigned char>(h * 16 + l);
    }
    return n;
}

int32_t rec_getintdef(HTEXT rec, uint32_t id, int32_t def) {
    int64_t n = 0;
    const char* p = rec_getraw(rec, id, &n);
    if (!p) {
        rec_setint(rec, id, def);
        return def;
    }
    return static_cast<int32_t>(str_atoi(std::string(p, static_cast<size_t>(n)).c_str()));
}

const char* rec_gettextdef(HTEXT rec, uint32_t id, const char* def) {
    int64_t n = 0;
    const char* p = rec_getraw(rec, id, &n);
    if (p) return p;
    rec_settext(rec, id, def);
    return def;
}

int rec_ispercent(HTEXT rec, uint32_t id) {
    const char* p = rec_gettext(rec, id);
    if (!p) return 0;
    while (*p >= '0' && *p <= '9') p++;
    if (*p != '%') return 0;
    p++;
    return (*p == 0 || *p == '\t' || *p == '\r' || *p == '\n') ? 1 : 0;
}

int rec_has(HTEXT rec, uint32_t id) { return rec_hasfield(rec, id, BYID); }
int rec_delete(HTEXT rec, uint32_t id) { return rec_deletefield(rec, id, BYID); }
int rec_copy(HTEXT dst, uint32_t id, HTEXT src) { return rec_copyfield(dst, id, src, BYID); }
int rec_hasbyname(HTEXT rec, const char* name) { return rec_hasfield(rec, K(name), 0); }
int rec_deletebyname(HTEXT rec, const char* name) { return rec_deletefield(rec, K(name), 0); }
int rec_hashdr(HTEXT rec, uint32_t hdr) { return rec_hasfield(rec, hdr, BYHDR); }
int rec_deletehdr(HTEXT rec, uint32_t hdr) { return rec_deletefield(rec, hdr, BYHDR); }
int rec_copyhdr(HTEXT dst, uint32_t hdr, HTEXT src) { return rec_copyfield(dst, hdr, src, BYHDR); }
int rec_cmphdr(HTEXT rec, uint32_t hdr, const void* s, uint32_t matchflags) {
    return rec_cmpfield(rec, hdr, BYHDR, s, matchflags);
}
int rec_mergebody(HTEXT dst, HTEXT src, uint32_t flags) { return rec_merge(dst, src, flags | REC_BODY); }
