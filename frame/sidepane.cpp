#include "frame/sidepane.h"

#include <cstdint>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/ovw.h"
#include "markup/styleview.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/outline.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "ui/olpane.h"
#include "view/viewpane.h"
#include "view/viewrefresh.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kGrowKey = 25755556, kButtonsKey = 19878, kNoButtons = 0x10000;
constexpr uint32_t kStyleSide = 25775407, kStyleVertical = 928181612, kStyleVert = 1033580,
                   kStylePaneSize = 25769796, kStyleColumns = 1406507460, kStyleLines = 1406507461;
constexpr uint32_t kPropPlace = 27435137, kPropPercent = 841829, kPropPercentSet = 987664938,
                   kPropRepaint = 40406081, kPropHeadList = 10920656, kHeadListMode = 206803;
constexpr uint32_t kRelayout = 899069, kAttach = 1985670, kFrameRefresh = 10665476;
constexpr uint32_t kPaneEvent = 5651084;
constexpr uint32_t kStylePane = 0x1642000, kStyleHeadList = 17039400;
constexpr uint32_t kHeadsFirstBit = 0x8000;  // the pane's creation style: heading list first
constexpr uint8_t kStatePane = 0x4, kStateShrink = 0x8;
constexpr int kSplit1 = 30021;

// "巨大ファイルでアウトラインを開くとメモリ不足となり、数分以上反応が止まることがあります。\nアウトラインを開きますか？"
const char kAskHuge[] =
    "\x8B\x90\x91\xE5\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x83" "A\x83" "E\x83g\x83\x89\x83" "C\x83\x93\x82\xF0\x8AJ\x82\xAD\x82\xC6\x83\x81\x83\x82\x83\x8A\x95s\x91\xAB\x82\xC6\x82\xC8\x82\xE8\x81" "A\x90\x94\x95\xAA\x88\xC8\x8F\xE3\x94\xBD\x89\x9E\x82\xAA\x8E~\x82\xDC\x82\xE9\x82\xB1\x82\xC6\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\n\x83" "A\x83" "E\x83g\x83\x89\x83" "C\x83\x93\x82\xF0\x8AJ\x82\xAB\x82\xDC\x82\xB7\x82\xA9\x81H";

struct Button {
    uint32_t op;
    const char* caption;
    uint32_t cmd;  // what the pane is told; 0: the pane closes
};
// "アウトラインを閉じる" ... "カーソル位置で分割", in the order the header shows them.
const Button kButtons[] = {
    {5602046, "\x83" "A\x83" "E\x83g\x83\x89\x83" "C\x83\x93\x82\xF0\x95\xC2\x82\xB6\x82\xE9", 0},
    {810558014, "\x83" "A\x83" "E\x83g\x83\x89\x83" "C\x83\x93\x82\xCC\x91\x80\x8D\xEC\x83\x81\x83j\x83\x85\x81[", 5652381},
    {988597310, "\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x91}\x93\xFC", 492326299},
    {988503998, "\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x92\xC7\x89\xC1", 492315556},
    {987804158, "\x8F\xAC\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x92\xC7\x89\xC1", 195273707},
    {810464702, "\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x83J\x83" "b\x83g", 25758776},
    {36021758, "\x8F\xE3\x82\xD6\x88\xDA\x93\xAE", 715881},
    {7374974, "\x89\xBA\x82\xD6\x88\xDA\x93\xAE", 715864},
    {734275454, "\x8F\xE3\x82\xCC\x8AK\x91w\x82\xD6", 715872},
    {1103837630, "\x89\xBA\x82\xCC\x8AK\x91w\x82\xD6", 715878},
    {568599998, "\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xC5\x95\xAA\x8A\x84", 928055684},
};

struct StateCmd {
    uint32_t state, cmd;
};
const StateCmd kStates[] = {
    {19894, SP_OUTLINE},       {25760758, SP_OUTLINE_EDIT}, {716494, SP_OUTLINE_HEADS},
    {927918399, SP_OUTLINE_HEADS_FIRST}, {927995062, SP_LIST_B}, {928082722, SP_LIST_A},
};

bool takes_tabs(EDITFRAME* f) { return (f->flags & EF_DOCUMENT) && !frame_get(f->window, FRAME_PROP_SINGLE); }
bool grow_option() { return (cfg_sys_int(kGrowKey) & 1) != 0; }
bool side_placement(uint32_t p) { return p == SPP_LEFT || p == SPP_RIGHT; }
bool is_placement(uint32_t p) { return p == SPP_LEFT || p == SPP_RIGHT || p == SPP_TOP || p == SPP_BOTTOM; }

HVIEW child_view(HWND tab, int id) {
    HWND w = tab ? GetDlgItem(tab, id) : nullptr;
    return w ? view_of_window(w) : nullptr;
}

uint32_t list_flags(uint32_t kind) { return kind == SP_LIST_A ? 34 : kind == SP_LIST_B ? 38 : 3; }

RECT frame_rect(EDITFRAME* f) {
    RECT r{};
    GetWindowRect(f->window, &r);
    return r;
}

int32_t tab_extent(HWND tab, bool across) {
    RECT r{};
    if (!tab || !GetClientRect(tab, &r)) return 0;
    return across ? r.bottom - r.top : r.right - r.left;
}

void destroy_child(HWND tab, int id) {
    if (HWND w = tab ? GetDlgItem(tab, id) : nullptr) DestroyWindow(w);
}

// The caret back at the offset it had before the pane changed.
void caret_back(HVIEW v, int64_t offset) {
    if (!v || !v->text || offset < 0) return;
    text_setcur(v->text, offset);
    caret_from_text(v, 0);
}

void add_buttons(HVIEW pane) {
    if (cfg_sys_int(kButtonsKey) & kNoButtons) return;
    for (const Button& b : kButtons) view_set_info_str(pane, b.op, b.caption);
}

}  // namespace

uint32_t outline_pane_state(HVIEW pane) {
    if (!pane) return 0;
    const bool heads = pane->hwnd && GetParent(pane->hwnd) && GetDlgItem(GetParent(pane->hwnd), ID_HEADLIST);
    switch (uint32_t(pane->kind)) {
    case SP_OUTLINE:
        if (heads) return (pane->createstyle & kHeadsFirstBit) ? 927918399 : 716494;
        return pane->readonly ? 19894 : 25760758;
    case SP_LIST_B: return 927995062;
    case SP_LIST_A: return 928082722;
    default: return 0;
    }
}

uint32_t outline_state_cmd(uint32_t state) {
    for (const StateCmd& s : kStates)
        if (s.state == state) return s.cmd;
    return 0;
}

uint32_t frame_pane_placement(EDITFRAME* frame, HVIEW view, HVIEW other) {
    if (other && (other->createstyle & kHeadsFirstBit)) return SPP_LEFT;
    const bool help = frame && frame->kind == FK_HELP;
    const uint32_t side = help ? SPP_LEFT : uint32_t(style_view_int(view, kStyleSide));
    HWND tab = view && view->hwnd ? GetParent(view->hwnd) : nullptr;
    bool vertical = false;
    if (!child_view(tab, ID_SECONDVIEW)) {
        const int32_t s = style_view_int(view, kStyleVertical);
        vertical = s == 1 || (s == 0 && style_view_int(view, kStyleVert) != 0);
    }
    switch (side) {
    case 84: return vertical ? SPP_BOTTOM : SPP_LEFT;
    case 90: return vertical ? SPP_BOTTOM : SPP_RIGHT;
    case 732: return vertical ? SPP_TOP : SPP_LEFT;
    case 738: return vertical ? SPP_TOP : SPP_RIGHT;
    default: return is_placement(side) ? side : vertical ? SPP_BOTTOM : SPP_RIGHT;
    }
}

void pane_set_percent(EDITFRAME*, HVIEW pane, int32_t percent) {
    if (!pane) return;
    if (percent < 5 || percent > 95) percent = 30;
    view_set_info(pane, kPropPercent, percent);
    view_set_info(pane, kPropPercentSet, 1);
    // The docking layout reads the share from the pane's layout record.
    PANELAYOUT pl{};
    view_get_layout(pane, &pl);
    pl.flags |= PL_PERCENT;
    // Only the share along the side's axis: with both the pane would be a docked corner.
    if (side_placement(uint32_t(pl.side))) pl.width = percent, pl.height = 0;
    else pl.height = percent, pl.width = 0;
    view_set_layout(pane, &pl);
}

int frame_outline_elsewhere(EDITFRAME* frame) {
    if (!frame || !frame->window) return 0;
    auto any_tab = [](HWND split, int id) {
        HWND bar = split ? GetDlgItem(split, ID_TABPANE) : nullptr;
        for (HWND t = bar ? GetWindow(bar, GW_CHILD) : nullptr; t; t = GetWindow(t, GW_HWNDNEXT))
            if (GetDlgItem(t, id)) return true;
        return false;
    };
    if (any_tab(GetDlgItem(frame->window, kSplit1), ID_MAINVIEW)) return -1;
    return any_tab(frame->window, ID_SIDEPANE) ? 1 : 0;
}

void frame_rect_save(EDITFRAME* frame, int32_t* rect) {
    RECT r{};
    if (!frame || !rect || !frame->window || !GetWindowRect(frame->window, &r)) return;
    rect[0] = r.left, rect[1] = r.top, rect[2] = r.right, rect[3] = r.bottom;
}

int frame_rect_restore(EDITFRAME* frame, const int32_t* rect) {
    if (!frame || !frame->window || !rect || rect[2] <= rect[0] || rect[3] <= rect[1]) return 0;
    const RECT now = frame_rect(frame);
    if (now.right - now.left != rect[2] - rect[0] || now.bottom - now.top != rect[3] - rect[1]) {
        RECT r{rect[0], rect[1], rect[2], rect[3]};
        frame->flags |= EF_SIZED_TO_TEXT;
        frame_place(frame->window, &r);
    }
    return 1;
}

int outline_focus_headlist(HVIEW v) {
    HWND tab = v && v->hwnd ? GetParent(v->hwnd) : nullptr;
    HVIEW heads = child_view(tab, ID_HEADLIST);
    if (!heads || !v->text) return 0;
    const DISPLINE* row = view_line(v, v->caretline, 0);
    if (!row || row->height != 1) return 0;
    SetFocus(heads->hwnd);
    return 1;
}

int64_t outline_pane_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg == WM_CLOSE) {
        if (HVIEW v = view_of_window(w)) SendMessage(w, WM_VIEWOP, kPaneEvent, SP_CLOSE), (void)v;
        PostMessage(GetParent(w), WM_CHILDCMD, SP_CLOSE, reinterpret_cast<int64_t>(w));
        return 1;
    }
    if (msg != WM_VIEWOP) return 0;
    for (const Button& b : kButtons) {
        if (b.op != uint32_t(wparam)) continue;
        if (b.cmd) PostMessage(w, WM_DOCOMMAND, b.cmd, 0);
        else PostMessage(GetParent(w), WM_CHILDCMD, SP_CLOSE, reinterpret_cast<int64_t>(w));
        return 1;
    }
    return 0;
}

HVIEW outline_find_pane(HVIEW view) {
    if (!view) return nullptr;
    if (uint32_t(view->kind) == 795393336) return view;
    if (!view->text || !view->hwnd) return nullptr;
    HWND parent = GetParent(view->hwnd);
    for (HVIEW v = view->text->view; v; v = v->nextview) {
        const uint32_t k = uint32_t(v->kind);
        if (v->hwnd && GetParent(v->hwnd) == parent && (k == SP_OUTLINE || k == SP_LIST_A || k == SP_LIST_B)) return v;
    }
    return nullptr;
}

void frame_outline_refresh(EDITFRAME* frame) {
    if (!frame || !frame->window) return;
    HWND tab = frame_viewwnd(frame);
    HVIEW pane = child_view(tab, ID_SIDEPANE);
    HVIEW mv = child_view(tab, ID_MAINVIEW);
    if (pane && mv) {
        if (const uint32_t cmd = outline_state_cmd(outline_pane_state(pane))) {
            view_refresh_layout(pane, 5);
            frame_outline_pane(frame, mv, cmd, SPF_REFRESH);
            view_refresh_layout(pane, 2);
        }
        if (HVIEW heads = child_view(tab, ID_HEADLIST)) view_reload(heads);
    }
    frame_cmd(frame->window, kFrameRefresh, 0);
}

void frame_outline_pane(EDITFRAME* frame, HVIEW view, uint32_t cmd, int flags) {
    if (!frame || !frame->window) return;
    // 1.
    HWND tab = (flags & SPF_CHILD) ? (view && view->hwnd ? GetParent(view->hwnd) : nullptr) : frame_viewwnd(frame);
    HVIEW mv = child_view(tab, ID_MAINVIEW);
    TABVIEWDATA* d = mv ? tabview_get_data(mv) : nullptr;
    if (!d || !mv->text) return;
    const int64_t offset = caret_offset(mv) >= 0 ? caret_offset(mv) : text_getcur(mv->text);
    const int32_t row = d->restore_row ? d->restore_row - 1 : caret_row(mv);
    const bool editable = cmd == SP_OUTLINE_EDIT && !mv->viewerbit;
    const bool heads = cmd == SP_OUTLINE_HEADS || cmd == SP_OUTLINE_HEADS_FIRST;
    const bool first = cmd == SP_OUTLINE_HEADS_FIRST;
    bool close = cmd == SP_CLOSE;
    const bool focus_cmd = cmd == SP_FOCUS;
    uint32_t kind = (cmd == SP_OUTLINE_EDIT || heads || focus_cmd) ? SP_OUTLINE : cmd;
    if (!close && kind != SP_OUTLINE && kind != SP_LIST_A && kind != SP_LIST_B) return;
    view_lock_redraw(mv, VLR_BEGIN);
    const bool refresh = (flags & SPF_REFRESH) != 0;

    // 2.
    HVIEW pane = child_view(tab, ID_SIDEPANE);
    const bool had_heads = child_view(tab, ID_HEADLIST) != nullptr;
    if (!refresh) {
        destroy_child(tab, ID_HEADLIST);
        mv->olflags &= ~uint32_t(OLF_HEADBAR);
    }
    uint32_t place = 0;
    int32_t old_percent = 0;
    bool existed = pane != nullptr, recreated = false;
    if (pane) {
        place = (pane->createstyle & kHeadsFirstBit) ? SPP_LEFT : uint32_t(view_get_info(pane, kPropPlace));
        old_percent = int32_t(view_get_info(pane, kPropPercent));
        if (focus_cmd) {
            if (GetFocus() != pane->hwnd) {
                SetFocus(pane->hwnd);
                view_lock_redraw(mv, VLR_END);
                return;
            }
            close = true;
        }
        if (!refresh) {
            const bool same = uint32_t(pane->kind) == kind && had_heads == heads &&
                              ((pane->createstyle & kHeadsFirstBit) != 0) == first &&
                              (pane->readonly != 0) == !editable;
            if ((flags & SPF_RECREATE) || close || !same) {
                DestroyWindow(pane->hwnd);
                pane = nullptr;
                recreated = !close;
            } else {
                close = true;  // the same command again toggles the pane off
            }
        }
    }

    // 3.
    bool asked = false;
    if (!close && !existed && text_len(mv->text) > SP_HUGE_TEXT) {
        asked = true;
        if (msgbox_yesno_no(kAskHuge) != 6) {
            close = true;
            if (frame->state & kStateShrink) frame->state &= uint8_t(~kStateShrink);
        }
    }

    const bool grow = grow_option();
    if (close) {
        // 4.
        if (pane) DestroyWindow(pane->hwnd);
        frame->state &= uint8_t(~kStatePane);
        if (had_heads) view_reload(mv);
        if (!takes_tabs(frame) && !grow) {
            frame_rect_save(frame, d->rect_after);
            frame_rect_restore(frame, d->rect_before);
        }
        if ((existed || asked) && !(frame->flags & EF_KEEP_SIZE) && grow && frame_outline_elsewhere(frame) == 0 &&
            side_placement(place)) {
            RECT r = frame_rect(frame);
            const int32_t cut = (r.right - r.left) * old_percent / 100;
            if (place == SPP_LEFT) r.left += cut;
            else r.right -= cut;
            frame_place(frame->window, &r);
        }
        frame_cmd(tab, kRelayout, 0);
        caret_back(mv, offset);
    } else {
        // 5.
        const bool grows = !(frame->flags & EF_KEEP_SIZE) && !recreated && grow && frame_outline_elsewhere(frame) == 0;
        place = first ? SPP_LEFT : frame_pane_placement(frame, mv, nullptr);
        HWND focus = GetFocus();
        const bool fresh = !pane;
        if (fresh) {
            pane = view_create(mv->text, tab, kStylePane | OUTLINE_STYLE_LIST | list_flags(kind), ID_SIDEPANE, 0);
            if (!pane) {
                view_lock_redraw(mv, VLR_END);
                return;
            }
            pane->kind = int32_t(kind);
            outline_pane_keys(pane);
        }
        if (first) pane->createstyle |= kHeadsFirstBit;
        else pane->createstyle &= ~kHeadsFirstBit;
        if (!win_hook_find(pane->hwnd, outline_pane_hook)) win_hook_add(pane->hwnd, outline_pane_hook, nullptr);
        view_lock_redraw(pane, VLR_BEGIN);
        SetWindowPos(pane->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        if (heads && !refresh) {
            if (HVIEW hl = view_create(mv->text, tab, kStyleHeadList, ID_HEADLIST, 0)) {
                hl->kind = int32_t(OLK_HEADBAR);
                hl->role = OL_ROLE_HEADBAR;
                mv->olflags |= OLF_HEADBAR;
                SetWindowPos(hl->hwnd, pane->hwnd, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
                view_set_info(hl, kPropHeadList, kHeadListMode);
            }
        }
        // 6.
        int32_t percent = d->pane_percent;
        if (!(flags & SPF_CHILD) && !refresh && !takes_tabs(frame) && win_get_framerec(frame->window) && !grow) {
            frame_rect_save(frame, d->rect_before);
            if (!frame_rect_restore(frame, d->rect_after)) {
                RECT r = frame_rect(frame);
                int32_t growth = 0, size = 0;
                if (style_view_int(mv, kStyleColumns) && side_placement(place)) {
                    growth = 30 * (pane->halfwidth ? pane->halfwidth : mv->halfwidth);
                    r.right += growth;
                    size = r.right - r.left;
                } else if (style_view_int(mv, kStyleLines) && !side_placement(place)) {
                    growth = 10 * view_line_height(pane);
                    r.bottom += growth;
                    size = r.bottom - r.top;
                }
                if (growth && size > 0) {
                    percent = growth * 100 / size;
                    frame_place(frame->window, &r);
                }
            }
            frame_rect_save(frame, d->rect_after);
        }
        // 7.
        if (!percent) {
            int32_t n = style_view_int(mv, kStylePaneSize);
            if (!n) n = 30;
            const int32_t extent = tab_extent(tab, !side_placement(place));
            if (extent) percent = int32_t(int64_t(2) * n * win_ui_size_px() * 100 / extent);
        }
        // 8.
        for (uint32_t id : {uint32_t(VI_RANGE_X), uint32_t(VI_RANGE_XLAST), uint32_t(VI_RANGE_Y), uint32_t(VI_RANGE_YLAST)})
            view_set_info(pane, id, 0);
        switch (place) {
        case SPP_LEFT: view_set_info(pane, VI_RANGE_X, -1), view_set_info(pane, VI_RANGE_XLAST, -1); break;
        case SPP_RIGHT: view_set_info(pane, VI_RANGE_XFIRST, -1), view_set_info(pane, VI_RANGE_XLAST, -1); break;
        case SPP_TOP: view_set_info(pane, VI_RANGE_Y, -1), view_set_info(pane, VI_RANGE_YLAST, -1); break;
        default: view_set_info(pane, VI_RANGE_YFIRST, -1), view_set_info(pane, VI_RANGE_YLAST, -1); break;
        }
        view_set_info(pane, kPropPlace, place);
        pane_set_percent(frame, pane, percent);
        frame->state |= kStatePane;
        // 9.
        if (grows && side_placement(place)) {
            const int32_t p = int32_t(view_get_info(pane, kPropPercent));
            RECT r = frame_rect(frame);
            const int32_t add = (r.right - r.left) * p / (100 - p);
            if (place == SPP_RIGHT) r.right += add;
            else r.left -= add;
            frame_place(frame->window, &r);
        }
        // 10.
        frame_cmd(tab, kRelayout, 0);
        if (fresh) pane->readonly = editable ? 0 : 1;
        pane->viewerbit = mv->viewerbit;
        view_lock_redraw(pane, VLR_END);
        view_reload(pane);
        outline_unfold_all(pane);
        text_setcur(mv->text, offset);
        outline_sync_caret(pane);
        if (fresh && editable) SetFocus(pane->hwnd);
        else if (focus && IsWindow(focus)) SetFocus(focus);
        if (focus_cmd) SetFocus(pane->hwnd);
        outline_focus_headlist(mv);
        // 11.
        if (fresh) add_buttons(pane);
        caret_back(mv, offset);
    }
    // 12.
    caret_set_row(mv, row);
    view_set_info(mv, kPropRepaint, 0);
    view_lock_redraw(mv, VLR_END);
}
