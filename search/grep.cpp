#include "search/grep.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/roads.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/cond.h"
#include "search/grepidx.h"
#include "search/grepraw.h"
#include "markup/heading.h"
#include "text/format.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewnotify.h"
#include "edit/viewinfo.h"
#include "text/sort.h"

namespace {

// Shared by the UI thread and the worker: whether a worker runs, its cancel flag and where
// heading hits go in the result list.
std::atomic<bool> g_running{false};
std::atomic<bool> g_cancel{false};
std::atomic<int64_t> g_insert{0};

// UI thread only: the collecting buffer of the running search, or null.
HTEXT g_collect = nullptr;

constexpr int kResultField = 30200;
// Files screened side by side before they are searched in turn.
constexpr size_t kScreenBatch = 64;
constexpr int kMaxWorkers = 4;
int default_workers() { return std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxWorkers); }
std::atomic<int> g_workers{default_workers()};
constexpr int64_t kMaxFileSize = 10000000;
constexpr int kBinaryProbe = 4000;

// What the worker owns, freed at its end.
struct GREPREQ {
    std::string docpath;
    SEARCHPAT* pattern;  // null with GREP_NOPATTERN
    HWND window;         // of the requesting view
};

bool cancelled() { return g_cancel.load(std::memory_order_relaxed); }

// A post to the requesting window and that window's going never interleave, so that no hit
// is queued for a window that has gone (its texts would never be freed).
std::mutex g_post_lock;
HWND g_target = nullptr;  // the running search's window; null once it went (under the lock)

bool post_event(HWND w, int64_t value) {
    std::lock_guard<std::mutex> lk(g_post_lock);
    return w == g_target && PostMessage(w, WM_ASYNCNOTIFY, GREP_EVENT, value);
}

void post_text(HWND w, HTEXT t) {
    // A hit nobody can receive any more (the view went) is freed, and the search stops.
    if (t && !post_event(w, reinterpret_cast<intptr_t>(t))) {
        text_free(t);
        g_cancel.store(true);
    }
}

bool title_equals(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        unsigned x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x |= 0x20;
        if (y >= 'A' && y <= 'Z') y |= 0x20;
        if (x != y) return false;
    }
    return true;
}

void post_heading(HWND w, int64_t pos, int64_t para, const char* title, size_t len, const std::string& path) {
    HTEXT t = text_newf("q:head adr:%d para:%d\t", int(pos), int(para));
    if (!t) return;
    text_addbytes(t, title, int64_t(len));
    text_addbytes(t, "\t", 1);
    text_addbytes(t, path.data(), int64_t(path.size()));
    post_text(w, t);
}

// The headings of the loaded text titled exactly with the pattern's string. The text is
// contiguous (gap at its end).
void find_headings(const GREPREQ& rq, HTEXT doc, HTEXT index, bool from_index, const std::string& path) {
    int32_t plen = 0;
    const char* pat = text_patstr(rq.pattern, &plen);
    if (!pat || plen <= 0) return;
    const int64_t len = text_len(doc);
    const char* buf = doc->buf;
    if (from_index) {
        int n = 0;
        const GREPIDXHEAD* h = grepidx_headings(index, &n);
        for (int i = 0; i < n; i++) {
            // A record that points outside this text (a changed file) is passed over.
            if (h[i].pos < 0 || h[i].pos > len || int64_t(h[i].len) != plen) continue;
            const int64_t at = h[i].pos + int64_t(h[i].start);
            if (at + plen > len) continue;
            if (title_equals(buf + at, pat, size_t(plen))) post_heading(rq.window, h[i].pos, h[i].para, buf + at, size_t(plen), path);
        }
        return;
    }
    if (text_isbinary(doc)) return;
    int64_t line = 1;
    for (int64_t pos = 0; pos < len && !cancelled(); line++) {
        HEADRANGE r;
        if (outline_heading_level(doc, pos, &r) > 0 && int64_t(r.len) == plen && pos + int64_t(r.start) + plen <= len &&
            title_equals(buf + pos + r.start, pat, size_t(plen)))
            post_heading(rq.window, pos, line, buf + pos + r.start, size_t(plen), path);
        const char* nl = static_cast<const char*>(memchr(buf + pos, '\n', size_t(len - pos)));
        if (!nl) break;
        pos = nl - buf + 1;
    }
}

void search_file(const GREPREQ& rq, HTEXT index, const std::string& path) {
    const int verdict = grepidx_test(index, path.c_str());
    if (verdict == 0) return;
    // The text the index was just built from is the one a search loads: the file is read once.
    HTEXT doc = grepidx_take_text(index, path.c_str());
    const bool loaded = doc != nullptr;
    if (!doc && !(doc = text_newdoc())) return;
    if (loaded || text_loadfile(doc, path.c_str(), 0)) {
        if (!loaded) {
            tobj_command(doc, TC_DECODE);
            tobj_command(doc, TC_EOLREPAIR);
        }
        text_rewind(doc);
        if (text_search(doc, rq.pattern, SRCH_COMPILED | SRCH_WHOLETEXT) > 0) {
            post_text(rq.window, text_newstr(path.c_str()));
            if (doc->buf) {
                text_movegap(doc, -1);
                find_headings(rq, doc, index, verdict == 1, path);
            }
        }
    }
    text_free(doc);
}

// The screen of each file by a plain literal (grepraw_screen: 0 rules it out), made by the
// workers side by side; each answer depends on its file alone, so the order of files and
// results stays the order of the pass.
void screen_files(const std::vector<std::string>& paths, size_t from, size_t to, const std::vector<std::string>& lit,
                  std::vector<int>& verdict) {
    std::vector<std::string> native(to - from);
    for (size_t i = from; i < to; i++) native[i - from] = file_native_utf8(paths[i].c_str());
    std::atomic<size_t> next{from};
    auto work = [&] {
        std::string bytes;
        for (size_t i; (i = next.fetch_add(1)) < to && !cancelled();)
            verdict[i] = grepraw_screen_native(native[i - from], lit, &bytes);
    };
    const int n = std::min<int>(g_workers.load(), int(to - from));
    std::vector<std::thread> helpers;
    for (int k = 1; k < n; k++) helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers) h.join();
}

// One pass over the folder's entries that match the name pattern.
void search_pass(const GREPREQ& rq, HTEXT index, HTEXT seen, const std::string& folder, const std::string& mask) {
    FINDDATA fd;
    std::string wanted = folder + mask;
    HANDLE h = file_find_first(wanted.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> paths;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file_find_dots(&fd)) continue;
        HTEXT full = file_find_path(&fd, folder.c_str());
        if (!full) continue;
        std::string path = text_string(full);
        text_free(full);
        if (grep_seen(seen, path.c_str())) continue;
        const char* ext = path_ext(path.c_str());
        if (ext && *ext && style_is_binary_ext(ext)) continue;
        if (fd.nFileSizeHigh || fd.nFileSizeLow >= kMaxFileSize) continue;
        paths.push_back(std::move(path));
    } while (!cancelled() && file_find_next(h, &fd));
    file_find_close(h);
    // A plain literal the file's bytes lack rules it out unloaded and unindexed.
    std::vector<std::string> lit(1);
    const bool screened = grepraw_literal(rq.pattern, &lit[0]);
    std::vector<int> verdict(paths.size(), -1);
    for (size_t from = 0; from < paths.size() && !cancelled(); from += kScreenBatch) {
        const size_t to = std::min(paths.size(), from + kScreenBatch);
        if (screened) screen_files(paths, from, to, lit, verdict);
        for (size_t i = from; i < to && !cancelled(); i++)
            if (verdict[i] != 0) search_file(rq, index, paths[i]);
    }
}

void* grep_thread(void* arg) {
    pthread_detach(pthread_self());
    auto* rq = static_cast<GREPREQ*>(arg);
    thr_set_priority(thr_self(), THR_PRIO_LOWER);
    HTEXT index = grepidx_new();
    HTEXT seen = text_new();
    if (rq->pattern && index && seen) {
        grepidx_setquery(index, rq->pattern);
        std::string folder = rq->docpath;
        const size_t slash = folder.find_last_of("/\\");
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        if (!folder.empty()) {
            const char* ext = path_ext(rq->docpath.c_str());
            if (ext && *ext) search_pass(*rq, index, seen, folder, std::string("*") + ext);
            search_pass(*rq, index, seen, folder, "*.*");
        }
    }
    text_free(seen);
    text_free(index);
    const bool stopped = cancelled();
    post_event(rq->window, stopped ? GREP_END_CANCELLED : GREP_END);
    text_patfree(rq->pattern);
    delete rq;
    g_running.store(false);
    return nullptr;
}

void add_line_break(HTEXT t) { text_addbytes(t, "\r\n", 2); }

}  // namespace

void grep_set_workers(int n) { g_workers.store(n > 0 ? std::min(n, kMaxWorkers) : default_workers()); }

int grep_stop(uint32_t flags) {
    if (flags & 2) return g_running.load() ? 0 : 1;
    if (!g_running.load()) return 1;
    g_cancel.store(true);
    if (flags & 1) {
        for (int i = 0; i < 30 && g_running.load(); i++) Sleep(100);
        // A worker still running keeps its cancel flag, so that it still stops.
        if (!g_running.load()) g_cancel.store(false);
    }
    return g_running.load() ? 0 : 1;
}

namespace {
std::atomic<bool> g_end_dropped{false};
}  // namespace

int grep_escape_stop(HVIEW v) {
    if (!v || !v->hwnd || GetAsyncKeyState(0x1B) >= 0 || grep_stop(2)) return 0;
    grep_stop(0);
    // The hits still queued go; an end notice among them is posted again, so that the
    // requesting view still learns that the search ended.
    g_end_dropped.store(false);
    {
        std::lock_guard<std::mutex> lk(g_post_lock);
        mac_msg_discard(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, [](int64_t value) {
            if (value == GREP_END || value == GREP_END_CANCELLED) g_end_dropped.store(true);
            else if (value != 0 && value != 2 && value != 4) text_free(reinterpret_cast<HTEXT>(value));
        });
        if (g_end_dropped.load()) PostMessage(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, GREP_END_CANCELLED);
    }
    // "検索を中止しました"
    statmsg_printf("\x8C\x9F\x8D\xF5\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD");
    return 1;
}

void grep_start(HVIEW v, uint32_t flags) {
    if (!v) return;
    if (g_running.load()) {
        if (flags & GREP_COLLECT) g_cancel.store(true);
        else grep_stop(1);
        if (g_running.load()) return;
    }
    g_cancel.store(false);
    HVIEW list = grep_result_view();
    g_insert.store(list && list->text ? text_len(list->text) : 0);
    v->searchflags &= ~0x400u;
    text_free(g_collect);
    g_collect = nullptr;
    if ((flags & GREP_COLLECT) && list && (list->viewflags & GREP_LIST_COLLECTS)) {
        g_collect = text_newdoc();
        g_insert.store(0);
    }
    {
        std::lock_guard<std::mutex> lk(g_post_lock);
        g_target = v->hwnd;
    }
    auto* rq = new GREPREQ{};
    if (v->text && v->text->hasname && v->text->filename) rq->docpath = v->text->filename;
    rq->pattern = (flags & GREP_NOPATTERN) ? nullptr : grep_pattern_from_cond(nullptr);
    rq->window = v->hwnd;
    g_running.store(true);
    if (!thr_create(grep_thread, rq)) {
        g_running.store(false);
        text_patfree(rq->pattern);
        delete rq;
    }
}

HVIEW grep_result_view() {
    // The completion popup's list; only one popup window exists.
    HWND popup = text_road_or(nullptr, host_roads.completion_popup);
    if (!popup || !IsWindow(popup)) return nullptr;
    HWND field = GetDlgItem(popup, kResultField);
    return field ? view_of_window(field) : nullptr;
}

SEARCHPAT* grep_pattern_from_cond(HTEXT cond) {
    HTEXT c = cond ? cond : search_get_cond();
    if (!c) return nullptr;
    int64_t len = 0;
    const char* find = rec_getraw(c, SCF_FIND, &len);
    if (!find || len <= 0) return nullptr;
    const std::string s(find, size_t(len));
    const uint32_t f = search_cond_flags(c) & ~uint32_t(SRCH_SECTION | SRCH_ALLTABS | SRCH_BACKWARD);
    SEARCHPAT* sp = text_patnew(nullptr, s.c_str(), f);
    if (sp && (f & SRCH_REGEX) && !text_patregex(sp)) {
        text_patfree(sp);
        return nullptr;
    }
    return sp;
}

int grep_seen(HTEXT list, const char* path) {
    if (!list || !path) return 0;
    const std::string line = std::string(path) + "\r\n";
    const std::string all = text_string(list);
    if (all.rfind(line, 0) == 0 || all.find("\n" + line) != std::string::npos) return 1;
    text_gotoend(list);
    text_addbytes(list, line.data(), int64_t(line.size()));
    return 0;
}


namespace {

// UI thread only: the lookup table of the files of heading lines in a list with a conditions
// record (the list's text keeps it too).
HTEXT g_table = nullptr;
HTEXT g_table_owner = nullptr;  // the list text the table belongs to (compared, never used)

constexpr uint32_t kSortNewestFirst = 67371778;
constexpr uint32_t kReadOnly = 846328;
// " 見つかりません", " を参照しているファイル"
constexpr char kNotFound[] = " \x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kReferring[] =
    " \x82\xF0\x8E\x51\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B";

bool is_refs_list(HVIEW list) { return uint32_t(list->kind) == GREP_REFS_LIST; }

std::string cond_find(HTEXT cond) { return cond ? rec_getstring(cond, SCF_FIND) : std::string(); }

void drop_table() {
    text_free(g_table);
    g_table = nullptr;
    g_table_owner = nullptr;
}

// The line of the list's lookup table that holds the word, appended when missing; -1 when the
// table cannot be made.
int64_t table_line(HTEXT list_text, const std::string& word) {
    if (g_table_owner != list_text) {
        drop_table();
        HTEXT t = text_new();
        if (!t) return -1;
        if (!rec_ownhtext(list_text, t)) {
            text_free(t);
            return -1;
        }
        g_table = t;
        g_table_owner = list_text;
    }
    const std::string all = text_string(g_table);
    int64_t n = 0;
    for (size_t at = 0; at < all.size(); n++) {
        size_t end = all.find("\r\n", at);
        if (end == std::string::npos) end = all.size();
        if (all.compare(at, end - at, word) == 0) return n;
        at = end + 2;
    }
    text_gotoend(g_table);
    text_addbytes(g_table, word.data(), int64_t(word.size()));
    add_line_break(g_table);
    return n;
}

// A text holding the path, kept by the list's text; null when it cannot be kept.
HTEXT kept_path(HTEXT list_text, const std::string& path) {
    HTEXT p = text_newstr(path.c_str());
    if (p && !rec_ownhtext(list_text, p)) {
        text_free(p);
        return nullptr;
    }
    if (p) text_free(p);  // the list's text holds its own reference
    return p;
}

// The system's own formatting (its "%p" is the decimal address the list's readers expect).
template <typename... A>
std::string formatted(const char* format, A... args) {
    HTEXT f = text_newf(format, args...);
    std::string s = f ? text_string(f) : std::string();
    text_free(f);
    return s;
}

// A file of a references list: its path and the two words of its last-write time.
void add_ref_file(HTEXT cond, const std::string& path) {
    FINDDATA fd{};
    if (!file_stat(path.c_str(), &fd)) return;
    const std::string line = formatted("\t%zd\t%zd\r\n", int32_t(fd.ftLastWriteTime.dwHighDateTime),
                                       int32_t(fd.ftLastWriteTime.dwLowDateTime));
    HTEXT files = rec_gethtext(cond, GREP_REFS_FILES);
    if (!files) {
        HTEXT made = text_new();
        if (!made) return;
        rec_sethtext(cond, GREP_REFS_FILES, made);
        text_free(made);
        files = rec_gethtext(cond, GREP_REFS_FILES);
        if (!files) return;
    }
    text_gotoend(files);
    const std::string entry = path + line;
    text_addbytes(files, entry.data(), int64_t(entry.size()));
}

void write_line(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, std::min(at, text_len(t)));
    text_addbytes(t, s.data(), int64_t(s.size()));
}

// The links under the heading line of a references list, one per file, newest first.
std::string ref_links(const std::string& find, uint32_t flags, const std::string& files) {
    HTEXT sorted = text_new();
    if (!sorted) return std::string();
    text_addbytes(sorted, files.data(), int64_t(files.size()));
    text_sortall(sorted, kSortNewestFirst);
    const std::string lines = text_string(sorted);
    text_free(sorted);
    std::string out = "## " + find + kReferring + "\r\n";
    bool at_line_start = true;
    int n = 0;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find("\r\n", at);
        if (end == std::string::npos) end = lines.size();
        const std::string path = lines.substr(at, std::min(lines.find('\t', at), end) - at);
        at = end + 2;
        if (path.empty()) continue;
        if (n++ % 10 == 0 && !at_line_start) out += "\r\n";
        const char* name = path_filename(path.c_str());
        out += "[" + std::string(name ? name : path.c_str()) + "](\x1F\"" + path + "\" \"" + find + "\":" +
               std::to_string(flags) + "\x1E) ";
        at_line_start = false;
    }
    return out;
}

}  // namespace

void grep_add_results(HVIEW v, HTEXT hit) {
    (void)v;
    HVIEW list = grep_result_view();
    if (!list || !list->text || !hit) return;
    HTEXT lt = list->text;
    HTEXT t = g_collect ? g_collect : lt;
    HTEXT cond = list->datarec;
    const bool refs = is_refs_list(list);
    view_text_freeze(lt, 1);
    const int64_t caret = text_getcur(lt);
    if (refs && text_len(t) == 0) {
        write_line(t, 0, cond_find(cond) + "\r\n");
        g_insert.store(text_len(t));
    }
    const std::string s = text_string(hit);
    if (s.rfind("q:head ", 0) == 0) {
        // "q:head adr:%d para:%d" TAB title TAB path: written at the insertion point, so that
        // later headings stand before earlier ones.
        const size_t t1 = s.find('\t'), t2 = t1 == std::string::npos ? t1 : s.find('\t', t1 + 1);
        if (t2 != std::string::npos) {
            const std::string word = s.substr(0, t1), title = s.substr(t1 + 1, t2 - t1 - 1), path = s.substr(t2 + 1);
            std::string hidden;
            if (cond) {
                // The table's line leads back to the file.
                const int64_t n = table_line(lt, path);
                if (n >= 0) hidden = formatted(" fn:%p,%d\t", g_table, int(n));
            } else if (!refs) {
                if (HTEXT p = kept_path(lt, path)) hidden = formatted(" fn:%p\t", p);
            }
            if (!hidden.empty()) write_line(t, g_insert.load(), word + hidden + title + "\r\n");
        }
    } else if (refs) {
        text_gotoend(t);
        if (cond) add_ref_file(cond, s);
    } else if (HTEXT p = kept_path(lt, s)) {
        const char* name = path_filename(s.c_str());
        write_line(t, text_len(t), formatted("q:grep fn:%p\t", p) + (name ? name : s.c_str()) + "\r\n");
    }
    text_setcur(lt, std::min(caret, text_len(lt)));
    view_text_freeze(lt, 0);
}

void grep_find_refs(HVIEW v, int cancelled_end) {
    (void)v;
    HVIEW list = grep_result_view();
    if (g_collect) {
        // The gathered lines go to the list at once; their path texts are the list's already.
        HTEXT copy = list ? text_newstr(text_string(g_collect).c_str()) : nullptr;
        if (copy && !PostMessage(list->hwnd, WM_ASYNCNOTIFY, GREP_COLLECTED, reinterpret_cast<intptr_t>(copy)))
            text_free(copy);
        text_free(g_collect);
        g_collect = nullptr;
    }
    if (!list || !list->text) {
        drop_table();
        return;
    }
    HTEXT lt = list->text;
    if (is_refs_list(list)) {
        HTEXT cond = list->datarec;
        view_text_freeze(lt, 1);
        view_text_bulk(lt, 1);
        if (cancelled_end || cancelled()) {
            text_clear(lt);
        } else if (cond) {
            HTEXT list_of_files = rec_gethtext(cond, GREP_REFS_FILES);
            const std::string find = cond_find(cond), files = list_of_files ? text_string(list_of_files) : std::string();
            std::string out;
            if (text_len(lt) == 0) out = find + (files.empty() ? std::string(kNotFound) : std::string()) + "\r\n";
            if (!files.empty()) out += ref_links(find, search_cond_flags(cond), files) + "\r\n";
            // The last line break or blank written goes again.
            if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
            if (!out.empty() && out.back() == ' ') out.pop_back();
            write_line(lt, text_len(lt), out);
            SendMessage(list->hwnd, WM_ASYNCNOTIFY, GREP_REFS_SHOWN, 0);
            view_set_info(list, kReadOnly, 1);
        }
        view_text_bulk(lt, 0);
        view_text_freeze(lt, 0);
    }
    drop_table();
    tobj_command(lt, TC_LINETABCLEAR);
    view_redraw(list);
}

void grep_take_collected(HVIEW list, HTEXT lines) {
    if (!list || !list->text || !lines) return;
    view_text_freeze(list->text, 1);
    const int64_t caret = text_getcur(list->text);
    write_line(list->text, text_len(list->text), text_string(lines));
    text_setcur(list->text, std::min(caret, text_len(list->text)));
    view_text_freeze(list->text, 0);
}

void grep_view_gone(HVIEW v) {
    if (!v || !v->hwnd) return;
    bool target;
    {
        std::lock_guard<std::mutex> lk(g_post_lock);
        target = g_target == v->hwnd;
        if (target) {
            g_target = nullptr;
            if (g_running.load()) g_cancel.store(true);
        }
    }
    // What was posted before it went is freed here; nothing more can come.
    if (target)
        mac_msg_discard(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, [](int64_t value) {
            if (value != 0 && value != 2 && value != 4 && value != GREP_END && value != GREP_END_CANCELLED)
                text_free(reinterpret_cast<HTEXT>(value));
        });
    mac_msg_discard(v->hwnd, WM_ASYNCNOTIFY, GREP_COLLECTED, [](int64_t value) { text_free(reinterpret_cast<HTEXT>(value)); });
}
