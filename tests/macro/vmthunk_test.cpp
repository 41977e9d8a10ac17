#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>
#include <vector>

#include "macro/vmthunk.h"
#include "vmfixture.h"

class VmThunkTest : public MacroTest {
protected:
    void TearDown() override {
        for (VMTHUNK& s : vm_thunk_slots.slot) vm_thunk_free(s.thunk);
        MacroTest::TearDown();
    }
    // "two" gives 10 * first + second; "one" 10 * its argument.
    PCMODULE* program() {
        return load("func two 2\nentry 0 8\nbase 16\n8[*]\nk16 10\n*\nbase 24\n8[*]\n+\n;\nretc\n"
                    "func one 1\nentry 0 8\nbase 16\n8[*]\nk16 10\n*\n;\nretc\n");
    }
    static uint64_t at(PCMODULE* m, const char* fn) { return uintptr_t(m->code) + uint64_t(pcasm_export(m, fn)); }
};

TEST_F(VmThunkTest, SlotsBySizeArePinnedAndReused) {
    PCMODULE* m = program();
    ASSERT_TRUE(m);
    const uint64_t fn = at(m, "one");
    std::vector<void*> got;
    for (int i = 0; i < 11; i++) got.push_back(vm_thunk_alloc(fn, 4));
    for (int i = 0; i < 10; i++) EXPECT_TRUE(got[size_t(i)]) << i;
    EXPECT_FALSE(got[10]) << "ten slots take four arguments";
    EXPECT_EQ(m->pincount, 10);
    EXPECT_FALSE(pcmod_replaceable(m));
    EXPECT_EQ(vm_thunk_free(got[3]), 4);
    EXPECT_EQ(m->pincount, 9);
    EXPECT_EQ(vm_thunk_alloc(fn, 4), got[3]) << "the freed slot is taken again";
    // Freeing twice finds the slot and changes no pin count.
    EXPECT_EQ(vm_thunk_free(got[5]), 6);
    EXPECT_EQ(vm_thunk_free(got[5]), 6);
    EXPECT_EQ(m->pincount, 9);
    EXPECT_EQ(vm_thunk_free(reinterpret_cast<void*>(&vm_thunk_call)), 0) << "no thunk";
    for (int n : {0, 6, 7, 9}) EXPECT_FALSE(vm_thunk_alloc(fn, n)) << n;
    EXPECT_FALSE(vm_thunk_alloc(0x1000, 1)) << "no module holds the function";
    for (int n : {1, 2, 3, 5, 8}) {
        EXPECT_TRUE(vm_thunk_alloc(fn, n)) << n;
        EXPECT_TRUE(vm_thunk_alloc(fn, n)) << n;
        EXPECT_FALSE(vm_thunk_alloc(fn, n)) << "two slots of size " << n;
    }
}

TEST_F(VmThunkTest, NativeCallersOnManyThreadsGetTheResults) {
    PCMODULE* m = program();
    ASSERT_TRUE(m);
    auto two = reinterpret_cast<intptr_t (*)(intptr_t, intptr_t)>(vm_thunk_alloc(at(m, "two"), 2));
    auto one = reinterpret_cast<intptr_t (*)(intptr_t)>(vm_thunk_alloc(at(m, "one"), 1));
    ASSERT_TRUE(two && one);
    EXPECT_EQ(two(3, 4), 34);
    EXPECT_EQ(one(9), 90);
    std::vector<std::thread> threads;
    std::vector<int> bad(3, 0);
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&, t] {
            for (intptr_t i = 0; i < 300; i++)
                if (two(i, t) != 10 * i + t || one(i) != 10 * i) bad[size_t(t)]++;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(3, 0));
    vm_thunk_free(reinterpret_cast<void*>(one));
    EXPECT_EQ(one(9), 0) << "a free slot calls nothing";
}

TEST_F(VmThunkTest, MacroThreadsRunTheFunction) {
    PCMODULE* m = program();
    ASSERT_TRUE(m);
    HTHREAD t = vm_thread_start(at(m, "one"), 7);
    ASSERT_TRUE(t);
    void* r = nullptr;
    ASSERT_EQ(pthread_join(t, &r), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(r), 70);
}
