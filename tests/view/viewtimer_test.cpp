// The view's timers on the headless clock: the idle tick after linking, auto-scroll, the column
// alignment's catch-up, the hover tip, the ids that stop themselves and the free ids.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewop.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "tests/view/viewwndfixture.h"
#include "draw/drawpaint.h"
#include "view/align.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/linetext.h"
#include "view/viewtimer.h"
#include "text/recfield.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "ui/window.h"

using namespace viewwndtest;

namespace {

// WM_VIEWOP ids (and WM_ASYNCNOTIFY as its wParam + 1) the view's window received.
std::vector<uint64_t> g_seen;
int64_t record(HWND, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg == WM_VIEWOP) g_seen.push_back(wparam);
    if (msg == WM_ASYNCNOTIFY) g_seen.push_back(wparam + 1);
    return 0;
}
int seen(uint64_t id) {
    int n = 0;
    for (uint64_t s : g_seen) n += s == id;
    return n;
}

class ViewTimer : public ViewWndTest {
protected:
    void SetUp() override {
        ViewWndTest::SetUp();
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
        g_seen.clear();
        view_timer_app = {};
        mac_left_button_down = 0;
    }
    void TearDown() override {
        mac_left_button_down = 0;
        view_timer_app = {};
        ViewWndTest::TearDown();
    }
    static pf::Headless& clock() { return *pf::headless(); }
    static int32_t interval(HWND w, int32_t id) {
        for (TIMERNODE* t = mac_timer_list; t; t = t->next)
            if (t->window == w && t->id == id) return t->interval;
        return -1;
    }
    HVIEW watched(HTEXT t, int height = 300) {
        HVIEW v = make(t, 400, height);
        if (v) view_set_hook(v, record, nullptr);
        return v;
    }
    // The pointer at a client point of the view (the host keeps it in screen points, y up).
    static void pointer_at(HVIEW v, int x, int y) {
        POINT p{x, y};
        ClientToScreen(v->hwnd, &p);
        int sw = 0, sh = 0;
        mac_screen_size(&sw, &sh);
        mac_cursor_x = p.x;
        mac_cursor_y = sh - p.y;
    }
    static std::string lines(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\n";
        return s;
    }
};

TEST_F(ViewTimer, TheFirstTickComesTenMillisecondsAfterLinkingAndReadyGoesOutOnce) {
    HTEXT t = doc("x\n");
    HVIEW v = watched(t);
    ASSERT_TRUE(v);
    EXPECT_EQ(interval(v->hwnd, VT_TICK), 10);
    EXPECT_EQ(seen(VEV_VIEW_READY), 0);
    clock().advance(20);
    EXPECT_EQ(seen(VEV_VIEW_READY), 1);
    EXPECT_TRUE(v->viewready);
    EXPECT_EQ(interval(v->hwnd, VT_TICK), 100);
    int ticks = seen(VEV_TICK);
    EXPECT_GE(ticks, 1);
    clock().advance(500);
    EXPECT_EQ(seen(VEV_VIEW_READY), 1);
    EXPECT_GE(seen(VEV_TICK), ticks + 4);
    EXPECT_EQ(seen(VEV_MODIFIED_CHANGED), 1);
    // The start event once, when the start state asks for it; a moved top line once per move.
    int tops = seen(VEV_TOP_LINE_CHANGED);
    v->startstate = 1;
    v->toprow = 2;
    clock().advance(100);
    EXPECT_EQ(seen(VEV_STARTED), 1);
    EXPECT_EQ(v->startstate, 2u);
    EXPECT_EQ(seen(VEV_TOP_LINE_CHANGED), tops + 1);
    clock().advance(200);
    EXPECT_EQ(seen(VEV_STARTED), 1);
    EXPECT_EQ(seen(VEV_TOP_LINE_CHANGED), tops + 1);
    // A second view of the text has its own ready event.
    HVIEW w = watched(t);
    clock().advance(20);
    EXPECT_EQ(seen(VEV_VIEW_READY), 2);
    view_destroy(w);
    text_free(t);
}

TEST_F(ViewTimer, TheTickWaitsWhileTheViewIsBusy) {
    HTEXT t = doc("x\n");
    HVIEW v = watched(t);
    v->busybyte = 1;
    clock().advance(50);
    EXPECT_EQ(seen(VEV_VIEW_READY), 0);
    v->busybyte = 0;
    v->arrowrepeat = 2;
    clock().advance(110);
    EXPECT_EQ(seen(VEV_VIEW_READY), 0);
    v->arrowrepeat = 0;
    clock().advance(110);
    EXPECT_EQ(seen(VEV_VIEW_READY), 1);
    text_free(t);
}

TEST_F(ViewTimer, AutoScrollMovesWhileAButtonIsDownAndStopsWhenBothAreUp) {
    HTEXT t = doc(lines(200));
    HVIEW v = watched(t, 120);
    all_rows(v);
    clock().advance(20);
    pointer_at(v, 10, 400);  // below the window
    // No selection being extended: the timer stops at once and nothing moves.
    mac_left_button_down = 1;
    view_autoscroll_start(v);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), 50);  // speed 0: 10 x 5 ms
    int32_t before = v->caretdisp;
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), -1);
    EXPECT_EQ(v->caretdisp, before);
    // Extending: two lines a tick downwards.
    sel_set_range(v, 0, 0);
    v->sel.flags |= SELF_EXTEND;
    view_autoscroll_start(v);
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(v->caretdisp, before + 2);
    EXPECT_FALSE(v->autoscrolling);
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(v->caretdisp, before + 4);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), 50);
    // Above the window: back up.
    pointer_at(v, 10, -30);
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(v->caretdisp, before + 2);
    // Both buttons up: it stops and moves nothing.
    mac_left_button_down = 0;
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), -1);
    EXPECT_EQ(v->caretdisp, before + 2);
    // The stop flag keeps it from starting; the fastest speed arms it at 5 ms.
    mac_left_button_down = 1;
    view_timer_app.scrollstop = 1;
    view_autoscroll_start(v);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), -1);
    view_timer_app.scrollstop = 0;
    view_timer_app.scrollspeed = 12;
    view_autoscroll_start(v);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), 5);
    KillTimer(v->hwnd, VT_AUTOSCROLL);
    text_free(t);
}

TEST_F(ViewTimer, AutoScrollStopsWhileAWindowOutsideTheViewHoldsTheCapture) {
    HTEXT t = doc(lines(200));
    HVIEW v = watched(t, 120);
    HVIEW other = watched(doc("x\n"), 50);
    all_rows(v);
    clock().advance(20);
    pointer_at(v, 10, 400);
    mac_left_button_down = 1;
    sel_set_range(v, 0, 0);
    v->sel.flags |= SELF_EXTEND;
    int32_t before = v->caretdisp;
    // Held by the view itself, or by a window the view lies in: it scrolls.
    for (HWND holder : {v->hwnd, GetParent(v->hwnd)}) {
        win_capture_window = holder;
        view_autoscroll_start(v);
        SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
        EXPECT_EQ(v->caretdisp, before += 2);
    }
    // Another view took the pointer: the timer stops and nothing moves.
    win_capture_window = other->hwnd;
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), -1);
    EXPECT_EQ(v->caretdisp, before);
    // Once the program gave the capture up the drag scrolls again.
    win_release_capture();
    view_autoscroll_start(v);
    SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
    EXPECT_EQ(v->caretdisp, before + 2);
    KillTimer(v->hwnd, VT_AUTOSCROLL);
    text_free(other->text);
    text_free(t);
}

TEST_F(ViewTimer, TheFileLockTimerTakesTheLockTheOpenModeSettingGives) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::path(::testing::TempDir()) / "vv-lock-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const std::string path = (fs::path(tmpl) / "doc.txt").string();
    std::ofstream(path, std::ios::binary) << "doc\r\n";
    HTEXT sys = cfg_sys_record();
    const struct {
        int32_t setting;
        uint32_t openmode;
    } cases[] = {{0, 0}, {12345, 0}, {846328, 1}, {671, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        rec_setint(sys, 395084957, c.setting);
        HTEXT t = text_newdoc();
        ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
        t->savemsgs = 1;  // a document of a frame
        HVIEW v = watched(t);
        // A document without its file held arms the timer at 2 s.
        view_file_lock_later(v);
        EXPECT_EQ(interval(v->hwnd, VT_FILELOCK), 2000);
        SendMessage(v->hwnd, WM_TIMER, VT_FILELOCK, 0);
        EXPECT_EQ(interval(v->hwnd, VT_FILELOCK), -1);
        EXPECT_EQ(t->openmode, c.openmode);
        EXPECT_EQ(t->hfile != nullptr, c.openmode != 0);
        // Held: there is nothing to arm.
        view_file_lock_later(v);
        EXPECT_EQ(interval(v->hwnd, VT_FILELOCK), c.openmode ? -1 : 2000);
        // The view's window goes with its reference of the text, and the text with its lock.
        DestroyWindow(v->hwnd);
        text_free(t);
    }
    // A file that went away after the load is not made again by the lock.
    HTEXT t = text_newdoc();
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    t->savemsgs = 1;
    HVIEW v = watched(t);
    fs::remove(path);
    SendMessage(v->hwnd, WM_TIMER, VT_FILELOCK, 0);
    EXPECT_EQ(t->hfile, nullptr);
    EXPECT_FALSE(fs::exists(path));
    text_free(t);
    rec_delete(sys, 395084957);
    text_free(sys);
    fs::remove_all(tmpl);
}

TEST_F(ViewTimer, MoreThanFiveWaitingBlocksFinishOverSeveralTicks) {
    std::string text;
    for (int i = 0; i < 7; i++) text += "a\tb\nc" + std::string(size_t(i), 'c') + "\td\nplain\n";
    HTEXT t = doc(text);
    HVIEW v = watched(t);
    v->alignmode = 1;
    view_layout_reset(v);
    all_rows(v);
    auto waiting = [&] {
        int n = 0;
        for (int64_t k = 1; k <= view_line_total(v); k++)
            n += ((view_line(v, k, 0)->flags & DLF_CELLS) >> DLF_CELLS_SHIFT) == 2;
        return n;
    };
    KillTimer(v->hwnd, VT_ALIGN);
    // Aligning at once takes five blocks and leaves the rest to timer 104.
    view_align_lines_now(v, 1, view_line_total(v));
    EXPECT_EQ(waiting(), 4);
    EXPECT_EQ(interval(v->hwnd, VT_ALIGN), 100);
    clock().advance(110);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(interval(v->hwnd, VT_ALIGN), -1);
    for (int64_t n = 1; n + 2 < view_line_total(v); n += 3) {
        const DISPLINE* a = view_line(v, n, 0);
        const DISPLINE* b = view_line(v, n + 1, 0);
        EXPECT_EQ((a->flags & DLF_CELLS) >> DLF_CELLS_SHIFT, 1u);
        EXPECT_EQ((b->flags & DLF_CELLS) >> DLF_CELLS_SHIFT, 1u);
    }
    text_free(t);
}

TEST_F(ViewTimer, TheHoverTipIsPostedOnlyWhenThePointerStayed) {
    HTEXT t = doc("word\n");
    HVIEW v = watched(t);
    clock().advance(20);
    struct Case {
        bool moved, watch;
        int tips;
    } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved " << c.moved << " watch " << c.watch);
        g_seen.clear();
        view_timer_app.hoverarmed = 0;
        pointer_at(v, 20, 5);
        if (c.watch) view_tip_start(v, 1, 0);
        else view_tip_start(v, 0, 0);
        SetTimer(v->hwnd, VT_HOVER, 300);
        clock().advance(310);  // 146 stores the pointer and arms 147
        EXPECT_EQ(interval(v->hwnd, VT_HOVER), -1);
        EXPECT_EQ(interval(v->hwnd, VT_HOVERTIP), 300);
        EXPECT_TRUE(view_timer_app.hoverarmed);
        if (c.moved) pointer_at(v, 60, 5);
        clock().advance(310);
        EXPECT_EQ(interval(v->hwnd, VT_HOVERTIP), -1);
        EXPECT_EQ(seen(VIEWOP_HOVER_TIP), c.tips);
    }
    text_free(t);
}

TEST_F(ViewTimer, OneShotJobsStopThemselvesAndPeriodicOnesKeepRunning) {
    HTEXT t = doc("one\ntwo\nthree\n");
    HVIEW v = watched(t);
    clock().advance(20);
    const int32_t once[] = {99, 107, 108, 109, 111, 114, 115, 119, 120, 125, 128, 132, 133, 134,
                            137, 140, 141, 144, 146, 147, 150, 151, 153, 155, 157};
    const int32_t kept[] = {110, 116, 122, 126, 127, 131};
    for (int32_t id : once) {
        SCOPED_TRACE(id);
        SetTimer(v->hwnd, id, 1000);
        SendMessage(v->hwnd, WM_TIMER, uint64_t(id), 0);
        EXPECT_EQ(interval(v->hwnd, id), -1);
    }
    for (int32_t id : kept) {
        SCOPED_TRACE(id);
        SetTimer(v->hwnd, id, 1000);
        SendMessage(v->hwnd, WM_TIMER, uint64_t(id), 0);
        EXPECT_NE(interval(v->hwnd, id), -1);
        KillTimer(v->hwnd, id);
    }
    // 111 told the state change, 133's completion found no word and ended the word mark, 151
    // posted the status refresh.
    clock().pump();
    EXPECT_EQ(seen(912440), 2);
    EXPECT_EQ(seen(10665476 + 1), 1);
    text_free(t);
}

TEST_F(ViewTimer, TheFileDateCheckWaitsWhileTheApplicationIsModal) {
    HTEXT t = doc("x\n");
    HVIEW v = watched(t);
    view_timer_app.modalbusy = 1;
    SetTimer(v->hwnd, VT_FILEDATE, 100);
    clock().advance(310);
    EXPECT_EQ(interval(v->hwnd, VT_FILEDATE), 100);
    KillTimer(v->hwnd, VT_FILEDATE);
    text_free(t);
}

TEST_F(ViewTimer, FreeIdsDoNothingAndEveryJobKeepsTheTextCursor) {
    HTEXT t = doc("one\ntwo\nthree\n");
    HVIEW v = watched(t);
    clock().advance(20);
    clock().pump();
    g_seen.clear();
    const int32_t free_ids[] = {0, 98, 102, 106, 113, 117, 118, 121, 123, 124, 129, 130, 138,
                                139, 142, 143, 145, 149, 152, 154, 159, 1000, -1};
    for (int32_t id : free_ids) {
        SCOPED_TRACE(id);
        if (id > 0) SetTimer(v->hwnd, id, 1000);
        text_setcur(t, 5);
        SendMessage(v->hwnd, WM_TIMER, uint64_t(uint32_t(id)), 0);
        if (id > 0) {
            EXPECT_EQ(interval(v->hwnd, id), 1000);  // not even stopped
        }
        EXPECT_EQ(text_getcur(t), 5);
        if (id > 0) KillTimer(v->hwnd, id);
    }
    clock().pump();
    EXPECT_TRUE(g_seen.empty());
    // A job that moves the caret hands the cursor back: the tick, a thin caret line skipped.
    all_rows(v);
    v->skipthin = 1;
    view_line(v, v->caretdisp, 0)->height = 1;
    text_setcur(t, 9);
    SendMessage(v->hwnd, WM_TIMER, VT_TICK, 0);
    EXPECT_EQ(text_getcur(t), 9);
    EXPECT_EQ(v->caretdisp, 2);
    text_free(t);
}

TEST_F(ViewTimer, ScrollArrowRepeatScrollsFromTheSecondTickWhileTheButtonIsDown) {
    HTEXT t = doc(lines(100));
    HVIEW v = watched(t, 120);
    all_rows(v);
    clock().advance(20);
    mac_left_button_down = 1;
    SetTimer(v->hwnd, VT_ARROWDOWN, 50);
    SendMessage(v->hwnd, WM_TIMER, VT_ARROWDOWN, 0);
    EXPECT_EQ(v->arrowrepeat, 2u);
    EXPECT_EQ(v->toprow, 1);  // the first tick only starts the repeat
    SendMessage(v->hwnd, WM_TIMER, VT_ARROWDOWN, 0);
    SendMessage(v->hwnd, WM_TIMER, VT_ARROWDOWN, 0);
    EXPECT_GT(v->toprow, 1);
    int32_t top = v->toprow;
    SendMessage(v->hwnd, WM_TIMER, VT_ARROWUP, 0);
    EXPECT_LT(v->toprow, top);
    // The button up: the state goes and the timer stops.
    mac_left_button_down = 0;
    SendMessage(v->hwnd, WM_TIMER, VT_ARROWDOWN, 0);
    EXPECT_EQ(v->arrowrepeat, 0u);
    EXPECT_EQ(interval(v->hwnd, VT_ARROWDOWN), -1);
    text_free(t);
}

TEST_F(ViewTimer, DeferredJobsRunOnTheirTicks) {
    HTEXT t = doc(lines(40));
    HVIEW v = watched(t);
    all_rows(v);
    clock().advance(20);
    // 148: a reload asked for runs once, 10 ms later.
    view_reload_clear();
    view_reload_later(v);
    clock().advance(20);
    EXPECT_EQ(view_reload_count(v), 1);
    EXPECT_EQ(v->reloadreq, 0u);
    EXPECT_EQ(v->reloadguard, 0u);
    clock().advance(100);
    EXPECT_EQ(view_reload_count(v), 1);
    // 134 ends the freeze its bit stands for, and only then.
    int lock = v->redrawlock;
    view_lock_redraw(v, VLR_BEGIN);
    SendMessage(v->hwnd, WM_TIMER, VT_CHANGEFREEZE, 0);
    EXPECT_EQ(v->redrawlock, lock + 1);
    v->changefreeze = 1;
    SendMessage(v->hwnd, WM_TIMER, VT_CHANGEFREEZE, 0);
    EXPECT_EQ(v->redrawlock, lock);
    EXPECT_EQ(v->changefreeze, 0u);
    // 144 lays the rows below the caret's line out again.
    all_rows(v);
    int64_t total = view_line_total(v);
    SendMessage(v->hwnd, WM_TIMER, VT_BELOWCARET, 0);
    EXPECT_LT(view_line_total(v), total);
    EXPECT_TRUE(view_line(v, 1, 0));
    text_free(t);
}

int g_drawn = 0;
void count_drawn(HVIEW, int64_t, int32_t, int32_t) { g_drawn++; }

TEST_F(ViewTimer, TheLinelessRepaintDrawsNoLineText) {
    HTEXT t = doc(lines(5));
    HVIEW v = watched(t);
    all_rows(v);
    draw_paint_set_hook(count_drawn);
    g_drawn = 0;
    draw_paint(v, PAINT_ALL);
    EXPECT_GT(g_drawn, 0);
    g_drawn = 0;
    v->deferpending = 1;
    SendMessage(v->hwnd, WM_TIMER, VT_LINELESS, 0);
    EXPECT_EQ(g_drawn, 0);
    EXPECT_EQ(v->deferpending, 0u);
    EXPECT_EQ(v->rd.nolinetext, 0u);
    draw_paint_set_hook(nullptr);
    text_free(t);
}

// The input-delay timer after typing waits the delay the settings give, 500 ms without one.
TEST_F(ViewTimer, TheInputDelayComesFromTheSettings) {
    HTEXT t = doc("x\n");
    HVIEW v = watched(t);
    const ENVOPTS kept = cfg_prefs;
    HTEXT rec = text_new();
    for (const char* stored : {"", "250", "0"}) {
        SCOPED_TRACE(stored);
        text_setcur(rec, 0);
        text_delete(rec, text_len(rec));
        if (*stored) rec_settext(rec, PREF_INPUT_DELAY, stored);
        cfg_prefs_load(rec);
        view_input_timer_start(v);
        EXPECT_EQ(v->inputpending, 1u);
        EXPECT_EQ(interval(v->hwnd, VIEW_TIMER_INPUT), std::string(stored) == "250" ? 250 : 500);
    }
    text_free(rec);
    cfg_prefs = kept;
    text_free(t);
}

TEST_F(ViewTimer, TheEmptyTextWatchFollowsTheText) {
    HTEXT t = doc("");
    HTEXT other = doc("x\n");
    HVIEW v = watched(t);
    HVIEW p = watched(other);
    v->partnerview = p;
    v->emptywatch = 1;
    clock().advance(20);
    EXPECT_EQ(v->rd.overdraw, 1u);
    text_insert(t, "word", TI_BYTES | 4);
    view_layout_reset(v);
    clock().advance(100);
    EXPECT_EQ(v->rd.overdraw, 0u);
    // Without the option nothing is watched.
    v->emptywatch = 0;
    text_setcur(t, 0);
    text_delete(t, 4);
    view_layout_reset(v);
    clock().advance(100);
    EXPECT_EQ(v->rd.overdraw, 0u);
    text_free(other);
    text_free(t);
}

}  // namespace
