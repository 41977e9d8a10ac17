#include "edit/carethit.h"

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawpaint.h"
#include "edit/caretrect.h"
#include "host/geom.h"
#include "markup/mdroads.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/rowtext.h"

namespace {

constexpr uint8_t kMarkdownKind = 14;  // the Markdown text type

int64_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }

// The byte at the row offset k, 0 past the text.
const char* row_ptr(HVIEW v, const DISPLINE* r, int64_t k) {
    int64_t log = int64_t(r->pos) + k;
    if (log < 0 || log >= text_len(v->text)) return nullptr;
    return text_posptr(v->text, log);
}
bool is_break(const char* p) { return p && (*p == '\r' || *p == '\n'); }
int char_len(const char* p) {
    int n = p ? text_chrlen(p) : 0;
    return n > 0 ? n : 1;
}

}  // namespace

int caret_is_bar(HVIEW v) {
    if (!v) return 0;
    int s = caret_shape(v);
    if (s == 1) return 1;
    uint32_t k = v->keyset;
    return s == 0 && k != KEYSET_818 && k != KEYSET_22262887 && k != KEYSET_39543606 && k != KEYSET_5743;
}

int64_t caret_char_units(const char* bytes, int64_t length) {
    if (!bytes) return 0;
    int64_t units = 0;
    for (int64_t i = 0; i < length;) {
        switch (text_chrclass(bytes + i)) {
        case CK_HIRA: case CK_KATA: case CK_ZSYM: case CK_KANJI: case CK_ZALNUM: case CK_ZSPACE: units += 2; break;
        default: units += 1; break;
        }
        int n = text_chrlen(bytes + i);
        i += n > 0 ? n : 1;
    }
    return units;
}

int64_t caret_units_before_last(const char* bytes, int64_t length) {
    if (!bytes || length <= 0) return 0;
    int64_t last = 0;
    for (int64_t i = 0; i < length;) {
        last = i;
        int n = text_chrlen(bytes + i);
        i += n > 0 ? n : 1;
    }
    return caret_char_units(bytes, last);
}

int64_t caret_hit_x(HVIEW v, int64_t line, int32_t x, int flags) {
    if (!v || !v->text || line <= 0) return -1;
    const DISPLINE* r = view_line(v, line, 0);
    if (!r) return -1;
    ROWTEXT lend(v, r);
    HTEXT t = v->text;
    draw_get_dc(v);
    int64_t q = text_physpos(t, int64_t(r->pos));
    int64_t P = v->hexbytes ? -1 : text_linestart(t, q);
    // Where pixels meet the renderer's x units: on screen the hit point is one pixel further
    // right, in thousandths of a pixel.
    const int64_t sc = scale_of(v);
    const int64_t saved = v->hitx;
    const int64_t hit = int64_t(x) * sc + (sc > 1 ? sc : 0);
    v->hitx = hit;
    if (v->rd.stylepass) draw_line(v, q, P, DRAWOP_PREPASS, line, r, 0);
    int64_t k = draw_line(v, q, P, DRAWOP_HIT, line, r, 0);
    const int64_t bx = v->hitx;
    const int64_t cw = int64_t(v->measurew) * sc;
    if (v->rd.stylepass && v->styleruns) {
        text_free(v->styleruns);
        v->styleruns = nullptr;
    }
    if (k < 0) k = 0;
    const int64_t rowlen = int64_t(r->len);
    const char* c = row_ptr(v, r, k);
    if ((flags & CHX_ROUND) && caret_is_bar(v) && !v->clickstart && c && k < rowlen && !is_break(c) &&
        !draw_tag_at(v, q + k, nullptr, nullptr, nullptr, 0) &&
        !(*c == '\t' && uint32_t(v->kind) == VIEWKIND_PROPLIST)) {
        int n = char_len(c);
        int64_t e = caret_char_units(c, n) * v->charspacing * sc;
        if (bx + (cw - e) / 2 < hit) k += n;
    }
    // x counts from the row's origin at the left margin's edge: negative in the margin. The text
    // itself may start further right (a list head, an indent).
    int rleft = 0;
    if (k == 0 && (flags & CHX_LEFTOF)) {
        if (v->rd.leftmargin && !v->marginhit) {
            rleft = x < 0;
        } else {
            int64_t start = draw_line(v, q, P, DRAWOP_OFFSET_X, line, r, 0);
            rleft = hit < start * sc;
        }
    }
    c = row_ptr(v, r, k);
    if ((flags & CHX_VISIBLE) && bx < -int64_t(v->scrollx) * sc && c && k + char_len(c) <= rowlen && !is_break(c))
        k += char_len(c);
    // The end of a row needs no rule of its own here: for an x past the row the renderer answers
    // the row's end (before its line break), which already stands after the row's last character
    // and not at the start of the next row. A boundary x that equals the hit x is an ordinary hit
    // (the pixel left of a character's start), and moving on past that character would put the
    // caret a whole character to the right of the click.
    c = row_ptr(v, r, k);
    if (t->dockind == kMarkdownKind && is_break(c) && k >= 2) {
        // Before the hard-break marker: the row's bytes up to the break are contiguous.
        const char* a = row_ptr(v, r, 0);
        if (a && c - a == k) k = text_road_or(c, md_roads.break_spaces, a, c) - a;
    }
    v->hitx = saved;
    draw_release_dc(v);
    if (flags & CHX_LEFTOF) return rleft;
    if (flags & CHX_CARET) v->vc.column = uint64_t(k);
    return q + k;
}

int64_t caret_hit_desired_x(HVIEW v, int64_t line, int rounding) {
    if (!v) return -1;
    return caret_hit_x(v, line, v->vc.desiredx, (rounding ? CHX_ROUND : 0) | CHX_CARET);
}

int64_t view_pos_from_point(HVIEW v, const POINT* pt) {
    if (!v || !v->text || !pt) return -1;
    POINT in{};
    int64_t n = view_hittest(v, pt, &in, 0);
    if (n <= 0) return -1;
    // The hit point counts from the column's start, where the row's text begins.
    int64_t phys = caret_hit_x(v, n, in.x, 0);
    return phys < 0 ? -1 : text_logpos(v->text, phys);
}

const char* tag_attr_value(const char* tag, const char* end, char letter, int64_t* len) {
    if (!tag || !end || end <= tag) return nullptr;
    const char* p = tag;
    bool first = true;
    for (; p < end; p++) {
        if (*p != 0x1D) continue;
        const char* val = nullptr;
        if (letter == 0) {
            // The unnamed value stands right after the name, before any named one.
            if (first && p + 1 < end && p[1] == '=') val = p + 2;
            else if (first) return nullptr;
        } else if (p + 2 < end && p[1] == letter && p[2] == '=') {
            val = p + 3;
        }
        first = false;
        if (!val) continue;
        const char* e = val;
        while (e < end && *e != 0x1D) e++;
        if (len) *len = e - val;
        return val;
    }
    return nullptr;
}

