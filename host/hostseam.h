// What the host's panels, list functions and the panel record call in subsystems that are not
// built yet. Each function has the name its own subsystem gives it and answers what is true
// today. When a subsystem defines one of them, its seam in hostseam.cpp goes (the linker names
// any that stayed behind).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// win_first_frame: the window layer's (ui/window.h).
#include "ui/window.h"

// ---- views and caret ----
// caret_to_text: the editing view's (edit/caret.h).
#include "edit/caret.h"
