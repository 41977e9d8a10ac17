// Hands the process arguments to the platform's application start, nothing else.
#include <unistd.h>

#include <climits>
#include <vector>

#include "frame/app.h"
#include "frame/AppDelegate.h"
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
    pf::Utf8 line, bad;
    // A name the launch language cannot carry would open some other file: none opens.
    if (!pf::instanceCommandLine(args, getcwd(cwd, sizeof cwd) ? cwd : "", line, &bad)) {
        pf::log("vorevovo: a file name holding a double quote, a tab or a line break cannot be opened: " + bad);
        return 1;
    }
    switch (pf::instanceStart(line)) {
    case pf::InstanceRole::Delivered: return 0;
    case pf::InstanceRole::Refused:
        pf::log("vorevovo: the running instance refused the command line or did not answer in time");
        return 1;
    default: break;
    }
    pf::instanceSetHandlers({[](const pf::Utf8& l) { return app_instance_line(l.c_str()) != 0; },
                             [](const pf::Utf8& why) { app_instance_refused(why.c_str()); },
                             [](const pf::Utf8& l) { return app_instance_accepts(l.c_str()) != 0; }});
    Delegate delegate;
    MyApplication& app = MyApplication::shared();
    app.setDelegate(&delegate);
    const int code = app.run(argc, argv);
    pf::instanceStop();
    return code;
}
