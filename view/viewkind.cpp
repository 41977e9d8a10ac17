#include "view/viewkind.h"

#include <initializer_list>

#include "host/focus.h"
#include "host/wnd.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "edit/caretscroll.h"
#include "view/redraw.h"

namespace {
bool kind_in(HVIEW v, std::initializer_list<uint32_t> kinds) {
    for (uint32_t k : kinds)
        if (uint32_t(v->kind) == k) return true;
    return false;
}
}  // namespace

int view_text_kind(HTEXT t) { return t ? t->dockind : 0; }

int view_is_editor_view(HVIEW v) {
    return v && view_is_plain_kind(v) && !view_is_field_kind(v) && v->hostkind == 0 ? 1 : 0;
}

int view_is_field_kind(HVIEW v) { return v && uint32_t(v->kind) == VIEWKIND_FIELD ? 1 : 0; }

int view_picks_items(HVIEW v) {
    if (!v) return 0;
    for (uint32_t u : {890575u, 4111u, 890824u, 32917302u})
        if (v->hostkind == u || v->formkind == u) return 1;
    if (kind_in(v, {VIEWKIND_MENU, VIEWKIND_MENUBAR, VIEWKIND_LIST, VIEWKIND_DIARY, VIEWKIND_STATUSBAR, 572240, 20600648}))
        return 1;
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST || view_is_outline_kind(v)) return v->itemmode ? 0 : 1;
    return 0;
}

int view_is_special(HVIEW v) {
    if (!v) return 0;
    uint32_t kind = uint32_t(v->kind);
    if (view_text_kind(v->text) == 21) return kind == 15775116 ? 1 : 0;
    bool printing = v->printdc || v->printjob;
    return kind && !printing && kind != 27644236 && kind != 257044003 && kind != 1345636102 ? 1 : 0;
}

int view_is_form_kind(HVIEW v) {
    if (!v) return 0;
    return v->formkind == 890575 || v->formkind == 890824 || v->formkind == 32917302 ? 1 : 0;
}

// ---- Kinds that decide the layout's rules ----

int view_is_outline_kind(HVIEW v) { return v && kind_in(v, {15775116, 30492840, 33648600, 741623592, 943213586}) ? 1 : 0; }

int view_is_list_kind(HVIEW v) { return v && kind_in(v, {25958, 22087196, 20600648}) ? 1 : 0; }

int view_allows_html(HVIEW v) { return v && kind_in(v, {0, 238808, 309495726, 1345636102}) ? 1 : 0; }

int view_is_doc_kind(HVIEW v) { return view_allows_html(v); }

int view_is_plain_kind(HVIEW v) { return v && kind_in(v, {0, 0x127287AE, 238808, 0x2D6568D, 0x5034C706}) ? 1 : 0; }

int view_is_hover_list(HVIEW v) {
    if (!v) return 0;
    return v->role == 21 || v->hoverlist ? 1 : 0;
}

int view_is_pick_list(HVIEW v) {
    if (!v) return 0;
    if (uint32_t(v->kind) == VIEWKIND_MENU) return v->menunopick ? 0 : 1;
    return uint32_t(v->kind) == VIEWKIND_MENUBAR && v->role != 23 ? 1 : 0;
}

int view_platform_feature() { return 0; }

int view_is_mail_message(HVIEW v, int) {
    if (!v) return 0;
    int k = view_text_kind(v->text);
    return k == 1 || k == 2 || v->mailmsg ? 1 : 0;
}

int view_is_plain_role53(HVIEW v) { return v && v->role == 53 && (v->options1 & 0x80000000u) ? 1 : 0; }

int view_caret_on_empty_day(HVIEW v) {
    if (!v || uint32_t(v->kind) != 5101250 || v->caretdisp <= 0) return 0;
    DISPLINE* r = view_line(v, v->caretdisp, !v->freeze);
    if (!r || !(r->flags & DLF_DAY)) return 0;
    DISPLINE* n = view_line(v, int64_t(v->caretdisp) + 1, !v->freeze);
    return !n || (n->flags & DLF_DAY) ? 1 : 0;
}

int view_caret_on_entry(HVIEW v) {
    if (!v || v->caretdisp <= 0 || view_caret_on_empty_day(v)) return 0;
    return view_lineno_visible(v, v->caretdisp);
}

void view_caret_enable(HVIEW v, int on) {
    if (!v) return;
    if (on && !v->caretuse) {
        v->caretuse = 1;
        view_lock_redraw(v, VLR_BEGIN);
        caret_show(v);
        view_lock_redraw(v, VLR_NOREDRAW);
    } else if (!on && v->caretuse) {
        DestroyCaret();
        v->caretuse = 0;
    }
    if (v->hwnd) v->hwnd->caretbits = uint8_t((v->hwnd->caretbits & ~WNDC_CARETON) | (v->caretuse ? WNDC_CARETON : 0));
}

void view_set_diary(HVIEW v, int datefield, int, uint32_t mode, int count) {
    if (!v) return;
    const bool off = !datefield && !mode && !count;
    if (off && uint32_t(v->kind) != VIEWKIND_DIARY) return;
    v->kind = off ? 0 : int32_t(VIEWKIND_DIARY);
    v->datefield = off ? 0 : uint32_t(datefield);
    v->diarylayout = mode;
    v->diaryyears = static_cast<uint8_t>(count & 0x0F);
    view_redraw(v);
}
