// The message queue and dispatch of the window-system emulation.
//
// One posted-message queue for the whole process, oldest first, guarded by one recursive
// mutex; any thread may post, only the UI thread drains and runs window procedures. A
// post wakes the run loop unless a wake-up is already pending and was posted at most
// 300 ms ago, so a burst of posts costs one wake-up. The wake-up clears the pending flag
// before the queue is taken, so whatever is posted while a batch runs wakes again.
// After the application has been told it will terminate, posting becomes an immediate
// call, so late messages still reach their windows.
#pragma once
#include <atomic>
#include <cstdint>

#include "base/datetime.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "host/wnd.h"

// One queued message; owned by the queue from the post until dispatch has returned.
struct MSGNODE {
    HWND window;  // null for the window-less WM_RUNCMDLINES, WM_TICK and WM_QUITAPP
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint8_t input : 1;  // posted by an input bridge: takes the input branch of dispatch
    uint32_t mods;      // input: the modifier flags held when it was posted
    MSGNODE* previous;
    MSGNODE* next;
};

// The Windows-style message record handed to the message pre-filter.
typedef struct tagMSG {
    HWND hwnd;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint32_t time;
    POINT pt;
} MSG;

extern MSGNODE* mac_msg_queue;
extern THRMUTEX mac_msg_lock;
// Shared without a lock by every posting thread and the UI thread: a lost race only
// costs an extra or a late wake-up.
extern std::atomic<uint8_t> mac_wake_pending;
extern std::atomic<uint32_t> mac_wake_time;
extern std::atomic<uint8_t> mac_sync_delivery;

// Creates the queue's mutex (the start-up does, before any window exists); once.
void mac_msg_init();

// 1 when queued; 0 when a WM_REPAINT is already queued for the window; under synchronous
// delivery the procedure's result cut to 32 bits.
int32_t mac_post_message(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int input);
int32_t PostMessage(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// Calls the procedure at once, except WM_CLOSE, which is posted (1; nothing for a
// destroyed window).
int64_t SendMessage(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// The window's own procedure, else its class's; 0 without a call for a null, class-less or
// destroyed window.
int64_t CallWindowProc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// WM_CLOSE closes the native window and destroys the window; 0 for every message.
int64_t DefWindowProc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// Posts the window-less WM_QUITAPP; the code is ignored.
void PostQuitMessage(int code);
// 1 when the window is on the live list (destroyed windows are not).
int IsWindow(HWND w);

// Empties the queue and dispatches each node; the wake-up event runs it.
void mac_drain_queue();
void mac_dispatch_message(MSGNODE* node);
// Unlinks and frees every queued message addressed to the window (window teardown).
void mac_msg_remove_window(HWND w);
// Unlinks every queued message of that kind addressed to the window and hands each lParam to
// release (the data a posted message owns); under the queue's lock, so no post interleaves.
void mac_msg_discard(HWND w, uint32_t msg, uint64_t wparam, void (*release)(int64_t lparam));
// Number of queued messages (for the window, or all with null).
int mac_msg_count(HWND w);
// Tests: frees every queued message and clears the wake-up and delivery state.
void mac_msg_reset();
