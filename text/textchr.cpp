// Characters at a pointer and at the cursor, character kinds, per-line keys.
#include "text/textchr.h"

#include <algorithm>
#include <cstring>

#include "base/chr.h"
#include "base/id.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

inline unsigned ub(const char* p, int i) { return static_cast<unsigned char>(p[i]); }

// UTF-16 unit of a three-byte form whose two last bytes are at least 0x40.
inline uint32_t ex_unit(const char* p) { return ((ub(p, 0) & 0x20u) << 10) | ((ub(p, 1) - 64u) * 188u + (ub(p, 2) - 64u)); }

// The three-byte form of a UTF-16 unit.
void ex_bytes(uint32_t unit, char* out) {
    uint32_t v = unit & 0x7FFF;
    out[0] = static_cast<char>(unit >= 0x8000 ? 0xA0 : 0x80);
    out[1] = static_cast<char>(0x40 + v / 188);
    out[2] = static_cast<char>(0x40 + v % 188);
}

uint32_t sjis_kind(uint32_t code) {
    if (code == 0x8140) return CK_ZSPACE;
    if ((code >= 0x8340 && code <= 0x8396) || (code >= 0x8152 && code <= 0x815B)) return CK_KATA;
    if (code >= 0x829F && code <= 0x82F1) return CK_HIRA;
    if ((code >= 0x824F && code <= 0x8258) || (code >= 0x8260 && code <= 0x829A)) return CK_ZALNUM;
    return code < 0x889F ? CK_ZSYM : CK_KANJI;
}

bool blank_byte(unsigned c) { return c == ' ' || (c >= 9 && c <= 13); }

// Up to max bytes from the start of a line record's line, read across the gap (a
// record may span a long line the gap splits); returns how many.
uint32_t rec_head(HTEXT t, const LINEREC* r, char* out, uint32_t max) {
    if (!t || !t->buf || !r || r->start < 0 || r->start > text_len(t)) return 0;
    int64_t n = std::min<int64_t>({static_cast<int64_t>(linerec_len(r)), text_len(t) - r->start, max});
    for (int64_t i = 0; i < n; i++) out[i] = t->buf[text_physpos(t, r->start + i)];
    return static_cast<uint32_t>(n);
}

}  // namespace

// ---- At a pointer ----

int text_chrlen(const char* p) { return p ? chr_seqlen(p, 0) : 0; }

uint32_t text_chrcode(const char* p) {
    if (!p) return 0;
    switch (chr_seqlen(p, 1)) {
    case 1:
        return ub(p, 0);
    case 2:
    case 8:
        return (ub(p, 0) << 8) | ub(p, 1);  // CR LF gives 0x0D0A
    case 3:
    case 9:
        return (ub(p, 0) << 16) | (ub(p, 1) << 8) | ub(p, 2);
    case 6:
        return (ex_unit(p) << 16) | ex_unit(p + 3);
    default:
        return 0;
    }
}

uint32_t text_chrclass(const char* p) {
    if (!p) return CK_NONE;
    unsigned c = ub(p, 0);
    uint32_t cl = chr_class[c];
    if (c < 0x80) {
        if ((cl & CHR_ALNUM) || c == '$' || c == '_') return CK_ALNUM;
        if (c == '\t' || c == ' ') return CK_SPACE;
        if (c == '\n' || c == '\f' || c == '\r' || c == 0x1A) return CK_LF;
        return CK_SYMBOL;
    }
    if (cl & CHR_KANA) return CK_KANA;
    if (cl & CHR_SJISLEAD) {
        if (!(chr_class[ub(p, 1)] & CHR_SJISTRAIL)) return CK_NONE;
        return sjis_kind((c << 8) | ub(p, 1));
    }
    if (cl & CHR_EXLEAD) {
        if (ub(p, 1) < 0x40 || ub(p, 2) < 0x40) return CK_NONE;
        uint32_t u = ex_unit(p);
        if (u >= 128 && u <= 191) return CK_SYMBOL;
        if (u >= 192 && chr_isnarrow(static_cast<uint16_t>(u))) return CK_ALNUM;
        return CK_KANJI;
    }
    return CK_NONE;
}

int text_iswordchr(const char* p) {
    switch (text_chrclass(p)) {
    case CK_ALNUM:
    case CK_HIRA:
    case CK_KATA:
    case CK_KANA:
    case CK_ZALNUM:
    case CK_KANJI:
        return 1;
    default:
        return 0;
    }
}

// Bounded by the buffer piece the position lies in: a character never crosses the gap,
// and the bytes after a piece are not part of the text.
int text_chrlenat(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return 0;
    uint64_t p = static_cast<uint64_t>(phys);
    bool gap = t->gapend > t->gapstart;
    if (gap && p == t->gapstart && t->gapend < t->buffsize) p = t->gapend;
    if (gap && p >= t->gapstart && p < t->gapend) return 0;
    uint64_t end = (gap && (p < t->gapstart || t->gapend == t->buffsize)) ? t->gapstart : t->buffsize;
    if (p >= end) return 0;
    uint64_t left = end - p;
    if (left >= 9) return chr_seqlen(t->buf + p, 0);
    char tmp[10] = {};
    memcpy(tmp, t->buf + p, left);
    return static_cast<int>(std::min<uint64_t>(chr_seqlen(tmp, 0), left));
}

// ---- At the cursor ----

char* text_curptr(HTEXT t) { return t && t->buf ? t->buf + t->cur : nullptr; }

char* text_lineptr(HTEXT t) {
    if (!t || !t->buf) return nullptr;
    if (t->recsize) return t->buf + t->cur;
    return t->buf + text_linestart(t, static_cast<int64_t>(t->cur));
}

int text_iseof(HTEXT t) { return t ? text_isendat(t, static_cast<int64_t>(t->cur)) : 1; }

int text_isbol(HTEXT t) { return t ? text_isbolat(t, static_cast<int64_t>(t->cur)) : 0; }

int text_gotobol(HTEXT t) {
    if (!t || !t->buf) return 0;
    return text_setcurphys(t, text_linestart(t, static_cast<int64_t>(t->cur)));
}

int text_nextchar(HTEXT t) {
    if (!t || text_iseof(t)) return 0;
    int n = text_chrlenat(t, static_cast<int64_t>(t->cur));
    return n > 0 ? text_skip(t, n) : 0;
}

int64_t text_delchar(HTEXT t) {
    if (!t || text_iseofpos(t, text_getcur(t))) return 0;
    return text_delete(t, text_chrlenat(t, static_cast<int64_t>(t->cur)));
}

int64_t text_inschar(HTEXT t, uint32_t code) {
    if (!t) return 0;
    char b[6];
    int n;
    if (code <= 0xFF) {
        b[0] = static_cast<char>(code);
        n = 1;
    } else if (code <= 0xFFFF) {
        b[0] = static_cast<char>(code >> 8);
        b[1] = static_cast<char>(code);
        n = 2;
    } else if (code <= 0xFFFFFF) {
        b[0] = static_cast<char>(code >> 16);
        b[1] = static_cast<char>(code >> 8);
        b[2] = static_cast<char>(code);
        n = 3;
    } else {
        ex_bytes(code >> 16, b);
        ex_bytes(code & 0xFFFF, b + 3);
        n = 6;
    }
    return text_insbytes(t, b, n);
}

int text_keeplead(HTEXT t, unsigned char next) {
    if (!t || !t->buf || t->recsize || !(chr_class[next] & CHR_SJISTRAIL)) return 0;
    const int64_t cur = text_getcur(t);
    const int64_t phys = static_cast<int64_t>(t->cur);
    const int64_t prev = cur > 0 ? text_prevchr(t, phys, phys) : -1;
    if (prev < 0 || text_logpos(t, prev) != cur - 1) return 0;
    const unsigned char lead = static_cast<unsigned char>(t->buf[prev]);
    if (!(chr_class[lead] & CHR_SJISLEAD)) return 0;
    // The form a reader gives a byte that starts no character; every writer that keeps bytes
    // writes it back as the byte.
    char form[3];
    ex_bytes(0xDC00u + lead, form);
    text_setcur(t, cur - 1);
    if (text_delete(t, 1) != 1) {
        text_setcur(t, cur);
        return 0;
    }
    text_insert(t, form, TI_BYTES | 3);
    text_setcur(t, cur + 2);
    return 1;
}

int text_keeplead_over(HTEXT t, int64_t n) {
    if (!t || n <= 0) return 0;
    const int64_t end = text_getcur(t) + n;
    const char* p = end < text_len(t) ? text_posptr(t, end) : nullptr;
    return p ? text_keeplead(t, static_cast<unsigned char>(*p)) : 0;
}

int64_t text_addchar(HTEXT t, uint32_t code) {
    int64_t n = text_inschar(t, code);
    if (n > 0) text_skip(t, n);
    return n;
}

int64_t text_addcode(HTEXT t, uint32_t code) { return code <= 0xFFFFFF ? text_addchar(t, code) : 0; }

int64_t text_nbcount(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t cur = text_getcur(t);
    int64_t len = text_len(t);
    int64_t count = 0;
    for (int64_t q = text_bol(t, cur); q <= cur && q < len;) {
        int64_t phys = text_physpos(t, q);
        int n = text_chrlenat(t, phys);
        if (n <= 0) break;
        if (!blank_byte(static_cast<unsigned char>(t->buf[phys]))) count++;
        q += n;
    }
    return count;
}

int text_gotonbcol(HTEXT t, int64_t n) {
    if (!t || !t->buf) return 0;
    if (n <= 0) return 1;
    int64_t q = text_getcur(t);
    int64_t len = text_len(t);
    int64_t k = 0;
    while (q < len) {
        int64_t phys = text_physpos(t, q);
        if (text_isnlat(t, phys)) break;
        if (!blank_byte(static_cast<unsigned char>(t->buf[phys])) && ++k == n) break;
        int c = text_chrlenat(t, phys);
        if (c <= 0) break;
        q += c;
    }
    return text_setcur(t, q);
}

// ---- Line keys ----

int32_t text_lineheadid(HTEXT t, void* rec) {
    auto* r = static_cast<LINEREC*>(rec);
    if (!t || !r) return 0;
    // The word is packed from a terminated copy: bytes after the line are not its.
    char w[16] = {};
    uint32_t len = rec_head(t, r, w, sizeof w - 1);
    if (len == 0 && linerec_len(r) != 0) return 0;
    int32_t id = 0;
    unsigned c = ub(w, 0);
    auto letter = [](unsigned b) { return b < 0x80 && (chr_class[b] & CHR_ALPHA); };
    if (letter(c) || (c == '_' && letter(ub(w, 1))))
        id = static_cast<int32_t>(id_pack(w));
    else if (linerec_len(r) < 3 && (len == 0 || (chr_class[c] & CHR_EOL)))
        id = -1;
    text_linerec_setheadid(t, r, id);
    return id;
}

int text_linefence(HTEXT t, void* rec) {
    auto* r = static_cast<LINEREC*>(rec);
    if (!t || !r) return 0;
    uint32_t len = linerec_len(r);
    int64_t tabs = 0;
    while (tabs < len && r->start + tabs < text_len(t) && t->buf[text_physpos(t, r->start + tabs)] == '\t') tabs++;
    LINEREC head = *r;
    head.start = r->start + tabs;
    head.lenmark = len - static_cast<uint32_t>(tabs);
    char b[4] = {};
    uint32_t n = rec_head(t, &head, b, 4);
    bool fence = n >= 3 && b[0] == '`' && b[1] == '`' && b[2] == '`' && (n == 3 || b[3] != '`');
    if (fence) {
        r->fence |= LINEREC_FENCE;
        if (t->linetab) t->linetab->lineflags[2] |= TLF2_HASFENCES;
    } else {
        r->fence &= static_cast<uint8_t>(~LINEREC_FENCE);
    }
    return fence ? 1 : 0;
}
