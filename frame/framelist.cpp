#include "frame/framelist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/path.h"
#include "text/winfile.h"
#include "edit/vcmdexec.h"
#include "frame/filerec.h"
#include "frame/frameauto.h"
#include "frame/framename.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "view/imeroads.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

FRAMEFINDPROC g_findproc = nullptr;

constexpr char kResumePath[] = "qkcfg://resume.tpj";
constexpr uint32_t kVcmdSave = 888557;
constexpr uint32_t kActivateTab = 27595204;
constexpr uint32_t kTraceKind = 27725852;  // the trace tool: written, never counted
constexpr uint32_t kBroadcastSidePane = 5080;
constexpr uint32_t kRestoreSetting = 1097703401;
// Internal flag of frame_session_lines: the file written is "resume.tpj".
constexpr int kSessResumeFile = 0x100;

// Session keys.
enum : uint32_t {
    SK_PLACE = 846416,
    SK_SPLITMODE = 32675096,
    SK_SPLITPCT = 841829,
    SK_PANE = 23891,
    SK_SIDEPANE = 953112,
    SK_RESTORE = 943213586,
    SK_SIDELIST_HEAD = 1406497164,
    SK_SIDELIST = 795393336,
    SK_TEXTPANE = 860082,
    SK_PREVTAB = 993427363,
    SK_ACTIVETAB = 993427350,
    SK_FILE = 292037,
    SK_HELP = 380176,
};

FRAMEINFO* tab_rec(HWND tab) { return tab ? win_framerec_of(tab) : nullptr; }

bool is_tool_tab(HWND tab) {
    FRAMEINFO* r = tab_rec(tab);
    return r && r->body_kind != 0;
}

HWND tabbar_of(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }

// The tabs of the pane's tab bar in tab (id) order.
std::vector<HWND> pane_tabs(HWND pane) {
    std::vector<HWND> out;
    HWND tb = tabbar_of(pane);
    if (!tb) return out;
    for (int n = 1;; n++) {
        const uint32_t id = tab_id_at(tb, n);
        if (!id) break;
        if (HWND t = tab_by_id(tb, id)) out.push_back(t);
    }
    return out;
}

HWND pane_current(HWND pane) {
    HWND tb = tabbar_of(pane);
    return tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)) : nullptr;
}

HWND pane_previous(HWND pane) {
    HWND tb = tabbar_of(pane);
    return tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_SECOND)) : nullptr;
}

// The single view window of a frame without tabs.
HWND single_tab(EDITFRAME* f) { return f && f->window ? frame_get_viewwnd(f->window) : nullptr; }

HVIEW view_of_tab(HWND tab) {
    if (!tab) return nullptr;
    if (HVIEW v = tab_view(tab)) return v;
    return view_of_window(tab);
}

HTEXT text_of_tab(HWND tab) {
    HVIEW v = view_of_tab(tab);
    return v ? v->text : nullptr;
}

// The split panes the walk visits (not the side pane 30024).
std::vector<HWND> walk_panes(HWND frame) {
    std::vector<HWND> out;
    for (int id : {int(ID_SPLIT0), ID_SPLIT0 + 1, ID_SPLIT0 + 2, ID_SPLIT0 + 3, ID_SPLIT0 + 5})
        if (HWND p = frame_split_pane(frame, id)) out.push_back(p);
    return out;
}

bool modified(HTEXT t) { return t && t->modified; }
bool asked(HTEXT t) { return t && (t->b32 & TEXT_ASKED_ANY); }

// A path that cannot stand in a line of TAB-separated fields.
bool unsafe_path(const char* p) { return p && std::strpbrk(p, "\t\r\n") != nullptr; }

bool same_path(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// ---- Finding frames ----

EDITFRAME* frame_find(HWND w) {
    if (!w) return nullptr;
    if (g_findproc)
        if (EDITFRAME* f = g_findproc(w)) return f;
    for (EDITFRAME* f = editframe_list; f; f = f->next)
        if (f->window == w) return f;
    return nullptr;
}

FRAMEFINDPROC frame_setfind(FRAMEFINDPROC proc) {
    FRAMEFINDPROC old = g_findproc;
    g_findproc = proc;
    return old;
}

int frame_is_tabbed(EDITFRAME* f) {
    if (!f || !(f->flags & EF_DOCUMENT)) return 0;
    return frame_get(f->window, 24777) ? 0 : 1;
}

int win_in_tabbed_frame(HWND w) { return frame_is_tabbed(frame_find(win_get_frame(w))); }

HWND frame_viewwnd(EDITFRAME* f) {
    if (!f || !f->window) return nullptr;
    HWND vw = frame_get_viewwnd(f->window);
    if (!vw) return nullptr;
    FRAMEINFO* r = tab_rec(vw);
    if (r && r->body_kind != 0 && r->body_kind != KIND_DOCUMENT) return nullptr;
    return vw;
}

HVIEW tab_view(HWND tab) {
    if (!tab) return nullptr;
    HVIEW first = view_of_window(GetDlgItem(tab, ID_MAINVIEW));
    HVIEW second = view_of_window(GetDlgItem(tab, ID_SECONDVIEW));
    if (second && first && first->text) {
        for (HVIEW v = first->text->view; v; v = v->nextview) {
            if (v != second) continue;
            // Of a split tab's two views the current one is the one activated last.
            if (win_focus_view() == first) return first;
            if (win_focus_view() == second) return second;
            return first->pane.activetick && int32_t(first->pane.activetick - second->pane.activetick) > 0 ? first
                                                                                                           : second;
        }
    }
    return first;
}

void frame_each_text(EDITFRAME* f, const std::function<void(HTEXT)>& fn) {
    if (!f || !f->window) return;
    if (!(f->flags & EF_DOCUMENT)) {
        if (HTEXT t = text_of_tab(single_tab(f))) fn(t);
        return;
    }
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++)
        for (HWND tab : pane_tabs(frame_split_pane(f->window, id)))
            if (HTEXT t = text_of_tab(tab)) fn(t);
}

int frame_shows_text(EDITFRAME* f, HVIEW v, HWND except_tab) {
    if (!f || !f->window || !v || !v->text) return 0;
    std::vector<HWND> tabs;
    if (!(f->flags & EF_DOCUMENT)) {
        if (HWND t = single_tab(f)) tabs.push_back(t);
    } else {
        for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++)
            for (HWND tab : pane_tabs(frame_split_pane(f->window, id))) tabs.push_back(tab);
    }
    for (HWND tab : tabs)
        if (tab != except_tab && text_of_tab(tab) == v->text) return 1;
    return 0;
}

int frame_doc_shown_elsewhere(EDITFRAME* f, HWND tab) {
    HVIEW v = view_of_tab(tab);
    if (!f || !v || !v->text) return 0;
    for (EDITFRAME* o = editframe_list; o; o = o->next)
        if (frame_shows_text(o, v, tab)) return 1;
    return 0;
}

// ---- The tab walk ----

FRAMEWALK frame_tabs_walk(EDITFRAME* f, uint32_t op, HWND except_tab, int flags) {
    FRAMEWALK w{op == WALK_CLOSE || op == WALK_CLEAR_ASKED || op == WALK_FORGET || op == WALK_ALL_SAVED ? 1 : 0, 0};
    if (!f || !f->window) return w;
    HWND frame = f->window;
    struct Pane {
        std::vector<HWND> texts, tools;
    };
    std::vector<Pane> panes;
    if (!(f->flags & EF_DOCUMENT)) {
        Pane p;
        if (HWND t = single_tab(f); t && t != except_tab) (is_tool_tab(t) ? p.tools : p.texts).push_back(t);
        panes.push_back(p);
    } else {
        for (HWND pw : walk_panes(frame)) {
            Pane p;
            for (HWND t : pane_tabs(pw)) {
                if (t == except_tab) continue;
                (is_tool_tab(t) ? p.tools : p.texts).push_back(t);
            }
            panes.push_back(p);
        }
    }
    if (op == WALK_LIST_PATHS && !f->name_list) f->name_list = text_new();
    for (Pane& p : panes) {
        for (HWND tab : p.texts) {
            if (!IsWindow(tab)) continue;
            HTEXT t = text_of_tab(tab);
            switch (op) {
            case WALK_CLEAR_ASKED:
                if (t) t->b32 &= ~uint64_t(TEXT_ASKED);
                break;
            case WALK_CLOSE: {
                if (modified(t)) frame_cmd(tab, kActivateTab, 0);
                const int64_t r = frame_close_tab(f, frame, tab, flags);
                w.last = r;
                if (r == 0) {
                    w.result = 0;
                    return w;
                }
                break;
            }
            case WALK_FORGET:
                if (modified(t)) t->modified = 0;
                break;
            case WALK_COUNT_UNASKED:
                if (!t || !asked(t)) w.result++;
                break;
            case WALK_LIST_PATHS:
                // An untitled text carries a default name too, but no file of its own.
                if (t && t->hasfile && t->filename && f->name_list) {
                    text_gotoend(f->name_list);
                    text_addstr(f->name_list, t->filename);
                    text_addnl(f->name_list);
                    w.result++;
                }
                break;
            case WALK_ALL_SAVED:
                if (modified(t)) {
                    w.result = 0;
                    return w;
                }
                break;
            default: break;
            }
        }
        switch (op) {
        case WALK_CLEAR_ASKED:
            for (HWND tab : p.tools)
                if (FRAMEINFO* r = tab_rec(tab)) r->flags3 &= uint16_t(~FI3_CLOSING);
            break;
        case WALK_CLOSE:
            if (flags & FCLOSE_FORCE) break;
            // Each tool closes itself; the ones asked once are not asked again.
            for (;;) {
                HWND next = nullptr;
                for (HWND tab : p.tools)
                    if (IsWindow(tab) && tab_rec(tab) && !(tab_rec(tab)->flags3 & FI3_CLOSING)) {
                        next = tab;
                        break;
                    }
                if (!next) break;
                FRAMEINFO* r = tab_rec(next);
                r->flags3 |= FI3_CLOSING;
                if (r->tool_kind != kTraceKind) frame_cmd(next, kActivateTab, 0);
                w.last = SendMessage(next, WM_CLOSE, 0, 0);
            }
            break;
        case WALK_COUNT_TOOLS:
            if (!(flags & FCLOSE_FORCE))
                for (HWND tab : p.tools)
                    if (IsWindow(tab)) w.result++;
            break;
        default: break;
        }
    }
    return w;
}

// ---- Closing ----

int64_t frame_close_tab(EDITFRAME* f, HWND frame, HWND tab, int flags) {
    if (!tab) return 1;
    HVIEW v = view_of_tab(tab);
    if (!v || !v->text || is_tool_tab(tab)) {
        FRAMEINFO* r = tab_rec(tab);
        if (!(flags & FCLOSE_FORCE) && r && !(r->flags3 & FI3_CLOSING)) {
            r->flags3 |= FI3_CLOSING;
            frame_cmd(tab, kActivateTab, 0);
            SendMessage(tab, WM_CLOSE, 0, 0);
        }
        return 1;
    }
    HTEXT t = v->text;
    // A question or a save panel runs a loop: the tab, its view or its text may go meanwhile.
    auto gone = [&] { return !IsWindow(tab) || view_of_tab(tab) != v || !text_islive(t) || v->text != t; };
    int answer;
    if (!t->modified) {
        answer = 7;  // no print image is kept, so none is stale
    } else if (flags & FCLOSE_FORCE) {
        answer = 7;  // closed by WM_CLOSE without prompts
    } else if (v->viewflags & 0x10) {
        answer = 6;
    } else if (f && f->kind == FK_MODAL) {
        answer = 7;
    } else if (asked(t)) {
        answer = 7;
    } else {
        tab_autosave(f, tab, kVcmdSave);
        const char* name = frame_text_name(t);
        if (flags & FCLOSE_DISCARD) {
            // "%s\n変更されています。\n編集内容を破棄しますか？"
            const int r = msgbox(3,
                                 "%s\n\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
                                 "B\n\x95\xD2\x8FW\x93\xE0\x97"
                                 "e\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H",
                                 name);
            answer = r == 6 || r == 556626173 ? 7 : 2;
        } else {
            // "「%s」は変更されています。\n保存しますか？"
            const int r = msgbox(2,
                                 "\x81u%s\x81v\x82\xCD\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
                                 "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H",
                                 name);
            answer = r == 556626173 ? 6 : r;
        }
        if (gone()) return 0;
    }
    t->b32 |= TEXT_ASKED;
    if (answer == 2) return 0;
    if (answer == 6 && t->modified) {
        vcmd_exec(v, kVcmdSave);
        if (gone() || t->modified) return 0;  // the save failed or was cancelled: the frame stays
    }
    filerec_state(v, FRS_SAVE | FRS_MODIFIED, f);
    if (v->subtext) app_broadcast(kBroadcastSidePane, 0, 0);
    text_road(ime_roads.wcache_save, t);
    text_road(text_roads.ime_detach, t);
    tab_autosave(f, tab, WALK_CLOSE);
    (void)frame;
    if (flags & FCLOSE_FORCE) return SendMessage(tab, WM_CLOSE, 0, 0);
    return 1;
}

void frame_close_session(EDITFRAME* f, int flags) {
    if (!f || !f->window) return;
    if ((f->flags & EF_DOCUMENT) && f->kind == FK_DOCUMENT) {
        const int wflags = (flags & FCLOSE_NOSESSION) ? FSESS_NOTHING | FSESS_LIMIT : FSESS_CLEAR | FSESS_LIMIT;
        const int restore = int(cfg_prefs.resume);
        auto enough = [&]() { return restore != 1 || frame_tabs_walk(f, WALK_COUNT_UNASKED, nullptr, 0).result >= 2; };
        if (f->flags & EF_SESSION_BOUND) {
            const bool own = f->resume_path && std::strcmp(f->resume_path, kResumePath) != 0;
            if (own) {
                if (!(flags & FCLOSE_NOSESSION)) frame_write_session(f, f->resume_path, FSESS_CLEAR);
            } else if (enough()) {
                frame_write_session(f, nullptr, wflags);
            }
        } else if (restore != 0 && frame_is_tabbed(f) && enough()) {
            frame_write_session(f, nullptr, wflags);
        }
    }
}

FRAMEWALK frame_close(EDITFRAME* f, int flags) {
    FRAMEWALK out{0, 0};
    if (!f || !f->window) return out;
    const bool tabbed = f->flags & EF_DOCUMENT;
    frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
    if (!tabbed) {
        HWND tab = single_tab(f);
        if (frame_doc_shown_elsewhere(f, tab))
            if (HTEXT t = text_of_tab(tab)) t->b32 |= TEXT_ASKED;
    }
    if (!(flags & FCLOSE_FORCE)) frame_close_session(f, flags & FCLOSE_NOSESSION);
    // The documents.
    const int pass = flags & (FCLOSE_DISCARD | FCLOSE_FORCE);
    if (tabbed) {
        HWND cur = frame_get_viewwnd(f->window);
        if (cur) {
            out.last = frame_close_tab(f, f->window, cur, pass);
            if (out.last == 0) return out;
        }
        FRAMEWALK w = frame_tabs_walk(f, WALK_CLOSE, cur, pass);
        if (w.result == 0) {
            out.last = w.last;
            return out;
        }
    } else {
        out.last = frame_close_tab(f, f->window, single_tab(f), pass);
        if (out.last == 0) return out;
    }
    if (flags & FCLOSE_DISCARD) {
        frame_tabs_walk(f, WALK_FORGET, nullptr, 0);
    } else if (tabbed && frame_tabs_walk(f, WALK_COUNT_TOOLS, nullptr, flags & FCLOSE_FORCE).result > 0) {
        return out;  // the tools asked to close go first; the frame stays until then
    }
    out.result = 1;
    return out;
}

int frame_query_close(EDITFRAME* f, int flags) { return f ? int(frame_close(f, flags).result) : 0; }

// ---- The session file ----

namespace {

void add_key(HTEXT out, uint32_t key) { text_printf(out, "%id", key); }

// The placement value "%d,%d,%d,%d,%d" of the frame.
void add_placement(HTEXT out, EDITFRAME* f) {
    HWND w = f->window;
    RECT r{};
    uint32_t bits = 0;
    if (f->flags & EF_SESSION_BOUND) {
        r = RECT{f->placement[0], f->placement[1], f->placement[2], f->placement[3]};
    } else {
        if (IsIconic(w)) bits |= 0x1;
        if (win_is_zoomed(w)) bits |= 0x2;
        const int64_t state = SendMessage(w, WM_GETVAL, 1231926319, 0);
        if (state == 16908) bits |= 0x4;
        else if (state == 4041) bits |= 0x8;
        FRAMEINFO* fi = win_get_framerec(w);
        if (fi && (fi->flags & FI_SHOWSTATE)) {
            r = fi->restore_rect;
        } else {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            GetWindowPlacement(w, &wp);
            r = wp.rcWindow;
        }
    }
    text_printf(out, "%id\t%d,%d,%d,%d,%d\n", SK_PLACE, int(r.left), int(r.top), int(r.right), int(r.bottom), int(bits));
}

// A text tab's line: the file key, the path and the tab state record. 0 when left out.
int resume_write_tab(HTEXT out, EDITFRAME* f, HWND tab) {
    HVIEW v = view_of_tab(tab);
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->hasfile || !t->filename || !*t->filename || t->recform) return 0;
    if (unsafe_path(t->filename)) {
        win_trace("session file: a path holding TAB, CR or LF is left out");
        return 0;
    }
    text_printf(out, "%id\t%s\t", SK_FILE, t->filename);
    HTEXT rec = text_new();
    if (rec) {
        rec->b24 = 1;  // the items as tagged words of one line
        tabstate_write(rec, v, f, 0);
        std::string s(text_cstr(rec) ? text_cstr(rec) : "", size_t(text_len(rec)));
        text_free(rec);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (s.find_first_of("\r\n") == std::string::npos) text_addtext(out, s.c_str());
    }
    text_addnl(out);
    return 1;
}

bool has_text_file(HWND tab) {
    HTEXT t = text_of_tab(tab);
    return t && t->hasfile && t->filename && *t->filename && !unsafe_path(t->filename);
}

// The tabs of a pane that hold something to write: (side pane) a tool of kind 27725852 alone
// does not count.
bool pane_holds_tabs(HWND pane, bool side) {
    for (HWND tab : pane_tabs(pane)) {
        if (is_tool_tab(tab)) {
            if (!side || tab_rec(tab)->tool_kind != kTraceKind) return true;
        } else if (view_of_tab(tab)) {
            return true;
        }
    }
    return false;
}

// The lines of one pane.
int resume_write_pane(HTEXT out, EDITFRAME* f, HWND pane, bool active, int flags) {
    std::vector<HWND> tabs = pane_tabs(pane);
    HWND cur = pane_current(pane), prev = pane_previous(pane);
    // Which text tabs are written.
    std::vector<HWND> texts;
    for (HWND t : tabs)
        if (!is_tool_tab(t) && view_of_tab(t)) texts.push_back(t);
    std::vector<HWND> chosen;
    if ((f->flags & EF_SESSION_BOUND) && (flags & kSessResumeFile)) {
        for (HWND t : texts)
            if (t == cur || t == prev) chosen.push_back(t);
    } else {
        chosen = texts;
        int limit = (flags & FSESS_LIMIT) ? cfg_prefs.resmax : 0;
        if (limit > 0 && int(chosen.size()) > limit) {
            chosen.resize(size_t(limit));
            if (cur && std::find(texts.begin(), texts.end(), cur) != texts.end() &&
                std::find(chosen.begin(), chosen.end(), cur) == chosen.end()) {
                chosen.back() = cur;
                std::sort(chosen.begin(), chosen.end(), [&](HWND a, HWND b) {
                    return std::find(tabs.begin(), tabs.end(), a) < std::find(tabs.begin(), tabs.end(), b);
                });
            }
        }
    }
    int n = 0;
    for (HWND tab : tabs) {
        if (is_tool_tab(tab)) {
            text_printf(out, "tool\t%id\n", tab_rec(tab)->tool_kind);
            n++;
            continue;
        }
        if (std::find(chosen.begin(), chosen.end(), tab) != chosen.end()) {
            n += resume_write_tab(out, f, tab);
            continue;
        }
        if (!view_of_tab(tab)) {
            // A help frame shown as a tab.
            EDITFRAME* h = frame_find(tab);
            if (h && h->kind == FK_HELP) {
                HTEXT ht = text_of_tab(single_tab(h));
                if (ht && ht->filename && !unsafe_path(ht->filename)) {
                    text_printf(out, "%id\t%s\n", SK_HELP, ht->filename);
                    n++;
                }
            }
        }
    }
    if (!active && has_text_file(cur)) text_printf(out, "%id\t%s\n", kActivateTab, text_of_tab(cur)->filename);
    return n;
}

HVIEW sidelist_view(HWND frame) {
    HWND s = GetDlgItem(frame, ID_SIDELIST);
    if (!s) return nullptr;
    if (HVIEW v = view_of_window(s)) return v;
    for (HWND c = GetWindow(s, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (HVIEW v = view_of_window(c)) return v;
    return nullptr;
}

}  // namespace

int frame_session_lines(HTEXT out, EDITFRAME* f, int flags) {
    if (!out || !f || !f->window) return 0;
    HWND w = f->window;
    FRAMEINFO* fi = win_get_framerec(w);
    const int64_t before = text_len(out);
    text_gotoend(out);
    add_placement(out, f);
    HWND p0 = frame_split_pane(w, ID_SPLIT0), p1 = frame_split_pane(w, ID_SPLIT0 + 1);
    const bool has0 = p0 && pane_holds_tabs(p0, false), has1 = p1 && pane_holds_tabs(p1, false);
    const bool both = has0 && has1;
    const int active = fi && fi->active_pane == 1 ? 1 : 0;
    if (both && fi && fi->split_mode) text_printf(out, "%id\t%id\n", SK_SPLITMODE, fi->split_mode);
    if (both && fi && fi->split_pct[1]) text_printf(out, "%id\t%d\n", SK_SPLITPCT, int(fi->split_pct[1]));
    if (has0 || has1) {
        text_printf(out, "%id\t0\n", SK_PANE);
        resume_write_pane(out, f, has0 ? p0 : p1, !both || active == 0, flags);
    }
    if (both) {
        text_printf(out, "%id\t1\n", SK_PANE);
        resume_write_pane(out, f, p1, active == 1, flags);
    }
    HWND side = GetDlgItem(w, ID_TOOLPANE);
    if (side && pane_holds_tabs(side, true)) {
        text_printf(out, "%id\t%id\n", SK_PANE, SK_SIDEPANE);
        resume_write_pane(out, f, side, true, flags);
    }
    if ((f->flags & EF_SESSION_BOUND) && f->restore_mark) text_printf(out, "%id\n", SK_RESTORE);
    if (HVIEW sv = sidelist_view(w)) text_printf(out, "%id\n", uint32_t(sv->kind) == 15775116 ? SK_SIDELIST_HEAD : SK_SIDELIST);
    const int tp = both && fi && fi->text_pane == 1 ? 1 : 0;
    HWND pane = both ? (tp ? p1 : p0) : (has0 ? p0 : p1);
    HWND cur = pane ? pane_current(pane) : nullptr;
    if (has_text_file(cur)) {
        text_printf(out, "%id\t%d\n", SK_TEXTPANE, tp);
        HWND prev = pane_previous(pane);
        if (prev && prev != cur && has_text_file(prev))
            text_printf(out, "%id\t%s\n", SK_PREVTAB, text_of_tab(prev)->filename);
        text_printf(out, "%id\t%s\n", SK_ACTIVETAB, text_of_tab(cur)->filename);
    }
    return int(text_len(out) - before);
}

int frame_write_session(EDITFRAME* f, const char* path, int flags) {
    const char* p = path ? path : kResumePath;
    HTEXT t = nullptr;
    for (int i = 0; i < 10; i++) {
        t = text_new();
        if (t && text_loadfile(t, p, TL_MAYBEMISSING | 2)) break;
        if (t) text_free(t);
        t = nullptr;
        Sleep(50);
    }
    if (!t) return 0;
    const char* name = path_filename(p);
    const bool resume_file = name && id_pack(name) == kRestoreSetting;
    if (path && *path && !resume_file) hist_add_by_id(HIST_RECENTPROJECTS, path);
    if (flags & (FSESS_CLEAR | FSESS_NOTHING)) text_clear(t);
    if (!(flags & FSESS_NOTHING) && f)
        frame_session_lines(t, f, (flags & FSESS_LIMIT) | (resume_file ? kSessResumeFile : 0));
    const int ok = text_save(t);
    text_free(t);
    if (!ok) win_trace("session file: %s could not be written", p);
    return ok ? 1 : 0;
}

int frame_sidelist_width() {
    const int px = std::max(1, win_ui_size_px());
    const int32_t v = cfg_sys_int(171624);
    const int w = v > 0 ? v : 40 * px;
    return std::max(w, 2 * px);
}
