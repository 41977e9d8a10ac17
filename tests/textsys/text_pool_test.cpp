// The pool of text records, handles, reference counting, release, and a text shared
// between threads under its own lock.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/thr.h"
#include "tests/cp932.h"
#include "text/tobj.h"
#include "text/textutil.h"
#include "ui/window.h"

namespace {

int pool_chunks() {
    int n = 0;
    for (TEXTPOOL* c = text_poolhead(); c; c = c->next) n++;
    return n;
}

int pool_free_slots() {
    int n = 0;
    for (TEXTPOOL* c = text_poolhead(); c; c = c->next) n += c->nfree;
    return n;
}

}  // namespace

using TextPool = TextTest;

TEST_F(TextPool, ChunksOf160AndTheNewestHeadsTheList) {
    std::vector<HTEXT> held;
    // Use up whatever the pool has free now.
    for (int n = pool_free_slots(); n > 0; n--) held.push_back(text_alloc());
    TEXTPOOL* before = text_poolhead();
    int chunks = pool_chunks();
    for (TEXTPOOL* c = before; c; c = c->next) ASSERT_EQ(c->nfree, 0);

    held.push_back(text_alloc());  // no slot left: a new chunk
    TEXTPOOL* fresh = text_poolhead();
    ASSERT_NE(fresh, before);
    EXPECT_EQ(fresh->next, before);
    EXPECT_EQ(pool_chunks(), chunks + 1);
    EXPECT_EQ(fresh->size, 160);
    EXPECT_EQ(fresh->nfree, 159);
    EXPECT_EQ(held.back(), &fresh->slots[0]);
    EXPECT_EQ(held.back()->refcount, 1);
    EXPECT_EQ(held.back()->longsplit, 1u);
    for (int i = 1; i < 10; i++) held.push_back(text_alloc());
    EXPECT_EQ(fresh->ipoint, 10);

    // The search resumes where it stopped; a freed lower slot waits for the wrap.
    HTEXT s3 = &fresh->slots[3];
    text_free(s3);
    held[held.size() - 7] = nullptr;
    EXPECT_EQ(fresh->slots[3].inuse, 0u);
    held.push_back(text_alloc());
    EXPECT_EQ(held.back(), &fresh->slots[10]);
    while (fresh->nfree > 0) held.push_back(text_alloc());
    EXPECT_EQ(held.back(), s3);
    EXPECT_EQ(text_poolhead(), fresh);  // 160 texts fill one chunk

    held.push_back(text_alloc());  // the 161st
    EXPECT_NE(text_poolhead(), fresh);
    EXPECT_EQ(text_poolhead()->next, fresh);
    EXPECT_EQ(held.back(), &text_poolhead()->slots[0]);

    win_trace_clear();
    text_pooldump();
    std::string tr = win_trace_contents();
    int lines = 0;
    for (size_t p = 0; (p = tr.find("size:160 nfree:", p)) != std::string::npos; p++) lines++;
    EXPECT_EQ(lines, pool_chunks());
    char first[64];
    snprintf(first, sizeof first, "size:160 nfree:%d ipoint:%d\n", text_poolhead()->nfree, text_poolhead()->ipoint);
    EXPECT_EQ(tr.rfind(first, 0), 0u) << tr;

    for (HTEXT t : held) text_free(t);
}

TEST_F(TextPool, HandlesAreTextsAndStringsAreNot) {
    HTEXT t = text_new();
    EXPECT_TRUE(text_ishandle(t));
    EXPECT_TRUE(text_ishandle(reinterpret_cast<char*>(t) + 17));  // inside a slot counts
    EXPECT_TRUE(text_ishandle(&t->mutex));
    char* heap = static_cast<char*>(malloc(64));
    strcpy(heap, "heap string");
    EXPECT_FALSE(text_ishandle(heap));
    EXPECT_FALSE(text_ishandle("literal"));
    char stack[8] = "x";
    EXPECT_FALSE(text_ishandle(stack));
    EXPECT_FALSE(text_ishandle(nullptr));
    EXPECT_FALSE(text_ishandle(t->buf));  // the buffer lives on the heap

    // Releasing what is not a text record is traced and changes nothing.
    win_trace_clear();
    EXPECT_EQ(text_free(reinterpret_cast<HTEXT>(heap)), 0);
    EXPECT_NE(win_trace_contents().find(testcp932::from_utf8("無効なtextハンドル(")), std::string::npos);
    EXPECT_STREQ(heap, "heap string");
    free(heap);
    text_free(t);
}

TEST_F(TextPool, LastReleaseFreesTheSlot) {
    HTEXT t = text_new();
    text_insert(t, "shared", 0);
    EXPECT_EQ(text_addref(t), t);
    EXPECT_EQ(t->refcount, 2);
    TEXTPOOL* c = text_poolhead();
    while (c && !(reinterpret_cast<char*>(t) >= reinterpret_cast<char*>(c->slots) && t < c->end)) c = c->next;
    ASSERT_NE(c, nullptr);
    int nfree = c->nfree;
    EXPECT_EQ(text_free(t), 0);
    EXPECT_EQ(t->inuse, 1u);
    EXPECT_EQ(tcontent(t), "shared");
    EXPECT_EQ(c->nfree, nfree);
    EXPECT_EQ(text_free(t), 0);
    EXPECT_EQ(t->inuse, 0u);
    EXPECT_EQ(t->buf, nullptr);
    EXPECT_EQ(c->nfree, nfree + 1);
    // A second release of a free slot is refused, not counted.
    win_trace_clear();
    EXPECT_EQ(text_free(t), 0);
    EXPECT_EQ(c->nfree, nfree + 1);
    EXPECT_NE(win_trace_contents().find(testcp932::from_utf8("無効なtextハンドル(")), std::string::npos);
}

namespace {

struct DestroyLog {
    std::vector<uint32_t> msgs;
    bool had_content = false;
    bool had_data = false;
};

DestroyLog* destroy_log = nullptr;

intptr_t log_proc(HTEXT t, uint32_t msg, uint64_t, intptr_t) {
    destroy_log->msgs.push_back(msg);
    destroy_log->had_content = tcontent(t) == "object";
    destroy_log->had_data = t->procdata != nullptr;
    return 1;
}

}  // namespace

TEST_F(TextPool, ReleaseTearsDownInOrder) {
    DestroyLog log;
    destroy_log = &log;
    HTEXT t = text_new();
    text_insert(t, "object", 0);
    t->objkind = 1;
    t->proc = log_proc;
    t->procdata = strdup("owned data");
    t->ownsdata = 1;
    t->aux = malloc(16);
    t->archive = strdup("/tmp/book.epub");
    t->filename = strdup("/tmp/name.txt");  // named but never loaded
    text_newmutex(t);
    HTEXT shared = text_new();
    HTEXT owned = text_new();
    t->subtext2 = text_addref(shared);
    t->subtext3 = owned;
    t->props = text_new();
    t->ftpinfo = text_new();
    t->subtext1 = text_new();
    t->texttype = text_new();
    text_free(t);
    EXPECT_EQ(log.msgs, std::vector<uint32_t>{TM_DESTROY});
    EXPECT_TRUE(log.had_content);  // the object is told before its content goes
    EXPECT_TRUE(log.had_data);
    EXPECT_EQ(t->inuse, 0u);
    EXPECT_EQ(t->mutex, nullptr);
    EXPECT_EQ(owned->inuse, 0u);
    EXPECT_EQ(shared->inuse, 1u);  // still held by its other holder
    EXPECT_EQ(shared->refcount, 1);
    text_free(shared);
    destroy_log = nullptr;
}

namespace {

struct Shared {
    HTEXT t;
    uint64_t seed;
    char letter;
    int rounds;
    int64_t ins = 0;        // bytes of this thread's letter put in
    int64_t insother = 0;   // line breaks put in
    int64_t del[3] = {};    // bytes taken out: 'a', 'b', anything else
};

void* edit_worker(void* arg) {
    auto* s = static_cast<Shared*>(arg);
    std::mt19937_64 rng(s->seed);
    HTEXT t = s->t;
    for (int i = 0; i < s->rounds; i++) {
        HTEXT mine = text_addref(t);
        text_lock(mine);
        int64_t len = text_len(mine);
        text_setcur(mine, static_cast<int64_t>(rng() % (len + 1)));
        text_gaptocur(mine);
        if (rng() % 3) {
            char buf[32];
            int k = 1 + static_cast<int>(rng() % 20);
            memset(buf, s->letter, k);
            bool nl = rng() % 4 == 0;
            if (nl) memcpy(buf + k, "\r\n", 2);
            buf[k + (nl ? 2 : 0)] = 0;
            if (text_insert(mine, buf, 0) == k + (nl ? 2 : 0)) {
                s->ins += k;
                s->insother += nl ? 2 : 0;
            }
        } else {
            int64_t at = text_getcur(mine);
            int64_t n = std::min<int64_t>(len - at, static_cast<int64_t>(rng() % 12));
            int64_t count[3] = {};
            for (int64_t j = 0; j < n; j++) {
                char c = mine->buf[text_physpos(mine, at + j)];
                count[c == 'a' ? 0 : c == 'b' ? 1 : 2]++;
            }
            if (n > 0 && text_delete(mine, n) == n)
                for (int j = 0; j < 3; j++) s->del[j] += count[j];
        }
        text_unlock(mine);
        // Scratch texts come and go from the pool meanwhile.
        HTEXT scratch = text_newstr("scratch");
        text_free(scratch);
        text_free(mine);
    }
    text_free(t);  // the reference taken for this thread
    return nullptr;
}

}  // namespace

TEST_F(TextPool, SharedTextSurvivesTwoEditingThreads) {
    HTEXT t = text_new();
    ASSERT_TRUE(text_newmutex(t));
    THRMUTEX* m = t->mutex;
    EXPECT_TRUE(text_newmutex(t));
    EXPECT_EQ(t->mutex, m);  // an existing mutex stays
    Shared a{t, 7, 'a', 8000};
    Shared b{t, 8, 'b', 8000};
    text_addref(t);
    text_addref(t);
    HTHREAD ta = thr_create(edit_worker, &a);
    HTHREAD tb = thr_create(edit_worker, &b);
    ASSERT_NE(ta, 0u);
    ASSERT_NE(tb, 0u);
    text_addref(t);  // the main thread keeps one reference for the check
    text_free(t);
    pthread_join(ta, nullptr);
    pthread_join(tb, nullptr);
    ASSERT_EQ(t->refcount, 1);
    std::string c = tcontent(t);
    int64_t na = std::count(c.begin(), c.end(), 'a'), nb = std::count(c.begin(), c.end(), 'b');
    EXPECT_EQ(na, a.ins - a.del[0] - b.del[0]);
    EXPECT_EQ(nb, b.ins - a.del[1] - b.del[1]);
    EXPECT_EQ(static_cast<int64_t>(c.size()) - na - nb, a.insother + b.insother - a.del[2] - b.del[2]);
    EXPECT_GT(na, 0);
    EXPECT_GT(nb, 0);
    EXPECT_TRUE(gap_sound(t));
    text_free(t);
    EXPECT_EQ(t->inuse, 0u);
}

TEST_F(TextPool, LastReleaseMayHappenOnAWorker) {
    for (int round = 0; round < 20; round++) {
        HTEXT t = text_new();
        ASSERT_TRUE(text_newmutex(t));
        Shared a{t, 100u + round, 'a', 300};
        Shared b{t, 200u + round, 'b', 300};
        text_addref(t);
        text_addref(t);
        HTHREAD ta = thr_create(edit_worker, &a);
        HTHREAD tb = thr_create(edit_worker, &b);
        text_free(t);  // the creator lets go while both still work
        pthread_join(ta, nullptr);
        pthread_join(tb, nullptr);
        EXPECT_EQ(t->inuse, 0u);
    }
}

// No fixture: the pool's start-up must not have run. Threads that make and free texts
// before it get slots of their own, never one another's.
TEST(TextPoolBeforeStartUp, ThreadsNeverShareASlot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the parent's pool is set up
    struct Churn {
        char letter;
        std::atomic<int>* wrong;
    };
    EXPECT_EXIT(
        {
            std::atomic<int> wrong{0};
            auto churn = [](void* arg) -> void* {
                const auto* c = static_cast<Churn*>(arg);
                const std::string s(64, c->letter);
                for (int n = 0; n < 20000; n++) {
                    HTEXT t = text_new();
                    if (!t) continue;
                    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
                    if (text_len(t) != 64 || std::string(text_cstr(t), 64) != s || !t->inuse) c->wrong->fetch_add(1);
                    text_free(t);
                }
                return nullptr;
            };
            std::vector<Churn> jobs;
            for (char l : {'a', 'b', 'c', 'd', 'e'}) jobs.push_back({l, &wrong});
            std::vector<HTHREAD> threads;
            for (size_t i = 1; i < jobs.size(); i++) threads.push_back(thr_create(churn, &jobs[i]));
            churn(&jobs[0]);
            for (HTHREAD t : threads) pthread_join(t, nullptr);
            _exit(wrong.load() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
