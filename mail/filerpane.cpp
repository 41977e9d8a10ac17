// The filer's list panes: their views and columns, opening a folder in the active list, the
// jump to a receive result, and the pane hook's focus, size and placement rows.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "base/recfield.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/filerseam.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxstatus.h"
#include "text/format.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

enum : uint32_t {
    kReqKind = 328,
    kBoxKind = 1888,
    kListKind = 2034,
    kTitles = 159932,
    kSelection = 750930341,
    kSpecial = 750840240,
    kShownKey = 386375377,
    kPaneActive = 325895189,
    kParent = 969985244,
    kWidthInfo = 39056984,
};

constexpr char kFolderColumns[] = "0,w=2 k=idxstt,0,0,0,0,0,w=-1 k=fname sel0";

uint32_t req_kind(const FILERWND* fw) { return fw->request ? uint32_t(rec_getint(fw->request, kReqKind)) : 0; }
bool editing(const FILERWND* fw) { return (fw->mode & FWM_EDITING) != 0; }
bool file_dialog(uint32_t k) { return k == 9272 || k == FILER_OPEN || k == 934118040 || k == 934118572; }
bool special_box(uint32_t k) { return k == FILER_REQ_ASAVE || k == FILER_REQ_TRASH; }

HVIEW view_of_text(HTEXT t) { return t ? t->view : nullptr; }

// The current line of the active list is a multipart message.
bool multipart_item(FILERWND* fw) {
    const char* l = fw->list ? mbx_line(fw->list, nullptr) : nullptr;
    // Only the current line's own fields count.
    const char* tab = l ? static_cast<const char*>(memchr(l, '\t', strcspn(l, "\r\n"))) : nullptr;
    return tab && (mbx_status_flags(tab + 1) & 0x400);
}

int64_t placement(FILERWND* fw, HVIEW v, int32_t id, PANELAYOUT* pl) {
    *pl = PANELAYOUT{};
    const int cw = v->advance > 0 ? v->advance : 8, lh = v->lineheight > 0 ? v->lineheight : 16;
    switch (id) {
    case FILER_ID_FOLDERS: {
        const uint32_t k = req_kind(fw);
        const bool shown = !editing(fw) && k != FILER_REQ_TRASH && k != FILER_REQ_MEMO;
        if (shown) {
            pl->side = SIDE_LEFT;
            pl->flags = PL_PERCENT;
            pl->width = fw->splitf;
            pl->min_width = 30 * cw;
            pl->min_height = 30 * lh;
        } else {
            pl->side = SIDE_PARKED;
        }
        const int32_t st = GetWindowLong(v->hwnd, -2);
        SetWindowLong(v->hwnd, -2, shown ? st | 0x1000000 : st & ~0x1000000);
        return 1;
    }
    case FILER_ID_LIST1:
    case FILER_ID_LIST2:
        if (editing(fw)) {
            pl->side = SIDE_PARKED;
        } else if (id == FILER_ID_LIST1 && filer_pane_view(fw, FILER_ID_LIST2)) {
            pl->side = SIDE_TOP;
            pl->flags = PL_PERCENT;
            pl->height = 100 - fw->splitp;
        } else {
            pl->min_width = 40 * cw;
            pl->min_height = 20 * lh;
        }
        return 1;
    case FILER_ID_PREVIEW: {
        const int32_t st = GetWindowLong(v->hwnd, -2);
        SetWindowLong(v->hwnd, -2, (fw->state & FWS_NOPREVIEW) ? st & ~0x1000000 : st | 0x1000000);
        RECT rc{};
        if (fw->panes) GetClientRect(fw->panes, &rc);
        if (editing(fw)) {
            pl->side = SIDE_BOTTOM;
            pl->flags = PL_PERCENT;
            pl->height = 100;
        } else if (fw->state & FWS_NOPREVIEW) {
            pl->side = SIDE_PARKED;
        } else if (!(fw->opts & FWO_PVR)) {
            pl->side = SIDE_BOTTOM;
            pl->height = (rc.bottom - rc.top) * fw->splitp / 100;
        } else {
            pl->side = SIDE_RIGHT;
            pl->width = (rc.right - rc.left) * fw->splitp / 100;
        }
        return 1;
    }
    case FILER_ID_PATH1:
    case FILER_ID_PATH2:
    case 30209:
        if (!editing(fw)) return 0;
        pl->side = SIDE_PARKED;
        return 1;
    case 30221:
        if (editing(fw)) return 0;
        pl->side = SIDE_PARKED;
        return 1;
    case FILER_ID_PARTS:
        if (multipart_item(fw)) {
            pl->side = SIDE_BOTTOM;
            pl->height = 4 * lh;
        } else {
            pl->side = SIDE_PARKED;
        }
        return 1;
    default: return 0;
    }
}

}  // namespace

HVIEW filer_pane_view(FILERWND* fw, int id) {
    if (!fw || !fw->panes) return nullptr;
    HWND w = GetDlgItem(fw->panes, id);
    return w ? view_of_window(w) : nullptr;
}

HVIEW filer_make_list_pane(FILERWND* fw, HWND parent, HTEXT text, int id) {
    if (!fw || !parent || !text) return nullptr;
    const bool folders = id == FILER_ID_FOLDERS;
    HVIEW v = view_create(text, parent, (fw->state & FWS_ASAVE) ? 21233674 : 23330826, id, folders ? 1 : 0);
    if (!v) return nullptr;
    if (folders) {
        vcmd_set_columns(v, kFolderColumns);
        SetWindowLong(v->hwnd, -2, GetWindowLong(v->hwnd, -2) | 0x1000000);
    } else {
        filer_list_columns(fw, text);
    }
    v->fieldmask = folders ? 176 : 432;
    // A folder tree expands its folder lines by Right and by clicks.
    if (folders && tobj_getint(text, 388556550) == 1) view_set_hook(v, mbx_tree_hook, text);
    view_set_hook(v, filer_list_cb, fw);
    tobj_setint(text, kParent, reinterpret_cast<intptr_t>(fw->frame));
    if (folders) view_set_info(v, 25712715, 0);
    view_set_info(v, 210508, folders ? intptr_t(FILER_REQ_FOLDER) : 1);
    return v;
}

void filer_list_columns(FILERWND* fw, HTEXT list) {
    HVIEW v = view_of_text(list);
    if (!fw || !v) return;
    int m = 8, s = 0, c = 40;
    bool named = false;
    const int w = int(view_get_info(v, kWidthInfo));
    int d = w < 50 ? 10 : w < 70 ? 13 : 21;
    const uint32_t k = req_kind(fw);
    if (!(fw->state & FWS_BOX)) {
        if (fw->kind == int32_t(FILER_KIND_FILES)) {
            s = 6;
            named = true;
        } else {
            const int32_t bk = int32_t(tobj_getint(list, kBoxKind));
            if (bk == 0) m = 2;
            else if (bk != 292037 && bk != 673349) s = 25;
        }
    } else {
        m = 2;
        if (k == FILER_REQ_FOLDER) d = 0;
        if (k == FILER_REQ_GENE) {
            s = 40;
            c = 0;
        } else {
            s = 6;
            named = true;
        }
    }
    if (s && c && !named && w - (m + d) < 50) s = (w - (m + d)) / 3;
    if (special_box(k)) {
        s = 0;
        named = false;
    }
    bool titles = tobj_getint(list, kTitles) == 1 && tobj_getint(list, kListKind) != int32_t(MBXK_MAILBOX);
    HTEXT f = text_newf("0,w=%d k=%id,0,0,w=%d k=%id,w=%d k=date,0,w=%d k=%id,w=%d", m, m ? 552059156u : 0u, s,
                        named ? 32366510u : 0u, d, titles ? 0 : -1, file_dialog(k) ? 10732649u : 34038581u,
                        titles ? -1 : 0);
    if (f) vcmd_set_columns(v, text_cstr(f));
    text_free(f);
    view_set_info(v, 40406081, 0);
}

void filer_open_path(FILERWND* fw, const void* path, int flag) {
    if (!fw || !fw->list || !path) return;
    HTEXT l = fw->list;
    view_text_freeze(l, 1);
    tobj_setint(l, kSelection, 0);
    if (HVIEW v = view_of_text(l)) view_set_diary(v, 0, 0, 0, 0);
    tobj_settext(l, 350116, nullptr);
    if (req_kind(fw) == FILER_REQ_TRASH) tobj_setint(l, kSpecial, 1);
    mbx_open(l, path);
    if (flag) tobj_command(l, kSpecial);
    else if (uint32_t(tobj_getint(l, FKEY_FOLDERORDER)) == MBXSORT_NEWEST) tobj_command(l, 26476);
    else tobj_getint(l, kSelection);
    filer_apply_style(fw);
    filer_list_columns(fw, l);
    view_text_freeze(l, 0);
    if (fw->frame) SetTimer(fw->frame, FILER_T_PREVIEW, 10);
}

void filer_goto(FILERWND* fw, const void* path) { filer_open_path(fw, path, 0); }

void filer_jump_received(FILERWND* fw, int jump) {
    if (!fw) return;
    if (fw->frame) {
        KillTimer(fw->frame, FILER_T_JUMPEND);
        KillTimer(fw->frame, FILER_T_JUMPHINT);
    }
    statmsg_printf(nullptr);
    if (jump && fw->jumpname && fw->list) tobj_setstr(fw->list, 494260, fw->jumpname);
    if (editing(fw)) {
        filer_save_on_close(fw, 1);
        fw->mode |= FWM_REOPEN;
    }
    filer_preview_update(fw, 0);
    free(fw->jumpname);
    fw->jumpname = nullptr;
}

int64_t filer_list_cb(HWND w, uint32_t msg, uint64_t, int64_t lparam, void* data) {
    FILERWND* fw = static_cast<FILERWND*>(data);
    HVIEW v = view_of_window(w);
    if (!fw || !v) return 0;
    const int32_t id = GetWindowLong(w, -5);
    switch (msg) {
    case WM_SIZE:
        if (v == view_of_text(fw->list) || id == FILER_ID_PREVIEW) {
            view_lock_redraw(v, VLR_BEGIN);
            PostMessage(fw->frame, WM_CHILDNOTIFY, FILER_SIZE, id == FILER_ID_PREVIEW ? 1 : 0);
        }
        return 0;
    case WM_SETFOCUS: {
        HTEXT nl = id == FILER_ID_LIST1 ? fw->list1 : id == FILER_ID_LIST2 ? fw->list2 : fw->list;
        if (nl && nl != fw->list) {
            if (HVIEW nv = view_of_text(nl)) view_set_info(nv, kPaneActive, 1);
            if (HVIEW ov = view_of_text(fw->list)) view_set_info(ov, kPaneActive, 0);
            if (HVIEW p1 = filer_pane_view(fw, FILER_ID_PATH1)) view_set_info(p1, kPaneActive, nl == fw->list1);
            if (HVIEW p2 = filer_pane_view(fw, FILER_ID_PATH2)) view_set_info(p2, kPaneActive, nl == fw->list2);
            fw->list = nl;
            filer_preview_update(fw, 0);
            filer_set_title(fw);
            if (fw->folders)
                if (const char* shown = tobj_getstr(nl, kShownKey)) mbx_select_path(fw->folders, shown);
        }
        fw->focus = filer_focus_id(fw);
        if (id) fw->fieldfocus = id;
        return 0;
    }
    case WM_GETLAYOUT: return lparam ? placement(fw, v, id, reinterpret_cast<PANELAYOUT*>(lparam)) : 0;
    default: return 0;
    }
}
