// Settings item definitions of a kind, the searches over definitions, the API lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/cfgitem.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/window.h"

namespace {

constexpr uint32_t VIEW = 1038299, PRINT = 27725852, ENV = 33972521;

class ItemTest : public HeadlessTest {
protected:
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_NOENVITEMS;
        cfg_defs_release();
        cfg_api_missing_release();
        HeadlessTest::TearDown();
    }
};

// Repeated blocks: "[3]" gives three numbered blocks whose keys and references move on,
// "[]" takes the number, and the paragraph styles 5 and 6 are the quote and the code
// style, the quote one with its nested indent.
TEST_F(ItemTest, RepeatHeadingsWriteNumberedBlocks) {
    HTEXT defs = text_of_bytes(sj(fixture_file("repeat_in.txt")));
    HTEXT items = cfg_item_defs_of(defs, VIEW);
    EXPECT_EQ(u8(bytes(items)), u8(sj(fixture_file("repeat_out.txt"))));
    EXPECT_EQ(text_getcur(items), 0);
    text_free(items);
    // The section ends at the next level-1 heading; a kind without one gives nothing.
    items = cfg_item_defs_of(defs, PRINT);
    EXPECT_EQ(u8(bytes(items)), "str\tPRN\t印刷\r\n");
    text_free(items);
    items = cfg_item_defs_of(defs, ENV);
    EXPECT_EQ(text_len(items), 0);
    text_free(items);
    text_free(defs);
}

TEST_F(ItemTest, AHeadingAtTheEndOfTheTextStillRepeats) {
    HTEXT defs = text_of_bytes(sj(".print\n..[2]余白[]\nint\tMARG1\t余白"));
    HTEXT items = cfg_item_defs_of(defs, PRINT);
    EXPECT_EQ(u8(bytes(items)), ".余白1\r\nint\tMARG1\t余白\r\n.余白2\r\nint\tMARG2\t余白\t\r\n");
    text_free(items);
    text_free(defs);
}

TEST_F(ItemTest, TheEnvironmentMayLeaveOutTwoItems) {
    HTEXT with = cfg_item_defs(ENV);
    ASSERT_TRUE(cfg_item_find(with, 1399218966));
    ASSERT_TRUE(cfg_item_find(with, 8512));
    cfg_program_flags |= CFG_PF_NOENVITEMS;
    HTEXT without = cfg_item_defs(ENV);
    EXPECT_FALSE(cfg_item_find(without, 1399218966));
    EXPECT_FALSE(cfg_item_find(without, 8512));
    // The FTP item goes with the two lines after it.
    EXPECT_EQ(text_linecount(with) - text_linecount(without), 4);
    EXPECT_FALSE(cfg_item_find(without, 8513));
    EXPECT_FALSE(cfg_item_find(without, 8514));
    text_free(with);
    text_free(without);
}

TEST_F(ItemTest, SearchesFindTheirLines) {
    HTEXT t = text_of_bytes(
        ".KEYS\n/check\tKEY\tcomment\n9int\tKEY\tdigit\tbit:3\ncheck\tKEY\tfirst\tbit:6,2\nstr\tKEY\tsecond\n"
        "\tstr\tKEY\ttab\n..sub\n");
    auto line = [&] {
        int64_t n = 0;
        const char* p = text_line(t, &n);
        return std::string(p, size_t(n));
    };
    struct Case {
        const char* what;
        int found;
        std::string at;
        int (*find)(HTEXT);
    } cases[] = {
        {"item", 1, "check\tKEY\tfirst\tbit:6,2", [](HTEXT x) { return cfg_item_find(x, 14461); }},
        {"bit of a digit line", 1, "9int\tKEY\tdigit\tbit:3", [](HTEXT x) { return cfg_item_find_bit(x, 14461, 3); }},
        {"bit with a width", 1, "check\tKEY\tfirst\tbit:6,2", [](HTEXT x) { return cfg_item_find_bit(x, 14461, 6); }},
        {"no such bit", 0, "", [](HTEXT x) { return cfg_item_find_bit(x, 14461, 2); }},
        {"any but a comment", 1, "9int\tKEY\tdigit\tbit:3", [](HTEXT x) { return cfg_item_find_any(x, 14461); }},
        {"zero id", 0, "", [](HTEXT x) { return cfg_item_find(x, 0); }},
        {"missing", 0, "", [](HTEXT x) { return cfg_item_find(x, 22); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text_gotoend(t);
        EXPECT_EQ(c.find(t), c.found);
        if (c.found) EXPECT_EQ(line(), c.at);
        else EXPECT_EQ(text_getcur(t), text_len(t));
    }
    // The next one from the cursor: the found line itself, then after it.
    ASSERT_TRUE(cfg_item_find(t, 14461));
    EXPECT_TRUE(cfg_item_find_next(t, 14461));
    EXPECT_EQ(line(), "check\tKEY\tfirst\tbit:6,2");
    text_linedown(t);
    EXPECT_TRUE(cfg_item_find_next(t, 14461));
    EXPECT_EQ(line(), "str\tKEY\tsecond");
    text_linedown(t);
    EXPECT_FALSE(cfg_item_find_next(t, 14461));
    EXPECT_FALSE(cfg_item_find(nullptr, 14461));
    // Headings.
    text_rewind(t);
    EXPECT_EQ(cfg_heading_id(t), id_pack("KEYS"));
    text_linedown(t);
    EXPECT_EQ(cfg_heading_id(t), 0u);
    text_gotoend(t);
    text_lineup(t);
    EXPECT_EQ(cfg_heading_id(t), id_pack("SUB"));
    text_free(t);
}

TEST_F(ItemTest, ApiListsLoadAndAMissingOneIsReportedOnce) {
    std::string dir = testing::TempDir() + "vv-api";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/windows.api", std::ios::binary) << "CreateWindow\r\n";
    std::ofstream(dir + "/qkapi.api", std::ios::binary) << "text_new\r\n";
    pf::headless()->setResources(dir);
    for (uint32_t id : {30146u, 29068569u}) {  // WIN, QKAPI
        HTEXT t = cfg_load_api_files(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(text_getcur(t), 0);
        EXPECT_FALSE(t->modified);
        EXPECT_GT(text_len(t), 0);
        text_free(t);
    }
    win_trace_clear();
    EXPECT_EQ(cfg_load_api_files(166548), nullptr);
    std::string trace = u8(win_trace_contents());
    EXPECT_NE(trace.find("APIファイル「commctrl.api」がありません。\n"), std::string::npos) << trace;
    win_trace_clear();
    EXPECT_EQ(cfg_load_api_files(166548), nullptr);
    EXPECT_EQ(win_trace_contents(), "");
    cfg_api_missing_release();
    EXPECT_EQ(cfg_load_api_files(166548), nullptr);
    EXPECT_NE(win_trace_contents(), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
