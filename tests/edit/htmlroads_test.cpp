// An HTML page in an editor without the HTML layer: with its roads unset, the editor's own
// answers stand, so TAB is the editor's key and no snippet expands.
#include <gtest/gtest.h>

#include "edit/editfixture.h"
#include "edit/keydown.h"
#include "edit/vcmdexec.h"
#include "host/winmsg.h"
#include "markup/htmlroads.h"

namespace {

class HtmlRoadsTest : public edittest::EditTest {
protected:
    HTMLROADS kept{};
    void SetUp() override {
        EditTest::SetUp();
        kept = html_roads;
    }
    void TearDown() override {
        html_roads = kept;
        EditTest::TearDown();
    }
};

TEST_F(HtmlRoadsTest, TheKeysOfAnHtmlPageAreTheEditorsWithoutTheLayer) {
    const std::string page = "<p><a href=\"u1\">one</a> <input name=q value=\"\"></p>\r\n";
    for (bool layer : {true, false}) {
        html_roads = layer ? kept : HTMLROADS{};
        // TAB steps to a page's next link in its HTML view, or goes on to the view's key map.
        HVIEW v = edit_view(page);
        v->htmlrender = 1;
        go(v, 0);
        vcmd_keydown(v, WM_KEYDOWN, 9, 0);
        EXPECT_EQ(text_getcur(v->text), layer ? int64_t(page.find("one")) : 0) << layer;
        // An abbreviation in an HTML text: TAB expands it, or inserts itself.
        HVIEW s = edit_view("ul>li", 0, false);
        s->text->dockind = 1;
        s->text->lfmode = 0;
        go(s, 5);
        vcmd_exec(s, VCMD_TAB);
        if (layer) {
            EXPECT_NE(text_of(s->text).find("<li>"), std::string::npos) << text_of(s->text);
        } else {
            EXPECT_EQ(text_of(s->text), "ul>li\t");
        }
    }
}

}  // namespace
