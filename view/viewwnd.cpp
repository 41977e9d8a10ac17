#include "view/viewwnd.h"

#include <algorithm>
#include <cstdlib>

#include "frame/keytab.h"
#include "edit/searchroads.h"
#include "ui/olpane.h"
#include "view/ovw.h"
#include "draw/htmlview.h"
#include "settings/printset.h"
#include "base/mem.h"
#include "edit/filter.h"
#include "edit/paramode.h"
#include "edit/searchroads.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "frame/indexview.h"
#include "edit/vctx.h"
#include "edit/viewscroll.h"
#include "edit/viewstr.h"
#include "edit/vmenu.h"
#include "edit/yxpane.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "view/imeroads.h"
#include "markup/fnote.h"
#include "markup/styleview.h"
#include "markup/syncolor.h"
#include "markup/textstyle.h"
#include "markup/synset.h"
#include "view/smartroads.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/menu.h"
#include "ui/outline.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/headstyles.h"
#include "view/keymap.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "view/redraw.h"
#include "view/rowsmail.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewmouse.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewtimer.h"
#include "markup/mdroads.h"
#include "frame/longtext.h"
#include "frame/statusbar.h"

namespace {

const uint16_t* class_name() { return reinterpret_cast<const uint16_t*>(u"DIZARO"); }

// The creation value of the view being made: view_create hands it to WM_CREATE.
uint64_t g_create_value = 0;

// Style bits that would make anything but a child window with a native view.
constexpr uint32_t kNotAChild = WND_STYLE_TOPLEVEL | WND_STYLE_SMALLCLIENT | WND_STYLE_LIGHT;

bool hook_message(uint32_t msg) {
    return (msg >= WM_HOOKSETFLAG && msg <= WM_HOOKREMOVE) || (msg >= WM_HOOKDATA && msg <= WM_ALLOCID2) ||
           msg == WM_HOOKPCODE;
}

constexpr uint32_t kDialogFieldStyle = 18087937;


int64_t on_create(HWND w, const CREATESTRUCT* cs) {
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    if (!v) return -1;
    v->hwnd = w;
    w->view = v;
    SetWindowLongPtr(w, 0, reinterpret_cast<int64_t>(v));
    v->unitscale = 1000;
    v->toprow = v->caretdisp = 1;
    v->minheading = 6;
    v->createstyle = cs ? cs->style : 0;
    if (v->createstyle == STATUS_VIEW_STYLE) {
        // A status bar shows the line of the view that has the caret and never takes it.
        v->kind = int32_t(VIEWKIND_STATUSBAR);
        v->nofocus = v->nocaret = 1;
    }
    // A dialog's single-line field draws its text in the field's font: ".pdf" or a typed
    // ".abc" is no dot heading there.
    if (v->createstyle == kDialogFieldStyle) v->noheadstyles = 1;
    outline_view_init(v, v->createstyle);
    v->ctrlid = w->id;
    v->userdata = g_create_value;
    g_create_value = 0;
    // A header field shows the one header line its value names, without the header's name.
    if (v->createstyle == VIEW_STYLE_HEADER_FIELD && v->userdata) {
        v->recfield = uint32_t(v->userdata);
        v->recheadmode = 1;
    }
    // An index view takes its creation options from the creation value.
    if (index_view_is(v)) index_view_init(v, int(v->userdata & 3));
    v->stylechoice = text_new();
    // The window name carries the text; a window made without one shows an empty work text.
    const void* name = cs ? cs->lpszName : nullptr;
    HTEXT t = text_ishandle(name) ? static_cast<HTEXT>(const_cast<void*>(name)) : nullptr;
    bool own = !t;
    if (own) t = text_new();
    v->text = t;
    view_link_text(v);
    if (own) text_free(t);
    view_apply_settings(v, 0);
    if (v->kind == int32_t(VIEWKIND_STATUSBAR)) view_status_markup(v->text);
    return 0;
}

// Everything the record owns goes with it.
// The multi-file search's notices: its start (0, 2, 4), its end (1 done, 3 cancelled), and each
// hit as a text the view frees.
constexpr uint32_t kGrepRunning = 0x200;
int64_t on_grep_event(HVIEW v, int64_t value) {
    switch (value) {
    case 0:
    case 2:
    case 4:
        text_road(search_roads.grep_start, v, uint32_t(value));
        v->searchflags |= kGrepRunning;
        return 0;
    case GREP_END:
    case GREP_END_CANCELLED:
        text_road(search_roads.grep_find_refs, v, int(value == GREP_END_CANCELLED));
        v->searchflags &= ~kGrepRunning;
        return 0;
    default: break;
    }
    // Every hit is added: the frame's bit 0 marks a document frame here, not a paused list.
    // Escape held down stops the search instead.
    HTEXT hit = reinterpret_cast<HTEXT>(value);
    if (!text_road_or(0, search_roads.grep_escape_stop, v)) text_road(search_roads.grep_add_results, v, hit);
    text_free(hit);
    return 0;
}

void on_destroy(HWND w, HVIEW v) {
    // A completion of this view finishes unshown; an open popup for it closes.
    text_road(smart_roads.view_gone, v);
    text_road(search_roads.grep_view_gone, v);
    ovw_release(v);
    statusbar_free(v);
    view_unlink_text(v);
    layout_drop_lines(v, 1);
    font_free_all(v);
    style_view_free(v);
    print_view_free(v);
    view_head_styles_free(v);
    text_road(md_roads.sheet_free, v, 0);
    fnote_settings_free(v);
    syn_reset(v);
    text_free(v->ruleset);
    text_free(v->stylechoice);
    text_free(v->previewset);
    text_free(v->subtext);
    text_free(v->cmpobj);
    text_free(v->sparekids);
    view_bitmap_free(v);
    text_free(v->datarec);
    mem_free(v->nostart);
    mem_free(v->noend);
    mem_free(v->hanging);
    mem_free(v->hexring);
    mem_free(v->listgeom);
    mem_free(v->owntheme);
    free(v->imesaved);
    if (v->rd.fieldbrush) DeleteObject(v->rd.fieldbrush);
    text_free(v->rd.propfield);
    v->rd.propfield = nullptr;
    view_info_free(v);
    view_str_free(v);
    vcmd_filter_free(v);
    vcmd_buttons_free(v);
    id_keystate_free(v->keys);
    win_hooks_free(v->hooks);
    outline_docs_release(v);
    index_view_forget(v);
    // The footnote settings, the overview and the HTML tag list are released here once their
    // modules exist.
    w->view = nullptr;
    SetWindowLongPtr(w, 0, 0);
    mem_free(v);
}

void on_size(HVIEW v, int64_t lparam) {
    // WM_SIZE from the creation carries the window's logical size, the same width the client
    // rectangle gives later (turned by the host in vertical writing); later ones find it there.
    if (v->wrapmode == 2) {
        int32_t w = lparam ? view_edge_wrap_width(v, int32_t(uint32_t(lparam) & 0xFFFF)) : view_wrap_width(v);
        if (w != v->wrapwidth) {
            v->wrapwidth = w;
            view_layout_reset(v);
            view_redraw(v);
        }
    }
    vcmd_edge_bars_layout(v);
    vcmd_buttons_layout(v);
    view_panes_timer(v, 0);
    statusbar_layout(v);
}

int64_t on_char(HWND w, HVIEW v, uint64_t code) {
    caret_to_text(v);
    if (id_keyevent(view_keymap(v), w, WM_CHAR, code, 0)) {
        // A bound key reports the state as on key-down, unless its command closed the view.
        if (vcmd_view_lives(v, w)) vcmd_send_event(v, VEV_STATE_CHANGED, 0);
        return 1;
    }
    // Typed characters go in as their internal-code bytes; control codes and single bytes above
    // ASCII insert nothing.
    char b[3];
    int n = 0;
    if (code >= 32 && code < 128) {
        b[n++] = char(code);
    } else if (code >= 256 && code < 65536) {
        b[n++] = char(code >> 8);
        b[n++] = char(code);
    } else if (code >= 65536 && code < 16777216) {
        b[n++] = char(code >> 16);
        b[n++] = char(code >> 8);
        b[n++] = char(code);
    }
    return n ? vcmd_send_event(v, VIEWOP_INSERT_TYPED, b, n) : 0;
}

int64_t on_paint(HWND w, HVIEW v) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    // A printing view paints into its printer context, never here.
    bool frozen = v->text && (v->text->bulk || v->text->freeze);
    if (dc && !v->printjob && !frozen) {
        layout_fill_near(v);
        if (v->hfont) SelectObject(dc, v->hfont);
        bool whole = ps.fErase || v->rd.printpreview || v->rd.rows >= 2;
        draw_paint(v, whole ? PAINT_ALL : PAINT_RECT, whole ? 0 : reinterpret_cast<intptr_t>(&ps.rcPaint));
    }
    EndPaint(w, &ps);
    return 0;
}

int64_t on_scroll(HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam) {
    // The bar across the lines is the vertical one, or the horizontal one in vertical writing.
    bool across = (msg == WM_VSCROLL) != bool(v->vertical);
    return across ? caret_scrollbar(v, wparam, lparam, 0) : caret_hscroll(v, wparam, lparam);
}

// The focused view owns the system caret; views whose clicks pick whole items show none.
void take_caret(HVIEW v) {
    if (v->nocaret || v->measureonly || view_picks_items(v)) return;
    view_caret_enable(v, 1);
    view_caret_visible(v, !(v->readonly && v->rohidecaret));
}

void give_up_caret(HVIEW v) {
    if (!v->caretvisible) return;
    view_caret_visible(v, 0);
    if (v->sel.flags & SELF_EXTEND) v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 2);
    view_invalidate_line(v, v->caretdisp);  // the caret drawn there goes
}

constexpr uint64_t kRunCmdWithValue = 627245067;
constexpr uint32_t kCmdContextMenu = 5652381;  // CMENU

// The context menu pops up at the pointer (at the caret after a key) and its choice runs as a
// command of the view.
void context_menu(HWND w, HVIEW v) {
    // An outline pane runs its own menu of heading commands; without a document view it has
    // none and takes the ordinary one.
    const uint32_t kind = uint32_t(v->kind);
    if ((kind == OLK_PANE || kind == OLK_LIST_A || kind == OLK_LIST_B) && text_road_or(0, search_roads.outline_command, v, kCmdContextMenu)) return;
    HTEXT m = vcmd_kind_menu(v);
    if (!m) return;
    const uint32_t id = uint32_t(menu_popup(m, w, 0));
    text_free(m);
    if (id && IsWindow(w)) SendMessage(w, WM_DOCOMMAND, id, 0);
}

int64_t own_handling(HWND w, HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam) {
    switch (msg) {
    case WM_PAINT: return on_paint(w, v);
    case WM_SIZE: on_size(v, lparam); return 0;
    case WM_SETFOCUS:
        v->focusmark = 1;
        view_pane_activated(v);
        take_caret(v);
        return 0;
    case WM_KILLFOCUS:
        v->focusmark = 0;
        give_up_caret(v);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        vcmd_update_status(v);
        if (text_road_or(0, ime_roads.key_hook, v, msg, wparam)) return 0;
        if ((v->imemode || v->imestage) && text_road_or(0, ime_roads.kana_key_input, v, msg, wparam)) return 0;
        return vcmd_keydown(v, msg, wparam, lparam);
    case WM_CHAR:
        if ((v->imemode || v->imestage) && text_road_or(0, ime_roads.kana_key_input, v, msg, wparam)) return 0;
        return on_char(w, v, wparam);
    case WM_DOCOMMAND:
        vcmd_update_status(v);
        if (wparam == VI_RANGE_X || wparam == VI_RANGE_Y) return view_pane_take_range(v, uint32_t(wparam));
        if (vcmd_exec_value(v, uint32_t(wparam), lparam)) return 1;
        return vcmd_exec(v, uint32_t(wparam), lparam);
    case WM_VIEWOP:
        if (wparam == WM_VIEWOP_MOVE) return view_pane_move(v);
        return vcmd_viewop(v, uint32_t(wparam), lparam);
    case WM_RUNCMD_VAL:
    case WM_RUNCMD_STR:
        // Command runs from specifications; the one command that takes its value goes on as a
        // command with that value.
        if (msg == WM_RUNCMD_VAL && wparam == kRunCmdWithValue) return SendMessage(w, WM_DOCOMMAND, wparam, lparam);
        return vcmd_viewop(v, VIEWOP_RUN_COMMAND, int64_t(wparam));
    case WM_TIMER: view_timer(v, int32_t(wparam)); return 0;
    case IME_WM_REGISTER:
        return text_road_or<int64_t>(0, ime_roads.register_dialog, v, reinterpret_cast<HTEXT>(wparam),
                                     reinterpret_cast<HTEXT>(lparam));
    case WM_MATCHCOUNT:
    case WM_MATCHCOUNT_FIND: text_road(search_roads.count_show, v, msg, int64_t(wparam), int64_t(lparam)); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: return on_scroll(v, msg, wparam, lparam);
    case WM_GETLAYOUT: return view_get_layout(v, reinterpret_cast<PANELAYOUT*>(lparam));
    case WM_INITMENUTEXT:
    case WM_INITMENUVIEW: vcmd_output_menu(v, reinterpret_cast<HTEXT>(lparam)); return 0;
    case WM_ASYNCNOTIFY:
        if (wparam == SBAR_DLG_EVENT) return statusbar_dialog(reinterpret_cast<HTEXT>(lparam)) ? 2 : 1;
        if (wparam == LONGTEXT_EVENT) return longtext_dialog(reinterpret_cast<HTEXT>(lparam)) ? 2 : 1;
        if (wparam == GREP_EVENT) return on_grep_event(v, lparam);
        if (wparam == OL_RUBY_NOTIFY) return text_road_or(0, search_roads.ruby_notify, v, reinterpret_cast<HTEXT>(lparam));
        if (wparam == GREP_COLLECTED) {
            text_road(search_roads.grep_take_collected, v, reinterpret_cast<HTEXT>(lparam));
            text_free(reinterpret_cast<HTEXT>(lparam));
            return 0;
        }
        if (wparam == QIN_EVENT_DONE) {
            text_road(smart_roads.collected, v, reinterpret_cast<QINREQ*>(lparam));
            return 0;
        }
        if (wparam == IMECMD_TOGGLE) {
            // Undo of a commit takes the reading back; a cancel while converting goes to kana.
            if (lparam == IMECMD_UNDO) return text_road_or(0, ime_roads.reinput_last, v);
            if (lparam == IMECMD_REDO) return text_road_or(0, ime_roads.back_to_reading, v);
            return 0;
        }
        if (wparam != VIEW_CMENU) return DefWindowProc(w, msg, wparam, lparam);
        context_menu(w, v);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_VWHEEL:
    case WM_HWHEEL:
    case WM_DROPPATHS: return view_mouse(v, msg, wparam, lparam);
    default: return DefWindowProc(w, msg, wparam, lparam);
    }
}

}  // namespace

void view_register_class() {
    if (mac_find_class(class_name())) return;
    WNDCLASSW wc{};
    wc.style = 1;
    wc.lpfnWndProc = view_wndproc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = class_name();
    RegisterClass(&wc);
}

void view_status_markup(HTEXT t) {
    if (!t) return;
    if (!t->style) {
        t->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
        if (!t->style) return;
        t->style->flags = 3u << STYLEF_SYNTAX_SHIFT;
        for (HVIEW v = t->view; v; v = view_nextview(v)) view_layout_reset(v);
    }
    for (HVIEW v = t->view; v; v = view_nextview(v))
        if (v->kind == int32_t(VIEWKIND_STATUSBAR)) v->markup = 1;
}

HVIEW view_create(const void* text, HWND parent, uint32_t style, int id, uint64_t value) {
    view_register_class();
    HTEXT t = text_ishandle(text) ? static_cast<HTEXT>(const_cast<void*>(text)) : nullptr;
    bool own = !t;
    if (own) {
        t = text_new();
        if (t && text) text_setstr(t, text);
    }
    if (!t) return nullptr;
    g_create_value = value;
    HWND w = CreateWindowEx(0, class_name(), reinterpret_cast<const uint16_t*>(t), style & ~kNotAChild, 0, 0, 0, 0,
                            parent, uint64_t(uint32_t(id)), nullptr, nullptr);
    g_create_value = 0;
    if (own) text_free(t);  // the view holds the one reference left
    return w ? view_of_window(w) : nullptr;
}

void view_destroy(HVIEW v) {
    if (v && v->hwnd) DestroyWindow(v->hwnd);
}

int view_has_window(HVIEW v) {
    return v && v->hwnd && v->hwnd->view == v && !(v->hwnd->bits2 & WND2_DESTROYED) && v->hwnd->cls &&
                   v->hwnd->cls->lpfnWndProc == view_wndproc
               ? 1
               : 0;
}

int64_t view_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg == WM_CREATE) return on_create(w, reinterpret_cast<const CREATESTRUCT*>(lparam));
    HVIEW v = w->view;
    if (!v) return DefWindowProc(w, msg, wparam, lparam);
    if (hook_message(msg)) {
        if (!v->hooks) v->hooks = win_hooks_new();
        return win_hooks_msg(v->hooks, msg, wparam, lparam);
    }
    // The window's hooks, then the hooks shared by all text views, see every message first; a
    // hook may consume it, but never the teardown.
    int64_t r = 0;
    bool taken = v->hooks && win_hooks_run(v->hooks, w, msg, wparam, lparam, &r);
    if (!taken && w->view == v && uint32_t(v->kind) != VIEW_KIND_NOHOOKS)
        taken = win_hooks_run(win_hooks_process(), w, msg, wparam, lparam, &r);
    if (msg == WM_DESTROY) {
        if (w->view) {
            view_taglist_free(w->view);
            on_destroy(w, w->view);
        }
        return 0;
    }
    // A hook may have destroyed the window.
    if (taken || !(v = w->view)) return r;
    // In paragraph mode the edits go through the paragraph's copy.
    if ((msg == WM_DOCOMMAND || msg == WM_VIEWOP) && para_mode_active(v) && para_view_hook(w, msg, wparam, lparam)) return 1;
    return own_handling(w, v, msg, wparam, lparam);
}

// ---- The text link ----

int view_link_text(HVIEW v) {
    if (!v || !v->text) return 0;
    if (v->textlinked) return 1;
    text_addref(v->text);
    HVIEW* at = &v->text->view;
    while (*at) at = &(*at)->nextview;
    *at = v;
    v->nextview = nullptr;
    v->textlinked = 1;
    if (v->hwnd && !v->notimers) {
        SetTimer(v->hwnd, VIEW_TIMER_TICK, 10);
        SetTimer(v->hwnd, SYN_TIMER, SYN_STEP_BUSY_MS);
        SetTimer(v->hwnd, VT_PREANALYSE, VT_PREANALYSE_MS);  // the idle analysis while the view rests
    }
    return 1;
}

void view_unlink_text(HVIEW v) {
    if (!v || !v->textlinked) return;
    HTEXT t = v->text;
    for (HVIEW* at = &t->view; *at; at = &(*at)->nextview) {
        if (*at == v) {
            *at = v->nextview;
            break;
        }
    }
    v->nextview = nullptr;
    v->textlinked = 0;
    v->viewready = 0;
    if (v->hwnd) {
        KillTimer(v->hwnd, VIEW_TIMER_TICK);
        KillTimer(v->hwnd, SYN_TIMER);
        KillTimer(v->hwnd, VT_PREANALYSE);
    }
    // The rows describe the text that goes.
    layout_drop_lines(v, 1);
    v->text = nullptr;
    text_free(t);
}

void view_attach_text(HVIEW v, HTEXT t) {
    if (!v || !t || t == v->text) return;
    text_addref(t);  // t may be held only through the view's old text
    view_unlink_text(v);
    v->text = t;
    view_link_text(v);
    text_free(t);
    view_apply_settings(v, 0);
    view_redraw(v);
}

// ---- Timers ----

void view_tip_start(HVIEW v, int64_t line, int64_t value) {
    if (!v || !v->hwnd) return;
    if (!line && !value) {
        KillTimer(v->hwnd, VIEW_TIMER_TIP);
        KillTimer(v->hwnd, VIEW_TIMER_TIPSHOW);
        v->tipline = 0;
        v->tipvalue = 0;
        v->hoverwatch = 0;
        return;
    }
    v->hoverwatch = 1;
    v->tipline = int32_t(std::clamp<int64_t>(line, 0, INT32_MAX));
    v->tipvalue = value;
    SetTimer(v->hwnd, VIEW_TIMER_TIP, 300);
}

void view_hover_arm(HVIEW v, int64_t line, int64_t value) { view_tip_start(v, line, value); }

void view_input_timer(HVIEW v, int on) {
    if (!v || !v->hwnd) return;
    v->inputpending = on ? 1 : 0;
    if (on) SetTimer(v->hwnd, VIEW_TIMER_INPUT, 50);
    else KillTimer(v->hwnd, VIEW_TIMER_INPUT);
}

void view_input_timer_start(HVIEW v) {
    if (!v || !v->hwnd) return;
    v->inputpending = 1;
    const int32_t delay = cfg_prefs.inputapp.delayms;
    SetTimer(v->hwnd, VIEW_TIMER_INPUT, delay > 0 ? delay : 500);
}

// ---- Hooks and bound objects ----

int view_set_hook(HVIEW v, WINHOOKPROC proc, void* data) {
    return v && v->hwnd && proc ? win_hook_add(v->hwnd, proc, data) : 0;
}

int64_t view_hook_userdata(HVIEW v, WINHOOKPROC proc) {
    if (!v || !v->hwnd || !proc) return 0;
    return SendMessage(v->hwnd, WM_HOOKDATA, 0, reinterpret_cast<int64_t>(proc));
}

void view_bind_object(HVIEW v, void* object, int64_t value) {
    if (!v) return;
    v->filtermacro = object;
    v->filterdata = value;
    view_layout_reset(v);
    view_redraw(v);
}
