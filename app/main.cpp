// Hands the process arguments to the platform's application start, nothing else.
//
// Until the host's start-up exists, the application delegate here opens one empty top-level window
// and ends the application when that window closes.
#include <cstdio>

#include "platform/platform.h"

namespace {

class EmptyView : public pf::View {
public:
    void drawRect(pf::Graphics& g, pf::Rect dirty) override { g.fillRect(dirty, {1, 1, 1, 1}); }
};

class StartUp : public pf::AppDelegate, public pf::WindowDelegate {
public:
    void didFinishLaunching() override {
        pf::Rect screen = pf::mainScreen().visibleFrame;
        pf::Size size{800, 600};
        pf::Rect content{screen.x + (screen.w - size.w) / 2, screen.y + (screen.h - size.h) / 2, size.w, size.h};
        window_ = pf::Window::create(content, {});
        if (!window_) {
            std::fputs("vorevovo: cannot open a window\n", stderr);
            pf::App::shared().terminate();
            return;
        }
        window_->setTitle("vorevovo");
        window_->setDelegate(this);
        view_.setFrame(window_->contentView().bounds());
        window_->contentView().addSubview(view_);
        window_->makeKeyAndOrderFront();
    }

    void windowWillClose(pf::Window&) override { pf::App::shared().terminate(); }

private:
    EmptyView view_;
    std::unique_ptr<pf::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (!pf::init(pf::Backend::Gtk, argc, argv)) return 1;
    StartUp startUp;
    pf::App::shared().setDelegate(&startUp);
    return pf::App::shared().run(argc, argv);
}
