#include "search/olblock.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "frame/progroads.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "ui/olpane.h"
#include "edit/oltext.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewwnd.h"

namespace {

constexpr int kAnyLevel = 255;
constexpr int kMoveListRole = 3, kLevelListRole = 39, kListId = 30202;
constexpr uint32_t kListStyle = 0x1642000;
constexpr char kTooFar[] = "\x8C\xA9\x8F\x6F\x82\xB5\x94\xD4\x8D\x86\x82\xCC\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7\n";  // "見出し番号の範囲を超えます"
constexpr char kNoBlock[] = "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xCA\x92\x75\x82\xAA\x8C\xA9\x8F\x6F\x82\xB5\x93\xE0\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";  // "カーソル位置が見出し内にありません。"
constexpr char kMoveTitle[] = "\x88\xDA\x93\xAE\x90\xE6\x82\xCC\x8E\x77\x92\xE8";  // "移動先の指定"
constexpr char kLevelTitle[] = "\x8C\xA9\x8F\x6F\x82\xB5";  // "見出し"
constexpr char kLevelLines[] =
    "HEAD00(rb)\t\x96\x7B\x95\xB6(&0)\n"  // 本文
    "HEAD01(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&1\n"
    "HEAD02(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&2\n"
    "HEAD03(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&3\n"
    "HEAD04(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&4\n"
    "HEAD05(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&5\n"
    "HEAD06(rb)\t\x8C\xA9\x8F\x6F\x82\xB5&6\n";

HTEXT text_of(HVIEW doc, HVIEW list) { return doc && doc->text ? doc->text : list ? list->text : nullptr; }

bool block_mode(HVIEW list) { return list && outline_view_block_mode(list); }

// The logical end of the text or of its edit region.
int64_t end_of(HTEXT t) { return t->restricted ? text_rangeend(t) : text_len(t); }

// The line-start position of the heading target found by walking lines.
int64_t walk_down(HTEXT t, int64_t from, int level, int want, bool higher) {
    int counted = 0;
    for (int64_t q = ol_nextline(t, from); q >= 0 && q < end_of(t); q = ol_nextline(t, q)) {
        const int c = ol_level(t, q);
        if (c <= 0) continue;
        if (higher ? c < level : c <= level) {
            if (++counted == want) return q;
        }
    }
    return counted ? -2 : -1;  // -2: the end was reached after at least one
}

int64_t walk_up(HTEXT t, int64_t from, int level, bool higher) {
    for (int64_t q = text_prevlinelog(t, from); q >= 0; q = text_prevlinelog(t, q)) {
        const int c = ol_level(t, q);
        if (c > 0 && (higher ? c < level : c <= level)) return q;
        if (q == 0) break;
    }
    return -1;
}

// Deletes [start, end) and inserts copy at target (a position of the text before the delete);
// the block goes back when the insert fails. The new start, or -1.
// The copy goes in at the target before the block comes out: a failed insert removes nothing.
int64_t move_bytes(HTEXT t, int64_t start, int64_t end, int64_t target, const std::string& copy) {
    text_setcur(t, target);
    if (!ol_insert(t, copy)) return -1;
    const int64_t n = int64_t(copy.size());
    const int64_t from = target <= start ? start + n : start;
    if (!ol_delete(t, from, from + (end - start))) {
        ol_delete(t, target, target + n);  // back as it was
        return -1;
    }
    return target > start ? target - (end - start) : target;
}

int level_of_cursor_line(HTEXT t) { return ol_level(t, ol_curline(t)); }

int run_level_list(HVIEW v, int current) {
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    HTEXT lines = text_newstr(kLevelLines);
    if (!pane || !lines) {
        if (d) DestroyWindow(d);
        text_free(lines);
        return -1;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kLevelTitle));
    dlg_add_okcancel(pane);
    HVIEW lv = view_create(lines, pane, kListStyle, kListId, 0);
    int result = -1;
    if (lv) {
        lv->role = kLevelListRole;
        dlg_show(d);
        caret_goto_line(lv, current + 1);
        SetFocus(lv->hwnd);
        if (dlg_run_once(d) == DLG_OK && IsWindow(d)) result = int(lv->caretdisp) - 1;
    }
    (void)v;
    if (IsWindow(d)) DestroyWindow(d);
    text_free(lines);
    return result >= 0 && result <= 6 ? result : -1;
}

}  // namespace

// ---- Cursor operations ----

int outline_to_heading_line(HTEXT t) {
    if (!t) return 0;
    for (int64_t q = ol_curline(t); q >= 0; q = text_prevlinelog(t, q)) {
        if (ol_level(t, q) > 0) {
            text_setcur(t, q);
            return 1;
        }
        if (q == 0) break;
    }
    text_rewindbody(t);
    return 0;
}

int outline_block_start(HTEXT t, HVIEW list) {
    if (!t) return 0;
    if (block_mode(list)) text_setcur(t, sel_start(list));
    return outline_to_heading_line(t);
}

int outline_block_end(HTEXT t, HVIEW list) {
    if (!t) return 0;
    if (block_mode(list)) {
        text_setcur(t, sel_end(list));
        text_lineup(t);
    }
    return outline_next_heading(t);
}

int outline_to_next_heading_line(HTEXT t) {
    if (!t) return 0;
    if (!text_linedown(t)) return 0;
    while (ol_level(t, ol_curline(t)) <= 0)
        if (!text_linedown(t)) break;
    return 1;
}

int outline_section_level(HTEXT t) {
    if (!t) return 0;
    const int64_t keep = text_getcur(t);
    const int level = outline_to_heading_line(t) ? level_of_cursor_line(t) : 0;
    text_setcur(t, keep);
    return level;
}

int outline_next_heading(HTEXT t) {
    if (!t || !t->buf) return 0;
    const int level = level_of_cursor_line(t);
    const int64_t p = outline_find_next(t, text_physpos(t, ol_curline(t)), level > 0 ? level : kAnyLevel, 0);
    if (p < 0) {
        outline_to_end(t, 0);
        return 0;
    }
    text_setcur(t, text_logpos(t, p));
    return 1;
}

int64_t outline_find_heading(HTEXT t, int64_t pos) {
    if (!t || !t->buf || pos < 0 || pos > text_len(t)) return -1;
    const int64_t p = outline_find_next(t, text_physpos(t, pos), kAnyLevel, 1);
    return p < 0 ? -1 : text_logpos(t, p);
}

int outline_prev_heading(HTEXT t) {
    if (!t || !t->buf) return 0;
    const int level = level_of_cursor_line(t);
    const int64_t p = outline_find_prev(t, text_physpos(t, ol_curline(t)), level > 0 ? level : kAnyLevel, 0);
    if (p < 0) {
        text_rewind(t);
        return 0;
    }
    text_setcur(t, text_logpos(t, p));
    return 1;
}

int outline_to_end(HTEXT t, int line) {
    if (!t) return 0;
    if (t->restricted) {
        text_setcur(t, text_rangeend(t));
        if (!line) return 1;
        const int64_t e = text_getcur(t);
        if (e <= 0 || !text_nlbefore(t, e)) return 0;
        text_setcur(t, text_bol(t, e - 1));
        return 1;
    }
    text_setcur(t, text_len(t));
    if (line && !text_isbolpos(t, text_len(t))) ol_insert(t, ol_newline(t));
    return 1;
}

namespace {

// Adds delta to every heading level of the lines in [a, *b); *b follows the edits. Checks every
// level first: one that would reach 0 or below traces the message and changes nothing.
bool shift_range(HTEXT t, int64_t a, int64_t* b, int delta) {
    for (int64_t q = a; q >= 0 && q < *b; q = ol_nextline(t, q)) {
        const int c = ol_level(t, q);
        if (c > 0 && c + delta <= 0) {
            win_trace("%s", kTooFar);
            return false;
        }
    }
    if (!delta) return true;
    for (int64_t q = a; q >= 0 && q < *b; q = ol_nextline(t, q)) {
        const int c = ol_level(t, q);
        if (c <= 0) continue;
        const int64_t before = text_len(t);
        if (!outline_set_level_at(t, text_physptr(t, text_physpos(t, q)), c + delta)) return false;
        *b += text_len(t) - before;
    }
    return true;
}

}  // namespace

int outline_text_shift_levels(HTEXT t, int delta) {
    if (!t) return 0;
    int64_t end = text_len(t);
    return shift_range(t, 0, &end, delta) ? 1 : 0;
}

// ---- Block moves ----

int outline_block_relocate(HVIEW doc, HVIEW list, uint32_t command, int64_t line) {
    HTEXT t = text_of(doc, list);
    if (!t || !t->buf) return 0;
    if (doc) caret_to_text(doc);
    const bool strict = command == OLB_UP || command == OLB_DOWN || command == 0;
    const bool selected = block_mode(list);
    if (!outline_block_start(t, list)) return 0;
    const int64_t start = text_getcur(t);
    const int level = ol_level(t, start);
    const int32_t row = list ? caret_row(list) : 0;
    const bool ended = outline_block_end(t, list) != 0;
    if ((!ended && strict) || t->restricted) return 0;
    int64_t end = text_getcur(t);
    if (end <= start) return 0;
    const std::string copy = ol_with_break(t, ol_bytes(t, start, end));

    int64_t target = -1;
    if (line && list) {
        const DISPLINE* l = view_line(list, line, 0);
        if (!l) return 0;
        text_setcur(t, list->outlinelist ? outline_entry_parastart(l) : int64_t(l->pos));
        outline_to_heading_line(t);
        target = text_getcur(t);
    } else {
        const int64_t from = (selected && (command == OLB_DOWN || command == OLB_END)) ? text_bol(t, end - 1) : start;
        switch (command) {
        case OLB_DOWN: {
            const int64_t q = walk_down(t, from, level, 2, false);
            target = q == -2 ? end_of(t) : q;
            break;
        }
        case OLB_END: {
            const int64_t q = walk_down(t, from, level, 1, true);
            target = q < 0 ? end_of(t) : q;
            break;
        }
        case OLB_UP: target = walk_up(t, start, level, false); break;
        case OLB_TOP: {
            const int64_t parent = walk_up(t, start, level, true);
            if (parent < 0) {
                target = 0;
            } else {
                text_setcur(t, parent);
                outline_to_next_heading_line(t);
                target = ol_curline(t);
                if (ol_level(t, target) <= 0) target = end_of(t);
            }
            break;
        }
        default: return 0;
        }
    }
    if (target < 0 || (target >= start && target <= end)) {
        if (doc) caret_to_text(doc);
        return 0;
    }
    // A target at the end of a text without a final break gets one, so the block starts a line.
    std::string lead;
    if (target == text_len(t) && target > 0 && !text_isbolpos(t, target)) lead = ol_newline(t);

    HTEXT folds = outline_folds_save(list, start, end, 1);
    undo_group(t, 0);
    if (!lead.empty()) {
        text_setcur(t, target);
        if (!ol_insert(t, lead)) lead.clear();
        else target += int64_t(lead.size());
    }
    const int64_t at = move_bytes(t, start, end, target, copy);
    undo_group(t, 1);
    if (at < 0) {
        text_free(folds);
        if (list) outline_sync_caret(list);
        return 0;
    }
    text_setcur(t, at);
    if (doc) caret_sync(doc);
    if (list) {
        if (selected) outline_block_select(list, at, at + int64_t(copy.size()));
        else if (list->outlinelist) outline_sync_caret(list);
        else caret_sync(list);
        text_setcur(t, at);
        outline_folds_restore(list, folds, 1);
        if (!selected) {
            int32_t r = row;
            if (command == OLB_UP && r > 0) r--;
            if (command == OLB_DOWN) r++;
            caret_set_row(list, r);
        }
    }
    text_free(folds);
    text_setcur(t, at);
    return 1;
}

int outline_block_move_into(HTEXT t, int64_t start, int64_t end, int64_t target) {
    if (!t || end <= start || (target >= start && target < end)) return 0;
    const int64_t tline = text_bol(t, target);
    const int into = ol_level(t, tline);
    const int top = ol_level(t, start);
    if (into <= 0 || top <= 0) return 0;
    // Where the block lands: after the target's own body, before its first child.
    text_setcur(t, tline);
    outline_to_next_heading_line(t);
    int64_t place = ol_curline(t);
    if (place <= tline || ol_level(t, place) <= 0) place = end_of(t);
    if (place >= start && place <= end) place = end;  // the target's body runs into the block
    undo_group(t, 0);
    int64_t newend = end;
    if (!shift_range(t, start, &newend, into - top + 1)) {
        undo_group(t, 1);
        return 0;
    }
    if (place > start) place += newend - end;
    std::string lead;
    if (place == text_len(t) && place > 0 && !text_isbolpos(t, place)) lead = ol_newline(t);
    if (!lead.empty()) {
        text_setcur(t, place);
        if (ol_insert(t, lead)) place += int64_t(lead.size());
    }
    const std::string copy = ol_with_break(t, ol_bytes(t, start, newend));
    const int64_t at = move_bytes(t, start, newend, place, copy);
    undo_group(t, 1);
    if (at < 0) return 0;
    // The cursor stays on the text that followed the block's old place.
    text_setcur(t, start < target ? start : std::min(start + int64_t(copy.size() + lead.size()), text_len(t)));
    return 1;
}

int outline_find_last_target(HTEXT t, HTEXT record) {
    if (!t || !record) return 0;
    std::string key = rec_getstring(record, OL_KEY_LASTTARGET);
    const size_t tab = key.find_first_of("\t\r\n");
    if (tab != std::string::npos) key.resize(tab);
    if (key.empty()) return 0;
    const int64_t keep = text_getcur(t);
    text_rewind(t);
    if (text_search(t, key.c_str(), OL_FIND_LINE) > 0) {
        text_setcur(t, ol_curline(t));
        return 1;
    }
    text_setcur(t, keep);
    return 0;
}

namespace {

// The chosen heading of the move dialog's list: its line start, or -1 when cancelled.
int64_t choose_target(HTEXT t) {
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return -1;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kMoveTitle));
    dlg_add_okcancel(pane);
    const int64_t cursor = text_getcur(t);
    HVIEW lv = view_create(t, pane, kListStyle | OUTLINE_STYLE_LIST, kListId, 0);
    int64_t chosen = -1;
    if (lv) {
        lv->kind = int32_t(OLK_PANE);
        lv->role = kMoveListRole;
        lv->readonly = 1;
        view_layout_reset(lv);
        dlg_show(d);
        text_setcur(t, cursor);
        outline_sync_caret(lv);
        if (lv->caretdisp < 1) caret_goto_line(lv, 1);
        SetFocus(lv->hwnd);
        if (dlg_run_once(d) == DLG_OK && IsWindow(d)) {
            if (const DISPLINE* l = view_line(lv, lv->caretdisp, 0)) chosen = text_bol(t, outline_entry_parastart(l));
        }
    }
    if (IsWindow(d)) DestroyWindow(d);
    return chosen;
}

int move_into_target(HVIEW doc, HVIEW list, HTEXT t, int64_t start, int64_t end, int64_t target, HTEXT cfg) {
    if (cfg) {
        std::string line = ol_bytes(t, target, text_eolpos(t, target) < 0 ? text_len(t) : text_eolpos(t, target));
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) line.resize(tab);
        rec_settext(cfg, OL_KEY_LASTTARGET, line.c_str());
    }
    const int done = outline_block_move_into(t, start, end, target);
    if (list && block_mode(list)) sel_clear(list);
    if (doc) caret_sync(doc);
    return done;
}

}  // namespace

int outline_block_bounds(HTEXT t, HVIEW list, int64_t* start, int64_t* end) {
    if (!t || !outline_block_start(t, list)) return 0;
    *start = text_getcur(t);
    if (!outline_block_end(t, list)) return 0;
    *end = text_getcur(t);
    return *end > *start;
}

namespace {

// The text and block of a dialog move; null, with the message, when the caret is in no heading.
HTEXT dialog_block(HVIEW doc, HVIEW list, int64_t* start, int64_t* end) {
    HTEXT t = text_of(doc, list);
    if (!t) return nullptr;
    if (doc) caret_to_text(doc);
    if (!outline_block_bounds(t, list, start, end)) {
        win_trace("%s", kNoBlock);
        return nullptr;
    }
    return t;
}

}  // namespace

int outline_move_dialog(HVIEW doc, HVIEW list) {
    int64_t start = 0, end = 0;
    HTEXT t = dialog_block(doc, list, &start, &end);
    if (!t) return 0;
    HTEXT cfg = prog_system_cfg(OL_SYSPROG);
    text_setcur(t, start);
    outline_find_last_target(t, cfg);
    const int64_t target = choose_target(t);
    int done = 0;
    if (target >= 0) done = move_into_target(doc, list, t, start, end, target, cfg);
    ol_cfg_done(cfg);
    return done;
}

int outline_move_to_last(HVIEW doc, HVIEW list) {
    int64_t start = 0, end = 0;
    HTEXT t = dialog_block(doc, list, &start, &end);
    if (!t) return 0;
    HTEXT cfg = prog_system_cfg(OL_SYSPROG);
    int done = 0;
    if (outline_find_last_target(t, cfg)) {
        done = move_into_target(doc, list, t, start, end, ol_curline(t), cfg);
        ol_cfg_done(cfg);
        return done;
    }
    ol_cfg_done(cfg);
    if (doc) caret_to_text(doc);
    return outline_move_dialog(doc, list);
}

// ---- Levels of one heading ----

int outline_set_level_keep_caret(HVIEW v, int level) {
    if (!v || !v->text) return 0;
    caret_to_text(v);
    const int done = outline_set_level(v->text, level);
    caret_sync(v);
    return done;
}

int outline_level_up(HVIEW v) {
    if (!v || !v->text) return 0;
    caret_to_text(v);
    int level = level_of_cursor_line(v->text);
    if (level <= 0) level = outline_section_level(v->text);
    if (level <= 0) level = 1;
    level = level - 1 < 0 ? 1 : level - 1;
    outline_set_level_keep_caret(v, level);
    return 1;
}

int outline_level_down(HVIEW v) {
    if (!v || !v->text) return 0;
    caret_to_text(v);
    int level = level_of_cursor_line(v->text);
    if (level <= 0) level = outline_section_level(v->text);
    if (level <= 0) level = 1;
    level++;
    if (level >= 7) level = 0;
    outline_set_level_keep_caret(v, level);
    return 1;
}

int outline_level_menu(HVIEW v) {
    if (!v || !v->text) return 0;
    caret_to_text(v);
    int current = level_of_cursor_line(v->text);
    if (current < 1 || current > 6) current = 0;
    const int chosen = run_level_list(v, current);
    if (chosen < 0) return 0;
    if (chosen == current) return 0;
    return outline_set_level_keep_caret(v, chosen);
}

// ---- Fold states ----

HTEXT outline_folds_save(HVIEW list, int64_t start, int64_t end, int relative) {
    if (!list || !list->text) return nullptr;
    HTEXT t = list->text;
    int64_t first = 1;
    for (int64_t k = 1;; k++) {
        const DISPLINE* l = view_line(list, k, 1);
        if (!l) break;
        const int64_t ls = list->outlinelist ? outline_entry_parastart(l) : int64_t(l->pos);
        if (ls >= start) {
            first = k;
            break;
        }
    }
    const int64_t offset = relative ? text_linenum(t, start) - 1 : 0;
    // The list's rows hold title offsets: the limit is the last one inside the block.
    return view_folds_list(list, first, end, offset);
}

void outline_folds_restore(HVIEW list, HTEXT saved, int relative) {
    if (!list || !saved || !text_len(saved)) return;
    HTEXT t = list->text;
    const int64_t offset = relative ? text_linenum(t, text_getcur(t)) - 1 : 0;
    if (!list->outlinelist) {
        if (relative) view_folds_apply(list, saved, 1, offset);
        else view_folds_restore(list, saved, 1);
        return;
    }
    // An outline list's rows are its headings: each saved line finds its row by the line its
    // heading starts.
    const std::string items = ol_bytes(saved, 0, text_len(saved));
    view_lock_redraw(list, VLR_BEGIN);
    for (size_t at = 0; at < items.size();) {
        const int64_t line = std::atoll(items.c_str() + at) + offset;
        size_t e = items.find(',', at);
        if (e == std::string::npos) e = items.size();
        const bool fold = items.substr(at, e - at).find(":0") == std::string::npos;
        at = e + 1;
        for (int64_t k = 1;; k++) {
            const DISPLINE* l = view_line(list, k, 1);
            if (!l) break;
            if (text_linenum(t, outline_entry_parastart(l)) != line) continue;
            if (((l->flags & DLF_FOLDED) != 0) != fold) view_fold(list, k, fold ? FOLD_ON : 0);
            break;
        }
    }
    view_lock_redraw(list, VLR_END);
}

void outline_block_select(HVIEW list, int64_t start, int64_t end) {
    if (!list || !list->text) return;
    HTEXT t = list->text;
    text_setcur(t, end);
    text_lineup(t);
    caret_sync(list);
    list->selmode = OLB_SELMODE;
    sel_begin(list, OLB_SELMODE);
    text_setcur(t, start);
    caret_sync(list);
    sel_follow_caret(list, 1);
}

HTEXT prog_system_cfg(uint32_t id) { return prog_roads.load_cfg ? prog_roads.load_cfg(id, "system") : nullptr; }
