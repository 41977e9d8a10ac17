#include "edit/viewop.h"

#include "markup/mdroads.h"

#include "markup/htmlroads.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "ui/olpane.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/typedtext.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vmail.h"
#include "frame/apptarget.h"
#include "frame/help.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "edit/searchroads.h"
#include "view/ovw.h"
#include "markup/styletype.h"
#include "settings/cfgres.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/text.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"

WHEELOPTS viewop_wheel;
uint8_t viewop_click_mode = 0;

namespace {

constexpr uint32_t WHEEL_PAGE_MODE = 748049;
constexpr uint32_t ROLE_POSTS_CMD = 13;
constexpr uint32_t CMD_DBL_ROLE = 627269227;
constexpr uint32_t CMD_DBL_LIST = 24777;
constexpr uint32_t CMD_DBL_ALL = 22839869;
constexpr uint32_t CMD_LIST_RUN = 793202995;
constexpr uint32_t CMD_ACTIVE_VIEW = 432615724;
constexpr uint32_t EV_CLOSE = 5618849;
constexpr uint32_t CTL_BASE = 30199;
constexpr uint32_t CTL_LAST = 30292;
constexpr uint32_t CMD_BLOCK_MARGIN = 141609172;

bool held(int vk) { return GetKeyState(vk) < 0; }

int list_mode(HVIEW v) { return v->listbits & 3; }

POINT point_of(int64_t arg) {
    POINT p{};
    p.x = int16_t(arg & 0xFFFF);
    p.y = int16_t((arg >> 16) & 0xFFFF);
    return p;
}

void run_command(HVIEW v, uint32_t cmd) {
    if (!v->hwnd) return;
    if (v->hostflags & VHF_OWNCMDS) PostMessage(v->hwnd, WM_DOCOMMAND, cmd, 0);
    else if (HWND parent = GetParent(v->hwnd)) PostMessage(parent, WM_CHILDCMD_ID, cmd, int64_t(intptr_t(v->hwnd)));
}

void wheel(HVIEW v, int64_t delta) {
    const WHEELOPTS& o = viewop_wheel;
    bool page = (o.startup == -1 && o.option == 0 && o.mode == 0) || v->pagelayout || v->printlayout;
    v->inwheel = 1;
    bool up = delta > 0;
    if (v->previewbyte && held(17)) {
        vcmd_send(v, up ? VCMD_UPPG : VCMD_DOWNPG);
    } else if (held(16)) {
        if (page) caret_hscroll(v, up ? SBR_PAGEUP : SBR_PAGEDOWN, 0);
        else if (o.mode == int32_t(WHEEL_PAGE_MODE)) caret_scrollbar(v, up ? SBR_PAGEUP : SBR_PAGEDOWN, 0, 0);
        else caret_hscroll(v, up ? SBR_LINEUP : SBR_LINEDOWN, 0);
    } else if (page || held(17)) {
        caret_scrollbar(v, up ? SBR_PAGEUP : SBR_PAGEDOWN, 0, 0);
    } else if (delta > 0) {
        caret_scrollbar(v, SBR_LINEUP, 0, int(delta));
    } else if (delta < 0) {
        caret_scrollbar(v, SBR_LINEDOWN, 0, int(-delta));
    }
    v->inwheel = 0;
}

void mouse_up(HVIEW v, int64_t arg) {
    if (list_mode(v) != 2 || (viewop_click_mode != 0 && viewop_click_mode != 2)) return;
    POINT p = point_of(arg);
    int64_t n = view_hittest(v, &p, nullptr, 0);
    bool pressed = v->pressedbit != 0;
    int64_t line = v->pressedline;
    v->pressedbit = 0;
    if (line) view_invalidate_line(v, line);
    if (!pressed || !n) return;
    if (viewop_click_mode == 2) {
        const DISPLINE* r = view_line(v, n, 0);
        int64_t ln = r ? text_linenumof(v->text, int64_t(r->pos)) : 0;
        if (v->hwnd) mac_post_message(v->hwnd, WM_ASYNCNOTIFY, EV_CLOSE, ln, 0);
    } else if (n == v->caretdisp) {
        vcmd_send_event(v, VIEWOP_RUN_COMMAND, CMD_LIST_RUN);
    }
}

// A list of choices in a dialog: a click on a line picks it, as Enter does. Menus, which are
// popups, pick on their own release.
bool dialog_list(HVIEW v) {
    if (v->role != 22 || !view_is_list_mode(v) || !v->hwnd) return false;
    HWND top = win_get_toplevel(v->hwnd);
    return top && !(top->style & WND_STYLE_POPUP);
}

void dblclk(HVIEW v) {
    if (uint32_t(v->kind) == VIEWKIND_STATUSBAR) {
        vcmd_statusbar_click(v);
    } else if (v->role == ROLE_POSTS_CMD) {
        if (v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, CMD_DBL_ROLE, 0);
    } else if (!view_picks_items(v)) {
        v->sel.flags &= uint16_t(~SELF_EXTEND);
        sel_set_by_id(v, SELMODE_WORD);
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    }
    if (list_mode(v)) vcmd_send_event(v, VIEWOP_RUN_COMMAND, CMD_DBL_LIST);
    vcmd_send_event(v, VIEWOP_RUN_COMMAND, CMD_DBL_ALL);
    if (v->hwnd)
        if (HWND parent = GetParent(v->hwnd))
            SendMessage(parent, WM_CHILDNOTIFY, VEV_DBLCLK, int64_t(intptr_t(v->hwnd)));
}

void pick(HVIEW v, uint32_t cmd) {
    HTEXT t = v->text;
    uint32_t state = menu_line_state(t, text_getcur(t));
    if (state & 0x30) {
        menu_cur_set_state(t, (state & 0x20) ? (state | 1) : (state ^ 1));
        caret_to_text(v);
        vcmd_send_event(v, VEV_TEXT_CHANGED, 0);
    }
    if (state & 0x40) {
        uint32_t ctl = cmd + CTL_BASE;
        if (ctl <= CTL_LAST && v->hwnd)
            if (HWND item = GetDlgItem(GetParent(v->hwnd), int(ctl))) SetFocus(item);
        return;
    }
    // An open popup menu takes the command as its result.
    if (menu_end(cmd)) return;
    HWND target = v->hwnd ? win_get_toplevel(v->hwnd) : nullptr;
    if (!target) return;
    if (!view_is_pick_list(v)) menu_close_sub(v);
    if (mac_modal_flag(target)) mac_end_modal(target, cmd);
    else PostMessage(target, WM_DOCOMMAND, cmd, 0);
}

int64_t margin_click(HVIEW v, int64_t arg) {
    const DISPLINE* r = arg ? view_line(v, v->caretdisp, 0) : nullptr;
    if (r && v->ovw) {
        // A paragraph shown without context expands; one with context collapses.
        const bool bare = ovw_split_row(v, r) ? ovw_line_has_hidden(v, v->caretdisp) : ovw_line_is_isolated(v, r);
        text_road(search_roads.block_command, v, bare ? OVW_CMD_EXPAND : OVW_CMD_COLLAPSE);
        return 1;
    }
    // A line that closes a level, or shows a block's fold mark, hands the click to its block.
    const bool blockmark = r && (r->kindbits & DLK_FOLDMARK) && text_road_or(0, search_roads.caret_opens_block, v);
    if (r && ((r->flags & DLF_CLOSE) || blockmark)) {
        sel_begin(v, 0);
        text_road(search_roads.block_command, v, CMD_BLOCK_MARGIN);
        return 1;
    }
    sel_begin(v, SELMODE_LINE_INCL);
    v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    return 1;
}

void hover(HVIEW v, int64_t arg) {
    if (!view_is_editor_view(v)) return;
    POINT p = point_of(arg);
    int64_t pos = view_pos_from_point(v, &p);
    if (pos < 0) {
        v->hoverpos = 0;
        return;
    }
    if (pos + 1 != v->hoverpos) {
        v->hoverpos = pos + 1;
        if (v->hwnd) SetTimer(v->hwnd, VIEW_HOVER_TIMER, VIEW_HOVER_DELAY);
    }
}

}  // namespace

namespace {

// The link operations of a Markdown text go to its link follower first, at the text cursor;
// the record-filling ones carry their record in arg.
bool markdown_link_op(HVIEW v, uint32_t op, int64_t arg) {
    if (v->text->dockind != 14) return false;
    if (op != 494260 && op != 9272 && op != 0x19C91C12u && op != 264567 && op != 151895777) return false;
    caret_to_text(v);
    HTEXT rec = (op == 9272 || op == 0x19C91C12u) ? reinterpret_cast<HTEXT>(intptr_t(arg)) : nullptr;
    if (rec && !text_ishandle(rec)) rec = nullptr;
    return text_road_or(0, md_roads.link_at, v, text_getcur(v->text), op, rec) != 0;
}

}  // namespace

int64_t vcmd_viewop(HVIEW v, uint32_t op, int64_t arg) {
    if (!v || !v->text) return 0;
    if (outline_view_event(v, op, arg)) return 1;
    if (text_road_or(0, html_roads.form_op, v, op, arg)) return 1;
    if (markdown_link_op(v, op, arg)) return 1;
    switch (op) {
    case VIEWOP_SCROLLBARS: view_update_scrollbars(v, 0); return 0;
    case VIEWOP_HOVER_TIP: help_hover(v); return 0;
    case VEV_SAVED: bk_on_save(v->text); return 0;
    case VEV_STATE_CHANGED: vcmd_status_refresh(v, 0); return 0;
    case VIEWOP_RUN_COMMAND: run_command(v, uint32_t(arg)); return 1;
    case VIEWOP_ATTACHMENT: return mail_part_command(v, uint32_t(arg), 0, nullptr);
    case VIEWOP_INSERT_IME:
    case VIEWOP_INSERT_TYPED: return vcmd_viewop_typed(v, op, reinterpret_cast<const char*>(intptr_t(arg)));
    case VIEWOP_DROP_OPEN:
    case VIEWOP_DROP_CHOICE: return vcmd_viewop_drop(v, op, reinterpret_cast<const char*>(intptr_t(arg)));
    case VIEWOP_HISTORY: return vcmd_viewop_history(v, uint32_t(arg));
    case VIEWOP_DROPDOWN: return vcmd_viewop_dropdown(v);
    case VIEWOP_PICK: pick(v, uint32_t(arg)); return 0;
    case VEV_MODIFIED_CHANGED:
        if (v->hwnd)
            if (HWND parent = GetParent(v->hwnd))
                SendMessage(parent, WM_CHILDNOTIFY, VEV_MODIFIED_CHANGED, int64_t(intptr_t(v->hwnd)));
        return 0;
    case VIEWOP_WHEEL: wheel(v, arg); return 1;
    case VIEWOP_HISTORY_CLEAR: return 1;
    case VIEWOP_CARET_TO_FRAME:
        caret_to_text(v);
        if (v->hwnd)
            if (HWND f = win_get_frame(v->hwnd))
                SendMessage(f, WM_VIEWOP, VIEWOP_FRAME_CARET, int64_t(intptr_t(v->hwnd)));
        return 1;
    case VEV_MOUSE_CLICK:
        if (uint32_t(v->kind) == VIEWKIND_STATUSBAR) vcmd_statusbar_click(v);
        else if (dialog_list(v)) view_list_command(v, LIST_CMD_CLICK);
        return 0;
    case VEV_MOUSE_UP: mouse_up(v, arg); return 0;
    case VIEWOP_FRAME_RETURN:
        if (list_mode(v) && v->hwnd)
            if (HWND parent = GetParent(v->hwnd)) {
                auto* active = reinterpret_cast<HWND>(intptr_t(SendMessage(parent, WM_DOCOMMAND, CMD_ACTIVE_VIEW, 0)));
                if (active && IsWindow(active))
                    if (HWND f = win_get_frame(active)) SendMessage(f, WM_DOCOMMAND, CMD_LIST_RUN, 0);
            }
        return 0;
    case VEV_DBLCLK: dblclk(v); return 0;
    case VEV_MOUSE_MOVE: return 0;
    case VEV_MARGIN_CLICK: return margin_click(v, arg);
    case VIEWOP_FOLD_IF0:
        if (v->text && (style_type_int(v->text, TYPE_FOLD_IF0) & 2)) text_road(search_roads.fold_if0_all, v);
        return 0;
    case VEV_HOVER: hover(v, arg); return 0;
    case VIEWOP_DOC_PARA_CHANGED: {
        HVIEW target = view_is_outline_kind(v) ? outline_find_docview(v) : v;
        if (target && target->hwnd) SendMessage(target->hwnd, WM_VIEWOP, VEV_PARA_CHANGED, 0);
        return 1;
    }
    case VIEWOP_OPEN_URL: {
        const char* s = reinterpret_cast<const char*>(intptr_t(arg));
        if (s && app_shell_open(s)) return 1;
        win_trace("%s%s\n", cfg_u8("開けませんでした:\n").c_str(), s ? s : "");
        return 0;
    }
    default: return 0;
    }
}

int vcmd_send_event(HVIEW v, uint32_t op, const char* bytes, int n) {
    if (!v || !bytes || n <= 0 || n > 3) return 0;
    char s[4] = {};
    for (int i = 0; i < n; i++) s[i] = bytes[i];
    vcmd_send_event(v, op, int64_t(intptr_t(s)));
    return 1;
}
