#include "draw/drawhelp.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "draw/draw.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/headstyle.h"
#include "edit/sel.h"
#include "draw/pagegeom.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "markup/styleview.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/layout.h"
#include "ui/window.h"
#include "view/menu.h"

namespace {
constexpr int kHeadStyles = 6;
constexpr uint32_t kTableCellTags[] = {148, 441};
constexpr uint32_t kShortEntries[] = {1154272904, 1154272910, 1154272912, 1243806494, 1243806496, 1243812939};
constexpr int kRoleShortEntries = 33;
constexpr int kRoleMenu23 = 23;
constexpr int kRoleWide40 = 40;
constexpr int32_t kPropListKind = 32292632, kOutlineKind = 943213586;
constexpr uint32_t kCaretBit = 0x40000000;

// The text line that holds the logical position, without its line break; false when none.
bool line_at(HTEXT t, int64_t off, std::string* out) {
    if (!t || off < 0 || off > text_len(t)) return false;
    int64_t cur = text_getcur(t), len = 0;
    text_setcur(t, off);
    const char* p = text_line(t, &len);
    out->assign(p ? p : "", p ? size_t(len) : 0);
    text_setcur(t, cur);
    return true;
}

// The first word of a line: up to a space, TAB or the end.
std::string first_word(const std::string& s) {
    size_t e = s.find_first_of(" \t");
    return s.substr(0, e == std::string::npos ? s.size() : e);
}
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
}  // namespace

int32_t draw_record_line_gap(HVIEW v) { return v ? v->drawgap : 0; }

void draw_head_brush(HVIEW v, HEADSTYLE* hs, int how) {
    if (!v || !hs) return;
    HDC dc = dc_of(v);
    if (!dc) return;
    if (how == 0) {
        if (!hs->bandbrush) return;
        // The kept brush may be null when nothing was selected: unselect ours before deleting.
        draw_unselect(dc, hs->keptbrush, hs->bandbrush);
        DeleteObject(hs->bandbrush);
        hs->bandbrush = hs->keptbrush = nullptr;
        return;
    }
    if (how != 1 && how != 2) return;
    if (!v->colorsok) draw_setup_colors(v);
    HBRUSH b = CreateSolidBrush(how == 1 ? hs->bandcolor : v->textbg);
    if (!b) return;
    HGDIOBJ old = SelectObject(dc, b);
    if (hs->bandbrush) {
        // A second selection without a restore: the earlier brush goes, the first kept one stays.
        DeleteObject(hs->bandbrush);
    } else {
        hs->keptbrush = old;
    }
    hs->bandbrush = b;
}

int draw_field_color_mode(HVIEW v, const FORMFIELD* f, int state, uint32_t flags) {
    if (!v || !f || !v->rd.drawing) return state;
    if (v->focusmark && !sel_nonempty(v) && (flags & FFC_CARET) && !v->sysimelen) {
        draw_set_color_state(v, CS_SELECTED);
        return CS_SELECTED;
    }
    if (f->bg1 == f->fg1) {
        if (f->kind == 5370 && f->bg2 != f->fg2) {
            draw_set_color_state(v, CS_NORMAL);
            return CS_NORMAL;
        }
        return state;
    }
    if (v->rd.fieldbrush && v->rd.fieldbg != f->bg1) {
        DeleteObject(v->rd.fieldbrush);
        v->rd.fieldbrush = nullptr;
    }
    v->rd.fieldbg = f->bg1;
    v->rd.fieldfg = f->fg1;
    if (!v->rd.fieldbrush) v->rd.fieldbrush = CreateSolidBrush(f->bg1);
    v->rd.colorstate = -1;
    draw_set_color_state(v, CS_FIELD);
    return CS_FIELD;
}

int draw_in_selection(HVIEW v, int64_t pos) {
    if (!v || v->selhidden || !sel_nonempty(v)) return 0;
    return pos >= sel_start(v) && pos < sel_end(v) ? 1 : 0;
}

int64_t draw_count_tabs(HTEXT t, int64_t off, int64_t len) {
    if (!t || off < 0 || len <= 0) return 0;
    int64_t end = std::min(off + len, text_len(t)), n = 0;
    for (int64_t i = off; i < end; i++) n += t->buf[text_physpos(t, i)] == '\t';
    return n;
}

void draw_fill_sparing_underline(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t row, uint32_t flags) {
    if (!v) return;
    if (row < y1 || row >= y2) {
        draw_view_rect(v, x1, y1, x2, y2, flags);
        return;
    }
    if (row > y1) draw_view_rect(v, x1, y1, x2, row, flags);
    if (row + 1 < y2) draw_view_rect(v, x1, row + 1, x2, y2, flags);
}

const HEADSTYLE* draw_head_style(HVIEW v, int level) {
    if (!v || !v->headstyles || level <= 0 || v->noheadstyles) return nullptr;
    // The view holds its six styles as a table of pointers.
    return static_cast<const HEADSTYLE* const*>(v->headstyles)[std::min(level, kHeadStyles) - 1];
}

int draw_copy_bitmap(HVIEW v, HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, uint32_t rop) {
    if (!v || !target) return 0;
    return BitBlt(target, x, y, w, h, source, sx, sy, rop);
}

int draw_is_short_entry(HVIEW v, int64_t lineoff) {
    if (!v || v->role != kRoleShortEntries) return 0;
    std::string line;
    if (!line_at(v->text, lineoff, &line)) return 0;
    uint32_t id = id_pack(first_word(line).c_str());
    return std::find(std::begin(kShortEntries), std::end(kShortEntries), id) != std::end(kShortEntries) ? 1 : 0;
}

uint32_t draw_menu_line_state(HVIEW v, int64_t lineoff, int64_t n) {
    if (!v || !v->text) return 0;
    uint32_t s = menu_line_state(v->text, lineoff);
    if (v->rd.followfocus && !v->rd.markcaret) {
        HVIEW f = win_focus_view();
        if (f && f->rd.followfocus) s &= ~kCaretBit;
    }
    if (v->role != kRoleMenu23 && v->rd.markcaret) s = n == v->caretdisp ? s | kCaretBit : s & ~kCaretBit;
    return s;
}

int32_t draw_text_column_right(HVIEW v) {
    if (!v) return 0;
    bool whole = v->role == kRoleWide40 || (v->kind == kPropListKind && v->columns <= 1) || v->kind == kOutlineKind;
    if (!whole) return draw_column_right(v, v->rd.colindex);
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    int32_t w = v->vertical ? r.bottom - r.top : r.right - r.left;
    return w - v->rd.hshift;
}

DISPLINE* draw_find_displine(HVIEW v, int64_t n, int64_t pos) {
    if (!v) return nullptr;
    for (int64_t k = std::min(n, view_line_total(v)); k >= 1; k--) {
        DISPLINE* r = view_line(v, k, 0);
        if (!r || int64_t(r->pos) < pos) return nullptr;
        if (int64_t(r->pos) == pos) return r;
    }
    return nullptr;
}

int draw_line_has_cells(HTEXT t, int64_t lineoff) {
    if (!t || !t->buf || lineoff < 0 || lineoff >= text_len(t)) return 0;
    int64_t phys = text_physpos(t, lineoff);
    int64_t end = layout_piece_end(t, phys);
    const char* p = t->buf + phys;
    const char* e = t->buf + end;
    if (p < e && *p == '\t') return 1;
    while (p < e && *p != '\r' && *p != '\n') {
        int64_t len = 0;
        uint32_t kind = layout_tag_at(t, p, &len, nullptr);
        if (kind == kTableCellTags[0] || kind == kTableCellTags[1]) return 1;
        p += std::clamp<int64_t>(len > 0 ? len : text_chrlen(p), 1, e - p);
    }
    return 0;
}

int draw_same_as_neighbour(HVIEW v, int64_t lineoff, int which) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t other = which ? text_prevlinelog(t, lineoff) : text_nextlinelog(t, lineoff);
    if (other < 0 || other == lineoff || other >= text_len(t)) return 0;
    std::string a, b;
    if (!line_at(t, lineoff, &a) || !line_at(t, other, &b)) return 0;
    if (v->rd.groupcol != 255) {
        const char* fa = str_field(a.c_str(), v->rd.groupcol);
        const char* fb = str_field(b.c_str(), v->rd.groupcol);
        return fa && fb && text_cmp(fa, fb) == 0 ? 1 : 0;
    }
    return a == b ? 1 : 0;
}

int64_t draw_label_prefix_len(const char* s, int flag) {
    if (!s) return 0;
    if (flag) {
        if (*s >= '0' && *s <= '9') {
            int64_t n = 0;
            for (const char* p = s; *p >= '0' && *p <= '9'; p++) n = std::min<int64_t>(n * 10 + (*p - '0'), INT32_MAX);
            return n;
        }
        std::string w = first_word(s);
        size_t e = w.find(':');
        return id_pack(w.substr(0, e == std::string::npos ? w.size() : e).c_str());
    }
    const char* p = s;
    if (*p >= '0' && *p <= '9') {
        while (*p >= '0' && *p <= '9') p++;
        return *p == ':' ? p - s + 1 : 0;
    }
    int chars = 0;
    while (*p && *p != ':' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
        int len = text_chrlen(p);
        if (len == 2 && !p[1]) break;  // a lead byte at the end is no character
        p += std::max(len, 1);
        if (++chars > 6) return 0;
    }
    return chars > 0 && *p == ':' ? p - s + 1 : 0;
}

int draw_edge_bar_width(HVIEW v) {
    if (!v || !(v->bars[0].shown & 1)) return 0;
    return draw_bar_width(v);
}

const char* view_list_style(HVIEW v, uint32_t key) {
    HTEXT s = v ? style_view_settings(v) : nullptr;
    if (!s || !rec_has(s, key)) return nullptr;
    int64_t n = 0;
    return rec_getraw(s, key, &n);
}

int draw_line_buffer_available(HVIEW) { return 0; }

HDC draw_line_buffer_create(HVIEW, HDC, int, int) { return nullptr; }

int draw_size_step(HVIEW v, int step) {
    if (!v) return 0;
    int32_t size = v->basesize + step * 10;
    if (size < 0) size = v->basesize / 10;
    return draw_apply_markup(v, 5370, &size);
}

int draw_fold_level(HVIEW v, const DISPLINE* r) {
    if (!v || !r || !r->level || !(r->flags & DLF_HEAD) || !(v->foldlevel || v->outlinemode)) return 0;
    return !v->foldlevel || r->level <= v->foldlevel ? int(r->level) : 0;
}
