#include "ui/listdlg.h"

#include <algorithm>
#include <vector>

#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kIdent = 257044003;
constexpr int kPreviewId = 30201;
// After an input that may move the list's caret, the list posts itself this to see where it went.
constexpr uint32_t kLookAgain = WM_USER + 0x1B1;

struct OPENDLG {
    const LISTDLG* d;
    HWND dialog;
    HVIEW list;
    HVIEW preview;  // or null
    int64_t told;   // the line onmove last heard of (0: none yet)
};
std::vector<OPENDLG> g_open;  // innermost last

OPENDLG* open_of(const LISTDLG* d) {
    for (OPENDLG& o : g_open)
        if (o.d == d) return &o;
    return nullptr;
}

OPENDLG* open_of_view(HWND w) {
    for (OPENDLG& o : g_open)
        if (o.list && o.list->hwnd == w) return &o;
    return nullptr;
}

int64_t caret_line(HVIEW v) {
    const int64_t at = caret_offset(v);
    return at < 0 ? 0 : text_linenum(v->text, at);
}

// The caller fills the preview text in place; its view lays it out anew.
void show_preview(OPENDLG* o) {
    if (!o->preview || !IsWindow(o->preview->hwnd)) return;
    view_layout_reset(o->preview);
    caret_from_text(o->preview, 0);
    view_redraw(o->preview);
}

void tell_line(OPENDLG* o) {
    if (!o->d->onmove || !o->list) return;
    const int64_t line = caret_line(o->list);
    if (line <= 0 || line == o->told) return;
    o->told = line;
    const LISTDLG* d = o->d;
    d->onmove(line);
    // The callback may have opened or closed dialogs, which moves the entries.
    if (OPENDLG* again = open_of(d)) show_preview(again);
}

// The list view's own rules: a double click chooses its line; keys and clicks are
// followed by a look at the caret's line.
int64_t list_hook(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    OPENDLG* o = open_of_view(w);
    if (!o) return 0;
    switch (msg) {
    case kLookAgain: tell_line(o); return 1;
    case WM_LBUTTONDBLCLK: dlg_end_modal_of(w, DLG_OK); return 1;
    case WM_KEYDOWN:
    case WM_DOCOMMAND:  // keys reach the view as its commands
    case WM_LBUTTONDOWN:
        if (o->d->onmove) PostMessage(w, kLookAgain, 0, 0);
        return 0;
    default: return 0;
    }
}

void apply_settings(HVIEW v, const LISTDLG* d) {
    if (d->listkind) v->listflags = (v->listflags & ~7u) | (uint32_t(d->listkind) & 7u);
    v->listflags |= d->listflags;
    for (const auto& s : d->settings) view_set_info(v, s.first, s.second);
    for (const auto& s : d->rawsettings) view_set_info_str(v, s.first, s.second.c_str());
    view_set_info(v, VI_READ, 1);
    view_reload(v);
}

// Views docked at the top stand in a row: a break puts the next one under them.
void add_break(HWND pane, int32_t height) {
    if (HVIEW gap = view_create(nullptr, pane, 27, 0, 0)) {
        PANELAYOUT pl = gap->pane.layout;
        pl.marker = int32_t(SIDE_TOP);
        pl.height = height;
        view_set_layout(gap, &pl);
    }
}

// A caption line over the part made next (its access letter focuses that part), on a row of
// its own.
void add_caption(HWND pane, const std::string& caption) {
    if (caption.empty()) return;
    dlg_add_label(pane, ("1\t" + caption + "\n").c_str(), DLG_ID_LABEL, SIDE_TOP);
    add_break(pane, 0);
}

// Wide enough for the longest line (and width line heights), high enough for its lines (up to
// 20, at least lines_min), docked at the side.
void size_view(HVIEW v, int lines_min, int32_t side, int width = 30) {
    const int lh = std::max(1, view_line_height(v));
    const int64_t n = std::clamp<int64_t>(text_linecount(v->text), lines_min, 20);
    SIZE sz{};
    view_fit_content(v, &sz, 0);
    PANELAYOUT pl = v->pane.layout;
    pl.side = side;
    pl.width = std::max<int32_t>(width * lh, sz.cx + 2 * lh);
    // One line more for a wrapped line and one for the scroll bar.
    pl.height = int32_t(n + 2) * lh;
    pl.min_height = pl.height;
    view_set_layout(v, &pl);
}

}  // namespace

int listdlg_open(const LISTDLG* d) {
    if (!d || !d->list || open_of(d)) return 0;
    HWND dw = dlg_new();
    HWND pane = dw ? dlg_new_pane(dw) : nullptr;
    if (!pane) {
        if (dw) DestroyWindow(dw);
        return 0;
    }
    dlg_set(dw, DLG_TITLE, reinterpret_cast<intptr_t>(d->title.c_str()));
    if (d->ident) frame_set(dw, kIdent, int64_t(d->ident));
    for (const auto& p : d->props) frame_set(dw, p.first, p.second);
    // The buttons first: they take the right side of the whole pane.
    HVIEW row = nullptr;
    if (d->ownrow) {
        HTEXT t = text_newstr(d->buttons.c_str());
        if (t) {
            text_gotoend(t);
            row = dlg_add_buttons(pane, t, 16779282, DLG_ID_OKROW, SIDE_RIGHT);
            text_free(t);
        }
    } else {
        row = dlg_add_okcancel(pane);
        if (row && row->text && !d->buttons.empty()) {
            text_gotoend(row->text);
            text_addtext(row->text, d->buttons.c_str());
            dlg_fit_buttons(row);
        }
    }
    if (row && row->text && !d->help.empty()) tobj_setstr(row->text, 2239356292u, d->help.c_str());
    add_caption(pane, d->label);
    HVIEW lv = view_create(d->list, pane, d->viewstyle, d->viewid, 0);
    if (!lv) {
        DestroyWindow(dw);
        return 0;
    }
    apply_settings(lv, d);
    size_view(lv, 8, SIDE_TOP, d->width);
    HVIEW pv = nullptr;
    if (d->preview) {
        add_break(pane, 4);
        add_caption(pane, d->previewlabel);
        pv = view_create(d->preview, pane, d->viewstyle, kPreviewId, 0);
        if (pv) {
            view_set_info(pv, VI_READ, 1);
            size_view(pv, 12, SIDE_TOP);
        }
    }
    view_set_hook(lv, list_hook, nullptr);
    g_open.push_back({d, dw, lv, pv, 0});
    caret_from_text(lv, 0);
    dlg_show(dw);
    SetFocus(lv->hwnd);
    if (d->onmove) PostMessage(lv->hwnd, kLookAgain, 0, 0);
    return 1;
}

int64_t listdlg_run(const LISTDLG* d) {
    OPENDLG* o = open_of(d);
    if (!o || !IsWindow(o->dialog)) return MODAL_CLOSED;
    HWND dw = o->dialog, lw = o->list->hwnd;
    // Between runs the text's cursor leads: a command may have moved it.
    caret_from_text(o->list, 0);
    if (IsWindow(lw)) SetFocus(lw);
    const int64_t r = dlg_run_once(dw);
    // The entry may have gone while the loop ran (a nested dialog, the window closed).
    o = open_of(d);
    if (!o || !IsWindow(dw) || !IsWindow(lw)) return MODAL_CLOSED;
    caret_to_text(o->list);
    tell_line(o);
    if ((o = open_of(d))) show_preview(o);  // a command may have changed it
    // A loop that ran out of steps is a cancel.
    return r == -1 ? MODAL_CANCEL : r;
}

void listdlg_close(const LISTDLG* d) {
    auto it = std::find_if(g_open.begin(), g_open.end(), [d](const OPENDLG& o) { return o.d == d; });
    if (it == g_open.end()) return;
    HWND dw = it->dialog;
    g_open.erase(it);
    if (IsWindow(dw)) dlg_close(dw);
}

int listdlg_find(uint32_t ident) {
    for (const OPENDLG& o : g_open)
        if (o.d->ident == ident && IsWindow(o.dialog)) return 1;
    return ident && frame_find_by_id(ident) ? 1 : 0;
}
