// The window layer of the application, started as start-up does, for GUI tests that open real
// frames, dialogs and menus: preferences loaded, the message queue and its tick, a main frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/thr.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/platform.h"
#include "settings/prefs.h"
#include "ui/uifixture.h"
#include "text/text.h"
#include "ui/window.h"

struct GuiLayer : ::testing::Test {
    AppDelegate delegate;
    pf::TimerId tick = 0;
    HWND main = nullptr;
    ENVOPTS saved = cfg_prefs;

    // Starts the layer with the default preferences (the system colours panes paint with) and
    // makes the main frame; the screenshots go to dir.
    void layer_up(const std::string& dir) {
        ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
        std::system(("mkdir -p " + dir).c_str());
        uitest::layer_setup();
        HTEXT prefs = text_new();
        cfg_prefs_load(prefs);
        text_free(prefs);
        mac_msg_init();
        mac_key_reset();
        mac_ui_thread = thr_self();
        pf::App::shared().setDelegate(&delegate);
        tick = pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
        main = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
    }
    void layer_down() {
        if (main) DestroyWindow(main);
        pf::App::shared().runUntil(0.1);
        pf::App::shared().removeTimer(tick);
        pf::App::shared().setDelegate(nullptr);
        uitest::layer_teardown();
        cfg_prefs = saved;
    }
};
