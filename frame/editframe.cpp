#include "frame/editframe.h"

#include <algorithm>
#include <cstdlib>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/vstatus.h"
#include "frame/framestrip.h"
#include "frame/progroads.h"
#include "frame/resume.h"
#include "frame/tabview.h"
#include "frame/framebars.h"
#include "frame/framemenu.h"
#include "frame/framewnd.h"
#include "frame/sidepane.h"
#include "frame/toolbar.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgstate.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

EDITFRAME* editframe_list = nullptr;
EDITFRAME* editframe_last_active = nullptr;

namespace {

// Style of a tab's views; a main view adds kMainStyle.
constexpr uint32_t kViewStyle = 0x1600000 | 0x40000, kMainStyle = 0x2000;
// Caret positions up to this are restored before the first paint; larger ones after it, since
// placing them means laying out that much text first.
constexpr int64_t kRestoreEarly = 100000;

constexpr uint32_t kCmdRelayout = 899069;
constexpr uint32_t kKeyStartupHook = 997999563;
constexpr uint32_t kPluginEditor = 309495726;
constexpr uint32_t kDropTarget = 210508;
constexpr uint32_t kOpReady = 32847788;
constexpr uint32_t kCmdCursor = 627244722;
constexpr uint32_t kModalEnd = 888557;
constexpr int kKindPdf = 9;

// "変更されています。\n保存しますか？"
const char kAskSave[] =
    "\x95\xCF\x8D\x58\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x0A\x95\xDB\x91\xB6\x82\xB5\x82\xDC"
    "\x82\xB7\x82\xA9\x81\x48";

// The one-shot placement: taken by the next frame that is created, and by no later one.
bool g_pending = false;
RECT g_pending_rect{};

void set_style_bits(HWND w, uint32_t bits, bool on) {
    const uint32_t s = uint32_t(GetWindowLong(w, GWL_STYLE));
    SetWindowLong(w, GWL_STYLE, int32_t(on ? s | bits : s & ~bits));
}

void count_up(HVIEW v) {
    if (v->notready1 < 3) v->notready1 = v->notready1 + 1;
    if (v->notready2 < 3) v->notready2 = v->notready2 + 1;
}

void count_down(HVIEW v) {
    if (v->notready1) v->notready1 = v->notready1 - 1;
    if (v->notready2) v->notready2 = v->notready2 - 1;
}

// The window of a frame kind.
HWND create_window(uint32_t kind) {
    switch (kind) {
    case FK_HELP: {
        HWND w = win_frame_for_kind(KIND_TOOL);
        if (w) frame_set(w, KIND_DIALOG, KIND_DOCUMENT);
        return w;
    }
    case FK_BOARD:
    case FK_SECONDARY: {
        HWND w = frame_new(kind == FK_BOARD ? KIND_BOARD : KIND_EDITOR1);
        if (w) set_style_bits(w, 0x20000 | 0x10000, true);
        return w;
    }
    case FK_MODAL: return dlg_new();
    default: {
        HWND w = win_frame_for_kind(0);
        if (FRAMEINFO* fi = win_get_framerec(w))
            if (cfg_prefs.prmnb & 0x2) fi->flags |= FI_NOMENUBAR;
        return w;
    }
    }
}

bool is_pdf(HTEXT t) { return t && t->dockind == kKindPdf; }

// Ends a modal loop run: the code, or the cancel code when the script ran out or the window
// went, so that no caller can loop on a dead dialog.
int64_t run_once(HWND w) {
    const int64_t r = dlg_run_once(w);
    return (r == -1 || !IsWindow(w)) ? -1 : r;
}

// The main view of a modal frame: the descendant with the main view's id.
HWND main_view_of(HWND w) {
    for (HWND c = w ? GetWindow(w, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->ctrlid == ID_MAINVIEW) return c;
        if (HWND v = main_view_of(c)) return v;
    }
    return nullptr;
}

void close_modal(EDITFRAME* f) {
    if (f && f->window && IsWindow(f->window)) dlg_close(f->window);
}

// Escape in the modal viewer's view closes the viewer: the view is an editor's, so the
// dialog's own keys leave Escape to it.
int64_t viewer_escape_hook(HWND, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    if (msg != WM_KEYDOWN || wparam != VK_ESCAPE) return 0;
    dlg_end_modal(static_cast<HWND>(data), DLG_CANCEL);
    return 1;
}

// The modal viewer fits its text once shown: the window grows by what the view lacks to show
// its longest line and its lines (within bounds), so that a short report does not open as a
// sliver, and stays centred on its owner.
void viewer_fit(HWND w, HVIEW v) {
    if (!w || !v || !v->hwnd) return;
    SIZE s{};
    view_fit_content(v, &s, 0);
    const int32_t lh = std::max(1, view_line_height(v)), c = std::max(1, lh / 2);
    const int32_t want_w = std::clamp<int32_t>(int32_t(s.cx) + 4 * c, 40 * c, 120 * c);
    const int32_t want_h = std::clamp<int32_t>(int32_t(s.cy) + 2 * lh, 8 * lh, 30 * lh);
    RECT vr{}, wr{};
    GetClientRect(v->hwnd, &vr);
    GetWindowRect(w, &wr);
    const int32_t dw = std::max<int32_t>(0, want_w - int32_t(vr.right - vr.left));
    const int32_t dh = std::max<int32_t>(0, want_h - int32_t(vr.bottom - vr.top));
    if (!dw && !dh) return;
    RECT rc{wr.left, wr.top, wr.right + dw, wr.bottom + dh};
    frame_center_on_owner(w, &rc);
}

}  // namespace

// ---- The frame list ----

void editframe_link(EDITFRAME* f) {
    if (!f) return;
    f->prev = nullptr;
    f->next = editframe_list;
    if (editframe_list) editframe_list->prev = f;
    editframe_list = f;
}

void editframe_unlink(EDITFRAME* f) {
    if (!f) return;
    bool listed = false;
    for (EDITFRAME* p = editframe_list; p && !listed; p = p->next) listed = p == f;
    if (!listed) return;
    if (f->prev) f->prev->next = f->next;
    else editframe_list = f->next;
    if (f->next) f->next->prev = f->prev;
    f->prev = f->next = nullptr;
}

EDITFRAME* editframe_of(HWND w) {
    if (!w) return nullptr;
    for (EDITFRAME* f = editframe_list; f; f = f->next)
        if (f->window == w) return f;
    return nullptr;
}

void frame_set_pending_placement(const RECT* r) {
    g_pending = r != nullptr;
    g_pending_rect = r ? *r : RECT{};
}

int frame_take_pending_placement(HWND w) {
    if (!g_pending) return 0;
    g_pending = false;
    frame_place(w, &g_pending_rect);
    return 1;
}

void frame_layout_hold(FRAMEINFO* fi, int delta) {
    if (!fi) return;
    int n = (fi->flags2 & FI2_LAYOUT_HOLD) >> 3;
    n = delta > 0 ? (n < 3 ? n + 1 : 3) : (n > 0 ? n - 1 : 0);
    fi->flags2 = uint8_t((fi->flags2 & ~FI2_LAYOUT_HOLD) | (n << 3));
}

TABVIEWDATA* tabview_get_data(HVIEW v) {
    return reinterpret_cast<TABVIEWDATA*>(view_hook_userdata(v, tabview_hook));
}

// ---- Frame creation ----

EDITFRAME* frame_create(uint32_t kind) {
    const bool priv = kind == FK_BOARD_FILE || kind == FK_OWN_WINDOW;
    const bool document = priv || kind == FK_DOCUMENT;
    HTEXT settings = cfg_sys_record();
    if (priv) kind = FK_DOCUMENT;
    const uint32_t stored = kind == FK_BOARD ? FK_SECONDARY : kind;

    HWND w = create_window(kind);
    auto* f = w ? static_cast<EDITFRAME*>(std::calloc(1, sizeof(EDITFRAME))) : nullptr;
    if (!f) {
        // Without a window nothing would ever free the record: no record either.
        if (w) DestroyWindow(w);
        text_free(settings);
        return nullptr;
    }
    f->window = w;
    f->kind = stored;
    f->created_tick = GetTickCount();
    if (document) f->flags |= EF_DOCUMENT;
    if (kind == FK_VIEWER) f->flags |= EF_VIEWER;
    win_hook_add(w, frame_wndproc, f);
    FRAMEINFO* fi = win_get_framerec(w);
    if (fi) fi->flags2 |= FI2_EDITOR;

    if (fi && (cfg_prefs.winf & 0x800)) {
        fi->flags |= FI_BARE;
        f->flags |= EF_BORDERLESS;
        frame_layout_hold(fi, 1);
        frame_menubar_flag(f);
        frame_menu_build(f);
        frame_toolbar_update(f, settings, 0);
        frame_border_style(f, 0);
        frame_layout_hold(fi, -1);
    } else {
        frame_menu_build(f);
        frame_toolbar_update(f, settings, 0);
    }

    if (document) {
        if (fi) fi->flags |= FI_TABBED;
        win_create_child("texttabpane", w, 0x1010000, ID_TABPANE);
        if ((cfg_prefs.prtit & 0x2) && !priv) set_style_bits(w, 0x800000, false);
    }
    if (!cfg_prefs.prstb2) frame_status_strip(w);

    // A dialog frame is placed when it is shown, as every dialog is.
    if (fi && kind != FK_MODAL) {
        if (settings && rec_getint(settings, kKeyStartupHook)) frame_startup_hook(w);
        if (frame_take_pending_placement(w)) {
            f->flags |= EF_PLACED_ONCE;
        } else if ((cfg_prefs.winf & 0x1) && !(f->flags & EF_VIEWER) && !GetWindow(w, GW_OWNER)) {
            frame_place_default_size(w, 0);
        } else if (!frame_kind_placement(f, 0)) {
            frame_place_default_size(w, 0);
        }
        if (cfg_get_state(FRAME_PROP_SINGLE) || priv) {
            frame_set(w, FRAME_PROP_SINGLE, 1);
            frame_place_default_size(w, 0);
        }
    }
    frame_rect_save(f, f->placement);

    text_free(settings);
    editframe_link(f);
    return f;
}

// ---- Tab views ----

HVIEW frame_new_view(HTEXT text, HWND pane, EDITFRAME* frame, int second) {
    if (!text || !pane) return nullptr;
    const bool viewer = frame && (frame->flags & EF_VIEWER);
    text->inview = 1;
    if (viewer) text->viewertext = 1;
    if (FRAMEINFO* pr = win_get_panerec(pane)) pr->pane_kind = KIND_DOCUMENT;

    HVIEW v = view_create(text, pane, kViewStyle | (second ? 0 : kMainStyle), second ? ID_SECONDVIEW : ID_MAINVIEW, 0);
    if (!v) return nullptr;
    auto* d = static_cast<TABVIEWDATA*>(std::calloc(1, sizeof(TABVIEWDATA)));
    if (d) d->frame = frame;
    text->inframe = 1;
    v->viewerbit = viewer ? 1 : 0;
    v->paneview = 1;  // a tab's view reports its caret to the frame's status bar
    v->smartbars = 1;  // its view style may give it smart status bars
    if (!second) {
        view_lock_redraw(v, VLR_BEGIN);
        count_up(v);
    }
    if (d && !view_set_hook(v, tabview_hook, d)) std::free(d);

    const uint32_t kind = frame ? frame->kind : 0;
    if (((cfg_prefs.roopen & 0x1) && !text->editmode && (kind == FK_SINGLE || kind == FK_DOCUMENT)) ||
        text->lockedfile)
        view_set_info(v, VI_READ, 1);
    mac_set_window_option(v->hwnd, kDropTarget, 0);
    return v;
}

void frame_view_opened(HVIEW v) {
    if (!v) return;
    v->openedmark = 1;
    // The preference load sets the reference resolution on its first run: the start-up settings
    // have been applied once it is set.
    if (cfg_prefs.dpi && prog_roads.plugin_event) prog_roads.plugin_event(v->hwnd, kPluginEditor);
}

void frame_view_ready(HVIEW v, EDITFRAME* frame) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t pos = text_getcur(t);
    TABVIEWDATA* d = tabview_get_data(v);
    const bool pdf = is_pdf(t);
    // The outline pane beside the view is frozen with it; its window is kept so that the end
    // of the freeze does not touch a pane that went away meanwhile.
    HVIEW pane = outline_find_pane(v);
    if (pane == v) pane = nullptr;
    HWND panewnd = pane ? pane->hwnd : nullptr;
    if (pdf) {
        view_lock_redraw(v, VLR_BEGIN);
        view_lock_redraw(pane, VLR_BEGIN);
    }

    if (t->dockind == 14 || t->dockind == 21) v->kindflag = 1;
    count_down(v);
    if (frame && (frame->kind == FK_HELP || (frame->flags & EF_VIEWER))) {
        for (HVIEW w : {v, pane}) {
            if (!w) continue;
            w->dispmode = 2;
            w->viewerdisp = 1;
        }
    }
    view_apply_settings(v, 0);
    if (frame && !(frame->flags & EF_SIZED_TO_TEXT)) {
        const bool takes_tabs = (frame->flags & EF_DOCUMENT) && !frame_get(frame->window, FRAME_PROP_SINGLE);
        if (!takes_tabs) frame_fit_to_view(frame);
    }

    const int32_t row = d ? d->restore_row : 0;
    vcmd_begin(v);
    if (pos >= 0 && pos <= kRestoreEarly) {
        caret_set_textpos(v, pos);
        if (row) caret_set_row(v, row - 1);
        pos = -1;
    } else {
        text_rewind(t);
        caret_from_text(v, 0);
    }
    view_check_readonly_file(v);
    vcmd_end(v, 0);

    if (frame && !(frame->flags & EF_FIRST_VIEW_DONE)) {
        frame->flags |= EF_FIRST_VIEW_DONE;
        SendMessage(frame->window, WM_FRAMECMD, kCmdRelayout, 0);
    }
    // The main view was frozen when it was made.
    if (v->createstyle & kMainStyle) view_lock_redraw(v, VLR_END);
    if (pos >= 0) {
        vcmd_begin(v);
        caret_set_textpos(v, pos);
        if (row) caret_set_row(v, row - 1);
        vcmd_end(v, 0);
    }

    if (d) d->restore_row = 0;
    SetFocus(v->hwnd);
    outline_focus_headlist(v);
    PostMessage(v->hwnd, WM_VIEWOP, kOpReady, 0);
    if (pdf) {
        view_lock_redraw(v, VLR_END);
        if (panewnd && IsWindow(panewnd) && view_of_window(panewnd) == pane) view_lock_redraw(pane, VLR_END);
    }
    vcmd_update_status(v);
}

void view_check_readonly_file(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->hasfile || !t->filename) return;
    FINDDATA fd{};
    if (!file_stat(t->filename, &fd)) return;
    // The read-only attribute of this platform: the owner may not write the file.
    t->rdonlyfile = (fd.mode & 0200) ? 0 : 1;
    if (t->rdonlyfile || t->lockedfile) view_set_info(v, VI_READ, 1);
}

// ---- Modal viewer and editor ----

void frame_show_modal(HTEXT text) {
    if (!text) return;
    const uint64_t modified = text->modified;
    text->modified = 0;
    frame_show_modal_run(text, 0);
    text->modified = modified;
}

void frame_show_modal_run(HTEXT text, int flags) {
    if (!text) return;
    EDITFRAME* f = frame_create(FK_MODAL);
    if (!f) return;
    HWND pane = dlg_new_pane(f->window);
    HVIEW v = pane ? frame_new_view(text, pane, f, 0) : nullptr;
    if (v) {
        if (flags & 1) SendMessage(v->hwnd, WM_DOCOMMAND, 491305219, 0);
        PostMessage(v->hwnd, WM_DOCOMMAND, kCmdCursor, text_getcur(text));
        frame_view_opened(v);
        frame_view_ready(v, f);
        if (flags & 2) view_set_info(v, VI_READ, 1);
        if (text->kind) SendMessage(v->hwnd, WM_DOCOMMAND, 1211348640, 0);
        view_set_hook(v, viewer_escape_hook, f->window);
        dlg_show(f->window);
        viewer_fit(f->window, v);
        for (;;) {
            const int64_t r = run_once(f->window);
            if (r == -1 || r == DLG_OK || r == DLG_CANCEL) break;
        }
    }
    close_modal(f);
}

int frame_edit_modal(HTEXT text, HTEXT sizes) {
    if (!text) return 0;
    EDITFRAME* f = frame_create(FK_MODAL);
    if (!f) return 0;
    HWND w = f->window;
    HWND pane = dlg_new_pane(w);
    HVIEW v = pane ? frame_new_view(text, pane, f, 0) : nullptr;
    if (!v) {
        close_modal(f);
        return 0;
    }
    f->flags |= EF_MODAL_EDITOR;
    win_hook_add(w, frame_modal_hook, f);
    if (sizes) {
        if (const int32_t cols = rec_getint(sizes, 15684)) view_set_info(v, 171120, int64_t(cols) * v->halfwidth);
        if (const int32_t rows = rec_getint(sizes, 15685)) view_set_info(v, 172416, int64_t(rows) * v->lineheight);
    }
    dlg_show(w);
    frame_view_ready(v, f);
    int result = 0;
    for (bool done = false; !done;) {
        const int64_t r = run_once(w);
        switch (r) {
        case -1: done = true; break;  // the dialog is gone or the loop ran out: cancelled
        case DLG_OK: SendMessage(v->hwnd, WM_DOCOMMAND, 438, 0); break;
        case 11073481:
        case 1406497523: frame_bars_cmd(w, uint32_t(r), 0); break;
        case kModalEnd: result = 1, done = true; break;
        case DLG_CANCEL:
            if (!text->modified) {
                done = true;
                break;
            }
            switch (msgbox_yesno("%s", kAskSave)) {
            case 6: result = 1, done = true; break;
            case 7: done = true; break;
            default: break;  // cancel: back to editing
            }
            break;
        default: break;
        }
    }
    close_modal(f);
    return result;
}

int64_t frame_modal_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* f = static_cast<EDITFRAME*>(data);
    switch (msg) {
    case WM_INITMENUTEXT:
        if (text_ishandle(reinterpret_cast<void*>(lparam))) menu_enable(reinterpret_cast<HTEXT>(lparam), 32847863, 0);
        return 0;
    case WM_DOCOMMAND:
        if (wparam == kModalEnd || wparam == 1151569992) {
            dlg_end_modal(w, kModalEnd);
            return 1;
        }
        if (wparam == 1151569927) {
            if (HWND vw = main_view_of(f && f->window ? f->window : nullptr))
                SendMessage(vw, WM_DOCOMMAND, 1151570607, 0);
            return 1;
        }
        return 0;
    default: return 0;
    }
}
