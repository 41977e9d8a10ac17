#include "frame/resume.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/bigfile.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/frameload.h"
#include "frame/frameopen.h"
#include "frame/progroads.h"
#include "frame/helplink.h"
#include "frame/framelist.h"
#include "frame/hist.h"
#include "frame/mailroads.h"
#include "host/geom.h"
#include "host/focus.h"
#include "text/textline.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/prefs.h"
#include "settings/winpos.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"

int resume_restoring = 0;

namespace {

constexpr char kDefaultResume[] = "qkcfg://resume.tpj";
constexpr uint32_t kResumeName = 1097703401;  // the default file's own name
constexpr uint32_t kAskTab = 576829058;
constexpr uint32_t kSingleLayoutCmd = 1423397144, kSingleLayout = 1098316;
constexpr uint32_t kToTopCmd = 1099564;
constexpr uint32_t kToolOpenText = 720770, kToolFiler = 10513350, kToolTrace = 27725852;
constexpr uint32_t kPropOpenMode = 136704049;
constexpr uint32_t kLoadAlways = 0x40000000u, kLoadRaw = 0x80000000u;
// "%csは他のQKで開かれているので、閲覧モードで開きました\n"
const char kBrowseTrace[] =
    "%cs\x82\xCD\x91\xBC\x82\xCCQK\x82\xC5\x8AJ\x82\xA9\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xCC\x82\xC5\x81""A\x89{"
    "\x97\x97\x83\x82\x81[\x83h\x82\xC5\x8AJ\x82\xAB\x82\xDC\x82\xB5\x82\xBD\n";

std::string str_of(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_fieldptr(x, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    for (size_t at = 0;;) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return f;
}

uint32_t word_id(const std::string& w) { return w.empty() ? 0 : id_ofstr(w.c_str()); }
uint32_t file_key() {
    static const uint32_t id = id_pack("file");
    return id;
}
uint32_t tool_key() {
    static const uint32_t id = id_pack("tool");
    return id;
}

void destroy_tab(HWND tab) {
    if (!tab || !IsWindow(tab)) return;
    HWND tb = GetParent(tab);
    DestroyWindow(tab);
    if (tb && IsWindow(tb) && tab_op(tb, TABOP_COUNT) > 0) tab_op(tb, TABOP_REFRESH);
}

// The split pane of the frame whose tabs show the file, or null.
HWND pane_showing(HWND frame, const std::string& path, HTEXT* text) {
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND pane = frame_split_pane(frame, id);
        if (!pane) continue;
        HTEXT t = nullptr;
        if (frame_tab_walk(pane, FTW_TEXT, path.c_str(), &t) && t) {
            *text = t;
            return pane;
        }
    }
    return nullptr;
}

void start_tool(uint32_t kind) {
    switch (kind) {
    case kToolOpenText:
    case kToolFiler: text_road_or<HWND>(nullptr, mail_roads.new_tool, kind, nullptr); break;
    case kToolTrace: break;  // the print tool pane has no starter yet
    default: if (prog_roads.app_exec) prog_roads.app_exec(kind, nullptr, 0); break;
    }
}

}  // namespace

void resume_add_history(const void* path) {
    const std::string p = str_of(path);
    if (p.empty()) return;
    const char* name = path_filename(p.c_str());
    if (name) {
        std::string word(name);
        if (size_t dot = word.find('.'); dot != std::string::npos) word.resize(dot);
        if (id_pack(word.c_str()) == kResumeName) return;
    }
    hist_add_by_id(HIST_RECENTPROJECTS, p.c_str());
}

void resume_delete() { file_delete(kDefaultResume); }

int resume_write_frame(HTEXT out, EDITFRAME* frame, int flags) {
    if (!out || !frame || frame->kind != FK_DOCUMENT || !(frame->flags & EF_DOCUMENT)) return 0;
    return frame_session_lines(out, frame, flags & RESUME_LIMIT);
}

int frame_restore_tab(EDITFRAME* f, HWND tab, const void* path, const char* line) {
    if (!f || !f->window) {
        destroy_tab(tab);
        return 0;
    }
    const std::string p = str_of(path);
    if (SendMessage(f->window, WM_GETVAL, kAskTab, reinterpret_cast<int64_t>(p.c_str())) == 2) {
        destroy_tab(tab);
        return 0;
    }
    // The frame itself answers no file queries while it is restored: its panes are looked at
    // directly, the other windows are asked.
    HTEXT shown = nullptr;
    const bool here = !p.empty() && pane_showing(f->window, p, &shown);
    HWND other = p.empty() || here ? nullptr : app_find_window(FK_SINGLE, p.c_str(), 0);
    if (other && (other == f->window || IsChild(f->window, other))) other = nullptr;
    HTEXT state = nullptr;
    if (line) {
        std::vector<std::string> fl = fields(line);
        std::string items;
        for (size_t i = 2; i < fl.size(); i++) items += (i > 2 ? "\t" : "") + fl[i];
        state = text_new();
        if (state) {
            state->b24 = 1;  // one line of tagged items
            text_addtext(state, items.c_str());
            text_rewind(state);
        }
    }
    int done = 0;
    if (here) {
        // The text is shown once more in the pane the tab was prepared in.
        HWND bar = tab ? GetParent(tab) : nullptr, target = bar ? GetParent(bar) : nullptr;
        destroy_tab(tab);
        HTEXT t = nullptr;
        if (HWND pane = pane_showing(f->window, p, &t)) {
            frame_tab_walk(pane, FTW_ACTIVATE, p.c_str(), nullptr);
            HWND before = tab_restore_target;
            tab_restore_target = target;
            done = frame_show_text(t, f->window, FST_STATE, state) ? 1 : 0;
            tab_restore_target = before;
        }
        text_free(state);
        return done;
    }
    LOADOPTS opts{};
    HTEXT t = nullptr;
    HVIEW v = nullptr;
    if (frame_check_big_file(f, p.empty() ? nullptr : p.c_str(), &opts) && (t = text_newbigdoc()) &&
        frame_load_file(t, p.empty() ? nullptr : p.c_str(), kLoadAlways | (opts.open_mode ? kLoadRaw : 0), &opts)) {
        undo_new(t);
        v = frame_new_view(t, tab, f, 0);
    }
    if (v) {
        if (opts.open_mode) view_set_info(v, kPropOpenMode, opts.open_mode);
        frame_view_opened(v);
        tab_set_title(tab, t);
        if (state) tabstate_read(state, v, f, 0);
        else if (!p.empty()) filerec_state(v, 0, f);
        frame_open_deferred_main_text(t);
        frame_view_ready(v, f);
        if (other) {
            if (!view_get_info(v, VI_READ)) view_set_info(v, VI_READ, 1);
            if (HTEXT msg = text_newf(kBrowseTrace, p.c_str())) {
                win_trace("%s", text_cstr(msg));
                text_free(msg);
            }
        }
        if (p.empty()) frame_tab_restored(v, f);
        done = 1;
    }
    text_free(t);
    text_free(state);
    if (!done) destroy_tab(tab);
    return done;
}

HWND resume_read(const void* path, int flags) {
    const std::string p = path ? str_of(path) : std::string(kDefaultResume);
    if (p.empty()) return nullptr;
    HTEXT file = text_new();
    if (!file || !text_loadfile(file, p.c_str(), 0)) {
        text_free(file);
        return nullptr;
    }
    const std::string all(text_cstr(file) ? text_cstr(file) : "", size_t(text_len(file)));
    text_free(file);

    EDITFRAME* f = frame_create(FK_DOCUMENT);
    if (!f || !f->window) return nullptr;
    HWND w = f->window;
    resume_add_history(p.c_str());
    std::free(f->resume_path);
    f->resume_path = strdup(p.c_str());
    f->flags |= EF_RESTORING;
    FRAMEINFO* fi = win_get_framerec(w);
    resume_restoring++;
    if (fi) fi->flags |= FI_RESTORING;
    win_set_owner(w);
    const int32_t style = GetWindowLong(w, GWL_STYLE);
    const bool layout_only = flags & RESUME_LAYOUT_ONLY;

    HTEXT place = rec_new();
    HWND pane = w;
    int opened = 0;
    std::vector<std::string> activate;
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        std::string line = all.substr(at, e == std::string::npos ? std::string::npos : e - at);
        at = e == std::string::npos ? all.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fl = fields(line);
        const uint32_t key = word_id(fl[0]);
        const std::string value = fl.size() > 1 ? fl[1] : std::string();
        if (!key) continue;
        if (key == RK_PANE) {
            if (word_id(value) == tool_key()) {
                pane = nullptr;  // the side pane's lines start its tools only
            } else if (!layout_only) {
                const int n = std::atoi(value.c_str());
                if (n < 0 || n > 5) continue;
                pane = frame_split_pane(w, ID_SPLIT0 + n);
                if (!pane) pane = frame_split_create(w, ID_SPLIT0 + n);
            }
        } else if (key == file_key()) {
            if (layout_only || value.empty() || !pane) continue;
            // New tabs go into the pane being read, not into the active one.
            HWND before = tab_restore_target;
            tab_restore_target = pane;
            HWND tab = tab_new(pane);
            tab_restore_target = before;
            if (!tab) continue;
            SetFocus(pane);
            opened += frame_restore_tab(f, tab, value.c_str(), line.c_str());
        } else if (key == RK_HELP) {
            if (layout_only) continue;
            if (help_open_link(value.c_str(), 0)) opened++;
        } else if (key == RK_RATIO) {
            if (fi) fi->split_pct[1] = uint8_t(std::atoi(value.c_str()));
        } else if (key == RK_PLACE) {
            rec_settext(place, RK_PLACE, value.c_str());
            RECT r{};
            cfg_read_winrect(place, RK_PLACE, &r);
            f->placement[0] = r.left;
            f->placement[1] = r.top;
            f->placement[2] = r.right;
            f->placement[3] = r.bottom;
        } else if (key == RK_ACTIVE_PANE) {
            const int n = std::atoi(value.c_str());
            if (HWND sp = n >= 0 && n <= 5 ? frame_split_pane(w, ID_SPLIT0 + n) : nullptr) {
                SetFocus(sp);
                if (fi) fi->active_pane = uint8_t(n);
            }
        } else if (key == tool_key()) {
            start_tool(word_id(value));
        } else if (key == RK_PANE_TAB) {
            if (pane) frame_tab_walk(pane, FTW_ACTIVATE, value.c_str(), nullptr);
        } else if (key == RK_LAYOUT) {
            if (!layout_only) PostMessage(w, WM_DOCOMMAND, word_id(value), 0);
        } else if (key == RK_EXPLORER || key == RK_EXPLORER_HEAD) {
            PostMessage(w, WM_DOCOMMAND, key, 1);  // for the frame's commands once they take it
        } else if (key == RK_ACTIVE_TAB || key == RK_PREV_TAB) {
            activate.push_back(value);
        }
    }
    // The active tabs once every tab exists: the previous one first, then the current one.
    for (const std::string& path : activate) {
        HWND ap = frame_active_split(w);
        if (!frame_tab_walk(ap, FTW_ACTIVATE, path.c_str(), nullptr))
            for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++)
                if (HWND sp = frame_split_pane(w, id); sp && frame_tab_walk(sp, FTW_ACTIVATE, path.c_str(), nullptr)) break;
    }
    if (opened <= 1 && frame_is_tabbed(f)) frame_cmd(w, kSingleLayoutCmd, kSingleLayout);
    win_set_owner(nullptr);
    if ((flags & RESUME_PLACE) && place) cfg_load_winpos(place, RK_PLACE, w);
    text_free(place);
    if (!opened)
        if (HWND tab = tab_new(w)) frame_restore_tab(f, tab, nullptr, nullptr);
    SetWindowLong(w, GWL_STYLE, style);
    if (cfg_prefs.winf & 0x2) PostMessage(w, WM_DOCOMMAND, kToTopCmd, 0);
    if (fi) fi->flags &= ~uint32_t(FI_RESTORING);
    f->flags &= ~uint32_t(EF_RESTORING);
    // Bound to its file only now: a tab state refuses side panes to a bound frame, and the
    // tabs read above bring theirs back.
    f->flags |= EF_SESSION_BOUND;
    resume_restoring--;
    return w;
}

HWND resume_open_file(const void* path) {
    const std::string p = str_of(path);
    if (p.empty()) return nullptr;
    if (app_find_window(FK_SINGLE, p.c_str(), AFW_SESSION)) {
        resume_add_history(p.c_str());
        return nullptr;
    }
    HWND w = resume_read(p.c_str(), RESUME_PLACE);
    if (w) ShowWindow(w, 5);
    return w;
}

int frame_kind_placement(EDITFRAME* f, int save) {
    if (!f || !f->window || f->kind == FK_SINGLE || !win_get_framerec(f->window)) return 0;
    if (f->kind == FK_DOCUMENT && !frame_is_tabbed(f)) return 0;
    char name[16] = {};
    id_name(f->kind, name);
    std::string key = "ID_";
    for (char* c = name; *c; c++) key += char(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    HTEXT list = filerec_list(FRL_FILES, save ? 1 : 0);
    if (!list) return 0;
    const int found = filerec_find(list, key.c_str());
    int done = 0;
    if (save) {
        if (!f->resume_path || std::strcmp(f->resume_path, kDefaultResume) != 0) {
            if (found) {
                const std::string all(text_cstr(list), size_t(text_len(list)));
                const size_t a = size_t(text_getcur(list));
                size_t e = all.find('\n', a);
                text_delrange(list, int64_t(a), int64_t(e == std::string::npos ? all.size() : e + 1));
            }
            const std::string line = key + "\r\n";
            text_rewind(list);
            text_insbytes(list, line.data(), int64_t(line.size()));
            text_rewind(list);
            cfg_save_winpos(list, RK_PLACE, f->window);
        }
        done = 1;
    } else if (found) {
        done = 1;
        // A maximised state only when the settings allow it.
        std::string v = rec_gettext(list, RK_PLACE) ? rec_gettext(list, RK_PLACE) : "";
        v = v.substr(0, v.find_first_of("\t\r\n"));
        if (!(cfg_prefs.winf & 0x1000)) {
            const size_t comma = v.rfind(',');
            if (comma != std::string::npos && std::count(v.begin(), v.end(), ',') == 4) {
                const int bits = std::atoi(v.c_str() + comma + 1) & ~int(WINPOS_MAXIMISE);
                v = v.substr(0, comma + 1) + std::to_string(bits);
            }
        }
        HTEXT one = rec_new();
        if (one) {
            rec_settext(one, RK_PLACE, v.c_str());
            if (!cfg_apply_winpos(one, RK_PLACE, f->window, 0)) frame_place_default_size(f->window, 0);
            text_free(one);
        }
    }
    text_free(list);
    return done;
}
