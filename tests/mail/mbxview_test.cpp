// A mailbox list shown in a view: a rebuild of the list inside the update bracket keeps the
// caret on its message and the top line where it was, and tells the view; a bracket that
// changed nothing leaves the view alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/datetime.h"
#include "edit/caretdate.h"
#include "edit/caretscroll.h"
#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

class MbxViewTest : public edittest::EditTest {
protected:
    fs::path dir;
    HTEXT m = nullptr;
    HVIEW v = nullptr;
    void SetUp() override {
        EditTest::SetUp();
        setenv("TZ", "UTC", 1);
        time_init();
        dir = fs::path(::testing::TempDir()) / ("vv-mbxview-" + std::to_string(getpid()) + ".mbx");
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "mbx.cfg", std::ios::binary) << "\r\n";
        m = mbx_new();
        ASSERT_EQ(mbx_open(m, dir.c_str()), 1);
        for (int i = 10; i < 30; i++) ASSERT_EQ(add(i), 1);
        ASSERT_EQ(mbx_wait_loaded(m), 1);
        v = view_create(m, frame, 0, 1, 0);
        ASSERT_NE(v, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 200, SWP_NOZORDER);
        windows.push_back(v->hwnd);
        grid_layout(v, 0);
        view_set_hook(v, record, &events);
    }
    void TearDown() override {
        // The view first, then the mailbox, whose hidden window goes before the host's reset.
        for (HWND w : windows) DestroyWindow(w);
        windows.clear();
        text_free(m);
        EditTest::TearDown();
        fs::remove_all(dir);
        unsetenv("TZ");
        time_init();
    }
    // A message of day d of March 2024, added through the list update.
    int add(int d) {
        std::string s = "From: a@b\r\nSubject: m" + std::to_string(d) + "\r\nMessage-Id: <m" + std::to_string(d) +
                        "@x>\r\nDate: " + std::to_string(d % 28 + 1) + " Mar 2024 12:00:00 +0000\r\n\r\nbody\r\n";
        HTEXT t = text_new();
        text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        int r = mbx_add_message(m, t, 0);
        text_free(t);
        return r;
    }
    std::string caret_subject() {
        caret_to_text(v);
        int64_t at = text_bol(m, text_getcur(m));
        std::string l = mbx_line_at(m, text_linenum(m, at) - 1);
        return mbx_field(l, 8);
    }
    bool rebuilt_event() {
        for (const auto& e : events)
            if (e.id == 32161660) return true;
        return false;
    }
};

TEST_F(MbxViewTest, RebuildKeepsCaretMessageAndTopLine) {
    ASSERT_EQ(mbx_line_count(m), 20);
    // By date: m28 and m29 (1 and 2 March), then m10 (11 March) on; line 8 is m15.
    ASSERT_TRUE(caret_goto_line(v, 8));
    caret_set_top(v, 5);
    const std::string before = caret_subject();
    ASSERT_EQ(before, "m15");
    events.clear();
    // Two messages sorted in above the caret's.
    ASSERT_EQ(add(5), 1);   // 6 March: above
    ASSERT_EQ(add(26), 1);  // 27 March: below
    EXPECT_EQ(mbx_line_count(m), 22);
    EXPECT_EQ(caret_subject(), "m15");
    EXPECT_EQ(caret_top_line(v), 5);
    EXPECT_TRUE(rebuilt_event());

    // A bracket that changes nothing touches neither the caret nor the top, and says nothing.
    MAILBOX* b = mbx_of(m);
    events.clear();
    ASSERT_EQ(mbx_update(b, 1), 1);
    EXPECT_EQ(mbx_update(b, 0), 0);
    EXPECT_EQ(caret_subject(), "m15");
    EXPECT_EQ(caret_top_line(v), 5);
    EXPECT_FALSE(rebuilt_event());
    EXPECT_EQ(m->freeze, 0u);
}

// With a target the caret goes to the targeted message instead; a target older than 3 s is
// dropped when the bracket begins unless it was set to be kept.
TEST_F(MbxViewTest, TargetsWinOverTheSavedLine) {
    ASSERT_TRUE(caret_goto_line(v, 3));
    MAILBOX* b = mbx_of(m);
    const std::string target = mbx_field(mbx_line_at(m, 14), 3);
    mbx_set_target(b, target.c_str(), 1);
    ASSERT_EQ(add(6), 1);
    EXPECT_EQ(mbx_field(mbx_line_at(m, text_linenum(m, text_getcur(m)) - 1), 3), target);
    EXPECT_FALSE(b->hastarget);

    ASSERT_TRUE(caret_goto_line(v, 3));
    const std::string kept = caret_subject();
    mbx_set_target(b, target.c_str(), 1);
    pf::headless()->clock().jump(3001);
    ASSERT_EQ(add(7), 1);
    EXPECT_FALSE(b->hastarget);
    EXPECT_EQ(caret_subject(), kept);
}

}  // namespace

namespace {

// In the calendar the neighbour target is the caret's day, and the rebuild brings the caret
// back to that day.
TEST_F(MbxViewTest, CalendarTargetsTheCaretsDay) {
    MAILBOX* b = mbx_of(m);
    b->viewkind = static_cast<int32_t>(MBXVIEW_DIARY);
    mbx_sort_list(b, m);
    ASSERT_EQ(static_cast<uint32_t>(v->kind), MBXVIEW_DIARY);
    grid_layout(v, 0);
    int64_t line = 1;
    while (line < 200 && !caret_diary_line_date(v, line)) line++;
    line += 4;
    ASSERT_TRUE(caret_goto_line(v, line));
    const uint32_t day = caret_diary_line_date(v, v->caretdisp);
    ASSERT_NE(day, 0u);
    ASSERT_EQ(mbx_target_neighbour(m, nullptr), 1);
    EXPECT_EQ(b->targetkind, 4);
    EXPECT_EQ(b->target, std::to_string(day));
    ASSERT_EQ(add(3), 1);
    EXPECT_FALSE(b->hastarget);
    EXPECT_EQ(caret_diary_line_date(v, v->caretdisp), day);
}

}  // namespace
