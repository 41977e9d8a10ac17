// The reference converters: the first, straightforward writers of base/codeconv.cpp,
// kept as they were so the fast ones can be compared with them byte for byte.
#include "tests/text/codeconv_ref.h"

#include "base/codeconv.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/cp932.h"
#include "text/text.h"
#include "base/trace.h"

namespace {

constexpr size_t SINK_SLACK = 64;           // more than one character of any writer
constexpr size_t SINK_MINSTEP = 64 * 1024;  // growth at least, however short the input

constexpr unsigned char ESC = 0x1B, SO = 0x0E, SI = 0x0F;

inline unsigned char ub(const char* p, int64_t i) { return static_cast<unsigned char>(p[i]); }

// The output: a new work text whose buffer the converter fills directly, content at the
// front and the gap behind it, so no byte is copied twice. It starts at the input's size
// and grows by half of it, through realloc, which moves a large block without copying.
// When memory runs out the writers go on into a scratch area and the result is null.
class Sink {
public:
    explicit Sink(int64_t len) {
        t_ = text_new();
        if (!t_) {
            fail();
            return;
        }
        uint32_t init = static_cast<uint32_t>(std::clamp<int64_t>(len, 0, 0x7FFFFFF0));
        text_reset(t_, init, init / 2);
        step_ = std::max<size_t>(init / 2, SINK_MINSTEP);
        if (!t_->buf || t_->buffsize < SINK_SLACK) {
            if (!resize(std::max<size_t>(t_->buf ? t_->buffsize : 0, 2 * SINK_SLACK))) return;
        }
        buf_ = t_->buf;
        cap_ = t_->buffsize;
    }
    ~Sink() {
        if (t_) text_free(t_);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool ok() const { return ok_; }
    // Makes room for at least SINK_SLACK bytes at ptr().
    void reserve() {
        if (n_ + SINK_SLACK > cap_) grow(SINK_SLACK);
    }
    char* ptr() { return buf_ + n_; }
    void advance(size_t k) { n_ += k; }
    // Writing through a cursor of one's own: full() while fewer than SINK_SLACK bytes
    // are left at o, refill() then takes the bytes up to o and gives a cursor with room,
    // room() is what is left at o, done() takes the bytes up to o.
    bool full(const char* o) const { return o + SINK_SLACK > buf_ + cap_; }
    char* refill(char* o) {
        done(o);
        grow(SINK_SLACK);
        return ptr();
    }
    size_t room(const char* o) const { return static_cast<size_t>(buf_ + cap_ - o); }
    void done(char* o) { n_ = static_cast<size_t>(o - buf_); }
    void put(unsigned char c) {
        reserve();
        buf_[n_++] = static_cast<char>(c);
    }
    void put2(unsigned a, unsigned b) {
        reserve();
        buf_[n_++] = static_cast<char>(a);
        buf_[n_++] = static_cast<char>(b);
    }
    void bytes(const char* p, size_t k) {
        if (n_ + k > cap_) grow(k);
        if (!ok_) return;
        memcpy(buf_ + n_, p, k);
        n_ += k;
    }
    // The finished text, or null when memory ran out.
    HTEXT finish() {
        if (!ok_) return nullptr;
        HTEXT t = t_;
        t_ = nullptr;
        t->buf[n_] = 0;
        t->buffsize = cap_;
        t->gapstart = n_;
        t->gapend = cap_;
        t->buf[cap_] = 0;
        t->buf[cap_ + 1] = 0;
        t->cur = 0;
        t->modified = 0;
        t->modcount = 0;
        return t;
    }

private:
    void grow(size_t k) {
        if (ok_ && resize(n_ + std::max(k, step_))) return;
        n_ = 0;  // the scratch area takes what comes until the end
    }
    bool resize(size_t cap) {
        auto* b = static_cast<char*>(realloc(t_->buf, cap + 2));  // the text's two spare bytes
        if (!b) {
            fail();
            return false;
        }
        t_->buf = b;
        t_->buffsize = t_->gapend = cap;
        t_->gapstart = 0;
        buf_ = b;
        cap_ = cap;
        return true;
    }
    void fail() {
        ok_ = false;
        buf_ = scratch_;
        cap_ = sizeof scratch_;
        n_ = 0;
    }

    HTEXT t_ = nullptr;
    char* buf_ = scratch_;
    size_t n_ = 0, cap_ = sizeof scratch_, step_ = SINK_MINSTEP;
    bool ok_ = true;
    char scratch_[4 * SINK_SLACK];
};

int64_t length_of(const void* bytes, int64_t len) {
    if (!bytes) return 0;
    return len < 0 ? static_cast<int64_t>(strlen(static_cast<const char*>(bytes))) : len;
}

inline bool is_lead(unsigned char c) { return chr_class[c] & CHR_SJISLEAD; }
inline bool is_trail(unsigned char c) { return chr_class[c] & CHR_SJISTRAIL; }
inline bool is_kana(unsigned char c) { return chr_class[c] & CHR_KANA; }
inline bool is_exlead(unsigned char c) { return chr_class[c] & CHR_EXLEAD; }

// A whole three-byte form at p[i], as chr_seqlen reads it.
inline bool ex_char(const char* p, int64_t i, int64_t n) {
    return is_exlead(ub(p, i)) && i + 2 < n && code_extail(p + i, 3);
}

// The code page's single bytes for U+F8F0-U+F8F3 are a three-byte lead and bytes that
// start no character in the internal code; their units always take the three-byte form.
inline bool is_sjis_single(unsigned char c) { return c == 0xA0 || c >= 0xFD; }
inline uint16_t sjis_single_unit(unsigned char c) { return static_cast<uint16_t>(c == 0xA0 ? 0xF8F0 : 0xF8F1 + (c - 0xFD)); }

inline uint16_t ex_unit(const char* p) {
    uint32_t v = (ub(p, 1) - 0x40u) * 188u + (ub(p, 2) - 0x40u);
    return static_cast<uint16_t>(ub(p, 0) == 0xA0 ? v + 0x8000u : v);
}

// ---- Decoders ----

void copy_ascii_run(Sink& s, const char* p, int64_t& i, int64_t n) {
    int64_t j = i;
    while (j < n && ub(p, j) < 0x80) j++;
    s.bytes(p + i, static_cast<size_t>(j - i));
    i = j;
}

void decode_euc(Sink& s, const char* p, int64_t n) {
    // A character the end cuts off keeps its bytes, each the unit U+DC00 + byte.
    auto keep_rest = [&](int64_t i) {
        for (; i < n; i++) {
            s.reserve();
            s.advance(static_cast<size_t>(code_wtomb1(static_cast<uint16_t>(0xDC00 + ub(p, i)), s.ptr())));
        }
    };
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
            continue;
        }
        if (i + 1 >= n) {
            keep_rest(i);
            break;
        }
        if (c == 0x8E) {
            s.put(ub(p, i + 1));  // half-width katakana
            i += 2;
        } else if (ub(p, i + 1) < 0x80 || (c == 0x8F && i + 2 < n && ub(p, i + 2) < 0x80)) {
            i++;  // an ASCII byte is no second byte: the first is dropped, a line end stays
        } else if (c == 0x8F) {
            // A JIS X 0212 character: three bytes, none of whose characters the internal
            // code has a table for. Read as a pair, it would shift every pair after it.
            if (i + 2 >= n) {
                keep_rest(i);
                break;
            }
            s.put2(0x81, 0x45);  // U+30FB, as for an undefined code
            i += 3;
        } else {
            uint16_t sj = code_jistosjis(static_cast<uint16_t>(((c & 0x7F) << 8) | (ub(p, i + 1) & 0x7F)));
            s.put2(sj >> 8, sj & 0xFF);
            i += 2;
        }
    }
}

// False when a double-byte pair is cut off by the end.
bool decode_jis(Sink& s, const char* p, int64_t n) {
    bool dbl = false, kana = false;
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c == ESC) {
            if (i + 2 < n && p[i + 1] == '$') {
                dbl = true;
                kana = false;
                i += 3;
            } else if (i + 2 < n && p[i + 1] == '(') {
                dbl = false;
                kana = p[i + 2] == 'I';
                i += 3;
            } else {
                i++;  // any other escape is dropped
            }
        } else if (c == '\r' || c == '\n') {
            s.put(c);
            dbl = kana = false;
            i++;
        } else if (c == SO) {
            kana = true;
            i++;
        } else if (c == SI) {
            kana = false;
            i++;
        } else if (dbl) {
            if (i + 1 >= n) return false;
            unsigned char t = ub(p, i + 1);
            if (t == ESC || t == '\r' || t == '\n' || t == SO || t == SI) {
                i++;  // a byte the reader acts on is no second byte: the first is dropped
                continue;
            }
            uint16_t sj = code_jistosjis(static_cast<uint16_t>((c << 8) | ub(p, i + 1)));
            s.put2(sj >> 8, sj & 0xFF);
            i += 2;
        } else {
            s.put(kana && c >= 0x21 && c <= 0x5F ? c + 0x80 : c);
            i++;
        }
    }
    return true;
}

// Shift-JIS: the bytes are the internal code's but for the four single bytes above.
// Every byte is read as the Shift-JIS writer will read the result, so an unchanged save
// gives back the same bytes, whatever they are.
void decode_sjis(Sink& s, const char* p, int64_t n) {
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
        } else if (is_lead(c)) {
            // The byte after a lead goes with it, whatever it is, as the writer takes it.
            if (i + 1 < n) {
                s.put2(c, ub(p, i + 1));
                i += 2;
            } else {
                s.put(c);
                i++;
            }
        } else if (is_sjis_single(c)) {
            s.reserve();
            s.advance(static_cast<size_t>(code_wtomb1(sjis_single_unit(c), s.ptr())));
            i++;
        } else if (is_exlead(c)) {
            // 0x80 with a tail reads as a three-byte form, and its tail goes with it; a
            // single byte after it stays as it is, or its form would become that tail.
            int k = ex_char(p, i, n) ? 3 : i + 1 < n && is_sjis_single(ub(p, i + 1)) ? 2 : 1;
            s.bytes(p + i, static_cast<size_t>(k));
            i += k;
        } else {
            s.put(c);
            i++;
        }
    }
}

void decode_utf16(Sink& s, const char* p, int64_t n, bool big) {
    int64_t i = 0;
    if (n >= 2 && ub(p, 0) == (big ? 0xFE : 0xFF) && ub(p, 1) == (big ? 0xFF : 0xFE)) i = 2;
    const int hi = big ? 0 : 1;
    char* o = s.ptr();
    for (; i + 1 < n; i += 2) {
        if (s.full(o)) o = s.refill(o);
        o += code_wtomb1(static_cast<uint16_t>(ub(p, i + hi) << 8 | ub(p, i + 1 - hi)), o);
    }
    // An odd last byte: the unit with its missing byte 0.
    if (i < n) {
        if (s.full(o)) o = s.refill(o);
        o += code_wtomb1(static_cast<uint16_t>(big ? ub(p, i) << 8 : ub(p, i)), o);
    }
    s.done(o);
}

// Copies the ASCII bytes from p[i] on, as many as fit; returns the new cursor.
inline char* ascii_run(Sink& s, char* o, const char* p, int64_t& i, int64_t n) {
    int64_t j = i, end = i + static_cast<int64_t>(std::min<size_t>(s.room(o), static_cast<size_t>(n - i)));
    // Eight bytes at a time while none has its high bit set.
    while (j + 8 <= end) {
        uint64_t v;
        memcpy(&v, p + j, 8);
        if (v & 0x8080808080808080ull) break;
        memcpy(o, &v, 8);
        o += 8;
        j += 8;
    }
    while (j < end && ub(p, j) < 0x80) *o++ = p[j++];
    i = j;
    return o;
}

void decode_utf8(Sink& s, const char* p, int64_t n) {
    int64_t i = 0;
    if (n >= 3 && ub(p, 0) == 0xEF && ub(p, 1) == 0xBB && ub(p, 2) == 0xBF) i = 3;
    char* o = s.ptr();
    while (i < n) {
        if (s.full(o)) o = s.refill(o);
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            o = ascii_run(s, o, p, i, n);
            continue;
        }
        // A lead takes only continuation bytes and forms only well-formed characters; any
        // other byte is kept as the unit U+DC00 + byte, and the bytes after it stay.
        auto cont = [&](int64_t k) { return (ub(p, k) & 0xC0) == 0x80; };
        uint32_t u3 = i + 2 < n ? (c & 0x0Fu) << 12 | (ub(p, i + 1) & 0x3Fu) << 6 | (ub(p, i + 2) & 0x3Fu) : 0;
        uint32_t cp = i + 3 < n ? (c & 0x07u) << 18 | (ub(p, i + 1) & 0x3Fu) << 12 | (ub(p, i + 2) & 0x3Fu) << 6 |
                                      (ub(p, i + 3) & 0x3Fu)
                                : 0;
        if (c >= 0xE0 && c < 0xF0 && i + 2 < n && cont(i + 1) && cont(i + 2) && u3 >= 0x800 &&
            (u3 < 0xD800 || u3 > 0xDFFF)) {
            o += code_wtomb1(static_cast<uint16_t>(u3), o);
            i += 3;
        } else if (c >= 0xC2 && c < 0xE0 && i + 1 < n && cont(i + 1)) {
            o += code_wtomb1(static_cast<uint16_t>((c & 0x1F) << 6 | (ub(p, i + 1) & 0x3F)), o);
            i += 2;
        } else if (c >= 0xF0 && c < 0xF8 && i + 3 < n && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                   cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            o += code_wtomb1(static_cast<uint16_t>(0xD800 + (cp >> 10)), o);
            o += code_wtomb1(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)), o);
            i += 4;
        } else {
            o += code_wtomb1(static_cast<uint16_t>(0xDC00 + c), o);
            i++;
        }
    }
    s.done(o);
}

void decode_latin(Sink& s, const char* p, int64_t n) {
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
            continue;
        }
        s.reserve();
        s.advance(static_cast<size_t>(code_wtomb1(c, s.ptr())));
        i++;
    }
}

// ---- Encoders ----

// The code page's single bytes for U+F8F0-U+F8F3, which the internal code holds in the
// three-byte form; 0 for any other unit.
unsigned char sjis_single(uint16_t u) {
    uint16_t e = cp932_fromwide(u);
    return (e && !(e & CP932_DOUBLE) && !(chr_class[e] & CHR_KANA)) ? static_cast<unsigned char>(e) : 0;
}

// False when the input ends with a lone lead byte, unless asis.
bool encode_sjis(Sink& s, const char* p, int64_t n, bool asis) {
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
        } else if (is_lead(c)) {
            if (i + 1 >= n) {
                if (!asis) return false;
                s.put(c);
                break;
            }
            s.put2(c, ub(p, i + 1));
            i += 2;
        } else if (ex_char(p, i, n)) {
            const uint16_t u = ex_unit(p + i);
            // A save writes a kept byte (U+DC80-U+DCFF) back as the byte.
            unsigned char b = asis && u >= 0xDC80 && u <= 0xDCFF ? static_cast<unsigned char>(u) : sjis_single(u);
            if (b)
                s.put(b);
            else if (asis)
                s.bytes(p + i, 3);
            else
                s.put('?');
            i += 3;
        } else {
            s.put(c);
            i++;
        }
    }
    return true;
}

// The code of a double-byte character for the JIS X 0208 based writers. The IBM
// extensions (leads 0xFA-0xFC) lie beyond row 94; the same character's code in the
// NEC rows stands in for them. 0 when the character has no place in rows 1 to 94.
uint16_t jis_code(unsigned char lead, unsigned char trail) {
    if (lead >= 0xF0) {
        if (lead < 0xFA) return 0;  // user-defined rows
        static const uint16_t* nec = [] {
            // IBM code (lead 0xFA-0xFC) -> the first code below 0xF000 of the same unit.
            static uint16_t map[3 * 256];
            std::vector<uint16_t> first(0x10000, 0);
            for (unsigned a = 0x81; a < 0xF0; a++) {
                if (a >= 0xA0 && a < 0xE0) continue;
                for (unsigned b = 0x40; b <= 0xFC; b++) {
                    uint16_t u = cp932_towide(a, b);
                    if (b != 0x7F && u != CP932_NOCHAR && !first[u]) first[u] = static_cast<uint16_t>(a << 8 | b);
                }
            }
            for (unsigned l = 0xFA; l <= 0xFC; l++)
                for (unsigned t = 0x40; t <= 0xFC; t++) {
                    uint16_t u = cp932_towide(l, t);
                    if (u != CP932_NOCHAR) map[(l - 0xFA) * 256 + t] = first[u];
                }
            return map;
        }();
        uint16_t sj = nec[(lead - 0xFA) * 256 + trail];
        if (!sj) return 0;
        lead = static_cast<unsigned char>(sj >> 8);
        trail = static_cast<unsigned char>(sj);
    }
    return code_sjistojis(static_cast<uint16_t>(lead << 8 | trail));
}

// False when the input ends with a lone lead byte.
bool encode_euc(Sink& s, const char* p, int64_t n) {
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
        } else if (is_lead(c)) {
            if (i + 1 >= n) return false;
            unsigned char t = ub(p, i + 1);
            if (!is_trail(t)) {
                i++;  // a lead without its trail is dropped
                continue;
            }
            uint16_t j = jis_code(c, t);
            if (j)
                s.put2((j >> 8) | 0x80, (j & 0xFF) | 0x80);
            else
                s.put('?');
            i += 2;
        } else if (is_kana(c)) {
            s.put2(0x8E, c);
            i++;
        } else if (ex_char(p, i, n)) {
            // A kept byte (U+DC80-U+DCFF) is written back as the byte.
            const uint16_t u = ex_unit(p + i);
            s.put(u >= 0xDC80 && u <= 0xDCFF ? static_cast<unsigned char>(u) : '?');
            i += 3;
        } else {
            i++;  // starts no character
        }
    }
    return true;
}

// The full-width character of the half-width kana at p[i] as a Shift-JIS code; a sound
// mark after it is taken into it where the pair has a precomposed form (ｶﾞ -> ガ,
// ｳﾞ -> ヴ, ﾊﾟ -> パ), otherwise left to be widened on its own (ｱﾞ -> ア゛).
uint16_t widen_kana(const char* p, int64_t& i, int64_t n) {
    unsigned char c = ub(p, i);
    unsigned k = c - 0xA0u;
    i++;
    unsigned char m = i < n ? ub(p, i) : 0;
    if (m == 0xDE) {
        if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE)) {
            k += 42;
            i++;
        } else if (c == 0xB3) {
            k = 89;
            i++;
        }
    } else if (m == 0xDF && c >= 0xCA && c <= 0xCE) {
        k += 37;
        i++;
    }
    return static_cast<uint16_t>(chr_fullwidth_table[2 * k] << 8 | chr_fullwidth_table[2 * k + 1]);
}

// False when the input ends with a lone lead byte.
bool encode_jis(Sink& s, const char* p, int64_t n) {
    bool dbl = false;
    auto enter = [&] {
        if (!dbl) s.bytes("\x1B$B", 3);
        dbl = true;
    };
    auto leave = [&] {
        if (dbl) s.bytes("\x1B(J", 3);
        dbl = false;
    };
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        uint16_t j = 0;
        if (is_lead(c)) {
            if (i + 1 >= n) return false;
            unsigned char t = ub(p, i + 1);
            if (!is_trail(t)) {
                i++;  // a lead without its trail is dropped
                continue;
            }
            j = jis_code(c, t);
            i += 2;
            if (!j) {
                leave();
                s.put('?');
                continue;
            }
        } else if (is_kana(c)) {
            uint16_t sj = widen_kana(p, i, n);
            j = code_sjistojis(sj);
        } else if (c < 0x80) {
            leave();
            s.put(c);
            i++;
            continue;
        } else if (ex_char(p, i, n)) {
            leave();
            s.put('?');
            i += 3;
            continue;
        } else {
            i++;  // starts no character
            continue;
        }
        enter();
        s.put2(j >> 8, j & 0xFF);
    }
    leave();
    return true;
}

inline char* put_utf8(char* o, uint32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | cp >> 6);
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | cp >> 12);
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | cp >> 18);
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

enum class Utf { U8, U16LE, U16BE };

// The double-byte characters by lead row and second byte, as UTF-16 units and as UTF-8
// bytes (the bytes in the low three bytes, their count in the top one); 0 where the
// second byte is no trail byte. Built once from the code page tables, so the hot loops
// need no call per character.
static_assert(std::endian::native == std::endian::little, "the UTF-8 table is stored for little-endian writes");

struct DoubleByte {
    int8_t row[256];  // -1: no lead byte
    uint16_t unit[60][256];
    uint32_t utf8[60][256];
};

const DoubleByte& double_byte() {
    static const DoubleByte* d = [] {
        static DoubleByte t;
        int r = 0;
        for (int c = 0; c < 256; c++) t.row[c] = (chr_class[c] & CHR_SJISLEAD) && r < 60 ? static_cast<int8_t>(r++) : -1;
        for (int c = 0; c < 256; c++) {
            if (t.row[c] < 0) continue;
            for (int b = 0; b < 256; b++) {
                uint32_t u = (chr_class[b] & CHR_SJISTRAIL) ? cp932_towide(static_cast<unsigned>(c), static_cast<unsigned>(b)) : 0;
                t.unit[t.row[c]][b] = static_cast<uint16_t>(u);
                char e[4] = {};
                int k = 0;
                if (u >= 0x800) {
                    e[0] = static_cast<char>(0xE0 | u >> 12);
                    e[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                    e[2] = static_cast<char>(0x80 | (u & 0x3F));
                    k = 3;
                } else if (u) {
                    e[0] = static_cast<char>(u < 0x80 ? u : 0xC0 | u >> 6);
                    e[1] = static_cast<char>(0x80 | (u & 0x3F));
                    k = u < 0x80 ? 1 : 2;
                }
                t.utf8[t.row[c]][b] = static_cast<uint32_t>(static_cast<unsigned char>(e[0]) |
                                                            static_cast<unsigned char>(e[1]) << 8 |
                                                            static_cast<unsigned char>(e[2]) << 16 | k << 24);
            }
        }
        return &t;
    }();
    return *d;
}

// Internal code to UTF-8 or UTF-16 in one pass, reading the characters by the rules of
// code_mbtow. In UTF-8 a high surrogate waits for its low one; one that finds none is
// written on its own, as a lone low surrogate is, so no unit is lost.
template <Utf F>
void encode_utf(Sink& s, const char* p, int64_t n) {
    const DoubleByte& db = double_byte();
    int32_t high = -1;
    char* o = s.ptr();
    int64_t i = 0;
    while (i < n) {
        if (s.full(o)) o = s.refill(o);
        unsigned char c = ub(p, i);
        uint32_t u;
        if (c < 0x80) {
            if (F == Utf::U8 && high < 0) {
                o = ascii_run(s, o, p, i, n);
                continue;
            }
            u = c;
            i++;
        } else if (int r = db.row[c]; r >= 0) {
            if (i + 1 >= n) break;  // a lead byte the end cuts off
            unsigned char t = ub(p, i + 1);
            if (!(chr_class[t] & CHR_SJISTRAIL)) {
                i++;  // a lead without its trail starts no character: the next byte stays
                continue;
            }
            i += 2;
            if (F == Utf::U8 && high < 0) {
                uint32_t e = db.utf8[r][t];
                memcpy(o, &e, 4);  // little-endian: the bytes in order, the count last
                o += e >> 24;
                continue;
            }
            u = db.unit[r][t];
        } else if (chr_class[c] & CHR_KANA) {
            u = 0xFF61u + (c - 0xA1u);
            i++;
        } else if (chr_class[c] & CHR_EXLEAD) {
            if (!code_extail(p + i, n - i)) {
                i++;  // no tail: it starts no character
                continue;
            }
            if (i + 2 >= n) break;
            u = ex_unit(p + i);
            i += 3;
        } else {
            i++;  // 0xFD-0xFF start no character
            continue;
        }
        if (F == Utf::U16LE) {
            *o++ = static_cast<char>(u & 0xFF);
            *o++ = static_cast<char>(u >> 8);
        } else if (F == Utf::U16BE) {
            *o++ = static_cast<char>(u >> 8);
            *o++ = static_cast<char>(u & 0xFF);
        } else {
            if (high >= 0) {
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    o = put_utf8(o, 0x10000 + ((static_cast<uint32_t>(high) & 0x3FF) << 10) + (u & 0x3FF));
                    high = -1;
                    continue;
                }
                o = put_utf8(o, static_cast<uint32_t>(high));
                high = -1;
            }
            if (u >= 0xD800 && u <= 0xDBFF)
                high = static_cast<int32_t>(u);
            else if (u >= 0xDC80 && u <= 0xDCFF)
                *o++ = static_cast<char>(u & 0xFF);
            else
                o = put_utf8(o, u);
        }
    }
    if (high >= 0) o = put_utf8(o, static_cast<uint32_t>(high));
    s.done(o);
}

// Length of the character at p[i] (text_chrlen's grouping) within n bytes.
int char_len(const char* p, int64_t i, int64_t n) {
    int64_t left = n - i;
    if (left >= 9) return chr_seqlen(p + i, 0);
    char tmp[10] = {};
    memcpy(tmp, p + i, static_cast<size_t>(left));
    return static_cast<int>(std::min<int64_t>(chr_seqlen(tmp, 0), left));
}

void encode_latin(Sink& s, const char* p, int64_t n) {
    bool lost = false;
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
            continue;
        }
        int len = char_len(p, i, n);
        uint16_t u[16];
        int64_t k = code_mbtow(p + i, len, u, 16);
        if (k == 1 && u[0] < 256)
            s.put(static_cast<unsigned char>(u[0]));
        else
            lost = true;
        i += len;
    }
    // 欧文に変換できない文字があり、削除しました。
    if (lost)
        win_trace_show("%s", "\x89\xA2\x95\xB6\x82\xC9\x95\xCF\x8A\xB7\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95\xB6\x8E\x9A"
                             "\x82\xAA\x82\xA0\x82\xE8\x81\x41\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n");
}

}  // namespace

HTEXT code_decode_ref(const void* bytes, int64_t len, uint32_t code) {
    auto* p = static_cast<const char*>(bytes);
    int64_t n = length_of(bytes, len);
    Sink s(n);
    if (!s.ok()) return nullptr;
    switch (code) {
    case CODE_EUC: decode_euc(s, p, n); break;
    case CODE_JIS:
        if (!decode_jis(s, p, n)) return nullptr;
        break;
    case CODE_UNI:
    case CODE_UNIB: decode_utf16(s, p, n, false); break;
    case CODE_UNIBE: decode_utf16(s, p, n, true); break;
    case CODE_UTF:
    case CODE_UTFB: decode_utf8(s, p, n); break;
    case CODE_EURO: decode_latin(s, p, n); break;
    case CODE_SJIS: decode_sjis(s, p, n); break;
    default:
        if (n) s.bytes(p, static_cast<size_t>(n));
        break;
    }
    return s.finish();
}

HTEXT code_encode_ref(const void* bytes, int64_t len, uint32_t code, uint32_t options) {
    auto* p = static_cast<const char*>(bytes);
    int64_t n = length_of(bytes, len);
    Sink s(n);
    if (!s.ok()) return nullptr;
    bool bom = !(options & CODE_NOBOM);
    switch (code) {
    case CODE_EUC:
        if (!encode_euc(s, p, n)) return nullptr;
        break;
    case CODE_JIS:
        if (!encode_jis(s, p, n)) return nullptr;
        break;
    case CODE_SJIS:
        if (!encode_sjis(s, p, n, options & CODE_ASIS)) return nullptr;
        break;
    case CODE_EURO: encode_latin(s, p, n); break;
    case CODE_UNI:
        if (bom) s.bytes("\xFF\xFE", 2);
        encode_utf<Utf::U16LE>(s, p, n);
        break;
    case CODE_UNIBE:
        if (bom) s.bytes("\xFE\xFF", 2);
        encode_utf<Utf::U16BE>(s, p, n);
        break;
    case CODE_UTFB:
        if (bom) s.bytes("\xEF\xBB\xBF", 3);
        encode_utf<Utf::U8>(s, p, n);
        break;
    case CODE_UNIB: encode_utf<Utf::U16LE>(s, p, n); break;
    case CODE_UTF: encode_utf<Utf::U8>(s, p, n); break;
    default:
        if (n) s.bytes(p, static_cast<size_t>(n));
        break;
    }
    return s.finish();
}

