// Message hooks: the chain messages, the runs and their forced results (also of a run inside a
// run), hooks that take themselves or others out while the chain runs (clean under ASan), id
// ranges, and chains of destroyed windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uifixture.h"

namespace {

using namespace uitest;

std::string g_calls;

int64_t mark_a(HWND, uint32_t, uint64_t, int64_t, void*) {
    g_calls += "a";
    return 0;
}
int64_t mark_b(HWND, uint32_t, uint64_t, int64_t, void*) {
    g_calls += "b";
    return 0;
}
int64_t mark_c(HWND, uint32_t, uint64_t, int64_t, void*) {
    g_calls += "c";
    return 0;
}
int64_t answer(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    g_calls += "!";
    return msg == WM_USER ? reinterpret_cast<int64_t>(data) : 0;
}

HOOKLIST* g_list = nullptr;
// Takes hook b out of the chain it runs in, then lets the message pass.
int64_t remove_b(HWND, uint32_t, uint64_t, int64_t, void*) {
    g_calls += "r";
    win_hooks_msg(g_list, WM_HOOKREMOVE, HOOK_REMOVE, reinterpret_cast<int64_t>(&mark_b));
    return 0;
}
int64_t remove_self(HWND, uint32_t, uint64_t, int64_t, void*) {
    g_calls += "s";
    win_hooks_msg(g_list, WM_HOOKREMOVE, HOOK_REMOVE, reinterpret_cast<int64_t>(&remove_self));
    return 0;
}
// Forces the window's answer to WM_USER to a pointer and handles it.
int64_t force(HWND w, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_USER) return 0;
    SendMessage(w, WM_HOOKSETFLAG, 0, reinterpret_cast<int64_t>(data));
    return 1;
}

// A run inside a run of the same chain: on WM_USER the outer hook may force its answer, then
// runs the chain for WM_USER + 1, where the inner hook may force another.
struct Nested {
    int64_t outer_force;  // 0: none
    int64_t inner_force;  // 0: none
    int64_t inner_got;    // the inner run's answer
};
int64_t nest_outer(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_USER) return 0;
    auto* n = static_cast<Nested*>(data);
    if (n->outer_force) win_hooks_msg(g_list, WM_HOOKSETFLAG, 0, n->outer_force);
    n->inner_got = -1;
    win_hooks_run(g_list, nullptr, WM_USER + 1, 0, 0, &n->inner_got);
    return 7;
}
int64_t nest_inner(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_USER + 1) return 0;
    auto* n = static_cast<Nested*>(data);
    if (n->inner_force) win_hooks_msg(g_list, WM_HOOKSETFLAG, 0, n->inner_force);
    return 5;
}

int64_t add(HOOKLIST* l, uint32_t msg, WINHOOKPROC p, uint64_t data = 0) {
    return win_hooks_msg(l, msg, data, reinterpret_cast<int64_t>(p));
}

class Hooks : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_calls.clear();
        g_list = win_hooks_new();
    }
    void TearDown() override {
        hooks_free_chain(g_list);
        g_list = nullptr;
        UiTest::TearDown();
    }
    int64_t run(uint32_t msg = WM_USER, int* handled = nullptr) {
        int64_t r = -1;
        int h = win_hooks_run(g_list, nullptr, msg, 0, 0, &r);
        if (handled) *handled = h;
        return h ? r : 0;
    }
};

TEST_F(Hooks, ChainMessages) {
    EXPECT_EQ(add(g_list, WM_HOOKAPPEND, mark_b), 1);
    EXPECT_EQ(add(g_list, WM_HOOKPREPEND, mark_a), 1);
    EXPECT_EQ(add(g_list, WM_HOOKAPPEND, mark_c), 1);
    EXPECT_EQ(add(g_list, WM_HOOKAPPEND, nullptr), 0);  // no procedure to call
    run();
    EXPECT_EQ(g_calls, "abc");

    // Looking a hook up: its user data, 1 for user data 0, 0 when it is not there.
    add(g_list, WM_HOOKAPPEND, answer, 77);
    EXPECT_EQ(add(g_list, WM_HOOKREMOVE, answer), 77);
    EXPECT_EQ(add(g_list, WM_HOOKREMOVE, mark_a), 1);
    EXPECT_EQ(add(g_list, WM_HOOKDATA, answer), 77);
    EXPECT_EQ(add(g_list, WM_HOOKDATA, mark_a), 0);
    EXPECT_EQ(add(g_list, WM_HOOKDATA, force), 0);
    // Removing takes the first from the front, once.
    EXPECT_EQ(win_hooks_msg(g_list, WM_HOOKREMOVE, HOOK_REMOVE, reinterpret_cast<int64_t>(&mark_b)), 1);
    EXPECT_EQ(win_hooks_msg(g_list, WM_HOOKREMOVE, HOOK_REMOVE, reinterpret_cast<int64_t>(&mark_b)), 0);
    g_calls.clear();
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_calls, "ac!");

    EXPECT_EQ(win_hooks_msg(g_list, WM_USER, 0, 0), 0);
    EXPECT_EQ(win_hooks_msg(nullptr, WM_HOOKAPPEND, 0, reinterpret_cast<int64_t>(&mark_a)), 0);
    int64_t r = 5;
    EXPECT_EQ(win_hooks_run(nullptr, nullptr, WM_USER, 0, 0, &r), 0);
    EXPECT_EQ(r, 5);
}

TEST_F(Hooks, IdRangesRunOut) {
    for (auto [msg, low] : {std::pair{WM_ALLOCID, 31000}, std::pair{WM_ALLOCID2, 6096}}) {
        std::vector<int64_t> ids;
        for (int i = 0; i < 1001; i++) ids.push_back(win_hooks_msg(g_list, msg, 0, 0));
        EXPECT_EQ(ids.front(), low);
        EXPECT_EQ(ids[999], low + 999);
        EXPECT_EQ(ids[1000], 0);  // the 1001st
        EXPECT_EQ(win_hooks_msg(g_list, msg, 0, 0), 0);
    }
}

TEST_F(Hooks, ForcedResultLastsOneRun) {
    HWND f = frame();
    int value = 0;
    ASSERT_EQ(win_hook_add(f, force, &value), 1);
    EXPECT_EQ(SendMessage(f, WM_USER, 0, 0), reinterpret_cast<int64_t>(&value));
    // A hook that answers by itself in the next run is not overridden by the old mark.
    EXPECT_EQ(win_hook_remove(f, force), 1);
    ASSERT_EQ(win_hook_add(f, answer, reinterpret_cast<void*>(9)), 1);
    EXPECT_EQ(SendMessage(f, WM_USER, 0, 0), 9);
    EXPECT_EQ(win_hook_find(f, answer), 9);
    EXPECT_EQ(win_hook_remove(f, answer), 1);
    EXPECT_EQ(win_hook_find(f, answer), 0);
    EXPECT_EQ(win_alloc_id(f), 31000);
    EXPECT_EQ(win_alloc_id2(f), 6096);
}

TEST_F(Hooks, ANestedRunKeepsTheForcedResultOfTheRunAroundIt) {
    struct Case {
        int64_t outer_force, inner_force, want_outer, want_inner;
    } cases[] = {
        {0, 0, 7, 5},
        {0, 0x1234, 7, 0x1234},         // the inner mark does not outlive its run
        {0x4321, 0, 0x4321, 5},         // the outer mark survives the inner run's clearing
        {0x4321, 0x1234, 0x4321, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer_force + c.inner_force);
        hooks_free_chain(g_list);
        g_list = win_hooks_new();
        Nested n{c.outer_force, c.inner_force, 0};
        add(g_list, WM_HOOKAPPEND, nest_outer, reinterpret_cast<uint64_t>(&n));
        add(g_list, WM_HOOKAPPEND, nest_inner, reinterpret_cast<uint64_t>(&n));
        EXPECT_EQ(run(), c.want_outer);
        EXPECT_EQ(n.inner_got, c.want_inner);
        EXPECT_EQ(run(WM_USER + 1), c.inner_force ? c.inner_force : 5);
    }
}

TEST_F(Hooks, HooksTakenOutWhileTheChainRuns) {
    // A hook that takes itself out does not stop the hooks after it.
    add(g_list, WM_HOOKAPPEND, remove_self);
    add(g_list, WM_HOOKAPPEND, mark_a);
    run();
    EXPECT_EQ(g_calls, "sa");
    g_calls.clear();
    run();
    EXPECT_EQ(g_calls, "a");

    // A hook that takes out the next one, which the run had already taken as its next: that one is
    // not called, and the one after it is.
    hooks_free_chain(g_list);
    g_list = win_hooks_new();
    add(g_list, WM_HOOKAPPEND, remove_b);
    add(g_list, WM_HOOKAPPEND, mark_b);
    add(g_list, WM_HOOKAPPEND, mark_c);
    g_calls.clear();
    run();
    EXPECT_EQ(g_calls, "rc");
    g_calls.clear();
    run();
    EXPECT_EQ(g_calls, "rc");
    EXPECT_EQ(add(g_list, WM_HOOKDATA, mark_b), 0);
}

TEST_F(Hooks, ChainOfADestroyedWindowIsRetired) {
    HWND f = frame();
    ASSERT_EQ(win_hook_add(f, mark_a, nullptr), 1);
    DestroyWindow(f);
    g_calls.clear();
    // Late messages find no record and no chain.
    EXPECT_EQ(win_framerec_of(f), nullptr);
    CallWindowProc(f, WM_USER, 0, 0, 0);
    EXPECT_EQ(g_calls, "");
    hooks_release_retired();

    // Macro hooks go through the machine, which holds no such function: not handled.
    HWND g = frame();
    EXPECT_EQ(SendMessage(g, WM_HOOKPCODEFRONT, 5, 0x1234), 1);
    EXPECT_EQ(SendMessage(g, WM_HOOKPCODE, 6, 0x5678), 1);
    EXPECT_EQ(SendMessage(g, WM_GETVAL, 66468685, 0), 0);
}

}  // namespace
