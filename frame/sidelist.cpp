#include "frame/sidelist.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "text/fileutil.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framemenu.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "ui/winlist.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"

namespace {

constexpr uint32_t kRecentFiles = 10463312;
constexpr uint32_t kTextFrameQuery = 16004896, kTextFrame = 309495726, kTabLines = 912422;
constexpr int kHistoryMax = 100;

// "01\t0\t最近開いたファイル\tnull://\n"
const char kRecentGroup[] =
    "01\t0\t\x8D\xC5\x8B\xDF\x8AJ\x82\xA2\x82\xBD\x83t\x83@\x83""C\x83\x8B\tnull://\n";
// "フォルダ ", "（なし）"
const char kFolder[] = "\x83t\x83H\x83\x8B\x83_ ";
const char kNone[] = "\x81i\x82\xC8\x82\xB5\x81j";

// The folder thread's state, shared with the UI thread.
std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};

// Side-list records by list window; entries of windows gone are dropped as new ones come.
std::map<HWND, HTEXT>& records() {
    static auto* m = new std::map<HWND, HTEXT>;
    return *m;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ext_of(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

EDITFRAME* frame_of_list(HVIEW list) {
    HTEXT rec = sidelist_record(list);
    auto* w = rec ? static_cast<HWND>(rec_getptr(rec, SLR_FRAME)) : nullptr;
    return w && IsWindow(w) ? frame_find(w) : nullptr;
}

}  // namespace

HTEXT sidelist_record(HVIEW list) {
    if (!list || !list->hwnd) return nullptr;
    auto it = records().find(list->hwnd);
    return it == records().end() ? nullptr : it->second;
}

HTEXT sidelist_record_new(HVIEW list) {
    if (!list || !list->hwnd) return nullptr;
    auto& m = records();
    for (auto it = m.begin(); it != m.end();) {
        if (!IsWindow(it->first) || !it->first->view) {
            text_free(it->second);
            it = m.erase(it);
        } else {
            ++it;
        }
    }
    if (HTEXT r = sidelist_record(list)) return r;
    HTEXT r = rec_new();
    if (r) m[list->hwnd] = r;
    return r;
}

void sidelist_history(HTEXT list, uint32_t id) {
    if (!list) return;
    HTEXT h = hist_open(id, 0);
    if (!h) return;
    const std::string s = text_string(h);
    text_free(h);
    std::string out;
    int n = 0;
    for (size_t at = 0; at < s.size() && n < kHistoryMax;) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(at, e - at);
        at = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        out += "02\t0\t" + line + "\n";
        n++;
    }
    text_gotoend(list);
    text_addtext(list, out.c_str());
}

HTEXT sidelist_folder_files(const SIDEFOLDERREQ* request) {
    if (!request || request->paths.empty()) return nullptr;
    const std::string folder = folder_of(request->paths.front());
    if (folder.empty()) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    FINDDATA fd{};
    HANDLE h = file_find_first((folder + "*.*").c_str(), &fd);
    bool stopped = false;
    struct Entry {
        std::string path;
        uint32_t high, low;
    };
    std::vector<Entry> found;
    if (h != INVALID_HANDLE_VALUE) {
        for (bool more = fd.cFileName[0] != 0; more; more = file_find_next(h, &fd) != 0) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !file_find_dots(&fd)) {
                if (HTEXT path = file_find_path(&fd, folder.c_str())) {
                    std::string p = text_string(path);
                    text_free(path);
                    const std::string ext = ext_of(p.substr(folder.size()));
                    if (ext.empty() || (!style_is_binary_ext(ext.c_str()) && !style_is_image_ext(ext.c_str())))
                        found.push_back({std::move(p), fd.ftLastWriteTime.dwHighDateTime, fd.ftLastWriteTime.dwLowDateTime});
                }
            }
            if (g_stop.load()) {
                stopped = true;
                break;
            }
        }
        file_find_close(h);
    }
    // The line order of sort flags 67371778: the second field (the high half) as a number,
    // greatest first, equal ones in listing order.
    if (!stopped)
        std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.high > b.high; });
    std::string lines;
    for (const Entry& e : found) {
        char times[32];
        std::snprintf(times, sizeof times, "\t%u\t%u\n", e.high, e.low);
        lines += e.path + times;
    }
    text_addtext(out, lines.c_str());
    text_rewind(out);
    return out;
}

void* sidelist_folder_thread(void* request) {
    pthread_detach(pthread_self());
    auto* req = static_cast<SIDEFOLDERREQ*>(request);
    HWND w = req ? req->notify : nullptr;
    if (req) {
        HTEXT files = sidelist_folder_files(req);
        if (files && !PostMessage(w, WM_ASYNCNOTIFY, SL_FOLDER_EVENT, reinterpret_cast<int64_t>(files)))
            text_free(files);
        PostMessage(w, WM_ASYNCNOTIFY, SL_FOLDER_EVENT, 0);
    }
    delete req;
    g_running.store(false);
    return nullptr;
}

int sidelist_folder_stop(int wait) {
    if (!g_running.load()) return 1;
    g_stop.store(true);
    if (!wait) return 0;
    for (int i = 0; i < 30 && g_running.load(); i++) {
        struct timespec ts{0, 100 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    if (g_running.load()) return 0;
    g_stop.store(false);
    return 1;
}

void sidelist_folder_set_stop(int on) { g_stop.store(on != 0); }

int sidelist_folder_running() { return g_running.load() ? 1 : 0; }

void sidelist_build(HVIEW list, HTEXT record, HVIEW focus, int) {
    if (!list || !list->text) return;
    HTEXT t = list->text;
    if (record) rec_delete(record, SLR_ITEM);
    view_lock_redraw(list, VLR_BEGIN);
    vcmd_set_filter(list, nullptr, 0);
    text_clear(t);

    HWND own = list->hwnd ? win_get_toplevel(list->hwnd) : nullptr;
    for (HWND w = app_first_window(); w; w = app_next_window(w)) {
        if (GetWindow(w, GW_OWNER) || !win_is_frame_class(w)) continue;
        char* title = win_text_dup(w);
        if (!title) continue;
        const int64_t kind = SendMessage(w, WM_GETVAL, kTextFrameQuery, kTextFrame);
        if (w != own) {
            char head[48];
            std::snprintf(head, sizeof head, "01\t%lld\t", static_cast<long long>(reinterpret_cast<intptr_t>(w)));
            text_gotoend(t);
            text_addtext(t, (std::string(head) + title + "\n").c_str());
        }
        mem_free(title);
        if (kind == 2 && list->hwnd) SendMessage(w, WM_GETVAL, kTabLines, reinterpret_cast<int64_t>(list->hwnd));
    }

    text_gotoend(t);
    text_addtext(t, kRecentGroup);
    sidelist_history(t, kRecentFiles);

    std::string path;
    if (focus && focus->text && focus->text->filename && *focus->text->filename) path = focus->text->filename;
    text_gotoend(t);
    text_addtext(t, (std::string("01\t0\t") + kFolder + (focus ? folder_of(path) : std::string(kNone)) + "\n").c_str());
    if (focus && !path.empty() && sidelist_folder_stop(1)) {
        auto* req = new SIDEFOLDERREQ;
        req->notify = record ? static_cast<HWND>(rec_getptr(record, SLR_WINDOW)) : nullptr;
        if (!req->notify) req->notify = list->hwnd;
        if (const char* extra = record ? rec_gettext(record, SLR_EXTRA) : nullptr; extra && *extra)
            req->paths.push_back(std::string(extra, std::strcspn(extra, "\r\n")));
        req->paths.push_back(path);
        g_stop.store(false);
        g_running.store(true);
        if (!thr_create(sidelist_folder_thread, req)) {
            g_running.store(false);
            delete req;
        }
    }

    if (focus && focus->hwnd) {
        HTEXT marks = nullptr;
        const int64_t line = win_list_number(t, win_get_toplevel(focus->hwnd), marks, WLN_FIND);
        if (record) rec_setint(record, SLR_FOCUSLINE, int32_t(line));
        if (line > 0) {
            const std::string s = text_string(t);
            size_t at = 0;
            for (int64_t n = 1; n < line && at < s.size(); n++) {
                const size_t e = s.find('\n', at);
                at = e == std::string::npos ? s.size() : e + 1;
            }
            text_setcur(t, int64_t(at));
        }
    } else {
        text_rewind(t);
    }
    caret_from_text(list, 0);
    view_lock_redraw(list, VLR_END);
}

std::string sidelist_item_line(std::string line) {
    std::vector<size_t> tabs;
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '\t') tabs.push_back(i);
    bool named = false;
    if (tabs.size() >= 4) {
        const size_t from = tabs[3] + 1, to = tabs.size() > 4 ? tabs[4] : line.size();
        const size_t colon = line.find(':', from);
        named = colon != std::string::npos && colon > from && colon < to;
        for (size_t i = from; named && i < colon; i++)
            named = std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_';
    }
    if (tabs.size() < 3) return line;
    std::string out = line.substr(0, tabs[2]) + "\t";
    if (named) out += line.substr(tabs[2], tabs[3] + 1 - tabs[2]) + "\t" + line.substr(tabs[3] + 1);
    else out += line.substr(tabs[2]);
    return out;
}

HTEXT sidelist_setting_items() {
    HTEXT rec = rec_new();
    if (!rec) return nullptr;
    int any = 0;
    for (uint32_t kind : {1038299u, 934687u, 27725852u, 33972521u}) {
        HTEXT set = cfg_set_open(kind);
        if (!set) continue;
        if (!tobj_getptr(set, CFGSET_ITEMS)) cfg_set_items(set, kind);
        const char* items = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
        if (!items) continue;
        std::string out;
        const std::string all = items;
        for (size_t at = 0; at < all.size();) {
            size_t e = all.find('\n', at);
            if (e == std::string::npos) e = all.size();
            std::string line = all.substr(at, e - at);
            at = e + 1;
            line = sidelist_item_line(line);
            out += line + "\n";
        }
        HTEXT list = text_newstr(out.c_str());
        if (!list) continue;
        list->dockind = 103;
        rec_sethtext(rec, kind, list);
        text_free(list);
        any = 1;
    }
    if (!any) {
        text_free(rec);
        return nullptr;
    }
    return rec;
}

HVIEW sidelist_frame_view(HVIEW list) {
    EDITFRAME* f = frame_of_list(list);
    HWND w = f ? frame_viewwnd(f) : nullptr;
    return w ? tab_view(w) : nullptr;
}

HTEXT sidelist_frame_menu_states(HVIEW list) {
    EDITFRAME* f = frame_of_list(list);
    if (!f) return nullptr;
    if (!f->menu_states) {
        f->menu_states = text_new();
        if (f->menu_states) frame_menu_states(f, f->menu_states);
    }
    return f->menu_states;
}

HVIEW tool_view(HWND, uint32_t kind) {
    HWND tool = frame_find_tool0(kind);
    HWND pane = tool ? GetDlgItem(tool, ID_TEXTPANE) : nullptr;
    return view_of_window(pane ? GetDlgItem(pane, 30200) : nullptr);
}
