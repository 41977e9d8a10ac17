#include <atomic>
#include <thread>

#include "fixture.h"

namespace {

struct Recorder : pf::AppDelegate {
    int launched = 0, wakes = 0, terminating = 0;
    bool allowTerminate = true;
    std::function<void()> onWake;
    std::thread::id wakeThread;
    void didFinishLaunching() override { launched++; }
    bool shouldTerminate() override { return allowTerminate; }
    void willTerminate() override { terminating++; }
    bool filterEvent(const pf::AppEvent& e) override {
        if (e.kind != pf::AppEvent::Wake) return false;
        wakes++;
        wakeThread = std::this_thread::get_id();
        if (onWake) onWake();
        return true;
    }
};

}  // namespace

using PlatformTimers = PlatformTest;

TEST_F(PlatformTimers, AdvanceFiresOncePerTenMillisecondStep) {
    int ticks = 0;
    pf::TimerId id = pf::App::shared().addRepeatingTimer(0.01, [&] { ticks++; });
    ASSERT_NE(id, 0u);
    h().advance(100);
    EXPECT_EQ(ticks, 10);
    h().advance(5);
    EXPECT_EQ(ticks, 10);  // half a period
    h().advance(5);
    EXPECT_EQ(ticks, 11);
    h().pump();  // nothing is due
    EXPECT_EQ(ticks, 11);
}

TEST_F(PlatformTimers, StallFiresOnceWithoutCatchingUp) {
    int ticks = 0;
    pf::App::shared().addRepeatingTimer(0.01, [&] { ticks++; });
    h().stall(300);
    EXPECT_EQ(ticks, 1);
    h().advance(5);
    EXPECT_EQ(ticks, 1);  // the next one is a full period after the late one
    h().advance(5);
    EXPECT_EQ(ticks, 2);
    // The clock only jumps: nothing fires until the loop runs again.
    h().clock().jump(50);
    EXPECT_EQ(ticks, 2);
    h().pump();
    EXPECT_EQ(ticks, 3);
}

TEST_F(PlatformTimers, LongerPeriodsAreMeasuredFromTheLastFiring) {
    int ticks = 0;
    pf::App::shared().addRepeatingTimer(0.025, [&] { ticks++; });
    h().advance(100);  // due at 25, seen at 30; then 55 -> 60, 85 -> 90
    EXPECT_EQ(ticks, 3);
}

TEST_F(PlatformTimers, RemovedFromItsOwnCallbackAndOthersKeepGoing) {
    int a = 0, b = 0;
    pf::TimerId ida = 0;
    ida = pf::App::shared().addRepeatingTimer(0.01, [&] {
        if (++a == 3) pf::App::shared().removeTimer(ida);
    });
    pf::TimerId idb = pf::App::shared().addRepeatingTimer(0.01, [&] { b++; });
    h().advance(100);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(h().timerCount(), 1u);
    pf::App::shared().removeTimer(idb);
    pf::App::shared().removeTimer(idb);  // twice is harmless
    h().advance(50);
    EXPECT_EQ(b, 10);
}

TEST_F(PlatformTimers, RejectsEmptyCallbacksAndNonPositivePeriods) {
    EXPECT_EQ(pf::App::shared().addRepeatingTimer(0, [] {}), 0u);
    EXPECT_EQ(pf::App::shared().addRepeatingTimer(-1, [] {}), 0u);
    EXPECT_EQ(pf::App::shared().addRepeatingTimer(0.01, nullptr), 0u);
    EXPECT_EQ(h().timerCount(), 0u);
}

TEST_F(PlatformTimers, ManualClockDrivesBothClocks) {
    std::uint64_t start = pf::clock().realtimeMs();
    EXPECT_EQ(pf::clock().monotonicSeconds(), 0);
    h().advance(1234);
    EXPECT_EQ(pf::clock().realtimeMs() - start, 1234u);
    EXPECT_DOUBLE_EQ(pf::clock().monotonicSeconds(), 1.234);
}

using PlatformWake = PlatformTest;

TEST_F(PlatformWake, PostFromAnotherThreadReachesFilterEventOnceOnTheUiThread) {
    Recorder r;
    pf::App::shared().setDelegate(&r);
    std::thread t([] { pf::App::shared().postWake(); });
    t.join();
    EXPECT_EQ(h().wakeEventsPosted(), 1);
    EXPECT_EQ(r.wakes, 0);  // nothing is delivered before the loop runs
    h().pump();
    EXPECT_EQ(r.wakes, 1);
    EXPECT_EQ(r.wakeThread, std::this_thread::get_id());
    h().pump();
    EXPECT_EQ(r.wakes, 1);
}

TEST_F(PlatformWake, EveryPostFromManyThreadsIsDeliveredExactlyOnce) {
    Recorder r;
    pf::App::shared().setDelegate(&r);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([] {
            for (int k = 0; k < 250; k++) pf::App::shared().postWake();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(h().wakeEventsPosted(), 1000);
    h().pump();
    EXPECT_EQ(r.wakes, 1000);
}

TEST_F(PlatformWake, PostedInsideTheHandlerComesInTheSamePump) {
    Recorder r;
    r.onWake = [&] {
        if (r.wakes == 1) pf::App::shared().postWake();
    };
    pf::App::shared().setDelegate(&r);
    pf::App::shared().postWake();
    h().pump();
    EXPECT_EQ(r.wakes, 2);
}

TEST_F(PlatformWake, ArrivesInsideANestedLoop) {
    // A timer callback runs the loop itself, as a modal loop does; a post from a worker during it
    // must be delivered there, not only after it returns.
    Recorder r;
    pf::App::shared().setDelegate(&r);
    int wakesSeenInside = -1;
    pf::TimerId id = 0;
    id = pf::App::shared().addRepeatingTimer(0.01, [&] {
        pf::App::shared().removeTimer(id);
        std::thread([] { pf::App::shared().postWake(); }).join();
        pf::App::shared().runUntil(0.05);
        wakesSeenInside = r.wakes;
    });
    h().advance(10);
    EXPECT_EQ(wakesSeenInside, 1);
    EXPECT_EQ(r.wakes, 1);
}

using PlatformApp = PlatformTest;

TEST_F(PlatformApp, RunLaunchesAndReturnsHeadless) {
    Recorder r;
    pf::App::shared().setDelegate(&r);
    char arg0[] = "vorevovo", arg1[] = "a.txt";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(pf::App::shared().run(2, argv), 0);
    EXPECT_EQ(r.launched, 1);
    EXPECT_EQ(pf::App::shared().arguments(), (std::vector<pf::Utf8>{"vorevovo", "a.txt"}));
}

TEST_F(PlatformApp, TerminateAsksTheDelegateFirst) {
    Recorder r;
    pf::App::shared().setDelegate(&r);
    r.allowTerminate = false;
    pf::App::shared().terminate();
    EXPECT_FALSE(h().terminated());
    EXPECT_EQ(r.terminating, 0);
    r.allowTerminate = true;
    pf::App::shared().terminate();
    EXPECT_TRUE(h().terminated());
    EXPECT_EQ(r.terminating, 1);
}

TEST_F(PlatformApp, InitAnswersForTheRunningBackendOnly) {
    EXPECT_TRUE(pf::init(pf::Backend::Headless));
    EXPECT_FALSE(pf::init(pf::Backend::Gtk));  // not linked here, and another one runs
    EXPECT_NE(pf::headless(), nullptr);
}
