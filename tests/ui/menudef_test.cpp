// Built-in menu definitions: sections cut out of the three menu resources.
#include <gtest/gtest.h>

#include <string>

#include "base/id.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/menudef.h"

namespace {

class MenuDefTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        pf::headless()->setResources(std::string(VV_SOURCE_DIR) + "/resources");
    }
};

// Every non-empty line of the body is a command line (a name, a TAB and a caption), a separator,
// a group title or its END line, or (in key sections) a key binding.
void expect_menu_lines(const std::string& body, const char* where) {
    size_t pos = 0;
    while (pos < body.size()) {
        size_t eol = body.find('\n', pos);
        std::string line = body.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? body.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '-' || line[0] == '.') continue;
        EXPECT_NE(line.find('\t'), std::string::npos) << where << ": " << line;
    }
}

TEST_F(MenuDefTest, EveryListedSectionExistsAndIsNotEmpty) {
    const struct {
        int set;
        const char* names;
        bool keys;
    } sets[] = {
        {0, "CM CMPS CMPV HELP CMFLS CMFPV CMSEL CMTIP CMURL FILER FINDU FOPEN INDEX MDTAG OLKEY VIEWU CMFDIR CMFPVS "
            "CMSTAT CMYXIM JTXTAG MAILER OLVIEW OUTLIN PRINTV RPLACE SEARCH SELDIR TITBAR", false},
        {4061020, "MENU TOOL KEY", false},
        {12137, "MENU KEY SLIST YXIME SEARCH", false},
    };
    int count = 0;
    for (const auto& s : sets) {
        std::string names = s.names;
        for (size_t p = 0; p < names.size();) {
            size_t e = names.find(' ', p);
            std::string name = names.substr(p, e == std::string::npos ? std::string::npos : e - p);
            p = e == std::string::npos ? names.size() : e + 1;
            SCOPED_TRACE(std::to_string(s.set) + ":" + name);
            HTEXT t = menu_get_def(s.set, id_pack(name.c_str()));
            ASSERT_NE(t, nullptr);
            EXPECT_GT(text_len(t), 0);
            EXPECT_TRUE(t->plain);  // marked as a menu text
            ASSERT_NE(tobj_getstr(t, TP_DATA), nullptr);
            EXPECT_STREQ(tobj_getstr(t, TP_DATA), "std");
            std::string body = u8(bytes(t));
            EXPECT_FALSE(body.empty());  // Shift-JIS that converts
            expect_menu_lines(body, name.c_str());
            text_free(t);
            count++;
        }
    }
    EXPECT_EQ(count, 29 + 3 + 5);
}

TEST_F(MenuDefTest, ABodyEndsAtTheNextHeaderOfItsLevel) {
    HTEXT t = menu_get_std(id_pack("FINDU"));
    EXPECT_EQ(u8(bytes(t)),
              "SEARCH\t検索(&F)...\r\nSCHNXT\t次を検索(&N)\r\nSCHPRE\t前を検索(&P)\r\nRPLACE\t置換(&R)...\r\n"
              "GREP\t複数ファイルの検索(&G)...\r\n--\r\n"
              "...俯瞰(&B)\r\nBDVSCH\tキーワード俯瞰(&K)...\r\nBDVGWD\tカーソル位置の単語で俯瞰(&W)\r\n"
              "BDVRBY\tルビ俯瞰(&R)...\r\nBDVTLK\t会話俯瞰(&T)...\r\nBDVOPN\t冒頭俯瞰(&O)...\r\n"
              "BDVSTR\t文字列の俯瞰(&S)\r\n--\r\nBDVESC\t俯瞰の解除(&E)\r\n...END\r\n");
    text_free(t);
}

TEST_F(MenuDefTest, NestedHeadersAreLoweredExceptForTheTwoKeptSections) {
    // The context menu's search group stands at level two in the resource and one in the copy.
    HTEXT cm = menu_get_std(id_pack("CM"));
    std::string s = u8(bytes(cm));
    EXPECT_NE(s.find("\r\n.検索(&S)\r\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("..検索"), std::string::npos);
    text_free(cm);
    // The board's menu keeps its two-dot groups.
    HTEXT board = menu_get_def(4061020, 613533);
    std::string b = u8(bytes(board));
    EXPECT_EQ(b.rfind("..メモ(&M)\r\n", 0), 0u) << b;
    text_free(board);
}

TEST_F(MenuDefTest, CutsOfAGivenResource) {
    const struct {
        const char* resource;
        const char* section;
        int keep;
        const char* body;
    } cases[] = {
        {".A\nX\tx\n.B\nY\ty\n", "A", 0, "X\tx\n"},
        {".A\nX\tx\n..S\nZ\tz\n..END\n.B\n", "A", 0, "X\tx\n.S\nZ\tz\n.END\n"},
        {".A\nX\tx\n..S\nZ\tz\n.B\n", "A", 1, "X\tx\n..S\nZ\tz\n"},
        {"..A\nX\tx\n.B\nY\ty\n", "A", 0, "X\tx\n"},   // a shallower header ends it too
        {".A\nX\tx\n..A\nY\ty\n", "A", 0, "X\tx\n.A\nY\ty\n"},  // the first header wins
        {".A\n.B\nY\ty\n", "A", 0, ""},                // directly followed by a header of its level
        {"X\tx\n.A", "A", 0, ""},                      // a header on the last line has no body
        {".A\nX\tx", "A", 0, "X\tx"},                  // the body runs to the end
        {".A\nX\tx\n", "B", 0, ""},                    // no such section
        {"", "A", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        HTEXT res = text_newstr(c.resource);
        HTEXT out = menu_cut_section(res, id_pack(c.section), c.keep);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(bytes(out), c.body);
        text_free(out);
        text_free(res);
    }
}

TEST_F(MenuDefTest, OtherSetsAndMissingSectionsGiveAnEmptyMenuText) {
    for (auto [set, section] : {std::pair{1, 121u}, std::pair{14461, 4061020u}, std::pair{-5, 121u},
                                std::pair{0, 999u}, std::pair{4061020, 121u}}) {
        HTEXT t = menu_get_def(set, section);
        ASSERT_NE(t, nullptr) << set;
        EXPECT_EQ(text_len(t), 0) << set;
        text_free(t);
    }
}

TEST_F(MenuDefTest, TheStandardFileIsOpenedOnce) {
    HTEXT a = menu_get_std(id_pack("CM"));
    int loads = menu_std_loads();
    EXPECT_EQ(loads, 1);
    HTEXT b = menu_get_std(id_pack("HELP"));
    HTEXT c = menu_get_std(id_pack("TITBAR"));
    EXPECT_EQ(menu_std_loads(), loads);
    // Each request is a text of its own.
    EXPECT_NE(a, b);
    text_free(a);
    text_free(b);
    text_free(c);
    // The board set is read again per request and never counts as the standard file.
    HTEXT d = menu_get_def(4061020, id_pack("TOOL"));
    EXPECT_EQ(menu_std_loads(), loads);
    EXPECT_GT(text_len(d), 0);
    text_free(d);
}

}  // namespace
