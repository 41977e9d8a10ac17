// The application: start-up, files from the system and termination.
//
// The platform's run loop on the UI thread drives everything. When it has finished
// launching, the start-up brings up the base modules, the configuration, the main timer
// window, the 10 ms tick, the command line and the first frame, in a fixed order. Every
// event passes MyApplication::sendEvent first (host/app.h). Termination asks every frame;
// one refusal cancels it, and once it goes ahead posting turns into immediate delivery.
#pragma once
#include <vector>

#include "host/app.h"
#include "platform/platform.h"

class AppDelegate : public pf::AppDelegate {
public:
    // The template window of the main interface (weak); this platform has none.
    pf::Window* window() const { return window_; }
    void setWindow(pf::Window* w) { window_ = w; }

    void didFinishLaunching() override;  // the start-up sequence
    void openFiles(const std::vector<pf::Utf8>& paths) override;
    void willResignActive() override;
    bool shouldTerminate() override;  // false cancels
    void willTerminate() override;
    bool shouldHandleReopen(bool hasVisibleWindows) override;
    bool filterEvent(const pf::AppEvent& e) override;  // MyApplication::sendEvent
    void audioPlayerDidFinishPlaying(bool successfully);
    void timerPostMessage();  // the 10 ms timer

private:
    pf::Window* window_ = nullptr;
};

extern AppDelegate* mac_app_delegate;
