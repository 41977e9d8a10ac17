#include "edit/vcmdexec.h"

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
#include "edit/vcmdfile.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "frame/framecmd.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/ime.h"
#include "markup/rtcell.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/lineindent.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

VCMDEXECOPTS vcmd_exec_opts{};

void vcmd_exec_opts_load() {
    vcmd_exec_opts.vertkeys = uint8_t(cfg_sys_int(214180441) & 1);
    vcmd_exec_opts.shiftstyle = uint8_t(cfg_sys_int(214175856) & 3);
    vcmd_unit_opts.delsel = uint8_t(cfg_sys_int(250847472) & 7);
}

namespace {

constexpr uint32_t KIND_TABBAR = 25958;
constexpr uint32_t KIND_OUTLINE_LIST1 = 572240;
constexpr uint32_t KIND_OUTLINE_LIST2 = 741623592;
constexpr uint32_t KIND_HEADLIST1 = 33648600;
constexpr uint32_t KIND_HEADLIST2 = 30492840;
constexpr uint32_t SELMODE_OUTLINE = 26943879;
constexpr uint32_t SELMODE_LINE_EXT = 20593623;
constexpr uint32_t SELMODE_AUTO = 818;
constexpr uint32_t CMD_SWWA = 917101;
constexpr uint32_t CMD_NEXTWIN = 33015938;
constexpr uint32_t CMD_SCHNXT = 1154288468;
constexpr uint32_t CMD_SCHPRE = 1154290829;
constexpr uint32_t CMD_OUTLINE_NEWLINE = 492326299;
constexpr uint32_t CMD_IME_BS_DONE = 766640;
constexpr uint32_t CMD_INSERT = 568603820;
constexpr uint32_t ROLE_FIELD_CLEARS = 13;
constexpr uint32_t ROLE_OUTLINE_PANE = 40;
constexpr uint32_t TEXT_MARKDOWN = 14;

// The selection stays for these commands.
const uint32_t kKeep[] = {
    2, 9, 21, 4664, 5511, 25963, 159557, 160009, 565494, 572051, 715861, 715864, 715872, 715878, 715881, 867121,
    888557, 917101, 934493, 934517, 940304, 3550520, 5605254, 5652381, 5760341, 22563544, 22563561, 25758776,
    25759488, 25771124, 25771736, 27725852, 29553413, 30474342, 33015938, 34483448, 29078825, 43786699, 43786740,
    43786779, 43786785, 43787233, 43787357, 43787395, 90844976, 90849784, 90858145, 127810825, 128687152, 195457722,
    195462761, 195462776, 195465643, 206782427, 207206300, 207372100, 209440228, 217605028, 250554893, 568803388,
    741380846, 741381460, 823637957, 927308041, 927774797, 943219208, 969377240, 969755486, 969756100, 969995246,
    969995860, 1115826301, 1115826305, 1115826309, 1115826317, 1115834800, 1154278712, 1154288468, 1154290829,
    1157325524, 1157818331, 1234824500, 1235129910, 1235482422, 1235509673, 1241396233, 1241660617, 1241660792,
    1416538554, 1416546475, 1576324843, 1576324923, 43834800, 67394689, 1577418667, 1577775475, 1578052814,
    1578052816, 1578165163, 250846081, 250849303,
};

// These start or continue a selection in the mode of the call.
const uint32_t kExtend[] = {
    27811, 251587, 953155, 1000963, 1001198, 7448635, 20397187, 20406979, 21108547, 36039439, 268150627,
    268150771, 268150862, 492319819, 492341923, 734298734, 1103845358, 1103845411, 1411119235, 1421384419,
};

bool in(const uint32_t* a, size_t n, uint32_t id) { return std::find(a, a + n, id) != a + n; }

bool is_keep(uint32_t id) {
    if ((id >= 244 && id <= 252) || (id >= 8811 && id <= 8816) || (id >= 136 && id <= 144)) return true;
    if ((id >= 20800 && id <= 20805) || (id >= 22839869 && id <= 22839871)) return true;
    if (id >= 1183631823 && id <= 1183631829) return true;
    return in(kKeep, sizeof kKeep / sizeof kKeep[0], id);
}

bool is_extend(uint32_t id) { return in(kExtend, sizeof kExtend / sizeof kExtend[0], id); }

bool selecting(HVIEW v) { return (v->sel.flags & (SELF_EXTEND | SELF_MOVED)) != 0; }

bool has_sel(HVIEW v) { return v->selmode != 0; }

// A command to the view itself: through its window when it has one, so that hooks see it.
uint32_t send(HVIEW v, uint32_t id) {
    if (v->hwnd) return uint32_t(vcmd_send(v, id));
    return vcmd_exec(v, id, 0);
}

bool writes_vertically(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, VI_VERT)); }

// The editing unit at the text cursor.
int64_t unit_at_cursor(HVIEW v) {
    const char* p = text_posptr(v->text, text_getcur(v->text));
    return p ? vcmd_unit_len(v, p, 0) : 0;
}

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

void newline(HVIEW v, uint32_t id) {
    if (rtable_command(v, id) || layout_auto_indent(v, id)) return;
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_OUTLINE || kind == KIND_HEADLIST1 || kind == KIND_HEADLIST2) outline_list_command(v, id);
    else vcmd_newline(v, id);
}

void backspace(HVIEW v) {
    if (vcmd_filter_typing(v)) {
        vcmd_filter_backspace(v);  // the condition being typed loses its last character
        return;
    }
    if (rtable_command(v, VCMD_BS_ID) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_BS_ID)) {
        vcmd_multi_apply(v, VCMD_BS_ID, nullptr);
        return;
    }
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 1)) caret_sync(v);
    if (!caret_step_left(v, 0)) return;
    if (!caret_line_typable(v)) {
        caret_step_right(v, 0);
        return;
    }
    caret_to_text(v);
    HTEXT t = v->text;
    // A backward deletion: BS after BS merges into one undo record, and undoing it puts
    // the caret after the bytes again.
    const uint64_t undostate = t->undostate;
    if (undostate < 3) t->undostate = undostate + 1;
    vcmd_delete_bytes(v, unit_at_cursor(v));
    t->undostate = undostate;
    // The bytes either side may now be one character (a lone CR before an LF): the caret
    // goes to its start.
    text_chralignc(t);
    caret_sync(v);
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 0)) caret_sync(v);
    ime_on_command(v, CMD_IME_BS_DONE);
}

void delete_forward(HVIEW v) {
    if (rtable_command(v, VCMD_DELETE) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_DELETE)) {
        vcmd_multi_apply(v, VCMD_DELETE, nullptr);
        return;
    }
    caret_to_text(v);
    vcmd_delete_bytes(v, unit_at_cursor(v));
    caret_sync(v);
}

// COPY, CUT, CLEAR and the copy CDOWNP becomes.
void copy_cut(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    bool copying = id == VCMD_COPY || id == VCMD_COPY2;
    if (!copying) vcmd_bracket_freeze(v);
    sel_normalise(v);
    bool sel = has_sel(v) && sel_start(v) < sel_end(v);
    if (!sel && v->role == ROLE_FIELD_CLEARS) {
        if (!vcmd_can_edit_view(v)) return;
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        caret_sync(v);
        return;
    }
    if (sel) {
        if (v->selmode == SELMODE_BOX) {
            if (id != VCMD_CLEAR) sel_box_op(v, BOX_COPY, nullptr, nullptr);
            if (id == VCMD_CUT) sel_box_op(v, BOX_DELETE, nullptr, nullptr);
            if (id == VCMD_CLEAR) sel_box_op(v, BOX_DELETE_GO, nullptr, nullptr);
        } else {
            if (id != VCMD_CLEAR) clip_copy_selection(v, nullptr, nullptr);
            if (!copying) sel_delete_range(v);
        }
        if (!(copying && (v->sel.flags & SELF_EXTEND))) sel_begin(v, 0);
        caret_sync(v);
        return;
    }
    if (vcmd_exec_opts.copyline) {
        caret_to_text(v);
        int64_t cur = text_getcur(t), a = std::max<int64_t>(0, text_bol(t, cur)), e = text_eolpos(t, cur);
        int64_t b = e < 0 ? text_len(t) : e;
        const char* p = text_posptr(t, b);
        if (p && *p == '\r') b++, p++;
        if (p && *p == '\n') b++;
        int64_t lo = 0, hi = text_len(t);
        view_edit_range(v, &lo, &hi);
        a = std::max(a, lo);
        b = std::min(b, std::max(a, hi + 1));
        if (b <= a) return;
        if (id != VCMD_CLEAR) clip_copy(t, a, b, SELMODE_PARA, CC_RECORD);
        if (!copying && vcmd_can_edit_view(v)) {
            text_setcur(t, a);
            vcmd_delete_bytes(v, b - a);
            caret_sync(v);
        }
    }
}

// COPY and CUT while the copy-and-cut alternative is on: the range is added to what the
// clipboard holds.
void copy_append(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    sel_normalise(v);
    int64_t a = -1, b = -1;
    bool sel = has_sel(v) && sel_start(v) < sel_end(v);
    if (sel) {
        a = sel_start(v);
        b = sel_end(v);
    } else if (vcmd_exec_opts.copyline) {
        caret_to_text(v);
        int64_t cur = text_getcur(t), e = text_eolpos(t, cur);
        a = std::max<int64_t>(0, text_bol(t, cur));
        b = e < 0 ? text_len(t) : e;
        const char* p = text_posptr(t, b);
        if (p && *p == '\r') b++, p++;
        if (p && *p == '\n') b++;
    }
    if (a >= 0 && b > a) {
        HTEXT w = text_new();
        if (w) {
            clip_get_text(w);
            text_gotoend(w);
            text_insert(w, text_posptr(t, a), TI_BYTES | uint32_t(b - a));
            clip_copy(w, 0, text_len(w), v->selmode ? v->selmode : SELMODE_CHAR, CC_RECORD);
            text_free(w);
        }
        if (id == VCMD_CUT_APPEND && vcmd_can_edit_view(v)) {
            if (sel) {
                sel_delete_range(v);
            } else {
                text_setcur(t, a);
                vcmd_delete_bytes(v, b - a);
            }
            caret_sync(v);
        }
    }
    if (has_sel(v)) sel_begin(v, 0);
}

void paste(HVIEW v, uint32_t id) {
    if (vcmd_multi_begin(v, id)) {
        HTEXT w = text_new();
        if (!w) return;
        clip_get_text(w);
        vcmd_multi_apply(v, CMD_INSERT, text_cstr(w));
        text_free(w);
        return;
    }
    vcmd_can_type_here(v);
    if (sel_replaces_on_input(v)) sel_delete(v);
    uint32_t flags = vcmd_exec_opts.pastebefore ? uint32_t(CP_BEFORE) : 0u;
    if (id == VCMD_PASTE_BEFORE) flags |= 0x4;
    if (id == VCMD_PASTE_CHARS) flags |= CP_CHARS;
    if (id == VCMD_PASTE_SELECT) flags |= CP_SELECT;
    clip_paste(v, nullptr, flags);
}

void enter(HVIEW v) {
    if (vcmd_can_type_here(v)) send(v, VCMD_LF);
}

// ---- The command groups that have modules of their own, asked in turn ----
bool group_entry(HVIEW v, uint32_t id) {
    if (vcmd_file_command(v, id)) return true;  // file, window, undo, compare and output
    return false;
}

// The command table: false when the id has no entry.
bool run_entry(HVIEW v, uint32_t& id) {
    switch (id) {
    case 1: return true;
    case VCMD_NOTHING: id = 0; return true;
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
    case VCMD_LF:
    case VCMD_LF2:
    case VCMD_LFF: newline(v, id); return true;
    case VCMD_BS_ID: backspace(v); return true;
    case VCMD_DELETE: delete_forward(v); return true;
    case VCMD_COPY:
    case VCMD_CUT:
    case VCMD_CLEAR:
    case VCMD_COPY2: copy_cut(v, id); return true;
    case VCMD_COPY_APPEND:
    case VCMD_CUT_APPEND: copy_append(v, id); return true;
    case VCMD_PASTE:
    case VCMD_PASTE_CHARS:
    case VCMD_PASTE_BEFORE:
    case VCMD_PASTE_SELECT: paste(v, id); return true;
    case VCMD_ENTER: enter(v); return true;
    default: return group_entry(v, id);
    }
}

// Steps 4 to 7: the remaps of cursor and selection-dependent commands.
uint32_t remap(HVIEW v, uint32_t id) {
    if (v->vi.w[VIW_OPTS] & 1) {
        bool diary = uint32_t(v->kind) == VIEWKIND_DIARY;
        if (id == VCMD_UP) id = VCMD_UP_PAGEMODE;
        else if (id == VCMD_DOWN) id = VCMD_DOWN_PAGEMODE;
        else if (id == VCMD_LEFT && !diary) id = VCMD_LEFT_PAGEMODE;
        else if (id == VCMD_RIGHT && !diary) id = VCMD_RIGHT_PAGEMODE;
    }
    if (v->tabstrip) {
        if (id == VCMD_UP) id = VCMD_LEFT;
        else if (id == VCMD_DOWN) id = VCMD_RIGHT;
    } else if (vcmd_exec_opts.vertkeys && writes_vertically(v) && GetKeyState(17) < 0 && GetKeyState(16) >= 0) {
        switch (id) {
        case VCMD_UP: id = VCMD_LEFT; break;
        case VCMD_DOWN: id = VCMD_RIGHT; break;
        case VCMD_LEFT: id = VCMD_DOWN; break;
        case VCMD_RIGHT: id = VCMD_UP; break;
        default: break;
        }
    }
    if (id == VCMD_CDOWN) id = has_sel(v) ? VCMD_CUT : VCMD_DOWN;
    else if (id == VCMD_CDOWNP) id = has_sel(v) ? VCMD_COPY2 : VCMD_DOWNPG;
    if (vcmd_exec_opts.copyalt) {
        if (id == VCMD_COPY) id = VCMD_COPY_APPEND;
        else if (id == VCMD_CUT) id = VCMD_CUT_APPEND;
    }
    if (id == VCMD_SETTINGS_OLD) id = VCMD_SETTINGS;
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST && id == VCMD_PAREND) id = VCMD_LEND;
    if (view_is_field_kind(v) && id == VCMD_END) id = VCMD_LEND;
    return id;
}

// Step 8: the selection mode an extending command starts.
uint32_t extend_mode(HVIEW v, uint32_t id) {
    uint32_t kind = uint32_t(v->kind);
    uint32_t mode = view_is_outline_kind(v) || kind == KIND_OUTLINE_LIST1 || kind == KIND_OUTLINE_LIST2
                        ? SELMODE_OUTLINE
                        : SELMODE_CHAR;
    if (uint8_t s = vcmd_exec_opts.shiftstyle & 3) {
        if (has_sel(v)) {
            mode = v->selmode;
        } else if (!v->hexbytes && mode == SELMODE_CHAR) {
            if (id == VCMD_UPS || id == VCMD_DOWNS) mode = s == 2 ? SELMODE_AUTO : SELMODE_LINE;
            else if (id == VCMD_LEFTS || id == VCMD_RIGHTS) mode = s == 2 ? SELMODE_AUTO : SELMODE_CHAR;
        }
    }
    if (id == VCMD_UP_BOX || id == VCMD_DOWN_BOX || id == VCMD_LEFT_BOX || id == VCMD_RIGHT_BOX) mode = SELMODE_BOX;
    return mode;
}

// The three actions of a selection that ENTER and TAB replace.
void drop_selection_text(HVIEW v) {
    vcmd_bracket_freeze(v);
    sel_delete_range(v);
    sel_begin(v, 0);
}

// Step 10: what the command does to the selection; the id may become another.
uint32_t selection_class(HVIEW v, uint32_t id, uint32_t mode) {
    bool ext = (v->sel.flags & SELF_EXTEND) != 0;
    bool same = v->selmode == mode && selecting(v);
    if (ext && v->selmode == SELMODE_LINE_EXT) same = true;
    if (is_keep(id)) return id;
    if (is_extend(id)) {
        if (v->mlinput) {
            v->mlinput = 0;
            same = false;
        }
        if (!same) {
            sel_begin(v, mode);
            v->sel.flags |= SELF_MOVED;
        }
        return id;
    }
    switch (id) {
    case VCMD_ENTER:
        if (selecting(v) && !view_is_field_kind(v)) drop_selection_text(v);
        return id;
    case VCMD_TAB:
        if (v->role != ROLE_OUTLINE_PANE && selecting(v) && sel_covers_line(v) && !vcmd_multi_begin(v, VCMD_TAB))
            drop_selection_text(v);
        return id;
    case VCMD_BS_ID:
    case VCMD_DELETE:
        if (vcmd_del_replaces_sel(v) && !vcmd_multi_begin(v, id)) return VCMD_CLEAR;
        return id;
    case VCMD_PASTE:
    case VCMD_PASTE_CHARS:
    case VCMD_PASTE_SELECT:
        if (sel_replaces_on_input(v)) {
            int64_t start = sel_start(v);
            send(v, VCMD_CLEAR);
            text_setcur(v->text, std::clamp<int64_t>(start, 0, text_len(v->text)));
            caret_sync(v);
            return VCMD_PASTE_CHARS;
        }
        return id;
    default:
        if (!(v->sel.flags & SELF_KEPT) && !v->mlinput && selecting(v)) sel_begin(v, 0);
        return id;
    }
}

// Step 11: the frame, command strings and Markdown take their commands; true when one did.
bool hand_off(HVIEW v, uint32_t& id) {
    if (frame_command(v, id)) {
        id = 1;
        return true;
    }
    if (id_dynrunstr(v, id)) {
        id = 1;
        return true;
    }
    HTEXT t = v->text;
    if (id == VCMD_LFF && uint32_t(v->kind) == VIEWKIND_OUTLINE && !vcmd_can_edit_view(v) &&
        outline_list_command(v, CMD_OUTLINE_NEWLINE)) {
        id = 1;
        return true;
    }
    bool md = t && t->dockind == TEXT_MARKDOWN;
    if (md && id == VCMD_TAB && md_command(v, VCMD_TAB)) {
        id = 1;
        return true;
    }
    return false;
}

}  // namespace

uint32_t vcmd_exec(HVIEW v, uint32_t id, int64_t) {
    if (!v) return 0;
    if (!v->text && id != VCMD_OPEN) return 0;
    if (id >= VCMD_DYN_FIRST && id <= VCMD_DYN_LAST) {
        vcmd_begin(v);
        id_dynrun(v, id);
        vcmd_end(v, int32_t(id));
        return 1;
    }
    const uint32_t first = id;
    ime_on_command(v, id);
    vcmd_begin(v);
    if (v->text) {
        id = remap(v, id);
        uint32_t mode = extend_mode(v, id);
        bool skip = false;
        if (id == VCMD_TAB && snip_tab_expand(v)) {
            id = 0;
            skip = true;
        }
        if (!skip) id = selection_class(v, id, mode);
        if (id && !hand_off(v, id) && !run_entry(v, id)) {
            if (uint32_t(v->kind) == VIEWKIND_OUTLINE && outline_list_command(v, id)) {
            } else {
                id = 0;
            }
        }
    } else if (!vcmd_file_command(v, id)) {
        id = 0;
    }
    vcmd_end(v, id ? int32_t(first) : 0);
    return id;
}
