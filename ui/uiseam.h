// What the frames and panes call in parts of the window layer and in subsystems that are
// not built yet. Each function has the name its own part gives it and answers what is true
// today (no popup menus, no guide tips: null, 0, nothing done). When a part defines
// one of them, its seam in uiseam.cpp goes (the linker names any that stayed behind).
#pragma once
#include <cstdint>

#include "base/inert.h"
#include "ui/menu.h"  // popup menus (menu_popup_simple, menu_close_any, win_menubase_proc)
#include "ui/tip.h"  // win_tip_proc, tip_window

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Popup menus and guide tips ----


// ---- Views and the editing view (subsystems 6 and 8) ----
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
// view_hover_arm.
#include "view/viewwnd.h"

// ---- Settings, input method, shell ----
// frame_open_window.
#include "frame/frameopen.h"
// The calls since the last clear, one "name:argument" each.
const char* shell_seam_calls();
void shell_seam_clear();

// ---- Settings and search notices (subsystems 4 and 12) ----
