#include "search/matchcount.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "text/recfield.h"
#include "text/roads.h"
#include "edit/sel.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "markup/textstyle.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/tip.h"
#include "view/dizaro.h"

namespace {

// "以降省略"
const char kCut[] = "n:999 q:null\t\x88\xC8\x8D\x7E\x8F\xC8\x97\xAA\n";

// The search-count preference: bits 1-2 hold 0 on, 1 off, 2 also after find commands.
bool counting_off() { return ((cfg_prefs.schf >> 1) & 3) == 1; }
bool counting_after_find() { return ((cfg_prefs.schf >> 1) & 3) == 2; }

// What the UI thread hands the worker; the worker owns and frees it.
struct Request {
    std::string find;    // FIND
    uint32_t flags;      // FFIND, always forward
    int64_t caret;       // in the copy
    HWND view;           // the view's window
    int options;
    int insel;           // a selection spanning lines
    HTEXT copy;
    int64_t start;       // where the copy starts in the document
    int list;
    HWND result;         // the receiver when not the view's window
};

// The busy state and the cancel flag are written by both threads.
std::atomic<bool> g_busy{false};
std::atomic<bool> g_cancel{false};
// UI thread only.
std::string g_last_text;
uint32_t g_last_flags = 0;
bool g_have_last = false;

void forget_last() {
    g_last_text.clear();
    g_last_flags = 0;
    g_have_last = false;
}

std::string line_bytes(HTEXT t, int64_t from) {
    std::string s;
    const int64_t end = text_eolpos(t, from);
    for (int64_t p = from; p < end; p++) {
        const char c = t->buf[text_physpos(t, p)];
        if (c == '\r' || c == '\n') break;
        s += c;
    }
    return s;
}

void add_line(HTEXT list, const std::string& s) { text_addbytes(list, s.data(), int64_t(s.size())); }

void release(Request* r) {
    if (r->copy) {
        style_free(r->copy->style);
        r->copy->style = nullptr;
        text_free(r->copy);
    }
    delete r;
}

void* worker(void* arg) {
    pthread_detach(pthread_self());
    auto* r = static_cast<Request*>(arg);
    thr_set_priority(thr_self(), THR_PRIO_LOWER);
    HTEXT t = r->copy;
    HTEXT list = nullptr;
    if (r->list) {
        list = text_road_or(nullptr, search_list_text_new);
        if (list) text_addbytes(list, "\n", 1);
    }
    SEARCHPAT* sp = text_patnew(t, r->find.c_str(), r->flags);
    const int32_t mods = t->modcount;
    int before = 0, after = 0, plain = 0;
    int64_t pos = 0, listed = -1;
    bool first = true, cut = false;
    while (sp && !g_cancel.load()) {
        int64_t mlen = 0, at;
        {
            TextLocked lock(t);
            at = text_find(t, pos, text_len(t), sp, SRCH_COMPILED | (first ? uint32_t(SRCH_ATSTART) : 0u), &mlen);
            if (at >= 0 && list && text_bol(t, at) != listed) {
                const int64_t ls = text_bol(t, at);
                listed = ls;
                char head[64];
                if (int level = outline_heading_level(t, text_physpos(t, ls), nullptr)) {
                    snprintf(head, sizeof head, "n:%d adr:%lld q:head\t", level + 1, (long long)ls);
                    add_line(list, head + line_bytes(t, ls) + "\n");
                } else if (plain < MCOUNT_LIST_MAX) {
                    plain++;
                    snprintf(head, sizeof head, "n:999 adr:%lld\t", (long long)at);
                    add_line(list, head + line_bytes(t, at) + "\n");
                } else if (!cut) {
                    cut = true;
                    add_line(list, kCut);
                }
            }
        }
        if (t->modcount != mods) g_cancel.store(true);
        if (at < 0 || g_cancel.load()) break;
        (at <= r->caret ? before : after)++;
        pos = at;
        first = false;
    }
    text_patfree(sp);
    if (!g_cancel.load()) {
        HWND to = r->result ? r->result : r->view;
        const uint32_t msg = (r->options & MCOUNT_EXPLICIT) ? WM_MATCHCOUNT_EXEC
                             : (r->options & MCOUNT_AFTER_FIND) ? WM_MATCHCOUNT_FIND
                                                                : WM_MATCHCOUNT;
        if (list) {
            text_rewind(list);
            rec_setint(list, MCL_BEFORE, before);
            rec_setint(list, MCL_AFTER, after);
            rec_setint(list, MCL_START, int32_t(r->start));
            if (PostMessage(to, msg, uint64_t(MCOUNT_WP_LIST), int64_t(intptr_t(list)))) list = nullptr;
        } else if (r->insel) {
            PostMessage(to, msg, uint64_t(MCOUNT_WP_TOTAL), before + after);
        } else {
            PostMessage(to, msg, uint64_t(int64_t(before)), after);
        }
    }
    text_free(list);
    release(r);
    g_busy.store(false);
    return nullptr;
}

// A new document text of the bytes [a, b) of t.
HTEXT copy_range(HTEXT t, int64_t a, int64_t b) {
    HTEXT c = text_newdoc();
    if (!c) return nullptr;
    std::string s;
    s.reserve(size_t(b - a));
    for (int64_t p = a; p < b; p++) s += t->buf[text_physpos(t, p)];
    if (!s.empty()) text_insbytes(c, s.data(), int64_t(s.size()));
    text_cstr(c);
    text_rewind(c);
    return c;
}

bool spans_lines(HVIEW v) {
    if (!v->selmode || sel_start(v) == sel_end(v)) return false;
    return text_bol(v->text, sel_start(v)) != text_bol(v->text, sel_end(v));
}

}  // namespace

HTEXT (*search_list_text_new)() = nullptr;

int search_count_busy() { return g_busy.load() ? 1 : 0; }

int search_count_wanted(uint32_t msg) {
    if (msg == WM_MATCHCOUNT_EXEC) return 1;
    if (counting_off()) return 0;
    if (msg == WM_MATCHCOUNT_FIND) return counting_after_find() ? 1 : 0;
    return 1;
}

namespace {

// Cancels a running worker and waits for it at most 10 times 50 ms.
void cancel_running() {
    if (!g_busy.load()) return;
    g_cancel.store(true);
    for (int i = 0; i < 10 && g_busy.load(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

int search_list_start0(HVIEW v, HTEXT cond) { return search_list_start(v, cond, nullptr, 0); }

int search_list_start(HVIEW v, HTEXT cond, HWND result, int options) {
    if (!search_count_pane_opened && !(options & MCOUNT_EXPLICIT) && counting_off()) return 0;
    int64_t flen = 0;
    const char* find = cond ? rec_getraw(cond, SCF_FIND, &flen) : nullptr;
    HTEXT t = v ? v->text : nullptr;
    const uint32_t flags = cond ? search_cond_flags(cond) & ~uint32_t(SRCH_BACKWARD) : 0;
    std::string text(find && flen > 0 ? find : "", find && flen > 0 ? size_t(flen) : 0);
    // A repeat is skipped before anything is cancelled: cancelling the count it repeats would
    // leave it without an answer.
    const bool repeat = g_have_last && g_last_flags == flags && g_last_text == text;
    if (t && t->buf && !text.empty() && !(options & (MCOUNT_AFTER_FIND | MCOUNT_FORCE)) && repeat) return 1;
    cancel_running();
    if (!t || !t->buf || text.empty() || g_busy.load()) {
        forget_last();
        tip_printf(nullptr);
        return 0;
    }
    g_last_text = text, g_last_flags = flags, g_have_last = true;

    auto* r = new Request{};
    r->find = std::move(text);
    r->flags = flags;
    r->view = v->hwnd;
    r->options = options;
    r->result = result;
    if (spans_lines(v)) {
        r->copy = copy_range(t, sel_start(v), sel_end(v));
        r->insel = 1;
    } else {
        int64_t a = text_rangestart(t), b = text_rangeend(t);
        if (t->markstart != t->markend) {
            a = std::max(a, int64_t(std::min(t->markstart, t->markend)));
            b = std::min(b, int64_t(std::max(t->markstart, t->markend)));
        }
        if (b < a) b = a;
        r->copy = copy_range(t, a, b);
        r->caret = text_getcur(t) - a;
        r->start = a;
        if ((options & MCOUNT_LIST) && r->copy) {
            // Headings are found in the copy as in the document.
            r->list = 1;
            HTEXT c = r->copy;
            c->style = t->style ? style_copy(t->style) : nullptr;
            c->notypeauto = 1;
            c->dockind = t->dockind;
            c->mddialect = t->mddialect;
            c->mdvariant = t->mdvariant;
            c->headopt = t->headopt;
            c->langclass = t->langclass;
            c->pdfmode = t->pdfmode;
        }
    }
    if (!r->copy) {
        release(r);
        return 0;
    }
    g_cancel.store(false);
    g_busy.store(true);
    if (!thr_create(worker, r)) {
        g_busy.store(false);
        release(r);
        return 0;
    }
    return 1;
}

// Not through search_list_start: with counting switched off it would return before cancelling.
void search_list_stop() {
    cancel_running();
    forget_last();
    tip_printf(nullptr);
}

void search_count_show(HVIEW v, uint32_t msg, int64_t wparam, int64_t lparam) {
    if (!v) return;
    if (search_count_wanted(msg)) {
        if (wparam == MCOUNT_WP_TOTAL) tip_printf("-res %d", int(lparam));
        else if (wparam == 0 && lparam == 0) tip_printf("-res 0 ");
        else tip_printf("-res %d / %d", int(wparam), int(wparam + lparam));
    }
    search_show_count(int(wparam), int(lparam));
}
