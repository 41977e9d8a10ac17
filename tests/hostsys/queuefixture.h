// The window-system fixture with the host's application delegate in place, so that the
// queue's wake-ups drain the queue on the headless run loop, and the 10 ms tick on demand.
#pragma once
#include "base/chr.h"
#include "view/smartroads.h"
#include "frame/AppDelegate.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "ui/window.h"
#include "host/wndfixture.h"

namespace queuetest {

class QueueTest : public wndtest::WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        chr_init();  // the start-up's; dispatch classifies characters
        cfg_prefs = {};
        qin_pop.popup = nullptr;
        qin_pop.flags = 0;
        win_popup = win_popup_menu = nullptr;
        mac_modifier_flags = 0;
        mac_caret_phase = 0;
        mac_caret_time = GetTickCount();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        pf::App::shared().setDelegate(nullptr);
        qin_pop.popup = nullptr;
        win_popup = win_popup_menu = nullptr;
        if (win_trace_text) text_free(win_trace_text);
        win_trace_text = nullptr;
        cfg_prefs = {};
        WndTest::TearDown();
        mac_msg_reset();  // what teardown posted (WM_QUITAPP of the last frame)
    }
    // The 10 ms platform timer that posts WM_TICK, as the start-up makes it.
    void startTick() { pf::App::shared().addRepeatingTimer(0.01, mac_post_tick); }

    AppDelegate delegate;
};

}  // namespace queuetest
