#include "ui/tobjwin.h"

#include <cstdlib>

#include "frame/frame.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

// The object's data (procdata). `window` becomes null when the window goes first.
struct WINOBJ {
    uint32_t kind;  // tool objects: the packed kind id, 0 when opened through the frame layer
    HWND window;
    HWND pane;
};

WINOBJ* data_of(HTEXT t) { return t ? static_cast<WINOBJ*>(t->procdata) : nullptr; }

// The answers both procedures give for the pane and the window.
bool winprop(uint32_t msg, uint32_t id, const WINOBJ* d, intptr_t* result) {
    if (id != TOBJW_PANE && id != TOBJW_WINDOW) return false;
    switch (msg) {
    case TM_GETINT:
    case TM_GETPTR:
        *result = reinterpret_cast<intptr_t>(id == TOBJW_PANE ? d->pane : d->window);
        return true;
    case TM_SETINT:
    case TM_SETPTR:
        *result = 0;
        return true;
    default: return false;
    }
}

// TM_DESTROY of both kinds: the hook goes first, so that destroying the window does not
// report back to an object that is going away.
void destroy(HTEXT t, WINHOOKPROC hook) {
    WINOBJ* d = data_of(t);
    if (!d) return;
    if (d->window) {
        win_hook_remove(d->window, hook, t);
        if (IsWindow(d->window)) DestroyWindow(d->window);
    }
    free(d);
    t->procdata = nullptr;
}

// ---- Dialog objects ----

int64_t dialog_hook(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg == WM_DESTROY)
        if (WINOBJ* d = data_of(static_cast<HTEXT>(data))) d->window = nullptr;
    return 0;
}

intptr_t dialog_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    WINOBJ* d = data_of(t);
    if (!d) return tobj_defproc(t, msg, wparam, lparam);
    intptr_t r = 0;
    if (winprop(msg, uint32_t(wparam), d, &r)) return r;
    switch (msg) {
    case TM_COMMAND:
        switch (uint32_t(wparam)) {
        case TOBJW_RUN: return dlg_run(d->window);
        case TOBJW_MODAL: return intptr_t(mac_run_modal(d->window));
        case TOBJW_SHOW: dlg_show(d->window); return 1;
        case TOBJW_PLACE: frame_show(d->window, 1); return 1;
        default: break;
        }
        break;
    case TM_DESTROY: destroy(t, dialog_hook); return 1;
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

// ---- Tool-window objects ----

int64_t tool_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HTEXT t = static_cast<HTEXT>(data);
    WINOBJ* d = data_of(t);
    if (!d) return 0;
    switch (msg) {
    case WM_DESTROY:
        // The window takes the object with it: the creator handed its reference over.
        d->window = nullptr;
        text_free(t);
        return 0;
    case WM_CLOSE:
        if (dlg_get_panerec(w)) frame_placement(w, 1);
        return 0;
    case WM_GETVAL:
        if (wparam == TOBJW_ISKIND) return uint32_t(lparam) == d->kind ? 2 : 0;
        if (wparam == TOBJW_KIND) return d->kind;
        return 0;
    default: return 0;
    }
}

HWND tab_pane(const WINOBJ* d) { return d->window ? GetDlgItem(d->window, TOBJW_TABPANE) : nullptr; }

int count_tabs(HWND pane) {
    int n = 0;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c->id >= 40000 && c->id <= 49999) n++;
    return n;
}

// TM_SETRAW 613533: the dialog keeps a reference of its own to the text it is given.
intptr_t set_part_text(HWND w, uint32_t part, const void* value) {
    HTEXT ref = text_ishandle(value) ? text_addref(static_cast<HTEXT>(const_cast<void*>(value))) : text_newstr(value);
    if (!ref) return 0;
    int r = dlg_set(w, part, reinterpret_cast<intptr_t>(ref));
    if (!r) text_free(ref);
    return r;
}

intptr_t tool_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    WINOBJ* d = data_of(t);
    if (!d) return tobj_defproc(t, msg, wparam, lparam);
    const uint32_t id = uint32_t(wparam);
    intptr_t r = 0;
    if (winprop(msg, id, d, &r)) return r;
    switch (msg) {
    case TM_COMMAND:
        switch (id) {
        case TOBJW_SHOW: return dlg_show(d->window);
        case TOBJW_RELAYOUT: frame_cmd(d->window, TOBJW_RELAYOUT, 0); return 1;
        case TOBJW_FRONT: SetForegroundWindow(d->window); return 1;
        case TOBJW_NEWTAB: return tab_pane(d) ? reinterpret_cast<intptr_t>(tab_new(d->window)) : 0;
        case TOBJW_SHOWTAB: {
            HWND pane = tab_pane(d);
            if (!pane) return 0;
            HTEXT other = reinterpret_cast<HTEXT>(lparam);
            HWND ow = other && text_ishandle(other) && other->view ? other->view->hwnd : nullptr;
            return intptr_t(SendMessage(pane, WM_DOCOMMAND, TOBJW_FRONT, ow ? GetWindowLong(ow, GWL_ID) : 0));
        }
        default: break;
        }
        break;
    case TM_GETINT:
        if (id == TOBJW_TABCOUNT) {
            HWND pane = tab_pane(d);
            return pane ? count_tabs(pane) : 0;
        }
        if (id == TOBJW_TABANSWER) {
            HWND pane = tab_pane(d);
            return pane ? intptr_t(SendMessage(pane, WM_DOCOMMAND, 432615724, 0)) : 0;
        }
        break;
    case TM_GETTEXT:
        if (id == 613533 || id == 22087200 || id == 157163882) return reinterpret_cast<intptr_t>(dlg_get_text(d->window, id));
        break;
    case TM_SETRAW:
        if (id == 613533) return set_part_text(d->window, id, reinterpret_cast<const void*>(lparam));
        if (id == 22087200) return 0;
        if (id == 157163882) {
            int set = dlg_set(d->window, id, lparam);
            frame_cmd(d->window, TOBJW_RELAYOUT, 0);
            return set;
        }
        break;
    case TM_DESTROY: destroy(t, tool_hook); return 1;
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

HTEXT new_object(TEXTPROC proc, uint32_t kind) {
    HTEXT t = text_new();
    auto* d = static_cast<WINOBJ*>(calloc(1, sizeof(WINOBJ)));
    if (!t || !d) {
        free(d);
        text_free(t);
        return nullptr;
    }
    d->kind = kind;
    t->procdata = d;
    tobj_setproc(t, proc);
    return t;
}

}  // namespace

HTEXT tobj_newdialog(const void* title) {
    HWND w = dlg_new();
    if (!w) return nullptr;
    HTEXT t = new_object(dialog_proc, 0);
    if (!t) {
        DestroyWindow(w);
        return nullptr;
    }
    WINOBJ* d = data_of(t);
    d->window = w;
    dlg_set(w, 34038581, reinterpret_cast<intptr_t>(title));
    d->pane = dlg_new_pane(w);
    win_hook_add(w, dialog_hook, t);
    return t;
}

HTEXT tobj_newtoolwin(uint32_t kind, int flags) {
    HTEXT t = new_object(tool_proc, (flags & TOBJW_OPENER) ? 0 : kind);
    if (!t) return nullptr;
    WINOBJ* d = data_of(t);
    HWND w = nullptr;
    if (!dlg_any_open() && !(flags & TOBJW_INTAB)) {
        if (flags & TOBJW_OPENER) w = frame_open_tool(kind);
        else if (!frame_has_placement(kind)) w = frame_tool_in_main(0);
    }
    if (!w) {
        w = win_frame_for_kind(kind);
        if (w) frame_placement(w, 0);
    }
    if (!w) {
        text_free(t);
        return nullptr;
    }
    d->window = w;
    d->pane = (flags & TOBJW_INTAB) ? tab_new(w) : dlg_new_pane(w);
    view_create(nullptr, w, 32772, 30009, 0);
    win_hook_add(w, tool_hook, t);
    frame_placement(w, 0);
    return t;
}

HTEXT tobj_newtool(uint32_t kind) { return tobj_newtoolwin(kind, 0); }

HTEXT tobj_newtooltab(uint32_t kind) { return tobj_newtoolwin(kind, TOBJW_INTAB); }

HTEXT tobj_newtoolopen(uint32_t kind) { return tobj_newtoolwin(kind, TOBJW_OPENER); }

intptr_t tobj_addhook(HTEXT obj, uint64_t fn) {
    HWND w = reinterpret_cast<HWND>(tobj_getint(obj, TOBJW_WINDOW));
    if (!w) return 0;
    return intptr_t(SendMessage(w, WM_HOOKPCODEFRONT, reinterpret_cast<uint64_t>(obj), int64_t(fn)));
}
