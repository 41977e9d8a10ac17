// Every road from a lower layer up to a higher one, set here at start-up: what base/, text/ and
// host/ reach above themselves goes through these registrations and nowhere else. Each binary
// that links the layers above compiles this file into itself, so the roads are set before main.
#include "base/trace.h"
#include "ui/window.h"

namespace {
struct Roads {
    Roads() {
        // The trace of every layer goes to the window layer's trace text.
        win_trace_set_proc(win_trace_proc);
    }
};
const Roads g_roads;
}  // namespace
