#include "search/grep.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fileutil.h"
#include "base/path.h"
#include "base/recfield.h"
#include "base/winfile.h"
#include "smart/qin.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "search/cond.h"
#include "search/grepidx.h"
#include "search/heading.h"
#include "text/format.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewnotify.h"

namespace {

// Shared by the UI thread and the worker: whether a worker runs, its cancel flag and where
// heading hits go in the result list.
std::atomic<bool> g_running{false};
std::atomic<bool> g_cancel{false};
std::atomic<int64_t> g_insert{0};

constexpr int kResultField = 30200;
constexpr int64_t kMaxFileSize = 10000000;
constexpr int kBinaryProbe = 4000;

// What the worker owns, freed at its end.
struct GREPREQ {
    std::string docpath;
    SEARCHPAT* pattern;  // null with GREP_NOPATTERN
    HWND window;         // of the requesting view
};

bool cancelled() { return g_cancel.load(std::memory_order_relaxed); }

void post_text(HWND w, HTEXT t) {
    // A hit nobody can receive any more (the view went) is freed, and the search stops.
    if (t && !PostMessage(w, WM_ASYNCNOTIFY, GREP_EVENT, reinterpret_cast<intptr_t>(t))) {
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
    HTEXT doc = text_newdoc();
    if (!doc) return;
    if (text_loadfile(doc, path.c_str(), 0)) {
        tobj_command(doc, TC_DECODE);
        tobj_command(doc, TC_EOLREPAIR);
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

// One pass over the folder's entries that match the name pattern.
void search_pass(const GREPREQ& rq, HTEXT index, HTEXT seen, const std::string& folder, const std::string& mask) {
    FINDDATA fd;
    std::string wanted = folder + mask;
    HANDLE h = file_find_first(wanted.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (cancelled()) break;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file_find_dots(&fd)) continue;
        HTEXT full = file_find_path(&fd, folder.c_str());
        if (!full) continue;
        std::string path = text_string(full);
        text_free(full);
        if (grep_seen(seen, path.c_str())) continue;
        const char* ext = path_ext(path.c_str());
        if (ext && *ext && style_is_binary_ext(ext)) continue;
        if (fd.nFileSizeHigh || fd.nFileSizeLow >= kMaxFileSize) continue;
        search_file(rq, index, path);
    } while (file_find_next(h, &fd));
    file_find_close(h);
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
    PostMessage(rq->window, WM_ASYNCNOTIFY, GREP_EVENT, stopped ? GREP_END_CANCELLED : GREP_END);
    text_patfree(rq->pattern);
    delete rq;
    g_running.store(false);
    return nullptr;
}

void add_line_break(HTEXT t) { text_addbytes(t, "\r\n", 2); }

}  // namespace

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
    if (!qin_pop.popup || !IsWindow(qin_pop.popup)) return nullptr;
    HWND field = GetDlgItem(qin_pop.popup, kResultField);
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

void grep_add_results(HVIEW v, HTEXT hit) {
    (void)v;
    HVIEW list = grep_result_view();
    if (!list || !list->text || !hit) return;
    HTEXT t = list->text;
    view_text_freeze(t, 1);
    const int64_t caret = text_getcur(t);
    const std::string s = text_string(hit);
    if (s.rfind("q:head ", 0) == 0) {
        // "q:head adr:%d para:%d" TAB title TAB path: written at the insertion point, so that
        // later headings stand before earlier ones.
        const size_t t1 = s.find('\t'), t2 = t1 == std::string::npos ? t1 : s.find('\t', t1 + 1);
        if (t2 != std::string::npos) {
            HTEXT path = text_newstr(s.c_str() + t2 + 1);
            if (path && rec_ownhtext(t, path)) {
                const int64_t at = std::min(g_insert.load(), text_len(t));
                text_setcur(t, at);
                text_printf(t, "%s fn:%p\t", s.substr(0, t1).c_str(), static_cast<void*>(path));
                text_addbytes(t, s.data() + t1 + 1, int64_t(t2 - t1 - 1));
                add_line_break(t);
            }
            text_free(path);  // the list's text keeps its own reference
        }
    } else {
        HTEXT path = text_newstr(s.c_str());
        if (path && rec_ownhtext(t, path)) {
            text_gotoend(t);
            text_printf(t, "q:grep fn:%p\t", static_cast<void*>(path));
            const char* name = path_filename(s.c_str());
            text_addstr(t, name ? name : s.c_str());
            add_line_break(t);
        }
        text_free(path);
    }
    text_setcur(t, std::min(caret, text_len(t)));
    view_text_freeze(t, 0);
}

void grep_find_refs(HVIEW v, int cancelled_end) {
    (void)v;
    (void)cancelled_end;
    HVIEW list = grep_result_view();
    if (!list || !list->text) return;
    tobj_command(list->text, TC_LINETABCLEAR);
    view_redraw(list);
}
