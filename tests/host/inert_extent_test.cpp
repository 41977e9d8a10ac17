// The UTF-16 text extent: measured as the host measures internal-code text, with line ends as a
// text holds them.
#include <string>

#include "base/code.h"
#include "base/inert.h"
#include "host/textextw.h"
#include "tests/host/gdifixture.h"

using namespace gditest;

namespace {

const uint16_t* U(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.data()); }

class InertExtentTest : public GdiTest {};

TEST_F(InertExtentTest, MeasuresTheUnitsAsTheTextHoldsThem) {
    HWND w = makeView(0, 0, 300, 100);
    LOGFONT rq = request(u"YuGothic", 12);
    HFONT f = CreateFontIndirect(&rq);
    SelectObject(w, f);
    // A CR of known width, so that a line end measured without it shows.
    ASSERT_NE(f->bytewidths, nullptr);
    f->bytewidths['\r'] = 5000;
    const pf::Font& pfont = *f->font;
    auto width = [&](char16_t c) { return c == u'\r' ? 5000 : int32_t(pfont.measure(std::u16string(1, c)).w * 1000); };

    struct Case {
        std::u16string text;
        int count;
        std::u16string measured;  // what the width must be the sum of
    } cases[] = {
        {u"abc", 3, u"abc"},
        {u"abcd", 2, u"ab"},  // the count ends the string
        {u"\u65E5\u672C\u8A9E\u304B", 4, u"\u65E5\u672C\u8A9E\u304B"},
        {u"a\nb", 3, u"a\r\nb"},  // a lone LF counts as CR LF
        {u"a\r\nb", 4, u"a\r\nb"},
        {u"\n\n", 2, u"\r\n\r\n"},
        {u"xyz", 0, u""},
        {u"xyz", -1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        int64_t want = 0;
        for (char16_t ch : c.measured) want += width(ch);
        SIZE sz{-1, -1};
        ASSERT_EQ(GetTextExtentPoint32W(w, U(c.text), c.count, &sz), 1);
        EXPECT_EQ(sz.cx, want);
        EXPECT_EQ(sz.cy, mac_line_height(w));
    }
    f->bytewidths['\r'] = 0;

    SIZE sz{-1, -1};
    EXPECT_EQ(GetTextExtentPoint32W(w, nullptr, 3, &sz), 1);
    EXPECT_EQ(sz.cx, 0);
    EXPECT_EQ(sz.cy, mac_line_height(w));
    EXPECT_EQ(GetTextExtentPoint32W(w, U(u"a"), 1, nullptr), 0);
}

}  // namespace
