#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

// Until the trace text and its tool window exist, lines are kept here and echoed to
// stderr; any thread may write, so one mutex guards the buffer.
namespace {
std::mutex g_trace_mutex;
std::string g_trace;

void trace_v(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line;
    if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, n);
    } else {
        line.resize(n + 1);
        vsnprintf(line.data(), line.size(), fmt, ap);
        line.resize(n);
    }
    std::lock_guard lock(g_trace_mutex);
    g_trace += line;
    fputs(line.c_str(), stderr);
}
}  // namespace

void win_trace(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    trace_v(fmt, ap);
    va_end(ap);
}

void win_trace_off(const char*, ...) {}

void win_trace_show(const char* fmt, ...) {
    // The status tool window that shows the trace comes with the window layer.
    va_list ap;
    va_start(ap, fmt);
    trace_v(fmt, ap);
    va_end(ap);
}

std::string win_trace_contents() {
    std::lock_guard lock(g_trace_mutex);
    return g_trace;
}

void win_trace_clear() {
    std::lock_guard lock(g_trace_mutex);
    g_trace.clear();
}
