// Modal loops on the headless run loop: a dialog run from a window timer, its ends and result
// codes, nesting, the counters, and message boxes with their scripted answers.
#include <thread>

#include "base/code.h"
#include "base/mem.h"
#include "host/modal.h"
#include "queuefixture.h"
#include "ui/msgbox.h"

namespace {

using namespace wndtest;

class ModalTest : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        mac_modal_started = mac_modal_cancelled = mac_modal_ended = 0;
        frame = top(0, u"frame");
        dialog = top(0, u"dialog");
        startTick();
    }
    // Starts the dialog's loop from timer 1 of the frame (50 ms); timer 2 (20 ms) keeps counting.
    void runFromTimer() {
        SetTimer(frame, 1, 50);
        SetTimer(frame, 2, 20);
        log().hook = [this](HWND w, uint32_t msg, uint64_t wp, int64_t) {
            if (w == frame && msg == WM_TIMER && wp == 1) {
                KillTimer(frame, 1);
                depthInside = pf::App::shared().modalDepth();
                result = mac_run_modal(dialog);
                ran = true;
            }
            if (w == frame && msg == WM_TIMER && wp == 2) ticks++;
            if (w == frame && msg == WM_USER + 1) posted++;
        };
        h().advance(60);
        log().hook = nullptr;
    }
    // A worker thread posts to the frame, then the loop runs 100 ms.
    void stepWorkerAndWait() {
        h().modalStep([this] { std::thread([this] { PostMessage(frame, WM_USER + 1, 0, 0); }).join(); }, 100);
        h().modalStep([this] {
            ticksInside = ticks;
            postedInside = posted;
        });
    }

    HWND frame = nullptr, dialog = nullptr;
    int64_t result = 0;
    bool ran = false;
    int ticks = 0, posted = 0, ticksInside = 0, postedInside = 0, depthInside = -1;
};

TEST_F(ModalTest, DialogFromTimerRunsTickAndPostsAndEndsWithEachCode) {
    struct Case {
        const char* name;
        bool closeOk;
        std::function<void()> end;
        int64_t expected;
        int cancelled, ended;
    };
    const Case cases[] = {
        {"OK", false, [this] { EndDialog(dialog, nullptr, MODAL_OK); }, MODAL_OK, 0, 1},
        {"cancel", false, [this] { EndDialog(dialog, nullptr, MODAL_CANCEL); }, MODAL_CANCEL, 1, 0},
        {"command", false, [this] { EndDialog(dialog, nullptr, 32599); }, 32599, 0, 1},
        {"command above 2^31", false, [this] { EndDialog(dialog, nullptr, 0x85741075); }, 0x85741075, 0, 1},
        {"close button", false, [this] { h().closeButton(*dialog->nswindow); }, MODAL_CANCEL, 1, 0},
        {"close button, closing counts as OK", true, [this] { h().closeButton(*dialog->nswindow); },
         MODAL_OK, 1, 0},
        {"mac_cancel_modal", false, [] { mac_cancel_modal(); }, MODAL_CANCEL, 1, 0},
        {"mac_end_modal", false, [this] { EXPECT_EQ(mac_end_modal(dialog, 77), 1); }, 77, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mac_modal_started = mac_modal_cancelled = mac_modal_ended = 0;
        ticks = posted = 0;
        ran = false;
        if (c.closeOk)
            dialog->bits2 |= WND2_CLOSEOK;
        else
            dialog->bits2 &= ~WND2_CLOSEOK;
        stepWorkerAndWait();
        h().modalStep([this, &c] {
            EXPECT_TRUE(mac_modal_flag(dialog));
            c.end();
        });
        runFromTimer();
        ASSERT_TRUE(ran);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(depthInside, 0);
        EXPECT_GE(ticksInside, 4);  // 100 ms of a 20 ms timer inside the loop
        EXPECT_EQ(postedInside, 1);
        EXPECT_EQ(mac_modal_started, 1);
        EXPECT_EQ(mac_modal_cancelled, c.cancelled);
        EXPECT_EQ(mac_modal_ended, c.ended);
        EXPECT_EQ(mac_get_window_option(dialog, 579868), 1);
        EXPECT_EQ(mac_modal_flag(dialog), 0);
        EXPECT_EQ(pf::App::shared().modalDepth(), 0);
        EXPECT_EQ(log().count(WM_CLOSE, dialog), 0);  // a close click during the loop closes nothing
        EXPECT_EQ(h().modalStepsLeft(), 0u);
    }
}

TEST_F(ModalTest, NestedLoopsEndInnermostFirst) {
    HWND inner = top(0, u"inner");
    std::vector<std::string> order;
    int64_t innerResult = 0;
    h().modalStep([&] {
        innerResult = mac_run_modal(inner);
        order.push_back("inner");
    });
    h().modalStep([&] {
        EXPECT_EQ(pf::App::shared().modalDepth(), 2);
        // The outer dialog's bit is set, but the platform stops the innermost loop.
        EXPECT_EQ(mac_modal_flag(dialog), WNDC_MODAL);
        EndDialog(inner, nullptr, 1111);
    });
    h().modalStep([&] {
        EXPECT_EQ(pf::App::shared().modalDepth(), 1);
        EndDialog(dialog, nullptr, 2222);
    });
    runFromTimer();
    order.push_back("outer");
    EXPECT_EQ(innerResult, 1111);
    EXPECT_EQ(result, 2222);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(mac_modal_started, 2);
    EXPECT_EQ(mac_modal_ended, 2);
}

TEST_F(ModalTest, EndsExactlyOnceAndStopsWithoutALoopDoNothing) {
    EXPECT_EQ(mac_end_modal(dialog, MODAL_OK), 0);
    EXPECT_EQ(EndDialog(dialog, nullptr, MODAL_OK), 0);
    pf::App::shared().stopModal(5);  // no loop: ignored
    mac_cancel_modal();              // counted even so, as the platform ignores the stop
    EXPECT_EQ(mac_modal_cancelled, 1);
    h().modalStep([this] {
        EXPECT_EQ(EndDialog(dialog, nullptr, 10), 1);
        EXPECT_EQ(EndDialog(dialog, nullptr, 20), 0);  // the bit is clear already
        h().closeButton(*dialog->nswindow);            // posts WM_CLOSE: no loop of its own any more
    });
    runFromTimer();
    EXPECT_EQ(result, 10);
    EXPECT_EQ(mac_modal_ended, 1);
    h().pump();
    EXPECT_EQ(log().count(WM_CLOSE, dialog), 1);
}

TEST_F(ModalTest, ExhaustedScriptEndsTheLoopAndClearsTheWindowsBits) {
    runFromTimer();
    EXPECT_EQ(result, pf::App::kModalScriptEnded);
    EXPECT_EQ(dialog->caretbits & (WNDC_INMODAL | WNDC_MODAL), 0);
    // The cancel stop leaves no bit behind either, so a later close click is a plain close.
    h().modalStep([] { mac_cancel_modal(); });
    EXPECT_EQ(mac_run_modal(dialog), MODAL_CANCEL);
    h().closeButton(*dialog->nswindow);
    h().pump();
    EXPECT_EQ(log().count(WM_CLOSE, dialog), 1);
}

TEST_F(ModalTest, ADialogTornDownInsideItsLoopEndsItAsCancelled) {
    bool later = false;
    h().modalStep([this] { DestroyWindow(dialog); });
    h().modalStep([&] { later = true; });
    runFromTimer();
    EXPECT_EQ(result, MODAL_CANCEL);
    EXPECT_FALSE(later);  // no further step ran inside the gone window's loop
    EXPECT_EQ(h().modalStepsLeft(), 1u);
    EXPECT_EQ(pf::App::shared().modalDepth(), 0);
    EXPECT_EQ(mac_modal_cancelled, 1);
    EXPECT_EQ(EndDialog(dialog, nullptr, 5), 0);  // nothing left to end
}

TEST_F(ModalTest, AnOuterDialogTornDownInsideAnInnerLoopEndsWhenTheInnerDoes) {
    // The inner window apart (no owner), and one owned by the outer that goes with it.
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        h().reset();
        startTick();
        result = 0;
        dialog = top(0, u"dialog");
        HWND inner = CreateWindowEx(0, W(u"Probe"), W(u"inner"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                                    CW_USEDEFAULT, owned ? dialog : nullptr, 0, nullptr, nullptr);
        ASSERT_EQ(inner->owner == dialog, owned);
        int64_t innerResult = 0;
        bool later = false;
        h().modalStep([&] {
            h().modalStep([&] { DestroyWindow(dialog); });
            h().modalStep([&] { EndDialog(inner, nullptr, 7); });
            h().modalStep([&] { later = true; });
            innerResult = mac_run_modal(inner);
        });
        runFromTimer();
        EXPECT_EQ(innerResult, owned ? MODAL_CANCEL : 7);
        EXPECT_EQ(result, MODAL_CANCEL);
        EXPECT_EQ(later, false);
        EXPECT_EQ(pf::App::shared().modalDepth(), 0);
        if (!owned) DestroyWindow(inner);
    }
}

TEST_F(ModalTest, ACloseClickBelowTheInnermostLoopEndsNoLoop) {
    HWND inner = top(0, u"inner");
    inner->bits2 |= WND2_CLOSEOK;
    int64_t innerResult = 0;
    h().modalStep([&] {
        h().modalStep([&] { h().closeButton(*dialog->nswindow); });
        h().modalStep([&] {
            EXPECT_EQ(pf::App::shared().modalDepth(), 2);  // the inner loop still runs
            EndDialog(inner, nullptr, 7);
        });
        h().modalStep([&] { EXPECT_EQ(EndDialog(dialog, nullptr, 43), 1); });
        innerResult = mac_run_modal(inner);
    });
    runFromTimer();
    EXPECT_EQ(innerResult, 7);
    EXPECT_EQ(result, 43);  // the outer's own end still ends its loop
    EXPECT_EQ(log().count(WM_CLOSE, dialog), 0);
    EXPECT_EQ(h().modalStepsLeft(), 0u);
}

TEST_F(ModalTest, ARecordFreedDuringTheLoopIsNotTouchedAfterIt) {
    // Torn down while an inner loop runs, so its own loop goes on until that one ends.
    HWND inner = top(0, u"inner");
    h().modalStep([&] {
        h().modalStep([this] { DestroyWindow(dialog); }, 51000);  // the tick frees the record meanwhile
        h().modalStep([] { pf::App::shared().stopModal(9); });
        mac_run_modal(inner);
    });
    runFromTimer();
    EXPECT_EQ(result, MODAL_CANCEL);  // under the address sanitizer: no use after free
    EXPECT_FALSE(mac_is_destroyed_record(dialog));  // it really was freed
}

TEST_F(ModalTest, EndDialogGoesToTheOpenPopup) {
    HWND popup = top(0, u"popup");
    int64_t popupResult = 0;
    h().modalStep([&] { popupResult = mac_run_modal(popup); });  // the popup runs inside the dialog
    h().modalStep([&] {
        win_popup = popup;
        EXPECT_EQ(EndDialog(dialog, nullptr, 42), 1);  // ends the popup's loop, not the dialog's
        win_popup = nullptr;
    });
    h().modalStep([&] { EXPECT_EQ(EndDialog(dialog, nullptr, 43), 1); });
    runFromTimer();
    EXPECT_EQ(popupResult, 42);
    EXPECT_EQ(result, 43);
}

TEST_F(ModalTest, RunLoopWaitKeepsTimersRunning) {
    SetTimer(frame, 2, 20);
    log().hook = [this](HWND w, uint32_t msg, uint64_t wp, int64_t) {
        if (w == frame && msg == WM_TIMER && wp == 2) ticks++;
    };
    uint32_t before = GetTickCount();
    mac_run_loop_wait(200);
    EXPECT_EQ(GetTickCount() - before, 200u);
    EXPECT_GE(ticks, 9);
}

TEST_F(ModalTest, MessageBoxesAnswerWithTheButtonSetsCodes) {
    // The message is in the internal code; the platform gets UTF-8.
    char* q = code_wtombdup(reinterpret_cast<const uint16_t*>(u"保存しますか？"));
    const std::string question = q;
    mem_free(q);
    using B = std::vector<std::string>;
    const B ok{" OK (&Y) "}, ync{" はい(&Y) ", "いいえ(&N)", "キャンセル"};
    struct Case {
        uint32_t flags;
        int answer;  // button index, -1 Escape, -2 none scripted
        bool checked;
        int expected;
        B buttons;
        int defaultButton, cancelButton;
    };
    const Case cases[] = {
        {0, 0, false, 6, ok, 0, -1},
        {0, -1, false, 2, ok, 0, -1},  // Escape cancels even an OK box
        {0, -2, false, 2, ok, 0, -1},
        {1, 0, false, 6, ync, 0, 2},
        {1, 1, false, 7, ync, 0, 2},
        {1, 2, false, 2, ync, 0, 2},
        {1, -1, false, 2, ync, 0, 2},
        {0x101, 1, false, 7, ync, 1, 2},
        {0x201, 0, true, 556626173, ync, 0, 2},
        {0x201, 1, true, 7, ync, 0, 2},  // only yes carries the tick
        {0x201, 0, false, 6, ync, 0, 2},
        {0x200, 0, true, 556626173, ok, 0, -1},
        {0x1, 0, true, 6, ync, 0, 2},  // no check box, nothing ticked
        {2, 0, false, 6, {"保存する(&Y)", "保存しない(&N)", "キャンセル"}, 0, 2},
        {6, 1, false, 7, {"前方へジャンプ(&Y)", "後方へジャンプ(&N)", "キャンセル"}, 0, 2},
        {7, 2, false, 2, {"指定しない(&Y)", "指定する(&N)", "キャンセル"}, 0, 2},
        {8, 0, false, 6, ync, 0, 2},  // a set not listed: yes, no and cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " answer " << c.answer);
        h().reset();
        if (c.answer >= -1) h().answerAlert({c.answer, c.checked});
        EXPECT_EQ(mac_message_box((question + " 3").c_str(), c.flags, nullptr), c.expected);
        ASSERT_EQ(h().alertsShown().size(), 1u);
        const pf::Alert& a = h().alertsShown()[0];
        EXPECT_EQ(a.message, "保存しますか？ 3");
        EXPECT_EQ(a.buttons, c.buttons);
        EXPECT_EQ(a.defaultButton, c.defaultButton);
        EXPECT_EQ(a.cancelButton, c.cancelButton);
        EXPECT_EQ(a.checkBox, (c.flags & 0x200) ? "今後このメッセージを表示しない(&I)" : "");
    }
    h().reset();
    h().answerAlert({1, false});
    EXPECT_EQ(mac_message_box("x", 0x101, nullptr), 7);
    EXPECT_EQ(h().alertsShown()[0].defaultButton, 1);
    EXPECT_EQ(mac_message_box("x", 1, nullptr), 2);  // unanswered: Escape
    EXPECT_EQ(h().alertsShown()[1].defaultButton, 0);
    mac_message_box("y", 0, nullptr);
    EXPECT_EQ(h().alertsShown()[2].buttons, ok);
    EXPECT_NE(win_trace_contents().find("y\n"), std::string::npos);
    h().answerAlert({1, false});
    EXPECT_EQ(mac_alertf("%d files", 3), 0);
    const pf::Alert& info = h().alertsShown()[3];
    EXPECT_EQ(info.title, "Information");
    EXPECT_EQ(info.message, "3 files");
    EXPECT_EQ(info.buttons, (B{"OK", "Cancel"}));
    EXPECT_EQ(mac_alertf("%s", std::string(1200, 'a').c_str()), 0);  // unanswered: Cancel
    EXPECT_EQ(h().alertsShown()[4].message.size(), 1000u);
    h().answerAlert({0, false});
    EXPECT_EQ(mac_alertf("ok"), 1);
}

}  // namespace
