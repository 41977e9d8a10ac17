#include "text/tobj.h"

#include <algorithm>
#include <string>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/recfield.h"
#include "base/trace.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobjprop.h"
#include "text/tobjprot.h"
#include "text/undo.h"

namespace {

bool builtin(uint32_t id) { return id >= TP_FIRST; }

// Ordinary ids of object texts go to the object's procedure; everything else, and every
// id of a plain text, to the default procedure.
intptr_t route(HTEXT t, uint32_t msg, uint32_t id, intptr_t lparam) {
    if (t->objkind && !builtin(id)) return tobj_send(t, msg, id, lparam);
    return tobj_defproc(t, msg, id, lparam);
}

// A plain text shown in a menu view: its int properties are the items' check marks.
bool in_menu_view(HTEXT t) {
    if (t->objkind || !t->view) return false;
    const uint32_t kind = text_road_or(0u, text_roads.view_kind, t->view);
    return kind == 613533 || kind == 22087196;
}

intptr_t command(HTEXT t, uint32_t cmd, intptr_t arg) {
    switch (cmd) {
    case TC_PASSWORD: return tobj_setpassword(t);
    case TC_LINETABCLEAR: text_linetabclear(t); return 1;
    case TC_DECODE: {
        uint32_t code = code_detect(t);
        code_textdecode(t, code);
        tobj_propsetint(t, TP_CODE, code);
        return 1;
    }
    case TC_BKSTART: bk_start(t); return 1;
    case TC_TRACE:
        // The heading patterns come with text types; until then none is present.
        win_trace("%d %d \n", int(t->dockind), int(t->headpatok));
        return 0;
    case TC_UNDOSTART: undo_start(t); return 1;
    case TC_BKSAVE: bk_on_save(t); return 1;
    case TC_UNDOFREE: undo_free(t); return 1;
    default: return text_road_or<intptr_t>(0, text_roads.object_command, t, cmd, arg);
    }
}

intptr_t query(HTEXT t, uint32_t q, intptr_t arg) {
    if (q == TQ_KEYLIST) {
        text_road(text_roads.keylist_annotate, reinterpret_cast<HTEXT>(arg), t, 0);
        return 0;
    }
    return text_road_or<intptr_t>(0, text_roads.object_query, t, q, arg);
}

}  // namespace

int tobj_setproc(HTEXT t, TEXTPROC proc) {
    if (!t) return 0;
    t->proc = proc;
    t->objkind = proc ? 1 : 0;
    return 1;
}

int tobj_setmacroproc(HTEXT t, uint64_t fn) {
    if (!t) return 0;
    // A macro function reference is kept in the procedure field; only tobj_send reads it.
    t->proc = reinterpret_cast<TEXTPROC>(static_cast<uintptr_t>(fn));
    t->objkind = fn ? 2 : 0;
    return 1;
}

intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (!t) return 0;
    if (t->objkind == 2) {
        // The machine reads its arguments downwards from the first.
        intptr_t args[4] = {lparam, intptr_t(wparam), intptr_t(msg), reinterpret_cast<intptr_t>(t)};
        return text_road_or<intptr_t>(0, text_roads.call_macro, uint64_t(reinterpret_cast<uintptr_t>(t->proc)), 4, static_cast<const intptr_t*>(args + 3));
    }
    if (t->objkind == 1 && t->proc) return t->proc(t, msg, wparam, lparam);
    return tobj_defproc(t, msg, wparam, lparam);
}

intptr_t tobj_defproc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (!t) return 0;
    const uint32_t id = uint32_t(wparam);
    const void* arg = reinterpret_cast<const void*>(lparam);
    switch (msg) {
    case TM_COMMAND: return command(t, id, lparam);
    case TM_LOAD: return text_loadcore(t, arg, uint32_t(wparam));
    case TM_SAVE: return text_savecore(t);
    case TM_SAVEAS: return text_savecheck(t, arg);
    case TM_GETPTR: return reinterpret_cast<intptr_t>(rec_getptr(t, id));
    case TM_SETPTR: return rec_setptr(t, id, arg);
    case TM_GETSTR: return reinterpret_cast<intptr_t>(rec_gettext(t, id));
    case TM_SETSTR: return rec_settext(t, id, arg);
    case TM_SETINT: return rec_setint(t, id, int32_t(lparam));
    case TM_SETRAW: return rec_setraw(t, id, arg);
    case TM_GETINT:
        if (id == TOBJ_WINDOW) return t->view ? reinterpret_cast<intptr_t>(text_road_or<HWND>(nullptr, text_roads.view_window, t->view)) : 0;
        return rec_getint(t, id);
    case TM_GETTEXT:
        if (!builtin(id)) return reinterpret_cast<intptr_t>(rec_gethtext(t, id));
        if (HTEXT r = tobj_props(t)) return reinterpret_cast<intptr_t>(rec_gethtext(r, id - TP_KEYBASE));
        return 0;
    case TM_SETTEXT: {
        HTEXT v = reinterpret_cast<HTEXT>(lparam);
        if (!builtin(id)) return rec_sethtext(t, id, v);
        HTEXT r = tobj_props(t);
        return r ? rec_sethtext(r, id - TP_KEYBASE, v) : 0;
    }
    case TM_QUERY: return query(t, id, lparam);
    default: return 0;
    }
}

// ---- Property wrappers ----

int tobj_setint(HTEXT t, uint32_t id, intptr_t value) {
    if (!t) return 0;
    if (builtin(id)) return tobj_propsetint(t, id, value);
    if (in_menu_view(t)) return text_road_or(0, text_roads.menu_check, t, id, int(value != 0));
    return int(route(t, TM_SETINT, id, value));
}

intptr_t tobj_getint(HTEXT t, uint32_t id) {
    if (!t) return 0;
    if (builtin(id)) return tobj_propgetint(t, id);
    if (in_menu_view(t)) return text_road_or<intptr_t>(0, text_roads.menu_checked, t, id);
    return route(t, TM_GETINT, id, 0);
}

int tobj_setstr(HTEXT t, uint32_t id, const void* str) {
    if (!t) return 0;
    if (builtin(id)) return tobj_propsetstr(t, id, str);
    return int(route(t, TM_SETSTR, id, reinterpret_cast<intptr_t>(str)));
}

const char* tobj_getstr(HTEXT t, uint32_t id) {
    if (!t) return nullptr;
    if (builtin(id)) return tobj_propgetstr(t, id);
    return reinterpret_cast<const char*>(route(t, TM_GETSTR, id, 0));
}

int tobj_settext(HTEXT t, uint32_t id, HTEXT value) {
    if (!t) return 0;
    return int(route(t, TM_SETTEXT, id, reinterpret_cast<intptr_t>(value)));
}

HTEXT tobj_gettext(HTEXT t, uint32_t id) {
    if (!t) return nullptr;
    return reinterpret_cast<HTEXT>(route(t, TM_GETTEXT, id, 0));
}

int tobj_setraw(HTEXT t, uint32_t id, const char* str) {
    if (!t || builtin(id)) return 0;
    return int(route(t, TM_SETRAW, id, reinterpret_cast<intptr_t>(str)));
}

int tobj_setptr(HTEXT t, uint32_t id, const void* p) {
    if (!t) return 0;
    if (builtin(id)) {
        HTEXT r = tobj_props(t);
        return r ? rec_setptr(r, id - TP_KEYBASE, p) : 0;
    }
    return int(route(t, TM_SETPTR, id, reinterpret_cast<intptr_t>(p)));
}

void* tobj_getptr(HTEXT t, uint32_t id) {
    if (!t) return nullptr;
    if (builtin(id)) {
        HTEXT r = tobj_props(t);
        return r ? rec_getptr(r, id - TP_KEYBASE) : nullptr;
    }
    return reinterpret_cast<void*>(route(t, TM_GETPTR, id, 0));
}

// ---- Commands and queries ----

intptr_t tobj_command(HTEXT t, uint32_t cmd) { return tobj_commandarg(t, cmd, 0); }

intptr_t tobj_commandarg(HTEXT t, uint32_t cmd, intptr_t arg) { return t ? route(t, TM_COMMAND, cmd, arg) : 0; }

intptr_t tobj_query(HTEXT t, uint32_t q, intptr_t arg) { return t ? route(t, TM_QUERY, q, arg) : 0; }
