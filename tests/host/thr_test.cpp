#include <gtest/gtest.h>

#include <atomic>

#include "host/thr.h"
#include "ui/window.h"

TEST(Threads, NullMutexDoesNothing) {
    EXPECT_EQ(thr_lock(nullptr), 0);
    EXPECT_EQ(thr_unlock(nullptr), 0);
    EXPECT_EQ(thr_mutex_init(nullptr), 0);
}

TEST(Threads, RecursiveMutexIsFreeAfterBalancedUnlocks) {
    THRMUTEX m;
    ASSERT_EQ(thr_mutex_init(&m), 1);
    EXPECT_EQ(thr_lock(&m), 1);
    EXPECT_EQ(thr_lock(&m), 1);
    EXPECT_EQ(thr_unlock(&m), 1);
    EXPECT_EQ(thr_unlock(&m), 1);
    // Another thread can take it now.
    struct Arg { THRMUTEX* m; std::atomic<int> got{0}; } arg{&m};
    HTHREAD t = thr_create([](void* p) -> void* {
        auto* a = static_cast<Arg*>(p);
        if (pthread_mutex_trylock(a->m) == 0) { a->got = 1; pthread_mutex_unlock(a->m); }
        return nullptr;
    }, &arg);
    ASSERT_NE(t, 0u);
    pthread_join(t, nullptr);
    EXPECT_EQ(arg.got, 1);
}

// The mutex-destroy call leaves the mutex exactly as it was (its caller frees the memory next), so
// a module torn down while another still holds its lock never sees it broken: still held, still
// released by its holder, still lockable afterwards.
TEST(Threads, DestroyCallLeavesTheMutexAlone) {
    THRMUTEX m;
    ASSERT_EQ(thr_mutex_init(&m), 1);
    ASSERT_EQ(thr_lock(&m), 1);
    EXPECT_EQ(mac_stub_one(&m), 1);
    struct Arg { THRMUTEX* m; std::atomic<int> got{-1}; } arg{&m};
    HTHREAD t = thr_create([](void* p) -> void* {
        auto* a = static_cast<Arg*>(p);
        a->got = pthread_mutex_trylock(a->m) == 0;
        if (a->got) pthread_mutex_unlock(a->m);
        return nullptr;
    }, &arg);
    ASSERT_NE(t, 0u);
    pthread_join(t, nullptr);
    EXPECT_EQ(arg.got, 0);  // still held by this thread
    EXPECT_EQ(thr_unlock(&m), 1);
    EXPECT_EQ(mac_stub_one(&m), 1);
    EXPECT_EQ(thr_lock(&m), 1);  // a destroyed mutex would refuse
    EXPECT_EQ(thr_lock(&m), 1);  // and still recursive
    EXPECT_EQ(thr_unlock(&m), 1);
    EXPECT_EQ(thr_unlock(&m), 1);
    EXPECT_EQ(mac_stub_one(nullptr), 1);  // a module whose mutex was never made
}

TEST(Threads, PriorityLevels) {
    EXPECT_EQ(thr_priority_for(11, 47), 32);
    EXPECT_EQ(thr_priority_for(10, 47), 0);
    EXPECT_EQ(thr_priority_for(12, 47), -1);
    HTHREAD saved = mac_ui_thread;
    mac_ui_thread = 0;
    EXPECT_EQ(thr_set_priority(thr_self(), 11), 0);  // no UI thread yet
    mac_ui_thread = thr_self();
    EXPECT_EQ(thr_set_priority(thr_self(), 12), 0);
    EXPECT_EQ(thr_set_priority(thr_self(), 11), 1);  // SCHED_OTHER at 0 stays 0
    mac_ui_thread = saved;
}

TEST(Threads, CreateRunsEntryWithArgument) {
    int value = 0;
    HTHREAD t = thr_create([](void* p) -> void* { *static_cast<int*>(p) = 7; return nullptr; }, &value);
    ASSERT_NE(t, 0u);
    pthread_join(t, nullptr);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(thr_create(nullptr, nullptr), 0u);
}
