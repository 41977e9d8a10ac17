#include "draw/drawmargin.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/code.h"
#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawchar.h"
#include "draw/drawfold.h"
#include "draw/drawframe.h"
#include "draw/drawhelp.h"
#include "draw/drawline.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "ui/olpane.h"
#include "view/ovw.h"
#include "host/gdi.h"
#include "host/wnd.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/font.h"
#include "view/viewkind.h"

namespace {

constexpr int32_t kNoMarginKind = 943213586, kMenuKind = 613533;
constexpr uint8_t kOutlineRole = 53;
constexpr int kOpaque = 2, kTransparent = 1;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }

HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }

// The base line height a row must reach to carry a number: a negative line gap counts as its
// absolute value added to the height.
bool tall_enough(HVIEW v, const DISPLINE* rec) {
    int64_t base = v->lineheight > 0 ? v->lineheight : 0;
    if (v->drawgap < 0) base += -int64_t(v->drawgap);
    return rec->height == 0 || rec->height >= base || v->hexbytes;
}

bool phantom(HVIEW v, int64_t n) { return (v->rd.pflags & PF_PHANTOM) && n > view_line_total(v); }

// The row holds logical position pos (its end only when it is the text's last row).
bool holds(HVIEW v, const DISPLINE* rec, int64_t pos) {
    if (pos < 0) return false;
    int64_t a = int64_t(rec->pos), e = a + int64_t(rec->len);
    return pos >= a && (pos < e || (pos == e && e == text_len(v->text)));
}

// An overview's rows keep their own state in the margin's fold bits (ovw.h): their marks are
// worked out from the overview instead.
bool fold_shown(HVIEW v, int64_t n, const DISPLINE* rec) {
    if (!rec->height || !v->mg.foldmarks || v->kind == kNoMarginKind || v->role == kOutlineRole) return false;
    if (v->ovw) return ovw_split_row(v, rec) || ovw_row_can_fold(v, rec);
    return rec->kindbits & DLK_FOLDMARK;
}

// The fold-mark bit of a row: on the first row of a text line, whether its heading has deeper
// lines after it, found once per row.
void update_fold_bit(HVIEW v, const DISPLINE* rec) {
    if (!rec || !v->rd.drawing || !view_is_plain_kind(v) || !(rec->flags & DLF_HEAD) || v->ovw) return;
    if (rec->kindbits & DLK_FOLDCHECKED) return;
    DISPLINE* r = const_cast<DISPLINE*>(rec);
    r->kindbits |= DLK_FOLDCHECKED;
    // A program line that opens a block shows a fold mark as well (tested once per row).
    if (ovw_row_can_fold(v, rec)) r->kindbits |= DLK_FOLDMARK;
    else r->kindbits &= ~DLK_FOLDMARK;
}

int put(char* out, int at, const char* s) {
    int n = int(std::strlen(s));
    n = std::min(n, 19 - at);
    if (n > 0) std::memcpy(out + at, s, size_t(n));
    return at + std::max(n, 0);
}

// Page and line within the page of display line n at lpp lines a page; every line is on page 1
// without a page length.
void page_of_line(int64_t n, int32_t lpp, int64_t* page, int64_t* line) {
    if (lpp <= 0) {
        *page = 1;
        *line = n;
        return;
    }
    *page = (n - 1) / lpp + 1;
    *line = (n - 1) % lpp + 1;
}

}  // namespace

int32_t draw_number_digit_width(HVIEW v) {
    if (!v) return 8;
    if (v->mg.ownfont)
        if (VIEWFONT* f = draw_number_font(v)) return f->digitwidth > 0 ? f->digitwidth : 8;
    return v->digitwidth > 0 ? v->digitwidth : 8;
}

int draw_shows_numbers(HVIEW v) {
    // Lists, menus and fields have rows of their own, never a margin.
    return v && v->numbers && !view_is_list_kind(v) && v->kind != kMenuKind && !view_is_field_kind(v) ? 1 : 0;
}

int32_t draw_number_area_width(HVIEW v) {
    if (!draw_shows_numbers(v)) return 0;
    if (v->mg.diary) return std::max(v->mg.diarywidth, 0);
    int64_t w = int64_t(v->numdigits) * draw_number_digit_width(v) * scale_of(v);
    return int32_t(std::min<int64_t>(w, INT32_MAX / 2));
}

VIEWFONT* draw_number_font(HVIEW v) {
    if (!v) return nullptr;
    // Asked for each time: the view's list keeps the font, and a font change frees the list.
    VIEWFONT* base = v->measurefont ? v->measurefont : v->curfont;
    if (v->printlayout)
        return base ? font_select(v, base->face, std::max<int32_t>(base->size * 9 / 10, 10), 0, base->flags & 0xFFFF00) : nullptr;
    return font_select(v, font_ui_face(), v->vertical ? 120 : 80, 0, 0);
}

void draw_end_shift(HVIEW v) {
    if (!v) return;
    v->rd.secondpass = 0;
    if (HDC dc = dc_of(v))
        if (!v->nobgfill) SetBkMode(dc, kOpaque);
}

int draw_margin_text(HVIEW v, int64_t n, const DISPLINE* rec, const DRAWSTATE* ds, char out[20], uint32_t* marks) {
    uint32_t m = 0;
    if (out) std::memset(out, 0, 20);
    if (marks) *marks = 0;
    if (!v || !v->text || !rec || !out) return 0;
    HTEXT t = v->text;
    int at = 0;
    if (t->partwin && t->partwin->offset) out[at++] = '+';
    const bool tall = tall_enough(v, rec);
    const bool ghost = phantom(v, n);
    if (fold_shown(v, n, rec)) m |= MGM_FOLD;
    char num[24] = {};
    if (v->hexbytes) {
        if (tall) {
            // Offsets in the file: a text loaded from the middle of a file counts from its start.
            uint64_t off = rec->pos + (t->partwin ? t->partwin->offset : 0);
            if (v->hexbytes == 1) std::snprintf(num, sizeof num, "%08llX", static_cast<unsigned long long>(off));
            else std::snprintf(num, sizeof num, "%u", unsigned(off / v->hexbytes + 1));
        }
        at = put(out, at, num);
        if (marks) *marks = m;
        return at;
    }
    int64_t L = text_linenum(t, int64_t(rec->pos));
    if (L == 0) {
        int64_t last = text_linenum(t, text_len(t));
        L = last ? last + 1 : int64_t(v->mg.logbase) + 1;
    }
    if (L && !ghost)
        if (const LINEREC* lr = text_linerec(t, L, 0))
            if (lr->lenmark & LINEREC_MARK) m |= MGM_FLAGGED;
    if (!v->printdc) {
        for (int i = 1; i <= 4; i++)
            if (v->vc.saved[i] > 0 && holds(v, rec, v->vc.saved[i] - 1)) m |= MGM_MARKED;
        if (rec->flags & DLF_MARKED) m |= MGM_MARKED;
    }
    const bool display = v->mg.numbering != 0;
    int64_t N = display ? n : (rec->flags & DLF_HEAD) ? L : 0;
    HVIEW heads = v->mg.sectionrel ? outline_find_headlist(v) : nullptr;
    if (N && heads && heads != v && heads->headbarpos > 0 && heads->headbarpos <= text_len(t)) {
        // Numbers count from the heading the heading list shows: its line shows none, the next 1.
        const int64_t H = text_linenum(t, heads->headbarpos);
        if (display) {
            const int64_t next = text_nextlinelog(t, text_bol(t, heads->headbarpos));
            const int64_t D = next > heads->headbarpos && next <= text_len(t) ? view_line_of_pos(v, next) : 0;
            N = D > 0 && N >= D ? N - D + 1 : 0;
        } else {
            N = H > 0 && N > H ? N - H : 0;
        }
    } else if (N) {
        N -= display ? v->mg.dispbase : v->mg.logbase;
    }
    if (v->mg.diary) {
        N = N - v->toprow + 1;
        if (N < 1 || N > 12) N = 0;
    }
    const int digits = v->numdigits;
    const int32_t lpp = v->rd.linesperpage;
    if (N > 0 && tall && !ghost) {
        if (v->mg.diary) {
            if (N <= 9) {
                const char fw[5] = {' ', char(0x82), char(0x4F + N), ' ', 0};
                at = put(out, at, fw);
            } else {
                std::snprintf(num, sizeof num, " 1%d ", int(N - 10));
                at = put(out, at, num);
            }
        } else if (!view_is_outline_kind(v) && ds && ds->heading_number && v->mg.headnumbers) {
            std::snprintf(num, sizeof num, "H%d", int(ds->heading_number));
            at = put(out, at, num);
            m |= MGM_HEADING;
        } else if (v->mg.pagemode && lpp > 0 && v->mg.numbering != 2) {
            int64_t page, line;
            page_of_line(n, lpp, &page, &line);
            // A first page number of 0 is one not set: pages count from 1.
            const int64_t first = v->rd.firstpage > 0 ? v->rd.firstpage : 1;
            if (line == 1) std::snprintf(num, sizeof num, "P%lld", static_cast<long long>(first + page - 1 + v->rd.pageoffset));
            else std::snprintf(num, sizeof num, "%lld", static_cast<long long>(line));
            at = put(out, at, num);
        } else if (v->printlayout || lpp <= 0 || v->mg.numbering != 1) {
            int64_t shown = N;
            if (digits < 10) {
                int64_t mod = 10;
                for (int i = 1; i < digits; i++) mod *= 10;
                shown %= mod;
            }
            std::snprintf(num, sizeof num, "%lld", static_cast<long long>(shown));
            if (m & MGM_FOLD) {
                const int32_t cw = v->halfwidth > 0 ? v->halfwidth : 8;
                const int64_t k = (int64_t(digits) * cw - draw_fold_column_width(v)) / cw;
                const int64_t len = int64_t(std::strlen(num));
                if (k > 0 && len > k + 1) std::memmove(num, num + (len - k - 1), size_t(k + 2));
            }
            at = put(out, at, num);
        } else {
            // Forced page breaks start pages of their own.
            int64_t line = 0;
            const int64_t page = view_page_of_line(v, n, &line);
            if (line == 1) std::snprintf(num, sizeof num, "P%lld", static_cast<long long>(page));
            else std::snprintf(num, sizeof num, "%lld", static_cast<long long>(line));
            at = put(out, at, num);
        }
    }
    if (marks) *marks = m;
    return at;
}

void draw_margin(HVIEW v, int64_t, int64_t, int64_t n, const DISPLINE* rec, DRAWSTATE* ds) {
    if (!v || !rec || !draw_shows_numbers(v)) return;
    const int32_t u = scale_of(v);
    const int32_t x0 = v->drawcurx;
    const int32_t x1 = x0 + draw_number_area_width(v);
    const int32_t dw = draw_number_digit_width(v) * u;
    const int32_t x2 = v->mg.diary ? x1 + 2 * u : x1 + dw;
    if (v->rd.capture && v->mg.capture) {
        char buf[20];
        int len = draw_margin_text(v, n, rec, ds, buf, nullptr);
        const int pad = std::max(0, int(v->mg.diary ? 0 : v->numdigits) - len);
        char line[64];
        std::memset(line, ' ', size_t(pad));
        std::memcpy(line + pad, buf, size_t(len));
        line[pad + len] = ' ';
        text_gotoend(v->rd.capture);
        text_insert(v->rd.capture, line, TI_BYTES | uint32_t(pad + len + 1));
        text_gotoend(v->rd.capture);
        if (fold_shown(v, n, rec)) draw_fold_mark_of_line(v, x0 / u + draw_fold_column_width(v), n, rec, 0);
        v->drawcurx = x2;
        return;
    }
    const bool drawing = v->rd.drawing && !v->rd.capture && !v->mg.keep;
    update_fold_bit(v, rec);
    HDC dc = drawing ? dc_of(v) : nullptr;
    if (!dc) {
        v->drawcurx = x2;
        return;
    }
    char buf[20];
    uint32_t marks = 0;
    int len = draw_margin_text(v, n, rec, ds, buf, &marks);
    const bool own = v->mg.ownfont && draw_number_font(v);
    const int32_t under = v->rd.underline;
    const int32_t top = v->drawtop, bottom = v->drawtop + v->drawheight;
    const uint32_t numcolor = v->mg.hascolors ? v->mg.numcolor : v->textfg;
    const uint32_t numbg = v->mg.hascolors ? v->mg.numbg : v->textbg;
    const bool marked = marks & MGM_MARKED, flagged = marks & MGM_FLAGGED;
    uint32_t fg = numcolor, bg = numbg;
    // Inverse: without an accent colour of its own the text takes the margin's background.
    if (marked) bg = numcolor, fg = v->mg.accent ? v->mg.accent : numbg;
    else if (flagged && v->mg.flagmode == 1) bg = v->mg.flagbg;
    if (v->mg.diary) bg = v->mg.diarybg, fg = v->mg.diaryfg;

    HBRUSH back = CreateSolidBrush(numbg), mark = bg == numbg ? nullptr : CreateSolidBrush(bg);
    HGDIOBJ oldbrush = SelectObject(v->hwnd, back);
    VIEWFONT* numfont = own ? draw_number_font(v) : nullptr;
    VIEWFONT* prevfont = own ? view_use_font(v, numfont) : nullptr;

    uint16_t w[24];
    int wn = len ? int(std::clamp<int64_t>(code_mbtow(buf, len, w, 24), 0, 24)) : 0;
    int32_t tw = wn ? draw_wtext_width(v, dc, w, wn, nullptr, 0) : 0;
    while (wn > 0 && tw > x1 - x0) tw = draw_wtext_width(v, dc, w, --wn, nullptr, 0);
    int32_t x = x0;
    const int32_t pad = (x1 - x0) - tw;
    if (pad > 0) {
        // The diary's brush reaches one pixel above the line in vertical writing.
        HBRUSH diary = v->mg.diary ? CreateSolidBrush(v->mg.diarybg) : nullptr;
        if (diary) SelectObject(v->hwnd, diary);
        draw_fill_sparing_underline(v, x, top - (v->mg.diary && v->vertical ? 1 : 0), x + pad, bottom, under, 0);
        if (diary) {
            SelectObject(v->hwnd, back);
            DeleteObject(diary);
        }
        x += pad;
    }
    if (mark) SelectObject(v->hwnd, mark);
    // Under the number itself wherever its background is not the row's.
    if (bg != v->textbg || own || v->rd.spaceabove || v->rd.spacebelow) draw_fill_sparing_underline(v, x, top, x1, bottom, under, 0);
    const uint32_t oldfg = draw_set_text_color(v, fg);
    const uint32_t oldbg = SetBkColor(dc, bg);
    int32_t y = top + v->rd.textofs + rec->topgap;
    if (own) {
        VIEWFONT* f = numfont;
        if (v->rd.ascent > f->ascent) y += v->rd.ascent - f->ascent;
        v->rd.marginnest++;
    }
    if (wn) {
        draw_wtext(v, x, y, w, wn, nullptr);
        if (flagged && v->mg.flagmode == 0) {
            // Bold by a second pass one pixel to the left.
            SetBkMode(dc, kTransparent);
            v->rd.secondpass = 1;
            draw_wtext(v, x - u, y, w, wn, nullptr);
            draw_end_shift(v);
        }
    }
    if (own) v->rd.marginnest--;
    draw_set_text_color(v, oldfg);
    SetBkColor(dc, oldbg);
    if (!own) view_fill_text_band(v, x, x1);
    if (own) view_use_font(v, prevfont);
    if (marks & MGM_FOLD) draw_fold_mark_of_line(v, x0 / u + draw_fold_column_width(v), n, rec, 0);

    // The gap after the number area and its marks.
    SelectObject(v->hwnd, back);
    draw_fill_sparing_underline(v, x1, top, x2, bottom, under, 0);
    if (!v->mg.diary) {
        HPEN pen = CreatePen(0, 1, numcolor);
        HGDIOBJ oldpen = SelectObject(dc, pen);
        const int32_t sx = x1 + dw / 2;
        draw_view_segment(v, sx, top, sx, bottom);
        if (v->kind != kNoMarginKind && (rec->flags & DLF_OPEN)) {
            int32_t ty = std::min(top + v->rd.ascent + 2, bottom - 1);
            if (ty == under) ty--;
            draw_view_segment(v, x0 + pad - dw / 3, ty, x1 + dw / 3, ty);
        }
        SelectObject(dc, oldpen);
        DeleteObject(pen);
        if (v->rd.caretunder && n == v->caretdisp && under >= top && under < bottom) {
            HPEN upen = CreatePen(0, 1, v->rd.undercolor);
            oldpen = SelectObject(dc, upen);
            draw_view_segment(v, x0, under, x2, under);
            SelectObject(dc, oldpen);
            DeleteObject(upen);
        }
    }
    SelectObject(v->hwnd, oldbrush);
    DeleteObject(back);
    if (mark) DeleteObject(mark);
    v->drawcurx = x2;
}

int32_t draw_row_lead(HVIEW v, const DISPLINE* rec) {
    if (!v) return 0;
    int64_t lead = draw_number_width(v);
    if (rec && v->tr.on && view_is_outline_kind(v)) lead += int64_t(draw_tree_level_x(v, rec->level)) * scale_of(v);
    return int32_t(std::min<int64_t>(lead, INT32_MAX / 2));
}

int64_t draw_row_start(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t n, const DISPLINE* rec, int64_t x) {
    if (!v || !rec || (!draw_shows_numbers(v) && !(v->tr.on && view_is_outline_kind(v)))) return x;
    if (op != DRAWOP_DRAW) return x + draw_row_lead(v, rec);
    if (!v->colorsok) draw_setup_colors(v);
    draw_get_dc(v);
    const uint32_t wasdrawing = v->rd.drawing;
    v->rd.drawing = 1;
    v->drawcurx = int32_t(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2));
    if (draw_shows_numbers(v)) draw_margin(v, phys, linestart, n, rec, nullptr);
    if (v->tr.on && view_is_outline_kind(v)) draw_outline_tree(v, n, rec, 1);
    v->rd.drawing = wasdrawing;
    draw_release_dc(v);
    return v->drawcurx;
}
