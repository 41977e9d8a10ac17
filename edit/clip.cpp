#include "edit/clip.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawstate.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "frame/hist.h"
#include "host/clip.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjlog.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewkind.h"

CLIPOPTS clip_opts;

namespace {

HTEXT g_copylog;

// Secret property items: their values are never copied.
constexpr uint32_t kItemSecret = 970050352, kItemSecret2 = 32869751;

// The bytes of [a, b), clamped to the text.
std::string bytes_of(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    if (!t) return s;
    a = std::clamp<int64_t>(a, 0, text_len(t));
    b = std::clamp<int64_t>(b, 0, text_len(t));
    if (b <= a) return s;
    const char* p = text_cstr(t);
    s.assign(p + a, size_t(b - a));
    return s;
}

void freeze(HVIEW v, int on) { view_lock_redraw(v, on ? VLR_BEGIN : VLR_END); }

// The display-line start of the caret line; the cursor's position when there is none.
int64_t caret_row_start(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    return r ? int64_t(r->pos) : text_getcur(v->text);
}

bool line_mode(uint32_t m) { return m == SELMODE_LINE || m == SELMODE_LINE_INCL || m == SELMODE_PARA; }

// Each line of the box goes at the caret's x on successive display lines: short lines are padded
// where the caret may stand past their end, and a line break is added when the text runs out.
int64_t box_paste(HVIEW v, const char* bytes, int64_t n) {
    HTEXT t = v->text;
    freeze(v, 1);
    std::vector<std::string> lines;
    for (int64_t i = 0; i < n;) {
        int64_t j = i;
        while (j < n && bytes[j] != '\n' && bytes[j] != '\r') j++;
        lines.emplace_back(bytes + i, size_t(j - i));
        if (j < n && bytes[j] == '\r') j++;
        if (j < n && bytes[j] == '\n') j++;
        i = j;
    }
    const int64_t c = int64_t(lines.size());
    caret_to_text(v);
    const int32_t x = v->vc.caretx;
    v->boxpasting++;
    v->vc.desiredx = x;
    int shown = -1;
    for (int64_t k = 1; k <= c; k++) {
        caret_to_text(v);
        // The padding ends the line: the box's piece goes after it.
        if (caret_past_eol(v) && caret_pad_to_x(v)) {
            int64_t e = text_eolpos(t, text_getcur(t));
            text_setcur(t, e < 0 ? text_len(t) : e);
            caret_sync(v);
        }
        const std::string& s = lines[size_t(k - 1)];
        if (!s.empty()) {
            if (v->overwrite) {
                vcmd_overwrite_str(v, s.c_str());
            } else {
                int64_t at = text_getcur(t);
                text_insbytes(t, s.data(), int64_t(s.size()));
                text_setcur(t, at);
            }
        }
        caret_sync(v);
        if (text_getcur(t) >= text_len(t) || !caret_move_lines(v, 1, 0)) {
            int64_t r[2];
            sel_all_range(v, r);
            text_setcur(t, r[1]);
            text_addnl(t);
            caret_sync(v);
        }
        v->vc.desiredx = x;
        caret_hit_desired_x(v, v->caretdisp, 0);
        caret_to_text(v);
        if (c > 1000) {
            int pc = int(k * 100 / c);
            if (pc != shown) {
                shown = pc;
                statmsg_printf("%d%%...", pc);
            }
        }
    }
    v->boxpasting--;
    if (c > 1000) statmsg_printf("\x8A\xAE\x97\xB9");  // 完了
    freeze(v, 0);
    return 1;
}

}  // namespace

uint32_t clip_fmt_own() { return CLIP_FMT_OWN; }
uint32_t clip_fmt_own_flag() { return CLIP_FMT_OWN_FLAG; }

HTEXT clip_copy_log() {
    if (!g_copylog) g_copylog = tobj_create(TK_LOG);
    return g_copylog;
}

void clip_copy_log_free() {
    if (g_copylog) text_free(g_copylog);
    g_copylog = nullptr;
}

int clip_copy(HTEXT t, int64_t start, int64_t end, uint32_t mode, uint32_t flags) {
    if (!t || end < start) return 0;
    // A range reaching past the text copies what there is.
    start = std::clamp<int64_t>(start, 0, text_len(t));
    end = std::clamp<int64_t>(end, start, text_len(t));
    mac_clip_set(t, start, end, mode, (flags & CC_FLAG) ? CLIP_BOX : 0);
    int64_t pieces[4];
    if ((flags & CC_RECORD) && text_splitrange(t, start, end, pieces) <= 1) {
        if (start < end && end - start < 500) {
            std::string s = bytes_of(t, start, end);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            if (!s.empty() && s.back() == '\r') s.pop_back();
            // Only one line goes into the history: a break inside the copy keeps it out.
            if (s.find_first_of("\r\n") == std::string::npos && !s.empty()) hist_add_by_id(HISTID_COPY, s.c_str());
        }
        if (HTEXT log = clip_copy_log()) tobj_log_append(log, t, start, end, mode);
    }
    if (t->view) vcmd_send_event(t->view, VCMD_COPY_EVENT, 0);
    return 1;
}

int clip_copy_range(HTEXT t, int64_t start, int64_t end, uint32_t mode, uint32_t flags) {
    return clip_copy(t, start, end, mode, flags);
}

int clip_copy_text(HTEXT t) { return t ? clip_copy(t, 0, text_len(t), SELMODE_CHAR, 0) : 0; }

int clip_copy_selection(HVIEW v, HTEXT src, HTEXT dst) {
    if (!v || !v->text) return 0;
    if (v->kind == VIEWKIND_PROPLIST) {
        uint32_t type = uint32_t(prop_cur_int(v, PROPK_TYPE));
        if (type == kItemSecret || type == kItemSecret2) return 0;
    }
    if (src) return clip_copy_range(src, 0, text_len(src), v->selmode, CC_RECORD);
    sel_normalise(v);
    int64_t a = int64_t(v->sel.start), b = int64_t(v->sel.end);
    if (v->selmode != SELMODE_MARKED) {
        if (dst) {
            std::string s = bytes_of(v->text, a, b);
            text_addbytes(dst, s.data(), int64_t(s.size()));
            return 1;
        }
        return clip_copy(v->text, a, b, v->selmode, CC_RECORD);
    }
    HTEXT out = dst ? dst : text_new();
    if (!out) return 0;
    for (int64_t n = 1;; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) break;
        if (r->flags & DLF_MARKED) {
            std::string s = bytes_of(v->text, int64_t(r->pos), int64_t(r->pos + r->len));
            text_addbytes(out, s.data(), int64_t(s.size()));
        }
    }
    int ok = clip_copy(out, 0, text_len(out), SELMODE_LINE, 0);
    if (!dst) text_free(out);
    return ok;
}

int64_t clip_paste(HVIEW v, HTEXT dst, uint32_t flags) {
    uint32_t mode = (flags & CP_CHARS) ? SELMODE_CHAR : mac_clip_type_id();
    if (!mode) mode = SELMODE_CHAR;
    HTEXT got = mac_clip_get();
    if (!got) return 0;
    int64_t n = text_len(got);
    int64_t done = 0;
    if (dst) {
        done = text_addbytes(dst, text_cstr(got), n);
    } else if (v) {
        done = vcmd_paste_text(v, text_cstr(got), n, mode, (flags & CP_BEFORE) | ((flags & CP_SELECT) ? uint32_t(PT_SELECT) : 0u));
        if (v->recfield) {
            caret_to_text(v);
            rec_field_tab(v, 1);
            caret_sync(v);
        }
    }
    text_free(got);
    return done;
}

int64_t clip_get_text(HTEXT t) { return t ? clip_paste(nullptr, t, 0) : 0; }

int64_t vcmd_paste_text(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags) {
    if (!v || !v->text || !bytes || n < 0) return 0;
    HTEXT t = v->text;
    if (flags & PT_REPLACE) {
        if (v->kind == VIEWKIND_FIELD) vcmd_send(v, VCMD_SELALL);
        if (v->sel.flags & SELF_EXTEND) sel_delete_range(v);
    }
    bool prop = v->kind == VIEWKIND_PROPLIST;
    if (view_is_field_kind(v) || prop) {
        // One line only; a property item also stops at its first TAB.
        for (int64_t i = 0; i < n; i++) {
            if (bytes[i] == '\n' || (prop && bytes[i] == '\t')) {
                n = i;
                if (bytes[i] == '\n' && n > 0 && bytes[n - 1] == '\r') n--;
                break;
            }
        }
        if (prop) mode = SELMODE_CHAR;
    }
    if (mode == SELMODE_BOX) return box_paste(v, bytes, n);
    caret_to_text(v);
    int64_t at = text_getcur(t);
    int64_t d = 0;
    if (mode == SELMODE_LINE || mode == SELMODE_LINE_INCL) {
        int64_t s = caret_row_start(v);
        d = at - s;
        text_setcur(t, s);
    } else if (mode == SELMODE_PARA) {
        int64_t s = std::max<int64_t>(0, text_bol(t, at));
        d = at - s;
        text_setcur(t, s);
    }
    int32_t dx = v->vc.desiredx;
    // A lone lead byte before the caret stays alone before what is pasted.
    if (n > 0) text_keeplead(t, static_cast<unsigned char>(bytes[0]));
    int64_t ins = text_insbytes(t, bytes, n);
    d += ins;
    int64_t here = text_getcur(t);
    if (flags & PT_SELECT) {
        freeze(v, 1);
        text_setcur(t, here + d);
        caret_sync(v);
        sel_begin(v, SELMODE_CHAR_EXT);
        text_setcur(t, here);
        caret_sync(v);
        freeze(v, 0);
    } else {
        if (!(flags & PT_BEFORE)) text_setcur(t, here + d);
        caret_sync(v);
        if (line_mode(mode)) {
            v->vc.desiredx = dx;
            caret_hit_desired_x(v, v->caretdisp, 0);
            caret_to_text(v);
            caret_show(v);
        }
    }
    return ins;
}

void sel_delete_range(HVIEW v) {
    if (!v || !v->text || !v->selmode) return;
    HTEXT t = v->text;
    uint16_t ext = v->sel.flags & SELF_EXTEND;
    int lines = sel_kind_lines(v);
    int64_t a = int64_t(v->sel.start), b = int64_t(v->sel.end);
    if (b > a) {
        text_setcur(t, a);
        text_keeplead_over(t, b - a);  // a lone lead byte before the range stays alone
        text_delete(t, b - a);
    }
    caret_sync(v);
    if (!ext && lines) caret_show(v);
    sel_begin(v, SELMODE_CHAR);
    v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | ext);
}

namespace {

// The rows of the box (display lines first to last) and its columns [lo, hi) in px.
struct BoxRows {
    int64_t first, last;
    int32_t lo, hi;
};

bool box_rows(HVIEW v, BoxRows* b) {
    HTEXT t = v->text;
    const int64_t a = int64_t(v->sel.start), e = int64_t(v->sel.end);
    b->first = view_line_of_pos(v, a);
    b->last = view_line_of_pos(v, e);
    if (b->first <= 0 || b->last <= 0) return false;
    // The end stands at the start of the row after the box, except on a last row with text.
    const DISPLINE* lr = view_line(v, b->last, 0);
    bool tail = e >= text_len(t) && lr && int64_t(lr->pos) < e;
    if (!tail) b->last--;
    b->lo = std::min(v->sel.boxx, v->vc.caretx);
    b->hi = std::max(v->sel.boxx, v->vc.caretx);
    return b->last >= b->first;
}

// The piece of the box on display line n (len 0 where the box does not reach), and in *at (may
// be null) where the box starts on that row. The caller holds the context and keeps the hit x.
BOXPIECE box_row_piece(HVIEW v, const BoxRows& b, int64_t n, int64_t* at) {
    BOXPIECE piece{0, 0};
    HTEXT t = v->text;
    const DISPLINE* r = view_line(v, n, 0);
    if (!r) return piece;
    const DISPLINE row = *r;  // measuring may move the table
    const int64_t sc = v->unitscale > 0 ? v->unitscale : 1;
    const int64_t q = text_physpos(t, int64_t(row.pos));
    const int64_t P = text_linestart(t, q);
    if (v->rd.stylepass) {
        draw_line(v, q, P, DRAWOP_PREPASS, n, &row, 0);
        if (v->styleruns) {
            text_free(v->styleruns);
            v->styleruns = nullptr;
        }
    }
    v->hitx = int64_t(b.lo) * sc + (sc > 1 ? sc : 0);
    int64_t s = draw_line(v, q, P, DRAWOP_HIT, n, &row, 0);
    if (at && s >= 0) *at = int64_t(row.pos) + std::min<int64_t>(s, int64_t(row.len));
    v->hitx = int64_t(b.hi - 1) * sc;
    int64_t e = draw_line(v, q, P, DRAWOP_FIRST_AT_X, n, &row, 0);
    if (e >= 0 && b.hi > b.lo) {
        // The character holding the box's last pixel belongs to the box, whole: a surrogate
        // pair or a variation sequence is never cut.
        const int64_t end = int64_t(row.pos) + e;
        const char* p = text_posptr(t, end);
        int k = p ? text_chrlenat(t, text_physpos(t, end)) : 1;
        if (p && (*p == '\r' || *p == '\n')) k = 0;
        e = std::min<int64_t>(e + std::max(k, 0), int64_t(row.len));
    } else {
        v->hitx = int64_t(b.hi - 1) * sc;
        e = draw_line(v, q, P, DRAWOP_HIT, n, &row, 0);
    }
    if (s < e) piece = {uint64_t(int64_t(row.pos) + s), uint64_t(e - s)};
    return piece;
}

}  // namespace

int sel_box_piece(HVIEW v, int64_t n, BOXPIECE* out) {
    if (out) *out = {0, 0};
    if (!v || !v->text || !out) return 0;
    BoxRows b;
    if (!box_rows(v, &b) || n < b.first || n > b.last) return 0;
    draw_get_dc(v);
    const int64_t savedx = v->hitx;
    *out = box_row_piece(v, b, n, nullptr);
    v->hitx = savedx;
    draw_release_dc(v);
    return 1;
}

int64_t sel_box_op(HVIEW v, int op, HANDLE file, BOXRANGES* out) {
    if (!v || !v->text || op < BOX_COPY || op > BOX_RANGES) return 0;
    HTEXT t = v->text;
    BoxRows b;
    if (!box_rows(v, &b)) return 0;
    const int64_t first = b.first, last = b.last;
    const int64_t rows = last - first + 1;
    BOXPIECE* pc = static_cast<BOXPIECE*>(std::calloc(size_t(rows), sizeof(BOXPIECE)));
    if (!pc) return 0;
    draw_get_dc(v);
    const int64_t savedx = v->hitx;
    // Where the box starts on its first row, also when that row ends left of the box.
    int64_t firstat = int64_t(v->sel.start);
    for (int64_t n = first; n <= last; n++) pc[n - first] = box_row_piece(v, b, n, n == first ? &firstat : nullptr);
    v->hitx = savedx;
    draw_release_dc(v);
    int64_t result = 0;
    if (op == BOX_DELETE || op == BOX_DELETE_GO) {
        uint64_t shift = 0;
        for (int64_t i = 0; i < rows; i++) {
            if (!pc[i].len) continue;
            text_setcur(t, int64_t(pc[i].pos - shift));
            text_delete(t, int64_t(pc[i].len));
            shift += pc[i].len;
        }
        if (op == BOX_DELETE_GO) text_setcur(t, firstat);
        caret_sync(v);
        result = 1;
    } else if (op == BOX_RANGES) {
        if (out) {
            out->pieces = pc;
            out->count = rows;
            return 1;
        }
        result = 1;
    } else {
        HTEXT w = text_new();
        if (w) {
            for (int64_t i = 0; i < rows; i++) {
                if (pc[i].len) {
                    std::string s = bytes_of(t, int64_t(pc[i].pos), int64_t(pc[i].pos + pc[i].len));
                    text_addbytes(w, s.data(), int64_t(s.size()));
                }
                text_addnl(w);
            }
            if (op == BOX_WRITE) {
                if (file && text_writerange(w, file, 0, text_len(w))) {
                    if (clip_opts.clipfile) clip_copy(w, 0, text_len(w), v->selmode, CC_FLAG);
                    result = text_len(w);
                }
            } else {
                result = clip_copy_selection(v, w, nullptr);
            }
            text_free(w);
        }
    }
    std::free(pc);
    return result;
}

HTEXT sel_text_or_line(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    int64_t a, b;
    if (v->selmode && sel_nonempty(v)) {
        a = sel_start(v);
        b = sel_end(v);
    } else {
        const DISPLINE* r = view_line(v, v->caretdisp, 0);
        a = r ? int64_t(r->pos) : 0;
        b = r ? int64_t(r->pos + r->len) : 0;
    }
    std::string s = bytes_of(v->text, a, b);
    text_addbytes(out, s.data(), int64_t(s.size()));
    text_rewind(out);
    return out;
}

HTEXT text_sel_text(HTEXT t) {
    if (!t) return nullptr;
    HVIEW v = t->view;
    if (v && v->selmode && sel_nonempty(v)) return sel_text_or_line(v);
    HTEXT out = text_new();
    if (!out) return nullptr;
    int64_t a = text_viewstart(t), b = text_viewend(t);
    std::string s = bytes_of(t, a, b);
    text_addbytes(out, s.data(), int64_t(s.size()));
    text_rewind(out);
    return out;
}

uint32_t vcmd_clip_format() { return CLIPFMT_PRIVATE; }
