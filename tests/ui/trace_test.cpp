// Trace and status messages and the main timer, on the headless clock: lines from worker
// threads wait for timer 99, the status popup and its closing, the trace output panel, and
// the main timer's one-time start and deferred opening.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/thr.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/timer.h"
#include "platform/platform.h"
#include "settings/prefs.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "text/textadd.h"
#include "ui/mtimer.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "livefixture.h"
#include "view/viewwnd.h"
#include "tests/openlog.h"

namespace {

using namespace uitest;

class TraceTest : public LiveUiTest {
protected:
    void SetUp() override {
        LiveUiTest::SetUp();
        win_trace_text = text_new();
        win_trace_clear();
        win_queue_free_all();
        win_mtimer_window = nullptr;
        mtimer_start();
    }
    void TearDown() override {
        statmsg_hide();
        win_queue_free_all();
        win_mtimer_window = nullptr;
        LiveUiTest::TearDown();
        text_free(win_trace_text);
        win_trace_text = nullptr;
        win_trace_clear();
    }
    // A frame old enough to show status messages, with a status view 30009.
    HWND status_frame(HVIEW* status = nullptr) {
        HWND f = frame();
        SetWindowPos(f, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
        HVIEW s = view_create(nullptr, f, 0, ID_STATUS, 0);
        SetWindowPos(s->hwnd, nullptr, 0, 280, 400, 20, SWP_NOZORDER);
        win_get_framerec(f)->flags3 |= FI3_READY;
        win_set_owner(f);
        if (status) *status = s;
        return f;
    }
    std::string popup_text() {
        HWND p = statmsg_popup();
        HWND v = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        if (!v || !v->view || !v->view->text) return "<none>";
        return std::string(text_cstr(v->view->text), size_t(text_len(v->view->text)));
    }
};

TEST_F(TraceTest, WorkerLinesArriveWithTimer99EachThreadInOrder) {
    constexpr int kThreads = 8, kLines = 1000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; t++)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; i++) win_trace("t%d %d\n", t, i);
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(win_trace_contents(), "");  // nothing until the flush
    h().advance(1000);
    std::string all = win_trace_contents();
    std::vector<int> next(kThreads, 0);
    int lines = 0;
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        ASSERT_NE(e, std::string::npos);
        int t = -1, i = -1;
        ASSERT_EQ(sscanf(all.c_str() + at, "t%d %d", &t, &i), 2);
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[size_t(t)]) << "thread " << t;
        next[size_t(t)] = i + 1;
        lines++;
        at = e + 1;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(TraceTest, EarlyLinesMoveIntoTheTraceTextAndNullWritesNothing) {
    HTEXT t = win_trace_text;
    win_trace_text = nullptr;
    win_trace("early %d\n", 1);
    win_trace_text = t;
    win_trace(nullptr);
    win_trace_show(nullptr);
    win_trace("%s", "late\n");
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "early 1\nlate\n");
    RECT r{1, 2, 3, 4};
    win_trace_rect(&r);
    EXPECT_EQ(win_trace_contents(), "early 1\nlate\n(1,2)-(3,4)");
}

TEST_F(TraceTest, OnlyTheLastStatusOfAWorkerShows) {
    status_frame();
    std::thread([] {
        statmsg_printf("first %d", 1);
        statmsg_printf("second %d", 2);
    }).join();
    EXPECT_EQ(statmsg_popup(), nullptr);
    h().advance(1000);
    EXPECT_EQ(popup_text(), "second 2");
    // An empty status from a worker hides the popup at the next flush.
    std::thread([] { statmsg_printf(nullptr); }).join();
    h().advance(1000);
    EXPECT_EQ(statmsg_popup(), nullptr);
}

TEST_F(TraceTest, AYoungFramePassesTheStatusOnOrMakesATip) {
    HVIEW s1 = nullptr;
    HWND owner = status_frame(&s1);
    // A frame made just now, owned by the ready one, with its own status view.
    HWND young = win_create("Vu64ZO10", owner, 0, 0x24020000, 0, nullptr, nullptr);
    HVIEW s2 = view_create(nullptr, young, 0, ID_STATUS, 0);
    win_set_owner(young);
    EXPECT_EQ(statmsg_find_window(0), s1->hwnd);
    statmsg_printf("%s", "to the owner");
    EXPECT_EQ(popup_text(), "to the owner");
    EXPECT_EQ(GetParent(statmsg_popup()), s1->hwnd);
    statmsg_hide();
    // Without a ready frame the message is a tip.
    win_get_framerec(owner)->flags3 &= ~FI3_READY;
    win_get_framerec(owner)->created_tick = GetTickCount();
    int tips = tip_printf_calls();
    statmsg_printf("%s", "a tip");
    EXPECT_EQ(statmsg_popup(), nullptr);
    EXPECT_EQ(tip_printf_calls(), tips + 1);
    // Once 1,500 ms old the young frame shows its own.
    h().advance(1500);
    EXPECT_EQ(statmsg_find_window(0), s2->hwnd);
}

TEST_F(TraceTest, MovingTheFrameClosesThePopupWithin150ms) {
    HWND f = status_frame();
    statmsg_printf("%s", "moving");
    ASSERT_NE(statmsg_popup(), nullptr);
    h().advance(100);
    ASSERT_NE(statmsg_popup(), nullptr);  // still there while nothing moves
    SetWindowPos(f, nullptr, 150, 130, 400, 300, SWP_NOZORDER);
    h().advance(150);
    EXPECT_EQ(statmsg_popup(), nullptr);
    // Untouched, it goes after its 3 seconds.
    statmsg_printf("%s", "resting");
    h().advance(2900);
    EXPECT_NE(statmsg_popup(), nullptr);
    h().advance(300);
    EXPECT_EQ(statmsg_popup(), nullptr);
    // While the user-interface state holds 0x20 or 0x40 it does not time out.
    const uint16_t saved = app_ui_state();
    for (uint16_t bit : {uint16_t(0x20), uint16_t(0x40)}) {
        SCOPED_TRACE(bit);
        app_set_ui_state(uint16_t(saved | bit));
        statmsg_printf("%s", "held");
        h().advance(6500);
        EXPECT_NE(statmsg_popup(), nullptr);
        app_set_ui_state(saved);
        h().advance(3100);
        EXPECT_EQ(statmsg_popup(), nullptr);
    }
}

TEST_F(TraceTest, ATraceLineMakesTheCollapsedPanelAndShowOpensIt) {
    HWND f = frame();
    SetWindowPos(f, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    win_set_owner(f);
    frame_show_output_request = 0;
    win_trace("%s", "a line\n");
    EXPECT_EQ(GetDlgItem(f, ID_PANEL), nullptr);  // not inside the writer
    h().advance(100);
    HWND panel = GetDlgItem(f, ID_PANEL);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->view, nullptr);
    EXPECT_EQ(panel->view->text, win_trace_text);
    EXPECT_TRUE(win_get_framerec(f)->flags & FI_PANEL_HIDDEN);
    win_trace_show("%s", "look\n");
    h().advance(100);
    EXPECT_FALSE(win_get_framerec(f)->flags & FI_PANEL_HIDDEN);
    EXPECT_EQ(GetDlgItem(f, ID_PANEL), panel);
    // The caret follows each appended line to the end of the trace.
    HVIEW v = panel->view;
    ASSERT_EQ(win_trace_text->view, v);
    text_setcur(win_trace_text, 0);
    caret_sync(v);
    ASSERT_EQ(caret_offset(v), 0);
    win_trace("%s", "more\n");
    EXPECT_EQ(text_getcur(win_trace_text), text_len(win_trace_text));
    EXPECT_EQ(caret_offset(v), text_len(win_trace_text));
}

std::vector<std::string> g_opened;
HWND record_open(const void* path, const void* switches) {
    g_opened.push_back(std::string(static_cast<const char*>(path)) + "|" + static_cast<const char*>(switches));
    return nullptr;
}

TEST_F(TraceTest, MainTimerStartsOnceAndOpensLaterFromTheQueue) {
    HWND mt = win_mtimer_window;
    ASSERT_NE(mt, nullptr);

    size_t timers = h().timerCount();
    h().advance(500);
    mtimer_start();
    EXPECT_EQ(win_mtimer_window, mt);
    EXPECT_EQ(h().timerCount(), timers);
    // Timer 99 keeps its phase: a line queued now shows at the 1,000 ms tick, not 1,000 ms later.
    std::thread([] { win_trace("%s", "phase\n"); }).join();
    h().advance(510);
    EXPECT_EQ(win_trace_contents(), "phase\n");

    g_opened.clear();
    MTOPENPROC old = mtimer_setopener(record_open);
    mtimer_open_later("/tmp/a.html", "-top");
    EXPECT_TRUE(g_opened.empty());
    h().advance(20);
    EXPECT_EQ(g_opened, std::vector<std::string>{"/tmp/a.html|-top"});
    mtimer_setopener(old);
    // A hidden owner of the class starts no timers of its own.
    HWND hidden = win_new_hidden();
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden, mt);
    EXPECT_EQ(h().timerCount(), timers);
}

TEST_F(TraceTest, HelpMenuChoosingNothingOpensNothingAndReleasesTheText) {
    open_calls_clear();
    mtimer_help_text = text_newstr("see \x81Q\x81" "a.ref.topic\x81" "a\x81Q");  // ＿∥.ref.topic∥＿
    mtimer_set(MT_HELP_MENU, 100);
    h().advance(100);
    EXPECT_EQ(mtimer_help_text, nullptr);
    EXPECT_STREQ(open_calls(), "");
    // Timer 80 goes to the manual directly.
    mtimer_help_text = text_newstr("plain");
    mtimer_set(MT_HELP_DIRECT, 100);
    h().advance(100);
    EXPECT_EQ(mtimer_help_text, nullptr);
    EXPECT_STREQ(open_calls(), "frame_open_single:rc://help,1038299\n");
    // Without a pending text nothing opens.
    open_calls_clear();
    help_menu_run(1);
    EXPECT_STREQ(open_calls(), "");
}

int g_bar_focused = 0;
int64_t current_tab_hook(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
    if (msg == WM_SETFOCUS) g_bar_focused++;
    return msg == WM_DOCOMMAND && wp == 432615724 ? reinterpret_cast<int64_t>(data) : 0;
}

// Timers 89, 90 and 91 do their work once and stop: the tab hand-over bit clears, a walk in a
// tab list waits for Control and then puts the first tab behind the chosen one and gives the
// focus back to the tab bar, and the menu bar of the focus window's frame toggles its keyboard
// mode.
TEST_F(TraceTest, TabAndMenuBarTimersWorkOnceAndStop) {
    mtimer_tab_handover = 1;
    mtimer_arm89();
    h().advance(300);
    EXPECT_EQ(mtimer_tab_handover, 0);
    mtimer_tab_handover = 1;
    h().advance(600);
    EXPECT_EQ(mtimer_tab_handover, 1);  // stopped
    mtimer_tab_handover = 0;

    HWND f = frame();
    HWND bar = views.add(f, ID_MENUBAR)->hwnd;
    HWND p = pane(f, 0, 0, 300, 200);
    HWND first = views.add(p, 30201)->hwnd, chosen = views.add(p, 30202)->hwnd;
    HWND list = views.add(p, ID_TABLIST, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    win_hook_add(p, current_tab_hook, chosen);
    ASSERT_NE(GetWindow(chosen, GW_HWNDNEXT), first);
    SetFocus(list);
    frame_tablist_moving = 1;
    frame_tablist_from = first;
    mac_set_key_state(pf::kControl, 0);
    mtimer_set(MT_TABSWITCH, 50);
    h().advance(300);
    EXPECT_EQ(frame_tablist_moving, 1);  // waits while Control is held
    EXPECT_EQ(GetFocus(), list);
    g_bar_focused = 0;
    mac_set_key_state(0, 0);
    h().advance(50);
    EXPECT_EQ(frame_tablist_moving, 0);
    EXPECT_EQ(frame_tablist_from, nullptr);
    EXPECT_EQ(g_bar_focused, 1);  // the tab bar had the focus back
    EXPECT_EQ(GetWindow(chosen, GW_HWNDNEXT), first);
    frame_tablist_moving = 1;
    h().advance(300);
    EXPECT_EQ(frame_tablist_moving, 1);  // stopped
    frame_tablist_moving = 0;

    SetFocus(list);
    ASSERT_EQ(frame_bars_cmd(f, 810557334, 0).handled, 1);
    h().advance(200);
    EXPECT_TRUE(bar->view->menuflags & MENUF_KEYMODE);
    h().advance(600);
    EXPECT_TRUE(bar->view->menuflags & MENUF_KEYMODE);  // once
    mtimer_set(MT_MENUBAR, 200);
    h().advance(200);
    EXPECT_FALSE(bar->view->menuflags & MENUF_KEYMODE);
}

}  // namespace
