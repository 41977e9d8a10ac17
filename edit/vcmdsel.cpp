#include "edit/vcmdsel.h"

#include <algorithm>
#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretseam.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/execseam.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/selseam.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/ime.h"
#include "markup/rtcell.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/lineindent.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t CMD_INSERT = 568603820;
constexpr uint32_t ROLE_FIELD_CLEARS = 13;

bool has_sel(HVIEW v) { return v->selmode != 0; }

// COPY, CUT, CLEAR and the copy CDOWNP becomes.
void copy_cut(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    bool copying = id == VCMD_COPY || id == VCMD_COPY2;
    if (!copying) vcmd_bracket_freeze(v);
    sel_normalise(v);
    bool sel = has_sel(v) && sel_start(v) < sel_end(v);
    if (!sel && v->role == ROLE_FIELD_CLEARS) {
        if (!vcmd_can_edit_view(v)) return;
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        caret_sync(v);
        return;
    }
    if (sel) {
        if (v->selmode == SELMODE_BOX) {
            if (id != VCMD_CLEAR) sel_box_op(v, BOX_COPY, nullptr, nullptr);
            if (id == VCMD_CUT) sel_box_op(v, BOX_DELETE, nullptr, nullptr);
            if (id == VCMD_CLEAR) sel_box_op(v, BOX_DELETE_GO, nullptr, nullptr);
        } else {
            if (id != VCMD_CLEAR) clip_copy_selection(v, nullptr, nullptr);
            if (!copying) sel_delete_range(v);
        }
        if (!(copying && (v->sel.flags & SELF_EXTEND))) sel_begin(v, 0);
        caret_sync(v);
        return;
    }
    if (vcmd_exec_opts.copyline) {
        caret_to_text(v);
        int64_t cur = text_getcur(t), a = std::max<int64_t>(0, text_bol(t, cur)), e = text_eolpos(t, cur);
        int64_t b = e < 0 ? text_len(t) : e;
        const char* p = text_posptr(t, b);
        if (p && *p == '\r') b++, p++;
        if (p && *p == '\n') b++;
        int64_t lo = 0, hi = text_len(t);
        view_edit_range(v, &lo, &hi);
        a = std::max(a, lo);
        b = std::min(b, std::max(a, hi + 1));
        if (b <= a) return;
        if (id != VCMD_CLEAR) clip_copy(t, a, b, SELMODE_PARA, CC_RECORD);
        if (!copying && vcmd_can_edit_view(v)) {
            text_setcur(t, a);
            vcmd_delete_bytes(v, b - a);
            caret_sync(v);
        }
    }
}

// COPY and CUT while the copy-and-cut alternative is on: the range is added to what the
// clipboard holds.
void copy_append(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    sel_normalise(v);
    int64_t a = -1, b = -1;
    bool sel = has_sel(v) && sel_start(v) < sel_end(v);
    if (sel) {
        a = sel_start(v);
        b = sel_end(v);
    } else if (vcmd_exec_opts.copyline) {
        caret_to_text(v);
        int64_t cur = text_getcur(t), e = text_eolpos(t, cur);
        a = std::max<int64_t>(0, text_bol(t, cur));
        b = e < 0 ? text_len(t) : e;
        const char* p = text_posptr(t, b);
        if (p && *p == '\r') b++, p++;
        if (p && *p == '\n') b++;
    }
    if (a >= 0 && b > a) {
        HTEXT w = text_new();
        if (w) {
            clip_get_text(w);
            text_gotoend(w);
            text_insert(w, text_posptr(t, a), TI_BYTES | uint32_t(b - a));
            clip_copy(w, 0, text_len(w), v->selmode ? v->selmode : SELMODE_CHAR, CC_RECORD);
            text_free(w);
        }
        if (id == VCMD_CUT_APPEND && vcmd_can_edit_view(v)) {
            if (sel) {
                sel_delete_range(v);
            } else {
                text_setcur(t, a);
                vcmd_delete_bytes(v, b - a);
            }
            caret_sync(v);
        }
    }
    if (has_sel(v)) sel_begin(v, 0);
}

void paste(HVIEW v, uint32_t id) {
    if (vcmd_multi_begin(v, id)) {
        HTEXT w = text_new();
        if (!w) return;
        clip_get_text(w);
        vcmd_multi_apply(v, CMD_INSERT, text_cstr(w));
        text_free(w);
        return;
    }
    vcmd_can_type_here(v);
    if (sel_replaces_on_input(v)) sel_delete(v);
    uint32_t flags = vcmd_exec_opts.pastebefore ? uint32_t(CP_BEFORE) : 0u;
    if (id == VCMD_PASTE_BEFORE) flags |= 0x4;
    if (id == VCMD_PASTE_CHARS) flags |= CP_CHARS;
    if (id == VCMD_PASTE_SELECT) flags |= CP_SELECT;
    clip_paste(v, nullptr, flags);
}

}  // namespace

bool vcmd_sel_command(HVIEW v, uint32_t id) {
    switch (id) {
    case VCMD_COPY:
    case VCMD_CUT:
    case VCMD_CLEAR:
    case VCMD_COPY2: copy_cut(v, id); return true;
    case VCMD_COPY_APPEND:
    case VCMD_CUT_APPEND: copy_append(v, id); return true;
    case VCMD_PASTE:
    case VCMD_PASTE_CHARS:
    case VCMD_PASTE_BEFORE:
    case VCMD_PASTE_SELECT: paste(v, id); return true;
    default: return false;
    }
}
