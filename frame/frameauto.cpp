#include "frame/frameauto.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "text/rec.h"
#include "text/winfile.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/mailroads.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/autosave.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr int kDefaultLimitMb = 5;
constexpr int64_t kMiB = 1048576;
// Waiting for the mailbox's list blocks the UI thread at most this long.

// バックアップ (internal code).
constexpr char kTitle[] = "\x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76";
// 読込みました
constexpr char kRestored[] = "\x93\xC7\x8D\x9E\x82\xDD\x82\xDC\x82\xB5\x82\xBD";
// 自動保存されたコピーはありません
constexpr char kNoCopies[] =
    "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xBD\x83\x52\x83\x73\x81\x5B\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";

HVIEW tab_main_view(HWND tab) {
    HWND w = tab ? GetDlgItem(tab, ID_MAINVIEW) : nullptr;
    return w ? view_of_window(w) : nullptr;
}

std::string text_string(HTEXT t) {
    std::string s;
    if (!t) return s;
    int64_t pc[4];
    int k = text_splitrange(t, 0, text_len(t), pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

std::string field_of(HTEXT rec, uint32_t key) {
    char* v = rec ? rec_getdup(rec, key) : nullptr;
    std::string s = v ? v : "";
    std::free(v);
    return s;
}

// A list line shows one field of a message: its line breaks and TABs become blanks.
std::string flat(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

// When the copy was stored: its file's last write in local time, "" when unknown.
std::string stored_at(const std::string& path) {
    FINDDATA fd{};
    SYSTEMTIME st{};
    if (!file_stat(path.c_str(), &fd) || !time_tolocaldate(&fd.ftLastWriteTime, &st)) return std::string();
    char b[64];
    snprintf(b, sizeof b, "%04u/%02u/%02u %02u:%02u:%02u", unsigned(st.wYear), unsigned(st.wMonth), unsigned(st.wDay),
             unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond));
    return b;
}

// The stored copies, newest first: the path of each message file and its list line.
struct COPY {
    std::string path, title, line;
};

std::vector<COPY> stored_copies() {
    std::vector<COPY> out;
    HTEXT mbx = autosave_stored_mbx();
    if (!mbx) return out;
    {
        tobj_setint(mbx, MBXP_SORT, MBXSORT_NEWEST);
        const MAILROADS& r = mail_roads;
        for (int64_t i = 0, n = text_road_or(int64_t(0), r.line_count, mbx); i < n; i++) {
            std::string line = text_road_or(std::string(), r.line_at, mbx, i);
            HTEXT p = text_road_or<HTEXT>(nullptr, r.entry_file, mbx, line.c_str());
            if (!p) continue;
            COPY c;
            c.path = text_string(p);
            text_free(p);
            c.title = text_road_or(std::string(), r.field, line, 5);
            std::string display = text_road_or(std::string(), r.field, line, 8);
            if (display.empty()) display = c.title;
            std::string date = flat(text_road_or(std::string(), r.field, line, 6));
            if (date.empty()) date = stored_at(c.path);
            c.line = date + "\t" + flat(display);
            if (c.title != display) c.line += "\t" + flat(c.title);
            out.push_back(std::move(c));
        }
    }
    text_free(mbx);
    return out;
}

// The chooser: the auto-save box as a filer box with the caret on this document's copy. "load"
// hands the chosen copy over; its body as a text of its own, or null when nothing was chosen.
HTEXT choose_copy_body(HVIEW v) {
    HTEXT got = text_new();
    HTEXT req = rec_new();
    if (!got || !req) {
        text_free(got);
        text_free(req);
        return nullptr;
    }
    char* title = nullptr;
    autosave_titles(v->text, &title, nullptr);
    rec_setint(req, 328, 122766964);
    rec_settext(req, 34038581, kTitle);
    rec_settext(req, 388556550, MBX_ASAVE_PATH);
    if (title) rec_settext(req, 10732649, title);
    std::free(title);
    rec_sethtext(req, 940484, got);
    const int ok = text_road_or(0, mail_roads.open_dialog, req) && text_len(got) > 0;
    text_free(req);
    if (!ok) {
        text_free(got);
        return nullptr;
    }
    int64_t body = rec_bodypos(got);
    if (body < 0 || body > text_len(got)) body = text_len(got);
    text_setcur(got, 0);
    text_delete(got, body);
    return got;
}

}  // namespace

int autosave_limit_mb() {
    int mb = autosave_size_option();
    return mb == 0 ? kDefaultLimitMb : mb;
}

int tab_autosave(EDITFRAME* frame, HWND tab, uint32_t op) {
    HVIEW v = tab_main_view(tab);
    TABVIEWDATA* d = v ? tabview_get_data(v) : nullptr;
    HTEXT t = v ? v->text : nullptr;
    if (!d || !t) return 0;
    (void)frame;
    switch (op) {
    case ASE_CHANGE: {
        // A window onto part of a file is never copied: its content is not the document.
        if (t->partwin) return 0;
        const int limit = autosave_limit_mb();
        const int64_t mb = text_len(t) / kMiB;
        if (limit > 0 && mb > limit) return int(std::min<int64_t>(mb, INT32_MAX));
        if (!d->autosave) d->autosave = autosave_new(t);
        return autosave_store(d->autosave, t, ASE_CHANGE);
    }
    case ASE_STORE:
    case ASE_TICK: return autosave_store(d->autosave, t, op);
    case ASE_CLOSE: {
        int r = autosave_store(d->autosave, t, ASE_CLOSE);
        text_free(d->autosave);
        d->autosave = nullptr;
        return r;
    }
    default: return 0;
    }
}

int64_t frame_send_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg) {
    (void)frame;
    if (!view || !view->hwnd) return 0;
    return SendMessage(view->hwnd, WM_DOCOMMAND, cmd, arg);
}

void frame_autosave_tabs(EDITFRAME* frame) {
    if (!frame || !frame->window) return;
    if (HWND pane = GetDlgItem(frame->window, ID_TEXTPANE)) {
        tab_autosave(frame, pane, ASE_TICK);
        return;
    }
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND split = frame_split_pane(frame->window, id);
        HWND bar = split ? GetDlgItem(split, ID_TABBAR) : nullptr;
        if (!bar) continue;
        // Collected first: a store may show a status line, which must not change the walk.
        std::vector<HWND> tabs;
        for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c->id >= ID_TAB_FIRST && c->id <= ID_TAB_LAST) tabs.push_back(c);
        for (HWND tab : tabs)
            if (IsWindow(tab)) tab_autosave(frame, tab, ASE_TICK);
    }
}

int frame_restore_autosave(HVIEW view) {
    if (!view || !view->text || !view->hwnd) return 0;
    HTEXT t = view->text;
    HWND vw = view->hwnd;
    // Nothing is offered where the copy could not go: a read-only view, or a window onto part
    // of a file, whose save would write the whole copy into that part.
    if (t->partwin || !vcmd_can_edit_view(view)) return 0;
    if (stored_copies().empty()) {
        statmsg_printf("%s", kNoCopies);
        return 0;
    }
    // The view may go while the chooser runs; its text is held until the copy is in.
    text_addref(t);
    HTEXT body = choose_copy_body(view);
    int done = 0;
    if (body && !(IsWindow(vw) && vw->view == view && view->text == t)) {
        text_free(body);
        body = nullptr;
    }
    if (body) {
        // The copy goes in behind the old content first, so a failed insert loses nothing.
        // One undo step brings the old content back.
        undo_group(t, 0);
        const int64_t old = text_len(t), add = text_len(body);
        if (add > 0) {
            text_setcur(t, old);
            text_insert(t, body, TI_WHOLE);
        }
        if (text_len(t) == old + add) {
            text_setcur(t, 0);
            text_delete(t, old);
            done = 1;
        }
        undo_group(t, 1);
        text_free(body);
        text_setcur(t, 0);
        caret_sync(view);
        if (done) statmsg_printf("%s", kRestored);
    }
    text_free(t);
    return done;
}
