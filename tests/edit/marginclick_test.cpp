// Clicks with the line-number margin shown: the text starts after the margin for the painting,
// the caret and the hit test alike, so a click at the painted x of a character puts the caret
// before it, in horizontal and in vertical writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawprim.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "host/mouse.h"
#include "tests/edit/mousefixture.h"
#include "base/code.h"
#include "edit/viewop.h"
#include "text/textadd.h"
#include "view/font.h"

using namespace edittest;
using viewtest::sjis;

namespace {

class MarginClick : public DelegateMouseTest {
protected:
    // A window point for a client point: a vertical view's client coordinates are its flipped
    // view's own (x down the column).
    static pf::Point base(HVIEW v, POINT p, bool vertical) {
        pf::Rect f = v->hwnd->nsview->frame();
        double x = p.x + v->hwnd->insetl;
        double y = vertical ? p.y + v->hwnd->insett : f.h - (p.y + v->hwnd->insett);
        return v->hwnd->nsview->convertToWindow(pf::Point{x, y});
    }
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->hostflags |= VHF_OWNCMDS;
        return v;
    }
    void press(HVIEW v, POINT p, bool vertical) {
        ASSERT_TRUE(h().mouseDown(window(v), base(v, p, vertical), 1, 0));
        h().pump();
        ASSERT_TRUE(h().mouseUp(window(v), base(v, p, vertical), 0));
        h().pump();
    }
};

}  // namespace

TEST_F(MarginClick, AClickAtThePaintedXOfACharacterPutsTheCaretBeforeIt) {
    const std::string line = sjis("ab漢字かなXYZ、。");
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = doc(line + "\n" + sjis("二行目") + "\n");
        if (vertical) {
            v->vertical = 1;
            mac_set_window_option(v->hwnd, 1033580, 1);
            mac_update_client_area(v->hwnd, 0);
        }
        v->measurefont = font_select(v, "MS UI Gothic", 120, 0, FS_CURRENT);
        ASSERT_NE(v->measurefont, nullptr);
        v->linepitch = v->lineheight + 4;
        v->numbers = 1;
        v->numdigits = 3;
        v->vc.saved[1] = 1;  // a saved position on the first line: its number in inverse
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = v->caretdisp = 1;
        const int32_t margin = draw_number_width(v) / v->unitscale;
        ASSERT_GT(margin, 10);
        // Paint, and read where each character of the first line was drawn.
        pf::headless()->clearRecords();
        InvalidateRect(v->hwnd, nullptr);
        h().pump();
        std::vector<double> drawn;  // client x along the line, per character
        std::u16string want;
        {
            uint16_t w[64];
            int n = int(code_mbtow(line.data(), int64_t(line.size()), w, 64));
            want.assign(reinterpret_cast<char16_t*>(w), size_t(n));
        }
        draw_get_dc(v);
        for (const pf::DrawRecord& r : pf::headless()->drawCalls()) {
            if (r.kind != pf::DrawRecord::TextLine || r.view != v->hwnd->nsview) continue;
            if (drawn.size() >= want.size() || want.compare(drawn.size(), r.text.size(), r.text) != 0) continue;
            for (size_t i = 0; i < r.text.size(); i++) {
                double along = i ? draw_wtext_width(v, nullptr, reinterpret_cast<const uint16_t*>(r.text.data()), int(i), nullptr, 0) /
                                       double(v->unitscale)
                                 : 0;
                drawn.push_back(r.position.x - v->hwnd->insetl + along);
            }
        }
        draw_release_dc(v);
        ASSERT_EQ(drawn.size(), want.size()) << "every character of the line was painted";
        EXPECT_GE(drawn.front(), margin) << "the text starts after the margin";
        const int32_t y = view_line_y(v, 0) + v->linepitch / 2;
        int64_t off = 0;
        for (size_t i = 0; i < drawn.size(); i++) {
            SCOPED_TRACE(testing::Message() << "character " << i << " at " << drawn[i]);
            press(v, POINT{int32_t(drawn[i]) + 1, y}, vertical);
            EXPECT_EQ(text_getcur(v->text), off);
            off += text_chrlen(line.data() + off);
        }
    }
}
