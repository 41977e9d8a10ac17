// Hands the process arguments to the platform's application start, nothing else.
#include <unistd.h>

#include <climits>
#include <vector>

#include "frame/app.h"
#include "host/AppDelegate.h"
#include "platform/instance.h"
#include "platform/platform.h"

namespace {
// Command lines handed over while launching wait until the launch's own frames are open.
class Delegate : public AppDelegate {
public:
    void didFinishLaunching() override {
        AppDelegate::didFinishLaunching();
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
