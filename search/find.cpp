#include "search/find.h"

#include <algorithm>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/ime.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "ui/olpane.h"
#include "frame/sidepane.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/outline.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "markup/heading.h"

namespace {

constexpr uint32_t kHistSearch = 1157325524;
constexpr uint32_t kDefaultKeys = 30146;
// "見つかりません: %s", "見つかりません"
const char kNotFoundFmt[] = "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1: %s";
const char kNotFound[] = "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";

// The view's two marks: a selection taken over by a search carries SELF_SEARCH; a found match
// is a search hit, SELF_MOVED together with it.
constexpr uint16_t kFoundMatch = SELF_MOVED | SELF_SEARCH;

bool found_match(HVIEW v) { return (v->sel.flags & kFoundMatch) == kFoundMatch; }

int found_line_divisor() { return int(cfg_prefs.scrjmp & 7); }

// The bytes of a logical range, both sides of the gap.
std::string range_bytes(HTEXT t, int64_t a, int64_t b) {
    std::string out;
    int64_t pieces[4];
    const int n = text_splitrange(t, a, b, pieces);
    for (int i = 0; i < n; i++) out.append(t->buf + pieces[2 * i], size_t(pieces[2 * i + 1] - pieces[2 * i]));
    return out;
}

void tell_frame(HVIEW v, uint32_t cmd, bool post) {
    HWND frame = v && v->hwnd ? win_get_toplevel(v->hwnd) : nullptr;
    if (!frame || frame == v->hwnd) return;
    const int64_t lp = int64_t(intptr_t(v->hwnd));
    if (post) PostMessage(frame, WM_CHILDCMD, cmd, lp);
    else SendMessage(frame, WM_CHILDCMD, cmd, lp);
}

// A selection on one line that is no found match becomes the search text and heads the history
// with its flags.
void pick_up_selection(HVIEW v, HTEXT cond) {
    if (!cfg_prefs.schget || !v->selmode || !sel_nonempty(v) || found_match(v)) return;
    const int64_t a = sel_start(v), b = sel_end(v);
    if (a < 0 || b <= a) return;
    const std::string s = range_bytes(v->text, a, b);
    if (s.empty() || s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos) return;
    rec_setraw(cond, SCF_FIND, s.c_str());
    v->sel.flags |= SELF_SEARCH;
    const uint32_t flags = uint32_t(rec_getint(cond, SCF_FFIND)) & ~SRCH_BACKWARD;
    const std::string entry = s + "\t" + std::to_string(flags);
    if (HTEXT list = hist_open(kHistSearch, HO_CHANGE)) {
        hist_add_ex(list, entry.c_str(), HA_FIELD);
        text_free(list);
    }
}

// The section around the cursor for SRCH_SECTION: backward from the cursor's heading line (or the
// nearest one above), forward up to the next heading.
int64_t section_start(HTEXT t, int64_t cur) {
    const int64_t lo = text_rangestart(t);
    int64_t p = text_bol(t, cur);
    while (p >= 0) {
        if (outline_heading_level(t, text_physpos(t, p), nullptr) > 0) return p;
        if (p <= lo) break;
        const int64_t q = text_bol(t, p - 1);
        if (q < 0 || q >= p) break;
        p = q;
    }
    return lo;
}

int64_t section_end(HTEXT t, int64_t cur) {
    const int64_t hi = text_rangeend(t);
    int64_t p = text_bol(t, cur);
    while (p >= 0 && p < hi) {
        const int64_t q = text_nextlinelog(t, p);
        if (q <= p || q >= hi) break;
        if (outline_heading_level(t, text_physpos(t, q), nullptr) > 0) return q;
        p = q;
    }
    return hi;
}

bool outside_marks(HTEXT t, int64_t pos, int64_t len) {
    if (t->markstart == t->markend) return false;
    const int64_t a = int64_t(std::min(t->markstart, t->markend)), b = int64_t(std::max(t->markstart, t->markend));
    return pos < a || pos + len > b;
}

// One plain search from the cursor; the match length into *mlen.
int64_t find_plain(HVIEW v, HTEXT t, HTEXT cond, uint32_t flags, bool atcur, int64_t* mlen, bool* bad) {
    const int64_t cur = text_getcur(t);
    uint32_t f = search_cond_flags(cond) & ~(SRCH_BACKWARD | SRCH_ATSTART);
    if (atcur) f |= SRCH_ATSTART;
    if (v->hexbytes) f |= SRCH_BYTES;
    int64_t len = 0;
    const char* find = rec_getraw(cond, SCF_FIND, &len);
    if (!find || len <= 0) return -1;
    const std::string pat(find, size_t(len));
    const uint64_t kept = t->b32 & TEXT_REGEXCACHE;
    t->b32 |= TEXT_REGEXCACHE;
    const uint32_t dir = flags & SRCH_BACKWARD;
    // The pattern carries the direction; the call's own flags say where the range starts.
    SEARCHPAT* sp = text_patnew(t, pat.c_str(), (f & ~uint32_t(SRCH_SECTION | SRCH_ALLTABS)) | dir);
    int64_t r = -1;
    if (!sp || ((f & SRCH_REGEX) && !text_patregex(sp))) {
        *bad = true;  // the expression's own message stands
    } else if (dir) {
        const int64_t from = (f & SRCH_SECTION) ? section_start(t, cur) : 0;
        r = text_find(t, from, cur, sp, SRCH_COMPILED | SRCH_BACKWARD | (f & SRCH_ATSTART), mlen);
    } else {
        const int64_t to = (f & SRCH_SECTION) ? section_end(t, cur) : text_len(t);
        r = text_find(t, cur, to, sp, SRCH_COMPILED | (f & SRCH_ATSTART), mlen);
    }
    text_patfree(sp);
    if (!kept) t->b32 &= ~TEXT_REGEXCACHE;
    if (r >= 0 && outside_marks(t, r, *mlen)) r = -1;
    return r;
}

// The next or previous part of a partially loaded file, after the question.
bool move_part(HVIEW v, bool back) { return vcmd_partial_shift(v, (back ? 0 : PS_FORWARD) | PS_ASK) != 0; }

int find_in(HVIEW v, HTEXT t, HTEXT cond, uint32_t flags, uint32_t options) {
    const bool back = (flags & SRCH_BACKWARD) != 0;
    const bool alltabs = (search_cond_flags(cond) & SRCH_ALLTABS) != 0;
    bool atcur = (options & FINDOPT_ATCUR) || (flags & SRCH_ATSTART);
    // Each move to another part searches it from its first (or last) byte; a guard against a
    // layer that keeps answering that it moved.
    for (int moves = 0; moves < 1024; moves++) {
        if (rec_getint(cond, SCF_ADVANCED)) {
            HTEXT m = search_new_matcher(cond);
            if (!m) return 0;
            const int64_t n = search_match_next(m, t, (back ? uint32_t(SRCH_BACKWARD) : 0u) | (atcur ? uint32_t(SRCH_ATSTART) : 0u), 0);
            text_free(m);
            if (n > 0) {
                caret_sync(v);
                ovw_expand_cursor(v);
                search_mark_match(v, text_getcur(t), n, 0);
                return 1;
            }
            if (move_part(v, back)) {
                atcur = true;
                continue;
            }
            statmsg_printf("%s", kNotFound);
            return 0;
        }
        int64_t len = 0;
        const char* find = rec_getraw(cond, SCF_FIND, &len);
        if (!find || len <= 0) return 0;
        const std::string shown(find, size_t(len));
        int64_t mlen = 0;
        bool bad = false;
        const int64_t r = find_plain(v, t, cond, flags, atcur, &mlen, &bad);
        if (bad) return 0;
        if (r >= 0) {
            search_show_match(t, r, mlen, 0);
            return 1;
        }
        if (move_part(v, back)) {
            atcur = true;
            continue;
        }
        if (alltabs) tell_frame(v, back ? FRAMECMD_PREV_TAB : FRAMECMD_NEXT_TAB, true);
        else statmsg_printf(kNotFoundFmt, shown.c_str());
        return 0;
    }
    return 0;
}

}  // namespace

int search_find(HVIEW v, uint32_t flags, uint32_t options) {
    HTEXT t = v ? v->text : nullptr;
    HTEXT cond = search_get_cond();
    if (!t || !cond) return 0;
    // The text's first view is the one searched and shown.
    if (t->view) v = t->view;
    // Restricted to the visible range for the search; a restriction already set stays.
    const bool restricted = !t->restricted && text_restrict(t, 1);
    if (options & FINDOPT_PICKUP) pick_up_selection(v, cond);
    bool frozen = false;
    if (v->selmode && (v->sel.flags & SELF_SEARCH)) {
        view_lock_redraw(v, VLR_BEGIN);
        frozen = true;
        sel_begin(v, 0);
    }
    if (options & FINDOPT_HILITE) syn_update_highlight(v, 1);
    if ((search_cond_flags(cond) & SRCH_ALLTABS) && !(options & (FINDOPT_ATCUR | FINDOPT_QUIET)))
        tell_frame(v, FRAMECMD_ALLTABS_START, false);
    const int r = find_in(v, t, cond, flags, options);
    if (frozen) view_lock_redraw(v, VLR_END);
    if (restricted) text_restrict(t, 0);
    return r;
}

void search_show_match(HTEXT t, int64_t pos, int64_t len, int force) {
    HVIEW v = t ? t->view : nullptr;
    if (!v || pos < 0) return;
    const int n = found_line_divisor();
    if (n) view_lock_redraw(v, VLR_BEGIN);
    text_setcur(t, pos);
    HVIEW shown = v;
    bool onbar = false;
    HVIEW pane = outline_find_pane(v);
    HVIEW doc = pane ? outline_find_docview(pane) : nullptr;
    if (pane && doc) {
        caret_sync(pane);
        ovw_expand_cursor(doc);
        caret_sync(doc);
        shown = doc;
        if (HVIEW bar = outline_find_headlist(doc); bar && bar != doc) {
            outline_on_text_changed(doc, pos);
            // A match on the heading the bar shows is shown there, where that heading is edited.
            const int64_t head = bar->headbarpos;
            onbar = head >= 0 && head == text_bol(t, pos) &&
                    outline_heading_level(t, text_physpos(t, head), nullptr) > 0;
            HWND focus = GetFocus();
            if (onbar) {
                if (focus && focus == doc->hwnd && bar->hwnd) SetFocus(bar->hwnd);
                sel_clear(bar);
                shown = bar;
            } else if (focus && focus == bar->hwnd && doc->hwnd) {
                SetFocus(doc->hwnd);
            }
        }
    } else {
        caret_sync(v);
        ovw_expand_cursor(v);
    }
    search_mark_match(shown, pos, len, force ? 4 : 0);
    if (n) {
        if (!onbar) caret_row_by_pref(shown);
        view_lock_redraw(v, VLR_END);
    }
}

void view_select_found(HVIEW v, int64_t pos, int64_t len, uint32_t flags) { search_mark_match(v, pos, len, flags); }

void search_mark_match(HVIEW v, int64_t pos, int64_t len, uint32_t flags) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || pos < 0) return;
    const int64_t tl = text_len(t);
    if (pos > tl) pos = tl;
    if (len < 0) len = 0;
    if (len > tl - pos) len = tl - pos;
    const bool inputstate = v->mlinput || (v->sysimebits & SYSIME_SHOWN);
    if (((v->sel.flags & SELF_EXTEND) || inputstate) && !(flags & 4)) {
        caret_sync(v);
        return;
    }
    uint32_t style = cfg_prefs.schmat & 3;
    if (style == 0) {
        const uint32_t keys = v->keyset ? v->keyset : (cfg_prefs.key ? cfg_prefs.key : kDefaultKeys);
        style = keys == kDefaultKeys ? 3 : 2;
    }
    if (v->hexbytes && len > 0) len--;
    const bool atend = (flags & 1) != 0;
    if ((flags & 4) || (style == 3 && !(flags & 2))) {
        view_lock_redraw(v, VLR_BEGIN);
        text_setcur(t, atend ? pos : pos + len);
        sel_begin(v, SELMODE_CHAR);
        v->sel.flags |= kFoundMatch;
        text_setcur(t, atend ? pos + len : pos);
        caret_sync(v);
        sel_follow_caret(v, 0);
        view_lock_redraw(v, VLR_END);
        return;
    }
    if (style == 1 && !(flags & 2)) {
        caret_sync(v);
        return;
    }
    view_lock_redraw(v, VLR_BEGIN);
    v->cb.hlpos = pos;
    v->cb.hllen = uint16_t(len > UINT16_MAX ? UINT16_MAX : len);
    if (flags & 2) text_setcur(t, atend ? pos + len : pos);
    caret_sync(v);
    view_lock_redraw(v, VLR_END);
}
