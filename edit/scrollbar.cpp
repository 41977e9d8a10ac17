#include "edit/scrollbar.h"

#include <algorithm>

#include "edit/caret.h"
#include "edit/viewscroll.h"
#include "draw/draw.h"
#include "draw/drawpaint.h"
#include "host/geom.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "ui/olpane.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/view.h"
#include "ui/framecmd.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kHscrollOption = 40406081;
constexpr uint32_t kSetCrossBar = 27738368, kSetLineBar = 27738382, kSetOwnCross = 31228614;
constexpr uint32_t kSetOutlineBars = 716190, kFrameRelayout = 10665476;

int32_t client_px(HVIEW v, bool height) {
    RECT r{};
    if (!v->hwnd || !GetClientRect(v->hwnd, &r)) return 0;
    return height ? r.bottom - r.top : r.right - r.left;
}

// Visible lines before display line n.
int64_t visible_before(HVIEW v, int64_t n) {
    int64_t c = 0;
    for (int64_t k = 1; k < n; k++)
        if (const DISPLINE* r = view_line(v, k, 0); r && view_line_visible(v, r)) c++;
    return c;
}

int32_t clamp_size(HVIEW v, int64_t size, int32_t scale) {
    if (size >= scale && !v->pagelayout) return 2 * scale;
    return int32_t(std::max<int64_t>(1, size));
}

bool outline_form(HVIEW v) { return v->outlinedisp || view_is_outline_kind(v) || v->foldlevel; }

}  // namespace

uint32_t view_linebar_bit(HVIEW v) { return v && v->vertical ? SB_STYLE_BIT21 : SB_STYLE_BIT22; }

uint32_t view_crossbar_bit(HVIEW v) { return v && v->vertical ? SB_STYLE_BIT22 : SB_STYLE_BIT21; }

int32_t view_bar_scale(HVIEW v, int cross) {
    if (!v) return 100;
    return (v->barflags & (cross ? SBF_OWNCROSS : SBF_OWNLINE)) ? 1000 : 100;
}

uint32_t view_scrollbar_style(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    uint32_t s = uint32_t(GetWindowLong(v->hwnd, GWL_STYLE));
    if (v->barflags & SBF_OWNLINE) s |= view_linebar_bit(v);
    if (v->barflags & SBF_OWNCROSS) s |= view_crossbar_bit(v);
    return s;
}

void view_set_scrollbar(HVIEW v, int kind, const SCROLLSTATE* rec) {
    if (v && v->hwnd && rec) mac_set_scroll_state(v->hwnd, kind, rec, 1);
}

int64_t caret_section_lines(HVIEW v, int64_t* out, int flag) {
    if (out) *out = 0;
    if (!v) return 0;
    int64_t top = std::max<int64_t>(1, v->toprow), first = 1;
    for (int64_t k = top; k >= 1; k--)
        if (const DISPLINE* r = view_line(v, k, 0); r && r->level) {
            first = k;
            break;
        }
    int64_t count = 0, above = 0;
    for (int64_t k = first;; k++) {
        const DISPLINE* r = view_line(v, k, 1);
        if (!r || (k > first && r->level)) break;
        if (!view_line_visible(v, r) || !r->height) continue;
        count++;
        if (k < top) above++;
    }
    if (out) *out = flag ? first : above;
    return count;
}

int64_t view_content_width(HVIEW v) {
    if (!v) return 0;
    if (v->fixedwidth > 0 && ((v->barflags & (SBF_FIXED1 | SBF_FIXED2)) || v->formkind == 890575 ||
                              v->formkind == 890824 || v->formkind == 32917302))
        return int64_t(v->fixedwidth) * (v->unitscale > 0 ? v->unitscale : 1000);
    int32_t w = draw_wrap_width(v);
    if (w == INT32_MAX) return int64_t(200) * v->halfwidth * (v->unitscale > 0 ? v->unitscale : 1000);
    return w;
}

void view_hscroll_info(HVIEW v, SCROLLSTATE* out) {
    if (!v || !out) return;
    int32_t scale = view_bar_scale(v, 1);
    int64_t units = v->unitscale > 0 ? v->unitscale : 1000;
    int64_t textw = client_px(v, false);
    int64_t w = std::max<int64_t>(view_content_width(v) / units, textw - v->scrollx);
    *out = {16, 7, 2 * scale, 0};
    if (v->hwnd) mac_set_window_option(v->hwnd, kHscrollOption, v->scrollx);
    // A window not sized yet or a font without metrics: the whole thumb, never a division by 0.
    if (w <= 0) return;
    int64_t size = textw * scale / w;
    out->page = size >= scale ? 2 * scale : size <= 0 ? 1 : int32_t(size);
    out->pos = int32_t(-int64_t(v->scrollx) * scale / w);
}

int64_t view_text_lines(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    // A restricted text counts its visible range, which moves without an edit.
    if (!text_lines_by_lf(t) || t->restricted) return text_linecount(t);
    if (!v->sblinesok || v->sblen != text_len(t)) {
        v->sblines = text_linecount(t);
        v->sblen = text_len(t);
        v->sblinesok = 1;
    }
    return v->sblines;
}

void view_text_lines_edited(HVIEW v, int64_t pos, int64_t len, int inserted) {
    if (!v || !v->sblinesok || len <= 0) return;
    HTEXT t = v->text;
    if (!t || !text_lines_by_lf(t)) {
        v->sblinesok = 0;
        return;
    }
    int64_t lfs = text_countlf(t, pos, len);
    v->sblines += inserted ? lfs : -lfs;
    v->sblen += inserted ? len : -len;
}

void view_update_scrollbars(HVIEW v, int norepaint) {
    if (!v || !v->text || (v->scrollopts & 0x20)) return;
    HTEXT t = v->text;
    if (v->layoutcut) {
        HVIEW first = t->view ? t->view : v;
        int64_t line = view_line_of_pos(v, first->lastedit);
        if (std::abs(line - v->toprow) > 5 * view_page_lines(v)) v->layoutcut = 0;
        else if (view_tick() - v->layoutcut < uint32_t(SB_CUT_WAIT)) return;
    }
    if (uint32_t(v->kind) == VIEWKIND_STATUSBAR || uint32_t(v->kind) == VIEWKIND_FIELD) return;
    if (v->sbdelay) {
        if (view_tick() - v->sbdelay < uint32_t(SB_DELAY)) {
            if (v->hwnd) SetTimer(v->hwnd, VIEW_TIMER_SCROLLBARS, 1000);
            return;
        }
        if (v->hwnd) KillTimer(v->hwnd, VIEW_TIMER_SCROLLBARS);
        v->sbdelay = 0;
    }
    if (v->sbbusy) return;
    v->sbbusy = 1;
    uint32_t style = view_scrollbar_style(v);
    // Read after the count walks below: the bit of an earlier paint may belong to another top line.
    auto endbit = [v] { return (v->rd.pflags & PF_EOT) != 0; };
    if (style & view_linebar_bit(v)) {
        int32_t scale = view_bar_scale(v, 0);
        bool own = (v->barflags & SBF_OWNLINE) != 0, end = false, placed = false;
        int64_t size = 0, pos = 0, f = 0;
        int32_t tall = view_top_line_tall(v);
        if (tall > 0) {
            int32_t ch = client_px(v, true);
            size = int64_t(ch) * scale / tall;
            end = ch >= tall;
            pos = int64_t(v->vc.toppx) * scale / tall;
            placed = true;
        } else if (v->hexbytes) {
            f = draw_paint(v, PAINT_COUNT_FULL);
            size = f * scale / std::max<int64_t>(1, view_line_total(v));
        } else if (outline_form(v)) {
            int64_t above = 0, e = std::max<int64_t>(1, caret_section_lines(v, &above, 0));
            f = draw_paint(v, PAINT_COUNT_FULL);
            size = f * scale / e;
            int64_t sz = clamp_size(v, size, scale);
            const DISPLINE* top = view_line(v, v->toprow, 0);
            if (v->vertical)
                pos = !own && top && top->level ? 101 - sz : (e - above - f) * scale / e;
            else
                pos = !own && endbit() ? 101 - sz : above * scale / e;
            placed = true;
        } else {
            int64_t e = std::max<int64_t>(1, view_text_lines(v));
            f = draw_paint(v, PAINT_COUNT_FULL);
            size = f * scale / e;
            end = v->pinend && !v->pagelayout && f >= e;
        }
        SCROLLSTATE rec{16, 7, clamp_size(v, size, scale), 0};
        if (placed) {
            rec.pos = int32_t(pos);
        } else if (text_len(t) < SB_BYTE_ESTIMATE || t->restricted) {
            int64_t n = std::max<int64_t>(1, v->hexbytes ? view_line_total(v) : view_text_lines(v));
            int64_t b = visible_before(v, std::max(1, v->toprow));
            if (v->vertical) rec.pos = int32_t((n - b - f) * scale / n);
            else rec.pos = !own && endbit() ? 101 - rec.page : int32_t(b * scale / n);
        } else {
            // Large texts: by bytes, so that no full layout is needed.
            int64_t shown = 0;
            for (int64_t k = 0; k < f; k++)
                if (const DISPLINE* r = view_line(v, v->toprow + k, 0)) shown += int64_t(r->len);
            int64_t r = text_len(t) - shown, per = r / scale;
            const DISPLINE* top = view_line(v, std::max(1, v->toprow), 0);
            int64_t p = per && top ? int64_t(top->pos) / per : 0;
            rec.pos = int32_t(v->vertical ? scale - p : p);
        }
        view_set_scrollbar(v, v->vertical ? 2 : 1, &rec);
        if (end) {
            bool changed = v->vc.toppx != 0;
            v->vc.toppx = 0;
            if (v->toprow > 1) {
                v->toprow = int32_t(caret_snap_line(v, 1, 0));
                changed = true;
            }
            if (changed && !norepaint) view_redraw(v);
        }
    }
    if (style & view_crossbar_bit(v)) {
        SCROLLSTATE rec{16, 7, 2 * view_bar_scale(v, 1), 0};
        // A view without a wrap width is measured too (its content as 200 characters): else its
        // bar would show no thumb however far it is scrolled.
        view_hscroll_info(v, &rec);
        view_set_scrollbar(v, v->vertical ? 1 : 2, &rec);
    }
    v->sbbusy = 0;
}

int view_scrollbar_from_settings(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    uint32_t old = uint32_t(GetWindowLong(v->hwnd, GWL_STYLE)), style = old;
    uint32_t lbit = view_linebar_bit(v), cbit = view_crossbar_bit(v);
    if (view_is_plain_kind(v)) {
        style &= ~(SB_STYLE_BIT21 | SB_STYLE_BIT22);
        int32_t c = style_view_int(v, kSetCrossBar), d = style_view_int(v, kSetLineBar);
        bool zoomed = v->zoom && v->zoom != 100;
        if (c == 0 && !zoomed) {
            SCROLLSTATE r{};
            view_hscroll_info(v, &r);
            if (r.page == 2 * view_bar_scale(v, 1)) {
                c = 1;  // the content fits across: no cross bar
                if (v->barflags & SBF_OWNCROSS) {
                    if (style_view_int(v, kSetOwnCross) == 0) v->barflags &= ~SBF_OWNCROSS;
                }
            }
        }
        if (c == 0) style |= cbit;
        if (d == 0) style |= lbit;
        if (c & 4) v->barflags |= SBF_FIXED2;
        else v->barflags &= ~SBF_FIXED2;
    } else if (view_is_outline_kind(v)) {
        HVIEW doc = outline_find_docview(v);
        if (doc && doc->paneview) {
            int32_t c = style_view_int(doc, kSetOutlineBars);
            style &= ~(SB_STYLE_BIT21 | SB_STYLE_BIT22);
            if (!(c & 1)) style |= SB_STYLE_BIT22;
            if (!(c & 0x10)) style |= SB_STYLE_BIT21;
        }
    }
    if (style == old) return 0;
    v->sbguard = 1;
    SetWindowLong(v->hwnd, GWL_STYLE, int32_t(style));
    frame_cmd(v->hwnd, kFrameRelayout, 0);
    v->sbguard = 0;
    return 1;
}
