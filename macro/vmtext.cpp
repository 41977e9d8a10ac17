#include "macro/vmtext.h"

#include "text/rec.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "frame/keytab.h"
#include "macro/mpexec.h"
#include "edit/sel.h"
#include "edit/vcmddo.h"
#include "edit/viewstr.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewnotify.h"

namespace {
HTEXT T(uint64_t x) { return reinterpret_cast<HTEXT>(uintptr_t(x)); }
HVIEW V(uint64_t x) { return reinterpret_cast<HVIEW>(uintptr_t(x)); }
HWND W(uint64_t x) { return reinterpret_cast<HWND>(uintptr_t(x)); }
const void* P(uint64_t x) { return reinterpret_cast<const void*>(uintptr_t(x)); }
int64_t I(const void* p) { return int64_t(uintptr_t(p)); }
int64_t S32(int64_t r) { return int32_t(r); }

// The view's key-map text, rewound; null while the view has no key state.
HTEXT keymap_text(HVIEW v) {
    HTEXT t = v->keys ? v->keys->table : nullptr;
    if (t) text_rewind(t);
    return t;
}

// A view walk visits the lines whose position a display line starts: a wrapped line's
// continuation rows are not lines. The layout is extended only when the view itself would.
bool line_shown(HVIEW v, int64_t pos) {
    int64_t n = view_line_of_pos(v, pos);
    const DISPLINE* r = n > 0 ? view_line(v, n, !v->freeze) : nullptr;
    return r && (r->flags & DLF_HEAD);
}
}  // namespace

// ---------------- property instructions ----------------

int64_t vm_text_get(uint64_t obj, uint32_t kind, uint32_t id) {
    HTEXT t = T(obj);
    if (!t) return 0;
    switch (kind) {
    case VMK_VIEW: return I(t->view);
    case VMK_PTR: return id == VMK_PTR ? int64_t(tobj_getint(t, VMK_PTR)) : I(tobj_getptr(t, id));
    case VMK_INT: return int64_t(tobj_getint(t, id));
    case VMK_STR: return I(tobj_getstr(t, id));
    case VMK_TEXT: return I(tobj_gettext(t, id));
    default: return 0;
    }
}

int64_t vm_text_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v) {
    HTEXT t = T(obj);
    switch (kind) {
    case VMK_PTR: return id == VMK_PTR ? tobj_setint(t, VMK_PTR, intptr_t(v)) : S32(tobj_setptr(t, id, P(v)));
    case VMK_INT: return tobj_setint(t, id, intptr_t(v));
    case VMK_STR: return S32(tobj_setstr(t, id, P(v)));
    case VMK_RAW: return S32(tobj_setraw(t, id, static_cast<const char*>(P(v))));
    case VMK_TEXT: return S32(tobj_settext(t, id, T(v)));
    default: return 0;
    }
}

int64_t vm_text_call(uint64_t obj, uint32_t id, uint64_t arg, uint32_t kind) {
    if (kind == VMK_TEXT) return int64_t(tobj_query(T(obj), id, intptr_t(arg)));
    return int64_t(tobj_commandarg(T(obj), id, intptr_t(arg)));
}

int64_t vm_view_get(uint64_t obj, uint32_t kind, uint32_t id) {
    HVIEW v = V(obj);
    if (!v) return 0;
    switch (kind) {
    case VMK_PTR: case VMK_INT: return int64_t(view_get_info(v, id));
    case VMK_STR: return I(view_get_info_str(v, id));
    case VMK_TEXT:
        if (id == 14461) return I(keymap_text(v));
        if (id == VMK_TEXT) return I(v->text);
        if (id == 998399856) return I(v->stylechoice);
        return 0;
    default: return 0;
    }
}

int64_t vm_view_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v) {
    if (kind == VMK_STR) return S32(view_set_info_str(V(obj), id, P(v)));
    if (kind == VMK_INT) return S32(view_set_info(V(obj), id, int64_t(v)));
    return 0;
}

int64_t vm_view_call(uint64_t obj, uint32_t id, uint64_t arg, uint32_t kind) {
    if (kind == VMK_TEXT) return vcmd_info_text(V(obj), id, T(arg));
    return vcmd_do(V(obj), id, int64_t(arg));
}

int64_t vm_wnd_get(uint64_t obj, uint32_t kind, uint32_t id) {
    if (kind == VMK_VIEW || kind == VMK_INT) return frame_get(W(obj), id);
    if (kind == VMK_TEXT) return I(dlg_get_text(W(obj), id));
    return 0;
}

int64_t vm_wnd_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v) {
    switch (kind) {
    case VMK_INT: return S32(frame_set(W(obj), id, int64_t(v)));
    case VMK_STR: return S32(dlg_set(W(obj), id, intptr_t(v)));
    case VMK_TEXT:
        if (id == 613533) return S32(dlg_set(W(obj), 613533, intptr_t(v)));
        if (id == 22087200) return S32(dlg_set(W(obj), 22087191, intptr_t(v)));
        return 0;
    default: return 0;
    }
}

int64_t vm_wnd_call(uint64_t obj, uint32_t id, uint64_t arg) { return S32(frame_cmd(W(obj), id, intptr_t(arg))); }

// ---------------- string texts ----------------

HTEXT vm_newyxstr() {
    HTEXT t = text_new();
    if (t) t->lineflags[0] |= TLF0_WHOLEFORM;
    return t;
}

HTEXT vm_newtext() { return text_new(); }

void vm_settext(HTEXT t, const void* s) {
    if (s == t) return;  // clearing first would lose the content it is set to
    text_clear(t);
    if (text_ishandle(s))
        text_instext(t, s);
    else
        text_insstr(t, s);
}

void vm_addtext(HTEXT t, const void* s) {
    text_gotoend(t);
    if (text_ishandle(s))
        text_addtext(t, s);
    else
        text_addstr(t, s);
}

HTEXT vm_newaddtext(VMCTX* ctx, const void* a, const void* b) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_addstr(t, a);
    text_addstr(t, b);
    vm_frame_addtemp(ctx, t);
    return t;
}

const char* vm_textindex(HTEXT t, int64_t i) {
    int64_t len = 0;
    const char* line = text_line(t, &len);
    if (i >= 0 && i < len) return line + i;
    win_trace("yxstr[%d] overrun (max:%d)\n", int(i), int(len));
    return line;
}

const char* vm_cmpstr(uint64_t x) {
    const void* p = P(x);
    if (!p) return "";
    return text_ishandle(p) ? text_cstr(T(x)) : static_cast<const char*>(p);
}

// ---------------- the walk ----------------

namespace {

enum Outcome { GOING, KEEP, RESTORE };

struct Walk {
    uint64_t* s;  // state, position, row, object
    uint8_t f;
    HTEXT t;
    HVIEW view;

    // Without a view a selection walk has no selection (its selection mode counts as 0).
    bool chars() const { return f & VMW_CHARS; }
    bool selwalk() const { return f & VMW_SELECTION; }
    bool hassel() const { return selwalk() && view && sel_mode(view); }

    void first() {
        s[0] = 1;
        if (f & VMW_FREEZE) {
            if (f & VMW_VIEW)
                view_lock_redraw(view, 1);
            else
                view_text_freeze(t, 1);
        }
        s[1] = uint64_t(text_getcur(t));
        s[2] = uint64_t(int64_t(caret_row(view)));
        if (chars()) {
            if (hassel()) {
                sel_normalise(view);
                text_setcur(t, view_get_info(view, 202000300));
            } else if (f & VMW_AFTERCUR) {
                text_nextchar(t);
            } else {
                text_rewind(t);
            }
        } else if (selwalk()) {
            if (view) sel_normalise(view);
            if (hassel())
                text_rewind(t);
            else if (view)
                caret_to_text(view);
        } else if (f & VMW_VIEW) {
            text_rewind(t);
        } else if (f & VMW_AFTERCUR) {
            text_linedown(t);
        } else if ((f & VMW_BODY) && t->recform) {
            rec_gotobody(t);
        } else {
            text_rewind(t);
        }
        if (selwalk() && view) {
            view->selwalk = (view->selwalk + 1) & 3;
            hold();
        }
    }

    // The caret steps through the selection, and a selection follows every caret move:
    // the walk holds it still until its outermost selection walk ends.
    void hold() {
        if (!hassel() || (view->sel.flags & SELF_FROZEN)) return;
        view->sel.flags |= SELF_FROZEN;
        view->selwalkheld = 1;
    }

    Outcome next() {
        if (chars()) {
            text_nextchar(t);
            return GOING;
        }
        if (selwalk()) {
            if (!hassel()) return RESTORE;
            return text_linedown(t) ? GOING : RESTORE;
        }
        text_linedown(t);
        return GOING;
    }

    // After positioning: finished (RESTORE), skip the line (KEEP stands for "skip" here), or
    // run the body (GOING).
    Outcome check() {
        if (chars()) {
            if (text_iseof(t)) return RESTORE;
            if (hassel() && text_getcur(t) >= view_get_info(view, 201980812)) return RESTORE;
            return GOING;
        }
        if (hassel()) return sel_covers_pos(view, text_getcur(t)) ? GOING : KEEP;
        if (f & VMW_VIEW) {
            if (text_iseof(t)) return RESTORE;
            return line_shown(view, text_getcur(t)) ? GOING : KEEP;
        }
        return text_iseof(t) ? RESTORE : GOING;
    }

    void finish(Outcome how) {
        if (how == RESTORE) {
            text_setcur(t, int64_t(s[1]));
            if (view) caret_sync(view);
            caret_set_row(view, int32_t(int64_t(s[2])));
        } else if (view) {
            caret_sync(view);
        }
        if (f & VMW_FREEZE) {
            if (f & VMW_VIEW)
                view_lock_redraw(view, 0);
            else
                view_text_freeze(t, 0);
        }
        if (selwalk() && view) {
            view->selwalk = (view->selwalk - 1) & 3;
            if (view->selwalkheld) {
                view->sel.flags &= uint16_t(~SELF_FROZEN);
                view->selwalkheld = 0;
            }
        }
    }
};

}  // namespace

int vm_walk_step(uint64_t* s, uint8_t f) {
    uint64_t obj = s[3];
    if (!obj) return 0;
    Walk w{s, f, nullptr, nullptr};
    if (f & VMW_VIEW) {
        w.view = V(obj);
        w.t = w.view->text;
    } else {
        w.t = T(obj);
        w.view = w.t->view;
    }
    if (!w.t) return 0;
    if (f & VMW_VIEW) caret_to_text(w.view);
    Outcome out;
    if (s[0] == 0) {
        w.first();
        out = GOING;
    } else if (s[0] == VMW_BROKEN) {
        out = (f & VMW_SELECTION) ? RESTORE : KEEP;
    } else {
        out = w.next();
    }
    while (out == GOING) {
        Outcome c = w.check();
        if (c == GOING) {
            if (f & VMW_VIEW) caret_sync(w.view);
            return 1;
        }
        if (c == RESTORE) {
            out = RESTORE;
            break;
        }
        out = w.next();  // the line is skipped
    }
    w.finish(out);
    return 0;
}
