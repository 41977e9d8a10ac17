// The template and style-sheet lists of the configuration folder: their list texts, the names
// NEW proposes and the copies it makes, the default sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/cfgfixture.h"
#include "cp932.h"
#include "markdown/css.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {
namespace fs = std::filesystem;

class MdLists : public TempConfigTest {
protected:
    void put(const std::string& name, const std::string& body) {
        fs::create_directories(cfg);
        std::ofstream(cfg / name, std::ios::binary) << body;
    }
    static std::string lines(HTEXT t) {
        std::string r;
        for (char c : text_string(t))
            if (c != '\r') r += c;
        return r;
    }
};

TEST_F(MdLists, ListsNamesAndCopies) {
    put("b.css", "markdown-edit {\n  css-caption: Blue sheet;\n}\np { color: blue; }\n");
    put("a.css", "p { color: red; }\n");
    put("memo9.md", "[zavu-title]: Memo 9\n# text\n");
    put("plain.md", "# no title\n");
    put("notes.txt", "not listed\n");
    tagDIZARO v{};
    snprintf(v.cssname, sizeof v.cssname, "b.css");
    HTEXT sheets = md_list_files(&v, 0);
    const std::string c = cfg.string();
    EXPECT_EQ(testcp932::to_utf8(lines(sheets)),
              "ダイアログで設定\t\t\nBlue sheet\t" + (cfg / "b.css").string() + "\tb.css\na.css\t" + (cfg / "a.css").string() +
                  "\ta.css\n");
    EXPECT_EQ(text_getcur(sheets), int64_t(testcp932::from_utf8("ダイアログで設定\t\t\r\n").size()));
    HTEXT templ = md_list_files(nullptr, 1);
    EXPECT_EQ(lines(templ), "Memo 9\t" + (cfg / "memo9.md").string() + "\tmemo9.md\nplain.md\t" + (cfg / "plain.md").string() +
                                "\tplain.md\n");

    // NEW after "Memo 9": the copy "memo10.md" takes the new title; a sheet's copy its caption.
    text_rewind(templ);
    ASSERT_EQ(md_list_new_file(nullptr, templ, 1, "Memo 10"), 1);
    EXPECT_EQ(slurp(cfg / "memo10.md"), "[zavu-title]: Memo 10\r\n# text\n");
    EXPECT_EQ(md_next_name("Memo 9"), "Memo 10");
    text_setcur(sheets, int64_t(text_string(sheets).find("a.css\t")));
    ASSERT_EQ(md_list_new_file(&v, sheets, 0, "Red copy"), 1);
    EXPECT_STREQ(v.cssname, "a2.css");
    EXPECT_EQ(slurp(cfg / "a2.css"), "markdown-edit {\r\ncss-caption: Red copy;\r\n}\r\np {\r\ncolor: red;\r\n}\r\n");
    text_free(sheets);
    text_free(templ);

    // The default sheet is copied in once and never over a file of the user's.
    css_install_default(0);
    ASSERT_TRUE(fs::exists(cfg / "1std.css"));
    put("1std.css", "mine\n");
    css_install_default(0);
    EXPECT_EQ(slurp(cfg / "1std.css"), "mine\n");
    view_css_free(&v, 1);
}

}  // namespace
