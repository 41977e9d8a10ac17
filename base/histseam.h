// What the history lists call in other subsystems, gathered by the headers that define it.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Frame ----
// resume_open_file: the project opener of the recent-projects list.
#include "frame/resume.h"

// ---- Window layer ----
// mtimer_set: the main timer window's one-shot timers.
#include "ui/mtimer.h"
// menu_end: ending the open popup menu.
#include "ui/menu.h"
