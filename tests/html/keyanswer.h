// Typed answers for the dialogs of view tests: the host's application delegate in place and the
// 10 ms tick running, so that keys posted by the headless backend's modal steps reach the
// dialog's loop; keys() and type() queue one step per key.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/AppDelegate.h"
#include "host/thr.h"
#include "host/timer.h"
#include "platform/headless.h"

namespace keyanswer {

class Live {
public:
    void start() {
        saved_ui = mac_ui_thread;
        mac_ui_thread = thr_self();
        pf::App::shared().setDelegate(&delegate);
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
    }
    void stop() {
        pf::App::shared().setDelegate(nullptr);
        mac_ui_thread = saved_ui;
    }

private:
    AppDelegate delegate;
    HTHREAD saved_ui = 0;
};

// One modal step per key ("Down", "Return", "Escape", or a character).
inline void keys(const std::vector<std::string>& names) {
    for (const std::string& k : names)
        pf::headless()->modalStep([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; }, 20);
}
inline void type(const std::string& chars) {
    for (char c : chars) keys({c == ' ' ? std::string("space") : std::string(1, c)});
}

}  // namespace keyanswer
