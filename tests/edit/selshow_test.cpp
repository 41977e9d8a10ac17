// The selection on the view's surface while the editor's own keys change it: Shift with the
// arrows repaints the lines the selection gains and loses, and a bare arrow takes the band away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "edit/sel.h"
#include "edit/viewop.h"
#include "frame/keytab.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "view/keymap.h"

using namespace edittest;

namespace {

constexpr uint32_t kSelBgPixel = 0xFF3078C0;  // the selection background 0xC07830 on the surface

class SelShowTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    // A document view with the editor's key file, focused and painted.
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        std::ifstream in(std::filesystem::path(VV_TEST_DATA).parent_path().parent_path() / "resources" / "win.key",
                         std::ios::binary);
        std::string keys;
        for (char c; in.get(c);)
            if (c != '\r') keys += c;
        view_keymap_build(v);
        text_empty(v->keys->table, 0);
        text_addtext(v->keys->table, keys.c_str());
        text_rewind(v->keys->table);
        h().activate(*frame->nswindow);
        SetFocus(v->hwnd);
        h().pump();
        return v;
    }
    void press(const char* k) {
        EXPECT_TRUE(h().key(k)) << k;
        h().pump();
    }
    // For each surface row showing the band: the first and last pixel of it.
    static std::map<int, std::pair<int, int>> band(HVIEW v) {
        std::map<int, std::pair<int, int>> out;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 300; x++) {
                if (pf::headless()->pixel(*v->hwnd->nsview, x, y) != kSelBgPixel) continue;
                auto it = out.find(y);
                if (it == out.end()) out[y] = {x, x};
                else it->second.second = x;
            }
        return out;
    }
    // The band's extent over the surface rows of line n (from 1): its first and last pixel
    // (glyphs and the caret over it taken as band), -1 -1 when the line shows none.
    static std::pair<int, int> extent(const std::map<int, std::pair<int, int>>& b, int n) {
        std::pair<int, int> e{-1, -1};
        for (const auto& [y, r] : b) {
            if (y < (n - 1) * layouttest::kPitch - 1 || y >= n * layouttest::kPitch - 1) continue;
            e.first = e.first < 0 ? r.first : std::min(e.first, r.first);
            e.second = std::max(e.second, r.second);
        }
        return e;
    }
};

}  // namespace

TEST_F(SelShowTest, ShiftArrowsRepaintTheBandAndABareArrowTakesItAway) {
    HVIEW v = doc("abcdefgh\r\nijklmnop\r\nqrstuvwx\r\n");
    ASSERT_TRUE(band(v).empty());
    press("shift+Right");
    press("shift+Right");
    press("shift+Right");
    ASSERT_EQ(sel_end(v) - sel_start(v), 3);
    auto b = band(v);
    const int x0 = extent(b, 1).first, cell = layouttest::kHalf;
    ASSERT_GE(x0, 0);
    EXPECT_EQ(extent(b, 1), std::make_pair(x0, x0 + 3 * cell - 1));
    EXPECT_EQ(extent(b, 2), std::make_pair(-1, -1));

    // Down with Shift: the rest of line 1 with its break, and line 2 up to the caret's column.
    press("shift+Down");
    b = band(v);
    EXPECT_EQ(extent(b, 1), std::make_pair(x0, x0 + 9 * cell - 1));
    EXPECT_EQ(extent(b, 2), std::make_pair(x0, x0 + 3 * cell - 1));
    EXPECT_EQ(extent(b, 3), std::make_pair(-1, -1));

    // Back up, then a bare arrow: the lines the selection left are painted plain again.
    press("shift+Up");
    b = band(v);
    EXPECT_EQ(extent(b, 1), std::make_pair(x0, x0 + 3 * cell - 1));
    EXPECT_EQ(extent(b, 2), std::make_pair(-1, -1));
    press("Right");
    EXPECT_TRUE(v->selmode == 0 || sel_start(v) == sel_end(v));
    EXPECT_TRUE(band(v).empty());
}
