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
// View properties and display settings by packed id (Part of the view commands): kept
// nowhere yet, 0.
int view_set_prop(HVIEW v, uint32_t key, int64_t value);
int view_set_setting(HVIEW v, uint32_t key, int64_t value);
// Sends a view event with a value; no view answers them yet: 0.
int64_t view_event(HVIEW v, uint32_t event, int64_t value);

// ---- Settings, input method, shell ----
// Delivers queued settings-change notices; none are queued yet.
void cfg_changes_flush();
// frame_open_window.
#include "frame/frameopen.h"
// The calls since the last clear, one "name:argument" each.
const char* shell_seam_calls();
void shell_seam_clear();

// ---- Settings and search notices (subsystems 4 and 12) ----
// Passes a settings-change notice (5080, 5085, 5086) to every view below the window.
// No view applies settings yet: nothing.
void view_broadcast_settings(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
