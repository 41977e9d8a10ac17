// Helpers of the GUI tests: shell commands, xwininfo fields, running the GTK loop for a while.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "guitmp.h"
#include "platform/platform.h"
#include "tests/shell.h"

namespace gui {

// The standard output of a shell command.
inline std::string capture(const std::string& cmd) { return testshell::output(cmd); }

// A number from xwininfo's output, e.g. "  Absolute upper-left X:  100".
inline int field(const std::string& xwininfo, const char* name) {
    std::size_t at = xwininfo.find(std::string(name) + ":");
    if (at == std::string::npos) return -99999;
    return int(std::strtol(xwininfo.c_str() + at + std::strlen(name) + 1, nullptr, 10));
}

// Runs the loop until done() or the time is up.
inline bool loopUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pf::App::shared().runUntil(0.02);
    }
    return true;
}

// The GTK backend, started once per process; false without a display.
inline bool startGtk() {
    if (!getenv("DISPLAY")) return false;
    return pf::init(pf::Backend::Gtk);
}

}  // namespace gui
