// Display lines written out as displayed text, the x where a line ends, marking lines for
// column alignment and the top-band repaint request, on views in windows of the headless host.
#include <string>

#include "edit/sel.h"
#include "host/timer.h"
#include "tests/view/viewwndfixture.h"
#include "text/textadd.h"
#include "view/align.h"
#include "view/linetext.h"
#include "view/viewtimer.h"

using namespace viewwndtest;

namespace {

class LineText : public ViewWndTest {
protected:
    static std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }
    static std::string as_text(HVIEW v, int64_t n, int flags) {
        HTEXT out = text_new();
        draw_line_as_text(v, n, nullptr, out, flags);
        std::string s = bytes(out);
        text_free(out);
        return s;
    }
    static bool armed(HWND w, int32_t id) {
        for (TIMERNODE* t = mac_timer_list; t; t = t->next)
            if (t->window == w && t->id == id) return true;
        return false;
    }
};

const std::string kPlus = "\x20\x83\x76\x83\x89\x83\x58";          // " プラス"
const std::string kMinus = "\x20\x83\x7D\x83\x43\x83\x69\x83\x58";  // " マイナス"

TEST_F(LineText, FlagsShapeTheCapturedLine) {
    HTEXT t = doc("ab\tc\tdd\nnext\n");
    HVIEW v = make(t);
    all_rows(v);
    struct Case {
        int flags;
        std::string want;
    } cases[] = {
        {DLT_PLAIN, "ab\tc\tdd"},
        {DLT_PLAIN | DLT_BREAK, "ab\tc\tdd\r\n"},
        {DLT_SINGLE, "ab c dd"},
        {DLT_SINGLE | DLT_BREAK, "ab c dd\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(as_text(v, 1, c.flags), c.want);
    }
    // Without plain bits the cells are padded with spaces to the next cell's x.
    std::string padded = as_text(v, 1, 0);
    EXPECT_EQ(padded.find('\t'), std::string::npos) << padded;
    ASSERT_GT(padded.size(), std::string("ab c dd").size());
    EXPECT_EQ(padded.substr(0, 3), "ab ");
    EXPECT_EQ(padded.substr(padded.size() - 2), "dd");
    // The capture leaves nothing behind: the view draws again.
    EXPECT_EQ(v->rd.capture, nullptr);
    EXPECT_EQ(v->capplain + v->capbreak + v->capraw, 0u);
    // A line that does not exist writes nothing.
    HTEXT out = text_new();
    EXPECT_EQ(draw_line_as_text(v, 99, nullptr, out, DLT_PLAIN), 0);
    EXPECT_EQ(text_len(out), 0);
    text_free(out);
    text_free(t);
}

TEST_F(LineText, SingleSpacesAreNotWrittenAfterASpace) {
    HTEXT t = doc("a \tb\n");
    HVIEW v = make(t);
    EXPECT_EQ(as_text(v, 1, DLT_SINGLE), "a b");
    text_free(t);
}

TEST_F(LineText, TheSignWordFollowsTheFoldMark) {
    HTEXT t = doc("head\nbody\n");
    HVIEW v = make(t);
    all_rows(v);
    DISPLINE* r = view_line(v, 1, 0);
    ASSERT_TRUE(r);
    struct Case {
        uint32_t folded;
        int flags;
        std::string tail;
    } cases[] = {
        {DLF_FOLDED, DLT_PLAIN | DLT_SIGN, kPlus},
        {DLF_FOLDED, DLT_PLAIN, ""},
        {0, DLT_PLAIN | DLT_SIGN, ""},  // no mark, nothing appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        r->flags = (r->flags & ~DLF_FOLDED) | c.folded;
        EXPECT_EQ(as_text(v, 1, c.flags), "head" + c.tail);
    }
    // An open heading with a child below it shows minus; a heading without children nothing.
    r->flags &= ~DLF_FOLDED;
    r->level = 1;
    view_line(v, 2, 0)->level = 2;
    EXPECT_EQ(as_text(v, 1, DLT_PLAIN | DLT_SIGN), "head" + kMinus);
    view_line(v, 2, 0)->level = 1;
    EXPECT_EQ(as_text(v, 1, DLT_PLAIN | DLT_SIGN), "head");
    text_free(t);
}

TEST_F(LineText, DisplayedTextTakesTheSelectedLines) {
    HTEXT t = doc("one\ntwo\nthree\nfour\n");
    HVIEW v = make(t);
    all_rows(v);
    // Without a selection: every display line, each with the text's line break; the empty
    // row after the last break adds no line.
    const std::string whole = "one\r\ntwo\r\nthree\r\nfour\r\n";
    HTEXT all = view_displayed_text(t);
    EXPECT_EQ(bytes(all), whole);
    text_free(all);
    struct Case {
        int64_t anchor, caret;
        std::string want;
    } cases[] = {
        {0, 8, "one\r\ntwo\r\n"},     // ends at the start of "three": that line is left out
        {5, 10, "two\r\n"},            // over one line break: the end's line is left out
        {15, 5, "two\r\nthree\r\n"},  // reversed
        {1, 3, whole},                 // within the caret's line: no partial selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        sel_set_range(v, c.caret, c.anchor);
        HTEXT got = view_displayed_text(t);
        EXPECT_EQ(bytes(got), c.want);
        text_free(got);
    }
    sel_clear(v);
    // A text that keeps LF gets LF.
    HTEXT lf = doc("x\ny\n");
    lf->lfmode = 1;
    HVIEW w = make(lf);
    all_rows(w);
    HTEXT got = view_displayed_text(lf);
    EXPECT_EQ(bytes(got), "x\ny\n");
    text_free(got);
    // A text without a view has no displayed text.
    HTEXT bare = text_newstr("z");
    EXPECT_EQ(view_displayed_text(bare), nullptr);
    EXPECT_EQ(view_displayed_text(nullptr), nullptr);
    text_free(bare);
    text_free(lf);
    text_free(t);
}

TEST_F(LineText, LineWidthGrowsWithTheLineAndIsZeroBeyondTheText) {
    HTEXT t = doc("a\nabcdef\n");
    HVIEW v = make(t);
    all_rows(v);
    int64_t one = draw_line_width(v, 1), six = draw_line_width(v, 2);
    EXPECT_GT(one, 0);
    EXPECT_GT(six, one);
    EXPECT_EQ(draw_line_width(v, 3), 0);  // the empty row after the last break
    EXPECT_EQ(draw_line_width(v, 50), 0);
    EXPECT_EQ(draw_line_width(v, 0), 0);
    EXPECT_EQ(draw_line_width(nullptr, 1), 0);
    text_free(t);
}

TEST_F(LineText, MarkingALargeDocumentDoesNothing) {
    HTEXT t = doc("a\tb\nc\td\n");
    HVIEW v = make(t);
    v->alignmode = 1;
    view_layout_reset(v);
    all_rows(v);
    KillTimer(v->hwnd, VT_ALIGN);
    v->largedoc = 1;
    view_mark_align(v, 1, 2);
    for (int64_t n = 1; n <= 2; n++) EXPECT_EQ((view_line(v, n, 0)->flags & DLF_CELLS) >> DLF_CELLS_SHIFT, 0u);
    EXPECT_FALSE(armed(v->hwnd, VT_ALIGN));
    v->largedoc = 0;
    view_mark_align(v, 1, 2);
    EXPECT_TRUE(armed(v->hwnd, VT_ALIGN));
    text_free(t);
}

TEST_F(LineText, RepaintTopLeavesTheViewAsItWas) {
    HTEXT t = doc("a\nb\n");
    HVIEW v = make(t);
    all_rows(v);
    int32_t top = v->toprow, caret = v->caretdisp;
    draw_repaint_top(v);
    EXPECT_EQ(v->rd.suppress, 0u);
    EXPECT_EQ(v->toprow, top);
    EXPECT_EQ(v->caretdisp, caret);
    // A suppress bit that was set stays set.
    v->rd.suppress = 1;
    draw_repaint_top(v);
    EXPECT_EQ(v->rd.suppress, 1u);
    v->rd.suppress = 0;
    draw_repaint_top(nullptr);
    text_free(t);
}

}  // namespace
