// The filer's item view: what it loads for the list's current item, when an item may be
// edited, list mode and editing mode, the placement of the panes and the dialog's menus.
#include <cstring>
#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "frame/keytab.h"
#include "frame/msgframe.h"
#include "html/html.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "settings/cfgres.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewpane.h"

using namespace mbxi;
using namespace fitem;

namespace {

// A parked pane stands outside its container (left of it or above it).
bool pane_placed(FILERWND* fw, HVIEW v) {
    if (!v->hwnd || !fw->panes) return false;
    RECT r{}, c{};
    GetWindowRect(v->hwnd, &r);
    GetWindowRect(fw->panes, &c);
    return r.right > c.left && r.bottom > c.top;
}

enum : uint32_t {
    kHtml = 399648, kRdf = 24031, kXml = 31584, kOctet = 1183296001, kImage = 15724625,
    kHdrStamp = 1459774949, kHdrLength = 899069, kHdrFolder = 16944,
    kHdrRecvd = 1481659276, kHdrSend = 41204252,
    kReadOnly = 846328,
    kItemKind = 1345636102,  // the item view's kind: a form view when its text can be undone
    kMenuStd = 10798466,
};

int g_previews = 0;

// バイナリファイルです\nプレビューできません
constexpr char kBinary[] =
    "\x83o\x83" "C\x83i\x83\x8A\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\n\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1";

// The content kind of the record's "Content-Type".
uint32_t content_kind(HTEXT rec) {
    std::string t = hdr(rec, REC_HDR_CTYPE);
    if (t.empty()) return 0;
    t = t.substr(0, t.find_first_of("; \t\r\n"));
    for (char& c : t) c = char(tolower(static_cast<unsigned char>(c)));
    if (t == "application/xhtml" || t == "application/xhtml+xml") return kHtml;
    if (t == "application/xml") return kXml;
    if (t.compare(0, 6, "image/") == 0) return kImage;
    return code_mimetypeid(t.c_str());
}

bool html_like(uint32_t k) { return k == kHtml || k == kRdf || k == kXml; }

bool editing(FILERWND* fw) { return (fw->mode & FWM_EDITING) != 0; }

// Button rows of the special boxes: 読み込み, 元に戻す, キャンセル.
constexpr char kRowAsave[] = "LOAD(b)\t\x93\xC7\x82\xDD\x8D\x9E\x82\xDD(&L)\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";
constexpr char kRowTrash[] = "LOAD\t\x8C\xB3\x82\xC9\x96\xDF\x82\xB7(&L)\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";
constexpr char kRowMemo[] = "OK(b)\tOK\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";

}  // namespace

int filer_preview_count() { return g_previews; }

void filer_clear_item_view(FILERWND* fw, HVIEW v) {
    if (!fw || !fw->preview) return;
    HTEXT doc = fw->preview;
    text_empty0(doc);
    text_freenames(doc);
    doc->kind = 2;
    doc->modified = 0;
    set_item_kind(fw, 0);
    text_free(fw->wbrec);
    fw->wbrec = nullptr;
    if (v) {
        v->htmlrender = 0;
        v->tagdisp = 0;
        view_reload(v);
    }
}

int filer_preview(FILERWND* fw, uint32_t flags, HTEXT rec) {
    if (!fw || !fw->preview || (fw->state & FWS_CLOSING)) return 0;
    if (editing(fw) && !(flags & FPV_EDIT)) return 0;
    g_previews++;
    HTEXT list = fw->list;
    HTEXT doc = fw->preview;
    HVIEW v = filer_pane_view(fw, FILER_ID_PREVIEW);
    const bool searchlist = list && tobj_gettext(list, 350116);
    const bool partial = !searchlist && !(fw->state & FWS_PVALL) && (!(fw->state & FWS_OPENPV) || !editing(fw));
    if (v) caret_to_text(v);
    const bool noitem = (flags & FPV_NOITEM) || ((fw->state & FWS_NOPREVIEW) && !editing(fw));
    // The item's header.
    HTEXT head = nullptr;
    std::string line, key;
    MBXENTRY e{};
    bool entry = false;
    if ((flags & FPV_RECORD) && rec) {
        head = text_dup(rec);
        key = hdr(rec, REC_HDR_MSGID);
    } else if (!noitem && list) {
        line = line_of(mbx_line(list, nullptr));
        entry = !line.empty() && mbx_entry_of(list, line.c_str(), &e);
        if (!line.empty() && !(entry && (e.flags & MBXF_OWNITEM))) {
            head = text_new();
            const uint32_t part = entry && !e.infile && partial ? uint32_t(MIO_PREVIEW) : 0u;
            if (!mbx_message_io(list, line.c_str(), head, MIO_HEADER | part, nullptr)) {
                text_free(head);
                head = nullptr;
            } else {
                char* k = mbx_line_key_dup(list, line.c_str());
                key = k ? k : "";
                free(k);
            }
        }
    }
    if (!head) {
        filer_clear_item_view(fw, v);
        free(fw->itemkey);
        fw->itemkey = nullptr;
        return 1;
    }
    // Items without a Message-Id share the empty key: none of them counts as the one shown.
    const bool same = fw->itemkey && !key.empty() && key == fw->itemkey;
    const int64_t keptcur = same ? text_getcur(doc) : -1;
    bool editable = false;
    uint32_t kind = content_kind(head);
    if (!same || (flags & (FPV_RELOAD | FPV_EDIT))) {
        const bool inmsgfile = (flags & FPV_RECORD) ? rec->filename != nullptr : entry && e.infile;
        editable = (flags & FPV_EDIT) && inmsgfile && !html_like(kind) && kind != kOctet &&
                   hdr(head, kHdrRecvd).empty() && hdr(head, kHdrSend).empty();
        filer_clear_item_view(fw, v);
        bool loaded = false;
        if ((flags & FPV_RECORD) && rec) {
            loaded = rec->filename ? text_load(doc, rec->filename) != 0 : (text_addtext(doc, rec), true);
        } else {
            const uint32_t part = entry && !e.infile && partial ? uint32_t(MIO_PREVIEW) : 0u;
            loaded = mbx_message_io(list, line.c_str(), doc, part, nullptr) != 0;
            // A read copy: saving it must never reach the message file.
            text_freenames(doc);
        }
        doc->modified = 0;
        if (flags & FPV_RECORD) fw->mode |= FWM_DIRECT;
        else fw->mode &= uint16_t(~FWM_DIRECT);
        kind = content_kind(doc);
        // A plain file of binary bytes is shown as one, whatever its header says.
        if (loaded && entry && !e.infile && text_isbinary(doc)) kind = kOctet;
        if (loaded) {
            free(fw->itemkey);
            fw->itemkey = strdup(key.c_str());
            if (fw->frame) KillTimer(fw->frame, FILER_T_READ);
            if (editable || (html_like(kind) && (flags & FPV_EDIT) && html_is_generated(doc))) {
                HTEXT wb = text_new();
                if (const std::string s = hdr(head, kHdrStamp); !s.empty()) rec_sethdrraw(wb, kHdrStamp, s.c_str());
                rec_sethdrf(wb, kHdrLength, "%d", int(entry ? e.end - e.start : text_len(doc)));
                rec_sethdrraw(wb, kHdrFolder, list_folder(list).c_str());
                fw->wbrec = wb;
                // What is written back can be undone, and a page with fields is a form then.
                undo_enable(doc);
            } else if (entry && (e.flags & MBXF_NEW) && fw->frame) {
                SetTimer(fw->frame, FILER_T_READ, 2000);
            }
            if (html_like(kind)) {
                if (!html_is_generated(doc) && !searchlist) {
                    HTEXT opt = rec_new();
                    rec_setint(opt, 17539, 1);
                    html_to_text(doc, opt);
                    text_free(opt);
                }
                // The page is shown with its tags as formatting, links and fields.
                if (v) v->htmlrender = 1, v->tagdisp = 1;
            } else if (kind == kOctet) {
                const int64_t bp = rec_bodypos(doc);
                std::string all = tstr(doc);
                if (bp >= 0 && size_t(bp) <= all.size()) all = all.substr(0, size_t(bp));
                set_text(doc, all + kBinary);
                doc->modified = 0;
            }
        } else {
            free(fw->itemkey);
            fw->itemkey = nullptr;
        }
        filer_close_side_views(fw, (flags & FPV_EDIT) ? 2 : 0);
        if (v) {
            if (kind != kRdf) view_set_info(v, VI_KIND, kItemKind);
            view_reload(v);
            view_set_info(v, kReadOnly, editable ? 0 : 1);
        }
        // A message in the editor pane is topped by its header rows, which edit what it does.
        const bool message = (flags & FPV_RECORD) || (entry && mbx_line_is_message(list, line.c_str()));
        if (loaded && editing(fw) && (flags & FPV_EDIT) && message && fw->panes) {
            mail_header_fields(fw->frame, fw->panes, doc, fw->frame, 1);
            // The fields edit the item only where the item view does.
            for (HWND c = GetWindow(fw->panes, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const int id = int(GetWindowLong(c, GWL_ID));
                HVIEW f = id == MSGID_FROM || id == MSGID_SUBJECT || id == MSGID_ADDRESS ? view_of_window(c) : nullptr;
                if (f) view_set_info(f, kReadOnly, editable ? 0 : 1);
            }
            filer_relayout(fw);
        }
    }
    text_free(head);
    // The caret: a search hit, the kept place, or the body.
    const int64_t body = std::max<int64_t>(rec_bodypos(doc), 0);
    if (entry && (e.flags & MBXF_HIT)) text_setcur(doc, std::min<int64_t>(body + e.hitpos, text_len(doc)));
    else if (keptcur >= body) text_setcur(doc, keptcur);
    else text_setcur(doc, body);
    // The parts pane lists the new item's parts.
    HVIEW parts = filer_pane_view(fw, FILER_ID_PARTS);
    if (parts && parts->hwnd) view_reload(parts);
    if (v) caret_from_text(v, 0);
    // The parts pane follows whether the item has parts.
    if (parts && rec_is_multipart(doc) != pane_placed(fw, parts)) filer_relayout(fw);
    return 1;
}

int filer_is_editing(FILERWND* fw) {
    if (!fw || !fw->wbrec) return 0;
    HVIEW v = filer_pane_view(fw, FILER_ID_PREVIEW);
    return v && !view_get_info(v, kReadOnly) ? 1 : 0;
}

void filer_close_side_views(FILERWND* fw, int flags) {
    if (!fw || !fw->panes) return;
    bool gone = false;
    // The header rows, the address fields among them under the address id.
    for (int id = MSGID_LABELS; id <= MSGID_EMPTY; id++)
        if (HWND w = GetDlgItem(fw->panes, id)) {
            DestroyWindow(w);
            gone = true;
        }
    while (HWND w = GetDlgItem(fw->panes, MSGID_ADDRESS)) {
        DestroyWindow(w);
        gone = true;
    }
    if (gone && !(flags & 3)) filer_relayout(fw);
}

void filer_layout_panes(FILERWND* fw, int apply) {
    if (!fw) return;
    HVIEW item = filer_pane_view(fw, FILER_ID_PREVIEW);
    HVIEW folders = filer_pane_view(fw, FILER_ID_FOLDERS);
    RECT rc{};
    if (fw->panes) GetWindowRect(fw->panes, &rc);
    // The item view's splitter moves within the container: across it when the item view is on
    // the right, else down from the top (to the bottom outside editing).
    if (item) {
        if (fw->opts & FWO_PVR) {
            view_set_info(item, VI_RANGE_Y, 0);
            view_set_info(item, VI_RANGE_YLAST, 0);
            view_set_info(item, VI_RANGE_XFIRST, rc.left);
            view_set_info(item, VI_RANGE_XLAST, rc.right);
            if (apply) view_pane_take_range(item, VI_RANGE_X);
        } else {
            view_set_info(item, VI_RANGE_X, 0);
            view_set_info(item, VI_RANGE_XLAST, 0);
            view_set_info(item, VI_RANGE_YFIRST, rc.top);
            view_set_info(item, VI_RANGE_YLAST, editing(fw) ? rc.top : rc.bottom);
            if (apply) view_pane_take_range(item, VI_RANGE_Y);
        }
    }
    if (folders) {
        view_set_info(folders, VI_RANGE_X, rc.left);
        view_set_info(folders, VI_RANGE_XLAST, rc.right);
        if (apply) view_pane_take_range(folders, VI_RANGE_X);
    }
    // The frame's relayout sends a size message, which brings the layout timer back: only a
    // change of the container or of the mode lays the frame out again.
    const uint32_t mode = (fw->opts & FWO_PVR) | (editing(fw) ? 0x80000000u : 0u) | 1u;
    const int32_t edges[4] = {int32_t(rc.left), int32_t(rc.top), int32_t(rc.right), int32_t(rc.bottom)};
    const bool same = fw->dockedmode == mode && std::memcmp(fw->docked, edges, sizeof edges) == 0;
    if (apply && fw->frame && !same) {
        std::memcpy(fw->docked, edges, sizeof edges);
        fw->dockedmode = mode;
        frame_cmd(fw->frame, FILER_SIZE, 0);
    }
}

void filer_relayout(FILERWND* fw) {
    if (!fw || !fw->frame) return;
    fw->dockedmode = 0;
    frame_cmd(fw->frame, FILER_SIZE, 0);
}

int filer_set_view_mode(FILERWND* fw, uint32_t flags, HTEXT rec) {
    if (!fw) return 0;
    const bool want = flags & 1;
    if (flags & 0x10) {
        if (want) fw->mode |= FWM_EDITING;
        else fw->mode &= uint16_t(~FWM_EDITING);
        return 1;
    }
    if (want != editing(fw)) {
        if (want) fw->mode |= FWM_EDITING;
        else fw->mode &= uint16_t(~FWM_EDITING);
        filer_close_side_views(fw, 1);
        filer_layout_panes(fw, 0);
        if (!want) {
            filer_focus_pane(fw, FILER_ID_LIST1);
            filer_preview(fw, FPV_RELOAD, nullptr);
        } else {
            filer_focus_pane(fw, FILER_ID_PREVIEW);
            filer_preview(fw, ((flags & 2) ? FPV_RECORD | FPV_EDIT : FPV_EDIT) | FPV_PASS, rec);
            filer_mark_current_read(fw);
        }
    }
    filer_set_menus(fw, editing(fw) ? 1 : 0);
    return 1;
}

int filer_show_list(FILERWND* fw, uint32_t flags) { return filer_set_view_mode(fw, flags, nullptr); }

void filer_set_menus(FILERWND* fw, int edit) {
    if (!fw || !fw->frame) return;
    HTEXT menu = text_new();
    if (!menu) return;
    const bool editable = edit && filer_is_editing(fw);
    if (!edit) cfg_load_resource(menu, kMenuStd);
    else text_load(menu, editable ? "qk://msgedit.mnu" : "qk://msgview.mnu");
    // Lines that do not apply here go.
    const bool mail = fw->preview && !hdr(fw->preview, 735).empty();
    std::string out;
    for (const std::string& l : split_lines(tstr(menu))) {
        const uint32_t id = id_oftext(l.c_str());
        if (id == 4360 || (id == 30487561 && (fw->wbrec || !mail))) continue;
        out += l + "\r\n";
    }
    set_text(menu, out);
    const uint32_t k = fw->request ? uint32_t(rec_getint(fw->request, 328)) : 0;
    if (editable)
        for (uint32_t id : {1151569927u, 491305219u, 943213586u}) menu_enable(menu, id, 0);
    if (k == FILER_REQ_TRASH || k == FILER_REQ_MEMO)
        for (uint32_t id : {856005844u, 250830868u, 1183110184u, 1183165228u, 183645028u, 1183339108u})
            menu_enable(menu, id, 0);
    // The keys that reach each command show beside it: the item view's in editing mode.
    HVIEW iv = edit ? filer_pane_view(fw, FILER_ID_PREVIEW) : nullptr;
    if (KEYSTATE* ks = iv ? view_keymap(iv) : fw->keys) id_keylist_append(menu, ks, 0);
    if (edit || k == FILER_REQ_ASAVE || k == FILER_REQ_TRASH) dlg_set(fw->frame, DLG_KEY_LIST, 0);
    else if (dlg_set(fw->frame, DLG_KEY_LIST, reinterpret_cast<intptr_t>(menu)))
        // Shown as the frame's menu bar shows its menu: the titles side by side, not the lines.
        if (HWND bar = GetDlgItem(fw->frame, ID_MENUBAR); bar && bar->view && bar->view->kind != DLG_KIND_BAR) {
            bar->view->kind = int32_t(VIEWKIND_MENU);
            bar->view->role = 23;
        }
    text_free(menu);
    // The button row: the special boxes answer through their own buttons ("load" takes the
    // copy or restores the item), since OK in them only opens the current item.
    const char* row = k == FILER_REQ_ASAVE   ? kRowAsave
                      : k == FILER_REQ_TRASH ? kRowTrash
                      : k == FILER_REQ_MEMO  ? kRowMemo
                                             : nullptr;
    if (row && (fw->state & FWS_BOX)) dlg_set(fw->frame, DLG_ROW_TOOL, reinterpret_cast<intptr_t>(row));
    filer_relayout(fw);
}
