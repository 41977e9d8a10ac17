#include "ui/olpane.h"

#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "frame/keytab.h"
#include "host/geom.h"
#include "frame/sidepane.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "markup/heading.h"
#include "markup/headblock.h"
#include "view/ovw.h"
#include "settings/cfgstate.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/load.h"
#include "text/textline.h"
#include "ui/menudef.h"
#include "ui/outline.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/keymap.h"
#include "view/redraw.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kHighlightRuby = 927323708, kKeySetState = 14461;
constexpr int kVkShift = 16, kVkControl = 17, kVkAlt = 18;
constexpr uint32_t kFindLine = 0x410101;  // the "^X" line of the key section
// The heading row of a fixed heading jump; no preference feeds it yet.
constexpr int32_t kHeadingRow = 0;

bool pane_kind(uint32_t k) { return k == OLK_PANE || k == OLK_LIST_A || k == OLK_LIST_B; }

bool is_list(HVIEW v) { return view_is_outline_kind(v) != 0; }

bool modifier_held() { return GetKeyState(kVkShift) < 0 || GetKeyState(kVkControl) < 0 || GetKeyState(kVkAlt) < 0; }

bool vertical(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, 1033580)); }

DISPLINE* caret_line(HVIEW v) { return v->caretdisp >= 1 ? view_line(v, v->caretdisp, 0) : nullptr; }

bool has_open_children(HVIEW v, int64_t row) {
    const DISPLINE* l = view_line(v, row, 0);
    return l && l->level && !(l->flags & DLF_FOLDED) && view_has_children(v, row);
}
bool folded_with_children(HVIEW v, int64_t row) {
    const DISPLINE* l = view_line(v, row, 0);
    return l && l->level && (l->flags & DLF_FOLDED) && view_has_children(v, row);
}

// A fold change made by a key: the row's fold flips and the view is told.
int fold_row(HVIEW v, int64_t row, int fold) {
    if (!view_fold(v, row, fold ? FOLD_ON : 0)) return 0;
    vcmd_send_event(v, OLE_FOLDCHANGE, OLE_FOLDCHANGE_ARG);
    return 1;
}

// Logical start of a heading at or above the row of pos in the document view, 0 when none.
int64_t heading_start_above(HVIEW doc, int64_t pos) {
    int64_t n = view_line_of_pos(doc, pos);
    for (int64_t k = n; k >= 1; k--) {
        const DISPLINE* l = view_line(doc, k, 0);
        if (!l) break;
        if (!(l->flags & DLF_HEAD)) continue;
        if (l->level || outline_heading_level(doc->text, text_physpos(doc->text, int64_t(l->pos)), nullptr) > 0)
            return int64_t(l->pos);
    }
    return 0;
}

// The siblings of the heading on row: every later and earlier row of the same level before a
// higher heading; folds those with open children. Answers how many were folded.
int fold_siblings(HVIEW v, int64_t row, bool* frozen) {
    const DISPLINE* here = view_line(v, row, 0);
    if (!here || !here->level) return 0;
    const uint32_t level = here->level;
    int folded = 0;
    auto visit = [&](int64_t k) {
        if (!has_open_children(v, k)) return;
        if (!*frozen) {
            view_lock_redraw(v, VLR_BEGIN);
            *frozen = true;
        }
        if (view_fold(v, k, FOLD_ON)) folded++;
    };
    for (int64_t k = row + 1;; k++) {
        const DISPLINE* l = view_line(v, k, 1);
        if (!l) break;
        if (!l->level || (l->flags & DLF_INFOLD)) continue;
        if (l->level < level) break;
        if (l->level == level) visit(k);
    }
    for (int64_t k = row - 1; k >= 1; k--) {
        const DISPLINE* l = view_line(v, k, 0);
        if (!l) break;
        if (!l->level || (l->flags & DLF_INFOLD)) continue;
        if (l->level < level) break;
        if (l->level == level) visit(k);
    }
    return folded;
}

// The list highlights readings: its highlight pattern is of the ruby kind.
bool ruby_highlight(HVIEW v) { return v->hlpat && uint32_t(v->hlpat->tag) == kHighlightRuby; }

bool typed_space(int64_t value) {
    const char* s = reinterpret_cast<const char*>(intptr_t(value));
    if (!s) return false;
    return std::strcmp(s, " ") == 0 || std::strcmp(s, "\x81\x40") == 0;
}

// The document follows the list's caret line.
void doc_follows(HVIEW list) {
    // The document's own paragraph event brings the pane's caret along, never back here.
    static bool busy = false;
    HVIEW doc = outline_find_docview(list);
    if (busy || !doc || doc == list || !doc->text) return;
    busy = true;
    HTEXT t = doc->text;
    const DISPLINE* l = caret_line(list);
    int64_t target = l ? int64_t(l->pos) : caret_offset(list);
    if (list->outlinelist && l) target = outline_entry_parastart(l);
    if (target < 0) {
        busy = false;
        return;
    }
    view_lock_redraw(doc, VLR_BEGIN);
    if ((doc->olflags & OLF_HEADBAR) && sel_nonempty(doc)) sel_clear(doc);
    text_setcur(t, target);
    ovw_expand_cursor(doc);
    caret_sync(doc);
    vcmd_send_event(doc, VEV_PARA_CHANGED, 0);
    outline_doc_scroll(doc, list);
    if (HVIEW bar = outline_find_headlist(list)) {
        const int64_t heading = target;
        const int64_t next = text_nextlinelog(t, text_bol(t, target));
        if (next >= 0 && next < text_len(t) &&
            outline_heading_level(t, text_physpos(t, next), nullptr) > 0) {
            text_setcur(t, target);
            text_gotoeol(t);
        } else if (next >= 0) {
            text_setcur(t, next);
        }
        caret_sync(doc);
        outline_headbar_show(bar, heading);
    }
    view_lock_redraw(doc, VLR_END);
    busy = false;
}

}  // namespace

HVIEW outline_find_headlist(HVIEW v) {
    if (!v) return nullptr;
    if (v->role == OL_ROLE_HEADBAR) return v;
    if (!v->text || !v->hwnd) return nullptr;
    HWND parent = GetParent(v->hwnd);
    for (HVIEW w = v->text->view; w; w = w->nextview)
        if (w->hwnd && GetParent(w->hwnd) == parent && uint32_t(w->kind) == OLK_HEADBAR && w->role == OL_ROLE_HEADBAR)
            return w;
    return nullptr;
}

HVIEW outline_find_docview(HVIEW v) {
    if (!v || !v->text || !v->hwnd) return nullptr;
    HWND parent = GetParent(v->hwnd);
    for (HVIEW w = v->text->view; w; w = w->nextview) {
        if (!w->hwnd || GetParent(w->hwnd) != parent) continue;
        if (w->olflags & OLF_OWNDOC) return w;
        const uint32_t k = uint32_t(w->kind);
        if (k == OLK_MENU || k == OLK_INDEX || pane_kind(k) || k == OLK_HEADBAR) continue;
        return w;
    }
    return nullptr;
}

int outline_headbar_show(HVIEW bar, int64_t start) {
    if (!bar || !bar->text) return 0;
    if (bar->headbarpos == start) return 0;
    bar->headbarpos = start;
    // The bar lays out the title of the line at its start offset: the heading it shows.
    bar->startoff = start;
    HEADRANGE r{};
    outline_heading_level(bar->text, text_physpos(bar->text, start), &r);
    view_layout_reset(bar);
    text_setcur(bar->text, start + int64_t(r.start));
    caret_from_text(bar, 0);
    view_redraw(bar);
    // Numbers counted from the shown heading change with it.
    if (HVIEW doc = outline_find_docview(bar); doc && doc->mg.sectionrel) view_redraw(doc);
    return 1;
}

int64_t outline_headbar_caret(HVIEW bar) {
    HVIEW doc = outline_find_docview(bar);
    if (HVIEW pane = doc ? outline_find_pane(doc) : nullptr) {
        if (const DISPLINE* l = caret_line(pane)) return pane->outlinelist ? outline_entry_parastart(l) : int64_t(l->pos);
    }
    return doc ? caret_offset(doc) : -1;
}

int outline_on_text_changed(HVIEW v, int64_t pos) {
    HVIEW bar = outline_find_headlist(v);
    if (!bar) return 0;
    HVIEW doc = outline_find_docview(v);
    if (!doc) doc = v;
    return outline_headbar_show(bar, heading_start_above(doc, pos));
}

int outline_index_fold(HVIEW v, int fold) {
    if (!v || uint32_t(v->kind) != OLK_INDEX) return 0;
    int changed = 0;
    bool frozen = false;
    for (int64_t k = 1;; k++) {
        const DISPLINE* l = view_line(v, k, 1);
        if (!l) break;
        if (l->level != 2 || !view_has_children(v, k)) continue;
        if (((l->flags & DLF_FOLDED) != 0) == (fold != 0)) continue;
        if (!frozen) view_lock_redraw(v, VLR_BEGIN), frozen = true;
        if (view_fold(v, k, fold ? FOLD_ON : 0)) changed = 1;
    }
    if (frozen) view_lock_redraw(v, VLR_END);
    return changed;
}

int outline_fold_key(HVIEW v, int key) {
    if (!v || !v->text) return 0;
    const bool role53 = v->role == OL_ROLE_EDIT;
    if (!is_list(v) && !role53) return 0;
    if (key == int(OLC_FOLD)) key = OLKEY_LEFT;
    else if (key == int(OLC_OPEN)) key = OLKEY_RIGHT;
    else if (key < OLKEY_LEFT || key > OLKEY_DOWN) return 0;
    else if (vertical(v)) key = key == OLKEY_LEFT ? OLKEY_UP : key == OLKEY_UP ? OLKEY_LEFT : key == OLKEY_RIGHT ? OLKEY_DOWN : OLKEY_RIGHT;
    if (role53 && (v->options1 & 0x80000000u)) return 0;  // the special state takes the arrows itself
    if (key != OLKEY_LEFT && key != OLKEY_RIGHT) return 0;
    if (modifier_held()) return 0;
    const int64_t row = v->caretdisp;
    const DISPLINE* cur = caret_line(v);
    if (!cur) return 0;
    const bool index = uint32_t(v->kind) == OLK_INDEX;
    if (!role53 && !v->readonly) {
        if (key == OLKEY_LEFT && has_open_children(v, row)) return fold_row(v, row, 1);
        if (key == OLKEY_RIGHT && folded_with_children(v, row)) return fold_row(v, row, 0);
        return 0;
    }
    if (key == OLKEY_RIGHT) {
        if (index && cur->level == 2 && !(cur->flags & DLF_FOLDED)) return outline_index_fold(v, 0);
        if (folded_with_children(v, row)) return fold_row(v, row, 0);
        return 0;
    }
    if (!(v->readonly || v->vc.column == 0 || uint32_t(v->kind) == OLK_LEVELS)) return 0;
    if (has_open_children(v, row)) return fold_row(v, row, 1);
    if (!index) {
        bool frozen = false;
        const int n = fold_siblings(v, row, &frozen);
        if (frozen) {
            if (n) {
                vcmd_send_event(v, OLE_FOLDCHANGE, OLE_FOLDCHANGE_ARG);
                caret_set_row(v, CARET_ROW_CENTER);
            }
            view_lock_redraw(v, VLR_END);
        }
        if (n) return 1;
    } else if (cur->level == 2) {
        return outline_index_fold(v, 1);
    }
    if (int64_t parent = view_parent_heading(v, row); parent && parent != row) {
        vcmd_begin(v);
        caret_goto_line(v, parent);
        vcmd_end(v, 0);
        return 1;
    }
    return outline_fold_all(v);
}

void outline_doc_scroll(HVIEW doc, HVIEW list) {
    if (!doc) return;
    int level = 0;
    if (vcmd_is_fold_view(doc, &level)) {
        caret_set_row(doc, 0);
        return;
    }
    const bool fixed = doc->headjump == 1 || doc->headjump == 3 ||
                       (doc->headjump == 0 && (cfg_prefs.oljmp & 1) && (!list || list->readonly));
    if (fixed) caret_set_row(doc, kHeadingRow);
    else caret_set_row(doc, CARET_ROW_CENTER);
}

int outline_takes_pane_keys(HVIEW v) {
    const uint32_t k = v ? uint32_t(v->kind) : 0;
    return k == OLK_PANE || k == OLK_LIST_A || k == OLK_LIST_B;
}

void outline_pane_keys(HVIEW pane) {
    if (!pane) return;
    // A map built now takes the lines itself.
    if (!pane->keys && outline_takes_pane_keys(pane)) {
        view_keymap(pane);
        return;
    }
    KEYSTATE* ks = view_keymap(pane);
    if (!ks || !ks->table) return;
    HTEXT section = menu_get_std(OL_KEY_SECTION);
    if (!section) return;
    if (uint32_t(cfg_get_state(kKeySetState)) == OL_KEYSET_EMACS || cfg_prefs.key == OL_KEYSET_EMACS) {
        text_rewind(section);
        if (text_search(section, "^X", kFindLine) > 0) {
            text_setcur(section, text_bol(section, text_getcur(section)));
            text_dellines(section, 1);
        }
    }
    HTEXT lines = text_new();
    if (cfg_prefs.oladd & 1) {
        HTEXT add = text_new();
        if (add && text_load(add, "qkcfg://oladd.key")) view_keymap_add_lines(lines, add, "oladd.key");
        text_free(add);
    }
    view_keymap_add_lines(lines, section, "OLKEY");
    text_free(section);
    if (lines && text_len(lines) > 0) {
        text_rewind(ks->table);
        text_insert(ks->table, lines, TI_WHOLE);
        text_rewind(ks->table);
    }
    text_free(lines);
}

int64_t outline_view_event(HVIEW v, uint32_t event, int64_t value) {
    if (!v || !v->text) return 0;
    const bool list = is_list(v);
    const bool role53 = v->role == OL_ROLE_EDIT;
    if (event == OLE_DBLCLICK && (list || role53)) {
        if (role53 && int32_t(v->options1) < 0) return 0;
        const int64_t row = v->caretdisp;
        const DISPLINE* l = caret_line(v);
        if (!l) return 0;
        if (view_has_children(v, row)) {
            view_fold(v, row, (l->flags & DLF_FOLDED) ? 0 : FOLD_ON);
            return 0;
        }
        if (role53) {
            if (l->flags & 0x4000) vcmd_send_event(v, OLE_ROLE53_LINE, 2);
            return 1;
        }
        return 0;
    }
    if ((!list || (v->olflags & OLF_OWNDOC)) && outline_find_docview(v) == v &&
        ((event == OLE_CARET && v->text->dockind == TEXTK_HTML) || event == OLE_TEXT || event == OLE_PARA)) {
        const int64_t caret = caret_to_text(v) ? text_getcur(v->text) : text_getcur(v->text);
        if (HVIEW pane = outline_find_pane(v); pane && pane != v) {
            if (event != OLE_CARET || uint32_t(pane->kind) == OLK_LIST_A) {
                text_setcur(v->text, caret);
                if (pane->outlinelist) outline_sync_caret(pane);
                else caret_sync(pane);
                if (pane->listmode) view_redraw(pane);
            }
        }
        outline_on_text_changed(v, caret);
        text_setcur(v->text, caret);
        return 0;
    }
    if (event == OLE_UNHANDLED && (value == OLC_LEFT || value == OLC_RIGHT))
        return outline_fold_key(v, value == OLC_LEFT ? OLKEY_LEFT : OLKEY_RIGHT);
    if (list && !(v->olflags & OLF_OWNDOC) &&
        (event == OLE_PARA || (event == OLE_LINE && (uint32_t(v->kind) == OLK_LIST_A ||
                                                     ruby_highlight(v))))) {
        doc_follows(v);
        return 0;
    }
    if ((event == OLE_TYPED || event == OLE_TYPED2) && list && typed_space(value) &&
        (v->readonly || !vcmd_can_edit_view(v)) && !v->filtercond) {
        if (HVIEW doc = outline_find_docview(v); doc && doc != v)
            vcmd_exec(doc, GetKeyState(kVkShift) < 0 ? VCMD_UPPG : VCMD_DOWNPG);
        return 1;
    }
    return 0;
}
