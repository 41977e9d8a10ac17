// Links and images without a title through md_to_html: the title attribute only when one was
// written, in both dialects.
#include <gtest/gtest.h>

#include <string>

#include "cp932.h"
#include "edit/editfixture.h"
#include "markdown/mdhtml.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

class MdHtmlLink : public edittest::EditTest {
protected:
    std::string page(const std::string& md, int dialect) {
        HVIEW v = edit_view(md, 0, false);
        v->text->dockind = 14;
        v->text->mddialect = uint32_t(dialect);
        v->text->notypeauto = 1;
        tobj_setstr(v->text, TP_NAME, (::testing::TempDir() + "mdhtmllink-" + std::to_string(getpid()) + ".md").c_str());
        text_linetabinit(v->text);
        HTEXT p = md_to_html(v, 0, nullptr);
        std::string s = p ? text_string(p) : "";
        text_free(p);
        return s;
    }
};

}  // namespace

TEST_F(MdHtmlLink, TitlesOnlyWhereWritten) {
    for (int dialect : {1, 2}) {
        SCOPED_TRACE(dialect);
        const std::string s = page("[a](b) ![x](i.png) [t](u \"T\")\r\n", dialect);
        EXPECT_NE(s.find("<a href=\"b\">a</a>"), std::string::npos) << s;
        EXPECT_NE(s.find("<img src=\"i.png\" alt=\"x\">"), std::string::npos) << s;
        EXPECT_NE(s.find("<a href=\"u\" title=\"T\">t</a>"), std::string::npos) << s;
    }
}
