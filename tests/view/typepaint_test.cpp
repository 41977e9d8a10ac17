// Typing deep in a long wrapped line, with the view scrolled to the line's end: after each key
// the view's surface is what a full repaint of the same view paints, so no row the edit laid out
// again is left as it was.
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/caretmove.h"
#include "platform/headless.h"
#include "tests/view/viewwndfixture.h"

using namespace viewwndtest;

namespace {

class TypePaint : public ShownViewWndTest {
protected:
    static std::vector<uint32_t> surface(HVIEW v, int w, int h) {
        std::vector<uint32_t> px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px.push_back(pf::headless()->pixel(*v->hwnd->nsview, x, y));
        return px;
    }
};

TEST_F(TypePaint, AKeyAtTheEndOfALongLinePaintsAsAFullRepaint) {
    std::string s;
    while (s.size() < 20000) s += "alpha beta gamma delta ";
    HTEXT t = doc(s);
    HVIEW v = wrapped(t, 40);
    ASSERT_TRUE(v);
    all_rows(v);
    ASSERT_GT(view_line_total(v), 100);
    pf::headless()->pump();
    for (const char* typed : {"x", "yz", " w"}) {
        SCOPED_TRACE(typed);
        text_setcur(t, text_len(t));
        caret_sync(v);
        pf::headless()->pump();
        text_insert(t, typed, TI_BYTES | uint32_t(std::string(typed).size()));
        caret_sync(v);
        pf::headless()->pump();
        const std::vector<uint32_t> after = surface(v, 400, 300);
        InvalidateRect(v->hwnd, nullptr);
        pf::headless()->pump();
        EXPECT_TRUE(after == surface(v, 400, 300)) << "the view shows rows of before the key";
    }
    text_free(t);
}

}  // namespace
