// The text pane "TEXTPANE": every pane that holds views (a dialog's body, a tab, a frame's
// text pane and its split panes). Its procedure owns the pane's FRAMEINFO, runs the pane's
// hooks first, lays the children out, routes commands and notifications between the views
// inside and the frame outside, and turns the pane into a floating frame and back. String
// commands posted in chunks are put together here for panes and frames alike: at most one is
// pending at a time, for any window. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

int64_t win_textpane_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The frame layout commands first; a WM_CHILDCMD they do not take goes back to the child
// as WM_DOCOMMAND.
void pane_route_cmd(HWND w, uint32_t msg, uint32_t cmd, HWND child);
// WM_STRCHUNK (wParam the command id and lParam the first word; wParam 0 ends) and
// WM_STRCHUNK2 (two more words). The finished string goes to the window as WM_STRCMD
// (wParam the id, lParam the string), which is freed when that returns. Stray chunks write
// a trace line each.
void win_strchunk(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// Appends the four bytes of the low 32 bits, most significant first, without the leading
// zero bytes; the count appended.
int strchunk_add_word(HTEXT t, uint64_t value);
// Makes the pane a frame of its own (command 24777); 0.
int pane_float(HWND pane);
// Makes a floating frame a tab of the target frame again, when its tab bar has a free id.
void frame_dock_as_tab(HWND frame, HWND target);
