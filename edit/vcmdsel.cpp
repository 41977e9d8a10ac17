#include "edit/vcmdsel.h"

#include <algorithm>
#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "view/pdfroads.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/rtcell.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/lineindent.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t CMD_INSERT = 568603820;
constexpr uint32_t ROLE_FIELD_CLEARS = 13;
// The colour items of a property list, whose pastes go through the item's own setter.
constexpr uint32_t ITEM_RGB = 23582, ITEM_RGBHTM = 1100252893;
// Secret property items: their values are never copied.
constexpr uint32_t ITEM_SECRET = 970050352, ITEM_SECRET2 = 32869751;
// Flags of the filter a paste sets in the index view: a plain search, ASCII case ignored.
constexpr uint32_t PASTE_FILTER_FLAGS = 768;
constexpr uint32_t ROW_TAG_ONLY = 3;  // special row kind of a row that is only a tag

// 編集範囲を選択してから再度実行してください。
constexpr const char* kNoRange =
    "\x95\xd2\x8f\x57\x94\xcd\x88\xcd\x82\xf0\x91\x49\x91\xf0\x82\xb5\x82\xc4\x82\xa9\x82\xe7\x8d\xc4\x93\x78"
    "\x8e\xc0\x8d\x73\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

bool has_sel(HVIEW v) { return v->selmode != 0; }

// The selection commands: started afresh at the caret (begin), or set through the mode's own
// rules, where a second start ends a selection.
struct ModeCmd {
    uint32_t id, mode;
    bool begin;
};
constexpr ModeCmd kModeCmds[] = {
    {32063094, SELMODE_CHAR_CELL, true},   {33005884, SELMODE_WORD, true},
    {32484749, SELMODE_LINE_INCL, true},   {32661145, SELMODE_PARA_INCL, true},
    {22839870, SELMODE_PARA_INCL, true},   {VCMD_SELALL, SELMODE_ALL, false},
    {VCMD_SELALL2, SELMODE_ALL, false},    {24816, SELMODE_CHAR, false},
    {1157831186, SELMODE_LINE, false},     {VCMD_SELLU, SELMODE_LINE_INCL, false},
    {32162130, SELMODE_PARA, false},       {893399, SELMODE_WORD, false},
    {1157840114, SELMODE_PHRASE, false},   {VCMD_SELLC, SELMODE_AUTO_LINE, false},
    {32162354, SELMODE_AUTO_PARA, false},  {1157818452, SELMODE_BOX, false},
    {1157822463, SEL_CMD_CLEAR, false},
};

const ModeCmd* mode_cmd(uint32_t id) {
    for (const ModeCmd& m : kModeCmds)
        if (m.id == id) return &m;
    return nullptr;
}

void select_by(HVIEW v, const ModeCmd& m) {
    caret_to_text(v);
    if (m.begin) sel_begin(v, m.mode);
    else sel_set_by_id(v, m.mode);
}

// The caret's text line with its line break: [a, b).
void caret_text_line(HVIEW v, int64_t* a, int64_t* b) {
    HTEXT t = v->text;
    caret_to_text(v);
    const int64_t cur = text_getcur(t), end = vcmd_line_end(t, cur);
    *a = std::max<int64_t>(0, text_bol(t, cur));
    *b = std::min(end + vcmd_break_len(t, end), text_len(t));
}

// The caret's display line: [a, b), false when there is none.
bool caret_row(HVIEW v, int64_t* a, int64_t* b) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r) return false;
    *a = int64_t(r->pos);
    *b = std::min<int64_t>(int64_t(r->pos + r->len), text_len(v->text));
    return true;
}

// A row with nothing but its line break.
bool only_break(HTEXT t, int64_t a, int64_t b) {
    for (int64_t i = a; i < b; i++) {
        const char* p = text_posptr(t, i);
        if (!p || (*p != '\r' && *p != '\n')) return false;
    }
    return true;
}

// Lists and menus, whose rows are entries, and the index view.
bool list_like(HVIEW v) {
    return (v->listbits & 3) || view_is_list_mode(v) || uint32_t(v->kind) == VIEWKIND_INDEX;
}

// The range lies in the part of the text the caret may edit, so that it can be replaced whole.
bool in_edit_range(HVIEW v, int64_t a, int64_t b) {
    int64_t lo = 0, hi = text_len(v->text);
    view_edit_range(v, &lo, &hi);
    return a >= lo && b <= std::min(hi + 1, text_len(v->text));
}

void delete_bytes(HVIEW v, int64_t a, int64_t b) {
    if (b <= a || !vcmd_can_edit_view(v)) return;
    text_setcur(v->text, a);
    vcmd_delete_bytes(v, b - a);
    caret_sync(v);
}

int copy_string(const std::string& s) {
    HTEXT w = text_new();
    if (!w) return 0;
    text_addbytes(w, s.data(), int64_t(s.size()));
    int ok = clip_copy_text(w);
    text_free(w);
    return ok;
}

// The value of the property item under the caret; secret values are never copied.
void copy_prop_value(HVIEW v) {
    uint32_t type = uint32_t(prop_cur_int(v, PROPK_TYPE));
    if (type == ITEM_SECRET || type == ITEM_SECRET2) return;
    int64_t n = 0;
    const char* p = text_fieldptr(prop_cur_text(v, PROPK_VALUE), &n);
    copy_string(p && n > 0 ? std::string(p, size_t(n)) : std::string());
}

// The caret row of a list: a row that is only a tag gives the tag, else the row's bytes.
void copy_list_row(HVIEW v) {
    HTEXT t = v->text;
    int64_t a, b;
    if (!caret_row(v, &a, &b)) return;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (r && ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) == ROW_TAG_ONLY) {
        int64_t lt = -1, gt = -1;
        for (int64_t i = a; i < b; i++) {
            const char* p = text_posptr(t, i);
            if (!p) break;
            if (*p == '<' && lt < 0) lt = i;
            if (*p == '>' && lt >= 0) {
                gt = i + 1;
                break;
            }
        }
        if (lt >= 0 && gt > lt) a = lt, b = gt;
    }
    clip_copy(t, a, b, uint32_t(v->kind) == VIEWKIND_INDEX ? SELMODE_CHAR : SELMODE_LINE, CC_RECORD);
}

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
    if (!sel && uint32_t(v->kind) == VIEWKIND_PROPLIST) {
        if (copying) copy_prop_value(v);
        return;
    }
    if (!sel && t->pdf && text_road_or(0, pdf_roads.copy_figure, v)) return;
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
    int64_t a, b;
    if (vcmd_exec_opts.copyline) {
        caret_text_line(v, &a, &b);
        int64_t lo = 0, hi = text_len(t);
        view_edit_range(v, &lo, &hi);
        a = std::max(a, lo);
        b = std::min(b, std::max(a, hi + 1));
        if (b <= a) return;
        if (id != VCMD_CLEAR) clip_copy(t, a, b, SELMODE_PARA, CC_RECORD);
        if (!copying) delete_bytes(v, a, b);
    } else if (v->wholelines) {
        if (!caret_row(v, &a, &b) || b <= a) return;
        if (id != VCMD_CLEAR && !only_break(t, a, b)) clip_copy(t, a, b, SELMODE_LINE, CC_RECORD);
        if (!copying) delete_bytes(v, a, b);
    } else if (copying && list_like(v)) {
        copy_list_row(v);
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
        caret_text_line(v, &a, &b);
    } else if (v->wholelines) {
        caret_row(v, &a, &b);
    }
    if (a >= 0 && b > a) {
        HTEXT w = text_new();
        if (w) {
            clip_get_text(w);
            text_gotoend(w);
            text_addpart(w, t, a, b);
            clip_copy(w, 0, text_len(w), v->selmode ? v->selmode : SELMODE_CHAR, CC_RECORD);
            text_free(w);
        }
        if (id == VCMD_CUT_APPEND && vcmd_can_edit_view(v)) {
            if (sel) sel_delete_range(v);
            else delete_bytes(v, a, b);
            caret_sync(v);
        }
    }
    if (has_sel(v)) sel_begin(v, 0);
}

// The anchor and the caret change places: a new selection starts at the caret's end and the
// caret goes to the other end.
void swap_ends(HVIEW v) {
    if (!has_sel(v)) return;
    HTEXT t = v->text;
    vcmd_bracket_freeze(v);
    int64_t s = sel_start(v), e = sel_end(v);
    caret_to_text(v);
    bool at_start = text_getcur(t) <= s;
    bool extending = (v->sel.flags & SELF_EXTEND) != 0;
    text_setcur(t, at_start ? s : e);
    caret_sync(v);
    sel_begin(v, extending ? SELMODE_CHAR_EXT : SELMODE_CHAR);
    text_setcur(t, at_start ? e : s);
    caret_sync(v);
    sel_follow_caret(v, 1);
}

// Multi-line input on and off; it needs a selection to start on.
void multi_input(HVIEW v) {
    if (has_sel(v)) {
        if (!v->mlinput) sel_normalise(v);
        v->mlinput = !v->mlinput;
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    } else if (v->mlinput) {
        v->mlinput = 0;
    } else {
        statmsg_printf("%s", kNoRange);
    }
}

// The word around the caret, or the link when the view shows a web page.
void copy_word(HVIEW v) {
    HTEXT t = v->text;
    caret_to_text(v);
    if (vcmd_web_link(t, VCMD_COPYW)) return;
    int64_t cur = text_getcur(t);
    int64_t a = sel_mode_bound(v, SELMODE_WORD, cur, cur, 0), b = sel_mode_bound(v, SELMODE_WORD, cur, cur, 1);
    if (b > a) clip_copy_range(t, a, b, SELMODE_CHAR, 0);
}

// The selected display lines as they are shown: lines folded away are left out (a hard wrap
// keeps them, so that it deletes nothing), and a line the display broke gets a line break.
void as_shown(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    sel_normalise(v);
    if (!has_sel(v)) return;
    int64_t s = sel_start(v), e = sel_end(v);
    if (s >= e) return;
    v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    bool wrap = id == VCMD_HARD_WRAP;
    HTEXT w = text_new();
    if (!w) return;
    w->lfmode = t->lfmode;
    int64_t from = -1, to = -1;
    for (int64_t n = view_line_of_pos(v, s); n > 0; n++) {
        const DISPLINE* r = view_line(v, n, 1);
        if (!r || int64_t(r->pos) >= e || int64_t(r->pos) >= text_len(t)) break;
        int64_t a = int64_t(r->pos), b = std::min<int64_t>(a + int64_t(r->len), text_len(t));
        if (from < 0) from = a;
        to = b;
        if ((r->flags & DLF_INFOLD) && !wrap) continue;
        text_gotoend(w);
        text_addpart(w, t, a, b);
        const char* last = b > a ? text_posptr(t, b - 1) : nullptr;
        if (!(r->kindbits & DLK_BREAK)) {
            text_gotoend(w);
            text_addnl(w);
        } else if (wrap && last && *last != '\n' && *last != '\r') {
            text_gotoend(w);
            text_addnl(w);
        }
    }
    if (!wrap) {
        clip_copy_text(w);
    } else if (from >= 0 && to >= from && vcmd_can_edit_view(v) && in_edit_range(v, from, to)) {
        vcmd_bracket_freeze(v);
        text_setcur(t, from);
        vcmd_delete_bytes(v, to - from);
        text_setcur(t, from);
        int64_t n = text_len(w);
        text_inspart(t, w, 0, n);
        sel_set_range(v, from + n, from);
    }
    text_free(w);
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
    if (uint32_t(v->kind) == VIEWKIND_INDEX) {
        HTEXT w = text_new();
        if (!w) return;
        clip_get_text(w);
        vcmd_set_filter(v, w, PASTE_FILTER_FLAGS);
        text_free(w);
        return;
    }
    vcmd_can_type_here(v);
    if (sel_replaces_on_input(v)) sel_delete(v);
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST) {
        uint32_t type = uint32_t(prop_cur_int(v, PROPK_TYPE));
        if (type == ITEM_RGB || type == ITEM_RGBHTM) {
            HTEXT w = text_new();
            if (!w) return;
            v->pastenest++;
            clip_get_text(w);
            v->pastenest--;
            prop_paste_colour(v, type, w);
            text_free(w);
            return;
        }
    }
    uint32_t flags = vcmd_exec_opts.pastebefore ? uint32_t(CP_BEFORE) : 0u;
    if (id == VCMD_PASTE_BEFORE) flags |= 0x4;
    if (id == VCMD_PASTE_CHARS) flags |= CP_CHARS;
    if (id == VCMD_PASTE_SELECT) flags |= CP_SELECT;
    clip_paste(v, nullptr, flags);
}

}  // namespace

bool vcmd_sel_command(HVIEW v, uint32_t id) {
    if (const ModeCmd* m = mode_cmd(id)) {
        select_by(v, *m);
        return true;
    }
    HTEXT t = v->text;
    int64_t a, b;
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
    case VCMD_SEL_SWAP: swap_ends(v); return true;
    case VCMD_MULTI_INPUT: multi_input(v); return true;
    case VCMD_COPY_ALL: clip_copy_text(t); return true;
    case VCMD_COPYW: copy_word(v); return true;
    case VCMD_COPY_DISPLINE:
        if (caret_row(v, &a, &b) && b > a) clip_copy_range(t, a, b, SELMODE_LINE, 0);
        return true;
    case VCMD_COPY_LINE:
        caret_text_line(v, &a, &b);
        if (b > a) clip_copy_range(t, a, b, SELMODE_PARA, 0);
        return true;
    case VCMD_COPY_SHOWN:
    case VCMD_HARD_WRAP: as_shown(v, id); return true;
    case VCMD_COPY_ALT: vcmd_exec_opts.copyalt = !vcmd_exec_opts.copyalt; return true;
    default: return false;
    }
}
