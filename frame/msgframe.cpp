#include "frame/msgframe.h"

#include <cstring>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "text/str.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "markup/htmlroads.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

// Headers of the message (mail-header identifiers).
constexpr uint32_t kHdrFrom = 303817, kHdrTo = 735, kHdrCc = 111, kHdrSubject = 34038581;
constexpr uint32_t kHdrSend = 41204236, kHdrSent = 41204252, kHdrOther = 886053832, kHdrFeed = 1143775;
// Content types (packed subtype names).
constexpr uint32_t kTypeFeed = 24031, kTypeHtml = 399648, kTypeXml = 31584;
constexpr uint32_t kStyleLabels = 32810, kStyleAttachments = 15, kStyleEmpty = 24;
constexpr uint32_t kCmdEscape = 7167, kCmdChain = 1985670;
constexpr uint32_t kAskHide = 4986, kHideAttachments = 385061;

// ファイルを開けません。他でオープン中です。\n%s
const char kCannotOpen[] =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81" "B\x91\xBC\x82\xC5\x83I\x81[\x83v\x83\x93"
    "\x92\x86\x82\xC5\x82\xB7\x81" "B\n%s";
const char kRowFrom[] = "FROM\t\x8D\xB7\x8Fo\x90l:\n";  // FROM	差出人:
const char kRowTo[] = "TO\t\x88\xB6\x90\xE6:\n";        // TO	宛先:
const char kRowCc[] = "CC\tCC:\n";
const char kRowSubject[] = "SUB\t\x8C\x8F\x96\xBC:\n";  // SUB	件名:

std::string header(HTEXT msg, uint32_t hdr) {
    const char* v = rec_gethdrtext(msg, hdr);
    if (!v) return {};
    size_t n = strcspn(v, "\r\n");
    return std::string(v, n);
}

// The packed identifier of the content type's subtype ("text/html" gives that of "html").
uint32_t content_type(HTEXT msg) {
    std::string v = header(msg, REC_HDR_CTYPE);
    size_t slash = v.find('/');
    if (slash == std::string::npos) return 0;
    size_t a = slash + 1, e = a;
    while (e < v.size() && (isalnum(uint8_t(v[e])))) e++;
    return id_pack(v.substr(a, e - a).c_str());
}

// The focus chain is the order of the pane's children: the window goes right after `after`
// (null: first).
void chain_after(HWND w, HWND after) {
    if (w) frame_cmd(w, kCmdChain, reinterpret_cast<intptr_t>(after));
}

HWND child_before(HWND pane, HWND w) {
    HWND prev = nullptr;
    for (HWND c = GetWindow(pane, GW_CHILD); c && c != w; c = GetWindow(c, GW_HWNDNEXT)) prev = c;
    return prev;
}

}  // namespace

uint32_t mail_message_kind(HTEXT msg) {
    if (!msg) return MSGK_OTHER;
    if (rec_hashdr(msg, kHdrTo)) {
        const std::string to = header(msg, kHdrTo);
        return str_nicmp(to.c_str(), "http://", 7) == 0 ? MSGK_POST : MSGK_MAIL;
    }
    if (rec_hashdr(msg, kHdrOther)) return MSGK_660511;
    return MSGK_OTHER;
}

int mail_header_fields(HWND frame_window, HWND pane, HTEXT message, HWND filer, uint32_t flags) {
    if (!pane || !message) return 0;
    const uint32_t kind = mail_message_kind(message);
    struct Row {
        const char* label;
        uint32_t hdr;
        int id;
        bool address;
    };
    Row rows[4];
    int n = 0;
    if (kind == MSGK_MAIL) {
        if ((flags & 1) && !rec_hashdr(message, kHdrSend) && !rec_hashdr(message, kHdrSent))
            rows[n++] = {kRowFrom, kHdrFrom, MSGID_FROM, false};
        rows[n++] = {kRowTo, kHdrTo, MSGID_TO, true};
        if ((flags & 1) && rec_hashdr(message, kHdrCc)) rows[n++] = {kRowCc, kHdrCc, MSGID_CC, true};
    }
    rows[n++] = {kRowSubject, kHdrSubject, MSGID_SUBJECT, false};

    // The rows stand at the top: the labels at the left, each field one label line high beside
    // its label, and the empty row ends the rows so what follows starts at the left again.
    std::string labels;
    for (int i = 0; i < n; i++) labels += rows[i].label;
    HVIEW lv = dlg_add_label(pane, labels.c_str(), MSGID_LABELS, SIDE_TOP, kStyleLabels);
    if (lv) lv->nofocus = 1;
    const int lh = lv ? view_line_height(lv) : 16;
    if (filer && lv)
        if (HWND part = GetDlgItem(pane, MSGID_PART)) chain_after(lv->hwnd, child_before(pane, part));
    HWND prev = lv ? lv->hwnd : nullptr;
    int made = 0;
    for (int i = 0; i < n; i++) {
        HVIEW f = view_create(message, pane, VIEW_STYLE_HEADER_FIELD, rows[i].id, rows[i].hdr);
        if (!f) continue;
        PANELAYOUT pl{};
        pl.side = SIDE_TOP;
        pl.height = lh;
        view_set_layout(f, &pl);
        // The labels' first line stands 2 pixels down.
        if (!made) view_set_insets(f, 0, 2, 0, 0);
        made++;
        // Address fields answer to the id the address commands look for.
        if (rows[i].address && f->hwnd) SetWindowLongPtr(f->hwnd, GWL_ID, MSGID_ADDRESS);
        view_set_hook(f, mail_header_esc_hook, filer);
        if (filer) chain_after(f->hwnd, prev);
        prev = f->hwnd;
    }
    if ((flags & 2) && frame_window && (kind == MSGK_MAIL || kind == MSGK_660511 || kind == MSGK_POST))
        PostMessage(frame_window, WM_DOCOMMAND, MSG_CMD_FORM, 0);
    HVIEW empty = view_create(nullptr, pane, kStyleEmpty, MSGID_EMPTY, 0);
    if (empty) {
        PANELAYOUT pl{};
        pl.marker = SIDE_TOP;
        pl.height = 2;
        view_set_layout(empty, &pl);
        empty->nofocus = 1;
        if (filer) chain_after(empty->hwnd, prev);
    }
    return made;
}

int64_t mail_header_esc_hook(HWND, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    if (msg != WM_KEYDOWN || wparam != VK_ESCAPE) return 0;
    HWND filer = static_cast<HWND>(data);
    if (!filer) return 0;
    SendMessage(filer, WM_DOCOMMAND, kCmdEscape, 0);
    return 1;
}

HWND frame_open_message(const void* path, uint32_t kind) {
    EDITFRAME* f = frame_create(kind);
    if (!f || !f->window) return nullptr;
    f->kind = kind;
    HWND w = f->window;
    HWND pane = dlg_new_pane(w);
    HTEXT t = text_newdoc();
    if (!pane || !t || !text_initbuf(t, 64 * 1024)) {
        text_free(t);
        dlg_close(w);
        return nullptr;
    }
    t->recform = 1;
    t->textheader = 1;
    if (!text_loadfile(t, path, 1)) {
        int64_t len = 0;
        const char* p = path ? text_fieldptr(path, &len) : nullptr;
        const std::string name = p ? std::string(p, size_t(len)) : std::string();
        msgbox(MB_OK, kCannotOpen, name.c_str());
        text_free(t);
        dlg_close(w);
        return nullptr;
    }
    const uint32_t ctype = content_type(t);
    mail_header_fields(w, pane, t, nullptr, 0);
    HVIEW part = view_create(t, pane, kStyleAttachments, MSGID_PART, 0);
    if (part) view_set_hook(part, message_frame_hook, f);
    if (ctype == kTypeFeed || rec_hashdr(t, kHdrFeed)) t->dockind = 2;
    else if (ctype == kTypeHtml || ctype == kTypeXml) t->dockind = 1;
    HVIEW v = frame_new_view(t, pane, f, 0);
    if (!v) {
        text_free(t);
        dlg_close(w);
        return nullptr;
    }
    frame_view_opened(v);
    if ((t->dockind == 1 || t->dockind == 2) && text_road_or(0, html_roads.is_generated, t)) {
        v->htmlrender = 1;
        v->tagdisp = 1;
        v->htmlurls = 0;
    }
    text_free(t);
    frame_view_ready(v, f);
    if (v->hwnd) SetFocus(v->hwnd);
    return w;
}

int64_t message_frame_hook(HWND w, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != kAskHide || !data) return 0;
    HWND pane = GetParent(w);
    HWND main = pane ? GetDlgItem(pane, ID_MAINVIEW) : nullptr;
    HVIEW v = main ? main->view : nullptr;
    if (!v || !v->text) return 0;
    const std::string ctype = header(v->text, REC_HDR_CTYPE);
    return ctype.find("boundary=\"") == std::string::npos ? kHideAttachments : 0;
}
