// The window layer with the host's application delegate in place (posted messages drain on the
// headless run loop), the 10 ms tick running and this thread as the UI thread.
#pragma once
#include "frame/AppDelegate.h"
#include "host/thr.h"
#include "host/timer.h"
#include "uifixture.h"

namespace uitest {

class LiveUiTest : public UiTest {
protected:
    AppDelegate delegate;
    HTHREAD saved_ui = 0;
    void SetUp() override {
        UiTest::SetUp();
        saved_ui = mac_ui_thread;
        mac_ui_thread = thr_self();
        pf::App::shared().setDelegate(&delegate);
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
    }
    void TearDown() override {
        UiTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
        mac_msg_reset();
        mac_ui_thread = saved_ui;
    }
};

}  // namespace uitest
