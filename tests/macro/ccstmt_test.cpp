// The statement compiler, initialisers, the top level and the driver, through whole sources
// compiled by the driver and run.
#include <cstring>
#include <filesystem>

#include "text/recfield.h"
#include "macro/ccstmt.h"
#include "text/textstr.h"
#include "tests/macro/ccstmtfixture.h"

namespace {

class StmtTest : public CompileTest {
protected:
    // What main() prints through win_trace, the compile's own lines left out.
    std::string out(const std::string& src, const std::string& name = "t.yxc") {
        PCMODULE* m = compile(src, name);
        EXPECT_TRUE(m) << trace();
        if (!m) return "<no module>";
        win_trace_clear();
        int64_t off = pcasm_export(m, "main");
        uint64_t r = 0;
        EXPECT_TRUE(off >= 0 && vm_call(m, uint32_t(off), &r)) << trace();
        return trace();
    }
    // The compile's first error, its line and text.
    std::string errors(const std::string& src, const std::string& name = "t.yxc") {
        win_trace_clear();
        PCMODULE* m = compile(src, name);
        EXPECT_FALSE(m) << src;
        std::string t = trace();
        size_t a = t.find('\n', t.find("file: "));
        size_t b = t.rfind("compile Fail\n");
        if (a == std::string::npos || b == std::string::npos || b < a) return t;
        std::string lines = t.substr(a + 1, b - a - 1);
        // Only the line and the message: the header's path is the test folder.
        std::string r;
        for (size_t at = 0; at < lines.size();) {
            size_t e = lines.find('\n', at);
            std::string l = lines.substr(at, e - at);
            at = e == std::string::npos ? lines.size() : e + 1;
            if (l.find("): warning[") != std::string::npos) continue;
            size_t p = l.find("t.yxc(");
            return (p == std::string::npos ? l : l.substr(p + 5)) + "\n";
        }
        return r;
    }
};

struct RunCase {
    const char* body;    // the statements of main, with int i, j, n declared and n = 0
    const char* expect;  // what it prints
};

// Each prints through p(); i, j and n are locals.
const RunCase RUNS[] = {
    {"if (n) p(1); else p(2); if (!n) p(3);", "2 3 "},
    {"i = 0; while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; p(i); }", "1 3 "},
    {"i = 9; do p(i); while (i < 5); do { i--; } while (i > 6); p(i);", "9 6 "},
    {"for (i = 0; i < 3; i++) p(i);", "0 1 2 "},
    {"for (i = 0; i < 6; i++) { if (i % 2) continue; p(i); }", "0 2 4 "},
    {"i = 0; for (;;) { if (++i > 2) break; p(i); }", "1 2 "},
    {"i = 0; for (; i < 2;) p(i++);", "0 1 "},
    {"for (i = 0; i < 2; ) { p(i); i++; }", "0 1 "},
    {"for (int k = 5; k < 7; k++) p(k);", "5 6 "},
    {"for (i = 0; i < 4; i++) switch (i) { case 0: p(10); case 1: p(11); break; default: p(99); case 3: p(13); }",
     "10 11 11 99 13 13 "},
    {"switch (7) { case 1: p(1); } p(2);", "2 "},
    {"switch (-1) { case 4294967295: p(1); break; case 0: p(0); }", "1 "},
    {"switch (1+1) { case 1+1: p(2); }", "2 "},
    {"unsigned u = 4000000000; i = -1; switch (u) { case 4000000000: p(1); } switch (i) { case -1: p(2); }", "1 2 "},
    {"i = -2; if (++i > 3) p(1); else p(0);", "0 "},
    {"i = 0; while (i < 3) { i++; switch (i) { case 2: continue; default: break; } p(i); }", "1 3 "},
    {"for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) { if (j > i) break; p(i * 10 + j); }", "0 10 11 20 21 22 "},
    {"i = 0; top: p(i); if (++i < 3) goto top; goto end; p(99); end: p(7);", "0 1 2 7 "},
    {"goto a; p(1); a: goto b; p(2); b: p(3);", "3 "},
    {"i = 0; if (i) goto x; p(1); goto x; p(2); x: p(4);", "1 4 "},
    {"{ int k = 4; p(k); { int k = 5; p(k); } p(k); }", "4 5 4 "},
    {"asm { mov eax, 1 } asm nop\n p(1);", "1 "},
    {";;; { } p(6);", "6 "},
};

TEST_F(StmtTest, StatementsRunAsWritten) {
    for (const RunCase& r : RUNS) {
        SCOPED_TRACE(r.body);
        std::string src = std::string("void p(int v) { win_trace(\"%d \", v); }\nint main() {\nint i, j, n;\nn = 0;\n") +
                          r.body + "\nreturn 0;\n}\n";
        EXPECT_EQ(out(src), r.expect);
    }
}

TEST_F(StmtTest, WalkVisitsEveryLineAndBreakLeavesIt) {
    const char* src =
        "int main() {\n"
        "  HTEXT t = text_newstr(\"ab\\ncd\\nef\\n\");\n"
        "  int n = 0;\n"
        "  walk (t) n++;\n"
        "  win_trace(\"%d \", n);\n"
        "  n = 0;\n"
        "  walk (t) { if (++n == 2) break; }\n"
        "  win_trace(\"%d \", n);\n"
        "  text_free(t);\n"
        "  return 0;\n"
        "}\n";
    EXPECT_EQ(out(src), "3 2 ");
}

TEST_F(StmtTest, ReturnsAndCommandResults) {
    EXPECT_EQ(main_of("int main() { return 41 + 1; }"), 42);
    EXPECT_EQ(main_of("double half() { return 1; }\nint main() { double d = half(); return d * 10; }"), 10);
    EXPECT_EQ(main_of("int f(int a) { return a * 2.5; }\nint main() { return f(4); }"), 10);
    // A command function answers 1 unless it returns a value; called without arguments
    // it gets the caller's own text.
    EXPECT_EQ(main_of("cmd { return; }\nint main() { return cmd(); }"), 1);
    EXPECT_EQ(main_of("cmd { }\nint main() { return cmd(); }"), 1);
    EXPECT_EQ(main_of("cmd { return text == 0 ? 5 : 6; }\nint main() { HTEXT text = 7; return cmd(); }"), 6);
    EXPECT_EQ(main_of("cmd { return text == 0 ? 5 : 6; }\nint main() { return cmd(); }"), 5);
    EXPECT_EQ(main_of("cmd { return (int)text; }\nint main() { return cmd(9); }"), 9);
}

struct Diag {
    const char* src;
    const char* lines;
};

const Diag DIAGS[] = {
    {"int main() {\n  break;\n}\n", "(2): error[14] ループ・switch文の外で、break文・continue文が使われています\n"},
    {"int main() {\n  switch (1) { case 1: ; }\n  continue;\n}\n",
     "(3): error[14] ループ・switch文の外で、break文・continue文が使われています\n"},
    {"int main() {\n  case 1: ;\n}\n", "(2): error[30] switch文の外で、case文・default文が使われています\n"},
    {"int main() {\n  switch (1) { case 2: case 2: ; }\n}\n", "(2): error[18] case文の条件が重複しています\n"},
    {"int main() {\n  int x;\n  switch (1) { case x: ; }\n}\n", "(3): error[28] 定数式を使用してください\n"},
    {"int main() {\n  switch (1) { default: ; default: ; }\n}\n", "(2): error[17] defaultが重複しています\n"},
    {"int main() {\n  goto nowhere;\n  return 0;\n}\n", "(4): error[58] 宣言または定義されていません : nowhere\n"},
    {"int main() {\n  a: ;\n  a: ;\n}\n", "(3): error[16] 名前の定義が重複しています : a\n"},
    {"int main() {\n  do ; 1;\n}\n", "(2): error[36] while文が必要です\n"},
    {"int main() {\n  int x;\n  x = 1\n}\n", "(4): error[31] ';'が必要です\n"},
    {"int main() {\n  if 1) ;\n}\n", "(2): error[32] '('または')'が必要です\n"},
    {"int main() {\n  walk (1) ;\n}\n", "(2): error[50] タイプミスマッチ\n"},
    {"int main() {\n  HTEXT t;\n  walk (t; nosuch) ;\n}\n", "(3): error[3] 文法エラーです\n"},
    {"int main()\n  return 0;\n", "(2): error[33] '{'または'}'が必要です\n"},
    {"int main() {\n  return 0;\n", "(2): error[4] eofを検出しました\n"},  // at the file's last line
    {"int f() { return 0; }\nint f() { return 1; }\n", "(2): error[16] 名前の定義が重複しています : f\n"},
    {"int x = 1;\nint main() {\n  switch (x) { x: ; }\n}\n", "(3): error[31] ';'が必要です\n"},
};

TEST_F(StmtTest, EachFaultHasItsMessage) {
    for (const Diag& d : DIAGS) {
        SCOPED_TRACE(d.src);
        EXPECT_EQ(errors(d.src), d.lines);
    }
}

TEST_F(StmtTest, WarningsLeaveTheModule) {
    struct W {
        const char* src;
        const char* line;
    } ws[] = {
        {"int main() {\n  return;\n}\n", "(2): warning[68] 関数の返り値のタイプが違います\n"},
        {"int main() {\n  int x;\n}\n", "(3): warning[69] 関数で値を返していません。return文を記述してください\n"},
        {"int main() {\n  asm { nop }\n  return 0;\n}\n", "(2): warning[93] asm文があります。asm文は無視します。\n"},
        {"void f(char* p) {}\nint main() {\n  f(5);\n  return 0;\n}\n", "(3): warning[52] 引数のタイプが違います\n"},
        {"int main() {\n  char* p;\n  int n;\n  n = p;\n  return 0;\n}\n", "(4): warning[50] タイプミスマッチ\n"},
    };
    for (const W& w : ws) {
        SCOPED_TRACE(w.src);
        win_trace_clear();
        EXPECT_TRUE(compile(w.src));
        EXPECT_NE(trace().find(std::string("t.yxc") + w.line), std::string::npos) << trace();
    }
}

TEST_F(StmtTest, NestingAndTablesHaveLimits) {
    std::string deep = "int main() {\n";
    for (int i = 0; i < 300; i++) deep += "{";
    for (int i = 0; i < 300; i++) deep += "}";
    deep += "\nreturn 0; }\n";
    EXPECT_NE(errors(deep).find("error[7] "), std::string::npos);
    std::string loops = "int main() {\n";
    for (int i = 0; i < 20; i++) loops += "while (1) ";
    loops += ";\nreturn 0; }\n";
    EXPECT_NE(errors(loops).find("error[7] "), std::string::npos);
    std::string cases = "int main() {\nswitch (1) {\n";
    for (int i = 0; i < 1000; i++) cases += "case " + std::to_string(i) + ": ;\n";
    cases += "}\nreturn 0; }\n";
    EXPECT_NE(errors(cases).find("error[9] "), std::string::npos);
    // A jump that its 16-bit offset cannot reach.
    std::string far = "int main() {\nint x;\nwhile (x) {\n";
    for (int i = 0; i < 5000; i++) far += "x = x + 12345;\n";
    far += "}\nreturn 0; }\n";
    EXPECT_NE(errors(far).find("error[40] "), std::string::npos);
    std::string gotos = "int main() {\n";
    for (int i = 0; i < 51; i++) gotos += "goto l" + std::to_string(i) + ";\n";
    gotos += "return 0; }\n";
    EXPECT_NE(errors(gotos).find("error[86] "), std::string::npos);
}

TEST_F(StmtTest, StaticInitialisersMakeTheImage) {
    const char* src =
        "int a[4] = {1, 2};\n"
        "int m[2][2] = {1, 2, 3, 4};\n"
        "char s[] = \"abc\";\n"
        "struct P { char c; int i; } p = {1, 2};\n"
        "int b[] = {5, 6, 7,};\n"
        "int x = {5};\n"
        "char* q = \"xyz\";\n"
        "int* pa = &a[1];\n"
        "int main() {\n"
        "  win_trace(\"%d %d %d %d|%d %d|%s %d|\", a[0], a[1], a[2], a[3], m[1][0], m[1][1], s, sizeof(s));\n"
        "  win_trace(\"%d %d|%d %d|%d|%s|%d\", p.c, p.i, sizeof(b), b[2], x, q, *pa);\n"
        "  return 0;\n"
        "}\n";
    EXPECT_EQ(out(src), "1 2 0 0|3 4|abc 4|1 2|12 7|5|xyz|2");
}

TEST_F(StmtTest, LocalInitialisersStoreWhenRun) {
    const char* src =
        "struct P { int x; int y; int z; };\n"
        "int main() {\n"
        "  int a[4] = {1, 2};\n"
        "  char s[] = \"hey\";\n"
        "  char t[6] = \"ab\";\n"
        "  struct P p = {7, 8};\n"
        "  struct P c = p;\n"
        "  int k = 3 * 4;\n"
        "  double d = 2;\n"
        "  yxstr y = \"yx\";\n"
        "  int b[2][2] = {{1}, {3, 4}};\n"
        "  win_trace(\"%d %d %d %d|%s %d|%s %d|\", a[0], a[1], a[2], a[3], s, sizeof(s), t, t[5]);\n"
        "  win_trace(\"%d %d %d|%d %d %d|%d|%d|%d|\", p.x, p.y, p.z, c.x, c.y, c.z, k, (int)(d * 3), y == \"yx\");\n"
        "  win_trace(\"%d %d %d %d\", b[0][0], b[0][1], b[1][0], b[1][1]);\n"
        "  return 0;\n"
        "}\n";
    EXPECT_EQ(out(src), "1 2 0 0|hey 4|ab 0|7 8 0|7 8 0|12|6|1|1 0 3 4");
}

TEST_F(StmtTest, InitialiserFaults) {
    const Diag faults[] = {
        {"char s[2] = \"abc\";\n", "(1): error[38] 初期値の個数が多すぎるか、{}の対応がとれていません\n"},
        {"int main() {\n  char s[2] = \"abc\";\n}\n", "(2): error[38] 初期値の個数が多すぎるか、{}の対応がとれていません\n"},
        {"int a[2] = {1, 2, 3};\n", "(1): error[38] 初期値の個数が多すぎるか、{}の対応がとれていません\n"},
        {"double d = 1.5;\n", "(1): error[95] floatの使用に制限があります。\n"},
        {"int g;\nint x = g;\n", "(2): error[28] 定数式を使用してください\n"},
        {"int g;\nint x = &g;\n", "(2): error[28] 定数式を使用してください\n"},
        {"int f() { return 1; }\nstruct { int k; char c; } t = {f, 1};\n", "(2): error[28] 定数式を使用してください\n"},
        {"int main() {\n  yxstr y = 5;\n}\n", "(2): error[50] タイプミスマッチ\n"},
    };
    for (const Diag& d : faults) {
        SCOPED_TRACE(d.src);
        EXPECT_EQ(errors(d.src), d.lines);
    }
}

TEST_F(StmtTest, StaticPointersAreRelocated) {
    PCMODULE* m = compile("int g;\nint v = 3;\nint* pg = &g;\nchar* s = \"k\";\nint* pv = &v;\nint main() { return 0; }\n",
                          "t.yxc", 1);
    ASSERT_TRUE(m) << trace();
    ASSERT_EQ(m->reloccount, 3);
    std::vector<int> kinds;
    for (int i = 0; i < m->reloccount; i++) {
        PCRELOC r;
        memcpy(&r, m->relocations + i * sizeof r, sizeof r);
        kinds.push_back(r.kind);
        EXPECT_LE(r.offset + 8, m->datasize);
    }
    EXPECT_EQ(kinds, (std::vector<int>{154, 152, 152}));
    EXPECT_TRUE(pcmod_verify(m)) << trace();
    pcmod_free(m);
}

TEST_F(StmtTest, SwitchTablesGoToTheDataSegment) {
    const char* src = "char c = 1;\nint main() { switch (c) { case 1: return 5; case 9: return 6; } return 0; }\n";
    PCMODULE* m = compile(src, "t.yxc", 1);
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(m->datasize, 1u + 3 * 8);  // two entries and the terminator, right after c
    EXPECT_TRUE(pcmod_verify(m)) << trace();
    pcmod_free(m);
    // Aligned to 4 for Windows CE.
    m = compile(std::string("#pragma windowsce+\n") + src, "t.yxc", 1);
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(m->datasize, 4u + 3 * 8);
    pcmod_free(m);
}

TEST_F(StmtTest, PropertyLinesAndPretextBlocks) {
    PCMODULE* m = compile(
        "name:  demo\n"
        "author: ann/bob\n"
        "title: one line\n"
        "pretext {\n"
        "line 1\n"
        "  }\n"
        "}\n"
        "end\n"
        "}raw;\n"
        "int main() { win_trace(\"[%s]\", raw); return 0; }\n");
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(rec_getstring(m->properties, 654953), "demo.yxc");
    EXPECT_EQ(rec_getstring(m->properties, 96682158), "ann/bob");
    EXPECT_EQ(rec_getstring(m->properties, 34038581), "one line");
    win_trace_clear();
    uint64_t r;
    ASSERT_TRUE(vm_call(m, uint32_t(pcasm_export(m, "main")), &r));
    EXPECT_EQ(trace(), "[line 1\n  }\n}\nend\n]");
    // Without a name the program is named after its file; an empty value deletes a field.
    PCMODULE* n = compile("author:\nint main() { return 0; }\n", "plain.yxc");
    ASSERT_TRUE(n);
    EXPECT_EQ(rec_getstring(n->properties, 654953), "plain.yxc");
    EXPECT_EQ(rec_getstring(n->properties, 96682158), "");
    EXPECT_EQ(errors("pretext {\nno end\n"), "(1): error[3] 文法エラーです\n");
}

TEST_F(StmtTest, RegistrationLinesGoToTheModule) {
    PCMODULE* m = compile(
        "void hello(HTEXT text) {\n"
        "  title: greets\tignored\n"
        "  tool: hi now\n"
        "  txtip: htool\n"
        "}\n"
        "int main() { return 0; }\n");
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(text_string(m->cmdregs), "hi\thello\tgreets\r\n");
    EXPECT_EQ(text_string(m->toolregs), "htool\thello\tgreets\r\n");
    EXPECT_NE(text_string(m->exports).find("\thello\t1\tgreets"), std::string::npos) << text_string(m->exports);
}

TEST_F(StmtTest, ACompileUnderALiveStateIsRefused) {
    // As a timer's macro would find it inside another compile's message box.
    cc_init();
    win_trace_clear();
    EXPECT_FALSE(compile("int main() { return 0; }\n"));
    EXPECT_NE(trace().find("Quor-Cの利用が競合しています。暫く経ってから再度実行してください。\n"), std::string::npos) << trace();
    EXPECT_TRUE(cc_state.inited);
    cc_free_state();
    EXPECT_TRUE(compile("int main() { return 0; }\n"));
}

TEST_F(StmtTest, TheDriverDecidesByTheExtension) {
    // ".c" has no implicit text.h: its API names are unknown.
    EXPECT_TRUE(compile("int main() { return 0; }\n", "a.c"));
    EXPECT_FALSE(compile("int main() { win_trace(\"x\"); return 0; }\n", "b.c"));
    // A header is made into its pre-compiled form and gives no module.
    win_trace_clear();
    EXPECT_FALSE(compile("int hf(int);\n", "h.h"));
    EXPECT_NE(trace().find("compile OK\n"), std::string::npos) << trace();
    EXPECT_TRUE(std::filesystem::exists(file("hmac.ph")) || std::filesystem::exists(file("h.ph"))) << trace();
    // An undefined function: the link error, "compile Fail", and the module list as it was.
    PCMODULE* first = pcmod_first();
    win_trace_clear();
    EXPECT_FALSE(compile("int g(int);\nint main() { return g(1); }\n"));
    EXPECT_NE(trace().find("compile Fail\n"), std::string::npos);
    EXPECT_NE(trace().find("g"), std::string::npos);
    EXPECT_EQ(pcmod_first(), first);
    // An empty source is said to be empty and yields a module without functions.
    win_trace_clear();
    EXPECT_TRUE(compile("", "e.yxc"));
    EXPECT_NE(trace().find("プログラムの内容がありません。\n"), std::string::npos);
}

}  // namespace
