#include "edit/vcmd.h"
#include "edit/vpage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/datetime.h"
#include "draw/drawprop.h"
#include "edit/caret.h"
#include "edit/viewscroll.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/propchoice.h"
#include "ui/proplist.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "view/layout.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

// Editing modes whose caret line holds dialog controls; the last two are also ids of internal
// work that is no command.
enum : uint32_t { MODE_FORM1 = 890575, MODE_FORM2 = 890824, MODE_FORM3 = 32917302 };

// Posts or sends a child notice (id, the view's window) to the view window's parent.
void notify_parent(HVIEW v, uint32_t id, bool send) {
    HWND parent = v->hwnd ? GetParent(v->hwnd) : nullptr;
    if (!parent) return;
    if (send)
        SendMessage(parent, WM_CHILDNOTIFY, id, int64_t(intptr_t(v->hwnd)));
    else
        PostMessage(parent, WM_CHILDNOTIFY, id, int64_t(intptr_t(v->hwnd)));
}

// One entry per open bracket, the innermost last: the view and its window at the open, and for
// an outer open the text whose undo group it began. A command may end its own view (a tab closed
// from inside its save prompt); the record is freed with the window, so the close must learn
// that from the window alone.
struct OpenBracket {
    HVIEW view;
    HWND window;
    HTEXT text;
};
std::vector<OpenBracket> g_open;
// Brackets a macro opens and never closes must not grow the list without end; a bracket past
// this depth is closed without the check.
constexpr size_t kMaxOpen = 4096;

// Takes the innermost open entry of the view off the list into *e; false when there is none (a
// close without its open).
bool take_entry(HVIEW v, OpenBracket* e) {
    for (size_t i = g_open.size(); i-- > 0;) {
        if (g_open[i].view != v) continue;
        *e = g_open[i];
        g_open.erase(g_open.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

// Whether the view still lives in the window it had (a view without a window cannot be closed).

// A view that died inside its bracket leaves the undo group open; a text that outlived it (shown
// in another view) gets it closed. Pool slots are never returned to the system, so a freed text
// is read safely.
void close_orphan_group(HTEXT t) {
    if (t && text_ishandle(t) && t->inuse) undo_group(t, 1);
}

bool g_today_fixed = false;
SYSTEMTIME g_today{};

void today(SYSTEMTIME* st) {
    if (g_today_fixed)
        *st = g_today;
    else
        GetLocalTime(st);
}

// The start of the nearest heading line at or above the line before pos, -1 when none.
int64_t heading_above(HTEXT t, int64_t pos) {
    int64_t ls = text_bol(t, pos);
    while (ls > 0) {
        ls = text_bol(t, ls - 1);
        if (layout_heading_level(t, ls) > 0) return ls;
    }
    return -1;
}

// The heading date stamp of the line of the text cursor (or the heading above it).
void stamp_heading(HVIEW v) {
    HTEXT t = v->text;
    int64_t h = text_bol(t, text_getcur(t));
    caret_to_text(v);
    int64_t cur = text_getcur(t);
    if (layout_heading_level(t, h) <= 0) {
        h = heading_above(t, cur);
        if (h < 0) return;
    }
    int64_t line = text_linenum(t, cur), col = cur - text_bol(t, cur);
    SYSTEMTIME st;
    today(&st);
    char date[16];
    snprintf(date, sizeof date, "%02d%02d%02d", st.wYear % 100, st.wMonth % 100, st.wDay % 100);
    bool wrote = false;
    const char* stamp = vcmd_find_datestamp(t, text_physpos(t, h));
    if (stamp) {
        int64_t at = text_logpos(t, text_ptrphys(t, stamp)) + 8;
        const char* p = text_posptr(t, at);
        if (!p || memcmp(p, date, 6) != 0) {
            text_setcur(t, at);
            text_delete(t, 6);
            text_insert(t, date, TI_BYTES | 6);
            wrote = true;
        }
    } else {
        text_setcur(t, text_eolpos(t, h));
        char add[32];
        int n = snprintf(add, sizeof add, ":%s:%s", date, date);
        text_insert(t, add, TI_BYTES | uint32_t(n));
        wrote = true;
    }
    if (wrote) {
        text_gotoline(t, line);
        text_skip(t, col);
        caret_sync(v);
    }
}

}  // namespace

void vcmd_set_today(const SYSTEMTIME* st) {
    g_today_fixed = st != nullptr;
    if (st) g_today = *st;
}

void vcmd_today(SYSTEMTIME* st) {
    if (st) today(st);
}

const char* vcmd_find_datestamp(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return nullptr;
    const char* p = text_posptr(t, text_logpos(t, phys));
    if (!p) return nullptr;
    const char* e = text_eolptr(t, p);
    if (!e || e - p < 14) return nullptr;
    const char* s = e - 14;
    if (s[0] != ':' || e[-7] != ':') return nullptr;
    for (const char* q = s + 1; q < e; q++)
        if (q != e - 7 && (*q < '0' || *q > '9')) return nullptr;
    return s;
}

void vcmd_begin(HVIEW v) {
    if (!v) return;
    CMDBRACKET& b = v->cb;
    const bool outer = b.nest == 0;
    if (g_open.size() < kMaxOpen) g_open.push_back({v, v->hwnd, outer ? v->text : nullptr});
    if (b.nest++ != 0) return;
    // A command finds laid-out rows a few pages around the window, never a skip row.
    layout_fill_near(v);
    caret_to_text(v);
    if (b.hllen && !(b.flags & CB_HLKEEP)) {
        b.hllen = 0;
        if (!(b.flags & CB_FREEZE)) {
            b.flags |= CB_FREEZE;
            view_lock_redraw(v, VLR_BEGIN);
        }
    }
    b.flags &= uint16_t(~CB_FORCE);
    b.line = uint32_t(v->caretdisp);
    b.offset = caret_offset(v);
    if (HTEXT t = v->text) {
        if (b.offset >= 0) text_setcur(t, b.offset);
        b.flags = uint16_t((b.flags & ~CB_MODIFIED) | (t->modified ? CB_MODIFIED : 0));
        b.changes = uint32_t(t->modcount);
        undo_group(t, 0);
    }
    caret_track_begin(v, v->caretdisp);
}

namespace {

// The property line under the caret: only the value of an item typed in place takes the
// caret; arriving on a new line selects the whole value, so that typing replaces it.
void proplist_follow(HVIEW v, int64_t c, int64_t now, uint32_t changes) {
    HTEXT t = v->text;
    const bool newline = c != v->caretdisp;
    if (newline && v->selmode) sel_set_by_id(v, 0);
    if (now >= 0) text_setcur(t, now);
    const int64_t ls = text_bol(t, text_getcur(t));
    if (!prop_item_keeps_right(v, ls)) {
        v->readonly = 1;
        view_caret_visible(v, 0);
        return;
    }
    if (c > 0) view_invalidate_lines(v, c, c);
    v->readonly = 0;
    if (const char* o = prop_line_option(t, PROPOPT_ENABLED); o && atoi(o) == 0) v->readonly = 1;
    int64_t vs = 0, ve = 0, fs = 0, fe = 0;
    if (caret_line_field(t, ls, 4, &vs, &ve) && now < vs) {
        text_setcur(t, vs);
        caret_sync(v);
    }
    const bool fifth = caret_line_field(t, ls, 5, &fs, &fe);
    // A list picks items and takes no caret of its own when focused: a typed value shows one.
    if (!fifth || text_getcur(t) < fs) {
        view_caret_enable(v, 1);
        view_caret_visible(v, 1);
    } else {
        view_caret_visible(v, 0);
    }
    if (v->caretdisp > 0) view_invalidate_lines(v, v->caretdisp, v->caretdisp);
    if (newline) {
        sel_set_by_id(v, SELMODE_ALL);
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    }
    if (uint32_t(t->modcount) != changes) prop_post_cmd(v, VEV_TEXT_CHANGED);
}

}  // namespace

namespace {

bool other_text_line(HTEXT t, int64_t a, int64_t b) {
    if (a == b) return false;
    if (a > b) std::swap(a, b);
    return text_lines_by_lf(t) ? text_haslf(t, a, b - a) : text_linenum(t, a) != text_linenum(t, b);
}

}  // namespace

void vcmd_end(HVIEW v, int32_t id) {
    if (!v) return;
    OpenBracket e{};
    if (take_entry(v, &e) && !vcmd_view_lives(v, e.window)) {
        close_orphan_group(e.text);
        return;
    }
    if (!v->cb.nest) return;
    CMDBRACKET& b = v->cb;
    if (--b.nest != 0 || !v->text) return;
    HTEXT t = v->text;
    // The events below reach hooks, which may close the view as well.
    HWND w = v->hwnd;
    auto died = [&] {
        if (vcmd_view_lives(v, w)) return false;
        close_orphan_group(t);
        return true;
    };
    int64_t old = b.offset, now = caret_offset(v);
    if (v->ownlines) {
        if (uint32_t(v->caretdisp) != b.line) {
            vcmd_send_event(v, VEV_LINE_CHANGED, b.line);
            if (died()) return;
        }
    } else if (now != old || uint32_t(v->caretdisp) != b.line || (b.flags & CB_FORCE)) {
        int64_t c = old >= 0 ? view_line_of_pos(v, old) : 0;
        if (uint32_t(v->kind) == VIEWKIND_OUTLINE && id == VCMD_BS && vcmd_can_type_here(v) &&
            uint32_t(v->caretdisp) == b.line && c != v->caretdisp)
            c = v->caretdisp;
        vcmd_send_event(v, VEV_CARET_MOVED, old);
        if (died()) return;
        if (c != v->caretdisp || (b.flags & CB_FORCE)) {
            // Whether the caret left its text line, told without numbering the new one: a jump
            // into a huge text would number every line before it. The old line's number goes with
            // the event where the line table reaches it soon; else 0, none.
            const int64_t lo = old >= 0 ? text_linenum_near(t, old, VCMD_NUMBER_NOW_BYTES) : 0;
            const bool para = (old < 0) != (now < 0) || (old >= 0 && now >= 0 && other_text_line(t, old, now));
            vcmd_send_event(v, VEV_LINE_CHANGED, c);
            if (died()) return;
            if (para || uint32_t(v->kind) == VIEWKIND_DIARY || (b.flags & CB_FORCE)) {
                vcmd_send_event(v, VEV_PARA_CHANGED, lo);
                if (died()) return;
            }
            if (v->hwnd) PostMessage(v->hwnd, WM_ASYNCNOTIFY, VEV_COLUMN_ALIGN, 2147483647);
        }
        if (uint32_t(v->kind) == VIEWKIND_PROPLIST) proplist_follow(v, c, now, b.changes);
        vcmd_send_event(v, VEV_STATE_CHANGED, 0);
        if (died()) return;
        caret_follow_views(v, now, 0);
    }
    caret_track_end(v);
    if (b.flags & CB_SCROLL) {
        b.flags &= uint16_t(~CB_SCROLL);
        caret_scroll_option(v);
    }
    if (b.flags & CB_FREEZE) {
        b.flags &= uint16_t(~CB_FREEZE);
        view_lock_redraw(v, id ? VLR_END : VLR_END | VLR_NOREDRAW);
    }
    if ((t->modified ? 1 : 0) != (b.flags & CB_MODIFIED)) {
        vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
        if (died()) return;
    }
    if (uint32_t(t->modcount) != b.changes) {
        vcmd_send_event(v, VEV_TEXT_CHANGED, 0);
        if (died()) return;
    }
    undo_group(t, 1);
    if (id != 0 && id != int32_t(MODE_FORM2) && id != int32_t(MODE_FORM3)) {
        b.lastcmd = id;
        b.lastcmdtime = GetTickCount();
        vcmd_send_event(v, VEV_COMMAND_DONE, id);
    }
}

void vcmd_bracket_freeze(HVIEW v) {
    if (!v || !v->cb.nest || (v->cb.flags & CB_FREEZE)) return;
    v->cb.flags |= CB_FREEZE;
    view_lock_redraw(v, VLR_BEGIN);
}

int64_t vcmd_send_event(HVIEW v, uint32_t id, int64_t value) {
    if (!v) return 0;
    switch (id) {
    case VEV_TEXT_CHANGED:
        notify_parent(v, VEV_TEXT_CHANGED, false);
        if (uint32_t(v->kind) == VIEWKIND_PLAIN && v->text && v->text->headdate) {
            stamp_heading(v);
            // The heading just stamped is the one edited last.
            vcmd_note_heading_at(v->text, text_getcur(v->text));
        }
        break;
    case VEV_CARET_MOVED:
        if (v->paneview) vcmd_update_status(v);
        break;
    case VEV_VIEW_READY:
        notify_parent(v, VEV_VIEW_READY, false);
        break;
    case VEV_LINE_CHANGED:
        if (v->formkind == MODE_FORM1 || v->formkind == MODE_FORM2 || v->formkind == MODE_FORM3)
            dlgctl_command(v, VEV_PARA_CHANGED);
        break;
    case VEV_PARA_CHANGED:
        if (v->mainview && !v->changing) {
            caret_sync(v);
            if (v->text && v->text->recform)
                for (HVIEW w = v->text->view; w; w = w->nextview) {
                    if (!view_is_doc_kind(w)) continue;
                    view_layout_reset(w);
                    caret_sync(w);
                    view_redraw(w);
                }
        }
        notify_parent(v, VEV_PARA_CHANGED, true);
        break;
    default:
        break;
    }
    return v->hwnd ? SendMessage(v->hwnd, WM_VIEWOP, id, value) : 0;
}

int vcmd_can_edit_view(HVIEW v) { return v ? view_edit_permit(v, 0) : 1; }

int vcmd_can_edit_all(HVIEW v) {
    if (!v || !v->text) return 1;
    for (HVIEW w = v->text->view; w; w = w->nextview)
        if (!w->mainview && !vcmd_can_edit_view(w)) return 0;
    return 1;
}

HVIEW vcmd_main_view(HVIEW v) {
    if (!v || !v->text) return nullptr;
    for (HVIEW w = v->text->view; w; w = w->nextview)
        if (w->mainview) return w;
    return nullptr;
}

int vcmd_is_fold_view(HVIEW v, int* level) {
    if (level) *level = v ? v->foldlevel : 0;
    return v && (v->foldlevel || v->outlinemode) ? 1 : 0;
}

int vcmd_view_lives(HVIEW v, HWND w) { return v && (!w || (IsWindow(w) && w->view == v)) ? 1 : 0; }
