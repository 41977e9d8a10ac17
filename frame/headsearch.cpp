#include "frame/headsearch.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/winfile.h"
#include "settings/prefs.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "settings/cfgres.h"
#include "text/recfield.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "view/viewapply.h"

namespace {

constexpr uint32_t kSelMode = 5605254;
constexpr uint32_t kLineSwitch = 627245209;
constexpr uint32_t kFrameIdentity = 257044003;
constexpr uint32_t kListWidth = 171120, kCharWidth = 221859702;
constexpr int kWaitTries = 10, kWaitMs = 500;

// One recursive mutex guards the queues of every dialog; made on first use.
THRMUTEX* queue_mutex() {
    static THRMUTEX m;
    static std::once_flag once;
    std::call_once(once, [] { thr_mutex_init(&m); });
    return &m;
}

struct QueueLock {
    QueueLock() { thr_lock(queue_mutex()); }
    ~QueueLock() { thr_unlock(queue_mutex()); }
};

unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Compares n bytes with ASCII letters folded; the bytes of a double-byte character are compared
// as they are, so a trail byte never matches a letter.
bool equal_at(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n;) {
        const int cl = code_charlen(a + i);
        if (cl > 1) {
            if (i + size_t(cl) > n || std::memcmp(a + i, b + i, size_t(cl)) != 0) return false;
            i += size_t(cl);
            continue;
        }
        if (fold(uint8_t(a[i])) != fold(uint8_t(b[i]))) return false;
        i++;
    }
    return true;
}

// The word within the title, starting on a character boundary of the title.
bool contains(const std::string& title, const std::string& word) {
    if (word.empty()) return true;
    for (size_t i = 0; i + word.size() <= title.size();) {
        if (equal_at(title.data() + i, word.data(), word.size())) return true;
        const int cl = code_charlen(title.data() + i);
        i += size_t(cl > 0 ? cl : 1);
    }
    return false;
}

std::string ext_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

bool same_ext(const std::string& a, const std::string& b) {
    return a.size() == b.size() && equal_at(a.data(), b.data(), a.size());
}

void queue_receiver(HEADSEARCH* s, const char* line) { headsearch_queue(HSQ_APPEND, s, line); }

std::string u8(const char* s) { return cfg_u8(s); }

HWND pane_of(HWND dialog) { return dialog ? GetDlgItem(dialog, ID_TEXTPANE) : nullptr; }
HVIEW part(HWND dialog, int id) {
    HWND w = GetDlgItem(pane_of(dialog), id);
    return w ? w->view : nullptr;
}

void* worker_entry(void* arg) {
    headsearch_thread(static_cast<HEADSEARCH*>(arg));
    return nullptr;
}

void reset(HEADSEARCH* s) {
    s->partial = 0;
    s->started = 0;
    s->pattern.clear();
    s->listing = nullptr;
    s->pass = 0;
    s->restart = 0;
    s->ext.clear();
    s->word.clear();
    s->cancel = 0;
    s->worker = nullptr;
    s->receive = nullptr;
}

int partial_checked(HWND dialog) {
    HVIEW row = part(dialog, HS_ID_PARTIAL);
    return row && dlg_button_checked(row, id_pack("TIP")) ? 1 : 0;
}

// A new search: the list emptied, the document searched at once, the folder by a worker.
void new_search(HEADSEARCH* s) {
    if (s->results) text_clear(s->results);
    s->partial = uint32_t(partial_checked(s->dialog));
    uint32_t opt = app_option_word();
    app_set_option_word(s->partial ? opt | HS_OPT_PARTIAL : opt & ~HS_OPT_PARTIAL);
    s->word = headsearch_word(s->dialog);
    s->receive = nullptr;
    heading_search_text(s, s->document, s->word.c_str());
    HTEXT doc = s->document;
    if (doc && doc->hasfile && doc->filename && !s->started) {
        const std::string path = doc->filename;
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return;
        s->pattern = path.substr(0, slash + 1) + "*.*";
        statmsg_printf("%s", u8("見出しを検索中...").c_str());
        s->restart = 1;
        s->ext = ext_of(path);
        if (headsearch_start(s)) {
            s->started = 1;
            if (s->dialog) SetTimer(s->dialog, HS_TIMER_QUEUE, HS_TIMER_MS);
        }
    }
    if (HVIEW list = part(s->dialog, HS_ID_LIST)) view_reload(list);
}

}  // namespace

// ---- Matching and the result list ----

void heading_search_text(HEADSEARCH* s, HTEXT t, const char* word) {
    if (!s || !t || !word || !t->hasfile || !t->filename) return;
    const std::string w = word;
    const std::string path = t->filename;
    const char* name = path_filename(path.c_str());
    const std::string fname = name ? name : path;
    const int64_t end = text_len(t);
    int64_t line = 1;
    for (int64_t pos = text_viewstart(t); pos < end && !s->cancel.load(); line++) {
        const int64_t next = text_nextlinelog(t, pos);
        HEADRANGE r{};
        if (outline_heading_level(t, text_physpos(t, pos), &r) > 0) {
            const int64_t from = pos + int64_t(r.start);
            const std::string title = text_range_string(t, from, std::min<int64_t>(from + int64_t(r.len), end));
            const bool match = s->partial & 1 ? contains(title, w)
                                              : title.size() == w.size() && equal_at(title.data(), w.data(), w.size());
            if (match) {
                char tail[64];
                std::snprintf(tail, sizeof tail, "\t%lld\t", static_cast<long long>(line));
                const std::string out = (s->partial & 1 ? title : std::string()) + "\t" + fname + tail + path;
                if (s->receive) s->receive(s, out.c_str());
                else list_add_once(s, out.c_str());
            }
        }
        if (next <= pos) break;
        pos = next;
    }
}

int64_t list_add_once(HEADSEARCH* s, const char* line) {
    if (!s || !s->results || !line) return -1;
    const std::string all = text_string(s->results);
    const std::string want = line;
    for (size_t at = 0; at < all.size();) {
        size_t eol = all.find('\n', at);
        const size_t stop = eol == std::string::npos ? all.size() : eol;
        size_t len = stop - at;
        if (len && all[at + len - 1] == '\r') len--;
        if (len == want.size() && all.compare(at, len, want) == 0) return int64_t(at);
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    text_gotoend(s->results);
    text_addtext(s->results, (want + "\n").c_str());
    return 0;
}

// ---- The queue ----

int headsearch_queue(uint32_t op, HEADSEARCH* s, const char* line) {
    if (!s) return 0;
    QueueLock lock;
    switch (op) {
    case HSQ_APPEND:
        if (line) s->queue.append(line).push_back('\n');
        return 1;
    case HSQ_WAITING: return s->queue.empty() ? 0 : 1;
    case HSQ_MOVE: {
        int n = 0;
        for (size_t at = 0; at < s->queue.size();) {
            size_t eol = s->queue.find('\n', at);
            if (eol == std::string::npos) eol = s->queue.size();
            list_add_once(s, s->queue.substr(at, eol - at).c_str());
            n++;
            at = eol + 1;
        }
        s->queue.clear();
        return n;
    }
    case HSQ_FREE:
        s->queue.clear();
        s->queue.shrink_to_fit();
        return 1;
    default: return 0;
    }
}

// ---- The worker ----

int headsearch_step(HEADSEARCH* s, const char* word) {
    if (!s || s->cancel.load()) return 0;
    FINDDATA fd{};
    bool have = false;
    if (s->restart) {
        s->restart = 0;
        HANDLE h = file_find_first(s->pattern.c_str(), &fd);
        s->listing = h == INVALID_HANDLE_VALUE ? nullptr : h;
        have = s->listing && fd.cFileName[0] != 0;
    } else if (s->listing) {
        have = file_find_next(s->listing, &fd) != 0;
    }
    const std::string folder = s->pattern.substr(0, s->pattern.size() - 3);
    for (; have && !s->cancel.load(); have = file_find_next(s->listing, &fd) != 0) {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file_find_dots(&fd)) continue;
        HTEXT p = file_find_path(&fd, folder.c_str());
        if (!p) continue;
        const std::string path = text_string(p);
        text_free(p);
        if (same_ext(ext_of(path), s->ext) != (s->pass == 0)) continue;
        if (HTEXT work = text_new()) {
            if (text_load(work, path.c_str()) && !text_isbinary(work)) heading_search_text(s, work, word);
            text_free(work);
        }
        return 1;
    }
    if (s->cancel.load()) return 0;
    if (s->listing) file_find_close(s->listing);
    s->listing = nullptr;
    if (s->pass == 0) {
        s->pass = 1;
        s->restart = 1;
        return 1;
    }
    return 0;
}

void headsearch_thread(HEADSEARCH* s) {
    if (!s) return;
    thr_set_priority(thr_self(), THR_PRIO_LOWER);
    const std::string word = s->word;  // copied by the UI thread before the start
    s->receive = queue_receiver;
    while (headsearch_step(s, word.c_str())) {
    }
    if (!s->cancel.load()) {
        for (int i = 0; i < kWaitTries && !s->cancel.load() && headsearch_queue(HSQ_WAITING, s, nullptr); i++)
            Sleep(kWaitMs);
        if (!s->cancel.load()) statmsg_printf("%s", u8("検索完了").c_str());
    }
    if (s->listing) file_find_close(s->listing);
    s->listing = nullptr;
    s->worker = nullptr;
}

int headsearch_start(HEADSEARCH* s) {
    if (!s || s->worker.load()) return 0;
    s->cancel = 0;
    s->pass = 0;
    // The handle is set before the thread can run, so the worker's clearing is the last word.
    s->worker = reinterpret_cast<void*>(1);
    HTHREAD th = thr_create(worker_entry, s);
    if (!th) {
        s->worker = nullptr;
        return 0;
    }
    // Nobody joins the worker: its end is seen through its handle.
    pthread_detach(th);
    return 1;
}

void headsearch_stop(HEADSEARCH* s, int finished) {
    if (!s) return;
    if (!finished) {
        s->cancel = 1;
        while (s->worker.load()) Sleep(HS_TIMER_MS);
    }
    if (s->dialog && IsWindow(s->dialog)) KillTimer(s->dialog, HS_TIMER_QUEUE);
    headsearch_queue(HSQ_FREE, s, nullptr);
    if (s->listing) file_find_close(s->listing);
    reset(s);
}

std::string headsearch_word(HWND dialog) {
    HVIEW field = part(dialog, HS_ID_WORD);
    if (!field || !field->text) return {};
    int64_t len = 0;
    const char* p = text_line(field->text, &len);
    return p && len > 0 ? std::string(p, size_t(len)) : std::string();
}

// ---- The dialog ----

int64_t headsearch_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HEADSEARCH* s = static_cast<HEADSEARCH*>(data);
    if (!s) return 0;
    switch (msg) {
    case WM_CHILDNOTIFY: {
        if (wparam != PROPEV_CHANGED) return 0;
        HWND from = reinterpret_cast<HWND>(lparam);
        if (!from || !IsWindow(from) || (from->id != HS_ID_WORD && from->id != HS_ID_PARTIAL)) return 0;
        SetTimer(s->dialog, HS_TIMER_RESTART, HS_TIMER_MS);
        if (from->id == HS_ID_PARTIAL && GetFocus() == from)
            if (HVIEW f = part(s->dialog, HS_ID_WORD)) SetFocus(f->hwnd);
        return 0;
    }
    case WM_TIMER:
        if (int32_t(wparam) == HS_TIMER_RESTART) {
            KillTimer(s->dialog, HS_TIMER_RESTART);
            headsearch_stop(s, 0);
            PostMessage(s->dialog, WM_DOCOMMAND, HSQ_MOVE, 0);
            return 1;
        }
        if (int32_t(wparam) == HS_TIMER_QUEUE) {
            if (headsearch_queue(HSQ_MOVE, s, nullptr) > 0)
                if (HVIEW list = part(s->dialog, HS_ID_LIST)) view_reload(list);
            if (!s->worker.load()) KillTimer(s->dialog, HS_TIMER_QUEUE);
            return 1;
        }
        return 0;
    case WM_DOCOMMAND:
        if (uint32_t(wparam) != HSQ_MOVE) return 0;
        new_search(s);
        return 1;
    default: return 0;
    }
    (void)w;
}

int headsearch_dialog(HTEXT document) {
    if (!document || frame_find_by_id(HEADSEARCH_ID)) return 0;
    HEADSEARCH* s = new HEADSEARCH();
    s->document = document;
    s->results = text_new();
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        text_free(s->results);
        delete s;
        return 0;
    }
    s->dialog = d;
    const std::string title = u8("見出し検索");
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
    frame_set(d, kFrameIdentity, HEADSEARCH_ID);
    dlg_add_okcancel(pane);
    // The word at the cursor or the selection becomes the heading word.
    HTEXT cond = search_get_cond();
    HVIEW docview = document->view;
    if (intptr_t word = text_getwordx(document, 0)) {
        HTEXT wt = reinterpret_cast<HTEXT>(word);
        if (docview) sel_begin(docview, kSelMode);
        if (cond) rec_settext(cond, SCF_LEVEL, text_string(wt).c_str());
        text_free(wt);
    }
    HTEXT wordtext = text_newstr(rec_getstring(cond, SCF_LEVEL).c_str());
    auto place = [](HVIEW v, int32_t side, int32_t height) {
        if (!v) return;
        PANELAYOUT pl{};
        pl.side = side;
        pl.height = height;
        view_set_layout(v, &pl);
    };
    dlg_add_label(pane, u8("1\t見出し(&H):\n").c_str(), DLG_ID_LABEL, SIDE_TOP);
    HVIEW field = view_create(wordtext, pane, 18087937, HS_ID_WORD, 0);
    if (field) place(field, SIDE_TOP, view_line_height(field) + 6);
    text_free(wordtext);
    HTEXT tip = text_newstr(u8("TIP(cb)\t部分一致(&T)\n").c_str());
    HVIEW row = dlg_add_buttons(pane, tip, 16779297, HS_ID_PARTIAL, SIDE_TOP);
    text_free(tip);
    if (row) {
        if (app_option_word() & HS_OPT_PARTIAL) dlg_button_set_checked(row, id_pack("TIP"), 1);
    }
    if (HVIEW spacer = view_create(nullptr, pane, 27, 0, 0)) place(spacer, SIDE_TOP, 4);
    dlg_add_label(pane, u8("1\t検索結果一覧(&L)\n").c_str(), HS_ID_LABEL, SIDE_TOP);
    if (HVIEW list = view_create(s->results, pane, 2071, HS_ID_LIST, 0)) {
        place(list, 0, 0);
        view_set_info(list, kListWidth, 70 * view_get_info(list, kCharWidth));
    }
    win_hook_add(pane, headsearch_hook, s);
    win_hook_add(d, headsearch_hook, s);
    PostMessage(d, WM_DOCOMMAND, HSQ_MOVE, 0);
    if (field) SetFocus(field->hwnd);

    std::string chosen;
    if (dlg_run(d)) {
        HVIEW list = part(d, HS_ID_LIST);
        if (list && list->text) {
            int64_t len = 0;
            const char* p = text_line(list->text, &len);
            if (p && len > 0) chosen.assign(p, size_t(len));
        }
    }
    headsearch_stop(s, 0);
    if (HWND p2 = pane_of(d)) win_hook_remove(p2, headsearch_hook);
    if (IsWindow(d)) {
        win_hook_remove(d, headsearch_hook);
        DestroyWindow(d);
    }
    text_free(s->results);
    delete s;
    if (chosen.empty()) return 0;
    // Fields: title, name, line, path.
    std::string f[4];
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        const size_t tab = i < 3 ? chosen.find('\t', at) : std::string::npos;
        f[i] = chosen.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    if (f[3].empty()) return 0;
    if (docview) caret_save_pos(docview);
    HTEXT opt = text_newf("-%id(%cs)", kLineSwitch, f[2].c_str());
    app_open_file(f[3].c_str(), opt ? text_cstr(opt) : nullptr);
    text_free(opt);
    return 1;
}
