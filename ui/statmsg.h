// Status messages: one short text shown for a few seconds in a borderless popup "YXSTATMSG"
// over the frame's status view, or as a tip when no frame has one. Any thread may write; a
// text written off the UI thread waits in the status queue (the last one wins) until the main
// timer's timer 99 shows it. Also the trace tool window "ステータス".
#pragma once
#include <cstdarg>
#include <cstdint>

#include "base/inert.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Shows the formatted line in the popup; null hides it.
void statmsg_printf(const char* fmt, ...);
void statmsg_show_va(const char* fmt, va_list ap);
// The status queue: SQ_SET replaces the queued text by a copy (empty for null), SQ_FLUSH
// shows it (an empty one hides the popup) and frees it, SQ_FREE frees it.
enum : uint32_t { SQ_SET = 24824, SQ_FLUSH = 10665476, SQ_FREE = 250829861 };
void statmsg_queue(uint32_t op, const void* text);
// Both queues freed.
void win_queue_free_all();
// Shows the text (a text or a string) in the popup; null or empty hides it.
void statmsg_show(const void* text);
void statmsg_hide();
// The status window: child 30009 of the first frame that is ready (FI3_READY, or 1,500 ms
// old, or without a frame record), else (without flag 1) its child 30027, walking up the
// owners; null when none, or when the status view is busy.
HWND statmsg_find_window(int flags);
HTEXT statmsg_bar_text(HWND w);

// The record of a "YXSTATMSG" popup, in its window long 0.
struct STATMSGINFO {
    HWND status;
    HWND focus;
    int32_t rect[4];
    uint8_t flags;  // bit 0: closing was asked for
};
// The popup shown now, null when none.
HWND statmsg_popup();

// The trace tool window "ステータス" (kind 27725852); null when no tool window is had.
HWND trace_open_tool();
// The view hook of the trace views: their close request closes the tab or the panel.
int64_t trace_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
