// Hands the process arguments to the platform's application start, nothing else.
#include "host/AppDelegate.h"
#include "platform/platform.h"
#include "ui/framenew.h"

namespace {
// Until editor frames open from the launch commands, the first frame is shown here.
class Delegate : public AppDelegate {
public:
    void didFinishLaunching() override {
        AppDelegate::didFinishLaunching();
        if (mac_first_frame) frame_show(mac_first_frame, 0);
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (!pf::init(pf::Backend::Gtk, argc, argv)) return 1;
    Delegate delegate;
    MyApplication& app = MyApplication::shared();
    app.setDelegate(&delegate);
    return app.run(argc, argv);
}
