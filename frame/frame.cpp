#include "frame/frame.h"

FRAMEREC* frame_find(HWND) { return nullptr; }

// Without a record there is no session and no tab to ask.
int frame_query_close(FRAMEREC* rec, int) { return rec ? 1 : 0; }
