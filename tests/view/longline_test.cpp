// Lines longer than 64 KB: the gap splits them while an edit is near, and the views' rows follow
// both the split and its closing up, as a fresh layout of the text would give them.
#include "tests/view/viewwndfixture.h"

#include "view/viewnotify.h"

using namespace viewwndtest;

namespace {

class LongLine : public ViewWndTest {
protected:
    // One line of about n bytes: words of eight letters, a space after each.
    static std::string long_line(size_t n) {
        std::string s;
        while (s.size() < n) s += "abcdefgh ";
        return s + "\n";
    }
};

// The first row where the view's table and a fresh layout part, or -1 when they agree.
testing::AssertionResult same_rows(HVIEW v) {
    std::vector<Row> have = all_rows(v), want = fresh_rows(v);
    for (size_t i = 0; i < std::max(have.size(), want.size()); i++) {
        if (i < have.size() && i < want.size() && have[i] == want[i]) continue;
        testing::Message m;
        m << "row " << i + 1 << ": ";
        if (i < have.size()) m << have[i];
        m << " where a fresh layout has ";
        if (i < want.size()) m << want[i];
        return testing::AssertionFailure() << m;
    }
    return testing::AssertionSuccess();
}

}  // namespace

TEST_F(LongLine, RowsFollowTheSplitAndItsClosingUp) {
    HTEXT t = doc("head\n" + long_line(100000) + "tail\n");
    HVIEW v = wrapped(t, 35);
    ASSERT_TRUE(same_rows(v));
    const int64_t at = 90000;  // deep in the long line: the gap splits it
    ASSERT_EQ(text_movegap(t, text_physpos(t, at)), 1);
    ASSERT_GT(t->gapstart, 5u + 65535u) << "the line was split, not moved to its start";
    ASSERT_NE(t->buf[t->gapstart - 1], '\n');
    EXPECT_TRUE(same_rows(v)) << "split";
    // Every way the gap leaves the split: to the end, as a save does, and to another line.
    text_cstr(t);
    EXPECT_TRUE(same_rows(v)) << "closed up at the end";
    text_movegap(t, text_physpos(t, at));
    text_movegap(t, text_physpos(t, 2));
    EXPECT_TRUE(same_rows(v)) << "closed up before the line";
    // Typing after the split closed keeps the rows of a fresh layout.
    text_movegap(t, text_physpos(t, at));
    text_cstr(t);
    text_setcur(t, at);
    text_insert(t, "x", TI_BYTES | 1);
    EXPECT_TRUE(same_rows(v)) << "typed";
    text_free(t);
}
