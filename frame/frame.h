// Editor frames: the record of a frame window with its tabs and panes.
#pragma once

struct tagWND;
typedef tagWND* HWND;
struct FRAMEREC;  // the editor-frame record of a frame window

// The editor-frame record of a frame window, or null. No frame records exist yet.
FRAMEREC* frame_find(HWND w);
// Saves the session file and asks every tab whether it may close (with save prompts);
// flags 0 for an application quit. 0 when closing was refused (and for null).
int frame_query_close(FRAMEREC* rec, int flags);
