#include <gtest/gtest.h>

#include <cstring>

#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "vmfixture.h"

namespace {

std::string fn(const std::string& body, const std::string& rest = "") {
    return "func main 1\nentry 0 8\n" + body + "\n;\nret 0\n" + rest;
}

std::string content(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

// The argument (a text) kept in the bss cell v, for the instructions that take a variable.
const char* const KEEP = "bss+ v\nbase 16\n8[*]\n8=\n;\n";
const char* const CELLS = "bss v 8\nbss out 64\n";

intptr_t native_object(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_COMMAND && wparam == 18347) return reinterpret_cast<intptr_t>(text_newstr("made"));
    return tobj_defproc(t, msg, wparam, lparam);
}

}  // namespace

using TextInstrTest = MacroTest;

TEST_F(TextInstrTest, TextProperties) {
    PCMODULE* m = load(
        fn("k16 0\nk16 4333\nk16 77\ntextget",  // a null text: 0, nothing called
           "func setget 1\nentry 0 8\nbase 16\n8[*]\nk16 12188\nk16 1234\nk16 77\ntextset\n;\n"
           "base 16\n8[*]\nk16 12188\nk16 1234\ntextget\n;\nret 0\n"
           "func view 1\nentry 0 8\nbase 16\n8[*]\nk16 22\nk16 0\ntextget\n;\nret 0\n"
           "func keep 1\nentry 0 8\nbss+ out\nbase 16\n8[*]\nk16 18347\nk16 0\nk16 0\ntextcall\n8=\n;\n"
           "bss+ out\n8[*]\n;\nret 0\n" +
           std::string(CELLS)));
    ASSERT_TRUE(m);
    uint64_t r = 1;
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_EQ(r, 0u);
    HTEXT t = text_new();
    EXPECT_EQ(run(m, "setget", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 77u);
    EXPECT_EQ(run(m, "view", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 0u) << "a text without a view";
    // textcall 18347 registers its text: released when the function returns.
    HTEXT obj = text_new();
    tobj_setproc(obj, native_object);
    EXPECT_EQ(run(m, "keep", uintptr_t(obj), &r), 2);
    HTEXT made = reinterpret_cast<HTEXT>(r);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->inuse) << "the temporary was released";
    text_free(obj);
    text_free(t);
}

TEST_F(TextInstrTest, MacroObjectProcedure) {
    // The procedure of a macro object runs on a context of its own, its arguments in order.
    PCMODULE* m = load("func proc 4\nentry 0 8\nbase 24\n8[*]\nk32 432606620\n==\nbase 32\n8[*]\nk16 1\n+\n*\n;\nretc\n" +
                       fn("base 16\n8[*]\nk16 12188\nk16 500\ntextget"));
    ASSERT_TRUE(m);
    HTEXT obj = text_new();
    tobj_setmacroproc(obj, uintptr_t(m->code) + uint64_t(pcasm_export(m, "proc")));
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", uintptr_t(obj), &r), 2);
    EXPECT_EQ(r, 501u) << "TM_GETINT with the id: id + 1";
    tobj_setmacroproc(obj, 0);
    text_free(obj);
}

TEST_F(TextInstrTest, StringTexts) {
    PCMODULE* m = load(
        fn(std::string(KEEP) + "bss+ v\ndata+ S\nsettext\n;\nbss+ v\ndata+ T\naddtext\n;\nk16 0",
           "func add 1\nentry 0 8\nbss+ out\ndata+ AB\nbase 16\n8[*]\nnewaddtext\n8=\n;\n"
           "bss+ out\n8[*]\ndata+ ABCD\ncmptext\n;\nret 0\n"
           "func idx 1\nentry 0 8\n" + std::string(KEEP) + "bss+ v\nk16 3\ntextindex\n1[*]\nbss+ v\nk16 1\ntextindex\n1[*]\n"
           "k16 256\n*\n+\n;\nret 0\n"
           "func cmp 1\nentry 0 8\nbase 16\n8[*]\ndata+ E\ncmptext\n;\nret 0\n"
           "func new 0\nentry 0 8\nnewyxstr\nnewtext\n;\n;\nret 0\n" +
           CELLS + ".data\nS:\ns \"x\\ny\"\nT:\ns \"!\"\nAB:\ns \"ab\"\nABCD:\ns \"abcd\"\nE:\ns \"\"\n"));
    ASSERT_TRUE(m);
    HTEXT t = text_newstr("old");
    EXPECT_EQ(run(m, "main", uintptr_t(t)), 2);
    EXPECT_EQ(content(t), "x\r\ny!") << "a lone LF goes in as CR LF";
    HTEXT lf = text_new();
    lf->lfmode = 1;
    EXPECT_EQ(run(m, "main", uintptr_t(lf)), 2);
    EXPECT_EQ(content(lf), "x\ny!") << "a text that keeps LF line ends";
    // newaddtext: "ab" and a text "cd"; the new text is released on return.
    HTEXT cd = text_newstr("cd");
    uint64_t r = 9;
    EXPECT_EQ(run(m, "add", uintptr_t(cd), &r), 2);
    EXPECT_EQ(r, 0u) << "ab + cd compares equal to abcd";
    EXPECT_FALSE(reinterpret_cast<HTEXT>(*reinterpret_cast<uint64_t*>(m->bss + 8))->inuse);
    // textindex past the line: the trace and the line's first byte.
    HTEXT abc = text_newstr("abc");
    EXPECT_EQ(run(m, "idx", uintptr_t(abc), &r), 2);
    EXPECT_EQ(r, uint64_t('a') + 256 * uint64_t('b'));
    EXPECT_NE(trace().find("yxstr[3] overrun (max:3)\n"), std::string::npos) << trace();
    // cmptext: an empty text equals "".
    HTEXT empty = text_new();
    EXPECT_EQ(run(m, "cmp", uintptr_t(empty), &r), 2);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(run(m, "cmp", uintptr_t(abc), &r), 2);
    EXPECT_GT(int64_t(r), 0);
    // newyxstr and newtext: plain new texts, not registered (the caller would add newobj).
    int64_t at = pcasm_export(m, "new");
    EXPECT_EQ(vm_call_view(m, uint32_t(at), 0, &r), 2);
    HTEXT plain = reinterpret_cast<HTEXT>(r);
    ASSERT_TRUE(plain && plain->inuse);
    text_free(plain);
    for (HTEXT x : {t, lf, cd, abc, empty}) text_free(x);
}

// Walks: the body records the cursor of each step in out[n] (n in the first cell), up to 4.
namespace {
std::string walk(int flags, const std::string& inbody = "") {
    return "api getcur 120\napi setcur 132\n"
           "func main 1\nentry 0 8\nbase 16\n8[*]\nk16 0\nk16 0\nk16 0\nW:\nwalk " +
           std::to_string(flags) +
           " E\nbss+ n\n8[*]\nk16 8\n*\nbss+ out\n+\nrefer getcur\nbase 16\n8[*]\ncallextdw 8\n8=\n;\n"
           "bss+ n\n++ 8\n;\n" + inbody +
           "jmp W\nE:\nbss+ n\n8[*]\n;\nret 0\nbss n 8\nbss out 64\n";
}
std::vector<uint64_t> visits(PCMODULE* m, int n) {
    std::vector<uint64_t> v;
    for (int i = 0; i < n; i++) v.push_back(*reinterpret_cast<uint64_t*>(m->bss + 8 + 8 * i));
    return v;
}
}  // namespace

TEST_F(TextInstrTest, WalkOverLinesAndCharacters) {
    HTEXT t = text_newstr("abc\r\ndef\r\nghi");
    text_setcur(t, 7);
    PCMODULE* lines = load(walk(0));
    ASSERT_TRUE(lines);
    uint64_t r = 0;
    EXPECT_EQ(run(lines, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 3u);
    EXPECT_EQ(visits(lines, 3), (std::vector<uint64_t>{0, 5, 10}));
    EXPECT_EQ(text_getcur(t), 7) << "the cursor is restored";

    PCMODULE* chars = load(walk(0x08));
    ASSERT_TRUE(chars);
    HTEXT ab = text_newstr("ab");
    EXPECT_EQ(run(chars, "main", uintptr_t(ab), &r), 2);
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(visits(chars, 2), (std::vector<uint64_t>{0, 1}));

    PCMODULE* after = load(walk(0x10));
    ASSERT_TRUE(after);
    text_setcur(t, 1);
    EXPECT_EQ(run(after, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(visits(after, 2), (std::vector<uint64_t>{5, 10})) << "from the line after the cursor";

    // A break: the state slot is set to the pattern of -1 and the loop goes back to the walk.
    const std::string brk = "refer setcur\nk16 3\nbase 16\n8[*]\ncallextdw 16\n;\n;\nk32 4294967295\n";
    PCMODULE* keep = load(walk(0, brk));
    ASSERT_TRUE(keep);
    text_setcur(t, 7);
    EXPECT_EQ(run(keep, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(text_getcur(t), 3) << "without 0x20 the cursor stays where the body left it";
    PCMODULE* restore = load(walk(0x20, brk));
    ASSERT_TRUE(restore);
    text_setcur(t, 7);
    EXPECT_EQ(run(restore, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(text_getcur(t), 7) << "with 0x20 the saved cursor comes back";
    // With 0x20 and no view the line walk has no selection: the cursor's line, once.
    PCMODULE* sel = load(walk(0x20));
    ASSERT_TRUE(sel);
    text_setcur(t, 5);
    EXPECT_EQ(run(sel, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(visits(sel, 1), (std::vector<uint64_t>{5}));
    text_free(t);
    text_free(ab);
}

TEST_F(TextInstrTest, WalkOfNothingLeavesAtOnce) {
    PCMODULE* m = load(fn("k16 55\nk16 0\nk16 0\nk16 0\nk16 0\nwalk 0 E\nk16 1\nE:"));
    ASSERT_TRUE(m);
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_EQ(r, 55u) << "the four slots are gone";
}

TEST_F(TextInstrTest, ViewAndWindowProperties) {
    HTEXT t = text_newstr("x");
    HTEXT choice = text_new();
    tagDIZARO view{};
    view.text = t;
    view.stylechoice = choice;
    PCMODULE* m = load(fn("base 16\n8[*]\nk32 940484\nk32 940484\nviewget",
                          "func style 1\nentry 0 8\nbase 16\n8[*]\nk32 940484\nk32 998399856\nviewget\n;\nret 0\n"
                          "func none 1\nentry 0 8\nbase 16\n8[*]\nk32 940484\nk16 1\nviewget\n;\nret 0\n"
                          "func frame 1\nentry 0 8\nbase 16\n8[*]\nk32 899069\nk16 0\nwndcall\n;\nret 0\n"));
    ASSERT_TRUE(m);
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", uintptr_t(&view), &r), 2);
    EXPECT_EQ(r, uintptr_t(t));
    EXPECT_EQ(run(m, "style", uintptr_t(&view), &r), 2);
    EXPECT_EQ(r, uintptr_t(choice));
    EXPECT_EQ(run(m, "none", uintptr_t(&view), &r), 2);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(run(m, "main", 0, &r), 2);
    EXPECT_EQ(r, 0u) << "a null view";
    EXPECT_EQ(run(m, "frame", 0, &r), 2);
    EXPECT_EQ(r, 0u) << "no frame commands exist yet";
    text_free(choice);
    text_free(t);
}
