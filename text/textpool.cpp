// The pool of text records, handles, references and the release of a text.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "text/rec.h"
#include "text/winfile.h"
#include "text/load.h"
#include "text/roads.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "base/trace.h"

static_assert(sizeof(pthread_mutex_t) <= 64, "a text's own mutex takes at most 64 bytes");
static_assert(TEXTPOOL_SLOTS == 160, "a pool chunk holds 160 text records");

namespace {

// A recursive mutex: a text's owner may lock it again inside a locked edit.
bool mutex_init(pthread_mutex_t* m) {
    pthread_mutexattr_t a;
    if (pthread_mutexattr_init(&a) != 0) return false;
    const bool ok = pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE) == 0 && pthread_mutex_init(m, &a) == 0;
    pthread_mutexattr_destroy(&a);
    return ok;
}

void lock(pthread_mutex_t* m) {
    if (m) pthread_mutex_lock(m);
}

void unlock(pthread_mutex_t* m) {
    if (m) pthread_mutex_unlock(m);
}

// Chunks are only ever added at the head and never freed, so text_ishandle may walk
// the list without the pool lock.
std::atomic<TEXTPOOL*> pool_head{nullptr};
pthread_mutex_t pool_mutex_storage;
pthread_mutex_t* pool_mutex = nullptr;
std::once_flag pool_once;

// Taking and returning a slot make the lock first: a worker thread started by a caller that
// never ran the start-up (a tool, a test) would otherwise share slots with the UI thread.
pthread_mutex_t* pool_lock() {
    text_poolinit();
    lock(pool_mutex);
    return pool_mutex;
}

TEXTPOOL* pool_newchunk() {
    auto* c = static_cast<TEXTPOOL*>(calloc(1, sizeof(TEXTPOOL)));
    if (!c) return nullptr;
    c->size = TEXTPOOL_SLOTS;
    c->nfree = TEXTPOOL_SLOTS;
    c->ipoint = 0;
    c->end = c->slots + TEXTPOOL_SLOTS;
    c->next = pool_head.load(std::memory_order_relaxed);
    pool_head.store(c, std::memory_order_release);
    return c;
}

HTEXT pool_take(TEXTPOOL* c) {
    if (c->nfree <= 0) return nullptr;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = c->ipoint; i < c->size; i++) {
            tagTEXT* s = &c->slots[i];
            if (s->inuse) continue;
            memset(static_cast<void*>(s), 0, sizeof *s);
            s->inuse = 1;
            s->longsplit = 1;
            c->nfree--;
            c->ipoint = i + 1;
            return s;
        }
        c->ipoint = 0;
    }
    return nullptr;
}

TEXTPOOL* pool_chunkof(const void* p) {
    auto* b = static_cast<const char*>(p);
    for (TEXTPOOL* c = pool_head.load(std::memory_order_acquire); c; c = c->next)
        if (b >= reinterpret_cast<const char*>(c->slots) && b < reinterpret_cast<const char*>(c->end)) return c;
    return nullptr;
}

// A handle that names the start of a taken slot; anything else is not released.
bool pool_isslot(HTEXT t) {
    TEXTPOOL* c = pool_chunkof(t);
    if (!c) return false;
    size_t off = reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c->slots);
    return off % sizeof(tagTEXT) == 0 && t->inuse;
}

void pool_return(HTEXT t) {
    pthread_mutex_t* m = pool_lock();
    TEXTPOOL* c = pool_chunkof(t);
    if (c) {
        c->nfree++;
        t->inuse = 0;
    }
    unlock(m);
    if (!c) win_trace("\x96\xB3\x8C\xF8\x82\xC8text\x83\x6E\x83\x93\x83\x68\x83\x8B(%08lX)\n",  // 無効なtextハンドル
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
}

}  // namespace

void text_poolinit() {
    std::call_once(pool_once, [] {
        if (mutex_init(&pool_mutex_storage)) pool_mutex = &pool_mutex_storage;
    });
}

void text_module_init() {}

HTEXT text_alloc() {
    pthread_mutex_t* m = pool_lock();
    HTEXT t = nullptr;
    for (TEXTPOOL* c = pool_head.load(std::memory_order_relaxed); c && !t; c = c->next) t = pool_take(c);
    if (!t) {
        TEXTPOOL* c = pool_newchunk();
        if (c) t = pool_take(c);
    }
    // The caller holds the first reference.
    if (t) t->refcount = 1;
    unlock(m);
    return t;
}

bool text_ishandle(const void* p) { return p && pool_chunkof(p); }

bool text_islive(const void* p) { return p && pool_isslot(static_cast<HTEXT>(const_cast<void*>(p))); }

TEXTPOOL* text_poolhead() { return pool_head.load(std::memory_order_acquire); }

bool text_newmutex(HTEXT t) {
    if (!t) return false;
    if (t->mutex) return true;
    auto* m = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
    if (!m) return false;
    if (!mutex_init(m)) {
        free(m);
        return false;
    }
    t->mutex = m;
    return true;
}

void text_lock(HTEXT t) {
    if (t) lock(t->mutex);
}

void text_unlock(HTEXT t) {
    if (t) unlock(t->mutex);
}

HTEXT text_addref(HTEXT t) {
    if (!t) return nullptr;
    text_lock(t);
    t->refcount++;
    text_unlock(t);
    return t;
}

int text_free(HTEXT t) {
    if (!t) return 0;
    if (!pool_isslot(t)) {
        win_trace("\x96\xB3\x8C\xF8\x82\xC8text\x83\x6E\x83\x93\x83\x68\x83\x8B(%08lX)\n",  // 無効なtextハンドル
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
        return 0;
    }
    text_lock(t);
    uint8_t left = --t->refcount;
    text_unlock(t);
    if (left) return 0;

    if (t->histlist) text_road(text_roads.hist_close, t);
    if (t->mailmode && t->filename) {
        std::string path = t->filename;
        int full = t->mailmode == 2;
        if (t->hfile) {
            CloseHandle(t->hfile);
            t->hfile = nullptr;
            t->lineflags[0] &= ~TLF0_KEPTFILE;
        }
        if (text_loadfile(t, path.c_str(), 0)) text_road(text_roads.mail_release, t, full);
    }
    text_road(text_roads.ime_detach, t);
    if (t->objkind) tobj_send(t, TM_DESTROY, 0, 0);
    if (t->saveonfree && t->modified) text_saveifdirty(t);
    if (t->ownsdata) {
        free(t->procdata);
        t->procdata = nullptr;
        t->ownsdata = 0;
    }
    if (t->ownedtexts) rec_freeowned(t);
    text_empty(t, 1);
    free(t->partwin);
    t->partwin = nullptr;
    if (t->regex) text_road(text_roads.regex_free, t->regex);
    t->regex = nullptr;
    text_road(text_roads.text_gone, t);
    HTEXT sub2 = t->subtext2, sub3 = t->subtext3;
    t->subtext2 = t->subtext3 = nullptr;
    text_free(sub2);
    text_free(sub3);
    pthread_mutex_t* m = t->mutex;
    t->mutex = nullptr;
    free(m);
    free(t->archive);
    t->archive = nullptr;
    free(t->aux);
    t->aux = nullptr;
    HTEXT ftp = t->ftpinfo, props = t->props, sub1 = t->subtext1;
    t->ftpinfo = t->props = t->subtext1 = nullptr;
    text_free(ftp);
    text_free(props);
    text_free(sub1);
    if (t->paraattr) text_road(text_roads.paraattr_free, t->paraattr);
    t->paraattr = nullptr;
    // A name that was set without loading a file survives text_empty; it goes with the text.
    text_freenames(t);
    pool_return(t);
    return 0;
}

void text_pooldump() {
    for (TEXTPOOL* c = text_poolhead(); c; c = c->next)
        win_trace("size:%d nfree:%d ipoint:%d\n", c->size, c->nfree, c->ipoint);
}

// The two diagnostics below are message boxes; until message boxes exist they go
// to the trace.
void text_showinfo(HTEXT t) {
    if (!t) return;
    win_trace("cur:%d,len:%d gap(%d-%d) buffsize:%d\n", static_cast<int>(t->cur), static_cast<int>(text_len(t)),
              static_cast<int>(t->gapstart), static_cast<int>(t->gapend), static_cast<int>(t->buffsize));
}

void text_showline(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    win_trace("TITLE\n%.*s\n", static_cast<int>(n), p ? p : "");
}
