// Hands the process arguments to the platform's application start, nothing else.
#include <unistd.h>

#include <climits>
#include <vector>

#include "frame/app.h"
#include "host/AppDelegate.h"
#include "platform/instance.h"
#include "platform/platform.h"
#include "ui/framenew.h"

namespace {
// Until editor frames open from the launch commands, the first frame is shown here.
class Delegate : public AppDelegate {
public:
    void didFinishLaunching() override {
        AppDelegate::didFinishLaunching();
        if (mac_first_frame) frame_show(mac_first_frame, 0);
        app_instance_launched();
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (!pf::init(pf::Backend::Gtk, argc, argv)) return 1;
    // One instance per user: a second launch hands its command line to the first and ends.
    std::vector<pf::Utf8> args(argv, argv + argc);
    char cwd[PATH_MAX];
    switch (pf::instanceStart(pf::instanceCommandLine(args, getcwd(cwd, sizeof cwd) ? cwd : ""))) {
    case pf::InstanceRole::Delivered: return 0;
    case pf::InstanceRole::Refused: pf::log("vorevovo: the running instance refused the command line"); return 1;
    default: break;
    }
    pf::instanceSetHandlers({[](const pf::Utf8& line) { return app_instance_line(line.c_str()) != 0; },
                             [](const pf::Utf8& why) { app_instance_refused(why.c_str()); }});
    Delegate delegate;
    MyApplication& app = MyApplication::shared();
    app.setDelegate(&delegate);
    const int code = app.run(argc, argv);
    pf::instanceStop();
    return code;
}
