#include "text/tobj.h"

#include <algorithm>
#include <string>

#include "base/codeconv.h"
#include "base/codedetect.h"
#include "base/recfield.h"
#include "frame/frame.h"
#include "frame/framemenu.h"
#include "frame/keytab.h"
#include "host/shell.h"
#include "macro/mpexec.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobjprop.h"
#include "text/tobjprot.h"
#include "markup/synlink.h"
#include "markup/textstyle.h"
#include "pdf/pdf.h"
#include "view/displine.h"
#include "text/undo.h"
#include "view/view.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "search/heading.h"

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
    return !t->objkind && t->view && (t->view->kind == 613533 || t->view->kind == 22087196);
}

// Replaces the content by the other text's, as one edit.
void replace_content(HTEXT t, HTEXT by) {
    undo_group(t, 0);
    text_clear(t);
    text_instext(t, by);
    undo_group(t, 1);
}

int repair_line_ends(HTEXT t) {
    uint32_t eol = text_detect_eol(t);
    if (eol == 0 || eol == 163734) return 1;
    HTEXT copy = frame_conv_newlines(t, eol);
    if (!copy) return 1;
    tobj_propsetint(t, TP_NEWLINE, eol);
    replace_content(t, copy);
    text_free(copy);
    return 1;
}

intptr_t command(HTEXT t, uint32_t cmd, intptr_t arg) {
    switch (cmd) {
    case TC_PDF:
        t->lfmode = 1;
        if (text_len(t) > 0) return pdf_attach(t, 0);
        pdf_new_skeleton(t, nullptr);
        t->modified = 0;
        return 1;
    case TC_RETYPE: style_assign(t, nullptr, nullptr); return 1;
    case TC_UUID:
        if (HTEXT u = mac_uuid()) {
            replace_content(t, u);
            text_free(u);
        }
        return 1;
    case TC_PASSWORD: return tobj_setpassword(t);
    case TC_LINETABCLEAR: text_linetabclear(t); return 1;
    case TC_EOLREPAIR: return repair_line_ends(t);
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
    case TC_RECENTMENU: frame_menu_sections(nullptr, t, TC_RECENTMENU, nullptr); return 1;
    case TC_RESTYLE: return style_reapply(t);
    case TC_UNDOSTART: undo_start(t); return 1;
    case TC_BKSAVE: bk_on_save(t); return 1;
    case TC_UNDOFREE: undo_free(t); return 1;
    case TC_TAGJUMP: tagjump_cursor(t); return 1;
    case TC_REDRAWLINE:
        if (t->view) {
            int64_t line = view_line_of_pos(t->view, text_getcur(t));
            // Only a repaint: the selection's own sel_invalidate would mark the line.
            if (line > 0) view_invalidate_lines(t->view, line, line);
        }
        return 1;
    default: return 0;
    }
}

std::string bytes_at(HTEXT t, int64_t log, int64_t n) {
    std::string s;
    for (int64_t i = 0; i < n; i++) s += t->buf[text_physpos(t, log + i)];
    return s;
}

intptr_t query(HTEXT t, uint32_t q, intptr_t arg) {
    HTEXT rec = reinterpret_cast<HTEXT>(arg);
    switch (q) {
    case TQ_HEADING: {
        int64_t line = text_bol(t, text_getcur(t));
        HEADRANGE r{};
        int level = outline_heading_level(t, text_physpos(t, line), &r);
        if (level <= 0 || !rec) return 0;
        const int64_t len = text_len(t);
        const int64_t start = std::min<int64_t>(line + int64_t(std::min<uint64_t>(r.start, uint64_t(len))), len);
        const int64_t n = std::min<int64_t>(int64_t(std::min<uint64_t>(r.len, uint64_t(len))), len - start);
        rec_settext(rec, 379768, bytes_at(t, start, n).c_str());
        rec_setint(rec, 20417376, level);
        rec_setint(rec, 15746, int32_t(n));
        rec_setint(rec, 525388, r.kind);
        rec_setint(rec, 206803, (r.flags >> 1) & 1);
        rec_setint(rec, 917375096, int32_t(start - line));
        return 1;
    }
    case TQ_LINK: {
        int64_t len = 0;
        uint32_t kind = 0;
        const char* p = syn_find_link(t, text_curphys(t), &len, &kind, 0);
        if (!p || !rec) return 0;
        rec_settext(rec, 27876, std::string(p, size_t(len)).c_str());
        rec_setint(rec, 525388, kind);
        rec_setint(rec, 1458, int32_t(text_ptrlog(t, p)));
        rec_setint(rec, 15746, int32_t(len));
        return 1;
    }
    case TQ_KEYLIST: id_keylist_annotate(rec, t, 0); return 0;
    default: return 0;
    }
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
        return vm_call_native(reinterpret_cast<uintptr_t>(t->proc), 4, args + 3);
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
        if (id == TOBJ_WINDOW) return t->view ? reinterpret_cast<intptr_t>(t->view->hwnd) : 0;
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
    if (in_menu_view(t)) return menu_check(t, id, value != 0);
    return int(route(t, TM_SETINT, id, value));
}

intptr_t tobj_getint(HTEXT t, uint32_t id) {
    if (!t) return 0;
    if (builtin(id)) return tobj_propgetint(t, id);
    if (in_menu_view(t)) return menu_checked(t, id);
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
