#include "edit/vpage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "base/recfield.h"
#include "markup/styleview.h"
#include "edit/viewinfo.h"
#include "platform/headless.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewkind.h"

namespace {

using edittest::CommandTest;

// The command names of a menu text, in order ("--" for a separator).
std::vector<std::string> names(HTEXT m) {
    std::vector<std::string> out;
    std::string s(text_cstr(m), size_t(text_len(m)));
    size_t at = 0;
    while (at < s.size()) {
        size_t nl = s.find('\n', at);
        std::string line = s.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line.substr(0, line.find_first_of("\t(")));
        at = nl == std::string::npos ? s.size() : nl + 1;
    }
    return out;
}

using Lines = std::vector<std::string>;

class PageMenuTest : public CommandTest {};

TEST_F(PageMenuTest, LinesByType) {
    HVIEW v = doc("abc\n");
    const Lines caret = {"TOP", "END", "LTOP", "LEND", "SBHORZ", "--", "INSERT", "FOCUS", "--", "VIEWZM", "SELLC", "CMENU"};
    Lines three = caret;
    three.insert(three.begin(), "PAGEM");
    struct Case { int type; Lines want; } cases[] = {
        {0, {"TOP", "UPPG", "DOWNPG", "END"}},
        {1, caret},
        {2, caret},
        {3, three},
    };
    for (const auto& c : cases) {
        HTEXT m = vcmd_jump_menu_text(v, c.type);
        EXPECT_EQ(names(m), c.want) << "type " << c.type;
        text_free(m);
    }
    // A property list also copies and pastes.
    v->kind = int32_t(VIEWKIND_PROPLIST);
    HTEXT m = vcmd_jump_menu_text(v, 1);
    Lines prop = caret;
    prop.insert(prop.end() - 1, {"COPY", "PASTE"});
    EXPECT_EQ(names(m), prop);
    text_free(m);
}

TEST_F(PageMenuTest, ChecksFollowPageModeAndZoomCheck) {
    HVIEW v = doc("abc\n");
    for (uint32_t opts : {0u, 1u, 1u << 14, 1u | (1u << 14)}) {
        v->vi.w[VIW_OPTS] = opts;
        HTEXT m = vcmd_jump_menu_text(v, 3);
        EXPECT_EQ(menu_state(m, id_pack("PAGEM")) & MS_CHECKED, opts & 1) << opts;
        EXPECT_EQ((menu_state(m, id_pack("VIEWZM")) & MS_CHECKED) != 0, (opts >> 14) != 0) << opts;
        text_free(m);
        // The status bar's page menu carries no marks.
        m = vcmd_jump_menu_text(v, 0);
        EXPECT_EQ(menu_state(m, id_pack("TOP")), 0u);
        text_free(m);
    }
}

TEST_F(PageMenuTest, ChosenCommandIsAnsweredCancelGivesZero) {
    HVIEW v = doc("abc\n");
    pf::headless()->modalStep([] { menu_end(int64_t(id_pack("DOWNPG"))); });
    EXPECT_EQ(uint32_t(vcmd_jump_menu(v, 0)), id_pack("DOWNPG"));
    pf::headless()->modalStep([] { menu_end(0); });
    EXPECT_EQ(vcmd_jump_menu(v, 1), 0);
    EXPECT_EQ(vcmd_jump_menu(nullptr, 0), 0);
}

TEST_F(PageMenuTest, FindHeadingMatchesWholeTitle) {
    HTEXT t = text_newstr(".abc\nbody\n.ab\n..abcd\n");
    struct Case { const char* line; int found; int64_t at; } cases[] = {
        {"ab", 1, 10}, {"abc", 1, 0}, {"abcd", 1, 14}, {"a", 0, -1}, {"body", 0, -1}, {"", 0, -1},
    };
    for (const auto& c : cases) {
        HTEXT list = text_newstr(c.line);
        EXPECT_EQ(vcmd_find_heading(t, list), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(text_getcur(t), c.at) << c.line;
        }
        text_free(list);
    }
    text_free(t);
}

TEST_F(PageMenuTest, StoreZoomByViewState) {
    HVIEW v = doc("abc\n");
    vcmd_set_default_zoom(0);
    v->zoom = 150;
    v->vi.w[VIW_OPTS] = 1u << 14;
    vcmd_store_zoom(v);
    EXPECT_EQ(v->vi.w[VIW_OPTS], 0u);
    EXPECT_EQ(vcmd_default_zoom(), 0);  // neither own settings nor a global zoom
    v->globalzoom = 1;
    vcmd_store_zoom(v);
    EXPECT_EQ(vcmd_default_zoom(), 150);
    // Own settings keep the zoom to themselves.
    v->dispword |= 1u << 9;
    v->zoom = 50;
    vcmd_store_zoom(v);
    EXPECT_EQ(vcmd_default_zoom(), 150);
    vcmd_set_default_zoom(0);
}

}  // namespace

namespace {

class DisplayKeyTest : public edittest::CommandTest {};

TEST_F(DisplayKeyTest, TogglingTwiceRestoresTheStyle) {
    HVIEW v = doc("abc\n");
    HTEXT rec = style_view_settings(v);
    ASSERT_NE(rec, nullptr);
    const uint32_t key = 25958;
    for (int32_t start : {0, 1, 3}) {
        rec_setint(style_view_settings(v), key, start);
        vcmd_toggle_display_key(v, key);
        EXPECT_EQ(rec_getint(style_view_settings(v), key), start == 0 ? 1 : 0) << start;
        vcmd_toggle_display_key(v, key);
        EXPECT_EQ(rec_getint(style_view_settings(v), key), start == 0 ? 0 : 1) << start;
    }
}

}  // namespace
