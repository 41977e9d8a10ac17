#include "base/trace.h"

namespace {
// Set once at start-up, before any thread but the first exists.
TRACEPROC g_trace_proc = nullptr;

void trace_pass(const char* fmt, va_list ap, int show) {
    if (g_trace_proc) g_trace_proc(fmt, ap, show);
}
}  // namespace

void win_trace_set_proc(TRACEPROC proc) { g_trace_proc = proc; }

void win_trace(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    trace_pass(fmt, ap, 0);
    va_end(ap);
}

void win_trace_off(const char*, ...) {}

void win_trace_show(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    trace_pass(fmt, ap, 1);
    va_end(ap);
}
