#include "edit/vcmdexec.h"

#include <algorithm>
#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/searchroads.h"
#include "edit/iddyn.h"
#include "edit/vcmdserve.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdedit.h"
#include "edit/vcmdfile.h"
#include "edit/vcmdmode.h"
#include "edit/vcmdinfo.h"
#include "edit/vcmdmove.h"
#include "edit/vcmdsearch.h"
#include "edit/vcmdsel.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "frame/framecmd.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/htmlroads.h"
#include "view/imeroads.h"
#include "markup/fnote.h"
#include "markup/rtcell.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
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
    1578052816, 1578165163, 250846081, 250849303, 492806790, 517377794,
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

uint32_t send(HVIEW v, uint32_t id) { return vcmd_exec_send(v, id); }

bool writes_vertically(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, VI_VERT)); }

// ---- The command groups that have modules of their own, asked in turn ----
bool group_entry(HVIEW v, uint32_t id) {
    if (vcmd_move_command(v, id)) return true;  // caret movement and scrolling
    if (vcmd_edit_command(v, id)) return true;  // changes at the caret
    if (vcmd_sel_command(v, id)) return true;   // selections and the clipboard
    if (vcmd_file_command(v, id)) return true;  // file, window, undo, compare and output
    if (vcmd_search_command(v, id)) return true;  // search, filter, outline and fold
    if (vcmd_mode_command(v, id)) return true;    // display modes and view settings
    if (vcmd_info_command(v, id)) return true;    // the remaining entries (edit/vcmdinfo.cpp)
    return false;
}

// The command table: false when the id has no entry.
bool run_entry(HVIEW v, uint32_t& id) {
    switch (id) {
    case 1: return true;
    case VCMD_NOTHING: id = 0; return true;
    case FNCMD_INSERT:
    case FNCMD_JUMP:
    case FNCMD_NEXT:
    case FNCMD_MENU:
    case FNCMD_PREV:
    case FNCMD_RENUMBER:
        if (!fnote_exec(v, id)) id = 0;
        return true;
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

// In a compared view the find commands step over the run of lines with the caret line's
// comparison mark, to the start of the next line with another one (or the text's edge).
void compare_jump(HVIEW v, int step) {
    const int64_t n = v->caretdisp;
    const DISPLINE* r = n > 0 ? view_line(v, n, 1) : nullptr;
    if (!r || !v->text) return;
    const uint32_t mark = r->kindbits & DLK_MARKKIND;
    for (int64_t k = n + step; k > 0; k += step) {
        const DISPLINE* q = view_line(v, k, 1);
        if (!q) break;
        if ((q->kindbits & DLK_MARKKIND) != mark) {
            caret_jump_to(v, int64_t(q->pos));
            return;
        }
    }
    caret_jump_to(v, step > 0 ? text_len(v->text) : 0);
}

// Step 11: the frame, command strings, comparison jumps and Markdown take their commands;
// true when one did.
bool hand_off(HVIEW v, uint32_t& id) {
    if (frame_command(v, id)) {
        id = 1;
        return true;
    }
    if (id_dynrunstr(v, id)) {
        id = 1;
        return true;
    }
    if ((id == CMD_SCHNXT || id == CMD_SCHPRE) && v->cmpobj) {
        compare_jump(v, id == CMD_SCHNXT ? 1 : -1);
        id = 1;
        return true;
    }
    HTEXT t = v->text;
    if (id == VCMD_LFF && uint32_t(v->kind) == VIEWKIND_OUTLINE && !vcmd_can_edit_view(v) &&
        text_road_or(0, search_roads.outline_command, v, CMD_OUTLINE_NEWLINE)) {
        id = 1;
        return true;
    }
    bool md = t && t->dockind == TEXT_MARKDOWN;
    if (md && id == VCMD_TAB && vcmd_served(v, VCMD_TAB)) {
        id = 1;
        return true;
    }
    return false;
}

}  // namespace

uint32_t vcmd_exec_send(HVIEW v, uint32_t id) {
    if (v->hwnd) return uint32_t(vcmd_send(v, id));
    return vcmd_exec(v, id, 0);
}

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
    text_road(ime_roads.on_command, v, id);
    vcmd_begin(v);
    if (v->text) {
        id = remap(v, id);
        uint32_t mode = extend_mode(v, id);
        bool skip = false;
        if (id == VCMD_TAB && text_road_or(0, html_roads.snip_tab_key, v)) {
            id = 0;
            skip = true;
        }
        if (!skip) id = selection_class(v, id, mode);
        if (id && !hand_off(v, id) && !run_entry(v, id)) {
            if (uint32_t(v->kind) == VIEWKIND_OUTLINE && text_road_or(0, search_roads.outline_command, v, id)) {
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
