// The posted-message queue, its wake-ups, dispatch and the direct call path.
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "queuefixture.h"
#include "text/textchr.h"
#include "view/dizaro.h"

using namespace wndtest;
using Queue = queuetest::QueueTest;

namespace {

// The candidate popup's procedure: answers the keys in `taken`, records everything.
std::vector<Received> g_popup;
std::vector<int> g_taken;
int64_t popupProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    g_popup.push_back({w, msg, wp, lp, posted});
    if (msg == WM_KEYDOWN) return std::find(g_taken.begin(), g_taken.end(), int(wp)) != g_taken.end() ? 1 : 0;
    return 0;
}

int64_t refuseClose(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    log().all.push_back({w, msg, wp, lp, posted});
    return msg == WM_CLOSE ? 0 : w->cls->lpfnWndProc(w, msg, wp, lp, posted);
}

int64_t answer42(HWND, uint32_t msg, uint64_t, int64_t, int) { return msg == WM_USER ? 42 : 0; }

}  // namespace

TEST_F(Queue, PostsFromManyThreadsArriveOnceEachInPerThreadOrderOnTheUiThread) {
    HWND w = top();
    constexpr int kThreads = 4, kEach = 4000;
    std::thread::id ui = std::this_thread::get_id();
    std::map<int, std::vector<int>> seen;  // thread -> sequence numbers in arrival order
    int offThread = 0;
    log().hook = [&](HWND, uint32_t msg, uint64_t wp, int64_t lp) {
        if (msg != WM_USER) return;
        if (std::this_thread::get_id() != ui) offThread++;
        seen[int(wp)].push_back(int(lp));
    };
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; t++)
        workers.emplace_back([&, t] {
            started++;
            while (started < kThreads) std::this_thread::yield();
            for (int i = 0; i < kEach; i++) ASSERT_EQ(PostMessage(w, WM_USER, uint64_t(t), i), 1);
        });
    // The UI thread drains while the workers post.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto total = [&] {
        size_t n = 0;
        for (auto& [t, v] : seen) n += v.size();
        return n;
    };
    while (total() < size_t(kThreads * kEach) && std::chrono::steady_clock::now() < end) {
        if (!h().pump()) std::this_thread::yield();
    }
    for (auto& t : workers) t.join();
    h().pump();
    EXPECT_EQ(offThread, 0);
    ASSERT_EQ(seen.size(), size_t(kThreads));
    for (auto& [t, v] : seen) {
        ASSERT_EQ(v.size(), size_t(kEach)) << "thread " << t;
        for (int i = 0; i < kEach; i++) ASSERT_EQ(v[i], i) << "thread " << t;
    }
    EXPECT_EQ(mac_msg_count(nullptr), 0);
}

TEST_F(Queue, ABurstWakesOnceAndAnUnansweredWakeIsRepostedAfter300ms) {
    HWND w = top();
    for (int i = 0; i < 1000; i++) PostMessage(w, WM_USER, i, 0);
    EXPECT_EQ(h().wakeEventsPosted(), 1);
    h().clock().jump(300);  // still pending, and not older than 300 ms
    PostMessage(w, WM_USER, 1000, 0);
    EXPECT_EQ(h().wakeEventsPosted(), 1);
    h().clock().jump(1);
    PostMessage(w, WM_USER, 1001, 0);
    EXPECT_EQ(h().wakeEventsPosted(), 2);
    h().pump();
    ASSERT_EQ(log().count(WM_USER), 1002);
    for (int i = 0; i < 1002; i++) {
        const Received& r = log().all[log().index(WM_USER, w) + i];
        EXPECT_EQ(r.wp, uint64_t(i));
        EXPECT_EQ(r.posted, 1);
    }
    // Drained: the next post wakes again.
    PostMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(h().wakeEventsPosted(), 3);
}

TEST_F(Queue, PostsMadeWhileABatchRunsComeWithTheNextWake) {
    HWND w = top();
    int reposted = 0;
    log().hook = [&](HWND hw, uint32_t msg, uint64_t wp, int64_t) {
        if (msg == WM_USER && wp < 3) {
            PostMessage(hw, WM_USER, wp + 1, 0);
            reposted++;
        }
    };
    PostMessage(w, WM_USER, 0, 0);
    h().pump();
    EXPECT_EQ(reposted, 3);
    EXPECT_EQ(log().count(WM_USER), 4);
    EXPECT_EQ(h().wakeEventsPosted(), 4);  // the pending flag is cleared before each drain
}

TEST_F(Queue, RepaintIsCoalescedPerWindowAndMarksTheNativeView) {
    HWND parent = top();
    HWND a = placed(parent, 0, 0, 50, 40);
    HWND b = placed(parent, 50, 0, 50, 40);
    EXPECT_EQ(PostMessage(a, WM_REPAINT, 0, 0), 1);
    EXPECT_EQ(PostMessage(a, WM_REPAINT, 0, 0), 0);
    EXPECT_EQ(PostMessage(b, WM_REPAINT, 0, 0), 1);
    EXPECT_EQ(PostMessage(nullptr, WM_REPAINT, 0, 0), 0);  // a window is required
    EXPECT_EQ(mac_msg_count(a), 1);
    h().clearRecords();
    h().pump();
    EXPECT_EQ(log().count(WM_REPAINT), 0);  // the dispatcher's, never the procedure's
    int marked = 0;
    for (const auto& c : h().calls())
        if (c.name == "setNeedsDisplayInRect" && c.view == a->nsview) marked++;
    EXPECT_EQ(marked, 1);
    EXPECT_FALSE(a->bits2 & WND2_REPAINTQUEUED);
    EXPECT_EQ(PostMessage(a, WM_REPAINT, 0, 0), 1);

    // A view whose no-redraw byte is set drops it.
    tagDIZARO v{};
    v.noredraw = 1;
    b->view = &v;
    PostMessage(b, WM_REPAINT, 0, 0);
    h().clearRecords();
    h().pump();
    for (const auto& c : h().calls()) EXPECT_NE(c.view, b->nsview);
    EXPECT_FALSE(b->bits2 & WND2_REPAINTQUEUED);
    b->view = nullptr;
}

TEST_F(Queue, WindowlessMessagesOtherThanTheThreeAreDropped) {
    HWND w = top();
    SetTimer(w, 9, 0);
    PostMessage(nullptr, WM_USER, 0, 0);
    PostMessage(nullptr, WM_CLOSE, 0, 0);
    EXPECT_EQ(mac_msg_count(nullptr), 2);
    h().pump();
    EXPECT_EQ(mac_msg_count(nullptr), 0);
    EXPECT_EQ(log().count(WM_USER), 0);
    EXPECT_EQ(log().count(WM_TIMER), 0);  // no tick ran
    PostMessage(nullptr, WM_TICK, 0, 0);
    h().pump();
    EXPECT_EQ(log().count(WM_TIMER, w), 1);
    EXPECT_FALSE(h().terminated());
}

TEST_F(Queue, SendRunsAtOnceAndTheOwnProcedureWins) {
    HWND w = top();
    EXPECT_EQ(SendMessage(w, WM_USER, 5, 6), 0);
    ASSERT_EQ(log().count(WM_USER, w), 1);
    EXPECT_EQ(log().all.back().posted, 0);
    EXPECT_EQ(mac_msg_count(nullptr), 0);
    SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<int64_t>(answer42));
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 42);
    EXPECT_EQ(CallWindowProc(w, WM_USER, 0, 0, 1), 42);
    EXPECT_EQ(log().count(WM_USER, w), 1);  // the class's procedure was not called again
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);

    // A class without a procedure, and a destroyed window, answer 0 without a call.
    WNDCLASSW bare{};
    bare.lpszClassName = W(u"Bare");
    RegisterClass(&bare);
    HWND b = CreateWindowEx(0, W(u"Bare"), nullptr, WND_STYLE_LIGHT, 0, 0, 1, 1, w, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SendMessage(b, WM_USER, 0, 0), 0);
    DestroyWindow(w);
    EXPECT_EQ(CallWindowProc(w, WM_USER, 0, 0, 0), 0);
}

TEST_F(Queue, CloseIsPostedAndHappensFromTheQueue) {
    HWND w = top();
    EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(log().count(WM_CLOSE, w), 0);
    h().pump();
    EXPECT_EQ(log().count(WM_CLOSE, w), 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(w->bits2 & WND2_CLOSED);  // it had a native window
    EXPECT_FALSE(record(w).visible);
    // Destroyed: nothing is posted.
    EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(mac_msg_count(nullptr), 0);
}

TEST_F(Queue, MessagesOfAWindowDestroyedBeforeOrDuringTheDrainAreDropped) {
    HWND a = top(), b = top(), c = top();
    PostMessage(a, WM_USER, 1, 0);
    DestroyWindow(a);
    EXPECT_EQ(mac_msg_count(a), 0);  // teardown took its queued messages
    // b is destroyed by its first message; its second never arrives, c's does.
    log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t) {
        if (w == b && msg == WM_USER && wp == 1) DestroyWindow(b);
    };
    PostMessage(b, WM_USER, 1, 0);
    PostMessage(b, WM_USER, 2, 0);
    PostMessage(c, WM_USER, 3, 0);
    h().pump();
    EXPECT_EQ(log().count(WM_USER, a), 0);
    EXPECT_EQ(log().count(WM_USER, b), 1);
    EXPECT_EQ(log().count(WM_USER, c), 1);
}

TEST_F(Queue, TheSwallowBitEatsOneCharacter) {
    HWND w = top();
    w->bits2 |= WND2_SWALLOWCHAR;
    PostMessage(w, WM_KEYDOWN, 'A', 0);  // only a character is swallowed
    PostMessage(w, WM_CHAR, 'a', 0);
    PostMessage(w, WM_CHAR, 'b', 0);
    h().pump();
    EXPECT_EQ(log().count(WM_KEYDOWN, w), 1);
    ASSERT_EQ(log().count(WM_CHAR, w), 1);
    EXPECT_EQ(log().all[log().index(WM_CHAR, w)].wp, uint64_t('b'));
    EXPECT_FALSE(w->bits2 & WND2_SWALLOWCHAR);
}

TEST_F(Queue, InputIsHandledWithTheModifiersHeldWhenItWasPosted) {
    HWND w = top();
    std::vector<uint32_t> seen;  // the modifiers each character was handled with
    log().hook = [&](HWND, uint32_t msg, uint64_t wp, int64_t) {
        if (msg != WM_CHAR) return;
        seen.push_back(mac_modifier_flags);
        if (wp == 'c') mac_modifier_flags = pf::kOption;  // a modifier event while it runs
    };
    struct Case {
        const char* what;
        uint32_t atPost, atDrain;
        int input;
        char ch;
        uint32_t handled, after;
    } cases[] = {
        {"Control went up before the drain", pf::kControl, 0, 1, 1, pf::kControl, 0},
        {"Shift went down before the drain", 0, pf::kShift, 1, 'a', 0, pf::kShift},
        {"not input: the state now", pf::kControl, 0, 0, 'b', 0, 0},
        {"a change while it runs stays", pf::kControl, 0, 1, 'c', pf::kControl, pf::kOption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        mac_modifier_flags = c.atPost;
        mac_post_message(w, WM_CHAR, uint64_t(c.ch), 0, c.input);
        mac_modifier_flags = c.atDrain;
        h().pump();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.handled);
        EXPECT_EQ(mac_modifier_flags, c.after);
    }
    mac_modifier_flags = 0;
}

TEST_F(Queue, FocusMessagesFollowTheFocusAtDispatchTime) {
    HWND a = top(), b = top();
    mac_focus_window = a;
    PostMessage(b, WM_SETFOCUS, 0, 0);  // b lost the focus before the drain
    PostMessage(a, WM_SETFOCUS, 0, 0);
    PostMessage(a, WM_KILLFOCUS, 0, 0);  // for the focus window: remembered, not delivered
    PostMessage(b, WM_KILLFOCUS, 0, 0);
    mac_post_message(b, WM_SETFOCUS, 0, 0, 1);  // the input branch passes it on
    h().pump();
    EXPECT_EQ(log().count(WM_SETFOCUS, a), 1);
    EXPECT_EQ(log().count(WM_SETFOCUS, b), 1);
    EXPECT_EQ(log().count(WM_KILLFOCUS, a), 0);
    EXPECT_TRUE(a->bits1 & WND1_FOCUSRESTORE);
    EXPECT_EQ(log().count(WM_KILLFOCUS, b), 1);
    EXPECT_FALSE(b->bits1 & WND1_FOCUSRESTORE);
    mac_focus_window = nullptr;
}

TEST_F(Queue, TheCandidatePopupSeesKeysFirst) {
    HWND target = top();
    HWND popup = top(WND_STYLE_POPUP, u"QUICKINPUT");
    SetWindowLongPtr(popup, GWL_WNDPROC, reinterpret_cast<int64_t>(popupProc));
    qin_pop.popup = popup;
    g_popup.clear();
    g_taken = {'5', 13};
    struct Case {
        uint32_t msg;
        uint64_t wp;
        int offered;   // WM_KEYDOWN the popup got
        int reaches;   // the target got it
    } cases[] = {
        {WM_CHAR, '5', '5', 0},       // a digit character is offered as a key and taken
        {WM_CHAR, '7', '7', 1},       // offered, answered 0: goes on
        {WM_CHAR, 'a', 0, 1},         // not a digit: not offered
        {WM_CHAR, 0x8250, 0, 1},      // a double-byte character is never a digit key
        {WM_KEYDOWN, 13, 13, 0},      // Return, taken
        {WM_KEYDOWN, 9, 9, 1},        // Tab, answered 0
        {WM_KEYDOWN, 'A', 0, 1},      // not one of the popup's keys
    };
    for (const Case& c : cases) {
        g_popup.clear();
        log().all.clear();
        mac_post_message(target, c.msg, c.wp, 7, 1);
        h().pump();
        SCOPED_TRACE(testing::Message() << c.msg << " " << c.wp);
        if (c.offered) {
            ASSERT_EQ(g_popup.size(), 1u);
            EXPECT_EQ(g_popup[0].msg, WM_KEYDOWN);
            EXPECT_EQ(g_popup[0].wp, uint64_t(c.offered));
            EXPECT_EQ(g_popup[0].lp, 7);
        } else {
            EXPECT_TRUE(g_popup.empty());
        }
        EXPECT_EQ(log().count(c.msg, target), c.reaches);
    }
    // Not posted as input: no filter at all.
    g_popup.clear();
    PostMessage(target, WM_CHAR, '5', 0);
    h().pump();
    EXPECT_TRUE(g_popup.empty());
}

TEST_F(Queue, ControlPAndNMoveInTheCandidatePopupWhenAllowed) {
    HWND target = top();
    HWND popup = top(WND_STYLE_POPUP, u"QUICKINPUT");
    SetWindowLongPtr(popup, GWL_WNDPROC, reinterpret_cast<int64_t>(popupProc));
    qin_pop.popup = popup;
    g_taken = {};
    mac_modifier_flags = pf::kControl;
    struct Case {
        uint8_t pref, state;
        uint32_t mods;
        uint64_t key;
        bool moves;
    } cases[] = {
        {1, 0, pf::kControl, 'P', true},
        {1, 0, pf::kControl, 'N', true},
        {0, 0, pf::kControl, 'P', false},                    // the preference is off
        {1, QIN_OWNSKEYS, pf::kControl, 'N', false},         // the popup owns the keyboard
        {1, 0, pf::kControl | pf::kShift, 'P', false},       // exactly Control
        {1, 0, 0, 'P', false},
    };
    for (const Case& c : cases) {
        cfg_prefs.qinctrlpn = c.pref;
        qin_pop.flags = c.state;
        mac_modifier_flags = c.mods;
        g_popup.clear();
        log().all.clear();
        mac_post_message(target, WM_KEYDOWN, c.key, 0, 1);
        h().pump();
        SCOPED_TRACE(testing::Message() << int(c.pref) << int(c.state) << " " << c.mods << " " << char(c.key));
        int moved = 0;
        for (const auto& r : g_popup) moved += r.msg == WM_DOCOMMAND && r.wp == 10782199 && r.posted == 1;
        EXPECT_EQ(moved, c.moves ? 1 : 0);
        // A popup that holds the keyboard takes every key for its list (none here: consumed).
        EXPECT_EQ(log().count(WM_KEYDOWN, target), c.moves || c.state ? 0 : 1);
    }
    mac_modifier_flags = 0;
}

TEST_F(Queue, TheMessageTraceWritesOneLinePerDispatchedMessage) {
    HWND w = top();
    win_trace_text = text_new();
    cfg_prefs.msgtrace = 1;
    PostMessage(w, WM_USER, 0x1234, -1);
    PostMessage(nullptr, WM_TICK, 0, 0);
    h().pump();
    cfg_prefs.msgtrace = 0;
    PostMessage(w, WM_USER, 0, 0);
    h().pump();
    EXPECT_STREQ(text_cstr(win_trace_text), "Probe m=400 w=1234 l=ffffffffffffffff\r\nnl m=116 w=0 l=0\r\n");
}

TEST_F(Queue, AfterWillTerminatePostingIsAnImmediateCall) {
    HWND w = top(), v = top();
    delegate.willTerminate();
    EXPECT_EQ(PostMessage(w, WM_USER, 1, 2), 0);  // the procedure's result
    ASSERT_EQ(log().count(WM_USER, w), 1);
    EXPECT_EQ(log().all.back().posted, 0);
    SetWindowLongPtr(v, GWL_WNDPROC, reinterpret_cast<int64_t>(answer42));
    EXPECT_EQ(PostMessage(v, WM_USER, 0, 0), 42);
    EXPECT_EQ(PostMessage(w, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(w));  // closed before PostMessage returned
    // The tick and repaints are still queued.
    EXPECT_EQ(PostMessage(nullptr, WM_TICK, 0, 0), 1);
    EXPECT_EQ(PostMessage(v, WM_REPAINT, 0, 0), 1);
    EXPECT_EQ(mac_msg_count(nullptr), 2);
}

TEST_F(Queue, PostQuitMessageEndsTheLoop) {
    top();
    PostQuitMessage(3);
    EXPECT_FALSE(h().terminated());
    ASSERT_EQ(mac_msg_count(nullptr), 1);
    EXPECT_EQ(mac_msg_queue->message, WM_QUITAPP);
    EXPECT_EQ(mac_msg_queue->wParam, 0u);
    h().pump();
    EXPECT_TRUE(h().terminated());
    EXPECT_EQ(mac_sync_delivery.load(), 1);
}

TEST_F(Queue, RefusedTerminationKeepsTheLoopRunning) {
    // Editor windows are those of the frame class; the first refuses to close.
    HWND refusing = win_open_first_frame(), accepting = win_open_first_frame();
    ASSERT_TRUE(refusing && accepting);
    SetWindowLongPtr(refusing, GWL_WNDPROC, reinterpret_cast<int64_t>(refuseClose));
    PostMessage(nullptr, WM_QUITAPP, 0, 0);
    h().pump();
    EXPECT_FALSE(h().terminated());
    EXPECT_EQ(log().count(WM_CLOSE, refusing), 1);
    EXPECT_TRUE(IsWindow(refusing));
    EXPECT_TRUE(IsWindow(accepting));  // asked after the refusal: never
    EXPECT_EQ(mac_sync_delivery.load(), 0);
    PostMessage(accepting, WM_USER, 0, 0);  // still queued, still dispatched
    EXPECT_EQ(mac_msg_count(accepting), 1);
    h().pump();
    EXPECT_EQ(mac_msg_count(nullptr), 0);
}

TEST_F(Queue, TickCountComparesByUnsignedDifferences) {
    uint32_t a = GetTickCount();
    h().clock().jump(1234);
    EXPECT_EQ(GetTickCount() - a, 1234u);
    EXPECT_EQ(uint32_t(pf::clock().realtimeMs()), GetTickCount());
}
