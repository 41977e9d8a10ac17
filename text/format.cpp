#include "text/format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/datetime.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"

namespace {

// Where the arguments come from: a variadic list or an array of 64-bit slots.
struct Args {
    va_list* ap = nullptr;
    const uint64_t* slots = nullptr;
    int64_t nslots = -1;  // -1: as many as the format asks for
    int64_t next = 0;

    uint64_t slot() {
        int64_t i = next++;
        if (!slots || (nslots >= 0 && i >= nslots)) return 0;
        return slots[i];
    }
    int32_t i32() { return ap ? va_arg(*ap, int) : static_cast<int32_t>(static_cast<uint32_t>(slot())); }
    uint64_t u64() { return ap ? va_arg(*ap, uint64_t) : slot(); }
    const void* ptr() { return ap ? va_arg(*ap, const void*) : reinterpret_cast<const void*>(slot()); }
};

// One conversion specification as read from the format.
struct Spec {
    std::string flags;  // each of " #+-" at most once, as the platform's formatting wants them
    bool zero = false;
    int width = -1;  // -1: no padding
    int fixed = 0;   // 1 for "%.d", 2 for "%..d"
    bool hasprec = false;
    int prec = 0;
    char mod = 0;
    char conv = 0;
};

const char kDigits36[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string in_base(uint64_t v, unsigned base, bool upper) {
    char tmp[72];
    int n = 0;
    do {
        char c = kDigits36[v % base];
        tmp[n++] = upper && c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        v /= base;
    } while (v);
    std::string s;
    while (n) s += tmp[--n];
    return s;
}

std::string decimal(int64_t v) {
    // The magnitude in unsigned arithmetic, so the most negative value prints too.
    uint64_t a = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return (v < 0 ? "-" : "") + in_base(a, 10, false);
}

// Fixed point: value / div, then the digits of the remainder as the conversion wants them.
std::string fixed_point(int32_t v, int kind) {
    int64_t a = v;
    std::string s = a < 0 ? "-" : "";
    if (a < 0) a = -a;
    if (kind == 1) {
        s += decimal(a / 10);
        if (a % 10) {
            s += '.';
            s += static_cast<char>('0' + a % 10);
        }
    } else if (kind == 2) {
        s += decimal(a / 100);
        int64_t r = a % 100;
        if (r) {
            s += '.';
            s += static_cast<char>('0' + r / 10);
            if (r % 10) s += static_cast<char>('0' + r % 10);
        }
    } else {  // 1/120 units as points, two decimals
        s += decimal(a / 120);
        int64_t r = (a % 120) * 100 / 120;
        if (r) {
            s += '.';
            s += static_cast<char>('0' + r / 10);
            s += static_cast<char>('0' + r % 10);
        }
    }
    return s;
}

std::string id_text(uint32_t id, char mod, char conv) {
    char nb[16];
    std::string s = id_name(id, nb);
    size_t from = mod == 'i' ? 0 : mod == 'I' && conv == 'd' ? 1 : s.size();
    for (size_t i = from; i < s.size(); i++)
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
    return s;
}

// "%e" and "%f" through the platform's formatting. The specification is rebuilt from
// what was read, so a "*" width arrives as its number and nothing else slips in.
std::string platform_double(const Spec& sp, const double* v) {
    if (!v) return {};
    std::string f = "%" + sp.flags;
    if (sp.zero) f += '0';
    if (sp.width > 0) f += std::to_string(sp.width);
    if (sp.hasprec) f += "." + std::to_string(sp.prec);
    f += sp.conv;
    int n = snprintf(nullptr, 0, f.c_str(), *v);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    snprintf(s.data(), s.size(), f.c_str(), *v);
    s.resize(static_cast<size_t>(n));
    return s;
}

// "%t" (local, with the zone), "%gt" (as given) and "%yt" (local, numeric).
std::string date_text(const void* p, char mod) {
    if (!p) return {};
    FILETIME ft;
    memcpy(&ft, p, sizeof ft);
    FILETIME use = ft;
    if (mod != 'g' && !FileTimeToLocalFileTime(&ft, &use)) return {};
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&use, &st) || st.wMonth < 1 || st.wMonth > 12) return {};
    char b[64];
    if (mod == 'y') {
        snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                 st.wSecond);
        return b;
    }
    snprintf(b, sizeof b, "%02d %s %04d %02d:%02d:%02d", st.wDay, kMonths[st.wMonth - 1], st.wYear, st.wHour,
             st.wMinute, st.wSecond);
    std::string s = b;
    if (mod != 'g') {
        int32_t bias = time_biasat(&ft);  // the zone in effect at that instant
        int32_t a = bias < 0 ? -bias : bias;
        snprintf(b, sizeof b, " %c%02d%02d", bias > 0 ? '-' : '+', a / 60, a % 60);
        s += b;
    }
    return s;
}

// "%es": letters, digits and whole characters from 0x80 up stay; every other byte
// becomes a backslash and two hexadecimal digits.
std::string escaped(const void* x) {
    int64_t n = 0;
    const char* p = text_line(x, &n);
    if (!p || n <= 0) return {};
    std::string src(p, static_cast<size_t>(n));  // terminated, so character steps stay inside
    std::string out;
    for (size_t i = 0; i < src.size();) {
        auto b = static_cast<unsigned char>(src[i]);
        if (b >= 0x80) {
            size_t k = std::min<size_t>(std::max(chr_seqlen(src.c_str() + i, 0), 1), src.size() - i);
            out.append(src, i, k);
            i += k;
            continue;
        }
        if (b >= 0x21 && (chr_class[b] & CHR_ALNUM)) {
            out += static_cast<char>(b);
        } else {
            char e[4];
            snprintf(e, sizeof e, "\\%02X", b);
            out += e;
        }
        i++;
    }
    return out;
}

// "%S": each byte as two lower-case hexadecimal digits inside "<" and ">".
std::string pdf_hexbytes(const void* x) {
    int64_t n = 0;
    const char* p = text_line(x, &n);
    if (!p) return {};
    std::string out = "<";
    for (int64_t i = 0; i < n; i++) {
        auto b = static_cast<unsigned char>(p[i]);
        out += kDigits36[b >> 4];
        out += kDigits36[b & 15];
    }
    return out + ">";
}

void add(HTEXT r, const std::string& s) {
    if (!s.empty()) text_addbytes(r, s.data(), static_cast<int64_t>(s.size()));
}

// Modifier pairs: the letter before the conversion letter, when the two form one.
bool is_pair(unsigned char m, unsigned char c, bool pdf) {
    switch (m) {
    case 'l': return c == 'd' || c == 'u' || c == 'x' || c == 'X';
    case 'i': return c == 'd';
    case 'I': return c == 'd' || c == 'D';
    case 'z': return c == 'd' || c == 'p';
    case 'x': return c == 'p' || (pdf && c == 'd');
    case 'g':
    case 'y': return c == 't';
    case 'c':
    case 'n':
    case 't':
    case 'w':
    case 'e':
    case 'm': return c == 's';
    case 'L':
    case 'R': return pdf && c == 'd';
    case 'W': return pdf && (c == 'S' || c == 's');
    case 'C': return pdf && c == 's';
    default: return false;
    }
}

int read_number(const char*& p, const char* end) {
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = std::min<int64_t>(v * 10 + (*p - '0'), 1 << 30);
        p++;
    }
    return static_cast<int>(v);
}

// Reads one specification after its "%" and carries it out; returns where the
// format goes on.
const char* convert(HTEXT r, const char* p, const char* end, Args& args, bool pdf) {
    Spec sp;
    for (; p < end && *p && strchr(" #+-", *p); p++)
        if (sp.flags.find(*p) == std::string::npos) sp.flags += *p;
    if (p < end && *p == '0') {
        sp.zero = true;
        p++;
    }
    if (p < end && *p == '*') {
        int w = args.i32();
        sp.width = w < 0 ? -1 : w;
        p++;
    } else if (p < end && *p >= '0' && *p <= '9') {
        sp.width = read_number(p, end);
    }
    if (sp.width > TFMT_MAXWIDTH) sp.width = TFMT_MAXWIDTH;
    if (p < end && *p == '.') {
        if (p + 1 < end && p[1] == 'd') {
            sp.fixed = 1;
            p += 1;
        } else if (p + 2 < end && p[1] == '.' && p[2] == 'd') {
            sp.fixed = 2;
            p += 2;
        } else {
            p++;
            sp.hasprec = true;
            sp.prec = std::min(read_number(p, end), 1100);  // every digit a double has
        }
    }
    if (p >= end) return end;

    auto c0 = static_cast<unsigned char>(*p);
    if (c0 >= 0x80) {
        // Not a conversion letter: the whole character goes, so no trail byte is left as text.
        return p + std::min<int64_t>(std::max(chr_seqlen(p, 0), 1), end - p);
    }
    if (p + 1 < end && is_pair(c0, static_cast<unsigned char>(p[1]), pdf)) {
        sp.mod = *p++;
    }
    sp.conv = *p++;

    std::string buf;  // numbers, names and dates; padded below
    const int key = (static_cast<unsigned char>(sp.mod) << 8) | static_cast<unsigned char>(sp.conv);
    auto K = [](char m, char c) { return (static_cast<unsigned char>(m) << 8) | static_cast<unsigned char>(c); };
    switch (key) {
    case K(0, 'd'):
    case K('l', 'd'):
    case K(0, 'u'):
    case K('l', 'u'): {
        int32_t v = args.i32();
        buf = (sp.fixed && sp.conv == 'd') ? fixed_point(v, sp.fixed) : decimal(v);
        break;
    }
    case K('i', 'd'):
    case K('I', 'd'):
    case K('I', 'D'): buf = id_text(static_cast<uint32_t>(args.i32()), sp.mod, sp.conv); break;
    case K(0, 'D'): args.i32(); break;
    case K('z', 'd'): buf = in_base(static_cast<uint32_t>(args.i32()), 36, false); break;
    case K(0, 'x'):
    case K('l', 'x'): buf = in_base(static_cast<uint32_t>(args.i32()), 16, false); break;
    case K(0, 'X'):
    case K('l', 'X'): buf = in_base(static_cast<uint32_t>(args.i32()), 16, true); break;
    case K(0, 'c'): text_addchar(r, static_cast<uint32_t>(args.i32())); break;
    case K(0, 'C'): {
        auto code = static_cast<uint32_t>(args.i32());
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        text_addchar(r, code);
        break;
    }
    case K(0, 'p'): buf = decimal(static_cast<int64_t>(args.u64())); break;
    case K('x', 'p'): buf = in_base(args.u64(), 16, false); break;
    case K('z', 'p'): buf = in_base(args.u64(), 36, false); break;
    case K(0, 'e'):
    case K(0, 'f'): buf = platform_double(sp, static_cast<const double*>(args.ptr())); break;
    case K(0, 'm'): {
        auto* id = static_cast<const RECID*>(args.ptr());
        if (id) {
            char b[REC_IDFORMLEN + 8] = "";
            buf = rec_idformat(id, b);
        }
        break;
    }
    case K(0, 't'):
    case K('g', 't'):
    case K('y', 't'): buf = date_text(args.ptr(), sp.mod); break;
    case K(0, 's'): {
        const void* s = args.ptr();
        if (s) text_addstr(r, s);
        break;
    }
    case K('c', 's'): {
        const void* s = args.ptr();
        if (s) text_addfield(r, s);
        break;
    }
    case K('n', 's'): {
        const void* s = args.ptr();
        int32_t n = args.i32();
        if (s && n > 0) text_addbytes(r, s, n);
        break;
    }
    case K('t', 's'): {
        const void* s = args.ptr();
        if (s && text_ishandle(s)) text_addtext(r, s);
        break;
    }
    case K('w', 's'): {
        auto* w = static_cast<const uint16_t*>(args.ptr());
        if (w) text_addwstr(r, w);
        break;
    }
    case K('e', 's'): add(r, escaped(args.ptr())); break;
    case K('m', 's'): {
        const void* s = args.ptr();
        if (s) text_addmenupath(r, s);
        break;
    }
    case K(0, '%'): add(r, "%"); break;
    case K(0, '/'): add(r, "/"); break;
    // PDF mode only: outside it these pairs are never read, and "%S" falls to nothing.
    case K('L', 'd'): {
        char b[24];
        buf.assign(b, size_t(snprintf(b, sizeof b, "%010d", args.i32())));
        break;
    }
    case K('R', 'd'): buf = decimal(args.i32()) + " 0 R"; break;
    case K('x', 'd'): buf = fixed_point(args.i32(), 3); break;
    case K(0, 'S'):
        if (pdf) add(r, pdf_hexbytes(args.ptr()));
        break;
    case K('W', 'S'): text_road(text_roads.pdf_wstring, r, static_cast<const uint16_t*>(args.ptr()), 0); break;
    case K('W', 's'): text_road(text_roads.pdf_wstring, r, static_cast<const uint16_t*>(args.ptr()), 1); break;
    case K('C', 's'): {
        int64_t n = 0;
        const char* f = text_fieldptr(args.ptr(), &n);
        if (f) {
            uint16_t* w = code_mbtowdupn(f, n);
            text_road(text_roads.pdf_wstring, r, static_cast<const uint16_t*>(w), 1);
            mem_free(w);
        }
        break;
    }
    default: break;  // any other letter: nothing, and no argument taken
    }

    if (!buf.empty()) {
        if (sp.width > static_cast<int>(buf.size())) {
            size_t pad = static_cast<size_t>(sp.width) - buf.size();
            // Zeros go after a sign, so a padded negative number still reads as one.
            size_t at = (sp.zero && buf[0] == '-') ? 1 : 0;
            buf.insert(at, pad, sp.zero ? '0' : ' ');
        }
        text_addstr(r, buf.c_str());
    }
    return p;
}

HTEXT run(const void* format, Args& args, int mode) {
    HTEXT r = text_new();
    if (!r) return nullptr;
    const bool pdf = mode & TFMT_PDF;
    if (pdf) r->lfmode = 1;
    if (!format) return r;

    // A text's line is copied out: it is not terminated, and stepping by characters
    // must not read beyond it.
    std::string copy;
    const char* f;
    const char* end;
    if (text_ishandle(format)) {
        int64_t n = 0;
        const char* p = text_line(format, &n);
        if (p && n > 0) copy.assign(p, static_cast<size_t>(n));
        f = copy.c_str();
        end = f + copy.size();
    } else {
        f = static_cast<const char*>(format);
        end = f + strlen(f);
    }

    const char* runstart = f;
    auto flush = [&](const char* upto) {
        if (upto > runstart) text_addbytes(r, runstart, upto - runstart);
    };
    while (f < end) {
        char c = *f;
        if (c != '%' && c != '\n') {
            f += std::min<int64_t>(std::max(chr_seqlen(f, 0), 1), end - f);  // CR LF is one step
            continue;
        }
        flush(f);
        if (c == '\n') {
            text_addnl(r);
            f++;
        } else {
            f = convert(r, f + 1, end, args, pdf);
        }
        runstart = f;
    }
    flush(f);
    return r;
}

}  // namespace

HTEXT text_vformat(const void* format, va_list ap, int mode) {
    va_list copy;
    va_copy(copy, ap);
    Args a;
    a.ap = &copy;
    HTEXT r = run(format, a, mode);
    va_end(copy);
    return r;
}

HTEXT text_vformat(const void* format, const uint64_t* slots, int mode, int64_t nslots) {
    Args a;
    a.slots = slots;
    a.nslots = slots ? nslots : 0;
    return run(format, a, mode | TFMT_ARGS);
}

HTEXT text_vformatf(const void* format, va_list ap) { return text_vformat(format, ap, 0); }

HTEXT text_newf(const void* format, ...) {
    va_list ap;
    va_start(ap, format);
    HTEXT r = text_vformat(format, ap, 0);
    va_end(ap);
    return r;
}

HTEXT text_newfpdf(const void* format, ...) {
    va_list ap;
    va_start(ap, format);
    HTEXT r = text_vformat(format, ap, TFMT_PDF);
    va_end(ap);
    return r;
}

int64_t text_printf(HTEXT t, const void* format, ...) {
    if (!t) return 0;
    va_list ap;
    va_start(ap, format);
    HTEXT r = text_vformat(format, ap, t->lfmode == 1 ? TFMT_PDF : 0);
    va_end(ap);
    if (!r) return 0;
    // Inserting and stepping past as one edit for a text other threads also write.
    text_lock(t);
    int64_t n = text_instext(t, r);
    if (n > 0) text_skip(t, n);
    text_unlock(t);
    text_free(r);
    return n;
}
