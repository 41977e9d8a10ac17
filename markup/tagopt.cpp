#include "markup/tagopt.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/codeb64.h"
#include "text/textdecode.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "markup/tagbytes.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

using namespace tagb;

// ---- Searches within a line ----

const char* tag_find_inline(const char* p, const char* s) {
    if (!p || !s || !*s) return nullptr;
    for (; !eol(p); p += step(p))
        if (starts(p, s)) return p;
    return nullptr;
}

const char* tag_find_byte(const char* p, int byte) {
    if (!p) return nullptr;
    for (; !eol(p); p += step(p))
        if (ub(p) == static_cast<unsigned>(byte & 0xFF) && step(p) == 1) return p;
    return nullptr;
}

const char* tag_find_str(const char* p, int64_t len, const char* s) {
    if (!p || !s || !*s || len <= 0) return nullptr;
    size_t n = strlen(s);
    for (const char* q = p; q + n <= p + len; q += step(q))
        if (memcmp(q, s, n) == 0) return q;
    return nullptr;
}

// ---- Reading ----

namespace {

bool blank(const char* p) { return *p == ' ' || *p == '\t'; }

// The end of the word at p: the next blank or line end, by whole characters, cut at end.
const char* word_end(const char* p, const char* end) {
    const char* q = p;
    while ((!end || q < end) && !blank(q) && !eol(q)) q += step(q);
    return end && q > end ? end : q;
}

// An escaped value decoded; the value ends at its first line break, so it stays one field.
std::string decoded(const char* p, int64_t n) {
    HTEXT w = text_new();
    if (!w) return {};
    text_addbytes(w, p, n);
    code_hexescdecode(w);
    std::string s(text_cstr(w), static_cast<size_t>(text_len(w)));
    text_free(w);
    size_t cut = s.find_first_of(std::string("\r\n\0", 3));
    if (cut != std::string::npos) s.resize(cut);
    return s;
}

// One option word [w, we), "-" first, into the record.
void read_option(const char* w, const char* we, HTEXT rec) {
    const char* q = w + 1;
    uint32_t id = packn(q, we - q);
    if (!id) return;
    while (q < we && alnum(q)) q++;
    bool esc = false;
    if (we - q >= 3 && q[0] == '.' && (q[1] | 0x20) == 'e' && (q[2] | 0x20) == 's') {
        esc = true;
        q += 3;
    }
    if (!rec) return;
    if (q >= we || *q != '(') {
        rec_setint(rec, id, 0);
        return;
    }
    q++;
    if (q < we && *q == '"') {
        q++;
        const char* ve = find_in(q, we, '"');
        if (!ve) ve = find_in(q, we, ')');
        if (!ve) ve = we;
        if (esc) rec_setraw(rec, id, decoded(q, ve - q).c_str());
        else rec_setf(rec, id, "%ns", q, static_cast<int>(ve - q));
    } else if (q < we && (digit(q) || (*q == '-' && q + 1 < we && digit(q + 1)))) {
        // Long digit strings saturate rather than wrap.
        bool neg = *q == '-';
        int64_t v = 0;
        for (const char* d = q + (neg ? 1 : 0); d < we && digit(d); d++) v = std::min<int64_t>(v * 10 + (*d - '0'), INT64_C(1) << 32);
        if (neg) v = -v;
        rec_setint(rec, id, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    } else if (q < we && *q == '-') {
        // A lone "-" is no number: it reads back as written.
        const char* ve = find_in(q, we, ')');
        if (!ve) ve = we;
        rec_setf(rec, id, "%ns", q, static_cast<int>(ve - q));
    } else {
        rec_setidval(rec, id, packn(q, we - q));
    }
}

}  // namespace

const char* tag_options_parse(const char* p, const char* end, HTEXT rec, int64_t* len) {
    if (!p) return nullptr;
    for (;;) {
        while ((!end || p < end) && blank(p)) p++;
        const char* we = word_end(p, end);
        if (we == p) return nullptr;
        if (*p != '-') {
            const char* be = end ? end : we;
            if (rec) rec_setf(rec, TAGOPT_BODY, "%ns", p, static_cast<int>(be - p));
            if (len) *len = be - p;
            return p;
        }
        read_option(p, we, rec);
        p = we;
    }
}

const char* tag_options_read(const char* p, const char* end, HTEXT rec) { return tag_options_parse(p, end, rec, nullptr); }

// ---- Writing ----

uint32_t tag_option_form(const char* value) {
    if (!value) return TAGOPT_NUMBER;
    const char* p = value;
    if (*p == '-') p++;
    while (digit(p)) p++;
    // The whole value must be the number: a TAB after the digits would otherwise be lost.
    if (*p == 0 || *p == '\r' || *p == '\n') return TAGOPT_NUMBER;
    for (p = value; *p && *p != '\r' && *p != '\n'; p += step(p))
        if (*p == '"' || *p == '\\' || blank(p)) return TAGOPT_ESCAPED;
    return TAGOPT_QUOTED;
}

const char* tag_scan_words(const char* p, const char* end, HTEXT rec) { return tag_options_read(p, end, rec); }

int64_t tag_options_write(HTEXT target, HTEXT rec) {
    if (!target || !rec) return 0;
    int64_t start = text_getcur(target);
    int64_t saved = text_getcur(rec);
    int64_t n = 0;
    if (rec_gotobody(rec)) {
        do {
            uint32_t id = id_oftext(rec);
            const char* v = rec_linevalue(rec);
            if (!id || id == TAGOPT_BODY || !v) continue;
            const char* ve = v;
            while (*ve && *ve != '\r' && *ve != '\n') ve++;
            if (ve == v) continue;
            std::string val(v, static_cast<size_t>(ve - v));
            if (n) n += text_addbytes(target, " ", 1);
            switch (tag_option_form(val.c_str())) {
            case TAGOPT_NUMBER: n += text_printf(target, "-%ID(%cs)", id, val.c_str()); break;
            case TAGOPT_ESCAPED: n += text_printf(target, "-%ID.es(\"%es\")", id, val.c_str()); break;
            default: n += text_printf(target, "-%ID(\"%cs\")", id, val.c_str()); break;
            }
        } while (text_linedown(rec));
    }
    int64_t blen = 0;
    const char* body = rec_getraw(rec, TAGOPT_BODY, &blen);
    if (body && blen > 0) {
        std::string b(body, static_cast<size_t>(blen));
        if (n) n += text_addbytes(target, " ", 1);
        n += text_addbytes(target, b.data(), static_cast<int64_t>(b.size()));
    }
    text_setcur(rec, saved);
    text_setcur(target, start);
    return n;
}

int64_t tag_attrs_from_record(HTEXT target, HTEXT rec) { return tag_options_write(target, rec); }
