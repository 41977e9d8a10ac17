#include "edit/vcmddo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/vmail.h"
#include "frame/mailroads.h"
#include "markup/cond.h"
#include "ui/olpane.h"
#include "frame/frametitle.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/viewutil.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "edit/searchroads.h"
#include "view/ovw.h"
#include "view/imeroads.h"
#include "markup/styleview.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/msgbox.h"
#include "ui/outline.h"
#include "view/align.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/linetext.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"

namespace {

// The viewer nesting count shares the bracket's two caret-freeze bits.
void viewer_nest(HVIEW v, int delta) {
    uint16_t n = uint16_t(((v->cb.flags & CB_CARETFREEZE) / CB_CARETFREEZE1 + delta) & 3);
    v->cb.flags = uint16_t((v->cb.flags & ~CB_CARETFREEZE) | n * CB_CARETFREEZE1);
}

void set_bits(HVIEW v, int word, int shift, int width, uint32_t value) {
    uint32_t mask = ((1u << width) - 1) << shift;
    v->vi.w[word] = (v->vi.w[word] & ~mask) | ((value << shift) & mask);
}

// The viewer mode in two steps: the first settings of the viewer property, then, after the
// caller's own changes, the rest of them inside the freeze the first step opened.
int64_t viewer_mode(HVIEW v, int64_t value) {
    if (value == 21389) {
        v->vi.w[VIW_INPUT] |= VIN_VIEWER;
        v->vi.viewer = VI_VIEWER;
        set_bits(v, VIW_BYTES, 0, 8, 2);
        v->dispword |= 0x2;
        set_bits(v, VIW_BYTES2, 8, 8, 5);
        view_lock_redraw(v, VLR_BEGIN);
        viewer_nest(v, 1);
    } else if (value == 766640) {
        view_set_info(v, VI_IMMEDIATE, 0);
        view_set_info(v, VI_NOTATION, 1211348640);
        view_set_info(v, VI_READ, 1);
        viewer_nest(v, -1);
        view_reload(v);
        outline_unfold_all(v);
        view_lock_redraw(v, VLR_END);
    }
    return 1;
}

int64_t home_x(HVIEW v) {
    if (!v->scrollx && !v->rd.hshift) return 1;
    view_lock_redraw(v, VLR_BEGIN);
    v->scrollx = 0;
    v->rd.hshift = 0;
    caret_show(v);
    view_lock_redraw(v, VLR_END);
    return 1;
}

int64_t mark_offset(HVIEW v, int64_t value) {
    int64_t*& m = v->vi.marked;
    if (!m) {
        m = static_cast<int64_t*>(mem_zalloc(uint32_t((VIEW_MARKS_MAX + 1) * sizeof(int64_t))));
        if (!m) return 0;
    }
    if (m[0] >= VIEW_MARKS_MAX) return 0;
    m[++m[0]] = value;
    return 1;
}

// The bytes of a logical range appended to out as they stand.
void add_bytes(HTEXT out, HTEXT t, int64_t from, int64_t to) {
    if (to <= from) return;
    std::string s;
    s.reserve(size_t(to - from));
    for (int64_t p = from; p < to; p++) s += *text_posptr(t, p);
    text_insert(out, s.data(), TI_BYTES | uint32_t(s.size()));
}

// One display line into the result: as displayed when it holds a TAB and is shown, else its
// bytes.
void add_row(HVIEW v, int64_t n, const DISPLINE* r, HTEXT out, HTEXT scratch) {
    if (!(r->flags & (DLF_HIDDEN | DLF_INFOLD)) && vcmd_line_has_tab(r, v->text)) {
        text_clear(scratch);
        draw_line_as_text(v, n, r, scratch, DLT_BREAK);
        text_gotoend(out);
        text_insert(out, text_cstr(scratch), TI_BYTES | uint32_t(text_len(scratch)));
        return;
    }
    text_gotoend(out);
    add_bytes(out, v->text, int64_t(r->pos), int64_t(r->pos + r->len));
}

// Replaces from..to (logical) of the view's text by the result; the cursor ends behind it.
void replace_range(HTEXT t, int64_t from, int64_t to, HTEXT result) {
    text_setcur(t, from);
    if (to > from) text_delete(t, to - from);
    int64_t n = text_len(result);
    if (n > 0) text_insert(t, text_cstr(result), TI_BYTES | uint32_t(n));
    text_setcur(t, from + n);
}

// After a line's last character: past its line break (CR LF, LF or CR).
int64_t past_break(HTEXT t, int64_t pos) {
    int64_t len = text_len(t);
    if (pos < len && *text_posptr(t, pos) == '\r') pos++;
    if (pos < len && *text_posptr(t, pos) == '\n') pos++;
    return pos;
}

int64_t as_displayed(HVIEW v) {
    HTEXT t = v->text;
    // The conversion rewrites the text: never in a text or view that may not be edited.
    if (!t || !text_editable(t) || !view_edit_permit(v, 1)) return 0;
    int64_t len = text_len(t);
    HTEXT result = text_new();
    HTEXT scratch = text_new();
    if (!result || !scratch) {
        text_free(result);
        text_free(scratch);
        return 0;
    }
    uint64_t init = uint64_t(len) * 2;
    text_reset(result, uint32_t(std::min<uint64_t>(init, 0x7FFFFFFF)), uint32_t(std::min<uint64_t>(uint64_t(len) / 2, 0x7FFFFFFF)));
    int32_t row = caret_row(v);
    view_lock_redraw(v, VLR_BEGIN);
    draw_get_dc(v);
    if (sel_mode(v) && sel_start(v) < sel_end(v)) {
        int64_t s = sel_start(v), e = sel_end(v);
        int64_t from = text_bol(t, s);
        // A selection that ends at a line start leaves that line alone.
        int64_t last = text_bol(t, e);
        if (last == e && e > from) last = text_bol(t, e - 1);
        int64_t to = text_eolpos(t, last);
        int64_t a = view_line_of_pos(v, from), b = view_line_of_pos(v, to);
        if (!b) b = view_line_total(v);
        for (int64_t n = a; n && n <= b; n++) {
            const DISPLINE* r = view_line(v, n, 1);
            if (!r || int64_t(r->pos) > to) break;
            add_row(v, n, r, result, scratch);
        }
        replace_range(t, from, past_break(t, to), result);
        view_set_info(v, VI_SELMODE, 150390);
        view_set_info(v, 201995047, 1);
        text_setcur(t, from + text_len(result));
    } else {
        int64_t line = text_curline(t);
        while (layout_extend(v, 0) > 0) {
        }
        int64_t first = -1;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (r->flags & DLF_INFOLD) continue;
            if (first < 0) first = int64_t(r->pos);
            add_row(v, n, r, result, scratch);
        }
        if (first >= 0) replace_range(t, first, text_viewend(t), result);
        text_gotoline(t, line);
        caret_sync(v);
        caret_set_row(v, row);
    }
    draw_release_dc(v);
    view_lock_redraw(v, VLR_END);
    text_free(result);
    text_free(scratch);
    return 1;
}

int64_t line_offset(HVIEW v, int64_t n) {
    const DISPLINE* r = n > 0 ? view_line(v, n, 1) : nullptr;
    return r ? int64_t(r->pos) : -1;
}

// The text cursor to the logical position, moved back to the start of its character.
void goto_char(HVIEW v, HTEXT t, int64_t pos) {
    int64_t len = text_len(t);
    pos = std::clamp<int64_t>(pos, 0, len);
    if (pos < len) {
        int64_t c = text_chrstart(t, text_physpos(t, pos));
        if (c >= 0) pos = text_logpos(t, c);
    }
    text_setcur(t, pos);
    caret_sync(v);
}

}  // namespace

int vcmd_line_has_tab(const DISPLINE* line, HTEXT t) {
    if (!line || !t) return 0;
    int64_t end = std::min<int64_t>(int64_t(line->pos + line->len), text_len(t));
    for (int64_t p = int64_t(line->pos); p < end; p++)
        if (*text_posptr(t, p) == '\t') return 1;
    return 0;
}

int64_t vcmd_do0(HVIEW v, uint32_t op) { return vcmd_do(v, op, 0); }

int64_t vcmd_do(HVIEW v, uint32_t op, int64_t value) {
    if (!v) return 0;
    switch (op) {
    case VDO_FLIP_X: return draw_flip_x(v, int32_t(value));
    case 24036:
    case 24037:
    case VDO_PLACE_DEFAULT:
        if (v->hwnd) frame_place_default(v->hwnd, nullptr);
        return 0;
    case VDO_HOME_X: return home_x(v);
    case VDO_ALIGN: view_align_columns(v); return 1;
    case VDO_VIEWER: return viewer_mode(v, value);
    case VDO_FILTER_DROP:
        vcmd_filter_drop(v);
        view_set_info(v, 1979653, 0);
        style_view_reset(v);
        return 1;
    case VDO_FORM_DIAG: msgbox_ok("%d", v->formdisp ? 1 : 0); return 1;
    case VDO_MARK_OFFSET: return mark_offset(v, value);
    case VDO_INVALIDATE: view_invalidate_line(v, value ? value : v->caretdisp); return 1;
    case VDO_RELOAD: view_reload(v); return 1;
    case VDO_ICON:
        if (!value) {
            icon_cache_free();
            return 0;
        } else {
            ICONENTRY* e = icon_cache_get(v, int32_t(value));
            return e ? int64_t(uintptr_t(e->bitmap)) : 0;
        }
    case VDO_EXPAND_CARET: return ovw_expand_cursor(v);
    case VDO_PARA_EVENT:
        text_road(ime_roads.leave_check, v);  // a caret placed outside the composition commits it
        vcmd_send_event(v, VEV_PARA_CHANGED, 0);
        return 1;
    case VDO_AS_DISPLAYED: return as_displayed(v);
    case VDO_CENTER: caret_center(v); return 1;
    case VDO_REDRAW: view_redraw(v); return 1;
    case VDO_REPAINT_TOP: draw_repaint_top(v); return 0;
    case VDO_REDRAW_LOGLINE:
        if (!value && v->text) {
            int64_t off = caret_offset(v);
            value = off >= 0 ? text_linenum(v->text, off) : text_curline(v->text);
        }
        view_redraw_logline(v, value);
        return 1;
    case VDO_LINE_DOWN: return caret_move_lines(v, 1, 8);
    case VDO_LINE_UP: return caret_move_lines(v, -1, 8);
    case VDO_TITLE: frame_title_refresh(v); return 0;
    case VDO_FILTER_BS: return vcmd_filter_backspace(v) ? 1 : 0;
    case VDO_CARET_FROM_TEXT:
        if (value == 1) caret_from_text(v, 1);
        else caret_sync(v);
        return 1;
    case VDO_CARET_LINE: {
        int64_t n = v->text ? view_line_of_pos(v, text_getcur(v->text)) : 0;
        if (!value) n = caret_snap_line(v, n, 0);
        v->caretdisp = int32_t(n);
        return 1;
    }
    case VDO_IME_ENTER: return text_road_or(0, ime_roads.restore_typed, v);
    case VDO_KEYMAP: view_keymap_build(v); return 1;
    case VDO_MAIL_TEXT: mail_goto_textpart(v); return 1;
    case VDO_LINE_OFFSET: return line_offset(v, value);
    case VDO_POS_FROM_POINT: {
        POINT pt{int32_t(uint64_t(value) & 0xFFFFFFFFu), int32_t(uint64_t(value) >> 32)};
        return view_pos_from_point(v, &pt);
    }
    case VDO_MATCH_LIST:
        if (!(cfg_prefs.schmat & 3)) return 0;
        text_road(search_roads.count_start, v, search_get_cond(), nullptr, 1);
        return 1;
    case VDO_COLOR: return text_road_or(0u, mail_roads.status_colour, v, uint32_t(value));
    case VDO_SCROLL_FREEZE:
        if (!v->cb.nest) return 0;
        if ((cfg_prefs.scrjmp & 7) && view_is_plain_kind(v)) {
            vcmd_bracket_freeze(v);
            v->cb.flags |= CB_SCROLL;
        }
        return 1;
    case VDO_MARK_LINE: sel_invalidate(v, v->caretdisp, SELI_VALUE); return 1;
    case VDO_CARET_TO_TEXT: caret_to_text(v); return 1;
    default: return 0;
    }
}

int vcmd_exec_value(HVIEW v, uint32_t command, int64_t value) {
    if (!v) return 0;
    HVIEW target = v;
    if (uint32_t(v->kind) == VIEWKIND_OUTLINE) {
        // The commands act on the document view, and so on its text.
        if (HVIEW doc = outline_find_docview(v)) target = doc;
    }
    HTEXT t = target->text;
    vcmd_begin(target);
    int own = 1;
    switch (command) {
    case VXV_ROW:
        if (value == VDO_CENTER) caret_center(target);
        else caret_set_row(target, int32_t(value));
        break;
    case VXV_GROUP_BEGIN:
        vcmd_begin(target);
        target->groupcount = (target->groupcount + 1) & 3;
        view_lock_redraw(target, VLR_BEGIN);
        break;
    case VXV_GROUP_END:
        target->groupcount = (target->groupcount + 3) & 3;
        caret_sync(target);
        vcmd_end(target, 0);
        view_lock_redraw(target, VLR_END);
        break;
    case VXV_CHILD1:
    case VXV_CHILD2:
    case VXV_CHILD3: {
        uint32_t frame = command == VXV_CHILD1 ? 1211351128u : command == VXV_CHILD2 ? 1038299u : 207254059u;
        HWND parent = target->hwnd ? GetParent(target->hwnd) : nullptr;
        target->pendingarg = value;
        if (parent) SendMessage(parent, WM_CHILDCMD, frame, int64_t(uintptr_t(target->hwnd)));
        target->pendingarg = 0;
        break;
    }
    case VXV_GOTO_POS:
        if (t) goto_char(target, t, value);
        break;
    case VXV_GOTO_LINE:
        if (t) {
            text_gotoline(t, value);
            caret_sync(target);
        }
        break;
    case VXV_FORWARD:
        if (t) goto_char(target, t, text_getcur(t) + value);
        break;
    case VXV_MAIL_TEXT:
        if (view_is_mail_message(target, 0))
            if (HVIEW main = vcmd_main_view(target)) mail_goto_textpart(main);
        break;
    default: own = 0; break;
    }
    vcmd_end(target, 0);
    return own;
}
