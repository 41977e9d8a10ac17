// Hands the process arguments to the platform's application start, nothing else.
#include "host/AppDelegate.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (!pf::init(pf::Backend::Gtk, argc, argv)) return 1;
    AppDelegate delegate;
    MyApplication& app = MyApplication::shared();
    app.setDelegate(&delegate);
    return app.run(argc, argv);
}
