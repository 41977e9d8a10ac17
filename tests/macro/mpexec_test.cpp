#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "macro/pcode.h"
#include "text/text.h"
#include "vmfixture.h"

namespace {

// A main function around the body: the last value the body leaves is popped and returned.
std::string fn(const std::string& body, const std::string& rest = "") {
    return "func main 1\nentry 0 8\n" + body + "\n;\nret 0\n" + rest;
}

std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
    return s;
}

struct Case {
    const char* name;
    std::string src;
    uint64_t arg;
    int status;
    uint64_t result;
    const char* traced;  // a piece of the trace, or ""
    const char* bss;     // the first bss bytes in hex, or ""
};

const char* const CELL = "bss c 8\nbss c4 8\n";

// A context to run main on the stack block, as the entry points make one.
VMCTX context(PCMODULE* m, uint8_t* stack) {
    VMCTX ctx{};
    ctx.stackbase = stack;
    ctx.sp = reinterpret_cast<uint64_t*>(stack + VM_STACK);
    *--ctx.sp = 0;
    ctx.bottom = ctx.sp;
    ctx.code = m->code;
    ctx.pc = m->code + pcasm_export(m, "main");
    return ctx;
}

}  // namespace

using MachineTest = MacroTest;

TEST_F(MachineTest, EdgeCases) {
    const std::string ovf = "mp";
    const Case cases[] = {
        {"unsigned 3/4", fn("k16 3\nk16 4\n/"), 0, 2, 0, "", ""},
        {"unsigned -7/2", fn("k64 -7\nk16 2\n/"), 0, 2, 0x7FFFFFFFFFFFFFFCull, "", ""},
        {"signed -7/2", fn("[*]\nk64 -7\nk16 2\n/"), 0, 2, uint64_t(-3), "", ""},
        {"prefix waits for the division", fn("[*]\nk64 -7\nk16 2\nk16 0\n+\nnop\n/"), 0, 2, uint64_t(-3), "", ""},
        {"prefix is used up", fn("[*]\nk64 -7\nk16 2\n/\n;\nk64 -7\nk16 2\n/"), 0, 2, 0x7FFFFFFFFFFFFFFCull, "", ""},
        {"division by zero", fn("k16 5\nk16 0\n/\nk16 5\nk16 0\n%\n+"), 0, 2, 0, "", ""},
        {"most negative / -1", fn("[*]\nk64 0x8000000000000000\nk64 -1\n/\n[*]\nk64 0x8000000000000000\nk64 -1\n%\n+"), 0, 2, 0, "",
         ""},
        {"2-byte ++ wraps", fn("bss+ c\nk32 65535\n2=\n;\nbss+ c\n++ 2\nnop") + CELL, 0, 2, 0, "", "0000"},
        {"2-byte post ++", fn("bss+ c\nk32 65535\n2=\n;\nbss+ c\n++n 2\nnop") + CELL, 0, 2, 65535, "", "0000"},
        {"signed /= on 4 bytes", fn("bss+ c\nk32 0xFFFFFFF8\n4=\n;\nbss+ 4\nk32 0x11223344\n4=\n;\nbss+ c\nk16 2\n[*]\n/= 4\nnop") + CELL,
         0, 2, uint64_t(-4), "", "fcffffff44332211"},
        {"bit field in an 8-byte cell", fn("bss+ c\nk64 0xAAAAAAAA55555555\n8=\n;\nbss+ c\nk16 0x1FF\nbit= 8 4 8\nnop") + CELL, 0, 2,
         0x1FF, "", "f55f5555aaaaaaaa"},
        {"bit field read", fn("bss+ c\nk64 0xAAAAAAAA55555555\n8=\n;\nbss+ c\nbit[*] 8 28 8") + CELL, 0, 2, 0xA5, "", ""},
        {"store takes its pop", fn("k16 77\nbss+ c\nk16 5\n1=\n;") + CELL, 0, 2, 77, "", "05"},
        {"store leaves the value", fn("k16 77\nbss+ c\nk16 0x105\n1=\nnop") + CELL, 0, 2, 5, "", "05"},
        {"frame load fused", fn("base 16\n4[*]"), 0x1122334455667788ull, 2, 0x55667788, "", ""},
        {"frame load of 8 bytes", fn("base 16\n8[*]"), 0x1122334455667788ull, 2, 0x1122334455667788ull, "", ""},
        {"switch that ends at once", fn("k16 1\n;\nswitch T\nk16 9", ".data\nT:\nd 1\nd 0\n"), 0, 2, 9, "", ""},
        {"switch that jumps", fn("k16 2\n;\nswitch T\nk16 9\njmp E\nC1:\nk16 6\njmp E\nC2:\nk16 7\nE:",
                                 ".data\nT:\ncase 1 C1\ncase 2 C2\nendcase\n"), 0, 2, 7, "", ""},
        {"int->float of 32 bits", fn("bss+ c\nk32 0xFFFFFFFF\nint->float\n8[*]\n8=\n;\nk16 0") + CELL, 0, 2, 0, "",
         "000000000000f0bf"},
        {"int->float[2] of 64 bits", fn("bss+ c\nk32 0xFFFFFFFF\nk16 1\nint->float[2]\n;\n8[*]\n8=\n;\nk16 0") + CELL, 0, 2, 0,
         "", "0000e0ffffffef41"},
        {"float->int truncates", fn("k16 7\nint->float\nk16 2\nint->float\n/f\nnegf\nfloat->int"), 0, 2, uint64_t(-3), "", ""},
        {"double compare", fn("k16 1\nint->float\nk16 2\nint->float\nfop <f\nk16 1\nint->float\nk16 2\nint->float\nfop >=f\n+"),
         0, 2, 1, "", ""},
        {"unknown double sub-operation", fn("k16 1\nk16 2\nfop 99\n+"), 0, 2, 3, "mpexec", ""},
        {"three arguments, caller removes",
         fn("k16 55\ncode+ f3\nk16 3\nk16 2\nk16 1\ncall 24\ndelarg 24\nk16 1000\n*\n+",
            "func f3 3\nentry 0 8\nbase 16\n8[*]\nk16 100\n*\nbase 24\n8[*]\nk16 10\n*\n+\nbase 32\n8[*]\n+\n;\nretc\n"),
         0, 2, 123055, "", ""},
        {"two arguments, callee removes",
         fn("k16 55\ncode+ f2\nk16 1\nk16 2\ncall 16\nk16 1000\n*\n+",
            "func f2 2\nentry 16 8\nbase 16\n8[*]\nbase 24\n8[*]\nk16 10\n*\n+\n;\nret 16\n"),
         0, 2, 12055, "", ""},
        {"empty API slot", fn("refer nope", "api nope 8\n"), 0, 1, 0, "textapi(8)が見つかりません", ""},
        {"15 arguments, 64-bit form", fn("k16 4242\nk16 1\nk16 2\nk16 3\nk16 4\nk16 5\nk16 6\nk16 7\nk16 8\nk16 9\nk16 10\nk16 "
                                         "11\nk16 12\nk16 13\nk16 14\nk16 15\ncallextdw 120"),
         0, 2, 4242, "14個までです(120)", ""},
        {"15 arguments, 16-bit form", fn("k16 4242\nk16 1\nk16 2\nk16 3\nk16 4\nk16 5\nk16 6\nk16 7\nk16 8\nk16 9\nk16 10\nk16 "
                                         "11\nk16 12\nk16 13\nk16 14\nk16 15\ncallext 120"),
         0, 2, 4242, " 120\n", ""},
        {"a native call of something else", fn("k16 5\ncallext 0"), 0, 1, 0, "API関数ではない", ""},
        {"a call of no function", fn("k16 5\ncall 0"), 0, 1, 0, "mpexec", ""},
        {"a call into the middle of code", fn("code+ mid\ncall 0\nmid:\nk16 1"), 0, 1, 0, "mpexec", ""},
        {"popping below the stack", fn(";\n;\n;\n;\n;\n;"), 0, 1, 0, "mpexec", ""},
        {"a frame address outside the stack", fn("base32 0x100000"), 0, 1, 0, "mpexec", ""},
        {"a wild load", fn("k16 8\n8[*]"), 0, 1, 0, "メモリ参照が不正", ""},
        {"a wild store", fn("k16 8\nk16 1\n4=\n;"), 0, 1, 0, "メモリ参照が不正", ""},
        {"a wild block copy", fn("k16 8\nk16 16\nk16 4\nmemcpy"), 0, 1, 0, "メモリ参照が不正", ""},
        {"block memory", fn("bss+ c\nk16 0x41\nk16 3\nmemset\n;\nbss+ c4\nbss+ c\nk16 2\nmemcpy\n;\nbss+ c\nbss+ c4\nk16 3\nmemcmp") +
                             CELL,
         0, 2, 0x41, "", "4141410000000000"},
        {"source lines are quiet", fn("line 12\nk16 1"), 0, 2, 1, "", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win_trace_clear();
        PCMODULE* m = load(c.src, "edge" + std::to_string(i++) + ".yxp");
        if (!m) continue;
        uint64_t r = 0xDEAD;
        EXPECT_EQ(run(m, "main", c.arg, &r), c.status);
        if (c.status == 2) {
            EXPECT_EQ(r, c.result);
        }
        if (*c.traced) {
            EXPECT_NE(trace().find(c.traced), std::string::npos) << trace();
        } else {
            EXPECT_EQ(trace(), "");
        }
        if (*c.bss) {
            EXPECT_EQ(hex(m->bss, strlen(c.bss) / 2), c.bss);
        }
        pcmod_free(m);
    }
}

TEST_F(MachineTest, EntriesAndStatuses) {
    PCMODULE* m = load(fn("k16 5") + "func brk 0\nentry 0 8\nbreak\nraw:\nk16 5\n;\n");
    ASSERT_TRUE(m);
    uint64_t r = 7;
    EXPECT_EQ(vm_call_view(m, m->codesize - 5, 0, &r), 1) << "module code that runs into the end";
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_EQ(r, 5u);
    EXPECT_EQ(run(m, "brk"), 3);
    // Native callers: the first argument at the top of a downward array.
    PCMODULE* f = load("func two 2\nentry 0 8\nbase 16\n8[*]\nk16 10\n*\nbase 24\n8[*]\n+\n;\nretc\n"
                       "func one 1\nentry 0 8\nbase 16\n8[*]\nk16 10\n*\n;\nretc\n");
    ASSERT_TRUE(f);
    uint64_t two = uintptr_t(f->code) + uint64_t(pcasm_export(f, "two"));
    intptr_t args[2] = {4, 3};  // second, first
    EXPECT_EQ(vm_call_native(two, 2, args + 1), 34);
    EXPECT_EQ(vm_call_native1(uintptr_t(f->code) + uint64_t(pcasm_export(f, "one")), 9), 90);
    EXPECT_EQ(vm_call_native(0x1000, 0, nullptr), 0) << "no module holds the address";
    EXPECT_EQ(vm_call2(f, uint32_t(pcasm_export(f, "two")), 1, 2, &r), 2);
    EXPECT_EQ(r, 12u);
    // A function that removes its arguments is entered as its p-code callers call it: the
    // first argument pushed first, so the last lies next to the frame.
    PCMODULE* g = load("func ptwo 2\nentry 16 8\nbase 24\n8[*]\nk16 10\n*\nbase 16\n8[*]\n+\n;\nret 16\n"
                       "func pthree 3\nentry 24 8\nbase 32\n8[*]\nk16 100\n*\nbase 24\n8[*]\nk16 10\n*\n+\n"
                       "base 16\n8[*]\n+\n;\nret 24\n");
    ASSERT_TRUE(g);
    uint64_t ptwo = uintptr_t(g->code) + uint64_t(pcasm_export(g, "ptwo"));
    EXPECT_EQ(vm_call_native(ptwo, 2, args + 1), 34);
    EXPECT_EQ(vm_call2(g, uint32_t(pcasm_export(g, "ptwo")), 1, 2, &r), 2);
    EXPECT_EQ(r, 12u);
    EXPECT_EQ(vm_call3(g, uint32_t(pcasm_export(g, "pthree")), 1, 2, 3, &r), 2);
    EXPECT_EQ(r, 123u);
}

TEST_F(MachineTest, StackOverflowReturnsZeroToTheCaller) {
    PCMODULE* m = load(fn("code+ rec\nk16 0\ncall 8\ndelarg 8",
                          "func rec 1\nentry 0 4096\ncode+ rec\nbase 16\n8[*]\nk16 1\n+\ncall 8\ndelarg 8\nk16 1\n+\n;\nretc\n"));
    ASSERT_TRUE(m);
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_GT(r, 10u);
    EXPECT_LT(r, 16u);
    EXPECT_EQ(count(trace(), "スタックが溢れました"), 1);
    // A small frame fits, and the pushes after it overflow: that call returns 0 all the same,
    // some thousands deep, both for callers that remove the arguments and for callees that do.
    const char* const convs[][2] = {
        {"\ndelarg 8", "entry 0 8\ncode+ rec\nbase 16\n8[*]\nk16 1\n+\ncall 8\ndelarg 8\nk16 1\n+\n;\nretc\n"},
        {"", "entry 8 8\ncode+ rec\nbase 16\n8[*]\nk16 1\n+\ncall 8\nk16 1\n+\n;\nret 8\n"},
    };
    for (const auto& c : convs) {
        const std::string conv = c[1];
        win_trace_clear();
        PCMODULE* small = load(fn(std::string("code+ rec\nk16 0\ncall 8") + c[0], "func rec 1\n" + conv));
        ASSERT_TRUE(small);
        EXPECT_EQ(run(small, "main", 0, &r), 2) << conv;
        EXPECT_GT(r, 1000u) << conv;
        EXPECT_EQ(count(trace(), "スタックが溢れました"), 1) << conv;
    }
    // In the outermost function: status 2 and result 0.
    PCMODULE* big = load("func main 1\nentry 0 70000\nk16 5\n;\nret 0\n");
    ASSERT_TRUE(big);
    EXPECT_EQ(run(big, "main", 0, &r), 2);
    EXPECT_EQ(r, 0u);
}

TEST_F(MachineTest, FailedReferencesAreNotCached) {
    PCMODULE* m = load(fn("refer nope", "api nope 8\n"));
    ASSERT_TRUE(m);
    EXPECT_EQ(run(m, "main"), 1);
    EXPECT_EQ(run(m, "main"), 1);
    EXPECT_EQ(count(trace(), "textapi(8)が見つかりません"), 2);
}

TEST_F(MachineTest, NativeCallsThroughTheApiTable) {
    const std::string body = "refer tl\nbase 16\n8[*]\n";
    PCMODULE* m = load("api tl 35\n" + fn(body + "callextdw 8") + "func low 1\nentry 0 8\n" + body +
                       "callext 8\n;\nret 0\nfunc cee 1\nentry 0 8\n" + body + "callext172 8\n;\nret 0\n");
    ASSERT_TRUE(m);
    HTEXT t = text_newstr("hello");
    std::string big(70000, 'x');
    HTEXT b = text_newstr(big.c_str());
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 5u);
    EXPECT_EQ(run(m, "cee", uintptr_t(b), &r), 2);
    EXPECT_EQ(r, 70000u) << "172 acts as 173";
    EXPECT_EQ(run(m, "low", uintptr_t(b), &r), 2);
    EXPECT_EQ(r, 70000u & 0xFFFF) << "171 keeps 16 bits";
    text_free(t);
    text_free(b);
}

TEST_F(MachineTest, AbortKeysStopEvenAPendingPrefix) {
    PCMODULE* m = load("func spin 0\nentry 0 8\nL:\njmp L\nfunc pre 0\nentry 0 8\nP:\n[*]\njmp P\n");
    ASSERT_TRUE(m);
    mac_set_key_state(0x40000 | 0x80000, 1);
    EXPECT_EQ(run(m, "spin"), 2);
    EXPECT_EQ(run(m, "pre"), 2);
    mac_set_key_state(0x40000, 1);  // Option is up: no abort
    PCMODULE* n = load(fn("bss+ i\nk16 3000\n8=\n;\nT:\nbss+ i\n-- 8\n;\njnz T\nk16 77", "bss i 8\n"));
    ASSERT_TRUE(n);
    uint64_t r = 0;
    EXPECT_EQ(run(n, "main", 0, &r), 2);
    EXPECT_EQ(r, 77u);
}

// The abort check comes after every 1,002nd instruction, counted as the instruction set
// counts them, whichever sequences the machine runs together. With the keys held the run
// stops at the first check: pc is then the 1,003rd instruction, found here by walking the code.
TEST_F(MachineTest, AbortCheckAfterTheSameInstructionEverywhere) {
    // Each block holds the sequences that run together: a comparison with its pop and jump,
    // a frame load, a store, increment and compound assignment with their pops, a call into
    // an entry, a return into a delarg; a frame int compared with a constant for a jump, or
    // with a constant taken from it, or multiplied into the value below; a division by a
    // constant; a frame int's ++ and --, and a compound assignment running into a jump; a
    // frame int kept as the value of ?: and a call's result added to the value below.
    const std::string block = "k16 1\nk16 2\n<\n;\njz N@\nN@:\nbase -16\n4[*]\n;\nbase -16\n++ 4\n;\nbase -16\nk16 3\n+= 4\n;\n"
                              "bss+ c\nk16 9\n8=\n;\ncode+ f\ncall 0\ndelarg 0\n;\nk16 0\n;\njnz N@\n"
                              "base -16\n4[*]\nsdword\nk32 5\n<\n;use\njz M@\nM@:\nbase -16\n4[*]\nk16 1\n-\n;\n"
                              "base -16\n4[*]\nbase -16\n4[*]\nsdword\n*\nk16 7\n[*]\n%\nk16 3\n/\n;\n"
                              "base -16\n++n 4\n;\nbase -16\n-- 4\n;\nbase -16\nk16 1\n+= 4\n;\njmp J@\nJ@:\n"
                              "base -16\n4[*]\nsdword\nsetnz\njnz K@\nK@:\n;\nk16 3\nsetnz\njnz S@\nS@:\n;\n"
                              "k16 1\ncode+ f\ncall 0\ndelarg 0\n+\n;\n";
    const uint8_t fusing[] = {OP_STORE1, OP_STORE2, OP_STORE4, OP_STORE8, OP_INC, OP_POSTINC, OP_POSTADD, OP_ADDSET};
    mac_set_key_state(0x40000 | 0x80000, 1);
    for (int pad = 0; pad < 30; pad++) {
        SCOPED_TRACE(pad);
        std::string src = "func main 1\nentry 0 16\n";
        for (int i = 0; i < pad; i++) src += "nop\n";
        for (int i = 0; i < 80; i++) {
            std::string b = block;
            for (size_t at = b.find('@'); at != std::string::npos; at = b.find('@')) b.replace(at, 1, std::to_string(i));
            src += b;
        }
        // A run that misses its check spins on at E until the next one.
        src += "E:\njmp E\nfunc f 0\nentry 0 8\nk16 5\n;\nretc\nbss c 8\n";
        PCMODULE* m = load(src);
        ASSERT_TRUE(m);
        // The walk: straight on, into f at a call and back after its return.
        const uint8_t* code = m->code;
        uint32_t at = uint32_t(pcasm_export(m, "main")), ret = 0, target = 0;
        for (int n = 0; n < 1002; n++) {
            uint8_t op = code[at];
            uint32_t next = at + 1 + pcode_oplen[op];
            if (std::find(std::begin(fusing), std::end(fusing), op) != std::end(fusing) && code[next] == OP_POP) next++;
            if (op == OP_BASE16 && code[next] >= OP_LOAD1 && code[next] <= OP_LOAD4) next++;
            if (op == OP_CODE16) target = pc_rd16(code + at + 1);
            if (op == OP_CALL) ret = next, next = target;
            if (op == OP_RETC) next = ret;
            at = next;
        }
        auto* stack = static_cast<uint8_t*>(malloc(VM_STACK));
        VMCTX ctx = context(m, stack);
        EXPECT_EQ(vm_run(m, &ctx), 2);
        EXPECT_EQ(ctx.pc - m->code, int64_t(at));
        free(ctx.dbl);
        free(stack);
        pcmod_free(m);
    }
    EXPECT_EQ(trace(), "");
}

// A loop runs as a block with its checks once a pass; stopped by the abort check at any
// instruction of it, or run to its end, it leaves the same pc, stack and memory as when its
// instructions run one by one.
TEST_F(MachineTest, LoopBlocksStopWhereSingleStepsStop) {
    const std::string body =
        "base -24\nbase -16\n4[*]\nbase -16\n4[*]\n*\nk16 7\n%\n+= 4\n;\n"         // s += i * i % 7
        "bss+ c\nbss+ c\n8[*]\nbase -16\n4[*]\nsdword\n[*]\nk16 3\n/\n^\n8=\n;\n"  // c = c ^ i / 3
        "base -32\n++n 4\n;\nbss+ c\n4[*]\nk16 1\n&\n;\njnz O\nnop\nO:\n"
        "base -16\n4[*]\nk16 0\n>\n;\njz P\nk16 9\n;\nP:\nline 3\n"
        // divisions by constants: negative dividends, a power of two, 1, a wide and a negative divisor
        "bss+ c\nbase -16\n4[*]\nsdword\nk16 5000\n-\nk16 7\n[*]\n%\nbase -16\n4[*]\nsdword\nk16 4999\n-\n"
        "k32 4294967295\n[*]\n/\n+\nbase -16\n4[*]\nk16 8\n%\n+\nbase -16\n4[*]\nk16 1\n/\n+\n"
        "bss+ c\n8[*]\nk64 -3\n[*]\n/\n+\nbss+ c\n8[*]\nk32 1000003\n/\n+\n8=\n;\n"
        // and dividends near 2^64, where a reciprocal one off would show
        "bss+ c4\nk64 -16\nbase -16\n4[*]\n*\nk16 7\n%\nk64 -1\nbase -16\n4[*]\n-\nk16 10\n%\n+\n"
        "k64 -1\nbase -16\n4[*]\n-\nk32 1000003\n/\n+\nk64 -5\nbase -16\n4[*]\n*\nk16 641\n%\n+\n8=\n;\n";
    const std::string loop = "base -16\nk32 5000\n4=\n;\nL:\nbase -16\n4[*]\nk16 0\n>\n;\njz E\n" + body +
                             "base -16\n-- 4\n;\njmp L\nE:\nbase -24\n4[*]\n;\nret 0\nbss c 8\nbss c4 8\n";
    for (int keys = 0; keys < 2; keys++) {
        mac_set_key_state(keys ? 0x40000 | 0x80000 : 0x40000, 1);
        for (int pad = 0; pad < (keys ? 40 : 1); pad++) {
            SCOPED_TRACE(pad);
            std::string src = "func main 1\nentry 0 32\n";
            for (int i = 0; i < pad; i++) src += "nop\n";
            PCMODULE* m = load(src + loop);
            ASSERT_TRUE(m);
            struct Run {
                int status;
                int64_t pc, sp;
                uint64_t result;
                std::vector<uint64_t> top;  // the slots around sp, popped ones too
                std::string bss;
            } runs[2];
            auto* stack = static_cast<uint8_t*>(malloc(VM_STACK));  // one block for both: the same addresses
            for (int blocks = 0; blocks < 2; blocks++) {
                vm_noblocks = uint8_t(!blocks);
                memset(m->bss, 0, 16);
                memset(stack, 0, VM_STACK);
                VMCTX ctx = context(m, stack);
                Run& r = runs[blocks];
                r.status = vm_run(m, &ctx);
                r.pc = ctx.pc - m->code;
                r.sp = reinterpret_cast<uint8_t*>(ctx.sp) - stack;
                r.result = ctx.result;
                auto* end = reinterpret_cast<uint64_t*>(stack + VM_STACK);
                r.top.assign(ctx.sp - 12, std::min(ctx.sp + 6, end));
                r.bss = hex(m->bss, 16);
                free(ctx.dbl);
            }
            free(stack);
            vm_noblocks = 0;
            EXPECT_EQ(runs[0].status, keys ? 2 : 2);
            EXPECT_EQ(runs[1].status, runs[0].status);
            EXPECT_EQ(runs[1].pc, runs[0].pc);
            EXPECT_EQ(runs[1].sp, runs[0].sp);
            EXPECT_EQ(runs[1].result, runs[0].result);
            EXPECT_EQ(runs[1].top, runs[0].top);
            EXPECT_EQ(runs[1].bss, runs[0].bss);
            pcmod_free(m);
        }
    }
    EXPECT_EQ(trace(), "");
}

// A loop block divides by a constant through its reciprocal: the same quotients and
// remainders as the division itself, over dividends of every size, signed and not.
TEST_F(MachineTest, LoopDivisionByConstants) {
    std::mt19937_64 rng(7);
    std::string data = ".data\nT:\n";
    const int N = 400;
    for (int i = 0; i < N; i++) {
        uint64_t x = i < 8 ? (uint64_t(1) << 63) - 4 + uint64_t(i) : i < 16 ? ~uint64_t(0) - uint64_t(i - 8) : rng() >> (rng() % 64);
        data += "q " + std::to_string(x) + "\n";
    }
    const char* divisors[] = {"k16 3", "k16 7", "k16 10", "k16 641", "k32 1000003", "k32 4294967295",
                              "k64 6700417", "k64 0x7FFFFFFFFFFFFFFF", "k64 0x8000000000000001"};
    const std::string x = "data+ T\nbase -16\n4[*]\nk16 8\n*\n+\n8[*]\n";
    // A loop a divisor, each statement c = c * 31 + (x op d).
    std::string src = "func main 1\nentry 0 32\n";
    int loop = 0;
    for (const char* d : divisors) {
        std::string l = std::to_string(loop++);
        src += "base -16\nk16 0\n4=\n;\nL" + l + ":\nbase -16\n4[*]\nk16 " + std::to_string(N) + "\n<\n;\njz E" + l + "\n";
        for (const char* sg : {"", "[*]\n"})
            for (const char* op : {"%", "/"})
                src += std::string("bss+ c\nbss+ c\n8[*]\nk16 31\n*\n") + x + sg + d + "\n" + op + "\n+\n8=\n;\n";
        src += "base -16\n++ 4\n;\njmp L" + l + "\nE" + l + ":\n";
    }
    src += "bss+ c\n8[*]\n;\nret 0\nbss c 8\n" + data;
    PCMODULE* m = load(src);
    ASSERT_TRUE(m);
    uint64_t r[2] = {};
    for (int blocks = 0; blocks < 2; blocks++) {
        vm_noblocks = uint8_t(!blocks);
        memset(m->bss, 0, 8);
        EXPECT_EQ(run(m, "main", 0, &r[blocks]), 2);
    }
    vm_noblocks = 0;
    EXPECT_EQ(r[1], r[0]);
    EXPECT_EQ(trace(), "");
}

TEST_F(MachineTest, DoublesOfAFrame) {
    // f returns a double made from temporaries (20 + 22).
    const std::string f = "func f 0\nentry 0 8\nk16 20\nint->float\nk16 22\nint->float\n+f\nclear_auto_double\nfloat->float\n"
                          ";\nretc\n";
    PCMODULE* v = load(fn("code+ f\ncall 0\ndelarg 0\n8[*]", f));
    ASSERT_TRUE(v);
    uint64_t r = 0;
    EXPECT_EQ(run(v, "main", 0, &r), 2);
    double d;
    memcpy(&d, &r, 8);
    EXPECT_EQ(d, 42.0);
    // The caller's next double lands right after the returned one: the callee's others went back.
    PCMODULE* w = load(fn("code+ f\ncall 0\ndelarg 0\nk16 1\nint->float\n-", f));
    ASSERT_TRUE(w);
    EXPECT_EQ(run(w, "main", 0, &r), 2);
    EXPECT_EQ(int64_t(r), -8);
}

TEST_F(MachineTest, DoubleBufferOverflowUsesTheSpare) {
    PCMODULE* m = load(fn("bss+ n\nk32 32769\n8=\n;\nL:\nbss+ p\nk16 1\nint->float\n8=\n;\nbss+ n\n-- 8\n;\njnz L\nbss+ p\n8[*]",
                          "bss n 8\nbss p 8\n"));
    ASSERT_TRUE(m);
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_EQ(r, uintptr_t(&vm_dbl_spare));
    EXPECT_EQ(count(trace(), "double buffer overflow"), 1);
}

TEST_F(MachineTest, RuntimeChecksOfSelfModifiedCode) {
    PCMODULE* m = load(fn("k16 1\njmp L\nL:\nk16 2"));
    ASSERT_TRUE(m);
    int64_t at = pcasm_export(m, "main") + 1 + 5 + 3;  // entry, k16 1, then the jump's opcode
    ASSERT_EQ(m->code[at], OP_JMP);
    m->code[at + 1] = 0x00;
    m->code[at + 2] = 0x80;  // 32 KB back: outside the code
    EXPECT_EQ(run(m, "main"), 1);
    EXPECT_NE(trace().find("mpexec"), std::string::npos);
    // Code whose end opcode was overwritten runs into the padding and stops there.
    m->code[m->codesize - 1] = OP_NOP;
    EXPECT_EQ(vm_call_view(m, m->codesize - 1, 0, nullptr), 1);
}

TEST_F(MachineTest, DebugFlagTracesSourceLines) {
    PCMODULE* m = load(fn("line 12\nk16 1"), "dbg.yxp");
    ASSERT_TRUE(m);
    vm_debug = 1;
    EXPECT_EQ(run(m, "main"), 2);
    vm_debug = 0;
    EXPECT_NE(trace().find("dbg.yxp(12)\n"), std::string::npos) << trace();
}

// ---------------- differential run against the model of the instruction set ----------------

namespace {

// Random programs over arithmetic, comparisons, widths, the signed prefix, loads, stores,
// compound assignments and bit fields on bss cells, jumps, switch, calls of both
// conventions and doubles. They look at values only, never at addresses.
class Gen {
public:
    explicit Gen(uint64_t seed) : rng(seed) {}

    std::string program() {
        out.clear();
        data.clear();
        loops = 0;
        int n = 3 + int(pick(10));
        for (int i = 0; i < n; i++) stmt(2);
        expr(3);
        std::string body = out;
        out.clear();
        expr_params(2, {"base 16\n", "base 24\n"});
        std::string fa = out;
        out.clear();
        expr_params(2, {"base 24\n", "base 16\n"});
        std::string fb = out;
        return "bss g 64\nfunc main 1\nentry 0 32\n" + body + ";\nret 0\nfunc fa 2\nentry 0 8\n" + fa +
               ";\nretc\nfunc fb 2\nentry 16 8\n" + fb + ";\nret 16\n.data\n" + data;
    }

private:
    std::mt19937_64 rng;
    std::string out, data;
    int labels = 0, loops = 0;
    std::vector<std::string> params = {"base 16\n"};

    uint64_t pick(uint64_t n) { return rng() % n; }
    std::string label() {
        std::string l = std::to_string(labels++);
        return l.insert(0, 1, 'L');
    }
    void emit(const std::string& s) { out += s + "\n"; }

    uint64_t constant() {
        static const uint64_t special[] = {0, 1, 2, 3, 7, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                           0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, ~0ull, ~1ull, ~6ull};
        if (pick(3) == 0) return special[pick(std::size(special))];
        int bits = int(pick(4));
        return bits == 0 ? pick(100) : bits == 1 ? pick(0x10000) : bits == 2 ? pick(0x100000000ull) : rng();
    }

    void push_constant() {
        uint64_t v = constant();
        if (v < 0x10000 && pick(2)) emit("k16 " + std::to_string(v));
        else if (v < 0x100000000ull && pick(2)) emit("k32 " + std::to_string(v));
        else emit("k64 " + std::to_string(v));
    }

    int width() {
        static const int w[] = {1, 2, 4, 8};
        return w[pick(4)];
    }
    std::string cell(int w) { return "bss+ " + std::to_string(pick(64 - uint64_t(w) + 1)) + "\n"; }

    void leaf() {
        switch (pick(5)) {
        case 0: case 1: push_constant(); break;
        case 2: {
            static const char* loads[] = {"1[*]", "2[*]", "4[*]", "8[*]"};
            out += params[pick(params.size())];
            emit(loads[pick(4)]);
            break;
        }
        case 3: {
            int w = width();
            out += cell(w);
            emit(std::to_string(w) + "[*]");
            break;
        }
        default: {
            int cw = width();
            int fw = 1 + int(pick(cw * 8 < 32 ? cw * 8 : 32));
            int shift = int(pick(uint64_t(cw * 8 - fw + 1)));
            out += cell(cw);
            emit("bit[*] " + std::to_string(cw) + " " + std::to_string(shift) + " " + std::to_string(fw));
        }
        }
    }

    // Leaves one value; true when it holds a division (a pending prefix would be used there).
    bool expr(int d) {
        if (d <= 0 || pick(4) == 0) {
            leaf();
            return false;
        }
        static const char* unary[] = {"[-]", "!", "~", "sbyte", "sword", "sdword", "byte", "word", "dword", "dword->word"};
        static const char* binary[] = {"*", "+", "-", ">>", "<<", "<", ">", "<=", ">=", "==", "!=", "&", "^", "|",
                                       "u<", "u>", "u<=", "u>="};
        switch (pick(9)) {
        case 0: {
            bool v = expr(d - 1);
            emit(unary[pick(std::size(unary))]);
            return v;
        }
        case 1: case 2: {
            bool v = expr(d - 1);
            v |= expr(d - 1);
            emit(binary[pick(std::size(binary))]);
            return v;
        }
        case 3: {
            // A division, signed or not; a prefix may stand well before it.
            bool early = pick(3) == 0 && pick(2);
            size_t at = out.size();
            bool v = expr(d - 1);
            v |= expr(d - 1);
            bool sgn = pick(2);
            if (sgn && early && !v) out.insert(at, "[*]\n");
            else if (sgn) emit("[*]");
            emit(pick(2) ? "/" : "%");
            return true;
        }
        case 4: {
            bool v = expr(d - 1);
            v |= expr(d - 1);
            v |= expr(d - 1);
            emit("?");
            return v;
        }
        case 5: {
            std::string l = label();
            bool v = expr(d - 1);
            emit(pick(2) ? "or " + l : "and " + l);
            emit(";");
            v |= expr(d - 1);
            emit("!");
            emit("!");
            emit(l + ":");
            return v;
        }
        case 6: {
            bool cr = pick(2);
            emit(cr ? "code+ fa" : "code+ fb");
            bool v = expr(d - 1);
            v |= expr(d - 1);
            emit("call 16");
            if (cr) emit("delarg 16");
            return v;
        }
        case 7:
            dexpr(2);
            emit("float->int");
            return false;
        default: {
            static const char* cmp[] = {"<f", ">f", "<=f", ">=f", "==f", "!=f"};
            dexpr(1);
            dexpr(1);
            emit(std::string("fop ") + cmp[pick(6)]);
            return false;
        }
        }
    }

    void expr_params(int d, std::vector<std::string> p) {
        params = std::move(p);
        int keep = loops;
        loops = 9;  // no calls from the helpers
        expr_nocall(d);
        loops = keep;
        params = {"base 16\n"};
    }
    void expr_nocall(int d) {
        if (d <= 0 || pick(3) == 0) {
            leaf();
            return;
        }
        expr_nocall(d - 1);
        expr_nocall(d - 1);
        static const char* ops[] = {"+", "-", "*", "^", "|", "&", "<", "u>"};
        emit(ops[pick(std::size(ops))]);
    }

    void small_double() {
        uint64_t v = pick(201);
        if (v > 100) emit("k32 " + std::to_string(uint32_t(-int32_t(v - 100))));
        else emit("k16 " + std::to_string(v));
        emit("int->float");
    }

    void dexpr(int d) {
        if (d <= 0) {
            small_double();
            return;
        }
        switch (pick(7)) {
        case 0: small_double(); break;
        case 1: case 2: {
            static const char* ops[] = {"+f", "-f", "*f"};
            dexpr(d - 1);
            dexpr(d - 1);
            emit(ops[pick(3)]);
            break;
        }
        case 3:
            dexpr(d - 1);
            emit("k16 " + std::to_string(1 + pick(9)));
            emit("int->float");
            emit("/f");
            break;
        case 4:
            dexpr(d - 1);
            emit(pick(2) ? "negf" : "float->float");
            break;
        case 5:
            emit("k32 " + std::to_string(pick(0x100000000ull)));
            dexpr(d - 1);
            emit("int->float[2]");
            emit("+f");
            break;
        default: {
            static const char* ops[] = {"+=f", "-=f", "*=f"};
            dexpr(d - 1);
            dexpr(d - 1);
            emit(std::string("fop ") + ops[pick(3)]);
        }
        }
    }

    void stmt(int d) {
        switch (pick(d > 0 ? 10 : 6)) {
        case 0: {
            int w = width();
            out += cell(w);
            expr(2);
            emit(std::to_string(w) + "=");
            emit(pick(2) ? ";" : "nop\n;");
            break;
        }
        case 1: {
            static const char* ops[] = {"+=", "-=", "*=", "/=", "%=", ">>=", "<<=", "&=", "^=", "|="};
            int w = width();
            int op = int(pick(10));
            out += cell(w);
            expr(2);
            if ((op == 3 || op == 4) && pick(2)) emit("[*]");
            emit(std::string(ops[op]) + " " + std::to_string(w));
            emit(";");
            break;
        }
        case 2: {
            static const char* ops[] = {"++", "--", "++n", "--n"};
            int w = width();
            out += cell(w);
            emit(std::string(ops[pick(4)]) + " " + std::to_string(w));
            emit(";");
            break;
        }
        case 3: {
            int w = width();
            out += cell(w);
            expr(1);
            emit(std::string(pick(2) ? "+=n " : "-=n ") + std::to_string(w));
            emit(";");
            break;
        }
        case 4: {
            int cw = width();
            int fw = 1 + int(pick(cw * 8 < 32 ? cw * 8 : 32));
            int shift = int(pick(uint64_t(cw * 8 - fw + 1)));
            out += cell(cw);
            expr(2);
            emit("bit= " + std::to_string(cw) + " " + std::to_string(shift) + " " + std::to_string(fw));
            emit(";");
            break;
        }
        case 5:
            out += cell(8);
            dexpr(2);
            emit("8[*]");
            emit("8=");
            emit(";");
            break;
        case 6: {
            std::string els = label(), end = label();
            expr(2);
            emit(";");
            if (pick(6) == 0) emit(pick(2) ? "setz" : "setnz");
            emit((pick(2) ? "jz " : "jnz ") + els);
            stmt(d - 1);
            emit("jmp " + end);
            emit(els + ":");
            stmt(d - 1);
            emit(end + ":");
            break;
        }
        case 7: {
            if (loops >= 2) {
                stmt(d - 1);
                break;
            }
            std::string top = label(), end = label(), ctr = loops == 0 ? "base -16" : "base -24";
            loops++;
            if (pick(2)) {
                // As the compiler counts: an int of the frame tested against a constant.
                emit(ctr);
                emit("k16 0");
                emit("4=");
                emit(";");
                emit(top + ":");
                emit(ctr);
                emit("4[*]");
                if (pick(2)) emit("sdword");
                emit("k32 " + std::to_string(1 + pick(3)));
                emit(pick(2) ? "<" : "u<");
                emit(pick(2) ? ";" : ";use");
                emit("jz " + end);
                stmt(d - 1);
                emit(ctr);
                emit(pick(2) ? "++ 4" : "++n 4");
                emit(";");
                emit("jmp " + top);
                emit(end + ":");
                loops--;
                break;
            }
            emit(ctr);
            emit("k16 " + std::to_string(1 + pick(3)));
            emit("8=");
            emit(";");
            emit(top + ":");
            emit(ctr);
            emit("8[*]");
            emit(";");
            emit("jz " + end);
            stmt(d - 1);
            emit(ctr);
            emit("-- 8");
            emit(";");
            emit("jmp " + top);
            emit(end + ":");
            loops--;
            break;
        }
        case 8: {
            std::string tab = "T" + std::to_string(labels++), def = label(), end = label();
            expr(2);
            emit("k16 5");
            emit("%");
            emit(";");
            emit("switch " + tab);
            emit("jmp " + def);
            // The whole table goes out before the bodies, which may hold switches of their own.
            std::vector<std::string> cases;
            data += tab + ":\n";
            for (int v = 0; v < 5; v++) {
                if (pick(2)) continue;
                cases.push_back(label());
                data += "case " + std::to_string(v) + " " + cases.back() + "\n";
            }
            data += "endcase\n";
            for (const std::string& c : cases) {
                emit(c + ":");
                stmt(d - 1);
                emit("jmp " + end);
            }
            emit(def + ":");
            stmt(d - 1);
            emit(end + ":");
            break;
        }
        default: stmt(d - 1); stmt(d - 1); break;
        }
    }
};

bool have_python() { return std::system("python3 -c '' >/dev/null 2>&1") == 0; }

}  // namespace

TEST_F(MachineTest, AgreesWithTheModel) {
    if (!have_python()) GTEST_SKIP() << "python3 is not installed: the model cannot run";
    const int N = 2000;
    Gen gen(20240611);
    struct Run {
        std::string src;
        int status;
        uint64_t result;
        std::string bss;
    };
    std::vector<Run> runs;
    std::string input;
    for (int i = 0; i < N; i++) {
        std::string src = gen.program();
        std::string err;
        PCMODULE* m = pcasm_ready(src, &err);
        ASSERT_TRUE(m) << err << "\n" << src;
        uint64_t arg = 0x0123456789ABCDEFull * uint64_t(i + 1);
        int64_t entry = pcasm_export(m, "main");
        input += hex(m->code, m->codesize) + " " + (m->datasize ? hex(m->data, m->datasize) : "-") + " " +
                 std::to_string(m->bsssize) + " " + std::to_string(entry) + " " + std::to_string(arg) + "\n";
        uint64_t r = 0;
        int st = vm_call_view(m, uint32_t(entry), arg, &r);
        runs.push_back({src, st, r, hex(m->bss, m->bsssize)});
        pcmod_free(m);
    }
    EXPECT_EQ(trace().find("mpexec"), std::string::npos) << "no run may stop on an internal error";
    pcasm_write(file("model.in"), input);
    std::string cmd = "python3 " VV_SOURCE_DIR "/tests/macro/pcmodel.py < " + file("model.in") + " > " + file("model.out");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream model(pcasm_read(file("model.out")));
    int mismatches = 0;
    for (int i = 0; i < N && mismatches < 3; i++) {
        int st = -1;
        uint64_t r = 0;
        std::string bss;
        model >> st >> r >> bss;
        if (st != runs[i].status || r != runs[i].result || bss != runs[i].bss) {
            mismatches++;
            if (getenv("VV_MODEL_DUMP")) pcasm_write(getenv("VV_MODEL_DUMP"), input);
            ADD_FAILURE() << "program " << i << ": machine " << runs[i].status << " " << runs[i].result << " " << runs[i].bss
                          << ", model " << st << " " << r << " " << bss << "\n" << runs[i].src;
        }
    }
}
