// Window timers and the periodic tick.
//
// All window timers sit on one list (newest first) and are checked from one tick: a
// 10 ms platform timer posts the window-less WM_TICK and its dispatch runs mac_tick. A
// timer fires at most once per tick and never catches up on missed periods: when it fires
// late, its next due time is a full interval after that tick.
#pragma once
#include <cstdint>
#include <functional>

struct tagWND;
typedef tagWND* HWND;

struct TIMERNODE {
    HWND window;  // never null
    int32_t id;   // unique per window; -1 is the one-shot repaint
    int32_t interval;
    uint32_t due;  // GetTickCount at or after which it fires next
    uint8_t mark;  // set for every node at the start of a tick, cleared once considered
    TIMERNODE* previous;
    TIMERNODE* next;
};

extern TIMERNODE* mac_timer_list;
// Caret blink: phase 0 is the visible half; the time of the last toggle or caret move.
extern uint8_t mac_caret_phase;
extern uint32_t mac_caret_time;

// Replaces any timer of the window with the same id; a null window sets nothing and
// answers 1. 0 only when no memory is left.
int SetTimer(HWND w, int32_t id, int32_t interval);
// Id 0 removes every timer of the window, else the first with that id. 1.
int KillTimer(HWND w, int32_t id);
// One repaint of the whole window 1,000 ms after the last call.
void mac_repaint_later(HWND w);
void mac_tick();
// 1 when a tick now would have something to do: a queued message, the candidate popup to keep
// in front, the caret phase, a due timer.
int mac_tick_wanted(uint32_t now);
void mac_post_tick();
// The periodic tick's platform timer: started once at launch with the function each firing
// calls (the delegate's, which calls mac_tick_fired); mac_tick_fired posts the tick when it has
// something to do, else lets the timer sleep until the next due time; mac_tick_hurry brings back
// the 10 ms period (an input event, a new timer).
void mac_tick_start(std::function<void()> fire);
void mac_tick_fired();
void mac_tick_hurry();
// Number of timers (of the window, or all with null).
int mac_timer_count(HWND w);
