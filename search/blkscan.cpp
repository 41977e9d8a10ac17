#include "search/blkscan.h"

#include <cstring>

#include "base/chr.h"
#include "text/str.h"
#include "view/ovw.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

// Packed words of the keyword tables.
enum : uint32_t {
    W_DO = 159,
    W_IF = 330,
    W_UNLESS = 0x4D1EE90F,
    W_DEF = 5370,
    W_CASE = 141953,
    W_BEGIN = 3601922,
    W_CLASS = 5600719,
    W_MODULE = 0x305E0805,
    W_END = 6988,
    W_FOR = 8334,
    W_ELSE = 249521,
    W_ELSIF = 8982906,
    W_ELIF = 249162,
    W_ENDIF = 9056778,
    W_IFDEF = 15401850,
    W_IFNDEF = 0x2113967A,
    W_NEXT = 660548,
    W_REDO = 846447,
    W_BREAK = 4205567,
    W_UNTIL = 0x2249310,
    W_WHILE = 0x2535845,
    W_RETURN = 0x416E56E6,
    W_LOOP = 579868,
    W_SUB = 25382,
    W_ELSEIF = 0x1346615A,
    W_SELECT = 0x4502F5D0,
    W_REM = 23521,
    W_EXIT = 264728,
    W_ALWAYS = 0x4DE9867,
    W_SWITCH = 0x46CE70F4,
    W_D_EFAULT = 0x12A01C54,  // "d" + "efault"
    W_F_OREACH = 0x37E082C4,  // "f" + "oreach"
};

bool is_alnum(unsigned char c) { return chr_classof(c) & CHR_ALNUM; }
bool is_ident(unsigned char c) { return is_alnum(c) || c == '$' || c == '_'; }

// Letters and digits, case folded, at most six; a longer word or one with "_" packs to 0.
uint32_t pack_word(const char* p, const char* end) {
    uint32_t a = 0;
    int n = 0;
    for (; p < end; p++) {
        unsigned c = static_cast<unsigned char>(*p);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c >= 'A' && c <= 'Z') a = a * 36 + (c - 'A' + 1);
        else if (c >= '0' && c <= '9') a = a * 36 + (c - '0' + 27);
        else if (c == '_') return 0;
        else break;
        if (++n > 6) return 0;
    }
    return a;
}

// The text made contiguous; its end.
const char* text_end(HTEXT t) {
    text_cstr(t);
    return t->buf + text_len(t);
}

// The end of the line's bytes (before CR LF or LF) and whether a line break follows.
const char* line_stop(const char* p, const char* end, bool* brk) {
    *brk = false;
    for (; p < end && *p; p++) {
        if (*p == '\n') {
            *brk = true;
            return p;
        }
        if (*p == '\r' && p + 1 < end && p[1] == '\n') {
            *brk = true;
            return p;
        }
    }
    return p;
}

struct Scan {
    HTEXT t;
    uint16_t word;
    int kind;
    int mode;
    OVWSTATE* ovw;
    BLKSCAN r{};
    int opens = 0, closes = 0, ppopens = 0, ppcloses = 0, idents = 0;
    uint32_t prev = 0;
    int falsecond = 0;
    bool stop = false;

    void close() {
        if (opens > 0) opens--;
        else closes++;
    }
    void ppclose() {
        if (ppopens > 0) ppopens--;
        else ppcloses++;
    }
    void mark() { r.depth_at_kw = opens - closes; }
    void cls(int n) { r.flags_b |= uint8_t(n & BS_CLASS); }

    void add_literal(const char* from, const char* to) {
        if (!ovw || !blk_literal_long_enough(from, to - from)) return;
        if (!ovw->list) ovw->list = text_new();
        if (!ovw->list) return;
        uint64_t rec[2] = {uint64_t(text_ptrlog(t, from)), uint64_t(to - from)};
        text_gotoend(ovw->list);
        text_addbytes(ovw->list, rec, sizeof rec);
    }

    void word_kind4(uint32_t w, bool first) {
        switch (w) {
        case W_DO:
            if (!(r.flags_b & BS_CLASS)) opens++;
            break;
        case W_IF:
        case W_UNLESS:
            cls(1), mark();
            if (first) opens++;
            break;
        case W_DEF: case W_CASE: case W_BEGIN: case W_CLASS: case W_MODULE: opens++; break;
        case W_END: close(); break;
        case W_FOR: cls(4), opens++; break;
        case W_ELSE:
        case W_ELSIF: cls(9), close(), mark(), opens++; break;
        case W_NEXT: case W_REDO: case W_BREAK: r.flags_a |= BS_TAG2; break;
        case W_UNTIL:
        case W_WHILE:
            cls(4);
            if (first) opens++;
            break;
        case W_RETURN: r.flags_a |= BS_TAG1; break;
        default: break;
        }
    }

    void word_kind6(uint32_t w, const char* p) {
        const bool after_exit = prev == W_EXIT, after_end = prev == W_END;
        switch (w) {
        case W_DO:
        case W_FOR:
            if (after_exit) r.flags_a |= BS_TAG2;
            else cls(4), opens++;
            break;
        case W_IF:
            if (!after_end) cls(1), mark(), opens++;
            break;
        case W_END: case W_LOOP: case W_NEXT: close(); break;
        case W_SUB:
            if (after_exit) r.flags_a |= BS_TAG1;
            else opens++;
            break;
        case W_BEGIN: opens++; break;
        case W_ELSEIF: cls(9), close(), mark(), opens++; break;
        case W_RETURN: r.flags_a |= BS_TAG1; break;
        case W_SELECT:
            if (!after_end) cls(2), opens++;
            break;
        case W_REM: stop = true; break;
        default: break;
        }
        if (*p == 'f' && str_nicmp(p, "function", 8) == 0) opens++;
    }

    void word_kind237(uint32_t w, const char* p, const char* end) {
        switch (w) {
        case W_DO: case W_FOR: case W_WHILE: cls(4); break;
        case W_IF: mark(), cls(1); break;
        case W_END:
            if (kind != 2) close();
            break;
        case W_BEGIN:
            if (kind != 2) opens++;
            break;
        case W_CASE: r.flags_a |= BS_DECL; break;
        case W_ELSE: mark(), cls(9), r.flags_b |= BS_NO_WORD; break;
        case W_ELSIF: mark(), cls(9); break;
        case W_EXIT:
            if (blk_dialect(word) == 2) r.flags_a |= BS_TAG1;
            break;
        case W_BREAK: r.flags_a |= BS_TAG2; break;
        case W_ALWAYS:
            if (kind == 7) cls(4);
            break;
        case W_RETURN: r.flags_a |= BS_TAG1; break;
        case W_SWITCH: cls(2); break;
        default:
            if (*p == 'd' && pack_word(p + 1, end) == W_D_EFAULT) r.flags_a |= BS_DECL;
            else if (*p == 'f' && pack_word(p + 1, end) == W_F_OREACH) cls(4);
            break;
        }
    }

    void identifier(const char* p, const char* end) {
        const bool first = idents == 0;
        idents++;
        r.flags_b &= ~BS_NO_WORD;
        const uint32_t w = pack_word(p, end);
        if (kind == 4) {
            if (*p >= 'a' && *p <= 'z') word_kind4(w, first);
        } else if (kind == 6) {
            word_kind6(w, p);
            prev = w;
        } else if (kind == 2 || kind == 3 || kind == 7) {
            word_kind237(w, p, end);
        }
    }

    // "#" outside a comment: a directive; the scan of the line ends after it.
    void directive(const char* p, const char* end) {
        const char* q = p + 1;
        const uint32_t w = pack_word(q, end);
        switch (w) {
        case W_IF:
            r.flags_b |= BS_PP_LINE;
            ppopens++;
            if (mode == BLK_FALSECOND) {
                while (q < end && is_alnum(static_cast<unsigned char>(*q))) q++;
                while (q < end && (*q == ' ' || *q == '\t')) q++;
                if (q < end && *q >= '0' && *q <= '9') falsecond = str_atoi(q) == 0;
                else if (q < end) falsecond = str_startword(q, "FALSE") != 0;
            }
            break;
        case W_ELIF:
        case W_ELSE:
            r.flags_b |= BS_PP_LINE;
            ppclose();
            ppopens++;
            break;
        case W_ENDIF:
            r.flags_b |= BS_PP_LINE;
            ppclose();
            break;
        case W_IFDEF:
        case W_IFNDEF:
            r.flags_b |= BS_PP_LINE;
            ppopens++;
            break;
        default: break;
        }
        stop = true;
    }

    void run(const char* p, const char* stopat) {
        enum { NORMAL, C_SLASH, C_PAREN, C_BRACE, S_DOUBLE, S_SINGLE } st = NORMAL;
        bool esc = false;
        const char* sstart = nullptr;
        r.flags_b |= BS_NO_WORD;
        while (p < stopat && !stop) {
            int n = text_chrlen(p);
            if (n < 1) n = 1;
            if (p + n > stopat) n = int(stopat - p);
            const char c = *p;
            const char c1 = p + 1 < stopat ? p[1] : 0;
            if (esc) {  // 1
                esc = false;
                p += n;
                continue;
            }
            if (st == C_SLASH || st == C_PAREN || st == C_BRACE) {  // 2
                if (st == C_SLASH && c == '*' && c1 == '/') st = NORMAL, p += 2;
                else if (st == C_PAREN && c == '*' && c1 == ')') st = NORMAL, p += 2;
                else if (st == C_BRACE && c == '}') st = NORMAL, p++;
                else p += n;
                continue;
            }
            if ((st == S_DOUBLE && c == '"') || (st == S_SINGLE && c == '\'')) {  // 3
                if (mode == BLK_LITERALS) add_literal(sstart, p + 1);
                st = NORMAL;
                p++;
                continue;
            }
            if (c == '\\') {  // 4
                esc = true;
                p++;
                continue;
            }
            if (st != NORMAL) {  // 5
                p += n;
                continue;
            }
            // 6
            if (c == '/' && c1 == '/' && (word & BW_SLASH2)) break;
            if (c == '/' && c1 == '*' && (word & BW_SLASHSTAR)) {
                st = C_SLASH, p += 2;
                continue;
            }
            if (c == '(' && c1 == '*' && (word & BW_PARENSTAR)) {
                st = C_PAREN, p += 2;
                continue;
            }
            if (kind == 6 && c == '\'') break;
            if (c == '#' && (word & BW_HASH)) break;
            if ((c == '"' && (word & BW_DQUOTE)) || (c == '\'' && (word & BW_SQUOTE))) {
                st = c == '"' ? S_DOUBLE : S_SINGLE;
                sstart = p++;
                continue;
            }
            // 7
            if (c == '{') {
                if (kind == 2) opens++;
                else if (word & BW_BRACE) st = C_BRACE;
                p++;
                continue;
            }
            if (c == '}') {
                if (kind == 2) close();
                p++;
                continue;
            }
            if (c == '(') r.flags_b |= BS_IN_PARENS;
            else if (c == ')') r.flags_b &= ~BS_IN_PARENS;
            if (c == '(' || c == ')' || c == ';') {
                p++;
                continue;
            }
            // 8
            if (c == '#') {
                directive(p, stopat);
                break;
            }
            // 9
            if (is_ident(static_cast<unsigned char>(c))) {
                identifier(p, stopat);
                while (p < stopat && is_ident(static_cast<unsigned char>(*p))) p++;
                continue;
            }
            p += n;  // 10
        }
    }

    int result(bool brk) {
        if (mode == BLK_LITERALS) return 0;
        if (!brk) {
            r.closes = 0;
            return 0;
        }
        switch (mode) {
        case BLK_FALSECOND: r.closes = closes; return falsecond;
        case BLK_PPCOUNT: r.closes = ppcloses; return ppopens;
        case BLK_OPENER:
        case BLK_CLOSER:
            if (ppopens) {
                r.flags_a |= BS_PP_OPEN;
                r.closes = ppcloses;
                return ppopens;
            }
            r.closes = closes;
            if (mode == BLK_CLOSER && ppcloses) {
                r.closes = ppcloses;
                r.flags_a |= BS_PP_CLOSE;
            }
            return opens;
        default: r.closes = closes; return opens;
        }
    }
};

int leading_tabs(const char* p) {
    int n = 0;
    if (p)
        while (p[n] == '\t') n++;
    return n;
}

int tabs_or_zero(const char* p) { return p ? leading_tabs(p) : 0; }

int cols_or_zero(const char* p) { return p ? blk_indent_cols(p) : 0; }

const char* step(HTEXT t, const char* p, bool back) {
    return back ? text_prevlineptr(t, p) : text_nextlineptr(t, p);
}

int scan(HTEXT t, const char* p, int mode, BLKSCAN* r) { return blk_scan_line(t, p, r, mode, nullptr); }

const char* by_tabs(HTEXT t, const char* line, bool back) {
    int n = leading_tabs(line);
    const char* q = step(t, line, back);
    if (q && leading_tabs(q) == n + 1) n++;
    if (n == 0)
        while (q && leading_tabs(q) == 0) q = step(t, q, back);
    for (; q; q = step(t, q, back)) {
        const int k = leading_tabs(q);
        if (n == 0 ? k == 0 : (k < n && (k != 0 || n == 1))) return q;
    }
    return nullptr;
}

// Kinds 2, 3, 4, 6, 7: counts through the lines until the need is met.
const char* by_counts(HTEXT t, const char* line, int flags, bool back) {
    const bool self = flags & BLKF_SELF;
    const int first = self ? BLK_COUNT : (back ? BLK_CLOSER : BLK_OPENER);
    BLKSCAN r{};
    const int opens = scan(t, line, first, &r);
    int n = back ? r.closes : opens;
    int mode = back ? ((r.flags_a & (BS_PP_OPEN | BS_PP_CLOSE)) ? BLK_PPCOUNT : BLK_COUNT)
                    : ((r.flags_a & BS_PP_OPEN) ? BLK_PPCOUNT : BLK_COUNT);
    if (n == 0) n = 1, mode = first;
    for (const char* q = step(t, line, back); q; q = step(t, q, back)) {
        BLKSCAN s{};
        const int o = scan(t, q, mode, &s);
        if (mode == first && mode != BLK_COUNT && (s.closes || o))
            mode = (s.flags_a & (BS_PP_OPEN | BS_PP_CLOSE)) ? BLK_PPCOUNT : BLK_COUNT;
        const int meet = back ? o : s.closes, more = back ? s.closes : o;
        if (n - meet < 1) return q;
        n = more + (n - meet);
    }
    return nullptr;
}

const char* find(HTEXT t, const char* line, int flags, bool back) {
    if (!t || !line) return nullptr;
    if (flags & BLKF_CONTEXT) {
        const char* q = line;
        for (int i = 0; i < 5; i++) {
            const char* s = step(t, q, back);
            if (!s) break;
            q = s;
        }
        return q;
    }
    if (flags & BLKF_TABS) return by_tabs(t, line, back);
    const int kind = blk_kind(t->blockword);
    if (kind == 0) return nullptr;
    if (kind == 1 || kind == 5) {
        const bool self = back ? blk_is_opener(t, line) : blk_is_closer(t, line);
        if ((flags & BLKF_SELF) && self) return line;
        const int mine = kind == 1 ? leading_tabs(line) : blk_indent_cols(line);
        for (const char* q = step(t, line, back); q; q = step(t, q, back)) {
            if (kind == 1) {
                const bool ok = back ? blk_is_opener(t, q) : blk_is_closer(t, q);
                if (ok && leading_tabs(q) <= mine) return q;
            } else {
                const int c = blk_indent_cols(q);
                if (c != -1 && c <= mine) return q;
            }
        }
        return nullptr;
    }
    return by_counts(t, line, flags, back);
}

}  // namespace

int blk_scan_line(HTEXT t, const char* line, BLKSCAN* res, int mode, OVWSTATE* ovw) {
    BLKSCAN dummy{};
    if (!res) res = &dummy;
    *res = BLKSCAN{};
    if (!t || !line) return 0;
    const char* end = text_end(t);
    if (line < t->buf || line > end) return 0;
    bool brk = false;
    const char* stopat = line_stop(line, end, &brk);
    Scan s{t, t->blockword, blk_kind(t->blockword), mode, ovw};
    s.run(line, stopat);
    const int v = s.result(brk);
    *res = s.r;
    if (mode == BLK_LITERALS && ovw) {
        // A NUL ends the scan of a line, not the line: the next scan starts on the next line.
        const char* next = brk ? stopat + (*stopat == '\r' ? 2 : 1) : text_nextlineptr(t, line);
        ovw->scan_ptr = next ? next : end;
    }
    return v;
}

int blk_tab_depth(const char* line) { return leading_tabs(line); }

int blk_indent_cols(const char* line) {
    if (!line) return 0;
    int cols = 0;
    for (;; line++) {
        if (*line == '\t') cols += 8;
        else if (*line == ' ') cols++;
        else break;
    }
    return *line == '#' ? -1 : cols;
}

int blk_is_opener(HTEXT t, const char* line) {
    if (!t || !line) return 0;
    const int kind = blk_kind(t->blockword);
    if (kind == 0) return 0;
    if (kind == 1) return tabs_or_zero(text_nextlineptr(t, line)) > leading_tabs(line);
    if (kind == 5) {
        const int c = blk_indent_cols(line);
        return c != -1 && c < cols_or_zero(text_nextlineptr(t, line));
    }
    return scan(t, line, BLK_OPENER, nullptr) != 0;
}

int blk_is_closer(HTEXT t, const char* line) {
    if (!t || !line) return 0;
    const int kind = blk_kind(t->blockword);
    if (kind == 0) return 0;
    if (kind == 1) return leading_tabs(line) < tabs_or_zero(text_prevlineptr(t, line));
    if (kind == 5) {
        const int c = blk_indent_cols(line);
        return c != -1 && c < cols_or_zero(text_prevlineptr(t, line));
    }
    BLKSCAN r{};
    scan(t, line, BLK_CLOSER, &r);
    return r.closes != 0;
}

const char* blk_find_start(HTEXT t, const char* line, int flags) { return find(t, line, flags, true); }

const char* blk_find_end(HTEXT t, const char* line, int flags) { return find(t, line, flags, false); }

int blk_literal_long_enough(const char* literal, int64_t length) {
    if (!literal || length <= 3) return 0;
    if (length == 4 && literal[1] == '\\') return 0;
    if (length <= 5 && text_chrlen(literal + 1) + 2 == length) return 0;
    return 1;
}

uint16_t blk_word_of_language(uint32_t lang) {
    switch (lang) {
    case 25958: return 1;
    case 3:
    case 21040:
    case 468649:
    case 379:
    case 127: return 2 | BW_DQUOTE | BW_SQUOTE | BW_SLASH2 | BW_SLASHSTAR;
    case 753636: return 2 | BW_DQUOTE | BW_SQUOTE | BW_HASH | (2 << BW_DIALECT_SHIFT);
    case 0x39D17720:
        return 3 | BW_SQUOTE | BW_SLASH2 | BW_PARENSTAR | BW_BRACE | (1 << BW_DIALECT_SHIFT);
    case 867121: return 4 | BW_HASH | (3 << BW_DIALECT_SHIFT);
    case 0x3C3960AA: return 5 | BW_SQUOTE;
    case 3430839: return 6 | (4 << BW_DIALECT_SHIFT);
    case 0x4FD74C63: return 7 | BW_SLASH2 | BW_SLASHSTAR | (5 << BW_DIALECT_SHIFT);
    default: return 0;
    }
}
