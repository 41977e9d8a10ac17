// The caret's paragraph of a view: found without analysing, analysed on the view's timer, and
// the first composition segment that the caret is brought to.
#include <gtest/gtest.h>

#include <cstdlib>

#include "edit/caret.h"
#include "ime/ime.h"
#include "tests/view/layoutfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/dizaro.h"

using namespace layouttest;

namespace {

class ImeViewTest : public LayoutTest {
protected:
    HVIEW analysed(const std::string& bytes) {
        HVIEW v = view(bytes);
        v->text->ltattr = 1;
        text_linetabinit(v->text);
        return v;
    }
    static uint8_t state(HTEXT t, int64_t n) { return text_linerec_attr(t, text_linerec(t, n, 1))->state & LINEANA_STATE; }
    static void caret_to(HVIEW v, int64_t pos) {
        text_setcur(v->text, pos);
        caret_sync(v);
    }
};

TEST_F(ImeViewTest, CaretParagraphIsAnalysedOnItsTimer) {
    HVIEW v = analysed("one\ntwo\nthree\n");
    HTEXT t = v->text;
    caret_to(v, 5);
    ASSERT_EQ(caret_offset(v), 5);
    LINEREC* r = ime_caret_para(v);
    ASSERT_EQ(r, text_linerec(t, 2, 0));
    EXPECT_EQ(state(t, 2), 0);  // found, not analysed
    ime_learn_caret_para(v);
    EXPECT_EQ(state(t, 1), 0);
    EXPECT_EQ(state(t, 2), 2);  // segmented and its words learned
    EXPECT_EQ(state(t, 3), 0);
    EXPECT_EQ(ime_goto_composed(v), 0);

    // A stored composition segment in paragraph 3: the caret goes to it.
    LINEANA* a = text_linerec_attr(t, text_linerec(t, 3, 1));
    text_linerec_freeattr(a);
    a->segs = static_cast<WORDSEG*>(calloc(3, sizeof(WORDSEG)));
    a->segs[0] = {0, 0, WS_PLAIN, 0, 1, 0, 0, 0, 0, 0};
    a->segs[1] = {1, WSF_WRITTEN, WS_COMPOSE, 0, 3, 0, 0, 0, 0, 0};
    a->nsegs = 2;
    a->state = 1;
    EXPECT_EQ(ime_first_composed(t, text_linerec(t, 3, 0)), &a->segs[1]);
    EXPECT_EQ(ime_composed_at(t, 8 + 2), &a->segs[1]);
    EXPECT_EQ(ime_composed_at(t, 8), nullptr);
    EXPECT_EQ(ime_goto_composed(v), 1);
    EXPECT_EQ(text_getcur(t), 8 + 1);
    EXPECT_EQ(caret_offset(v), 8 + 1);

    // Without the analysis option nothing is analysed.
    HVIEW off = view("abc\n");
    ime_learn_caret_para(off);
    EXPECT_EQ(ime_goto_composed(off), 0);
}

}  // namespace
