// Replace and replace all: one engine for the replace commands, scripts and other callers;
// the confirmation asked at each match; small dialogs placed beside the caret.
#include "search/replace.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/cond.h"
#include "search/find.h"
#include "markup/re.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"

int search_replace_total = 0;
bool search_trace_replace = false;

namespace {

// 次を検索しますか / 次を検索しますか？ / 置換しますか？
const char kAskNext[] = "\x8E\x9F\x82\xF0\x8C\x9F\x8D\xF5\x82\xB5\x82\xDC\x82\xB7\x82\xA9";
const char kTitleNext[] = "\x8E\x9F\x82\xF0\x8C\x9F\x8D\xF5\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81" "H";
const char kTitleReplace[] = "\x92" "u\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81" "H";
// The button lines of the confirmation.
const char kLineOk[] = "OK(b)\t\x82\xCD\x82\xA2(&Y)\n";                              // はい(&Y)
const char kLineNo[] = "NO\t\x82\xA2\x82\xA2\x82\xA6(&N)\n";                          // いいえ(&N)
const char kLineEndN[] = "END\t\x82\xB1\x82\xB1\x82\xC5\x8F" "I\x97\xB9(&N)\n";       // ここで終了(&N)
const char kLineCancel[] = "CANCEL\t\x83" "L\x83\x83\x83\x93\x83" "Z\x83\x8B\n";        // キャンセル
const char kLineConf[] = "CONF\t\x92" "u\x8A\xB7\x82\xB5\x82\xC4\x8A" "m\x94" "F(&E)\n";  // 置換して確認(&E)
const char kLineEndE[] = "END\t\x82\xB1\x82\xB1\x82\xC5\x8F" "I\x97\xB9(&E)\n";       // ここで終了(&E)
const char kLineAll[] = "ALL\t\x91" "S\x92" "u\x8A\xB7(&A)\n";                        // 全置換(&A)
// %d個置換しました
#define REPLACED_FMT "%d\x8C\xC2\x92" "u\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD"

// The search-in-progress counters of the views (2 bits each) and the view with a question open.
std::map<HVIEW, int> g_busy;
HVIEW g_question = nullptr;
// The confirmation's last rectangle, for the life of the process.
RECT g_confirm_rect{};
bool g_confirm_rect_set = false;

bool is_answer(int64_t r) {
    return r == CONFIRM_OK || r == CONFIRM_NO || r == CONFIRM_CANCEL || r == CONFIRM_CONF || r == CONFIRM_END ||
           r == CONFIRM_ALL;
}

// Regular-expression mode: "$" before a digit or "&" means what "\" means there.
std::string dollar_rewrite(const char* s) {
    std::string r(s);
    for (size_t i = 0; i + 1 < r.size(); i++)
        if (r[i] == '$' && ((r[i + 1] >= '0' && r[i + 1] <= '9') || r[i + 1] == '&')) r[i] = '\\';
    return r;
}

bool has_line_break(HTEXT t, int64_t at, int64_t n) {
    for (int64_t i = 0; i < n; i++) {
        const char* p = text_posptr(t, at + i);
        if (p && (*p == '\n' || *p == '\r')) return true;
    }
    return false;
}

void send_frame(HVIEW v, uint32_t cmd, bool post) {
    if (!v || !v->hwnd) return;
    HWND f = win_get_frame(v->hwnd);
    if (!f) return;
    if (post)
        PostMessage(f, WM_CHILDCMD, cmd, int64_t(intptr_t(v->hwnd)));
    else
        SendMessage(f, WM_CHILDCMD, cmd, int64_t(intptr_t(v->hwnd)));
}

}  // namespace

int search_replace_busy(HVIEW v) {
    auto it = g_busy.find(v);
    return it == g_busy.end() ? 0 : it->second;
}

HVIEW search_question_view() { return g_question; }

// The replacement is worked on in a copy, so a caller's constant string stays as it is.
int search_replace_str(HTEXT t, const char* pattern, const char* replacement, uint32_t flags) {
    if (!t || !pattern || !replacement) return 0;
    std::string r(replacement);
    return search_replace(t, pattern, r.data(), flags, 0, 0);
}

int search_replace(HTEXT t, const char* pattern, char* replacement, uint32_t flags, uint32_t options,
                   uint32_t call) {
    if (!t) return 0;
    // 1. The view and the flags.
    HVIEW v = t->view;
    flags &= ~(SRCH_BACKWARD | SRCH_ATSTART);
    if (v && v->hexbytes) flags |= SRCH_BYTES;
    bool single = (call & REPLCALL_SINGLE) != 0;
    bool confirm = (options & REPL_CONFIRM) && v;
    const bool regex = (flags & SRCH_REGEX) != 0;

    // 2. The range: the selection (a box as its pieces), the marked region, or cursor to end.
    const int64_t cur0 = text_getcur(t);
    int64_t start = (options & REPL_FROMSTART) ? 0 : cur0;
    int64_t end = text_len(t);
    bool insel = false, box = false;
    std::vector<BOXPIECE> pieces;
    if ((options & REPL_INSEL) && !(options & REPL_FROMSTART) && v && v->selmode && !single && sel_start(v) < sel_end(v)) {
        insel = true;
        if (sel_mode(v) == SELMODE_BOX) {
            box = true;
            BOXRANGES br{};
            if (sel_box_op(v, BOX_RANGES, nullptr, &br) && br.pieces) {
                for (int64_t i = 0; i < br.count; i++)
                    if (br.pieces[i].len) pieces.push_back(br.pieces[i]);
                std::free(br.pieces);
            }
            if (!pieces.empty()) {
                start = int64_t(pieces.front().pos);
                end = int64_t(pieces.back().pos + pieces.back().len);
            } else {
                start = end = cur0;
            }
        } else {
            start = sel_start(v);
            end = sel_end(v);
        }
    } else if (t->markstart != t->markend) {
        start = text_viewstart(t);
        end = text_viewend(t);
    }
    int64_t back = cur0;  // where the caret returns
    int32_t row = v ? caret_row(v) : 0;

    // 3. The selection to restore.
    uint32_t selkind = v ? sel_mode(v) : 0;
    bool reversed = v && sel_is_reversed(v);

    // 4. The replacement: a copy, so constants and the conditions' own field stay as they are.
    std::string rep = replacement ? (regex ? dollar_rewrite(replacement) : std::string(replacement)) : std::string();
    const bool hasbs = rep.find('\\') != std::string::npos;
    const bool aware = regex && hasbs;
    const bool plainexp = !regex && (flags & SRCH_ESCAPES) && hasbs;

    // 5. The bulk threshold; the search-in-progress counter.
    const int threshold = t->style ? 50 : 1000;
    if (v) g_busy[v] = (g_busy[v] + 1) & 3;

    // 6. All tabs: the start is announced once.
    const bool alltabs = (flags & SRCH_ALLTABS) && v;
    const bool interactive = (call & REPLCALL_CMD) && v;
    if (alltabs && !(call & REPLCALL_NEXTTAB)) {
        search_replace_total = 0;
        send_frame(v, FRAMECMD_ALLTABS_START, false);
    }

    // 7. The selection goes; redraws wait.
    if (interactive) sel_clear(v);
    bool frozen = false, bulk = false;
    if (!confirm && v) {
        view_text_freeze(t, 1);
        frozen = true;
    }
    if (!v) {
        view_text_bulk(t, 1);
        bulk = true;
    }

    // 8. The pattern, compiled once.
    // A box without pieces replaces nothing.
    SEARCHPAT* sp = (pattern && *pattern && !(box && pieces.empty())) ? text_patnew(t, pattern, flags) : nullptr;
    REGEX* re = sp ? text_patregex(sp) : nullptr;
    if (aware) re_number_reset(re);
    const bool wasrestricted = t->restricted;
    if (!wasrestricted) text_restrict(t, 1);
    HTEXT scratch = nullptr;
    if (aware) {
        scratch = text_new();
        if (scratch) scratch->lfmode = t->lfmode;
    }

    // 9. The loop.
    int count = 0;
    int64_t pos = start;
    bool incl = true;
    while (sp) {
        int64_t mlen = 0;
        int64_t at = text_find(t, pos, end, sp, flags | SRCH_COMPILED | (incl ? uint32_t(SRCH_ATSTART) : 0u), &mlen);
        if (at < 0 || at > end) break;
        if (mlen < 0) mlen = 0;
        if (at + mlen > end) break;
        if (single && at != back && msgbox_yesno(kAskNext) != 6) break;
        size_t piece = 0;
        if (box) {
            while (piece < pieces.size() && !(int64_t(pieces[piece].pos) <= at &&
                                               at + mlen <= int64_t(pieces[piece].pos + pieces[piece].len)))
                piece++;
            if (piece == pieces.size()) {
                // Outside every piece: on from one character after its start, or it is found forever.
                pos = at;
                incl = false;
                continue;
            }
        }
        if (aware && scratch) {
            text_clear(scratch);
            search_expand_replace(scratch, t, sp, rep.c_str(), text_physpos(t, at), mlen, EXPAND_PATTERN);
        }
        const bool anchored = regex && re && re_anchored(re);
        const bool linebreak = anchored && has_line_break(t, at, mlen);
        text_setcur(t, at);
        text_gaptocur(t);
        uint32_t ans = CONFIRM_OK;
        if (confirm) {
            view_text_freeze(t, 1);
            search_show_match(t, at, mlen, 1);
            view_text_freeze(t, 0);
            g_question = win_focus_view();
            if (!g_question) g_question = v;
            ans = search_confirm(t, single ? 0x100 : 0);
            g_question = nullptr;
            if (ans == CONFIRM_CANCEL) break;
            if (ans == CONFIRM_END) {
                back = at;
                break;
            }
            if (ans == CONFIRM_ALL) {
                confirm = false;
                single = false;
                ans = CONFIRM_OK;
                if (!frozen) {
                    view_text_freeze(t, 1);
                    frozen = true;
                }
            }
            text_setcur(t, at);
        }
        if (!confirm && !bulk && count > threshold) {
            view_text_bulk(t, 1);
            bulk = true;
        }
        if (ans == CONFIRM_OK || ans == CONFIRM_CONF) {
            if (mlen) text_delete(t, mlen);
            if (end >= at + mlen)
                end -= mlen;
            else if (end > at)
                end = at;
            if (back >= at + mlen)
                back -= mlen;
            else if (back > at)
                back = at;
            int64_t ins = 0;
            if (aware) {
                if (scratch && text_len(scratch)) ins = text_addpart(t, scratch, 0, text_len(scratch));
            } else if (plainexp) {
                ins = search_expand_replace(t, t, nullptr, rep.c_str(), 0, 0, EXPAND_REGEX);
            } else if (!rep.empty()) {
                ins = text_addbytes(t, rep.data(), int64_t(rep.size()));
            }
            end += ins;
            if (back > at) back += ins;
            if (box) {
                int64_t d = ins - mlen;
                pieces[piece].len = uint64_t(int64_t(pieces[piece].len) + d);
                for (size_t i = piece + 1; i < pieces.size(); i++) pieces[i].pos = uint64_t(int64_t(pieces[i].pos) + d);
            }
            incl = mlen > 0 && !(regex && ins == 0 && anchored && !linebreak);
            count++;
            if (ans == CONFIRM_CONF) {
                uint32_t a2 = search_confirm(t, single ? 0x102 : 2);
                if (a2 == CONFIRM_CANCEL) break;
                if (a2 == CONFIRM_END) {
                    back = at;
                    break;
                }
            }
        } else {
            incl = false;  // NO: this match stays, the next one is asked about
        }
        pos = text_getcur(t);
        if (single) break;
    }

    // 10. The pattern goes; one relayout, one redraw.
    if (!wasrestricted) text_restrict(t, 0);
    text_patfree(sp);
    text_free(scratch);
    if (bulk) {
        text_setcur(t, start);
        view_text_bulk(t, 0);
    }
    if (frozen) view_text_freeze(t, 0);

    // 11. Caret and selection.
    if (v) {
        if (insel) {
            int64_t a = start, b = end;
            if (box && !pieces.empty()) {
                a = int64_t(pieces.front().pos);
                b = int64_t(pieces.back().pos + pieces.back().len);
            }
            int64_t anchor = reversed ? b : a, caret = reversed ? a : b;
            if (box) {
                text_setcur(t, anchor);
                caret_sync(v);
                sel_begin(v, SELMODE_BOX);
                text_setcur(t, caret);
                caret_sync(v);
                sel_follow_caret(v, 0);
            } else {
                sel_set_range(v, caret, anchor);
            }
            if (selkind != SELMODE_AUTO_PARA) v->sel.flags |= SELF_SEARCH;
            caret_row_by_pref(v);
        } else if (single) {
            if (interactive) sel_clear(v);
            caret_sync(v);
        } else {
            if (interactive) sel_clear(v);
            text_setcur(t, back < 0 ? 0 : (back > text_len(t) ? text_len(t) : back));
            caret_sync(v);
            if (v->hwnd) InvalidateRect(v->hwnd, nullptr);
            caret_set_row(v, row);
        }
    } else {
        text_setcur(t, back < 0 ? 0 : (back > text_len(t) ? text_len(t) : back));
    }

    // 12. The counter goes down; the count is reported.
    if (v) {
        auto it = g_busy.find(v);
        if (it != g_busy.end() && --it->second <= 0) g_busy.erase(it);
    }
    if (interactive) {
        if (alltabs) {
            search_replace_total += count;
            send_frame(v, FRAMECMD_REPLACED_TAB, true);
        } else if (!single) {
            statmsg_printf(REPLACED_FMT, count);
            tip_printf("-res " REPLACED_FMT, count);
            if (search_trace_replace) win_trace(REPLACED_FMT "\n", count);
        }
    }
    return count;
}

int search_replace_cmd(HVIEW v, uint32_t call) {
    if (!v || !v->text) return 0;
    HTEXT cond = search_get_cond();
    int64_t n = 0;
    const char* f = cond ? rec_getraw(cond, SCF_FIND, &n) : nullptr;
    std::string find = f ? std::string(f, size_t(n)) : std::string();
    n = 0;
    const char* r = cond ? rec_getraw(cond, SCF_REPLACE, &n) : nullptr;
    std::string rep = r ? std::string(r, size_t(n)) : std::string();
    uint32_t flags = search_cond_flags(cond);
    uint32_t options = cond ? uint32_t(rec_getint(cond, SCF_FTO)) : 0;
    return search_replace(v->text, find.c_str(), rep.data(), flags, options, call | REPLCALL_CMD);
}

uint32_t search_confirm(HTEXT t, uint32_t type) {
    const uint32_t low = type & 0xFF;
    HWND box = dlg_new();
    HWND pane = box ? dlg_new_pane(box) : nullptr;
    if (!pane) {
        if (box) DestroyWindow(box);
        return CONFIRM_CANCEL;
    }
    dlg_set(box, DLG_TITLE, reinterpret_cast<intptr_t>(low == 2 ? kTitleNext : kTitleReplace));
    std::string lines = kLineOk;
    lines += low == 2 ? kLineEndN : kLineNo;
    lines += kLineCancel;
    if (!(type & 0x100)) {
        if (low == 0) lines += kLineConf;
        if (low == 1) lines += kLineEndE;
    }
    if (low != 2) lines += kLineAll;
    HTEXT bt = text_newstr(lines.c_str());
    dlg_add_buttons(pane, bt, 16779284, ID_FIELD_FIRST, SIDE_BOTTOM);
    text_free(bt);
    if (win_prefilter_keyinput) {
        search_place_dialog(box, t, 1, 0);
    } else {
        if (g_confirm_rect_set)
            SetWindowPos(box, nullptr, g_confirm_rect.left, g_confirm_rect.top, g_confirm_rect.right - g_confirm_rect.left,
                         g_confirm_rect.bottom - g_confirm_rect.top, SWP_NOZORDER);
        dlg_show(box);
    }
    uint32_t answer = CONFIRM_CANCEL;
    for (;;) {
        int64_t r = dlg_run_once(box);
        if (is_answer(r)) {
            answer = uint32_t(r);
            break;
        }
        // A loop that ends without an answer (a script that ran out) stops the run.
        if (r == -1 || !IsWindow(box)) break;
    }
    if (IsWindow(box)) {
        GetWindowRect(box, &g_confirm_rect);
        g_confirm_rect_set = true;
        dlg_close(box);
    }
    return answer;
}

void search_place_dialog(HWND dialog, HTEXT t, uint32_t mode, uint32_t widthkey) {
    if (!dialog) return;
    // 1. What the mode means now.
    if (mode == 765) mode = win_prefilter_keyinput ? 0 : 22562753;
    if (mode == 0) {
        frame_show(dialog, 0);
        return;
    }
    // 2. The anchor: the mouse pointer, or the caret's line in screen coordinates.
    HVIEW v = t ? t->view : nullptr;
    bool mouse = mode == 22562753 || (mode == 74607 && !win_prefilter_keyinput);
    bool have = false;
    POINT at{};
    int32_t linetop = 0, linebottom = 0, gap = 0;
    if (mouse) {
        have = GetCursorPos(&at) != 0;
        linetop = linebottom = at.y;
        gap = win_ui_size_pt();
    } else if (v && v->hwnd) {
        POINT cp{};
        caret_client_point(v, &cp);
        int32_t lh = v->lineheight > 0 ? v->lineheight : 16;
        if (v->vertical) {
            // The line runs down: its breadth is along x, mirrored from the right edge.
            RECT rc{};
            GetClientRect(v->hwnd, &rc);
            cp = POINT{rc.right - cp.y - lh, cp.x};
        }
        ClientToScreen(v->hwnd, &cp);
        at = cp;
        linetop = cp.y;
        linebottom = cp.y + lh;
        gap = v->drawgap > 0 ? v->drawgap : 0;
        have = true;
    }
    // 3. Beside the caret, but no caret: at the mouse pointer.
    if (!have && mode == 74607 && widthkey) {
        have = GetCursorPos(&at) != 0;
        linetop = linebottom = at.y;
        gap = win_ui_size_pt();
    }
    // 4. No anchor: the ordinary show.
    if (!have) {
        frame_show(dialog, 0);
        return;
    }
    RECT rc{};
    frame_calc_rect(dialog, &rc, 0);
    int32_t w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (mode == 74607 && widthkey) {
        int32_t stored = rec_getint(search_get_cond(), widthkey);
        if (stored > 0) w = stored;
    }
    // 5. Above the caret line when it is below the work area's middle, else below it.
    RECT work{};
    win_get_workarea(&work);
    int32_t mid = (work.top + work.bottom) / 2;
    int32_t top = linetop > mid ? linetop - gap - h : linebottom + gap;
    RECT n{at.x, top, at.x + w, top + h};
    win_clamp_rect(dialog, &n, 0);
    SetWindowPos(dialog, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER);
    frame_cmd(dialog, 899069, 0);
}
