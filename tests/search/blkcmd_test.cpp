// Block commands in a headless view: folding and unfolding a brace block, folding false
// conditions against unifdef, moves, comment marks, the copy of the shown lines, and block focus.
#include "search/blkcmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "edit/sel.h"
#include "search/blkscan.h"
#include "view/ovw.h"
#include "tests/view/layoutfixture.h"

using namespace layouttest;

namespace {

constexpr uint16_t kC = 2 | BW_DQUOTE | BW_SQUOTE | BW_SLASH2 | BW_SLASHSTAR;

// '.' a shown row, 'x' a hidden one.
std::string shown(HVIEW v) {
    std::string s;
    for (int64_t n = 1; n <= view_line_total(v); n++) s += (view_line(v, n, 0)->flags & DLF_HIDDEN) ? 'x' : '.';
    return s;
}

}  // namespace

class BlkCmdTest : public LayoutTest {
protected:
    HVIEW code(const std::string& text, uint16_t word = kC) {
        HVIEW v = view(text);
        v->text->view = v;
        v->text->blockword = word;
        all(v);
        return v;
    }
    void TearDown() override {
        for (HVIEW v : views) {
            ovw_release(v);
            v->text->view = nullptr;
        }
        LayoutTest::TearDown();
    }
    // Puts the cursor at the start of text line n (1-based).
    static void at_line(HVIEW v, int n) {
        text_setcur(v->text, 0);
        for (int i = 1; i < n; i++) text_linedown(v->text);
    }
    static int caret_line(HVIEW v) {
        const int64_t cur = text_getcur(v->text);
        int n = 1;
        const std::string s(text_cstr(v->text), size_t(cur));
        for (char c : s) n += c == '\n';
        return n;
    }
};

TEST_F(BlkCmdTest, FoldHidesTheInsideAndTogglesBack) {
    HVIEW v = code("int f() {\n  a;\n  if (x) {\n    b;\n  }\n}\nint g;\n");
    const int32_t before = v->layout.shownrows;
    at_line(v, 1);
    EXPECT_EQ(ovw_block_command(v, BLK_CMD_TOGGLE), 1);
    EXPECT_EQ(shown(v), ".xxxx...");
    EXPECT_EQ(v->layout.shownrows, before - 4);
    EXPECT_TRUE(v->foldactive);
    // The inner block folds on its own; unfolding the outer one shows everything again.
    EXPECT_EQ(ovw_block_command(v, BLK_CMD_TOGGLE), 1);
    EXPECT_EQ(shown(v), "........");
    at_line(v, 3);
    ovw_block_command(v, BLK_CMD_FOLD);
    EXPECT_EQ(shown(v), "...x....");
    ovw_block_command(v, BLK_CMD_FOLD);  // folding twice keeps it folded
    EXPECT_EQ(shown(v), "...x....");
    ovw_block_command(v, BLK_CMD_UNFOLD);
    EXPECT_EQ(v->layout.shownrows, before);
    // A line that opens nothing moves to the start of its block instead.
    at_line(v, 4);
    ovw_block_command(v, BLK_CMD_TOGGLE);
    EXPECT_EQ(caret_line(v), 3);
    EXPECT_EQ(shown(v), "........");
}

TEST_F(BlkCmdTest, MovesBetweenStartsEndsAndMarks) {
    HVIEW v = code("void f() {\n  x;\n  while (y) {\n    z;\n  }\n  w;\n}\n");
    struct Case {
        int from;
        uint32_t cmd;
        int to, result;
    } cases[] = {
        {1, BLK_CMD_END, 7, 1},          {7, BLK_CMD_START, 1, 1},        {4, BLK_CMD_START, 3, 1},
        {2, BLK_CMD_NEXT_MARK, 3, 1},    {6, BLK_CMD_PREV_MARK, 5, 1},    {3, BLK_CMD_JUMP_FWD, 5, 1},
        {5, BLK_CMD_JUMP_BACK, 3, 1},    {4, BLK_CMD_OUTER, 3, 1},        {6, BLK_CMD_OUTER, 1, 1},
        {1, BLK_CMD_INNER, 3, 1},        {2, BLK_CMD_INNER, 2, 0},
    };
    for (const Case& c : cases) {
        at_line(v, c.from);
        EXPECT_EQ(ovw_block_command(v, c.cmd), c.result) << c.from << " " << std::hex << c.cmd;
        EXPECT_EQ(caret_line(v), c.to) << c.from << " " << std::hex << c.cmd;
    }
}

TEST_F(BlkCmdTest, CommentMarks) {
    HVIEW v = code("int a;\n");
    text_setcur(v->text, 4);
    ovw_block_command(v, BLK_CMD_COMMENT);
    EXPECT_EQ(std::string(text_cstr(v->text)), "int /**/a;\n");
    EXPECT_EQ(text_getcur(v->text), 6);
    // Kind 6 has an opening mark only: each selected line gets one, and the lines stay selected.
    HVIEW w = code("a\nb\nc\nd\n", 6);
    sel_set_range(w, 6, 0);
    ovw_block_command(w, BLK_CMD_COMMENT);
    EXPECT_EQ(std::string(text_cstr(w->text)), "'a\n'b\n'c\nd\n");
    EXPECT_EQ(sel_start(w), 0);
    EXPECT_EQ(sel_end(w), 9);
}

TEST_F(BlkCmdTest, CopyShownLinesLeavesTheFoldOut) {
    HVIEW v = code("f() {\n  x;\n  y;\n}\nz");
    at_line(v, 1);
    ovw_block_command(v, BLK_CMD_TOGGLE);
    ASSERT_EQ(shown(v), ".xx..");
    HTEXT got = blk_shown_text(v);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(text_cstr(got)), "f() {\n}\nz\r\n");
    text_free(got);
}

TEST_F(BlkCmdTest, FocusKeepsTheEnclosingKeywordLines) {
    HVIEW v = code(".head\nint a;\nvoid f() {\n  x = 1;\n  if (p) {\n    y = 2;\n    q();\n  }\n  z = 3;\n}\n.next\nw;\n");
    at_line(v, 7);
    ovw_block_command(v, BLK_CMD_FOCUS);
    ASSERT_TRUE(v->ovw);
    EXPECT_EQ(v->ovw->kind, OVW_BLOCKFOCUS);
    // The heading, the "if" line and the caret's line; the next section is hidden.
    EXPECT_EQ(shown(v), ".xxx.x.xxxxx.");
    at_line(v, 2);
    ovw_block_command(v, BLK_CMD_FOCUS);  // again: closed, every line back
    EXPECT_FALSE(v->ovw);
    EXPECT_EQ(shown(v).find('x'), std::string::npos);
}

TEST_F(BlkCmdTest, FalseConditionsFoldAsUnifdefDrops) {
    const std::string src =
        "#include <a.h>\n#if 0\nold();\nmore();\n#else\nnew();\n#endif\nint k;\n#ifdef Y\n#if 0\ngone();\n"
        "#endif\ny();\n#endif\n#if 1\nkept();\n#endif\nend();\n";
    const std::string path = ::testing::TempDir() + "blkcmd_if0.c";
    std::ofstream(path, std::ios::binary) << src;
    FILE* pipe = popen(("unifdef -k -b '" + path + "'").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
    std::istringstream a(src), b(out);
    std::string la, lb, want;
    while (std::getline(a, la)) {
        ASSERT_TRUE(std::getline(b, lb)) << out;
        const bool dropped = !la.empty() && lb.empty();
        want += dropped && la[0] != '#' ? 'x' : '.';
    }
    want += '.';  // the empty line after the final line break
    HVIEW v = code(src);
    blk_fold_if0_all(v);
    EXPECT_EQ(shown(v), want);
}
