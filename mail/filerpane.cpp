// The filer's list panes: their views and columns, opening a folder in the active list, the
// jump to a receive result, and the pane hook's focus, size and placement rows.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "edit/vmail.h"
#include "frame/keytab.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "html/htmlform.h"
#include "frame/apptarget.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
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
#include "view/viewmouse.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "edit/sel.h"
#include "edit/caretmove.h"
#include "edit/filter.h"
#include "edit/vctx.h"
#include "host/focus.h"
#include "host/key.h"
#include "mail/mbxfold.h"
#include "mail/mbxmsg.h"
#include "markup/synlink.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/propdlg.h"
#include "view/menu.h"
#include "text/textadd.h"
#include "text/search.h"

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

constexpr char kNone[] = "%s\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kNext[] = "\x8E\x9F";
constexpr char kPrev[] = "\x91O";
constexpr char kDown[] = "\x81\xAB";
constexpr char kUp[] = "\x81\xAA";
constexpr char kHint[] = "%s\x82\xF0\x89\x9F\x82\xB7\x82\xC6%s\x82\xD6\x88\xDA\x82\xE8\x82\xDC\x82\xB7";
constexpr char kFullNext[] = "\x8E\x9F\x89\xF1\x8E\xF3\x90M\x8E\x9E\x82\xC9\x91S\x95\xB6\x82\xF0\x8E\xF3\x90M\x82\xB5\x82\xDC\x82\xB7";
constexpr char kFromMailer[] = "\x83\x81\x81[\x83\x89\x82\xA9\x82\xE7\n";
constexpr char kOpenFolder[] = "\x83t\x83H\x83\x8B\x83_\x82\xF0\x8AJ\x82\xAD";
constexpr char kFolderItem[] = "FOLDER\t\x83t\x83H\x83\x8B\x83_\tstr;histid=FOLDER\n";
constexpr char kHeadWeb[] = ".\x83" "E\x83" "F\x83u\n";
constexpr char kHeadMail[] = ".\x83\x81\x81[\x83\x8B\n";
constexpr char kHeadNote[] = ".\x83m\x81[\x83g\n";
constexpr char kMailItems[] =
    "NEW\t\x90V\x8BK\x8D\xEC\x90\xAC(&N)\n"
    "REPLY\t\x83R\x83\x81\x83\x93\x83g(&C)\n"
    "--\n"
    "PROP\t\x83v\x83\x8D\x83p\x83" "e\x83" "B(&R)...\n"
    "TOBRD\tBoard\x82\xD6(&O)\n"
    "DELETE\t\x8D\xED\x8F\x9C(&D)\n"
    "PRPFLD\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x90\xDD\x92\xE8(&F)...\n"
    "--\n"
    "CMENU\t\x83R\x83\x93\x83" "e\x83L\x83X\x83g\x83\x81\x83j\x83\x85\x81[(&0)\n";
constexpr char kImportItem[] = "IMPORT\t\x83" "C\x83\x93\x83|\x81[\x83g(&1)...\n";
constexpr char kHeadFile[] = ".\x83t\x83@\x83" "C\x83\x8B\n";
constexpr char kFileItems[] =
    "OPEN\t\x8AJ\x82\xAD(&O)\n"
    "OPENSH\t\x83" "A\x83v\x83\x8A\x83P\x81[\x83V\x83\x87\x83\x93\x82\xC5\x8AJ\x82\xAD(&A)\n"
    "OPENPV\t\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xC5\x8AJ\x82\xAD(&P)\n"
    "PVALL\t\x91S\x82\xC4\x82\xF0\x83v\x83\x8C\x83\x94\x83\x85\x81[(&V)\n"
    "--\n"
    "PROP\t\x83v\x83\x8D\x83p\x83" "e\x83" "B(&R)...\n"
    "TOBRD\tBoard\x82\xD6(&O)\n"
    "DELETE\t\x8D\xED\x8F\x9C(&D)\n"
    "--\n"
    "NEW\t\x90V\x8BK\x8D\xEC\x90\xAC(&N)...\n";
constexpr char kFilterItem[] = "FILTER\t\x8Di\x8D\x9E\x82\xDD(&F)...\n";
constexpr char kListMenu[] =
    "REPLY\t\x95\xD4\x90M(&E)\n"
    "PROP\t\x83v\x83\x8D\x83p\x83" "e\x83" "B(&R)...\n"
    "DELETE\t\x8D\xED\x8F\x9C(&D)\n"
    "CUT\t\x90\xD8\x82\xE8\x8E\xE6\x82\xE8(&T)\n"
    "COPY\t\x83R\x83s\x81[(&C)\n"
    "--\n"
    "FWARD\t\x83\x81\x81[\x83\x8B\x82\xC5\x93]\x91\x97(&W)\n"
    "RPLFRM\t\x8D\xB7\x8Fo\x90l\x82\xD6\x83\x81\x81[\x83\x8B(&M)\n"
    "NEWCPY\t\x83R\x83s\x81[\x82\xB5\x82\xC4\x90V\x8BK\x8D\xEC\x90\xAC(&Y)\n"
    "CLANEW\t\x91S\x82\xC4\x82\xF0\x8A\xF9\x93\xC7\x82\xC9(&X)\n";
constexpr char kFolderMenu[] =
    "PRPFLD\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x90\xDD\x92\xE8(&R)...\n"
    "NEWFLD\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x90V\x8BK\x8D\xEC\x90\xAC(&N)...\n"
    "DELFLD\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x8D\xED\x8F\x9C(&D)...\n"
    "MOVFLD\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x88\xDA\x93\xAE(&V)...\n";

constexpr char kCmdScheme[] = "cmd://";

bool shift_down() { return GetKeyState(16) < 0; }  // Shift

std::string cur_line(HTEXT list) {
    const char* l = list ? mbx_line(list, nullptr) : nullptr;
    return l ? std::string(l, strcspn(l, "\r\n")) : std::string();
}

// The text offset of the display line next to the caret's in the direction, -1 when none.
int64_t next_line_pos(HVIEW lv, int down) {
    HTEXT t = lv ? lv->text : nullptr;
    if (!t) return -1;
    const std::string all(text_cstr(t), size_t(text_len(t)));
    const int64_t cur = text_getcur(t);
    size_t start = all.rfind('\n', cur > 0 ? size_t(cur - 1) : 0);
    start = (cur == 0 || start == std::string::npos) ? 0 : start + 1;
    if (down) {
        const size_t e = all.find('\n', start);
        return e == std::string::npos || e + 1 >= all.size() ? -1 : int64_t(e + 1);
    }
    if (start == 0) return -1;
    const size_t p = all.rfind('\n', start >= 2 ? start - 2 : 0);
    return start < 2 || p == std::string::npos ? 0 : int64_t(p + 1);
}

int64_t key_down(FILERWND* fw, HVIEW v, int32_t id, uint32_t msg, uint32_t key) {
    if (key == VK_SPACE && v->filtercond) return 0;
    if (key == VK_RIGHT && !shift_down() && fw->jumpname) {
        filer_jump_received(fw, 1);
        return 1;
    }
    if (fw->hinttime) {
        const uint32_t since = GetTickCount() - fw->hinttime;
        const bool back = (fw->mode & FWM_HINTBACK) != 0;
        const bool armed = (fw->mode & FWM_HINTUP) != 0;
        fw->hinttime = 0;
        statmsg_printf(nullptr);
        if (armed && id == FILER_ID_PREVIEW && since < 2000 && !shift_down() &&
            ((key == VK_DOWN && !back) || (key == VK_UP && back))) {
            HVIEW lv = view_of_text(fw->list);
            const int64_t before = fw->list ? text_getcur(fw->list) : -1;
            if (next_line_pos(lv, !back) >= 0) filer_step_item(fw, back ? 27820 : 7448644);
            if (!fw->list || text_getcur(fw->list) == before) statmsg_printf(kNone, back ? kPrev : kNext);
            return 1;
        }
    }
    return filer_pane_key(v, id, msg, key, fw);
}

int64_t edge_notify(FILERWND* fw, int32_t id, uint64_t event, int64_t dir) {
    if (event != 10782199 && event != 388159180) return 0;
    if (id == FILER_ID_LIST1 || id == FILER_ID_LIST2) return event == 10782199 && dir == 206906 ? 1 : 0;
    if (id != FILER_ID_PREVIEW) return 0;
    if (event == 10782199) {
        if (HVIEW parts = filer_pane_view(fw, FILER_ID_PARTS); parts && IsWindowVisible(parts->hwnd)) {
            SetFocus(parts->hwnd);
            return 1;
        }
    }
    if (editing(fw)) {
        if (event == 388159180 && dir == 772) filer_next_hint(fw, 0);
        else if (event == 388159180) {
            if (HVIEW h = filer_pane_view(fw, 30221)) SetFocus(h->hwnd);
        } else if (dir == 206906) filer_next_hint(fw, 1);
        return 1;
    }
    if (event == 10782199) {
        if (dir == 206906) filer_next_hint(fw, 1);
        return 1;
    }
    return 0;
}

// The width of each dragged column goes to the filer settings.
void keep_widths(FILERWND* fw, HVIEW v) {
    HTEXT info = text_new();
    if (!info) return;
    if (vcmd_info_text(v, 1211117733, info)) {
        HTEXT rec = filer_cfg_load(fw);
        const struct {
            uint32_t kind, key;
        } cols[] = {{8, 39286121}, {6, 38819813}, {5, 39530237}};
        for (const auto& c : cols) {
            if (!rec || !filer_rec_has_kind(info, c.kind)) continue;
            const int32_t wdt = rec_getint(info, 23);
            if (rec_getint(rec, c.key) != wdt || !rec_has(rec, c.key)) rec_setint(rec, c.key, wdt);
        }
        filer_cfg_save(fw, rec);
    }
    text_free(info);
}

// The lists' lines are the boxes' own: nothing typed goes into them.
bool list_pane(int32_t id) {
    return id == FILER_ID_FOLDERS || id == FILER_ID_LIST1 || id == FILER_ID_LIST2 || id == FILER_ID_PARTS;
}

int64_t view_op(FILERWND* fw, HVIEW v, int32_t id, uint64_t op, int64_t lparam) {
    const bool filelist = id == FILER_ID_LIST1 || id == FILER_ID_LIST2;
    if (op == 33968316) {
        const uint32_t cur = fw->list ? uint32_t(tobj_getint(fw->list, FKEY_FOLDERORDER)) : 0;
        uint32_t order = 0;
        if (lparam == 5) order = cur == 32848747 ? 32870928 : 32848747;
        else if (lparam == 6) order = cur == MBXSORT_NEWEST ? MBXSORT_DEFAULT : MBXSORT_NEWEST;
        else if (lparam == 8) order = 32870530;
        if (order) PostMessage(fw->frame, WM_DOCOMMAND, order, 0);
        return 0;
    }
    // A link of an HTML item asks its owner to open the address.
    if (op == 27876 && id == FILER_ID_PREVIEW && lparam) return app_open_target(reinterpret_cast<const char*>(lparam), APPT_URL);
    if (op == 822221436 && id == FILER_ID_PREVIEW) {
        if (filer_link_command(fw, v)) return 1;
        filer_mark_current_read(fw);
        return 0;
    }
    if (op == 1223659517 && filelist && filer_keeps_colw(fw)) keep_widths(fw, v);
    return 0;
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

int64_t filer_list_cb(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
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
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key_down(fw, v, id, msg, uint32_t(wparam));
    case WM_KEYUP:
        if (fw->hinttime) fw->mode |= FWM_HINTUP;
        return 0;

    case WM_CHAR:
        if ((id == FILER_ID_PREVIEW && editing(fw)) || (id == FILER_ID_PREVIEW && wparam == 3)) return 0;
        if (const uint32_t c = fw->keys ? id_keyevent(fw->keys, w, msg, wparam, KEY_QUERY) : 0) {
            PostMessage(fw->frame, WM_DOCOMMAND, c, 0);
            return 1;
        }
        return list_pane(id) ? 1 : 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (id == FILER_ID_PREVIEW) filer_mark_current_read(fw);
        return 0;
    case WM_LBUTTONDBLCLK:
        if ((id == FILER_ID_LIST1 || id == FILER_ID_LIST2) && ((lparam >> 16) & 0xFFFF) > view_get_info(v, 223768696)) {
            PostMessage(fw->frame, WM_DOCOMMAND, FILER_OPEN, 0);
            return 1;
        }
        return 0;
    case WM_ASYNCNOTIFY:
        // The parts pane's context menu is the menu of the part at its caret (save, open, ...).
        if (id == FILER_ID_PARTS && wparam == VIEW_CMENU) {
            mail_attachment_menu(v);
            return 1;
        }
        return edge_notify(fw, id, wparam, lparam);
    case WM_VIEWOP:
        if (list_pane(id) && (wparam == VIEWOP_INSERT_TYPED || wparam == VIEWOP_INSERT_IME)) return 1;
        return view_op(fw, v, id, wparam, lparam);
    case WM_GETVAL:
        if (wparam == 15781865 && lparam == 32 && !v->filtercond && !editing(fw) && fw->keys) {
            if (const uint32_t c = id_keyrun(fw->keys, w, " ", KEY_QUERY)) SendMessage(fw->frame, WM_DOCOMMAND, c, 0);
            return 2;
        }
        if (wparam == 1300607396) return lparam && filer_find_in_list(fw, reinterpret_cast<const char*>(lparam)) >= 0 ? 1 : 0;
        return 0;
    case WM_DOCOMMAND:
        if (id != FILER_ID_FOLDERS && id != FILER_ID_LIST1 && id != FILER_ID_LIST2) return 0;
        if (wparam == 24816) {
            sel_begin(v, 26943879);
            return 1;
        }
        if (wparam == 12604194) {
            PostMessage(fw->panes, WM_DOCOMMAND, 350116, 0);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

int filer_pane_key(HVIEW v, int32_t id, uint32_t msg, uint32_t key, FILERWND* fw) {
    if (!v || !fw) return 0;
    const bool arrow = key >= uint32_t(VK_END) && key <= uint32_t(VK_DOWN);
    if (id == FILER_ID_PARTS) {
        if (key != uint32_t(VK_UP)) return 0;
        filer_focus_pane(fw, FILER_ID_PREVIEW);
        return 1;
    }
    if (key == uint32_t(VK_ESCAPE)) {
        SendMessage(fw->frame, WM_DOCOMMAND, 7167, 0);
        return 1;
    }
    if (id == FILER_ID_PATH1 || id == FILER_ID_PATH2) {
        if (key == uint32_t(VK_SPACE)) return 0;
        if (key != uint32_t(VK_RETURN)) return 0;
        std::string p = v->text ? std::string(text_cstr(v->text), size_t(text_len(v->text))) : std::string();
        p = p.substr(0, p.find_first_of("\r\n"));
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        if (!p.empty() && file_is_dir(p.c_str())) filer_goto(fw, p.c_str());
        return 1;
    }
    if (id == FILER_ID_FOLDERS && ((fw->state & FWS_FOLDERMOVE) || msg == WM_SYSKEYDOWN)) {
        if (key == uint32_t(VK_RIGHT) || key == uint32_t(VK_LEFT)) {
            filer_move_folder(fw->folders, key == uint32_t(VK_RIGHT));
            return 1;
        }
        if (fw->folders && uint32_t(tobj_getint(fw->folders, FKEY_FOLDERORDER)) == 1183357047) {
            const uint32_t op = key == uint32_t(VK_END)    ? MBXCFG_BOTTOM
                                : key == uint32_t(VK_HOME) ? MBXCFG_TOP
                                : key == uint32_t(VK_UP)   ? MBXCFG_UP
                                : key == uint32_t(VK_DOWN) ? MBXCFG_DOWN
                                                           : 0;
            if (op) {
                filer_folder_move(fw, op);
                return 1;
            }
        }
    }
    if (id == FILER_ID_PREVIEW && arrow) filer_mark_current_read(fw);
    if (id == FILER_ID_PREVIEW && editing(fw) && key == uint32_t(VK_BACK) && !v->filtercond && view_get_info(v, VI_READ)) {
        SendMessage(fw->frame, WM_DOCOMMAND, 385616, 0);
        return 1;
    }
    if (fw->wbrec || (id == FILER_ID_PREVIEW && editing(fw) && !(key == uint32_t(VK_SPACE) && msg == WM_KEYDOWN)))
        return 0;
    // An HTML item takes TAB and Enter for its fields and links.
    if (id == FILER_ID_PREVIEW && (key == uint32_t(VK_TAB) || key == uint32_t(VK_RETURN)) && html_view_on(v)) return 0;
    if (id == FILER_ID_PREVIEW && key == uint32_t(VK_RETURN) && filer_link_kind(v)) {
        if (filer_cmd_link(v)) filer_link_command(fw, v);
        else PostMessage(v->hwnd, WM_DOCOMMAND, 934118543, 0);
        return 1;
    }
    if (key == uint32_t(VK_BACK) && v->filtercond) return 0;
    const uint32_t c = fw->keys ? id_keyevent(fw->keys, v->hwnd, msg, key, KEY_QUERY) : 0;
    if (!c) return 0;
    if (c == 627261611) filer_goto_new(fw, 16, nullptr);
    else SendMessage(fw->frame, WM_DOCOMMAND, c, 0);
    return 1;
}

HTEXT filer_new_menu(FILERWND* fw, int heading) {
    if (!fw || fw->request || editing(fw)) return nullptr;
    HTEXT m = text_new();
    if (!m) return nullptr;
    if (fw->kind == int32_t(FILER_KIND_MAIL)) {
        const int32_t bk = fw->list ? int32_t(tobj_getint(fw->list, kBoxKind)) : 0;
        if (heading) text_addstr(m, bk == 29990 ? kHeadWeb : bk == 608160 ? kHeadMail : kHeadNote);
        if (bk != 29990 && bk != 608160) text_addstr(m, kMailItems);
        if (!heading) text_addstr(m, kImportItem);
        const std::string line = cur_line(fw->list);
        if (!line.empty() && mbx_line_is_message(fw->list, line.c_str()) && menu_find(m, 935111)) {
            HTEXT msg = text_new();
            if (msg && mbx_read_message(fw->list, line.c_str(), msg, 1)) menu_check(m, 935111, rec_has(msg, MBXC_TASK));
            text_free(msg);
        }
    } else {
        if (heading) text_addstr(m, kHeadFile);
        text_addstr(m, kFileItems);
        menu_check(m, 934118518, (fw->state & FWS_OPENPV) != 0);
        menu_check(m, 27902028, (fw->state & FWS_PVALL) != 0);
    }
    text_rewind(m);
    return m;
}

void filer_context_menu(FILERWND* fw) {
    if (!fw) return;
    const int32_t id = fw->focus ? fw->focus : filer_focus_id(fw);
    HVIEW iv = filer_item_view(fw);
    HTEXT m = nullptr;
    bool fromitem = false;
    if (id == FILER_ID_PREVIEW && iv) {
        if (filer_link_kind(iv)) {
            SendMessage(iv->hwnd, WM_DOCOMMAND, FILER_CMENU, 0);
            return;
        }
        fromitem = true;
        const bool sel = sel_mode(iv) && sel_end(iv) > sel_start(iv);
        if (fw->request) {
            m = menu_get_std(sel ? 203535019 : 5653750);
        } else {
            m = vcmd_kind_menu(iv);
            if (!m) m = text_new();
            if (m && !sel) {
                text_gotoend(m);
                text_addstr(m, kFilterItem);
            }
        }
    } else if (id == FILER_ID_LIST1 || id == FILER_ID_LIST2) {
        if (fw->request) m = menu_get_std(5653603);
        else m = text_newstr(kListMenu);
    } else if (id == FILER_ID_FOLDERS) {
        if (fw->request) {
            m = menu_get_std(203518998);
        } else if ((m = text_newstr(kFolderMenu))) {
            menu_check(m, 812289172, (fw->state & FWS_FOLDERMOVE) != 0);
        }
    } else {
        m = text_new();
    }
    if (!m) return;
    text_rewind(m);
    const uint32_t c = uint32_t(menu_popup(m, fw->frame, 0));
    text_free(m);
    if (!c) return;
    if (c == 660548 || c == 770026) {
        filer_step_item(fw, c == 660548 ? 7448644 : 27820);
        return;
    }
    if (fromitem && iv) {
        switch (c) {
        case 4664:
        case 7167:
        case 160009:
        case 893399:
        case 5605254:
        case 26945861:
        case 32161971:
        case 378499590:
        case 1157325524: PostMessage(iv->hwnd, WM_DOCOMMAND, c, 0); return;
        default: break;
        }
    }
    if ((c == 388159192 || c == 388159193) && editing(fw)) filer_show_list(fw, 0);
    PostMessage(fw->frame, WM_DOCOMMAND, c, 0);
}

int64_t filer_to_board(FILERWND* fw, HTEXT text) {
    HVIEW iv = filer_item_view(fw);
    if (!iv || !text) return 0;
    HTEXT t = text_newstr(kFromMailer);
    if (!t) return 0;
    text_gotoend(t);
    text_addtext(t, text);
    const int64_t r = SendMessage(iv->hwnd, WM_ASYNCNOTIFY, 67374508, reinterpret_cast<intptr_t>(t));
    text_free(t);
    return r;
}

int filer_leave_editor(FILERWND* fw) {
    if (!fw || !editing(fw)) return 1;
    if (!filer_save_on_close(fw, 0)) return 0;
    filer_show_list(fw, 0x10);
    return 2;
}

void filer_reenter_editor(FILERWND* fw, int r) {
    if (fw && r == 2) filer_show_list(fw, 33);
}

int filer_step_item(FILERWND* fw, uint32_t cmd) {
    if (!fw) return 0;
    const int r = filer_leave_editor(fw);
    if (!r) return 0;
    if (HVIEW lv = view_of_text(fw->list)) SendMessage(lv->hwnd, WM_DOCOMMAND, cmd, 0);
    filer_reenter_editor(fw, r);
    return 1;
}

void filer_next_hint(FILERWND* fw, int forward) {
    if (!fw || shift_down()) return;
    HVIEW iv = filer_item_view(fw);
    if (editing(fw) && iv && !iv->readonly && fw->wbrec) return;
    fw->hinttime = GetTickCount();
    if (!fw->hinttime) fw->hinttime = 1;
    fw->mode &= uint16_t(~FWM_HINTUP);
    fw->mode = forward ? fw->mode & uint16_t(~FWM_HINTBACK) : fw->mode | FWM_HINTBACK;
    statmsg_printf(kHint, forward ? kDown : kUp, forward ? kNext : kPrev);
    if (fw->frame) SetTimer(fw->frame, FILER_T_STEPHINT, 1800);
}

uint32_t filer_link_kind(HVIEW v) {
    if (!v || !v->text) return 0;
    int64_t len = 0;
    uint32_t kind = 0;
    return syn_find_link(v->text, text_getcur(v->text), &len, &kind, 0) ? kind : 0;
}

uint32_t filer_cmd_link(HVIEW v) {
    if (!v || !v->text) return 0;
    int64_t len = 0;
    uint32_t kind = 0;
    const char* at = syn_find_link(v->text, text_getcur(v->text), &len, &kind, 0);
    if (!at || kind != 27876 || len <= 6 || strncasecmp(at, kCmdScheme, 6) != 0) return 0;
    const std::string name(at + 6, size_t(len - 6));
    return id_oftext(name.c_str());
}

uint32_t filer_link_command(FILERWND* fw, HVIEW v) {
    const uint32_t id = filer_cmd_link(v);
    if (!fw || id != MBXC_RECV || !fw->list) return id;
    const std::string line = cur_line(fw->list);
    if (line.empty() || !mbx_line_is_message(fw->list, line.c_str())) return id;
    HTEXT msg = text_new();
    if (msg && mbx_read_message(fw->list, line.c_str(), msg, 0)) {
        rec_setint(msg, MBXC_RECV, 1);
        tobj_setint(fw->list, MBXP_BATCH, 1);
        const int ok = mbx_rewrite_message(fw->list, line.c_str(), msg, 0);
        tobj_setint(fw->list, MBXP_BATCH, 0);
        if (ok) statmsg_printf("%s", kFullNext);
    }
    text_free(msg);
    return id;
}

int filer_keeps_colw(FILERWND* fw) {
    if (!fw) return 0;
    return filer_is_file_dialog(fw) || req_kind(fw) == FILER_REQ_ASAVE || (fw->state & FWS_SEARCH) ? 1 : 0;
}

int filer_rec_has_kind(HTEXT text, uint32_t kind) {
    if (!text) return 0;
    const std::string all(text_cstr(text), size_t(text_len(text)));
    size_t at = 0;
    while (at < all.size()) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size();
        HTEXT line = text_newstr(all.substr(at, e - at).c_str());
        const bool hit = line && uint32_t(rec_getint(line, 328)) == kind;
        text_free(line);
        if (hit) {
            text_setcur(text, int64_t(at));
            return 1;
        }
        at = e + 1;
    }
    return 0;
}

int64_t filer_find_in_list(FILERWND* fw, const char* s) {
    if (!fw || !fw->list || !s || !*s) return -1;
    int64_t mlen = 0;
    return text_find(fw->list, 0, text_len(fw->list), s, 73733, &mlen);
}

int filer_folder_move(FILERWND* fw, uint32_t cmd) {
    if (!fw || !cmd || !fw->folders) return 0;
    HTEXT p = mbx_line_path(fw->folders, nullptr);
    if (p) mbx_cfg(fw->folders, text_cstr(p), cmd);
    text_free(p);
    return 1;
}

void filer_open_folder_dialog(FILERWND* fw) {
    if (!fw) return;
    HTEXT rec = rec_new();
    if (!rec) return;
    if (fw->folders) {
        HTEXT p = mbx_line_path(fw->folders, nullptr);
        const char* shown = tobj_getstr(fw->folders, kShownKey);
        if (p) rec_settext(rec, 388556550, text_cstr(p));
        else if (shown) rec_settext(rec, 388556550, shown);
        text_free(p);
    }
    if (prop_dialog(rec, kOpenFolder, kFolderItem, nullptr) == 1)
        if (const char* f = rec_gettext(rec, 388556550)) {
            const std::string s(f, strcspn(f, "\r\n"));
            if (!s.empty()) filer_goto_path(fw, s.c_str(), 1);
        }
    text_free(rec);
}

void filer_add_fixed_folders(FILERWND* fw, int recent) {
    if (!fw || !fw->folders) return;
    MAILBOX* box = mbx_of(fw->folders);
    if (!box) return;
    if (recent) mbx_add_subbox(box, "0:\\fhist", 0);
    for (uint32_t id : {193799u, 23007135u}) {
        HTEXT p = path_folder_by_id(id);
        if (p && text_len(p) && file_is_dir(text_cstr(p))) mbx_add_subbox(box, text_cstr(p), 0);
        text_free(p);
    }
}
