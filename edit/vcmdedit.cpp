#include "edit/vcmdedit.h"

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

constexpr uint32_t CMD_IME_BS_DONE = 766640;
constexpr uint32_t KIND_HEADLIST1 = 33648600;
constexpr uint32_t KIND_HEADLIST2 = 30492840;

uint32_t send(HVIEW v, uint32_t id) { return vcmd_exec_send(v, id); }

// The editing unit at the text cursor.
int64_t unit_at_cursor(HVIEW v) {
    const char* p = text_posptr(v->text, text_getcur(v->text));
    return p ? vcmd_unit_len(v, p, 0) : 0;
}

void newline(HVIEW v, uint32_t id) {
    if (rtable_command(v, id) || layout_auto_indent(v, id)) return;
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_OUTLINE || kind == KIND_HEADLIST1 || kind == KIND_HEADLIST2) outline_list_command(v, id);
    else vcmd_newline(v, id);
}

void backspace(HVIEW v) {
    if (vcmd_filter_typing(v)) {
        vcmd_filter_backspace(v);  // the condition being typed loses its last character
        return;
    }
    if (rtable_command(v, VCMD_BS_ID) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_BS_ID)) {
        vcmd_multi_apply(v, VCMD_BS_ID, nullptr);
        return;
    }
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 1)) caret_sync(v);
    if (!caret_step_left(v, 0)) return;
    if (!caret_line_typable(v)) {
        caret_step_right(v, 0);
        return;
    }
    caret_to_text(v);
    HTEXT t = v->text;
    // A backward deletion: BS after BS merges into one undo record, and undoing it puts
    // the caret after the bytes again.
    const uint64_t undostate = t->undostate;
    if (undostate < 3) t->undostate = undostate + 1;
    vcmd_delete_bytes(v, unit_at_cursor(v));
    t->undostate = undostate;
    // The bytes either side may now be one character (a lone CR before an LF): the caret
    // goes to its start.
    text_chralignc(t);
    caret_sync(v);
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 0)) caret_sync(v);
    ime_on_command(v, CMD_IME_BS_DONE);
}

void delete_forward(HVIEW v) {
    if (rtable_command(v, VCMD_DELETE) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_DELETE)) {
        vcmd_multi_apply(v, VCMD_DELETE, nullptr);
        return;
    }
    caret_to_text(v);
    vcmd_delete_bytes(v, unit_at_cursor(v));
    caret_sync(v);
}

void enter(HVIEW v) {
    if (vcmd_can_type_here(v)) send(v, VCMD_LF);
}

}  // namespace

bool vcmd_edit_command(HVIEW v, uint32_t id) {
    switch (id) {
    case VCMD_LF:
    case VCMD_LF2:
    case VCMD_LFF: newline(v, id); return true;
    case VCMD_BS_ID: backspace(v); return true;
    case VCMD_DELETE: delete_forward(v); return true;
    case VCMD_ENTER: enter(v); return true;
    default: return false;
    }
}
