// "Zip内のファイルオープン" and "EPUB内のファイルオープン".
#include "html/zipdlg.h"

#include "edit/caret.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "edit/viewinfo.h"
#include "frame/frameload.h"
#include "frame/hist.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "html/xml.h"
#include "html/zip.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

constexpr int ID_LIST = 30201, ID_PREVIEW = 30204, TIMER_PREVIEW = 101;
constexpr uint32_t KEY_IMAGE = 15724625, CHILD_SELECTED = 32161660;
constexpr int kEpubKind = 11, kImageKind = 4;

// EPUB内のファイルオープン / Zip内のファイルオープン
const char kTitleEpub[] = "EPUB\x93\xE0\x82\xCC\x83t\x83@\x83\x43\x83\x8B\x83I\x81[\x83v\x83\x93";
const char kTitleZip[] = "Zip\x93\xE0\x82\xCC\x83t\x83@\x83\x43\x83\x8B\x83I\x81[\x83v\x83\x93";
// zoom 縮小(&Z) / ファイル一覧(&L) / プレビュー(&C)
const char kZoomButton[] = "zoom\t\x8Fk\x8F\xAC(&Z)\n";
const char kListLabel[] = "L\t\x83t\x83@\x83\x43\x83\x8B\x88\xEA\x97\x97(&L)";
const char kPreviewLabel[] = "C\t\x83v\x83\x8C\x83r\x83\x85\x81[(&C)";

struct Dlg {
    HTEXT zip;
    HWND pane;
    int64_t shown = -1;  // the list line the preview shows
};

HVIEW item(HWND pane, int id) { return pane ? view_of_window(GetDlgItem(pane, id)) : nullptr; }

int64_t dlg_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* d = static_cast<Dlg*>(data);
    if (msg == WM_TIMER && wparam == TIMER_PREVIEW) {
        // Also follows the list's cursor, whatever moved it.
        HTEXT list = zip_entrylist(d->zip);
        if (list && text_getcur(list) != d->shown) zip_preview_entry(d->pane, d->zip);
        return 0;
    }
    if (msg == WM_CHILDNOTIFY && wparam == CHILD_SELECTED && lparam == ID_LIST) zip_preview_entry(d->pane, d->zip);
    return 0;
}

}  // namespace

void zip_preview_entry(HWND pane, HTEXT zip) {
    HVIEW pv = item(pane, ID_PREVIEW);
    HTEXT list = zip ? zip_entrylist(zip) : nullptr;
    if (!pv || !pv->text || !list) return;
    HTEXT t = pv->text;
    text_clear(t);
    zip_extract(zip, t, 0);
    view_set_info(pv, KEY_IMAGE, view_text_kind(t) == kImageKind ? 1 : 0);
    text_rewind(t);
    view_reload(pv);
    if (Dlg* d = reinterpret_cast<Dlg*>(win_hook_find(GetParent(pane) ? GetParent(pane) : pane, dlg_hook)))
        d->shown = text_getcur(list);
}

int zip_open_dialog(HTEXT t) {
    const char* path = t ? tobj_getstr(t, TP_NAME) : nullptr;
    if (!path || !*path) return 0;
    const std::string archive = path;
    HTEXT zip = zip_open_file(archive.c_str());
    if (!zip) return 0;
    const bool epub = t->dockind == kEpubKind;
    if (epub) epub_open_first(zip);
    // After the book's first chapter is chosen: its extractions can rebuild the list.
    HTEXT list = zip_entrylist(zip);
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    HTEXT preview = text_new();
    if (!pane || !preview || !list) {
        if (d) DestroyWindow(d);
        text_free(preview);
        text_free(zip);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(epub ? kTitleEpub : kTitleZip));
    if (HVIEW row = dlg_add_okcancel_wide(pane); row && row->text) {
        text_gotoend(row->text);
        text_addtext(row->text, kZoomButton);
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    dlg_add_label(pane, kListLabel, DLG_ID_LABEL, SIDE_TOP);
    const int64_t chosen = text_getcur(list);
    HVIEW lv = view_create(list, pane, 0, ID_LIST, 0);
    dlg_add_label(pane, kPreviewLabel, DLG_ID_LABEL + 1, SIDE_TOP);
    HVIEW pv = view_create(preview, pane, 0, ID_PREVIEW, 0);
    Dlg state{zip, pane};
    win_hook_add(d, dlg_hook, &state);
    // Neither view asks the layout for a size: room for the entries and a page of the preview.
    frame_set_centred(d, 720, 520);
    dlg_show(d);
    if (lv && lv->hwnd) {
        // The list opens on the entry chosen for it (a book's first chapter).
        text_setcur(list, chosen);
        caret_from_text(lv, 0);
        SetFocus(lv->hwnd);
    }
    zip_preview_entry(pane, zip);
    SetTimer(d, TIMER_PREVIEW, 100);
    int zoom = 100;
    int64_t r = 0;
    for (;;) {
        r = dlg_run_once(d);
        if (!IsWindow(d)) {
            r = DLG_CANCEL;
            break;
        }
        if (r == int64_t(id_pack("zoom"))) {
            zoom = zoom == 100 ? 50 : 100;
            if (HVIEW p = item(pane, ID_PREVIEW)) view_set_info(p, VI_ZOOM, zoom), view_reload(p);
            continue;
        }
        if (r == DLG_OK || r == DLG_CANCEL) break;
    }
    int opened = 0;
    if (r == DLG_OK) {
        hist_add_by_id(HIST_RECENTFILES, archive.c_str());
        int64_t n = 0;
        const char* name = text_fieldptr(list, &n);
        // The document's name stays inside the archive whatever steps the entry's name has.
        const std::string entry = name && n > 0 ? zip_confine_name(std::string(name, size_t(n))) : std::string();
        zip_preview_entry(pane, zip);
        if (pv && pv->text && !entry.empty()) {
            text_assign(t, pv->text);
            undo_clear(t);
            std::free(t->archive);
            t->archive = strdup(archive.c_str());
            tobj_setstr(t, TP_FILENAME, (archive + "/" + entry).c_str());
            t->modified = 0;
            opened = 1;
        }
    }
    if (IsWindow(d)) {
        KillTimer(d, TIMER_PREVIEW);
        win_hook_remove(d, dlg_hook);
        DestroyWindow(d);
    }
    text_free(preview);
    text_free(zip);
    return opened;
}
