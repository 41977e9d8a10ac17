// The trace's entry points for every layer. The window layer, which keeps the trace text and
// the queue of other threads' lines, sets where the lines go at start-up; until then (and in a
// lower layer's own tests) they go nowhere.
#pragma once
#include <cstdarg>

void win_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_off(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_show(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Takes one trace line to format (fmt may be null) and, when show is set, asks for the output
// to come into view.
typedef void (*TRACEPROC)(const char* fmt, va_list ap, int show);
void win_trace_set_proc(TRACEPROC proc);
