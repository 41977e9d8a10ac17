// The remaining entries of the command table: which id runs which operation, the character
// information, moving the selected text one unit, and the ids that do nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "edit/sel.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdinfo.h"
#include "view/layoutseam.h"
#include "tests/edit/cmdfixture.h"

using namespace edittest;

namespace {

class InfoTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        vcmd_info_calls_clear();
    }
    static void select(HVIEW v, int64_t a, int64_t b) {
        go(v, a);
        sel_begin(v, SELMODE_CHAR);
        go(v, b);
    }
};

}  // namespace

TEST_F(InfoTest, EachIdRunsItsOperation) {
    struct Case {
        uint32_t id;
        const char* calls;
    } cases[] = {
        {1080079, "ime_word_list:1080079\n"},
        {1409443683, "ime_word_list:1409443683\n"},
        {30478505, "ime_reconvert:0\n"},
        {1235509673, "ime_open_file:1235509673\n"},
        {568789245, "qin_word_dialog:0\n"},
        {1115834800, "src_block_command:1115834800\n"},
        {893684, "prop_settings_list:5328450=1\n"},
        {4111, "prop_settings_list:5328450=1\n"},  // the old settings id, answering the new one
        {191805463, "prop_settings_list:95297=1\n"},
        {1345635559, "style_view_settings_dialog:8\n"},
        {1345636211, "style_view_settings_dialog:0\n"},
        {33648103, "style_file_dialog:8\n"},
        {33648755, "style_file_dialog:0\n"},
        {1211351128, "style_file_list_dialog:0\n"},
        {5754798, "syn_colour_dialog:0\n"},
        {5754947, "syn_colour_dialog:1\n"},
        {43817344, "snip_expand:0\n"},
        {1578165163, "snip_tag_command:1578165163\n"},
        {1577633054, "html_edit_command:1577633054\n"},
        {438354, ""},                          // Markdown only
        {568803388, ""},
        {15781865, ""},
        {35710187, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HVIEW v = doc("ab\ncd\n");
        vcmd_info_calls_clear();
        EXPECT_EQ(vcmd_exec(v, c.id, 0), c.id == 4111 ? 893684u : c.id);
        EXPECT_EQ(vcmd_info_calls(), c.calls);
        EXPECT_EQ(text_of(v->text), "ab\ncd\n");
    }
}

TEST_F(InfoTest, NothingAnswersZero) {
    HVIEW v = doc("ab");
    EXPECT_EQ(vcmd_exec(v, 680844, 0), 0u);
    EXPECT_EQ(vcmd_exec(v, 1, 0), 1u);
}

TEST_F(InfoTest, CurShowsCodeAndOffsetThenWaitsHalfASecond) {
    HVIEW v = doc("ab\x82\xA0");
    go(v, 2);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(vcmd_exec(v, 4662, 0), 4662u);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 500);
    EXPECT_EQ(vcmd_info_calls(), "status:82a0 2\n");
}

TEST_F(InfoTest, CharacterNameTip) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"\tx", "tip:\t \x83\x5E\x83\x75\n"},                        // タブ
        {" x", "tip:  \x8B\xF3\x94\x92\n"},                          // 空白
        {"\r\nx", "tip:\r\n \x89\xFC\x8D\x73\n"},                    // 改行
        {"\x81\x40x", "tip:\x81\x40 \x91\x53\x8A\x70\x8B\xF3\x94\x92\n"},  // 全角空白
        {"ax", "tip:a \n"},
        {"", ""},  // nothing at the end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = doc(c.text);
        vcmd_info_calls_clear();
        EXPECT_EQ(vcmd_exec(v, 6042068, 0), 6042068u);
        EXPECT_EQ(vcmd_info_calls(), c.shown);
    }
}

TEST_F(InfoTest, MovesTheSelectionOneUnit) {
    struct Case {
        uint32_t id;
        const char* text;
        int64_t a, b;
        const char* result;
        int64_t sa, sb;  // the selection afterwards
    } cases[] = {
        {22563561, "a\nb\nc\n", 0, 2, "a\nb\nc\n", 0, 2},  // MOVEU on the first line
        {22563561, "a\nb\nc\n", 2, 4, "b\na\nc\n", 0, 2},
        {22563544, "a\nb\nc\n", 0, 2, "b\na\nc\n", 2, 4},  // MOVED
        {22563544, "a\nb\nc\n", 4, 6, "a\nb\nc\n", 4, 6},  // the last line
        {22563544, "a\nb", 0, 2, "a\nb", 0, 2},            // would join the last line
        {969995860, "a\nb\n", 2, 4, "b\na\n", 0, 2},       // PARMUP
        {195465643, "abc", 0, 1, "bac", 1, 2},             // one character on
        {195457722, "a\x82\xA0x", 3, 4, "ax\x82\xA0", 1, 2},  // one full-width character back
        {195457722, "abc", 0, 1, "abc", 0, 1},
        {195462761, "abc\nd", 0, 1, "bca\nd", 2, 3},       // to the line end
        {195462776, "abc\nd", 2, 3, "cab\nd", 0, 1},       // to the line start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        HVIEW v = doc(c.text);
        select(v, c.a, c.b);
        EXPECT_EQ(vcmd_exec(v, c.id, 0), c.id);
        EXPECT_EQ(text_of(v->text), c.result);
        EXPECT_EQ(sel_start(v), c.sa);
        EXPECT_EQ(sel_end(v), c.sb);
    }
}

TEST_F(InfoTest, MoveWithoutSelectionChangesNothing) {
    HVIEW v = doc("a\nb\n");
    go(v, 2);
    EXPECT_EQ(vcmd_exec(v, 22563561, 0), 22563561u);
    EXPECT_EQ(text_of(v->text), "a\nb\n");
}

TEST_F(InfoTest, PropOpensTheSettingOfTheCaretLine) {
    layout_set_heading_proc(heading_marks);
    struct Case {
        const char* text;
        int64_t at;
        const char* calls;
    } cases[] = {
        {"##ab\n", 3, "prop_settings_list:748049=6,595=0,494260=1,21400=1038299,4662=388670717\n"},
        {"ab\n", 1, ""},  // plain line: no setting governs it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = doc(c.text);
        go(v, c.at);
        vcmd_info_calls_clear();
        EXPECT_EQ(vcmd_exec(v, 770380, 0), 770380u);
        EXPECT_EQ(vcmd_info_calls(), c.calls);
        EXPECT_EQ(text_getcur(v->text), c.at);
    }
}

TEST_F(InfoTest, TagKindsGiveTheirSettingsItem) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {136, 388648684}, {144, 388648692}, {4852, 388648684}, {4857, 388648689}, {5198405, 388648687},
        {2244174521u, 388648687}, {5610899, 388648688}, {2244587015u, 388648688}, {98, 2}, {350, 9},
        {782, 21}, {2, 2}, {9, 9}, {21, 21}, {145, 0}, {4858, 0},
    };
    for (auto [kind, item] : cases) EXPECT_EQ(vcmd_prop_tag_item(kind), item) << kind;
}
