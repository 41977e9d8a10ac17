// The auto-save of a frame's tabs, restoring from the auto-save store, and sending a command to
// a view of a frame. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The frame's auto-save entry for one tab window (operation 238808, 34029270, ...).
int tab_autosave(EDITFRAME* frame, HWND tab, uint32_t op);
// The auto-save size limit in MiB from the system options (0 gives 5).
int autosave_limit_mb();
// Sends WM_DOCOMMAND(cmd, arg) to the view's window: the view's answer, 0 without a view.
int64_t frame_send_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg);
// The auto-save step of every tab of the frame (the frame's timer 101).
void frame_autosave_tabs(EDITFRAME* frame);
// Lets the user choose a copy from the auto-save store and puts it into the view's text.
int frame_restore_autosave(HVIEW view);
