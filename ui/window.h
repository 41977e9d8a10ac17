// The trace: diagnostics and internal inconsistencies, written from any thread.
#pragma once
#include <string>

void win_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_off(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_show(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Everything traced so far in this process (until the trace text exists, the trace lives here).
std::string win_trace_contents();
void win_trace_clear();
