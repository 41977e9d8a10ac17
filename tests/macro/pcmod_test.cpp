#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "text/recfield.h"
#include "macro/pcode.h"
#include "macro/vmlink.h"
#include "text/text.h"
#include "vmfixture.h"

namespace {

// A module with every part a file carries: code, strings, bss, relocated words, a switch
// table, link records, exports, commands with a description, properties.
const char* const FULL = R"(
func main 1 desc "the main function"
entry 0 8
data+ words
8[*]
1[*]          # through the relocated data word: the string
data+ words
k16 8
+
8[*]
code+ main
-             # 0: the code word points at main
+
base 16
8[*]
k16 3
%
;
switch T
jmp D
C1:
k16 100
+
D:
;
ret 0
func cmd 1 cmd
entry 0 8
k16 7
;
ret 0
.data
words:
q data:str
q code:main
q bss:b
str:
s "A"
T:
case 1 C1
endcase
.code
bss b 16
prop 34038581 "a test"
)";

size_t block_end(const std::string& f, size_t at) {
    uint32_t n;
    memcpy(&n, f.data() + at, 4);
    return at + 4 + n;
}

// Where the code starts: after the header and the five text blocks.
size_t code_start(const std::string& f) {
    size_t at = 0;
    for (int i = 0; i < 6; i++) at = block_end(f, at);
    return at;
}

bool same(const uint8_t* a, const uint8_t* b, uint32_t n) { return n == 0 || (a && b && !memcmp(a, b, n)); }

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string("(null)"); }

}  // namespace

using ModuleTest = MacroTest;

TEST_F(ModuleTest, SaveAndLoadGiveTheSameModule) {
    std::string err;
    PCMODULE* a = pcasm_build(FULL, file("full.yxp"), &err);
    ASSERT_TRUE(a) << err;
    ASSERT_TRUE(pcmod_save(a, file("full.yxp").c_str()));
    PCMODULE* b = pcmod_load(file("full.yxp").c_str());
    ASSERT_TRUE(b) << trace();
    EXPECT_EQ(b->codesize, a->codesize);
    EXPECT_TRUE(same(a->code, b->code, a->codesize));
    EXPECT_TRUE(same(a->link, b->link, a->linksize));
    EXPECT_TRUE(same(a->relocations, b->relocations, a->relocsize));
    EXPECT_EQ(b->bsssize, 16u);
    ASSERT_EQ(b->datasize, a->datasize);
    // The data words got their bases; everything else is as saved.
    uint64_t w[3];
    memcpy(w, b->data, sizeof w);
    EXPECT_EQ(w[0], uintptr_t(b->data) + 24);
    EXPECT_EQ(w[1], uintptr_t(b->code) + uint64_t(pcasm_export(b, "main")));
    EXPECT_EQ(w[2], uintptr_t(b->bss));
    EXPECT_TRUE(same(a->data + 24, b->data + 24, a->datasize - 24));
    for (auto [x, y] : {std::pair{a->exports, b->exports}, {a->commands, b->commands}, {a->properties, b->properties}})
        EXPECT_EQ(content(x), content(y));
    EXPECT_NE(content(b->exports).find("\tmain\t1\tthe main function"), std::string::npos) << content(b->exports);
    EXPECT_EQ(content(b->commands).find("main"), std::string::npos) << "main is no command";
    ASSERT_TRUE(b->cmdregs);
    EXPECT_EQ(text_len(b->cmdregs), 0) << "an empty block reads back as an empty text";
    // The same run result from the module in memory and from the file.
    vm_relocate(a);
    for (uint64_t arg : {1, 2}) {
        uint64_t ra = 0, rb = 0;
        EXPECT_EQ(run(a, "main", arg, &ra), 2);
        EXPECT_EQ(run(b, "main", arg, &rb), 2);
        EXPECT_EQ(ra, rb);
        EXPECT_EQ(rb, arg == 1 ? 'A' + 100u : uint64_t('A'));
    }
    // An empty registration block is a 4-byte zero length in the file.
    std::string f = pcasm_read(file("full.yxp"));
    size_t at = 0;
    for (int i = 0; i < 4; i++) at = block_end(f, at);
    EXPECT_EQ(f.substr(at, 4), std::string(4, '\0'));
}

TEST_F(ModuleTest, RefusedFiles) {
    ASSERT_TRUE(pcasm_save(FULL, file("good.yxp")));
    const std::string good = pcasm_read(file("good.yxp"));
    PCMODULE* m = pcasm_build(FULL, file("big.yxp"), nullptr);
    ASSERT_TRUE(m);
    const uint32_t codesize = m->codesize;
    PCMODULE* before = pcmod_first();
    struct Case {
        const char* name;
        std::function<std::string(std::string)> change;
        const char* traced;  // "" for a refusal without a message
    };
    auto header = [](std::string f, const std::string& from, const std::string& to) {
        size_t end = block_end(f, 0);
        size_t at = f.find(from, 4);
        if (at != std::string::npos && at < end && from.size() == to.size()) f.replace(at, from.size(), to);
        return f;
    };
    const Case cases[] = {
        {"version 104", [&](std::string f) { return header(f, "105", "104"); }, "は古いか機種が違います"},
        {"cut in the relocation table", [](std::string f) { return f.substr(0, f.size() - 5); }, ""},
        {"cut in the code", [](std::string f) { return f.substr(0, code_start(f) + 3); }, ""},
        {"cut in a text block", [](std::string f) { return f.substr(0, 30); }, ""},
        {"no end opcode", [&](std::string f) {
             f[code_start(f) + codesize - 1] = char(OP_NOP);
             return f;
         }, "終了命令"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win_trace_clear();
        pcasm_write(file("bad.yxp"), c.change(good));
        EXPECT_FALSE(pcmod_load(file("bad.yxp").c_str()));
        EXPECT_EQ(pcmod_first(), before) << "nothing stays on the module list";
        if (*c.traced) {
            EXPECT_NE(trace().find(c.traced), std::string::npos) << trace();
        } else {
            EXPECT_EQ(trace(), "");
        }
    }
    // A header claiming gigabytes is refused before anything is allocated.
    pcmod_free(m);
    auto with_sizes = [&](int32_t code, int32_t bss) {
        HTEXT h = rec_new();
        const int32_t v[] = {105, 0, code, 0, bss, 0, 0, 0};
        const uint32_t ids[] = {PCH_VERSION, PCH_MACHINE, PCH_CODESIZE, PCH_DATASIZE, PCH_BSSSIZE,
                                PCH_LINKSIZE, PCH_IMPORTSIZE, PCH_RELOCSIZE};
        for (int i = 0; i < 8; i++) rec_setint(h, ids[i], v[i]);
        std::string body(text_cstr(h), size_t(text_len(h)));
        text_free(h);
        uint32_t n = uint32_t(body.size());
        return std::string(reinterpret_cast<const char*>(&n), 4) + body + good.substr(block_end(good, 0));
    };
    pcasm_write(file("big.yxp"), with_sizes(2000000000, 16));
    pcasm_write(file("big2.yxp"), with_sizes(int32_t(codesize), 2000000000));
    EXPECT_FALSE(pcmod_load(file("big.yxp").c_str()));
    EXPECT_FALSE(pcmod_load(file("big2.yxp").c_str()));
}

TEST_F(ModuleTest, TheCheckBeforeTheFirstRun) {
    struct Case {
        const char* name;
        std::string src;
        const char* fault;
    };
    const Case cases[] = {
        {"a jump into an operand", "func main 1\nentry 0 8\njmp 1\nk16 1\n;\nret 0\n", "飛び先"},
        {"an instruction cut by the end", "func main 1\nentry 0 8\nop 144\n", "はみ出し"},
        {"a data offset outside the data", "func main 1\nentry 0 8\ndata+ 100\n;\nret 0\n", "セグメント"},
        {"a bss offset with no bss", "func main 1\nentry 0 8\nbss+ 0\n;\nret 0\n", "セグメント"},
        {"a switch table outside the data", "func main 1\nentry 0 8\nop 167 0 1 0 0\n;\nret 0\n", "分岐表"},
        {"a switch table without its end", "func main 1\nentry 0 8\nswitch T\nL:\n;\nret 0\n.data\nT:\ncase 1 L\n", "分岐表"},
        {"a switch target in an operand", "func main 1\nentry 0 8\nswitch T\nk16 1\n;\nret 0\n.data\nT:\nd 1\nw 6\nw 0\nd 0\nd 0\n",
         "飛び先"},
        {"an export that is no function", "func main 1\nk16 1\n;\nret 0\n", "関数の入口"},
        {"an entry point that is no function", "func main 1\nentry 0 8\nk16 1\n;\nret 0\nprop 25865771 3\n", "入口 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win_trace_clear();
        std::string err;
        ASSERT_TRUE(pcasm_save(c.src, file("chk.yxp"), &err)) << err;
        EXPECT_FALSE(pcmod_load(file("chk.yxp").c_str()));
        EXPECT_EQ(count(trace(), "\n"), 1) << trace();
        EXPECT_NE(trace().find(c.fault), std::string::npos) << trace();
    }
    // A refer that names no record: its operand changed in the file.
    {
        win_trace_clear();
        ASSERT_TRUE(pcasm_save("api a 5\nfunc main 1\nentry 0 8\nrefer a\n;\nret 0\n", file("ref.yxp")));
        std::string f = pcasm_read(file("ref.yxp"));
        size_t at = code_start(f) + 6;  // after the entry
        ASSERT_EQ(uint8_t(f[at]), OP_REFER);
        f[at + 1] = 5;
        pcasm_write(file("ref.yxp"), f);
        EXPECT_FALSE(pcmod_load(file("ref.yxp").c_str()));
        EXPECT_NE(trace().find("リンク記録を指していません"), std::string::npos) << trace();
    }
    // Records of the link and import segments and relocation entries are checked too.
    PCMODULE* m = pcasm_build("api a 5\nfunc main 1\nentry 0 8\nrefer a\n;\nret 0\n.data\nw0:\nq 0\n", file("rec.yxp"), nullptr);
    ASSERT_TRUE(m);
    PCRELOC r{4, OP_DATA16, {0, 0, 0}, 0};  // 8 bytes at 4 run past the 8 bytes of data
    m->relocations = static_cast<uint8_t*>(realloc(m->relocations, sizeof r));
    memcpy(m->relocations, &r, sizeof r);
    m->relocsize = sizeof r;
    m->reloccount = 1;
    ASSERT_TRUE(pcmod_save(m, file("rec.yxp").c_str()));
    uint16_t zero = 0;
    memcpy(m->link + 4, &zero, 2);  // a record of length 0
    m->relocsize = 0;
    m->reloccount = 0;
    ASSERT_TRUE(pcmod_save(m, file("rec2.yxp").c_str()));
    pcmod_free(m);
    win_trace_clear();
    EXPECT_FALSE(pcmod_load(file("rec.yxp").c_str()));
    EXPECT_NE(trace().find("リロケーション 0"), std::string::npos) << trace();
    EXPECT_FALSE(pcmod_load(file("rec2.yxp").c_str()));
    EXPECT_NE(trace().find("リンク記録 4 の長さ"), std::string::npos) << trace();
}

TEST_F(ModuleTest, NewAndDeleteHooks) {
    PCMODULE* m = load("api trace 200\nfunc first 0\nentry 0 8\nk16 0\n;\nret 0\nfunc module_onnew 0\nentry 0 8\nbss+ b\nk16 1\n8=\n;\nk16 0\n;\nret 0\n"
                       "func module_ondelete 0\nentry 0 8\nrefer trace\ndata+ S\ncallext 8\n;\nret 0\nbss b 8\n.data\nS:\ns \"gone\\n\"\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bss[0], 1) << "module_onnew ran after relocation";
    pcmod_free(m);
    EXPECT_NE(trace().find("gone\n"), std::string::npos);
    // A module that is not on the list is left alone.
    PCMODULE stray{};
    pcmod_free(&stray);
}

TEST_F(ModuleTest, ModuleOfAnAddress) {
    PCMODULE* m = load("func main 1\nentry 0 8\nk16 1\n;\nret 0\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(vm_module_of(uintptr_t(m->code)), m);
    EXPECT_EQ(vm_module_of(uintptr_t(m->code) + m->codesize - 1), m);
    EXPECT_EQ(vm_module_of(uintptr_t(m->code) + m->codesize), nullptr);
}

TEST_F(ModuleTest, TheModuleCache) {
    HTEXT t = text_new();
    t->filename = strdup(file("p.yxc").c_str());
    PCMODULE* a = load("func main 1\nentry 0 8\nk16 1\n;\nret 0\n");
    PCMODULE* b = load("func main 1\nentry 0 8\nk16 2\n;\nret 0\n");
    PCMODULE* c = load("func main 1\nentry 0 8\nk16 3\n;\nret 0\n");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(prog_cache_add(t, a), 1);
    EXPECT_EQ(prog_cache_find(file("p.yxc").c_str()), a);
    a->pincount = 1;  // a thunk still points into it
    EXPECT_EQ(prog_cache_add(t, b), 0);
    EXPECT_NE(trace().find("は再ロードできません"), std::string::npos);
    EXPECT_EQ(prog_cache_find(file("p.yxc").c_str()), a);
    EXPECT_TRUE(pcmod_onlist(b)) << "the caller frees the refused module";
    a->pincount = 0;
    EXPECT_EQ(prog_cache_add(t, c), 1);
    EXPECT_EQ(prog_cache_find(file("p.yxc").c_str()), c);
    EXPECT_FALSE(pcmod_onlist(a)) << "a replaceable module is freed";
    text_free(t);
}

// ---------------- fuzz ----------------

namespace {

// Opcodes a run of a fuzzed module must not meet: stores through computed addresses (a
// wild store is the macro's own and may hit the editor's memory) and the instructions that
// hand their operands to native functions, which are not guarded.
bool unsafe(uint8_t op) {
    return (op >= 71 && op <= 74) || op == 12 || op == 13 || (op >= 36 && op <= 45) || (op >= 48 && op <= 51) ||
           op == 140 || op == 218 || op == 224 || op == 225 || (op >= 177 && op <= 181) || (op >= 192 && op <= 207);
}

bool runnable(const PCMODULE* m) {
    for (uint32_t pc = 0; pc < m->codesize; pc += 1 + pcode_oplen[m->code[pc]])
        if (unsafe(m->code[pc])) return false;
    for (uint64_t o = 4; o + PCL_MINSIZE <= m->linksize; o += pc_rd16(m->link + o))
        if (m->link[o + PCL_KIND] == PCL_API) return false;
    return true;
}

const char* const CORPUS[] = {
    FULL,
    "func main 1\nentry 0 16\nbase -16\nk16 9\nbss+ a\n8[*]\n+\n;\nL:\nbase -16\n8[*]\n;\njz E\nk64 -7\nk16 3\n[*]\n/\n;\njmp L\nE:\n"
    "k16 1\n;\nret 0\nbss a 8\n",
    "func f 2\nentry 16 8\nbase 16\n8[*]\nbase 24\n8[*]\n*\n;\nret 16\nfunc main 1\nentry 0 8\ncode+ f\nk16 3\nk16 4\ncall 16\n"
    "k16 2\nint->float\nint->float[2]\n;\nfloat->int\n;\nret 0\n",
    "func main 1\nentry 0 8\nbase 16\n8[*]\nk16 2\n%\n;\nswitch T\nk16 5\njmp E\nA:\nk16 6\njmp E\nB:\nk16 7\nE:\n;\nret 0\n"
    ".data\nT:\ncase 0 A\ncase 1 B\nendcase\n",
};

}  // namespace

TEST_F(ModuleTest, FuzzedFilesAndRandomCode) {
    // Every run stops at the first abort check.
    mac_set_key_state(0x40000 | 0x80000, 1);
    std::mt19937_64 rng(77);
    std::vector<std::string> corpus;
    for (const char* src : CORPUS) {
        ASSERT_TRUE(pcasm_save(src, file("c.yxp")));
        corpus.push_back(pcasm_read(file("c.yxp")));
    }
    int loaded = 0, ran = 0;
    PCMODULE* first = pcmod_first();
    for (int i = 0; i < 3000; i++) {
        std::string f = corpus[rng() % corpus.size()];
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !f.empty(); e++) {
            size_t at = rng() % f.size();
            switch (rng() % 5) {
            case 0: f[at] = char(f[at] ^ (1 << (rng() % 8))); break;
            case 1: f[at] = char(rng()); break;
            case 2: f.resize(at); break;
            case 3: f.erase(at, 1 + rng() % 4); break;
            default: {
                uint32_t big = uint32_t(rng());
                f.replace(at, std::min<size_t>(4, f.size() - at), reinterpret_cast<const char*>(&big), 4);
            }
            }
        }
        pcasm_write(file("f.yxp"), f);
        PCMODULE* m = pcmod_load(file("f.yxp").c_str());
        if (!m) {
            ASSERT_EQ(pcmod_first(), first) << "a refused file left a module behind";
            continue;
        }
        loaded++;
        if (runnable(m)) {
            for (int64_t off : {pcasm_export(m, "main"), int64_t(0)}) {
                if (off < 0 || off >= int64_t(m->codesize)) continue;
                int st = vm_call_view(m, uint32_t(off), uint64_t(rng()), nullptr);
                EXPECT_TRUE(st >= 1 && st <= 3) << st;
                ran++;
            }
        }
        m->flags &= ~PCM_RELOCATED;
        pcmod_free(m);
    }
    // Random code in a module without link records.
    for (int i = 0; i < 600; i++) {
        std::string src = "func main 1\nentry 0 64\n";
        int n = 1 + int(rng() % 60);
        std::vector<std::string> labels;
        for (int k = 0; k < n; k++) labels.push_back("R" + std::to_string(k));
        for (int k = 0; k < n; k++) {
            uint8_t op;
            do op = uint8_t(rng()); while (unsafe(op) || op == OP_REFERLOCAL || op == OP_REFER || op == OP_SWITCH);
            src += labels[k] + ":\n";
            std::string target = labels[rng() % labels.size()];
            switch (op) {
            case OP_JMP: case OP_JZ: case OP_JNZ: src += (op == OP_JMP ? "jmp " : op == OP_JZ ? "jz " : "jnz ") + target + "\n"; break;
            case OP_ORJ: case OP_ANDJ: src += std::string(op == OP_ORJ ? "or " : "and ") + "E\n"; break;
            case OP_CODE16: case OP_DATA16: case OP_BSS16: case OP_CODE32: case OP_DATA32: case OP_BSS32:
                src += op <= OP_CODE32 ? "code+ main\n" : op <= OP_DATA32 ? "data+ 0\n" : "bss+ 0\n";
                break;
            default: {
                src += "op " + std::to_string(op);
                for (int b = 0; b < pcode_oplen[op]; b++) src += " " + std::to_string(uint8_t(rng()));
                src += "\n";
            }
            }
        }
        src += "E:\n;\nret 0\nbss z 8\n.data\nd0:\nq 0\n";
        std::string err;
        PCMODULE* m = pcasm_ready(src, &err);
        if (!m) continue;  // refused by the check: fine
        int st = vm_call_view(m, uint32_t(pcasm_export(m, "main")), uint64_t(rng()), nullptr);
        EXPECT_TRUE(st >= 1 && st <= 3) << st;
        ran++;
        m->flags &= ~PCM_RELOCATED;
        pcmod_free(m);
    }
    EXPECT_GT(loaded, 100);
    EXPECT_GT(ran, 300);
}
