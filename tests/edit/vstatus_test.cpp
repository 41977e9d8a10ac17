// Saved positions and their jumps back (seen on the opening requests they make), clicks on status
// fields, the refresh timers of live status fields, and caret_flush.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/tagjump.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "edit/vstatus.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/timer.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/cp932.h"
#include "tests/edit/editfixture.h"
#include "ui/hooks.h"
#include "view/view.h"
#include "tests/openlog.h"

using namespace edittest;

namespace {

class StatusTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        vcmd_position_clear();
        open_calls_clear();
    }
    void TearDown() override {
        vcmd_position_clear();
        open_answer(nullptr);
        open_calls_clear();
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    HVIEW doc(const std::string& bytes, const char* path) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        if (path) {
            v->text->filename = strdup(path);
            v->text->hasfile = 1;
        }
        return v;
    }
    // The interval of the window's timer, 0 when it has none.
    static int32_t timer_of(HWND w, int32_t id) {
        for (TIMERNODE* n = mac_timer_list; n; n = n->next)
            if (n->window == w && n->id == id) return n->interval;
        return 0;
    }
    // The place switches a window opened for a file is sent.
    static int64_t record_docommand(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
        if (msg == WM_DOCOMMAND && (wp == TJSW_ADDRESS || wp == TJ_VIEWSTATE))
            static_cast<std::vector<Event>*>(data)->push_back({uint32_t(wp), lp});
        return 0;
    }
    int count(uint32_t id) const {
        int n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
};

TEST_F(StatusTest, ThreeJumpsBackAfterTwoSavedPlaces) {
    HVIEW a = doc("one\ntwo\nthree\n", "/tmp/a.txt");
    HVIEW b = doc("alpha\nbeta\n", "/tmp/b.txt");
    go(a, 4);
    EXPECT_EQ(vcmd_exec(a, VCMD_POS_SAVE), VCMD_POS_SAVE);
    EXPECT_STREQ(vcmd_position_message(), testcp932::from_utf8("現在位置を保存しました").c_str());
    go(b, 6);
    vcmd_exec(b, VCMD_POS_SAVE);
    EXPECT_EQ(std::string(vcmd_position_stack()), "/tmp/b.txt\t6\t" + std::to_string(caret_row(b)) +
                                                      "\n/tmp/a.txt\t4\t" + std::to_string(caret_row(a)) + "\n");
    // The file opens in the window the frame opener answers, which is told the byte address and
    // the row.
    std::vector<Event> sent;
    win_hook_add(b->hwnd, record_docommand, &sent);
    open_answer(b->hwnd);
    struct Step {
        const char* path;  // null: nothing left
        int64_t offset;
        int64_t row;
    };
    const Step steps[] = {{"/tmp/b.txt", 6, caret_row(b)}, {"/tmp/a.txt", 4, caret_row(a)}, {nullptr, 0, 0}};
    std::string calls;
    for (const Step& s : steps) {
        sent.clear();
        EXPECT_EQ(vcmd_exec(a, VCMD_POS_BACK), VCMD_POS_BACK);
        mac_drain_queue();
        if (s.path) {
            calls += "frame_open_kind:" + std::string(s.path) + ",0\n";
            EXPECT_EQ(open_calls(), calls);
            EXPECT_EQ(sent, (std::vector<Event>{{TJSW_ADDRESS, s.offset}, {TJ_VIEWSTATE, s.row}}));
        } else {
            EXPECT_EQ(open_calls(), calls);  // no request went out
            EXPECT_TRUE(sent.empty());
            EXPECT_STREQ(vcmd_position_message(), testcp932::from_utf8("保存されている位置はありません").c_str());
        }
    }
    win_hook_remove(b->hwnd, record_docommand, &sent);
    EXPECT_STREQ(vcmd_position_stack(), "");
}

TEST_F(StatusTest, AnUntitledTextSavesNoPlace) {
    HVIEW v = doc("abc", nullptr);
    EXPECT_EQ(vcmd_position_slot(v, VCMD_POS_SAVE), 1);
    EXPECT_STREQ(vcmd_position_message(),
                 testcp932::from_utf8("現在位置を保存するには、上書き保存をおこなってファイル付けてください").c_str());
    EXPECT_STREQ(vcmd_position_stack(), "");
    EXPECT_EQ(vcmd_position_slot(v, 12345), 0);
}

TEST_F(StatusTest, ClickOnFieldNineWithoutAFilterOnlyRearmsAndFocuses) {
    HVIEW target = doc("abc", nullptr);
    HVIEW status = edit_view("a\tb\tc\td\te\tf\tg\th\ti\n");
    SetFocus(status->hwnd);
    // The cursor on the ninth field.
    text_setcur(status->text, 16);
    SetFocus(target->hwnd);
    KillTimer(target->hwnd, TIMER_STATUS_CLICK);
    const std::string before = text_of(target->text);
    events.clear();
    vcmd_statusbar_click(status);
    EXPECT_EQ(timer_of(target->hwnd, TIMER_STATUS_CLICK), 100);
    EXPECT_EQ(GetFocus(), target->hwnd);
    EXPECT_EQ(text_of(target->text), before);
    EXPECT_EQ(count(5651084), 0);
    // Field 4 asks for the insert switch.
    text_setcur(status->text, 6);
    vcmd_statusbar_click(status);
    EXPECT_EQ(count(5651084), 1);
}

TEST_F(StatusTest, LiveFieldsGetTheirRefreshPeriods) {
    struct Case {
        uint32_t usage;
        int32_t period;
    };
    const Case cases[] = {{FIELD_USAGE_FAST, 300}, {FIELD_USAGE_CARET, 150}, {4711, 1000}};
    HVIEW v = doc("abc", nullptr);
    HVIEW bar = view_create(nullptr, frame, 0, STATUS_BAR_ID, 0);
    ASSERT_NE(bar, nullptr);
    windows.push_back(bar->hwnd);
    bar->text = text_newbigdoc();
    text_insert(bar->text, "1\n2\n3\n", TI_BYTES | 6);
    bar->text->view = bar;
    bar->measurefont = &grid.f;
    bar->lineheight = bar->linepitch = layouttest::kPitch;
    view_layout_reset(bar);
    while (layout_extend(bar, 0) > 0) {
    }
    std::vector<HVIEW> fields;
    for (size_t i = 0; i < 3; i++) {
        HVIEW f = view_create(nullptr, bar->hwnd, 0, int(40 + i), 0);
        ASSERT_NE(f, nullptr);
        f->hostkind = cases[i].usage;
        view_line(bar, int64_t(i + 1), 1)->extra = uint64_t(reinterpret_cast<uintptr_t>(f));
        fields.push_back(f);
    }
    // A child that no line shows gets no timer.
    HVIEW loose = view_create(nullptr, bar->hwnd, 0, 50, 0);
    v->paneview = 0;
    vcmd_update_status(v);
    EXPECT_EQ(timer_of(fields[0]->hwnd, TIMER_STATUS_FIELD), 0);
    v->paneview = 1;
    vcmd_update_status(v);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(timer_of(fields[i]->hwnd, TIMER_STATUS_FIELD), cases[i].period);
    EXPECT_EQ(timer_of(loose->hwnd, TIMER_STATUS_FIELD), 0);
    for (int64_t n = 1; n <= 3; n++) view_line(bar, n, 0)->extra = 0;
}

TEST_F(StatusTest, CaretFlushWithTheSameModeStillRefreshes) {
    HVIEW v = doc("abc", nullptr);
    for (int mode : {1, 1, 0}) {
        events.clear();
        caret_flush(v, mode);
        EXPECT_EQ(v->imemode, uint32_t(mode));
        EXPECT_EQ(count(VEV_STATE_CHANGED), 1);
    }
    v->imepending = 1;
    v->imependpos = 0;
    caret_flush(v, 0);
    EXPECT_EQ(v->imepending, 0);
    caret_flush(nullptr, 1);
}

TEST_F(StatusTest, OpenFolderHandsTheFolderWithoutItsSeparator) {
    HVIEW v = doc("abc", "/tmp/some/dir/file.txt");
    size_t before = pf::headless()->opened().size();
    EXPECT_EQ(vcmd_exec(v, VCMD_DIR), VCMD_DIR);
    ASSERT_EQ(pf::headless()->opened().size(), before + 1);
    EXPECT_EQ(pf::headless()->opened().back(), "file:///tmp/some/dir");
    EXPECT_EQ(vcmd_open_folder(nullptr), 0);
}

}  // namespace
