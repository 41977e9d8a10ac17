#include "edit/vcmdmove.h"

#include <algorithm>
#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretseam.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/execseam.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/selseam.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/ime.h"
#include "markup/rtcell.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/lineindent.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t KIND_TABBAR = 25958;

uint32_t send(HVIEW v, uint32_t id) { return vcmd_exec_send(v, id); }

void after_horizontal(HVIEW v, uint32_t key) {
    view_list_command(v, key);
    v->sel.flags &= uint16_t(~SELF_WHOLE);
    v->vc.desiredx = v->vc.caretx;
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
    } else if (kind == VIEWKIND_LIST) {
        vcmd_line_step(v, forward ? VCMD_DOWN : VCMD_UP, forward ? LS_DOWN : 0);
    } else if (kind == VIEWKIND_DIARY) {
        caret_move_lines(v, dir, CML_DAY);
    } else if (vcmd_is_list_kind(v)) {
        send(v, forward ? 1103845410 : 20397186);
    } else if (!forward && caret_past_eol(v)) {
        // A free caret beyond the line end scrolls back first.
        vcmd_hscroll_left(v);
        if (v->selmode == SELMODE_BOX) sel_follow_caret(v, 0);
    } else {
        if (forward) caret_step_right(v, 0);
        else caret_step_left(v, 0);
        if (v->selmode == SELMODE_BOX) sel_follow_caret(v, 0);
    }
    after_horizontal(v, forward ? VCMD_RIGHT : VCMD_LEFT);
}

void page_move(HVIEW v, uint32_t id, bool down) {
    if (view_top_line_tall(v)) {
        if (v->hwnd) PostMessage(v->hwnd, WM_VSCROLL, down ? SBR_PAGEDOWN : SBR_PAGEUP, 0);
        return;
    }
    int64_t n = 1;
    if (id == 1001096 || id == 268150760) n = 2;
    else if (id == VCMD_UPPG || id == VCMD_DOWNPG) n = vcmd_exec_opts.pagehalf ? 2 : 1;
    int64_t moved = caret_move_lines(v, down ? n : -n, CML_PAGE);
    if (id == VCMD_DOWNPG && !moved && v->pagelayout) {
        text_setcur(v->text, text_len(v->text));
        caret_sync(v);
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
    case 36030569:
        if (uint32_t(v->kind) != VIEWKIND_LIST && uint32_t(v->kind) != KIND_TABBAR) vcmd_line_step(v, id, 0);
        return true;
    case VCMD_DOWN:
    case 7383785:
    case VCMD_DOWNS:
    case 7448644:
    case 268150627:
    case VCMD_DOWN_BOX:
        if (uint32_t(v->kind) != VIEWKIND_LIST && uint32_t(v->kind) != KIND_TABBAR) vcmd_line_step(v, id, LS_DOWN);
        return true;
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
    default: return false;
    }
}
