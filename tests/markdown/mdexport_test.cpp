// HTML export of styled text documents: lists, TAB tables, indents as quotes, paragraphs and
// empty lines in the standard division; the page keeps the document's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cp932.h"
#include "edit/editfixture.h"
#include "markdown/mdexport.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"

namespace {
namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;

class MdExport : public edittest::EditTest {
protected:
    fs::path dir;
    void SetUp() override {
        EditTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-mdexport-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        EditTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    HVIEW doc(const std::string& u8, bool named = true) {
        std::string crlf;
        for (char c : from_utf8(u8)) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HVIEW v = edit_view(crlf, 0, false);
        if (named) tobj_setstr(v->text, TP_NAME, (dir / "d.txt").string().c_str());
        return v;
    }
    static std::string body(HTEXT page) {
        std::string s;
        for (char c : to_utf8(text_string(page)))
            if (c != '\r') s += c;
        const std::string open = "<a name=\"toc-top\"></a>\n";
        size_t a = s.find(open), b = s.rfind("</div>\n</body>");
        return a == std::string::npos || b == std::string::npos ? s : s.substr(a + open.size(), b - a - open.size());
    }
};

TEST_F(MdExport, ListsTablesQuotesAndParagraphs) {
    HVIEW v = doc("本文です\n\n1. 一\n2. 二\n・点\na\tb\tc\n\t\t引用\n終わり\n");
    HTEXT page = md_export_html(v);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(fs::exists(dir / "d.txt.html"));
    EXPECT_EQ(body(page),
              "<div class=\"std\">\n<p>本文です</p>\n<p><br></p>\n</div>\n<ol>\n<li>一\n<li>二\n</ol>\n<ul>\n<li>点\n"
              "</ul>\n<table>\n<td>a<td>b<td>c<tr>\n</table>\n<blockquote>\n<blockquote>\n<div class=\"std\">\n"
              "<p>引用</p>\n</div>\n</blockquote>\n</blockquote>\n<div class=\"std\">\n<p>終わり</p>\n");
    text_free(page);
}

TEST_F(MdExport, AnUnnamedDocumentIsNotExported) {
    HVIEW v = doc("x\n", false);
    EXPECT_EQ(md_export_html(v), nullptr);
}

}  // namespace
