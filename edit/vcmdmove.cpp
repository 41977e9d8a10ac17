#include "edit/vcmdmove.h"

#include <algorithm>
#include <cstring>

#include "base/id.h"
#include "text/recfield.h"
#include "draw/drawhelp.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/carethit.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/viewscroll.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "markup/cond.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/synhl.h"
#include "markup/rtcell.h"
#include "edit/searchroads.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/tab.h"
#include "ui/tagjump.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/geom.h"
#include "view/dizaro.h"
#include "view/lineindent.h"
#include "view/viewkind.h"
#include "view/viewlist.h"


VCMDMOVEOPTS vcmd_move_opts{};

namespace {

constexpr uint32_t KIND_TABBAR = 25958;
constexpr uint32_t TEXT_MARKDOWN = 14;
// Fields of the search conditions HOME empties, and the mode it sets.
constexpr uint32_t COND_TEXT = 292108;
constexpr uint32_t COND_FLAGS = 10369804;
constexpr uint32_t COND_MODE = 373312957;
constexpr uint32_t COND_MODE_BASIC = 3430839;
constexpr int32_t COND_FLAGS_HOME = 256;

uint32_t send(HVIEW v, uint32_t id) { return vcmd_exec_send(v, id); }

// The move-in-progress byte for the duration of one move.
struct MoveByte {
    HVIEW v;
    uint8_t old;
    MoveByte(HVIEW view, uint8_t b) : v(view), old(view->movebyte) { v->movebyte = b; }
    ~MoveByte() { v->movebyte = old; }
};

// The one-line lock raised for the duration of one move; the counter has three bits.
struct LineLock {
    HVIEW v;
    bool raised;
    explicit LineLock(HVIEW view) : v(view), raised(view->onelinelock < 7) {
        if (raised) v->onelinelock = v->onelinelock + 1;
    }
    ~LineLock() {
        if (raised) v->onelinelock = v->onelinelock - 1;
    }
};

int32_t char_w(HVIEW v) { return v->halfwidth > 0 ? v->halfwidth : v->fullwidth > 0 ? v->fullwidth / 2 : 8; }

char byte_at(HTEXT t, int64_t log) {
    if (log < 0 || log >= text_len(t)) return 0;
    const char* p = text_posptr(t, log);
    return p ? *p : 0;
}

void after_horizontal(HVIEW v, uint32_t key) {
    view_list_command(v, key);
    v->sel.flags &= uint16_t(~SELF_WHOLE);
    v->vc.desiredx = v->vc.caretx;
}

// A free caret beyond the line end goes back towards it.
void left_past_eol(HVIEW v) {
    if (v->hscrollmode == 2 && v->selmode != SELMODE_BOX) {
        v->scrollx = 0;
        v->rd.hshift = 0;
        if (!caret_step_left(v, 0)) caret_sync(v);
    } else {
        vcmd_hscroll_left(v);
    }
    if (v->selmode == SELMODE_BOX) {
        sel_follow_caret(v, 0);
        if (v->redrawall) view_redraw(v);
    }
}

// One step left (forward 0) or right by the view's kind.
void move_side(HVIEW v, bool forward) {
    uint32_t kind = uint32_t(v->kind);
    int dir = forward ? 1 : -1;
    if (kind == KIND_TABBAR || v->tabstrip) {
        caret_move_lines(v, dir, 0);
    } else if (kind == VIEWKIND_MENU && !view_is_pick_list(v)) {
        vcmd_separator_step(v, forward);
    } else if (vcmd_moves_by_item(v)) {
    } else if (kind == VIEWKIND_MENUBAR) {
        vcmd_line_step(v, forward ? VCMD_DOWN : VCMD_UP, forward ? LS_DOWN : 0);
    } else if (kind == VIEWKIND_DIARY) {
        caret_move_lines(v, dir, CML_DAY);
    } else if (vcmd_is_list_kind(v)) {
        send(v, forward ? VCMD_SCROLL_RIGHT : VCMD_SCROLL_LEFT);
    } else if (v->ovwblock) {
        text_road(search_roads.block_command, v, forward ? VCMD_RIGHT : VCMD_LEFT);
    } else if (!forward && caret_past_eol(v)) {
        left_past_eol(v);
    } else {
        if (forward) caret_step_right(v, 0);
        else caret_step_left(v, 0);
        if (v->selmode == SELMODE_BOX) sel_follow_caret(v, 0);
    }
    after_horizontal(v, forward ? VCMD_RIGHT : VCMD_LEFT);
}

void line_move(HVIEW v, uint32_t id, bool down) {
    if (v->ovwblock) {
        text_road(search_roads.block_command, v, down ? VCMD_DOWN : VCMD_UP);
        return;
    }
    uint32_t kind = uint32_t(v->kind);
    // Tabs side by side step with Left and Right; a list of one item a row (a candidate list, a
    // tab list turned vertical) steps with Up and Down.
    const bool side = kind == KIND_TABBAR && !(v->tablistside & TLS_VERTICAL);
    if (kind != VIEWKIND_MENUBAR && !side) vcmd_line_step(v, id, down ? LS_DOWN : 0);
}

// 27810, 27823, 27800 and their downward forms: a line scroll over a tall top line, else a move
// of one, four or two lines.
void line_scroll(HVIEW v, uint32_t id) {
    bool down = id == VCMD_DOWNR || id == VCMD_DOWN4 || id == VCMD_DOWNH;
    int n = id == VCMD_UP4 || id == VCMD_DOWN4 ? 4 : id == VCMD_UPH || id == VCMD_DOWNH ? 2 : 1;
    if (view_top_line_tall(v)) {
        if (v->hwnd)
            for (int i = 0; i < n; i++) PostMessage(v->hwnd, WM_VSCROLL, down ? SBR_LINEDOWN : SBR_LINEUP, 0);
        return;
    }
    int64_t moved;
    {
        MoveByte b(v, 1);
        moved = caret_move_lines(v, down ? n : -n, n == 2 ? 0 : CML_KEY);
    }
    if (n == 1 && !moved && v->wraplist) send(v, down ? VCMD_TOP : VCMD_END);
}

void page_move(HVIEW v, uint32_t id, bool down) {
    if (view_top_line_tall(v)) {
        if (v->hwnd) PostMessage(v->hwnd, WM_VSCROLL, down ? SBR_PAGEDOWN : SBR_PAGEUP, 0);
        return;
    }
    int64_t n = 1;
    if (id == 1001096 || id == 268150760) n = 2;
    else if (id == VCMD_UPPG || id == VCMD_DOWNPG) n = vcmd_exec_opts.pagehalf ? 2 : 1;
    bool locked = id == VCMD_UP_PAGEMODE || id == VCMD_DOWN_PAGEMODE;
    uint8_t byte = vcmd_move_opts.pagebyte && view_is_editor_view(v) ? 2 : v->movebyte;
    int64_t moved;
    {
        MoveByte b(v, byte);
        if (locked) {
            LineLock lock(v);
            moved = caret_move_lines(v, down ? n : -n, CML_PAGE);
        } else {
            moved = caret_move_lines(v, down ? n : -n, CML_PAGE);
        }
    }
    if (id == VCMD_DOWNPG && !moved && v->pagelayout) {
        text_setcur(v->text, text_len(v->text));
        caret_sync(v);
    }
}

// Sideways by five characters (the scroll commands) or half the text area (the page moves); the
// offset is never above 0. A page move keeps the caret where it stands in the window.
void hscroll(HVIEW v, bool towards_start, bool page) {
    int32_t step = 5 * char_w(v);
    if (page) {
        RECT a{};
        view_text_area(v, &a);
        step = (a.right - a.left) / 2;
    }
    int32_t old = v->scrollx;
    int64_t next = int64_t(old) + (towards_start ? step : -int64_t(step));
    if (next > 0) next = 0;
    if (next == old || step <= 0) return;
    v->scrollx = int32_t(next);
    v->rd.hshift = v->scrollx;
    if (page) {
        LineLock lock(v);
        int32_t x = v->vc.caretx + (old - v->scrollx);
        if (caret_hit_x(v, v->caretdisp, x, CHX_CARET) >= 0) caret_to_text(v);
        view_redraw(v);
        caret_show(v);
        v->vc.desiredx = v->vc.caretx;
        return;
    }
    // Only the offset changes: the caret may leave the window, so its placement does not scroll.
    v->hplacing = uint8_t(v->hplacing + 1);
    view_redraw(v);
    v->hplacing = uint8_t(v->hplacing - 1);
}

void word_move(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    bool back = id == VCMD_WLEFT || id == VCMD_WLEFT_BLANKS || id == VCMD_WLEFTS;
    bool blanks = id == VCMD_WLEFT_BLANKS || id == VCMD_WRIGHT_BLANKS;
    // Segments where the input method analysed the text; 0x80 asks for the kinds alone.
    uint32_t f = (back ? uint32_t(WE_BACK) : 0u) | (blanks ? uint32_t(WE_NOBLANKS | WE_NOSYMS) : 0u) |
                 (t->imevalid ? uint32_t(WE_SEGMENTS) : 0x80u);
    int64_t edge = text_wordedge(t, text_curphys(t), f);
    vcmd_setcur_in_range(v, text_logpos(t, edge));
    caret_sync(v);
    v->vc.desiredx = v->vc.caretx;
}

void line_top(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (r) {
        vcmd_setcur_in_range(v, int64_t(r->pos));
        LineLock lock(v);
        caret_sync(v);
    }
    v->hexhalf = 0;
    v->sel.flags &= uint16_t(~SELF_WHOLE);
    v->vc.desiredx = v->vc.caretx;
}

// Where LEND puts the cursor on the display line, and whether the caret must stay on the line
// at a wrap point (the same offset starts the next line).
int64_t line_end_pos(HVIEW v, const DISPLINE* r, bool* seam) {
    HTEXT t = v->text;
    int64_t s = int64_t(r->pos), e = s + int64_t(r->len);
    *seam = false;
    if (v->hexbytes) {
        v->hexhalf = 0;
        return e > s ? e - 1 : s;
    }
    if (e >= text_len(t) && !(e > s && (byte_at(t, e - 1) == '\n' || byte_at(t, e - 1) == '\r'))) return e;
    char last = e > s ? byte_at(t, e - 1) : 0;
    if (last == '\n' || (last == '\r' && (r->flags & DLF_EOL))) {
        int64_t b = e - 1;
        if (last == '\n' && b > s && byte_at(t, b - 1) == '\r') b--;
        // Two blanks before the break are a Markdown hard break, not text the line ends with.
        if (t->dockind == TEXT_MARKDOWN && b - s >= 2 && byte_at(t, b - 1) == ' ' && byte_at(t, b - 2) == ' ') b -= 2;
        return b;
    }
    // A wrapped part; a CR whose LF went on to the next part stays behind the caret.
    if (last == '\r') return e - 1;
    *seam = true;
    return e;
}

void line_end(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (r) {
        bool seam = false;
        int64_t p = line_end_pos(v, r, &seam);
        vcmd_setcur_in_range(v, p);
        LineLock lock(v);
        if (seam && text_getcur(v->text) == p) caret_from_text(v, CFT_SEAM);
        else caret_sync(v);
    }
    v->sel.flags &= uint16_t(~SELF_WHOLE);
    v->vc.desiredx = v->vc.caretx;
}

void para_end(HVIEW v, bool end) {
    HTEXT t = v->text;
    int64_t cur = text_getcur(t);
    int64_t p = end ? text_eolpos(t, cur) : text_bol(t, cur);
    if (p >= 0) text_setcur(t, p);
    caret_sync(v);
}

// Logical lines up or down until one starts on a visible display line.
void para_step(HVIEW v, bool down) {
    HTEXT t = v->text;
    int64_t p = text_getcur(t);
    for (;;) {
        int64_t q = down ? text_nextlinelog(t, p) : text_prevlinelog(t, p);
        if (q < 0 || q == p || (down && q > text_len(t))) break;
        p = q;
        const DISPLINE* r = view_line(v, view_line_of_pos(v, p), 0);
        if (!r || ((r->flags & DLF_HEAD) && view_line_visible(v, r))) break;
    }
    text_setcur(t, p);
    caret_sync(v);
}

bool shown_line(HVIEW v, const DISPLINE* r) { return r && r->height && view_line_visible(v, r); }

// In the paging form of an outline the caret goes to the heading above (or below) it; false when
// there is none.
bool heading_step(HVIEW v, bool down) {
    int64_t n = v->caretdisp, count = 0;
    if (!down && draw_fold_level(v, view_line(v, n, 0))) return true;
    for (int64_t k = down ? n + 1 : n - 1; k >= 1; k += down ? 1 : -1) {
        const DISPLINE* r = view_line(v, k, 1);
        if (!r) return false;
        if (!shown_line(v, r)) continue;
        count++;
        if (draw_fold_level(v, r)) {
            caret_move_lines(v, down ? count : -count, 0);
            // Downwards the paging form's own steps end before a heading: the caret goes onto it.
            if (v->caretdisp != k) caret_goto_line(v, k);
            return true;
        }
    }
    return false;
}

void clear_highlight(HVIEW v) {
    if (HTEXT c = search_get_cond()) {
        rec_settext(c, COND_TEXT, "");
        rec_setint(c, COND_MODE, int32_t(COND_MODE_BASIC));
        rec_setint(c, COND_FLAGS, COND_FLAGS_HOME);
    }
    syn_update_highlight(v, 1);
    vcmd_clear_filter(v);
}

void text_top(HVIEW v, uint32_t id) {
    if (id == VCMD_HOME) clear_highlight(v);
    if (v->ownlines) {
        v->vc.column = 0;
        caret_goto_line(v, caret_snap_line(v, 1, 0));
        return;
    }
    if (v->fixedtop) {
        int64_t first = caret_snap_line(v, 1, 0);
        v->caretdisp = v->toprow = int32_t(first);
        v->vc.column = 0;
        caret_to_text(v);
        view_redraw(v);
        return;
    }
    caret_save_pos(v);
    vcmd_send_event(v, VEV_JUMP_PUSH, 0);
    if (id != VCMD_HOME && caret_outline_paging(v) && heading_step(v, false)) return;
    text_rewind(v->text);
    caret_from_text(v, CFT_ABOVE);
    if (!caret_is_stop(v, 1, 0)) vcmd_line_step(v, VCMD_DOWN, LS_DOWN | LS_NOWRAP);
}

void text_end(HVIEW v) {
    if (v->ownlines) {
        v->vc.column = 0;
        caret_goto_line(v, caret_line_add(v, view_line_count(v) + 1, -1));
        return;
    }
    if (v->fixedtop) {
        v->caretdisp = int32_t(caret_line_add(v, view_line_count(v) + 1, -1));
        v->toprow = 1;
        v->vc.column = 0;
        caret_update(v, CU_NOREDRAW);
        view_redraw(v);
        return;
    }
    caret_save_pos(v);
    if (vcmd_move_opts.endscroll) send(v, VCMD_SCROLL_OPTION);
    vcmd_send_event(v, VEV_JUMP_PUSH, 0);
    if (caret_outline_paging(v) && heading_step(v, true)) return;
    // The end of what the view shows: a restricted text's rows stop at its range.
    text_gotoend(v->text);
    caret_sync(v);
    if (!caret_is_stop(v, v->caretdisp, 0)) vcmd_line_step(v, VCMD_UP, LS_NOWRAP);
}

// The caret to the window's top line or to the last line that fits; repeated, the next page is
// asked for.
void row_move(HVIEW v, uint32_t id) {
    bool top = id == VCMD_ROW_TOP;
    int64_t line = top ? caret_snap_line(v, v->toprow, 0)
                       : caret_line_or_last(v, caret_nth_visible(v, std::max<int64_t>(1, view_page_lines(v)),
                                                                 std::max(1, v->toprow)));
    caret_track_begin(v, v->caretdisp);
    if (line > 0 && view_line(v, line, 0)) {
        v->caretdisp = int32_t(line);
        caret_hit_desired_x(v, line, 0);
        caret_to_text(v);
    }
    caret_track_end(v);
    caret_show(v);
    if (v->cb.lastcmd == int32_t(id) && vcmd_move_opts.repeatpages && v->hwnd)
        PostMessage(v->hwnd, WM_DOCOMMAND, VCMD_AUTOREAD, top ? VCMD_PREV : VCMD_NEXT);
}

// Top row, centre, bottom, and round again.
void row_cycle(HVIEW v) {
    if (caret_row(v) == 1) {
        caret_center(v);
    } else if (v->toprow == caret_top_for_offset(v, v->caretdisp, view_text_extent(v) / 2)) {
        caret_to_bottom(v);
    } else if (!caret_set_row(v, 1)) {
        caret_set_top(v, v->caretdisp - 1);
    }
}

}  // namespace

bool vcmd_move_command(HVIEW v, uint32_t id) {
    switch (id) {
    case VCMD_UP:
    case VCMD_UPS:
    case 27820:
    case 1000963:
    case VCMD_UP_BOX:
    case 36030569: line_move(v, id, false); return true;
    case VCMD_DOWN:
    case 7383785:
    case VCMD_DOWNS:
    case 7448644:
    case 268150627:
    case VCMD_DOWN_BOX: line_move(v, id, true); return true;
    case VCMD_UPR:
    case VCMD_UP4:
    case VCMD_UPH:
    case VCMD_DOWNR:
    case VCMD_DOWN4:
    case VCMD_DOWNH: line_scroll(v, id); return true;
    case VCMD_UPPG:
    case 1001096:
    case VCMD_UP_PAGEMODE:
    case 36039439: page_move(v, id, false); return true;
    case VCMD_DOWNPG:
    case 268150760:
    case VCMD_DOWN_PAGEMODE:
    case 268150771: page_move(v, id, true); return true;
    case VCMD_LEFT:
    case 20397169:
    case VCMD_LEFTS:
    case VCMD_LEFT_BOX: move_side(v, false); return true;
    case VCMD_RIGHT:
    case VCMD_RIGHT_BOX:
    case 1103845393:
    case VCMD_RIGHTS: move_side(v, true); return true;
    case VCMD_SCROLL_LEFT: hscroll(v, true, false); return true;
    case VCMD_SCROLL_RIGHT: hscroll(v, false, false); return true;
    case VCMD_LEFT_PAGEMODE: hscroll(v, true, true); return true;
    case VCMD_RIGHT_PAGEMODE: hscroll(v, false, true); return true;
    case VCMD_WLEFT:
    case VCMD_WLEFT_BLANKS:
    case VCMD_WLEFTS:
    case VCMD_WRIGHT:
    case VCMD_WRIGHT_BLANKS:
    case VCMD_WRIGHS: word_move(v, id); return true;
    case VCMD_LTOP:
    case VCMD_LTOPS: line_top(v); return true;
    case VCMD_LEND:
    case VCMD_LENDS: line_end(v); return true;
    case VCMD_PARTOP: para_end(v, false); return true;
    case VCMD_PAREND: para_end(v, true); return true;
    case VCMD_UPPAR: para_step(v, false); return true;
    case VCMD_DNPAR: para_step(v, true); return true;
    case VCMD_TOP:
    case VCMD_HOME:
    case VCMD_TOPS: text_top(v, id); return true;
    case VCMD_END:
    case VCMD_ENDS: text_end(v); return true;
    case VCMD_ROW_TOP:
    case VCMD_ROW_END: row_move(v, id); return true;
    case VCMD_CENTER: caret_center(v); return true;
    case VCMD_SCROLL_OPTION: caret_scroll_option(v); return true;
    case VCMD_ROW_CYCLE: row_cycle(v); return true;
    case VCMD_JUMP_SAVE: caret_jump_save(v, v->vc.saved[0]); return true;
    case VCMD_JUMP_BACK: caret_jump_saved(v); return true;
    default: return false;
    }
}
