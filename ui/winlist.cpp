#include "ui/winlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/viewstr.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/mtimer.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kFrameIdKey = 257044003;
constexpr uint32_t kInputSource = 24226601;
constexpr uint32_t kHelpKey = 2239356292u;
constexpr uint32_t kColumns = 1211117743;
constexpr uint32_t kActivate = 27595204, kSelect = 993427363;
constexpr uint32_t kHistory = 912422;
constexpr uint32_t kTypedOp = 15791240, kImeOp = 15781865;
constexpr uint32_t kListStyle = 21233674;
constexpr int kListId = 30200, kMainView = 30200;
enum : uint32_t {
    kClose = 5618849,
    kSaveAll = 292037,
    kOpen = 720770,
    kOther = 1151569920,
};

// "ウィンドウ一覧"
const char kTitle[] = "\x83""E\x83""B\x83\x93\x83h\x83""E\x88\xEA\x97\x97";
// "CLOSE\tウィンドウを閉じる(&C)%s\n", "SAVEAL\tすべて保存(&L)%s\n", "OPEN\t開く(&O) >>%s\n", each
// given an empty string for its "%s".
const char kButtons[] =
    "CLOSE\t\x83""E\x83""B\x83\x93\x83h\x83""E\x82\xF0\x95\xC2\x82\xB6\x82\xE9(&C)\n"
    "--\n"
    "SAVEAL\t\x82\xB7\x82\xD7\x82\xC4\x95\xDB\x91\xB6(&L)\n"
    "--\n"
    "OPEN\t\x8AJ\x82\xAD(&O) >>\n";

struct Line {
    size_t start, end;  // the line's bytes, without its line break
};

std::vector<Line> lines_of(const std::string& s) {
    std::vector<Line> out;
    size_t at = 0;
    while (at < s.size()) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        size_t stop = e > at && s[e - 1] == '\r' ? e - 1 : e;
        out.push_back({at, stop});
        at = e + 1;
    }
    return out;
}

// Field n (from 0) of the line.
std::string field(const std::string& s, const Line& l, int n) {
    return str_fieldstr(s.substr(l.start, l.end - l.start), n + 1);
}

// The byte where field n of the line starts; the line's end when it has fewer fields.
size_t field_start(const std::string& s, const Line& l, int n) {
    size_t at = l.start;
    for (int i = 0; i < n; i++) {
        size_t tab = s.find('\t', at);
        if (tab == std::string::npos || tab >= l.end) return l.end;
        at = tab + 1;
    }
    return at;
}

int level_of(const std::string& s, const Line& l) { return std::atoi(field(s, l, 0).c_str()); }

HWND handle_of(const std::string& f) { return reinterpret_cast<HWND>(intptr_t(std::strtoll(f.c_str(), nullptr, 10))); }

// "e:f" or "f": the pane id (dflt without one) and the tab id.
void parse_tab(const std::string& f, int dflt, int* pane, uint32_t* tab) {
    const size_t colon = f.find(':');
    if (colon == std::string::npos) {
        *pane = dflt;
        *tab = uint32_t(std::strtoul(f.c_str(), nullptr, 10));
    } else {
        *pane = std::atoi(f.substr(0, colon).c_str());
        *tab = uint32_t(std::strtoul(f.c_str() + colon + 1, nullptr, 10));
    }
}

// The index of the line that holds the text position.
size_t line_at(const std::vector<Line>& ls, int64_t pos) {
    for (size_t i = 0; i < ls.size(); i++)
        if (int64_t(ls[i].end) >= pos) return i;
    return ls.empty() ? 0 : ls.size() - 1;
}

int64_t line_offset(HTEXT t, int64_t n) {
    const std::string s = text_string(t);
    const auto ls = lines_of(s);
    if (n < 1 || size_t(n) > ls.size()) return -1;
    return int64_t(ls[size_t(n - 1)].start);
}

void caret_to_line(HVIEW v, int64_t n) {
    if (!v || !v->text) return;
    const int64_t at = line_offset(v->text, n);
    if (at < 0) return;
    text_setcur(v->text, at);
    caret_from_text(v, 0);
}

HVIEW list_view(HWND dialog) {
    HWND pane = dialog ? GetDlgItem(dialog, ID_TEXTPANE) : nullptr;
    return view_of_window(pane ? GetDlgItem(pane, kListId) : nullptr);
}

}  // namespace

int64_t win_list_number(HTEXT list, HWND frame, HTEXT marks, int flags) {
    if (!list) return 0;
    HWND sp = frame ? frame_active_split(frame) : nullptr;
    const int c = sp && sp != frame ? sp->id : 0;
    HWND vw = frame ? frame_get_viewwnd(frame) : nullptr;
    const uint32_t b = vw ? uint32_t(vw->id) : 0;

    std::string s = text_string(list);
    const auto ls = lines_of(s);
    // Numbers are put in afterwards, last first, so that the offsets stay right.
    std::vector<std::pair<size_t, std::string>> inserts;
    int64_t result = 0;
    bool found = false;
    HWND group = nullptr;
    int i = 0;
    auto digit = [&] { return std::string(1, char(i <= 8 ? '1' + i : '0')) + WINLIST_DIGIT_SEP; };
    for (size_t k = 0; k < ls.size(); k++) {
        const Line& l = ls[k];
        if (level_of(s, l) == 1) {
            group = handle_of(field(s, l, 1));
            if (!group) break;
            if (group == frame && !found) result = int64_t(k + 1);
            int entries = 0;
            for (size_t j = k + 1; j < ls.size() && level_of(s, ls[j]) != 1; j++) entries++;
            if (entries <= 1) {
                if (marks) {
                    text_gotoend(marks);
                    text_addtext(marks, (std::to_string(k + 1) + "\n").c_str());
                }
                if (i <= 9) inserts.push_back({field_start(s, l, 2), digit()});
            }
            continue;
        }
        int e = 0;
        uint32_t f = 0;
        parse_tab(field(s, l, 1), 0, &e, &f);
        if (!found && group && group == frame && e == c && f == b) {
            result = int64_t(k + 1);
            found = true;
            if ((flags & WLN_FIND) || i > 9) break;
        }
        if (!(flags & WLN_FIND) && i <= 9) {
            inserts.push_back({field_start(s, l, 2), digit()});
            i++;
        }
    }
    if (!inserts.empty()) {
        const int64_t cur = text_getcur(list);
        for (auto it = inserts.rbegin(); it != inserts.rend(); ++it) s.insert(it->first, it->second);
        text_setstr(list, s.c_str());
        text_setcur(list, cur);
    }
    return result;
}

int win_list_parse(HTEXT list, WINADDR* out) {
    if (!out) return 0;
    *out = WINADDR{};
    if (!list) return 0;
    const std::string s = text_string(list);
    const auto ls = lines_of(s);
    if (ls.empty()) return 0;
    const size_t k = line_at(ls, text_getcur(list));
    const int level = level_of(s, ls[k]);
    if (level == 1) {
        out->frame = handle_of(field(s, ls[k], 1));
        return out->frame ? 1 : 0;
    }
    if (level != 2) return 0;
    int pane = 0;
    parse_tab(field(s, ls[k], 1), ID_SPLIT0, &pane, &out->tab);
    size_t g = k;
    while (g > 0 && level_of(s, ls[g]) != 1) g--;
    if (level_of(s, ls[g]) != 1) return 0;
    HWND frame = handle_of(field(s, ls[g], 1));
    if (!frame) {
        out->file = 1;
        return 1;
    }
    if (!IsWindow(frame)) return 0;
    out->frame = frame;
    out->pane = frame_split_pane(frame, pane);
    return out->pane ? 1 : 0;
}

int win_list_go(const WINADDR* a, HTEXT list, int flags) {
    if (!a) return 0;
    const bool activate = !(flags & WLG_SELECT);
    if (a->file) {
        if (!activate || !list) return 1;
        const std::string s = text_string(list);
        const auto ls = lines_of(s);
        if (ls.empty()) return 0;
        const std::string path = field(s, ls[line_at(ls, text_getcur(list))], 2);
        if (path.empty()) return 0;
        if (flags & WLG_HISTORY) hist_add_by_id(kHistory, path.c_str());
        app_open_file(path.c_str(), nullptr);
        return 1;
    }
    if (!a->frame || !IsWindow(a->frame)) return 0;
    if (a->tab) {
        HWND bar = a->pane ? GetDlgItem(a->pane, ID_TABBAR) : nullptr;
        if (activate) {
            if (a->pane == a->frame) {
                frame_cmd(a->frame, kActivate, 1);
            } else {
                frame_cmd(a->frame, kActivate, 0);
                if (a->pane) frame_cmd(a->pane, kActivate, 0);
            }
            if (flags & WLG_HISTORY) {
                HWND tab = bar ? GetDlgItem(bar, int(a->tab)) : nullptr;
                HVIEW v = view_of_window(tab ? GetDlgItem(tab, kMainView) : nullptr);
                if (v && v->text && v->text->hasfile && v->text->filename && *v->text->filename) {
                    hist_add_by_id(kHistory, v->text->filename);
                    hist_record_file(v->text->filename);
                }
            }
            if (bar) PostMessage(bar, WM_DOCOMMAND, kActivate, int64_t(a->tab));
        } else if (a->frame == app_first_window() && bar) {
            PostMessage(bar, WM_DOCOMMAND, kSelect, int64_t(a->tab));
        }
        return 1;
    }
    if (activate) {
        frame_cmd(a->frame, kActivate, 0);
        SetFocus(a->frame);
    }
    return 1;
}

int win_list_jump(HTEXT list, int flags) {
    WINADDR a;
    if (!win_list_parse(list, &a)) return 0;
    return win_list_go(&a, list, flags);
}

int64_t win_list_copydata_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    (void)wparam;
    auto* list = static_cast<HTEXT>(data);
    if (msg == WM_COPYDATA && lparam && list) {
        const auto* cd = reinterpret_cast<const COPYDATA*>(lparam);
        if (cd->id != WINLIST_ID || !cd->data) return 0;
        const std::string got(static_cast<const char*>(cd->data), cd->size);
        std::string add;
        for (const Line& l : lines_of(got)) {
            std::string one = got.substr(l.start, l.end - l.start);
            // A NUL ends what a frame wrote.
            one.resize(std::strlen(one.c_str()));
            if (one.empty()) continue;
            add += "02\t" + one + "\n";
        }
        text_gotoend(list);
        text_addtext(list, add.c_str());
    } else if (msg == WM_DOCOMMAND) {
        if (HVIEW v = list_view(w)) caret_to_text(v);
    }
    return 0;
}

int64_t win_list_digit_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_VIEWOP || (wparam != kTypedOp && wparam != kImeOp) || !lparam) return 0;
    const char ch = *reinterpret_cast<const char*>(lparam);
    if (ch < '0' || ch > '9') return 0;
    HVIEW v = view_of_window(w);
    if (!v || !v->text || v->imestate) return 1;
    const std::string s = text_string(v->text);
    const auto ls = lines_of(s);
    for (size_t k = 0; k < ls.size(); k++) {
        const std::string f = field(s, ls[k], 2);
        if (f.size() >= 2 && f[0] == ch && f[1] == ':') {
            caret_to_line(v, int64_t(k + 1));
            if (auto* dialog = static_cast<HWND>(data)) PostMessage(dialog, WM_DOCOMMAND, DLG_OK, 0);
            break;
        }
    }
    return 1;
}

int win_list_dialog() {
    if (frame_find_by_id(WINLIST_ID)) return 0;
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    HTEXT list = text_new();
    if (!pane || !list) {
        if (d) DestroyWindow(d);
        text_free(list);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kTitle));
    frame_set(d, kFrameIdKey, WINLIST_ID);
    win_hook_add(d, win_list_copydata_hook, list);
    if (HVIEW row = dlg_add_okcancel_wide(pane); row && row->text) {
        tobj_setstr(row->text, kHelpKey, "hed:window");
        text_gotoend(row->text);
        text_addtext(row->text, kButtons);
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }

    for (HWND w = app_first_window(); w; w = app_next_window(w)) {
        if (w == d || GetWindow(w, GW_OWNER) || !win_is_frame_class(w)) continue;
        char* title = win_text_dup(w);
        if (!title) continue;
        char head[48];
        std::snprintf(head, sizeof head, "01\t%lld\t", static_cast<long long>(reinterpret_cast<intptr_t>(w)));
        text_gotoend(list);
        text_addtext(list, (std::string(head) + title + "\n").c_str());
        mem_free(title);
        SendMessage(w, WM_GETVAL, WINLIST_ID, reinterpret_cast<int64_t>(d));
    }

    HTEXT marks = text_new();
    int64_t cur = win_list_number(list, win_top_owner(), marks, 0);
    text_rewind(list);
    HVIEW lv = view_create(list, pane, kListStyle, kListId, 0);
    if (lv) {
        win_hook_add(lv->hwnd, win_list_digit_hook, d);
        if (HTEXT rec = style_view_settings(lv)) rec_settext(rec, kColumns, "0,0,-1");
        view_reload(lv);
        const std::string folds = text_string(marks);
        for (size_t at = 0; at < folds.size();) {
            const int64_t n = std::atoll(folds.c_str() + at);
            const int64_t off = line_offset(list, n);
            if (off >= 0) {
                if (int64_t row = view_line_of_pos(lv, off)) view_fold(lv, row, FOLD_ON);
                if (cur == n + 1) cur = n;
            }
            const size_t e = folds.find('\n', at);
            at = e == std::string::npos ? folds.size() : e + 1;
        }
    }
    text_free(marks);
    frame_set(d, kInputSource, 1);
    // The list has no size of its own to ask the layout for: room for a screenful of lines.
    frame_set_centred(d, 560, 380);
    dlg_show(d);
    if (lv) {
        // Once laid out, and from the top: the list shows from its first line when the current
        // one fits.
        caret_to_line(lv, 1);
        caret_to_line(lv, cur ? cur : 1);
        SetFocus(lv->hwnd);
    }

    HWND lw = lv ? lv->hwnd : nullptr;
    int64_t r = DLG_CANCEL;
    for (;;) {
        r = dlg_run_once(d);
        if (!IsWindow(d) || r == -1 || r == DLG_CANCEL) {
            r = DLG_CANCEL;
            break;
        }
        if (r == DLG_OK || r == kClose || r == kSaveAll || r == kOpen || r == kOther) {
            if (HVIEW v = lw && IsWindow(lw) ? view_of_window(lw) : nullptr) caret_to_text(v);
            break;
        }
    }
    WINADDR a{};
    const int parsed = r != DLG_CANCEL && win_list_parse(list, &a);
    if (IsWindow(d)) {
        win_hook_remove(d, win_list_copydata_hook);
        dlg_close(d);
    }
    if (r == DLG_OK && parsed) {
        win_list_go(&a, list, 0);
    } else if (r == kClose && parsed && !a.file) {
        HWND bar = a.tab && a.pane ? GetDlgItem(a.pane, ID_TABBAR) : nullptr;
        HWND tab = bar ? GetDlgItem(bar, int(a.tab)) : nullptr;
        if (tab) PostMessage(tab, WM_CLOSE, 0, 0);
        else if (!a.tab) PostMessage(a.frame, WM_CLOSE, 0, 0);
    } else if (r == kSaveAll || r == kOpen || r == kOther) {
        if (HWND act = GetActiveWindow()) PostMessage(act, WM_DOCOMMAND, uint64_t(r), 0);
    }
    text_free(list);
    return 1;
}

int frame_count_get() { return frame_count; }

int win_close_minimizes() { return 0; }

void mtimer_arm95() { mtimer_set(95, 200); }
