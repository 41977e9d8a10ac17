#include "markup/rtweight.h"

#include <cstring>
#include <string>

#include "draw/drawstate.h"
#include "markup/rtable.h"
#include "markup/rtcell.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/lineindent.h"

namespace {

// The 41 frame characters in UTF-8 and in the internal code, in the same order.
const char kGlyphs[] = "─│┌┐┘└├┬┤┴┼━┃┏┓┛┗┣┳┫┻╋┠┯┨┷┿┝┰┥┸╂┍┎┑┒┕┖┙┚╳";
constexpr uint32_t kCodes[41] = {
    0x849F, 0x84A0, 0x84A1, 0x84A2, 0x84A3, 0x84A4, 0x84A5, 0x84A6, 0x84A7, 0x84A8, 0x84A9,
    0x84AA, 0x84AB, 0x84AC, 0x84AD, 0x84AE, 0x84AF, 0x84B0, 0x84B1, 0x84B2, 0x84B3, 0x84B4,
    0x84B5, 0x84B6, 0x84B7, 0x84B8, 0x84B9, 0x84BA, 0x84BB, 0x84BC, 0x84BD, 0x84BE,
    0x807295, 0x807296, 0x807299, 0x80729A, 0x80729D, 0x80729E, 0x8072A1, 0x8072A2, 0x8072FB,
};
static_assert(sizeof kGlyphs - 1 == 41 * 3);

uint32_t g(const char* s) { return rtable_glyph(s, nullptr); }

// Whether code is one of the characters of the UTF-8 list.
bool one_of(uint32_t code, const char* list) {
    for (const char* p = list; *p;) {
        int n = 0;
        uint32_t c = rtable_glyph(p, &n);
        if (!n) return false;
        if (c == code) return true;
        p += n;
    }
    return false;
}

const char kCorners[] = "┌┐┘└┏┓┛┗┍┎┑┒┕┖┙┚";

using Line = RTROW;
bool line_at(HTEXT t, int64_t pos, Line* r) { return rtable_row_at(t, pos, r); }
int64_t cell_off(const Line& r, int n) { return rtable_row_cell(r, n); }

uint32_t frame_in(const Line& r, int64_t off, int* len) {
    if (len) *len = 0;
    if (off < 0 || off >= r.n) return 0;
    DRAWSTATE ds{};
    int n = rtable_box_len(nullptr, r.b.c_str() + off, &ds);
    if (!n) return 0;
    if (len) *len = n;
    return ds.framecode;
}

int column_of(const Line& r, int64_t off) {
    if (off < r.lead) return 0;
    int c = 1;
    for (int64_t i = r.lead; i < off && i < r.n; i++)
        if (r.b[size_t(i)] == '\t') c++;
    return c;
}

bool has_corner(const Line& r) {
    for (int64_t i = r.lead; i < r.n; i++)
        if (r.b[size_t(i)] == '\t' && one_of(frame_in(r, i + 1, nullptr), kCorners)) return true;
    return false;
}

int64_t next_line(HTEXT t, int64_t line) {
    int64_t n = text_nextlinelog(t, line);
    return n > line ? n : -1;
}

void replace(HTEXT t, int64_t pos, uint32_t code) {
    rtable_replace_frame(t, pos, code);
    DRAWSTATE ds{};
    rtable_after_replace(t, &ds);
}

// Back to line number ln, past the frame character of cell n there.
void return_to(HTEXT t, int64_t ln, int n) {
    int64_t off = text_lineoffset(t, ln);
    if (off < 0) return;
    int64_t s = rtable_cell_pos(t, off, n);
    text_setcur(t, s >= 0 ? s : off);
    if (s >= 0) rtable_skip_frame(t);
}

// ---- Vertical replacement tables ----
// A row: the frame character, its replacement on the first line, on the first line with target
// 1 or 2, on other lines, on a corner line or a line below the first with target 1 ("." leaves
// the character), then when the run ends after it: n never, b below the first line, t below the
// first line with target 1, a at any line.
const char* const kVHeavy[] = {
    "│┃┃┃┃n", "┌┎┎┎┎n", "┐┒┒┒┒n", "┘┨┨┚┚b", "└┠┠┖┖b", "├┠┠┠┠t", "┬┰┰..b", "┤┨┨┨┨t",
    "┴╂╂┸┸b", "┼╂╂╂╂t", "┃....n", "┏....n", "┓....n", "┛┫┫..b", "┗┣┣..b", "┣....t",
    "┳....b", "┫....t", "┻╋╋┻┻b", "╋....t", "┠....t", "┯┳┳..b", "┨....t", "┷╋╋┻┻b",
    "┿╋╋╋╋t", "┝┣┣┣┣t", "┰....b", "┥┫┫┫┫t", "┸╂╂┸┸b", "╂....t", "┍┏┏┏┏n", "┎....n",
    "┑┓┓┓┓n", "┒....n", "┕┣┣┗┗b", "┖┠┠..b", "┙┫┫┛┛b", "┚┨┨..b", "╳┃┃┃┃n", nullptr,
};
const char* const kVLight[] = {
    "│....n", "┌....n", "┐....n", "┘┤┤..b", "└├├..b", "├....t", "┬....b", "┤....t",
    "┴┼┼┴┴b", "┼....t", "┃││││n", "┏┍┍┍┍n", "┓┑┑┑┑n", "┛┥┥┙┙b", "┗┝┝┕┕b", "┣┝┝┝┝t",
    "┳┯┯..b", "┫┥┥┥┥t", "┻┿┿┷┷t", "╋┿┿┿┿t", "┠├├├├t", "┯....b", "┨┤┤┤┤t", "┷┿┿┷┷t",
    "┿....t", "┝....t", "┰┬┬..b", "┥....t", "┸┼┼┴┴b", "╂┼┼┼┼t", "┍....n", "┎┌┌┌┌n",
    "┑....n", "┒┐┐┐┐n", "┕┝┝..b", "┖├├└└b", "┙┥┥..b", "┚┤┤┘┘b", "╳││││n", nullptr,
};
// ┫ loses its down arm as ┛ on the run's first line and keeps it as ┓ on its last, as every other
// tee of the table does.
const char* const kVNone[] = {
    "│╳╳╳╳n", "┌────n", "┐────n", "┘────a", "└────a", "├─└─┌t", "┬──..b", "┤─┘─┐t",
    "┴────b", "┼─┴─┬t", "┃╳╳╳╳n", "┏━━━━n", "┓━━━━n", "┛━━━━a", "┗━━━━a", "┣━┗━┏t",
    "┳━━..b", "┫━┛━┓t", "┻━━━━t", "╋━┻━┳t", "┠─┖─┎t", "┯━━..b", "┨─┚─┒t", "┷━━━━t",
    "┿━┷━┯t", "┝━┕━┍t", "┰──..b", "┥─┙─┑t", "┸────b", "╂─┸─┰t", "┍━━━━n", "┎────n",
    "┑━━━━n", "┒────n", "┕━━━━a", "┖────a", "┙━━━━a", "┚────a", "╳....n", nullptr,
};
// The horizontal characters by line (first, other, end) and column (first, inner, last).
const char* const kVRuleHeavy[2] = {"┎┰┒┠╂┨┖┸┚", "┏┳┓┣╋┫┗┻┛"};  // ─, ━
const char* const kVRuleLight[2] = {"┌┬┐├┼┤└┴┘", "┍┯┑┝┿┥┕┷┙"};

// ---- Horizontal replacement table ----
// A row: the frame character, then for the first cell heavy, light, none and for a following
// cell heavy, light, none; "." leaves it. │ and ┃ close a row differently (kHClosing).
const char* const kH[] = {
    "─━.╳━.╳", "│┝├.┿┼.", "┌┍..┯┬.", "┐┯┬.┑.│", "┘┷┴.┙.│", "└┕..┷┴.", "├┝.│┿┼│",
    "┬┯.┐┯.┌", "┤┿┼.┥.│", "┴┷.┘┷.└", "┼┿.┤┿.│", "━.─╳.─╳", "┃┣┠.╋╂.", "┏.┎.┳┰.",
    "┓┳┰..┒┃", "┛┻┸..┚┃", "┗.└.┻┸.", "┣.┠┃╋╂┃", "┳.┰┓.┰┏", "┫╋╂..┨┃", "┻.┸┛.┸┗",
    "╋.╂┫.╂┃", "┠┣.┃╋╂┃", "┯.┬┑.┬┍", "┨╋╂.┫.┃", "┷.┴┙.┴┕", "┿.┼┥.┼│", "┝.├│┿┼│",
    "┰┳.┒┳.┎", "┥┿┼..┤│", "┸┻.┚┻.┖", "╂╋.┨╋.┃", "┍.┌.┯┬.", "┎┏..┳┰.", "┑┯┬..┐│",
    "┒┳┰.┓.┃", "┕.└.┷┴.", "┖┗..┻┸.", "┙┷┴..┘│", "┚┻┸.┛.┃", "╳......", nullptr,
};
// A closing │ or ┃ following the run's first cell: heavy, light.
const char* const kHClosing[] = {"│┥┤", "┃┫┨", nullptr};

// The tokens of a table row: frame characters, or 0 for ".", and a trailing letter.
struct TROW {
    uint32_t f[8];
    char tail;
};

TROW parse_row(const char* s) {
    TROW r{};
    int k = 0;
    while (*s && k < 8) {
        if (*s == '.') {
            r.f[k++] = 0;
            s++;
            continue;
        }
        int n = 0;
        uint32_t c = rtable_glyph(s, &n);
        if (!n) {
            r.tail = *s;
            break;
        }
        r.f[k++] = c;
        s += n;
    }
    return r;
}

// The row of the table for F; null when F is not listed.
bool find_row(const char* const* table, uint32_t f, TROW* out) {
    for (int i = 0; table[i]; i++) {
        TROW r = parse_row(table[i]);
        if (r.f[0] == f) {
            *out = r;
            return true;
        }
    }
    return false;
}

uint32_t pick(const char* list, int index) {
    const char* p = list;
    for (int i = 0; *p; i++) {
        int n = 0;
        uint32_t c = rtable_glyph(p, &n);
        if (!n) return 0;
        if (i == index) return c;
        p += n;
    }
    return 0;
}

bool next_is_row(HVIEW v, HTEXT t, int64_t line) {
    int64_t n = next_line(t, line);
    if (n < 0 || n >= text_len(t)) return false;
    return layout_line_indent(v, text_posptr(t, n), nullptr) != 0;
}

}  // namespace

uint32_t rtable_glyph(const char* s, int* len) {
    if (len) *len = 0;
    if (!s || !*s) return 0;
    for (int i = 0; i < 41; i++)
        if (std::strncmp(s, kGlyphs + 3 * i, 3) == 0) {
            if (len) *len = 3;
            return kCodes[i];
        }
    return 0;
}

uint32_t rtable_frame_at(HTEXT t, int64_t pos, int* len) {
    if (len) *len = 0;
    Line r;
    if (!line_at(t, pos, &r)) return 0;
    return frame_in(r, pos - r.start, len);
}

int64_t rtable_cell_pos(HTEXT t, int64_t pos, int n) {
    Line r;
    if (!line_at(t, pos, &r)) return -1;
    int64_t off = cell_off(r, n);
    return off < 0 ? -1 : r.start + off;
}

int rtable_replace_frame(HTEXT t, int64_t pos, uint32_t code) {
    int old = 0;
    if (!code || !rtable_frame_at(t, pos, &old)) return 0;
    text_setcur(t, pos);
    text_delete(t, old);
    return int(text_addchar(t, code));
}

void rtable_after_replace(HTEXT, DRAWSTATE*) {}

int rtable_line_has_corner(HTEXT t, const char* line) {
    int64_t pos = line ? text_ptrlog(t, line) : -1;
    Line r;
    return pos >= 0 && line_at(t, pos, &r) && has_corner(r) ? 1 : 0;
}

int rtable_find_top(HTEXT t, int mode) {
    Line r;
    if (!line_at(t, text_getcur(t), &r)) return 0;
    const int b = column_of(r, text_getcur(t) - r.start);
    int64_t off = cell_off(r, b);
    if (off < 0) return 0;
    int64_t at = r.start + off;
    for (;;) {
        uint32_t c = frame_in(r, off, nullptr);
        // ┕ ┖ ┙ ┚ close a column at the bottom as └ ┘ do: a search that stopped at them would
        // never reach the rest of the column.
        if (one_of(c, "┌┐┬┏┓┳┯┰┍┎┑┒")) break;
        bool rule = c == g("─") || c == g("━");
        if (rule && (mode != 0 || has_corner(r))) break;
        if (mode != 0 && one_of(c, "┘└├┤┴┼┛┗┣┫┻╋┠┨┷┿┝┥┸╂┕┖┙┚")) break;
        if (r.start == 0) break;
        Line up;
        int64_t prev = text_prevlinelog(t, r.start);
        if (prev < 0 || prev >= r.start || !line_at(t, prev, &up)) break;
        int64_t uo = cell_off(up, b);
        if (uo < 0) break;  // the line below, where the search stands, is the top
        r = up;
        off = uo;
        at = r.start + off;
    }
    text_setcur(t, at);
    return 1;
}

void rtable_set_vertical(HVIEW v, int a, uint32_t w, int target) {
    if (!v || !v->text || target < RTW_RUN || target > RTW_LINE) return;
    HTEXT t = v->text;
    const char* const* table = w == RTW_VHEAVY ? kVHeavy : w == RTW_VLIGHT ? kVLight : w == RTW_VNONE ? kVNone : nullptr;
    if (!table) return;
    const int64_t ln0 = text_curline(t);
    int64_t s = rtable_cell_pos(t, text_getcur(t), a);
    if (s < 0) return;
    text_setcur(t, s);
    if (target != RTW_LINE) rtable_find_top(t, target);
    int64_t line = text_bol(t, text_getcur(t));
    for (int i = 0; line >= 0 && line < text_len(t); i++) {
        Line r;
        if (!line_at(t, line, &r)) break;
        int64_t off = cell_off(r, a);
        if (off < 0) break;
        const bool corner = i > 0 && has_corner(r);
        bool stop = corner || (i == 0 && target == RTW_LINE);
        if (uint32_t f = frame_in(r, off, nullptr)) {
            const bool last = cell_off(r, a + 1) < 0;
            if (f == g("─") || f == g("━")) {
                const char* const* rules = w == RTW_VHEAVY ? kVRuleHeavy : w == RTW_VLIGHT ? kVRuleLight : nullptr;
                if (rules) {
                    int lk = i == 0 ? 0 : corner || target != RTW_RUN || !next_is_row(v, t, line) ? 2 : 1;
                    int ck = last ? 2 : a == 1 ? 0 : 1;
                    replace(t, r.start + off, pick(rules[f == g("━")], lk * 3 + ck));
                }
                stop = stop || (i > 0 && target == RTW_CELL);
            } else {
                TROW row;
                if (find_row(table, f, &row)) {
                    int col = i == 0 ? (target == RTW_RUN ? 1 : 2) : corner || target == RTW_CELL ? 4 : 3;
                    if (row.f[col]) replace(t, r.start + off, row.f[col]);
                    stop = stop || row.tail == 'a' || (row.tail == 'b' && i > 0) || (row.tail == 't' && i > 0 && target == RTW_CELL);
                }
            }
        }
        if (stop) break;
        line = next_line(t, line);
    }
    return_to(t, ln0, a);
}

void rtable_set_horizontal(HTEXT t, int n, uint32_t w, uint32_t flags) {
    const int target = int(flags & 0xFF);
    const int wk = w == RTW_HHEAVY ? 0 : w == RTW_HLIGHT ? 1 : w == RTW_HNONE ? 2 : -1;
    if (!t || wk < 0) return;
    Line r;
    if (!line_at(t, text_getcur(t), &r) || cell_off(r, n) < 0) return;
    const int64_t ln0 = text_curline(t);
    text_setcur(t, r.start + cell_off(r, n));
    if (target == RTW_RUN) {
        DRAWSTATE ds{};
        uint32_t f = frame_in(r, cell_off(r, n), nullptr);
        int rr = f && rtable_box_class(f, &ds) && !ds.right ? 1 : 0;
        for (int k = n; k >= 1 && cell_off(r, k) >= 0; k--) {
            uint32_t c = frame_in(r, cell_off(r, k), nullptr);
            if (one_of(c, "┌└├┏┗┣┠┝┍┎┕┖")) {
                n = k;
                break;
            }
            if (one_of(c, "┤┫┨┥")) break;
            if (c == g("│") || c == g("┃")) {
                if (!rr) break;
                if (k == 1) {
                    n = 1;
                    break;
                }
            }
        }
    }
    int64_t off = cell_off(r, n);
    TROW row;
    if (uint32_t f = frame_in(r, off, nullptr); f && find_row(kH, f, &row) && row.f[1 + wk])
        replace(t, r.start + off, row.f[1 + wk]);
    for (int j = 1;; j++) {
        line_at(t, r.start, &r);
        int64_t o = cell_off(r, n + j);
        uint32_t f = frame_in(r, o, nullptr);
        if (o < 0 || !f) break;
        const bool closing = target != RTW_RUN || cell_off(r, n + j + 1) < 0;
        uint32_t to = 0;
        TROW cl;
        if (closing && wk < 2 && find_row(kHClosing, f, &cl))
            to = cl.f[1 + wk];
        else if (find_row(kH, f, &row))
            to = row.f[4 + wk];
        if (to) replace(t, r.start + o, to);
        if (target != RTW_RUN) break;
    }
    return_to(t, ln0, n);
}
