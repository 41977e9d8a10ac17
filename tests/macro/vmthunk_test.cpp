#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>
#include <vector>

#include "macro/vmthunk.h"
#include "tests/macro/ccstmtfixture.h"
#include "text/load.h"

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

// A compiled program: a thunk taken by the macro itself (the API), and macro threads that
// count together.
class VmThunkProgramTest : public CompileTest {
protected:
    void TearDown() override {
        for (VMTHUNK& s : vm_thunk_slots.slot) vm_thunk_free(s.thunk);
        CompileTest::TearDown();
    }
};

namespace {
const char kProgram[] =
    "int counter;\n"
    "int add4(int a, int b, int c, int d) { return a * 1000 + b * 100 + c * 10 + d; }\n"
    "int worker(int n) {\n"
    "    int i;\n"
    "    int v;\n"
    "    for (i = 0; i < n; i++) {\n"
    "        do { v = counter; } while (rt_cas32(&counter, v, v + 1) != v);\n"
    "    }\n"
    "    return n;\n"
    "}\n"
    "_int64 thunk() { return vm_thunk_alloc(add4, 4); }\n"
    "int value() { return counter; }\n";
}  // namespace

TEST_F(VmThunkProgramTest, AMacrosOwnFunctionThroughItsThunk) {
    const std::string path = file("th.yxc");
    std::ofstream(path) << kProgram;
    HTEXT src = text_new();
    ASSERT_TRUE(text_loadfile(src, path.c_str(), 0));
    PCMODULE* m = prog_compile_text(src);
    ASSERT_TRUE(m) << trace();
    uint64_t r = 0;
    ASSERT_EQ(vm_call(m, uint32_t(pcasm_export(m, "thunk")), &r), 2) << trace();
    auto fn = reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t)>(r);
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn(1, 2, 3, 4), 1234);
    std::vector<std::thread> threads;
    std::vector<int> bad(2, 0);
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; i++)
                if (fn(t, i % 10, 0, 1) != t * 1000 + (i % 10) * 100 + 1) bad[size_t(t)]++;
        });
    for (int i = 0; i < 200; i++) EXPECT_EQ(fn(9, 9, 9, 9), 9999);
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(2, 0));
    // Pinned: compiling the program again keeps the old module.
    EXPECT_EQ(m->pincount, 1);
    EXPECT_FALSE(prog_compile_text(src));
    EXPECT_TRUE(pcmod_onlist(m));
    EXPECT_EQ(fn(1, 1, 1, 1), 1111);
    vm_thunk_free(reinterpret_cast<void*>(fn));
    EXPECT_EQ(m->pincount, 0);
    PCMODULE* again = prog_compile_text(src);
    EXPECT_TRUE(again);
    EXPECT_FALSE(pcmod_onlist(m)) << "replaced once the thunk was freed";
    text_free(src);
}

TEST_F(VmThunkProgramTest, EightMacroThreadsCountExactly) {
    PCMODULE* m = compile(kProgram, "cnt.yxc");
    ASSERT_TRUE(m) << trace();
    const uint64_t worker = uintptr_t(m->code) + uint64_t(pcasm_export(m, "worker"));
    std::vector<HTHREAD> threads;
    for (int i = 0; i < 8; i++) {
        HTHREAD t = vm_thread_start(worker, 100000);
        ASSERT_TRUE(t);
        threads.push_back(t);
    }
    for (HTHREAD t : threads) {
        void* r = nullptr;
        pthread_join(t, &r);
        EXPECT_EQ(reinterpret_cast<intptr_t>(r), 100000);
    }
    uint64_t v = 0;
    ASSERT_EQ(vm_call(m, uint32_t(pcasm_export(m, "value")), &v), 2);
    EXPECT_EQ(v, 800000u);
}
