#include "view/linebreak.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/chr.h"
#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/displine.h"
#include "view/layout.h"

namespace {

// UTF-16 unit of a three-byte code.
uint32_t ex_unit(uint32_t code) {
    uint32_t b0 = (code >> 16) & 0xFF, b1 = (code >> 8) & 0xFF, b2 = code & 0xFF;
    return ((b0 & 0x20u) << 10) | ((b1 - 64u) * 188u + (b2 - 64u));
}

uint32_t two_byte_class(uint32_t code) {
    switch (code) {
    case 0x0D0A: return LBC_WSYMBOL;
    case 0x8140: return LBC_ZSPACE;
    case 0x8141: case 0x8143: return LBC_COMMA;
    case 0x8142: case 0x8144: return LBC_STOP;
    case 0x8145: case 0x8146: case 0x8147: return LBC_MIDDOT;
    case 0x8148: case 0x8149: return LBC_QUESTION;
    case 0x815D: return LBC_HYPHEN;
    case 0x815C: case 0x8163: case 0x8164: return LBC_DASH;
    case 0x8165: case 0x8167: return LBC_OPENQ;
    case 0x8166: case 0x8168: return LBC_CLOSEQ;
    case 0x8780: return LBC_OPENB;
    case 0x8781: return LBC_CLOSEB;
    default: break;
    }
    if (code >= 0x8169 && code <= 0x817A) return (code & 1) ? LBC_OPENB : LBC_CLOSEB;
    if ((code >= 0x8152 && code <= 0x815B) || (code >= 0x8340 && code <= 0x8396)) return LBC_KATA;
    if (code >= 0x829F && code <= 0x82F1) return LBC_HIRA;
    if (code >= 0x824F && code <= 0x8258) return LBC_WDIGIT;
    if (code >= 0x8260 && code <= 0x829A) return LBC_WLETTER;
    return code < 0x889F ? LBC_WSYMBOL : LBC_IDEO;
}

bool is_hangable(uint32_t cls) {
    switch (cls) {
    case LBC_COMMASLASH: case LBC_POINT: case LBC_MIDDOT: case LBC_STOP: case LBC_COMMA: case LBC_QUESTION:
        return true;
    default:
        return false;
    }
}

// Characters that continue a number ("3.14%", "$1,000", "+5").
bool is_number_char(uint32_t code) {
    return (code >= '0' && code <= '9') || code == '%' || code == '\\' || code == '$' || code == '.' || code == ',' ||
           code == '-' || code == '+';
}

uint32_t class_of(HVIEW v, uint32_t code) {
    if (code && v) {
        if (layout_in_set(v->nostart, code)) return LBC_CLOSEQ;
        if (layout_in_set(v->noend, code)) return LBC_OPENQ;
    }
    uint32_t cls = layout_char_class(code);
    if (v && (v->breakopts & LBO_HANGPUNCT) && is_hangable(cls)) return LBC_HANGING;
    return cls;
}

// The characters of one stretch of a buffer piece, stepped from its start: every backward step
// is a lookup among the character starts found so far.
struct Stretch {
    HVIEW v;
    const char* b;
    int64_t n;
    std::vector<int64_t> starts;
    int64_t reached = 0;

    // Up to 9 bytes at off, zero-padded past the stretch.
    const char* bytes(int64_t off, char* tmp) const { return layout_char_bytes(b + off, n - off, tmp); }
    int64_t len(int64_t off) const {
        if (off >= n) return 1;
        char tmp[10];
        int64_t k = text_chrlen(bytes(off, tmp));
        return std::clamp<int64_t>(k, 1, n - off);
    }
    uint32_t code(int64_t off) const {
        if (off < 0 || off >= n) return 0;
        char tmp[10];
        return text_chrcode(bytes(off, tmp));
    }
    uint32_t cls(int64_t off) const { return off < 0 || off >= n ? LBC_NONE : class_of(v, code(off)); }
    void extend(int64_t off) {
        while (reached < off && reached < n) {
            starts.push_back(reached);
            reached += len(reached);
        }
    }
    // Start of the last character that begins before off; -1 when none.
    int64_t prev(int64_t off) {
        extend(off);
        auto it = std::lower_bound(starts.begin(), starts.end(), off);
        return it == starts.begin() ? -1 : *(it - 1);
    }
    bool is_start(int64_t off) {
        extend(off);
        return off >= reached || std::binary_search(starts.begin(), starts.end(), off);
    }
};

}  // namespace

// ---- Classes ----

uint32_t layout_char_class(uint32_t code) {
    if (int32_t(code) < 0) return LBC_IDEO;  // surrogate pairs
    if (code == 0) return LBC_NONE;
    if (code < 0x80) {
        uint32_t lower = code | 0x20;
        if (lower >= 'a' && lower <= 'z') return LBC_WORD;
        if (code >= '0' && code <= '9') return LBC_DIGIT;
        switch (code) {
        case '\n': case '\f': case '\r': case 0x1A: return LBC_EOL;
        case '\t': case ' ': return LBC_BLANK;
        case '$': case '_': return LBC_WORD;
        case '(': case '<': case '[': case '{': return LBC_OPEN;
        case ')': case '>': case ']': case '}': return LBC_CLOSE;
        case ',': case '/': return LBC_COMMASLASH;
        case '.': return LBC_POINT;
        default: return LBC_SYMBOL;
        }
    }
    if (code <= 0xFF) return code >= 0xA1 && code <= 0xDF ? LBC_HALFKANA : LBC_NONE;
    if (code <= 0xFFFF) return two_byte_class(code);
    if (code <= 0xFFFFFF) {
        uint32_t u = ex_unit(code);
        if (u >= 0xC0 && u <= 0x1FFF) return LBC_WORD;
        if (u >= 0x80 && u <= 0xBF) return LBC_SYMBOL;
        return LBC_IDEO;
    }
    return LBC_NONE;
}

uint32_t layout_class_at(HVIEW v, const char* p) { return p ? class_of(v, text_chrcode(p)) : LBC_NONE; }

int layout_can_break(uint32_t a, uint32_t b) {
    auto latin = [](uint32_t c) { return c == LBC_DIGIT || c == LBC_WORD; };
    auto japanese = [](uint32_t c) { return c == LBC_HIRA || c == LBC_KATA || c == LBC_IDEO; };
    return (latin(a) && japanese(b)) || (japanese(a) && latin(b)) ? 1 : 0;
}

int layout_is_punct_class(uint32_t cls) {
    switch (cls) {
    case LBC_OPEN: case LBC_CLOSE: case LBC_POINT: case LBC_DASH: case LBC_OPENQ: case LBC_CLOSEQ:
    case LBC_COMMASLASH: case LBC_OPENB: case LBC_CLOSEB: case LBC_HYPHEN: case LBC_MIDDOT: case LBC_STOP:
    case LBC_COMMA: case LBC_QUESTION:
        return 1;
    default:
        return 0;
    }
}

int layout_is_punct_char(uint32_t code) { return layout_is_punct_class(layout_char_class(code)); }

int layout_is_opening(uint32_t cls) { return cls == LBC_OPEN || cls == LBC_OPENQ || cls == LBC_OPENB ? 1 : 0; }

int layout_is_closing(uint32_t cls) {
    return cls == LBC_CLOSE || cls == LBC_CLOSEQ || cls == LBC_CLOSEB || cls == LBC_HYPHEN || cls == LBC_HANGING ? 1 : 0;
}

void layout_strip_punct(char* s) {
    if (!s) return;
    char* out = s;
    for (const char* p = s; *p;) {
        int n = std::max(1, text_chrlen(p));
        for (int i = 1; i < n; i++)
            if (!p[i]) n = i;  // a cut character at the end goes as it is
        uint32_t cls = layout_char_class(text_chrcode(p));
        if (!layout_is_punct_class(cls) || cls == LBC_DASH) {
            memmove(out, p, size_t(n));
            out += n;
        }
        p += n;
    }
    *out = 0;
}

int layout_chrlen(const char* p) { return text_chrlen(p); }

int layout_in_set(const char* set, uint32_t code) {
    if (!set || !code) return 0;
    for (const char* s = set; *s;) {
        if (text_chrcode(s) == code) return 1;
        s += std::max(1, text_chrlen(s));
    }
    return 0;
}

int chr_all_narrow(const uint16_t* units, int count) {
    for (int i = 0; i < count; i++)
        if (!chr_isnarrow(units[i])) return 0;
    return 1;
}

// ---- Moving a wrap position ----

int64_t layout_break_adjust(HVIEW v, int64_t base, int64_t start, int64_t fit, int64_t extra, WRAPSTATE* ws) {
    if (base == -1) return fit;
    if (!v || !v->text || !v->text->buf || start < 0 || fit < 0) return fit;
    HTEXT t = v->text;
    uint64_t s = uint64_t(start);
    uint64_t end = uint64_t(layout_piece_end(t, start));
    if (s > end) return fit;
    Stretch L{v, t->buf + start, int64_t(end - s), {}};
    WRAPSTATE none{};
    if (!ws) ws = &none;
    const uint32_t o = v->breakopts;
    const bool keepopen = o & LBO_KEEPOPEN, keepruns = o & LBO_KEEPRUNS;

    if (ws->forced && ws->forced - 2 != start) return ws->forced - 2 - start;

    int64_t P = fit + extra;
    // A ruby group that reaches past the break moves as a whole to the next line.
    if (ws->segs && !ws->ingroup) {
        for (int i = 0; i < ws->nsegs; i++) {
            const WRAPSEG& g = ws->segs[i];
            int64_t gs = base + g.base - start;
            if (gs > P) break;
            int64_t ge = base + std::max(g.base + g.baselen, g.ruby + g.rubylen) - start;
            if ((g.flags & WSEG_RUBY) && gs > 0 && ge > P) {
                fit = gs;
                extra = 0;
                P = fit;
                ws->ingroup = 1;
                break;
            }
        }
    }
    if (ws->runlen && ws->runstart + ws->runlen == start + fit && layout_is_opening(L.cls(ws->runstart - start))) {
        fit = ws->runstart - start;
        extra = 0;
        P = fit;
    } else if (v->inlinetags && P < L.n) {
        int64_t tl = 0;
        if (layout_tag_at(t, L.b + P, &tl, nullptr) && tl > 0) {
            tl = std::min(tl, L.n - P);
            extra += tl;
            P += tl;
        }
    }
    if (ws->ingroup) {
        if (L.is_start(fit)) return fit;
        int64_t c = L.prev(fit + 1);
        ws->prevbreak = c;
        ws->prevclass = L.cls(c);
        extra = 0;
        P = fit;
    }

    bool armed = false, tested = false;
    if (extra && fit && fit < L.n && layout_is_opening(L.cls(fit))) {
        if (keepopen) P = fit, armed = true;
        tested = true;
    } else if (!extra && ws->prevbreak > 0 && ws->prevbreak < L.n) {
        uint32_t c = v->noend ? L.cls(ws->prevbreak) : ws->prevclass;
        if (layout_is_opening(c)) {
            if (keepopen) P = ws->prevbreak, armed = true;
            tested = true;
        }
    }

    // Closing characters, the punctuation before them and the character before that start the
    // next line together: none of the closing or punctuation characters can begin a line.
    auto no_start = [&](int64_t at) {
        uint32_t c = L.cls(at);
        return layout_is_closing(c) || is_hangable(c);
    };
    auto closing_check = [&](int64_t at) {
        if (!no_start(at)) return at;
        for (int64_t q = L.prev(at); q > 0; q = L.prev(q))
            if (!no_start(q)) return q;
        return at;
    };
    auto joinable = [&](uint32_t c) { return (layout_is_punct_class(c) || c == LBC_HANGING) && !layout_is_opening(c); };
    // The closing and punctuation run from at joins the line, when nothing before it can go down.
    auto join_run = [&](int64_t at) {
        while (at < L.n && joinable(L.cls(at))) at += L.len(at);
        return at;
    };

    if (!tested && P < L.n) {
        uint32_t c = L.code(P), d = L.cls(P);
        bool numeric = d == LBC_DIGIT || c == '%';
        if (numeric) {
            if (keepruns) {
                int64_t q = P;
                for (int64_t pq = L.prev(q); pq >= 0 && is_number_char(L.code(pq)); pq = L.prev(q)) q = pq;
                if (q > 0) P = q;
            }
        } else if (d == LBC_DASH) {
            if (keepruns) {
                int64_t q = P;
                for (int64_t pq = L.prev(q); pq >= 0 && L.code(pq) == c; pq = L.prev(q)) q = pq;
                if (q > 0) P = q;
            }
        } else if (is_hangable(d)) {
            if ((o & LBO_PUNCTIN) && !(o & LBO_HANGPUNCT)) {
                int64_t next = P + L.len(P);
                if (next < L.n && joinable(L.cls(next))) {
                    // It would take the next line's first character with it: both move down.
                    if (!extra && ws->prevbreak > 0) {
                        int64_t q = closing_check(ws->prevbreak);
                        P = no_start(q) ? join_run(P) : q;
                    }
                } else {
                    P = next;
                }
            }
        } else if (layout_is_closing(d)) {
            bool push = true;
            if ((o & LBO_HANGCLOSE) || d == LBC_HANGING) {
                FONTMETRICS* m = font_metrics_get(v, v->measurefont ? v->measurefont : v->curfont, 1);
                int32_t w = (m ? m->fullwidthpx : v->fullwidth) / 2;
                push = (o & LBO_HANGPUNCT) || ws->room < w + 2 * v->charspacing;
            }
            if (push) {
                int64_t np = extra ? fit : ws->prevbreak > 0 ? ws->prevbreak : -1;
                if (np > 0) {
                    int64_t q = closing_check(np);
                    if (no_start(q)) push = false;
                    else P = q;
                }
            }
            if (!push) P = closing_check(join_run(P));
        }
        while (P < L.n && L.b[P] == ' ') P++;
        if (P < L.n && L.b[P] == '\r') {
            P++;
            if (P < L.n && L.b[P] == '\n') P++;
        }
    }

    // Whatever moved the break: it never splits a number or a dash run, and no opening character
    // ends the line.
    if (keepruns && P > 0 && P < L.n) {
        int64_t pq = L.prev(P);
        uint32_t c = L.code(P), pc = L.code(pq);
        int64_t q = P;
        if (is_number_char(c) && is_number_char(pc) && (L.cls(P) == LBC_DIGIT || L.cls(pq) == LBC_DIGIT || c == '%')) {
            for (; pq >= 0 && is_number_char(L.code(pq)); pq = L.prev(q)) q = pq;
        } else if (L.cls(P) == LBC_DASH && pc == c) {
            for (; pq >= 0 && L.code(pq) == c; pq = L.prev(q)) q = pq;
        }
        if (q > 0) P = q;
    }
    if ((armed || keepopen) && P > 0) {
        int64_t q = P;
        for (int64_t pq = L.prev(q); pq >= 0 && layout_is_opening(L.cls(pq)); pq = L.prev(q)) q = pq;
        if (q > 0) P = q;
    }
    if (P <= 0) return fit > 0 ? fit : L.len(0);
    return std::min(P, L.n);
}

int layout_class_no_space(uint32_t cls) {
    static constexpr uint32_t kNoSpace[] = {LBC_OPEN,   LBC_CLOSE,  LBC_POINT,  LBC_DASH,   LBC_OPENQ,
                                            LBC_CLOSEQ, LBC_COMMASLASH, LBC_OPENB, LBC_CLOSEB, LBC_HYPHEN,
                                            44249839,   LBC_MIDDOT, LBC_STOP,   LBC_COMMA,  LBC_QUESTION};
    for (uint32_t c : kNoSpace)
        if (c == cls) return 1;
    return 0;
}
