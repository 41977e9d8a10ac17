// What the frames and panes call in parts of the window layer and in subsystems that are
// not built yet. Each function has the name its own part gives it and answers what is true
// today (no tabs, no popup menus, no guide tips: null, 0, nothing done). When a part defines
// one of them, its seam in uiseam.cpp goes (the linker names any that stayed behind).
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Tabs and the tab bar ----
// Adds a tab pane to the frame's tab bar and activates it; no tab bar exists yet: null.
HWND tab_new(HWND frame);
// A new tool tab in the pane's tab bar (flag 1: without activating it); null.
HWND tab_new_tool(HWND pane, int flags);
// The class procedure of "TEXTTABPANE": the default procedure, so every question to a tab
// bar answers 0 (no current tab, no free tab id).
int64_t win_tabbar_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);

// ---- Popup menus and guide tips ----
int64_t win_menubase_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
int64_t win_tip_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// Shows the menu text as a popup menu and answers the chosen command; 0 (nothing chosen).
uint32_t menu_popup_simple(const void* menu);
// 1 while a menu window or a modal popup menu exists; 0.
int menu_or_popup_open();
// Closes open popup menus; 1 when something was closed and flag is set: 0.
int menu_close_any(int flag);
// The guide tip window; null while no tip is open (none is ever open yet).
extern HWND tip_window;
// The output tool window or bottom panel of the frame, made when missing; null.
HWND trace_pane_ensure(HWND frame);

// ---- Dialogs ----
struct FRAMEINFO;
// The dialog command handler of a dialog frame or a self-commanding pane: commands of
// WM_CHILDCMD and WM_DOCOMMAND. Dialog commands are not built yet: 0 (not handled).
int64_t dlg_cmd(HWND w, FRAMEINFO* rec, uint32_t msg, uint64_t wparam, int64_t lparam);

// ---- Settings and search notices (subsystems 4 and 12) ----
// Passes a settings-change notice (5080, 5085, 5086) to every view below the window.
// No view applies settings yet: nothing.
void view_broadcast_settings(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// Reloads the search conditions when they are loaded; none are: nothing.
void search_reload_cond();
