#include "text/strfield.h"

#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/str.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

// A line held as [p, end): a string's first line, or a text's current line without its
// line break. Every scan below stays inside it, so nothing reads beyond a text's line.
struct Line {
    const char* p = nullptr;
    const char* end = nullptr;
};

bool is_fieldend(char c) { return c == '\t' || c == '\r' || c == '\n' || c == 0; }

// One whole character, reading nothing at or past end (a text's line may end where its
// buffer does). A double-byte or three-byte character is one step; the longer
// sequences are made of these, and no field end lies inside any of them.
const char* step(const char* q, const char* end) {
    auto b = [q](int i) { return static_cast<unsigned char>(q[i]); };
    uint32_t c = chr_class[b(0)];
    if ((c & CHR_SJISLEAD) && end - q >= 2 && (chr_class[b(1)] & CHR_SJISTRAIL)) return q + 2;
    if ((c & CHR_EXLEAD) && end - q >= 3 && b(1) >= 0x40 && b(2) >= 0x40) return q + 3;
    return q + 1;
}

const char* fend(const char* q, const char* end) {
    while (q < end && !is_fieldend(*q)) q = step(q, end);
    return q;
}

Line string_line(const char* s) {
    Line l;
    if (!s) return l;
    l.p = s;
    const char* q = s;
    // No byte of a longer character is a NUL, CR or LF.
    while (*q && *q != '\r' && *q != '\n') q += chr_seqlen(q, 0);
    l.end = q;
    return l;
}

Line line_of(const void* x) {
    if (!x || !text_ishandle(x)) return string_line(static_cast<const char*>(x));
    Line l;
    int64_t len = 0;
    l.p = text_line(x, &len);
    if (l.p) l.end = l.p + len;
    return l;
}

// Field n of the line as [*fs, *fe); false when the line has fewer fields.
bool field_n(const Line& l, int n, const char** fs, const char** fe) {
    if (!l.p || n <= 0) return false;
    const char* q = l.p;
    for (int i = 1; i < n; i++) {
        const char* e = fend(q, l.end);
        if (e >= l.end || *e != '\t') return false;
        q = e + 1;
    }
    *fs = q;
    *fe = fend(q, l.end);
    return true;
}

// Number of the field holding q, or 0 when q lies outside [l.p, l.end].
int field_index(const Line& l, const char* q) {
    if (!l.p || q < l.p || q > l.end) return 0;
    int n = 1;
    for (const char* r = l.p; r < q; r = step(r, l.end)) {
        if (*r == '\t') n++;
        else if (is_fieldend(*r)) return 0;
    }
    return n;
}

// The packed identifier of the word at q, read no further than end.
uint32_t pack_at(const char* q, const char* end) {
    char buf[16];
    size_t n = static_cast<size_t>(end - q) < 15 ? static_cast<size_t>(end - q) : 15;
    memcpy(buf, q, n);
    buf[n] = 0;
    return id_pack(buf);
}

const char* pass_ident(const char* q, const char* end) {
    while (q < end && (chr_class[static_cast<unsigned char>(*q)] & CHR_IDENT)) q++;
    return q;
}

bool has_colon(const char* q, const char* e) {
    for (; q < e; q = step(q, e))
        if (*q == ':') return true;
    return false;
}

// The value of NAME:value in the fields from fs on (field and plain layouts).
const char* tag_in_fields(const Line& l, const char* fs, uint32_t id) {
    for (;;) {
        const char* fe = fend(fs, l.end);
        if (pack_at(fs, fe) == id) {
            const char* q = pass_ident(fs, fe);
            if (q < fe && *q == ':') {
                q++;
                if (q < fe && *q == ' ') q++;
                return q;
            }
        }
        if (fe >= l.end || *fe != '\t') return nullptr;
        fs = fe + 1;
    }
}

const char* tagfield(const Line& l, uint32_t id, int flags) {
    if (!l.p) return nullptr;
    if (flags & STRF_WORDS) {
        const char* end = fend(l.p, l.end);
        if (id == 0) return end;
        const char* q = l.p;
        while (q < end && *q == '.') q++;
        while (q < end) {
            if (*q == ' ') {
                q++;
                continue;
            }
            if (!(chr_class[static_cast<unsigned char>(*q)] & CHR_ALPHA)) return nullptr;
            uint32_t w = pack_at(q, end);
            q = pass_ident(q, end);
            if (q < end && *q == ':') {
                q++;
                while (q < end && *q == ' ') q++;
                if (w == id) return q;
            }
            while (q < end && *q != ' ') q = step(q, end);
            if (q < end) q++;
        }
        return nullptr;
    }
    const char *fs, *fe;
    if (flags & STRF_FIELDS) {
        if (id == 0 || !field_n(l, (flags & STRF_FROM4) ? 4 : 6, &fs, &fe)) return nullptr;
        return tag_in_fields(l, fs, id);
    }
    if (id != 0) return tag_in_fields(l, l.p, id);
    for (fs = l.p;; fs = fe + 1) {
        fe = fend(fs, l.end);
        if (!has_colon(fs, fe)) return fs;
        if (fe >= l.end || *fe != '\t') return nullptr;
    }
}

int layout_of(const void* x) {
    if (!x || !text_ishandle(x)) return STRF_PLAIN;
    switch (static_cast<HTEXT>(const_cast<void*>(x))->dockind) {
        case 'f': return STRF_WORDS;
        case 'g': return STRF_FIELDS;
        default: return STRF_PLAIN;
    }
}

// The tag's value up to its field's end, as a terminated copy for the number readers.
bool tag_copy(const void* x, uint32_t id, std::string* out) {
    Line l = line_of(x);
    const char* v = tagfield(l, id, layout_of(x));
    if (!v) return false;
    out->assign(v, static_cast<size_t>(fend(v, l.end) - v));
    return true;
}

// A text's current line with the logical position of its first byte. A text without a
// buffer is one empty line at 0.
struct TextLine {
    Line l;
    int64_t log = 0;
};

bool text_curline_of(HTEXT t, TextLine* tl) {
    if (!t || !text_ishandle(t)) return false;
    int64_t len = 0;
    const char* p = text_line(t, &len);
    if (!p) {
        tl->l.p = tl->l.end = "";
        tl->log = 0;
        return true;
    }
    tl->l.p = p;
    tl->l.end = p + len;
    tl->log = text_logpos(t, p - t->buf);
    return tl->log >= 0;
}

int64_t logof(const TextLine& tl, const char* q) { return tl.log + (q - tl.l.p); }

// The first field of a text or string, copied before the text it goes into changes
// (the two may be one text).
std::string value_field(const void* s) {
    if (!s) return std::string();
    if (text_ishandle(s)) {
        int64_t len = 0;
        const char* p = text_fieldptr(s, &len);
        return p && len > 0 ? std::string(p, static_cast<size_t>(len)) : std::string();
    }
    const char* p = static_cast<const char*>(s);
    return std::string(p, static_cast<size_t>(str_fieldend(p) - p));
}

bool add_bytes(HTEXT t, const std::string& v) {
    return v.empty() || text_addbytes(t, v.data(), static_cast<int64_t>(v.size())) == static_cast<int64_t>(v.size());
}

// Logical position of the next occurrence of the character pat[0, n) at or after pos
// inside the visible range, at character starts; -1 when none.
int64_t find_chr(HTEXT t, int64_t pos, const char* pat, int n) {
    int64_t end = text_rangeend(t);
    while (pos < end) {
        uint64_t phys = static_cast<uint64_t>(text_physpos(t, pos));
        // A character never spans the gap: each piece is scanned on its own.
        uint64_t piece = phys < t->gapstart ? t->gapstart : t->buffsize;
        const char* q = t->buf + phys;
        uint64_t room = piece - phys;
        if (room >= static_cast<uint64_t>(n) && memcmp(q, pat, static_cast<size_t>(n)) == 0) return pos;
        pos += step(q, q + room) - q;
    }
    return -1;
}

// Length of the line break at a logical position: 2 for CR LF, 1 for LF, else 0.
int nl_at(HTEXT t, int64_t pos) {
    int64_t end = text_rangeend(t);
    if (pos >= end) return 0;
    char c = t->buf[text_physpos(t, pos)];
    if (c == '\n') return 1;
    if (c == '\r' && pos + 1 < end && t->buf[text_physpos(t, pos + 1)] == '\n') return 2;
    return 0;
}

}  // namespace

// ---- Words and field ends ----

const char* str_skipblanks(const char* s) {
    if (!s) return nullptr;
    while (*s == ' ' || *s == '\t') s++;
    return s;
}

int64_t str_wordlen(const char* s) {
    if (!s) return 0;
    const char* q = s;
    while (*q && !(chr_class[static_cast<unsigned char>(*q)] & CHR_BLANK)) q += chr_seqlen(q, 0);
    return q - s;
}

const char* str_nextword(const char* s) {
    if (!s) return nullptr;
    return str_skipblanks(s + str_wordlen(s));
}

const char* str_fieldend(const char* p) {
    if (!p) return nullptr;
    while (!is_fieldend(*p)) p += chr_seqlen(p, 0);
    return p;
}

int64_t str_fieldlen(const void* x) {
    if (!x) return 0;
    if (!text_ishandle(x)) {
        const char* s = static_cast<const char*>(x);
        return str_fieldend(s) - s;
    }
    auto* t = static_cast<HTEXT>(const_cast<void*>(x));
    Line l = line_of(t);
    if (!l.p) return 0;
    const char* cur = t->buf + t->cur;
    if (cur < l.p || cur > l.end) return 0;
    return fend(cur, l.end) - cur;
}

int64_t str_fieldlenword(const void* x) {
    if (!x) return 0;
    const char* p;
    int64_t len;
    if (text_ishandle(x)) {
        p = text_fieldptr(x, &len);
        if (!p) return 0;
    } else {
        p = static_cast<const char*>(x);
        len = str_fieldlen(p);
    }
    const char* e = p + len;
    const char* q = p;
    while (q < e && *q != ' ') q = step(q, e);
    return q - p;
}

// ---- Reading fields ----

const char* str_field(const void* x, int n) {
    const char *fs, *fe;
    return field_n(line_of(x), n, &fs, &fe) ? fs : nullptr;
}

const char* str_textfield(HTEXT t, int n) { return str_field(t, n); }

char* str_fielddup(const void* x, int n) {
    const char *fs, *fe;
    if (!field_n(line_of(x), n, &fs, &fe)) return nullptr;
    return str_dupn(fs, static_cast<size_t>(fe - fs));
}

int str_fieldindex(const char* line, const char* p) {
    if (!line || !p || p < line) return 0;
    // The line's own end bounds the walk; p itself may be that end.
    return field_index(string_line(line), p);
}

const char* str_fieldorlabel(const void* x, uint32_t sel) {
    return sel < STRF_SELMIN ? str_field(x, static_cast<int>(sel)) : str_tagvalue(x, sel);
}

// ---- Tagged words ----

const char* str_tagfield(const char* line, uint32_t id, int flags) { return tagfield(string_line(line), id, flags); }

const char* str_tagvalue(const void* x, uint32_t id) {
    if (!x) return nullptr;
    return tagfield(line_of(x), id, layout_of(x));
}

int64_t str_tagint(const void* x, uint32_t id) {
    std::string v;
    return tag_copy(x, id, &v) ? str_atoi(v.c_str()) : 0;
}

uint32_t str_tagid(const void* x, uint32_t id) {
    std::string v;
    return tag_copy(x, id, &v) ? id_pack(v.c_str()) : 0;
}

int64_t str_tagb36(const void* x, uint32_t id) {
    std::string v;
    return tag_copy(x, id, &v) ? str_atol36(v.c_str()) : 0;
}

// ---- Changing the fields of a text's current line ----

int str_gotofield(HTEXT t, int n) {
    TextLine tl;
    const char *fs, *fe;
    if (!text_curline_of(t, &tl) || !field_n(tl.l, n, &fs, &fe)) return 0;
    return text_setcur(t, logof(tl, fs));
}

int str_skipfield(HTEXT t) {
    TextLine tl;
    if (!text_curline_of(t, &tl)) return 0;
    int64_t off = text_getcur(t) - tl.log;
    if (off < 0 || off > tl.l.end - tl.l.p) return 0;
    return text_setcur(t, logof(tl, fend(tl.l.p + off, tl.l.end)));
}

int str_gotofieldend(HTEXT t, int n) {
    TextLine tl;
    const char *fs, *fe;
    if (!text_curline_of(t, &tl) || !field_n(tl.l, n, &fs, &fe)) return 0;
    return text_setcur(t, logof(tl, fe));
}

int64_t str_deletefield(HTEXT t, int n) {
    TextLine tl;
    const char *fs, *fe;
    if (!text_curline_of(t, &tl) || !field_n(tl.l, n, &fs, &fe)) return 0;
    if (fe < tl.l.end && *fe == '\t') fe++;
    if (fe == fs || !text_setcur(t, logof(tl, fs))) return 0;
    return text_delete(t, fe - fs);
}

int str_clearfield(HTEXT t, int n) {
    TextLine tl;
    const char *fs, *fe;
    if (!text_curline_of(t, &tl) || !field_n(tl.l, n, &fs, &fe)) return 0;
    if (!text_setcur(t, logof(tl, fs))) return 0;
    return fe == fs || text_delete(t, fe - fs) == fe - fs ? 1 : 0;
}

int64_t str_cutfields(HTEXT t, int n) {
    TextLine tl;
    const char *fs, *fe;
    if (!text_curline_of(t, &tl) || !field_n(tl.l, n, &fs, &fe)) return 0;
    if (n > 1) fs--;  // the TAB before field n
    if (!text_setcur(t, logof(tl, fs)) || tl.l.end == fs) return 0;
    return text_delete(t, tl.l.end - fs);
}

int str_setfield(HTEXT t, int n, const void* s) {
    TextLine tl;
    if (n <= 0 || !text_curline_of(t, &tl)) return 0;
    std::string v = value_field(s);
    const char *fs, *fe;
    if (field_n(tl.l, n, &fs, &fe)) {
        if (!str_clearfield(t, n)) return 0;
    } else {
        int have = field_index(tl.l, tl.l.end);
        if (!text_setcur(t, tl.log + (tl.l.end - tl.l.p))) return 0;
        if (!add_bytes(t, std::string(static_cast<size_t>(n - have), '\t'))) return 0;
    }
    return add_bytes(t, v) ? 1 : 0;
}

int str_setfieldint(HTEXT t, int n, int32_t value) {
    char buf[16];
    return str_setfield(t, n, str_itoa(value, buf, 10));
}

HTEXT str_replacetext(HTEXT t, const void* s) {
    TextLine tl;
    if (!text_curline_of(t, &tl)) return nullptr;
    const char* cur = tl.l.p + (text_getcur(t) - tl.log);
    int n = field_index(tl.l, cur);
    const char *fs, *fe;
    if (n == 0 || !field_n(tl.l, n, &fs, &fe)) return nullptr;
    std::string v = value_field(s);
    if (!text_setcur(t, logof(tl, fs))) return nullptr;
    if (fe > fs && text_delete(t, fe - fs) != fe - fs) return nullptr;
    if (!v.empty() && text_insbytes(t, v.data(), static_cast<int64_t>(v.size())) != static_cast<int64_t>(v.size()))
        return nullptr;
    return t;
}

// ---- Splitting and joining whole texts ----

void str_splitlines(HTEXT t, const char* sep) {
    if (!t || !text_ishandle(t) || !sep || !*sep || !t->buf) return;
    int n = chr_seqlen(sep, 0);
    if (static_cast<size_t>(n) > strlen(sep)) n = static_cast<int>(strlen(sep));
    text_rewind(t);
    for (int64_t pos = text_getcur(t); (pos = find_chr(t, pos, sep, n)) >= 0; pos = text_getcur(t)) {
        text_setcur(t, pos);
        // A text that refuses the edit would find the same separator for ever.
        if (text_delete(t, n) != n || text_addnl(t) <= 0) return;
    }
    text_gotoend(t);
    if (text_rangeend(t) > text_rangestart(t)) text_addnl(t);
}

void str_splitsemi(HTEXT t) { str_splitlines(t, ";"); }

void str_splitcomma(HTEXT t) { str_splitlines(t, ","); }

void str_joinsemi(HTEXT t) {
    if (!t || !text_ishandle(t) || !t->buf) return;
    text_rewind(t);
    for (int64_t pos = text_getcur(t);;) {
        int64_t lf = find_chr(t, pos, "\n", 1);
        if (lf < 0) return;
        int64_t eol = lf > pos && t->buf[text_physpos(t, lf - 1)] == '\r' ? lf - 1 : lf;
        text_setcur(t, eol);
        for (int k; (k = nl_at(t, eol)) > 0;)
            if (text_delete(t, k) != k) return;
        if (eol >= text_rangeend(t)) return;
        if (text_addbytes(t, ";", 1) != 1) return;
        pos = eol + 1;
    }
}

std::string str_fieldstr(const std::string& line, int n) {
    const char* p = str_field(line.c_str(), n);
    return p ? std::string(p, size_t(str_fieldend(p) - p)) : std::string();
}
