// The named-colour table: its 143 rows in order, the one conversion to 0x00BBGGRR, lookup by the
// identifier run ignoring ASCII case, the index of a colour and the colour list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "settings/colorname.h"
#include "text/text.h"

namespace {

// The names in table order; "*" marks a name written with " (std)".
const char* kNames =
    "none* transparent* grey* gainsboro lightgrey silver* darkgray dimgray black* white* "
    "whitesmoke snow ghostwhite mintcream azure ivory floralwhite aliceblue lavenderblush "
    "seashell honeydew lightyellow lightcyan aqua* teal* darkcyan cadetblue lightseagreen "
    "mediumaquamarine mediumturquoise darkturquoise turquoise honeydewtad aquamarine cyan blue* "
    "midnightblue navy* darkblue darkslateblue indigo steelblue mediumblue royalblue dodgerblue "
    "cornflowerblue deepskyblue skyblue lightskyblue lightblue powderblue paleturquoise "
    "lightsteelblue lightslategray slategray green* darkslategray darkgreen forestgreen "
    "seagreen mediumseagreen limegreen lime* chartreuse lawngreen greenyellow darkolivegreen "
    "olivedrab olive* yellowgreen darkseagreen lightgreen palegreen springgreen "
    "mediumspringgreen purple* darkmagenta darkviolet blueviolet darkorchid mediumorchid "
    "mediumslateblue slateblue mediumpurple orchid magenta fuchsia* violet plum thistle "
    "lavender red* crimson mediumvioletred palevioletred orangered tomato darkorange orange "
    "coral salmon lightcoral lightsalmon deeppink hotpink lightpink pink mistyrose maroon* "
    "darkred saddlebrown sienna brown firebrick indianred chocolate darksalmon peachpuff bisque "
    "blanchedalmond rosybrown darkgoldenrod peru sandybrown tan burlywood navajowhite moccasin "
    "wheat papayawhip antiquewhite oldlace linen yellow* goldenrod gold darkkhaki khaki "
    "palegoldenrod lemonchiffon beige lightgoldenrodyellow cornsilk";

uint32_t lookup(const std::string& name) {
    uint32_t c = 0xDEADBEEF;
    return html_color_name(name.data(), int64_t(name.size()), &c) ? c : 0xDEADBEEF;
}

}  // namespace

TEST(ColorNameTest, TheRowsStandInTheirOrder) {
    std::istringstream in(kNames);
    std::string w;
    int i = 0;
    for (; in >> w; i++) {
        const HTMLCOLOR* r = html_color_row(i);
        ASSERT_NE(r, nullptr) << w;
        std::string want = w.back() == '*' ? w.substr(0, w.size() - 1) + " (std)" : w;
        EXPECT_EQ(std::string(r->name), want) << "row " << i + 1;
    }
    EXPECT_EQ(i, HTML_COLOR_COUNT);
    EXPECT_EQ(html_color_row(HTML_COLOR_COUNT), nullptr);
}

TEST(ColorNameTest, LookupConvertsOnceAndMatchesTheIdentifierRun) {
    html_color_table_init();
    html_color_table_init();  // a second call converts nothing
    // Values 0xRRGGBB of the table swapped by python3 into 0x00BBGGRR.
    struct Case {
        const char* name;
        uint32_t want;
    } cases[] = {
        {"gainsboro", 0xdcdcdc}, {"honeydewtad", 0xaade1e}, {"DarkOrange", 0x008cff}, {"cornsilk", 0xdcf8ff},
        {"midnightblue", 0x701919}, {"none", 0xff000000}, {"transparent", 0xffffffff}, {"GREY", 0x808080},
        {"lightgre", 0xDEADBEEF}, {"grey (std)", 0xDEADBEEF}, {"", 0xDEADBEEF}, {"reds", 0xDEADBEEF},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.name), c.want) << c.name;
    EXPECT_EQ(html_color_name("red;", 3, nullptr), 1);
}

TEST(ColorNameTest, TheIndexIsTheFirstRowWithTheColour) {
    EXPECT_EQ(html_color_index(0xFFFFFF), 10);
    EXPECT_EQ(html_color_index(0x000000), 9);
    EXPECT_EQ(html_color_index(lookup("fuchsia")), 86);  // magenta's row
    EXPECT_EQ(html_color_index(lookup("cyan")), 24);     // aqua's row
    EXPECT_EQ(html_color_index(lookup("cornsilk")), 143);
    EXPECT_EQ(html_color_index(0x123456), 0);
}

TEST(ColorNameTest, TheListHasOneTaggedLinePerRow) {
    HTEXT t = html_color_list();
    ASSERT_NE(t, nullptr);
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    size_t lines = 0;
    for (size_t p = 0; (p = s.find('\n', p)) != std::string::npos; p++) lines++;
    EXPECT_EQ(lines, size_t(HTML_COLOR_COUNT));
    // White is 0xFFFFFF, "9ZLDR" in base 36.
    std::string white = std::string(" \x1F" "c\x1D=9zldr\x1E\x81\xA1\x1F/c\x1E white (std)");
    EXPECT_NE(s.find(white), std::string::npos) << s.substr(0, 200);
}
