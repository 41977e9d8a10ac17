#include "frame/tabview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vmenu.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framename.h"
#include "frame/keytab.h"
#include "frame/sidepane.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kPageDown = 268150759, kPageUp = 1001095;
constexpr uint32_t kSpaceQuery = 15781865;
constexpr int kShift = 16;
constexpr uint32_t kFreezeTicks = 4913, kActivate = 27595204, kRefreshTabs = 10665476;
constexpr uint32_t kStyleColumns = 1406507460, kStyleLines = 1406507461;
constexpr uint32_t kExplorerOpt = 515017;
constexpr int kExplorerId = 30203, kToolbarRow = 30006;
constexpr uint32_t kJumpBack = 94727;
constexpr int kNoSplit = 30020;  // the frame's own content
constexpr char kTag = '\x1F';     // brackets an inline tag

HTEXT g_log = nullptr;

std::string content(HTEXT t) {
    std::string s;
    if (!t) return s;
    int64_t pc[4];
    const int k = text_splitrange(t, 0, text_len(t), pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

std::string bytes_at(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    int64_t pc[4];
    const int k = text_splitrange(t, from, to, pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

void replace_all(HTEXT t, const std::string& s) {
    text_empty(t, 0);
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
}

bool takes_tabs(EDITFRAME* f) { return (f->flags & EF_DOCUMENT) && !frame_get(f->window, FRAME_PROP_SINGLE); }

HVIEW current_view(EDITFRAME* f) {
    HWND tab = frame_viewwnd(f);
    if (!tab) return nullptr;
    if (HVIEW v = tab_view(tab)) return v;
    return view_of_window(tab);
}

// The tab window a view sits in: its parent for a tab's text view.
HWND tab_of_view(HVIEW v) { return v && v->hwnd ? GetParent(v->hwnd) : nullptr; }

void push_position(EDITFRAME* f, uint64_t pos) {
    if (f->back_count >= TV_BACK_MAX) {
        std::memmove(f->back_stack, f->back_stack + 1, sizeof(f->back_stack[0]) * (TV_BACK_MAX - 1));
        f->back_stack[TV_BACK_MAX - 1] = pos;
        f->back_count = TV_BACK_MAX;
    } else {
        f->back_stack[f->back_count++] = pos;
    }
}

// The caret's text line, kept for the commands that compare against it. A line too long for
// the buffer only marks the copy invalid: the old bytes stay.
int64_t keep_line(TABVIEWDATA* d, HVIEW v) {
    HTEXT t = v->text;
    if (!t) return 0;
    const int64_t cur = text_getcur(t);
    const int64_t start = text_bol(t, cur), end = text_eolpos(t, cur);
    const int64_t n = end - start;
    if (n > TV_LINE_MAX) {
        d->line_len = -1;
        return 0;
    }
    if (!d->line_buf) d->line_buf = static_cast<char*>(std::calloc(1, TV_LINE_MAX));
    if (!d->line_buf) return 0;
    const std::string s = bytes_at(t, start, end);
    std::memcpy(d->line_buf, s.data(), s.size());
    d->line_len = int64_t(s.size());
    d->line_no = int32_t(text_curline(t));
    return reinterpret_cast<int64_t>(d);
}

// An entry for the bytes about to be deleted at the cursor, newest first.
void log_delete(HVIEW v, int64_t len) {
    HTEXT t = v->text;
    if (!t || len <= 0) return;
    if (!g_log && !(g_log = text_new())) return;
    const int64_t cur = text_getcur(t);
    const std::string gone = bytes_at(t, cur, std::min(text_len(t), cur + len));
    int flags = (t->hasname || t->nomemory) ? 1 : 0;
    size_t lf = gone.find('\n');
    if (lf != std::string::npos) flags |= 2;
    std::string_view head(gone.data(), lf == std::string::npos ? gone.size() : lf);
    if (lf != std::string::npos && !head.empty() && head.back() == '\r') head.remove_suffix(1);
    std::string log = content(g_log);
    if (log.size() > size_t(TV_LOG_LIMIT)) {
        // Whole lines only: the last line that begins within the kept part stays complete.
        size_t keep = 0;
        for (size_t p = 0; p < log.size() && p < size_t(TV_LOG_KEEP);) {
            size_t e = log.find('\n', p);
            keep = e == std::string::npos ? log.size() : e + 1;
            p = keep;
        }
        log.resize(keep);
    }
    char num[16];
    std::snprintf(num, sizeof num, "%d ", flags);
    std::string entry = num;
    entry.append(head);
    entry += '\n';
    replace_all(g_log, entry + log);
}

void save_caret(TABVIEWDATA* d, HVIEW v) {
    HTEXT t = v->text;
    d->saved_row = caret_row(v);
    d->saved_line = int32_t(text_curline(t));
    d->saved_col = int32_t(text_nbcount(t));
}

void restore_caret(TABVIEWDATA* d, HVIEW v) {
    HTEXT t = v->text;
    if (!text_gotoline(t, d->saved_line)) return;
    text_gotonbcol(t, d->saved_col);
    caret_from_text(v, 0);
    caret_set_row(v, d->saved_row);
    HWND tab = tab_of_view(v);
    if (tab && tab_view(tab) == v) SendMessage(v->hwnd, WM_VIEWOP, TV_OP_PARA, 0);
}

int64_t view_op(HWND w, TABVIEWDATA* d, uint32_t op, int64_t arg) {
    HVIEW v = view_of_window(w);
    EDITFRAME* f = d->frame;
    if (!v) return 0;
    switch (op) {
    case TV_OP_JUMPMENU: frame_update_jump_menu(f, v); return 0;
    case TV_OP_PUSH:
        if (f && v->text) push_position(f, uint64_t(text_getcur(v->text)));
        frame_update_jump_menu(f, v);
        return 0;
    case TV_OP_DONE:
        frame_update_jump_menu(f, v);
        return 0;
    case TV_OP_SETTINGS:
        d->pane_percent = 0;
        if (arg == TV_SETTINGS_PANES) {
            if (f) frame_outline_refresh(f);
            if (HWND ex = GetDlgItem(tab_of_view(v), kExplorerId)) {
                if (HVIEW xv = view_of_window(ex)) {
                    view_set_info(xv, kExplorerOpt, (view_get_info(v, kExplorerOpt) & 0x40) ? 0 : 1);
                    InvalidateRect(ex, nullptr);
                }
            }
        } else if (arg == TV_SETTINGS_FIT && f) {
            frame_fit_to_view(f);
        }
        return 0;
    case TV_OP_KEEPCARET:
        if (!v->text) return 0;
        if (arg) save_caret(d, v);
        else restore_caret(d, v);
        return 0;
    case TV_OP_PARA: return keep_line(d, v);
    case TV_OP_DELETE: log_delete(v, arg); return 0;
    default: return 0;
    }
}

bool in_help_frame(TABVIEWDATA* d) { return d->frame && d->frame->kind == FK_HELP; }

struct SwitchLine {
    std::string tick;  // "%08X"
    HWND frame;
    int split;
    int tab;
};

std::vector<SwitchLine> parse_switch(const std::string& s) {
    std::vector<SwitchLine> out;
    size_t p = 0;
    while (p < s.size()) {
        size_t e = s.find('\n', p);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(p, e - p);
        p = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        for (size_t q = 0;;) {
            size_t t = line.find('\t', q);
            f.push_back(line.substr(q, t == std::string::npos ? std::string::npos : t - q));
            if (t == std::string::npos) break;
            q = t + 1;
        }
        if (f.size() < 5 || f[0].size() != 8) continue;
        SwitchLine l{f[0], reinterpret_cast<HWND>(std::strtoull(f[2].c_str(), nullptr, 10)), kNoSplit, 0};
        const std::string& id = f[4];
        if (size_t c = id.find(':'); c != std::string::npos) {
            l.split = std::atoi(id.substr(0, c).c_str());
            l.tab = std::atoi(id.c_str() + c + 1);
        } else {
            l.tab = std::atoi(id.c_str());
        }
        out.push_back(l);
    }
    return out;
}

void freeze_ticks(int on) {
    for (EDITFRAME* f = editframe_list; f; f = f->next)
        if (f->window && IsWindow(f->window)) SendMessage(f->window, kFreezeTicks, 0, on);
}

void add_line(HTEXT out, const std::string& s) { text_addbytes(out, s.data(), int64_t(s.size())); }

std::string id_field(int pane_id, int tab_id) {
    char b[32];
    if (pane_id != kNoSplit) std::snprintf(b, sizeof b, "%d:%d\t", pane_id, tab_id);
    else std::snprintf(b, sizeof b, "%d\t", tab_id);
    return b;
}

std::string window_title(HWND w) {
    uint16_t b[512];
    if (GetWindowText(w, b, int(sizeof b / sizeof b[0])) <= 0) return {};
    HTEXT t = text_new();
    if (!t) return {};
    text_addwstr(t, b);
    std::string s = content(t);
    text_free(t);
    return s;
}

}  // namespace

HTEXT tabview_delete_log() { return g_log; }

void tabview_log_free() {
    text_free(g_log);
    g_log = nullptr;
}

int64_t tabview_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* d = static_cast<TABVIEWDATA*>(data);
    if (!d) return 0;
    switch (msg) {
    case WM_DESTROY:
        text_free(d->autosave);
        std::free(d->line_buf);
        std::free(d->explorer_entry);
        std::free(d);
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_RETURN && in_help_frame(d)) {
            HVIEW cur = current_view(d->frame);
            if (HVIEW pane = cur ? outline_find_pane(cur) : nullptr) {
                SetFocus(pane->hwnd);
                return 1;
            }
            return 0;
        }
        if (wparam == VK_SPACE && d->frame && tabview_browse_space(d->frame, uint32_t(wparam))) {
            id_keyswallow(w);
            return 1;
        }
        return 0;
    case WM_GETVAL:
        if (wparam == kSpaceQuery && lparam == VK_SPACE && d->frame && tabview_browse_space(d->frame, VK_SPACE))
            return 2;
        return 0;
    case WM_DOCOMMAND:
        if (wparam == TV_SWITCH_DOWN || wparam == TV_SWITCH_UP) {
            frame_switch_window(view_of_window(w), wparam == TV_SWITCH_DOWN);
            return 1;
        }
        return 0;
    case WM_VIEWOP: return view_op(w, d, uint32_t(wparam), lparam);
    default: return 0;
    }
}

int tabview_browse_space(EDITFRAME* frame, uint32_t key) {
    if (!frame || key != VK_SPACE) return 0;
    HVIEW v = current_view(frame);
    if (!v || v->filtercond || !view_get_info(v, VI_READ)) return 0;
    vcmd_exec(v, GetKeyState(kShift) < 0 ? kPageUp : kPageDown);
    return 1;
}

int frame_fit_to_view(EDITFRAME* frame) {
    if (!frame || !frame->window || takes_tabs(frame) || !win_get_framerec(frame->window)) return 0;
    HVIEW v = current_view(frame);
    if (!v) return 0;
    const int32_t cols = style_view_int(v, kStyleColumns), lines = style_view_int(v, kStyleLines);
    if (!cols && !lines) return 0;
    RECT r{};
    if (!GetWindowRect(frame->window, &r)) return 0;
    if (cols) r.right = r.left + v->halfwidth * cols;
    if (lines) r.bottom = r.top + view_line_height(v) * lines;
    frame->flags |= EF_SIZED_TO_TEXT;
    frame_place(frame->window, &r);
    return 1;
}

void frame_update_jump_menu(EDITFRAME* frame, HVIEW view) {
    HWND row = frame && frame->window ? GetDlgItem(frame->window, kToolbarRow) : nullptr;
    HVIEW bar = row ? view_of_window(row) : nullptr;
    if (!bar || !bar->text) return;
    HVIEW v = view ? view : current_view(frame);
    // The view sets the states of the buttons that stand for its own commands. It may ask the
    // clipboard, which can run the loop: the bar's text is held, and the frame looked up again.
    HTEXT buttons = text_addref(bar->text);
    HWND fw = frame->window;
    if (v && v->hwnd) SendMessage(v->hwnd, WM_INITMENUVIEW, reinterpret_cast<uint64_t>(v), reinterpret_cast<int64_t>(buttons));
    if (frame_find(fw) == frame) menu_enable(buttons, kJumpBack, frame->back_count != 0);
    text_free(buttons);
}

int64_t switch_collect_hook(HWND, uint32_t msg, uint64_t, int64_t lparam, void* data) {
    if (msg != WM_COPYDATA || !data || !lparam) return 0;
    const auto* cd = reinterpret_cast<const COPYDATA*>(lparam);
    if (cd->id != TV_SWITCH_DOWN || !cd->data) return 0;
    text_gotoend(static_cast<HTEXT>(data));
    text_addbytes(static_cast<HTEXT>(data), cd->data, int64_t(cd->size));
    return 1;
}

void frame_switch_window(HVIEW view, int descending) {
    if (!view) return;
    HTEXT list = text_new();
    HWND dlg = list ? dlg_new() : nullptr;
    if (!dlg) {
        text_free(list);
        return;
    }
    win_hook_add(dlg, switch_collect_hook, list);
    std::vector<HWND> frames;
    for (EDITFRAME* f = editframe_list; f; f = f->next)
        if (f->window && IsWindow(f->window) && !GetWindow(f->window, GW_OWNER)) frames.push_back(f->window);
    for (HWND fw : frames) {
        SendMessage(fw, WM_GETVAL, TV_SWITCH_DOWN, reinterpret_cast<int64_t>(dlg));
        SendMessage(fw, kFreezeTicks, 0, 1);
    }
    win_hook_remove(dlg, switch_collect_hook);
    DestroyWindow(dlg);

    std::vector<SwitchLine> lines = parse_switch(content(list));
    text_free(list);
    // The ticks are fixed-width hexadecimal: their text order is their numeric order.
    std::stable_sort(lines.begin(), lines.end(), [descending](const SwitchLine& a, const SwitchLine& b) {
        return descending ? a.tick > b.tick : a.tick < b.tick;
    });
    char own[16];
    std::snprintf(own, sizeof own, "%08X", view->pane.activetick);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const SwitchLine& l) { return l.tick == own; });
    if (it != lines.end()) {
        ++it;
        if (it == lines.end()) it = lines.begin();
        HWND fw = it->frame;
        if (IsWindow(fw)) {
            HWND split = it->split == kNoSplit ? fw : GetDlgItem(fw, it->split);
            frame_cmd(fw, kActivate, 0);
            if (split && split != fw) frame_cmd(split, kActivate, 0);
            if (HWND tb = split ? GetDlgItem(split, ID_TABPANE) : nullptr) {
                SendMessage(tb, WM_DOCOMMAND, kActivate, it->tab);
                SendMessage(tb, WM_DOCOMMAND, kRefreshTabs, 0);
            }
        }
    }
    freeze_ticks(0);
}

void pane_tab_list(HWND frame, int pane_id, HTEXT out, uint32_t format) {
    if (!frame || !out) return;
    HWND pane = pane_id == kNoSplit ? frame : GetDlgItem(frame, pane_id);
    HWND bar = pane ? GetDlgItem(pane, ID_TABPANE) : nullptr;
    if (!bar) return;
    text_gotoend(out);
    for (int n = 1;; n++) {
        const uint32_t id = tab_id_at(bar, n);
        if (!id) break;
        HWND tab = tab_by_id(bar, id);
        if (!tab) continue;
        HVIEW v = tab_view(tab);
        HTEXT t = v ? v->text : nullptr;
        char b[128];
        std::string line;
        switch (format) {
        case PTL_SWITCH:
            if (!v) continue;
            std::snprintf(b, sizeof b, "%08X\t%d\t%lld\t%lld\t", v->pane.activetick, int(v->pane.activetick),
                          static_cast<long long>(reinterpret_cast<intptr_t>(frame)),
                          static_cast<long long>(reinterpret_cast<intptr_t>(v->hwnd)));
            line = b + id_field(pane_id, int(id));
            break;
        case PTL_FILES:
            // An untitled text carries a default name but has no file of its own.
            if (!t || t->dockind == 3 || t->dockind == 4 || !t->filename || !*t->filename || !(t->hasfile || t->hasname))
                continue;
            line = t->filename;
            break;
        case PTL_SIDELIST:
            line = id_field(pane_id, int(id)) + " " + window_title(tab);
            if (!t) break;
            // " (変更)"
            if (t->modified) line += " (\x95\xCF\x8DX)";
            line += '\t';
            if (t->filename && *t->filename) {
                line += t->filename;
            } else {
                std::snprintf(b, sizeof b, "new://%d", int(t->untitled));
                line += b;
            }
            break;
        default:
            line = id_field(pane_id, int(id));
            if (pane_id > kNoSplit) {
                std::snprintf(b, sizeof b, "[%d]", pane_id == kNoSplit + 4 ? 0 : pane_id - 30019);
                line += b;
            }
            if (!t) {
                line += window_title(tab);
                break;
            }
            if (t->modified) line += kTag + std::string("b") + kTag;
            line += frame_text_name(t);
            if (t->modified) line += kTag + std::string("/b") + kTag;
            break;
        }
        line += '\n';
        add_line(out, line);
    }
}
