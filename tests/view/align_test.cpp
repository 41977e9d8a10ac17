// Column alignment on a grid font: blocks, their widths, the forced and
// visible entries, and the catch-up on timer 104 fired by the headless clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/AppDelegate.h"
#include "host/msg.h"
#include "host/timer.h"
#include "tests/view/layoutfixture.h"
#include "tests/view/viewfixture.h"
#include "view/align.h"
#include "view/displine.h"

using namespace viewtest;

namespace {

class AlignTest : public ViewTest {
protected:
    AppDelegate delegate;  // the queue's wake-ups drain it
    layouttest::GridFont grid;

    void SetUp() override {
        ViewTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
        // The view window procedure's routing of its alignment timer.
        wndtest::log().hook = [](HWND w, uint32_t msg, uint64_t wp, int64_t) {
            if (msg == WM_TIMER && wp == VIEW_TIMER_ALIGN && w->view) view_align_tick(w->view);
        };
    }
    void TearDown() override {
        wndtest::log().hook = nullptr;
        for (HVIEW v : views) {
            layout_drop_lines(v, 1);
            text_free(v->text);
            v->text = nullptr;
        }
        pf::App::shared().setDelegate(nullptr);
        ViewTest::TearDown();
        mac_msg_reset();
    }
    // A document view of the bytes with column alignment by TABs, in a window 10 rows high.
    HVIEW table(const std::string& bytes, bool window = false) {
        HVIEW v = view(window);
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = layouttest::kPitch;
        v->alignmode = 1;
        v->text = text_newbigdoc();
        if (!bytes.empty()) text_insert(v->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        view_layout_reset(v);
        return v;
    }
    static std::vector<int32_t> natural(HVIEW v, int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || !r->cellw) return {};
        return std::vector<int32_t>(r->cellw + 1, r->cellw + 1 + r->cellw[0]);
    }
    static std::vector<int32_t> applied(HVIEW v, int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || !(r->flags & DLF_CELLS) || !r->extra) return {};
        auto* e = reinterpret_cast<const int32_t*>(uintptr_t(r->extra));
        return std::vector<int32_t>(e + 1, e + 1 + e[0]);
    }
    static uint32_t state(HVIEW v, int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        return r ? (r->flags & DLF_CELLS) >> DLF_CELLS_SHIFT : 99;
    }
    static int waiting(HVIEW v) {
        int n = 0;
        for (int64_t k = 1; k <= view_line_total(v); k++) n += state(v, k) == 2;
        return n;
    }
    int redraws(HVIEW v) {
        h().pump();
        int n = 0;
        for (const auto& c : h().calls()) n += c.name == "setNeedsDisplayInRect" && c.view == v->hwnd->nsview;
        return n;
    }
    static int fired(HWND w) {
        int n = 0;
        for (const auto& r : wndtest::log().all) n += r.w == w && r.msg == WM_TIMER && r.wp == uint64_t(VIEW_TIMER_ALIGN);
        return n;
    }
};

}  // namespace

// Each group of rows shares the column maxima of its rows' natural widths, cut to each row's
// cell count; rows in no group carry no applied widths.
TEST_F(AlignTest, BlocksShareTheWidestCellOfEachColumn) {
    struct Case {
        const char* name;
        std::string text;
        bool single;
        std::vector<std::vector<int64_t>> groups;
    } cases[] = {
        {"the widest first cell wins", "a\tbbbb\ncccc\td\n", false, {{1, 2}}},
        {"a plain line splits the table", "a\tbbbb\nplain\ncccc\td\n", false, {{1}, {3}}},
        {"another indent splits it", "a\tbbbb\n\tcccc\td\n", false, {{1}, {2}}},
        {"one block for the whole view", "a\tbbbb\nplain\ncccc\td\n", true, {{1, 3}}},
        {"rows of fewer cells take the first widths", "a\tb\tc\ndd\te\n", false, {{1, 2}}},
        {"a row over 65,535 bytes keeps no cells", "x\t" + std::string(70000, 'y') + "\na\tb\nccc\td\n", false,
         {{2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = table(c.text);
        v->singleblock = c.single;
        view_align_columns(v);
        std::vector<bool> grouped(size_t(view_line_total(v)) + 1, false);
        for (const auto& g : c.groups) {
            std::vector<int32_t> widths;
            for (int64_t n : g) {
                auto w = natural(v, n);
                ASSERT_GE(w.size(), 2u) << "row " << n;
                if (w.size() > widths.size()) widths.resize(w.size(), 0);
                for (size_t i = 0; i < w.size(); i++) widths[i] = std::max(widths[i], w[i]);
            }
            for (int64_t n : g) {
                grouped[size_t(n)] = true;
                auto want = widths;
                want.resize(natural(v, n).size());
                EXPECT_EQ(applied(v, n), want) << "row " << n;
                EXPECT_EQ(state(v, n), 1u) << "row " << n;
            }
        }
        for (int64_t n = 1; n <= view_line_total(v); n++)
            if (!grouped[size_t(n)]) EXPECT_TRUE(applied(v, n).empty()) << "row " << n;
    }
    // Both rows take the first width of "cccc".
    HVIEW v = table("a\tbbbb\ncccc\td\n");
    view_align_columns(v);
    EXPECT_LT(natural(v, 1)[0], natural(v, 2)[0]);
    EXPECT_EQ(applied(v, 1)[0], natural(v, 2)[0]);
    EXPECT_EQ(applied(v, 2)[0], natural(v, 2)[0]);
    EXPECT_EQ(applied(v, 1)[1], natural(v, 1)[1]);
}

TEST_F(AlignTest, AnAlignedBlockIsLaidOutAgainOnlyWhenForced) {
    HVIEW v = table("a\tbbbb\ncccc\td\n");
    view_align_columns(v);
    ALIGNBLOCK ab{};
    EXPECT_EQ(view_align_block(v, 1, 0, &ab), 1);  // its own result
    EXPECT_EQ(ab.flags, 0u);
    EXPECT_EQ(view_align_block(v, 1, VAB_FORCE, &ab), 2);  // the same widths: nothing relaid
    EXPECT_EQ(ab.flags, 0u);
    EXPECT_EQ(ab.first, 1);
    // A wider natural cell shows only to a forced alignment.
    DISPLINE* r = view_line(v, 2, 0);
    r->cellw[1] += 5000;
    int32_t wide = r->cellw[1];
    EXPECT_EQ(view_align_block(v, 2, 0, &ab), 2);
    EXPECT_EQ(ab.flags, 0u);
    EXPECT_NE(applied(v, 1)[0], wide);
    EXPECT_EQ(view_align_block(v, 2, VAB_FORCE, &ab), 2);
    EXPECT_EQ(ab.flags, ALB_MOVED);
    EXPECT_EQ(ab.first, 1);
    EXPECT_EQ(applied(v, 1)[0], wide);
    EXPECT_EQ(applied(v, 2)[0], wide);
    EXPECT_EQ(view_align_block(v, 9, 0, &ab), 0);  // no such row
}

TEST_F(AlignTest, EditingACellRealignsItsBlockOnTheTimerWithOneRedraw) {
    HVIEW v = table("a\tbbbb\ncccc\td\nplain\n", true);
    view_align_columns(v);
    ASSERT_EQ(applied(v, 1), applied(v, 2));
    // The edit and its relayout: two bytes more in the second row's first cell.
    text_setcur(v->text, 7);
    text_insert(v->text, "cc", TI_BYTES | 2);
    layout_replace_lines(v, 7, 0, 2);
    caret_sync(v);  // the caret follows the edit
    view_mark_align(v, 2, 2);
    EXPECT_EQ(state(v, 1), 2u);  // the row above belongs to the block
    EXPECT_EQ(state(v, 2), 2u);
    EXPECT_EQ(state(v, 3), 0u);  // no cells
    h().pump();  // the full alignment's own redraw
    h().clearRecords();
    h().advance(90);
    EXPECT_EQ(fired(v->hwnd), 0);
    EXPECT_EQ(waiting(v), 2);
    h().advance(10);
    EXPECT_EQ(fired(v->hwnd), 1);
    EXPECT_EQ(waiting(v), 0);
    EXPECT_EQ(applied(v, 1)[0], natural(v, 2)[0]);
    EXPECT_EQ(applied(v, 2), applied(v, 1));
    EXPECT_EQ(redraws(v), 1);
    h().advance(300);
    EXPECT_EQ(fired(v->hwnd), 1);  // nothing waits: the timer stays off
}

TEST_F(AlignTest, TheCatchUpTakesFiveBlocksATick) {
    std::string text;
    for (int i = 0; i < 7; i++) text += "a\tb\nc" + std::string(size_t(i), 'c') + "\td\nplain\n";
    HVIEW v = table(text, true);
    layout_extend(v, 0);
    view_mark_align(v, 1, view_line_total(v));
    EXPECT_EQ(waiting(v), 14);
    h().clearRecords();
    h().advance(100);
    EXPECT_EQ(waiting(v), 4);
    h().advance(100);
    EXPECT_EQ(waiting(v), 0);
    h().advance(300);
    EXPECT_EQ(fired(v->hwnd), 2);
    EXPECT_EQ(redraws(v), 2);
    for (int64_t n = 1; n <= view_line_total(v); n += 3) EXPECT_EQ(applied(v, n), applied(v, n + 1));
}

TEST_F(AlignTest, TheVisibleAreaDoesNotWaitForTheRest) {
    std::string text;
    for (int i = 0; i < 2000; i++) text += "k" + std::to_string(i) + "\tvalue\n";
    HVIEW v = table(text, true);
    view_align_visible(v);
    EXPECT_LT(view_line_total(v), 2000);
    for (int64_t n = 1; n <= view_page_lines(v); n++) EXPECT_EQ(state(v, n), 1u) << n;
    EXPECT_EQ(v->layout.alignrow, 1);  // the block to continue from
    // A large document marks nothing.
    v->largedoc = 1;
    view_mark_align(v, 1, 5);
    EXPECT_EQ(waiting(v), 0);
    v->largedoc = 0;
}
