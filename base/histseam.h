// What the history lists call in subsystems that are not built yet. Each function has the
// name its own subsystem gives it and answers what is true today (nothing of that kind
// exists: 0, nothing done). When a subsystem defines one of them, its seam in histseam.cpp
// goes (the linker names any that stayed behind).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Frame ----
// Opens a project file (a saved set of frames, tabs and panes). There are no projects yet: 0.
int proj_open(const void* path);

// ---- Window layer ----
// mtimer_set: the main timer window's one-shot timers.
#include "ui/mtimer.h"
// menu_end: ending the open popup menu.
#include "ui/menu.h"
