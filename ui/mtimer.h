// The main timer window "YXMAINTIMER": the hidden window that owns the application's periodic
// work (date refresh and retired hook chains, flushing of the status and trace lines other
// threads queued, the hover step, the input method's save) and the one-shot timers through
// which other parts defer work out of the message that asked for it. Made once by
// mtimer_start; UI thread only (other threads reach it by PostMessage and the two queues).
#pragma once
#include <cstdint>

#include "base/datetime.h"
#include "base/inert.h"
#include "host/wnd.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Timer ids of the main timer window.
enum : uint32_t {
    MT_GUIDE = 77,
    MT_INPUTSRC = 76,
    MT_SETTINGS = 79,
    MT_HELP_DIRECT = 80,
    MT_HELP_MENU = 81,
    MT_IME_SAVE = 82,
    MT_HIST_CLEAR = 83,
    MT_STATMSG_CLOSE = 85,
    MT_HOVER = 88,
    MT_TABHAND = 89,
    MT_TABSWITCH = 90,
    MT_MENUBAR = 91,
    MT_TRACE_SHOW = 93,
    MT_TIP = 94,
    MT_CLOCK = 96,
    MT_FLUSH = 99,
};

// The hover record the pre-filter writes and the hover step reads; its window is
// win_hover_window (ui/window.h), the window that last had WM_MOUSEMOVE.
struct HOVERSTATE {
    int64_t pos;      // text position under the mouse in its view, -1 when none
    uint64_t point;   // client point of that move: x low, y high 32 bits
    uint32_t tick;    // view_tick of the move; 0 once consumed
    POINT rest;       // where the mouse rested (screen)
};
extern HOVERSTATE win_hover;

// Registers the class and creates the window once, reads the local time and starts timers 96,
// 99, 88, 79, 82 and the one-shot 77; a later call does nothing.
void mtimer_start();
// A window of the class that starts no timers: an invisible owner.
HWND win_new_hidden();
// Sets timer id (ms above 0) or kills it (0). Before mtimer_start nothing happens: 0.
int mtimer_set(uint32_t id, uint32_t ms);
// Set while a view hands a tab to another frame's tab list; timer 89 (mtimer_arm89, 300 ms)
// clears it.
extern uint8_t mtimer_tab_handover;
void mtimer_arm89();
// Opens the path with the option string a little later, out of the queue.
void mtimer_open_later(const void* path, const char* option);
// What opens the file (app_open_file); tests hand their own. Null restores it; the old one
// is returned.
typedef HWND (*MTOPENPROC)(const void* path, const void* switches);
MTOPENPROC mtimer_setopener(MTOPENPROC proc);
// Tells the window that launching is over: the settings cache goes off.
void mtimer_launch_done();
int64_t win_mtimer_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The local time refreshed by timer 96.
extern SYSTEMTIME mtimer_now;

void hover_end(int flag);
void hover_forget_view(HVIEW v);
// 1 when the cursor lies more than d from the screen point on x or y.
int cursor_moved_beyond(POINT p, int d);
int cursor_moved_far(POINT p);

// The pending help text of a guide tip (a reference the timers release).
extern HTEXT mtimer_help_text;
// Help for the pending text: the two-line menu (direct 0) or the manual at once (direct 1).
void help_menu_run(int direct);

// The trace output of the current top frame: made when missing, shown on request.
void trace_pane_show();
// The output of the frame: its tool window (tabbed frames) or its bottom panel 30002, made
// collapsed when missing; null without a frame.
HWND trace_pane_ensure(HWND frame);
