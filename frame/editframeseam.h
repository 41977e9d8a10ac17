// What frame creation and the tab views call of modules that do not exist yet: each function
// has the name its own module gives it and does the least that is true today; when that module
// defines it, the function here goes.
#pragma once
#include <cstdint>

#include "frame/framestrip.h"

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Placement by kind ----
// frame_kind_placement.
#include "frame/resume.h"

// ---- Bars ----
// The compact-menu-bar flag by the frame's borderless state. Nothing yet.
void frame_menubar_flag(EDITFRAME* frame);
// The border style of the frame window; the frame's BORDERLESS bit. Nothing is changed yet.
int frame_border_style(EDITFRAME* frame, int on);
// frame_status_strip is the frame's status strip (frame/framestrip.h).
// The frame's start-up hook: an empty operation.
void frame_startup_hook(HWND frame);

// ---- Tab views ----
// tabview_hook, frame_fit_to_view and the tab lists are the tab views' (frame/tabview.h);
// outline_focus_headlist and frame_rect_save the side pane's (frame/sidepane.h).
#include "frame/sidepane.h"
#include "frame/tabview.h"

// ---- What the frame procedure calls of later modules ----
// The command handlers of the frame: 1 (or the handler's answer) when one took the command.
// Linked views and application commands are not built yet: 0, so commands reach the view. Of
// the tab commands only closing the current tab (793202995, 793204183 without keeping changes)
// is taken: 1 (2 for the argument 22540080); with no tab left the frame is closed.
int frame_linked_cmd(EDITFRAME* frame, uint32_t cmd, int64_t arg);
int frame_app_cmd(EDITFRAME* frame, uint32_t cmd, int64_t arg);
int frame_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg);
// Deletes the old messages of a special mailbox; no special mailboxes are kept: nothing.
void mbx_special_cleanup(const char* mbx, uint32_t key);
// Reloads the view's text from its file with the character code (-1 none) or the open mode
// (-1 none): with a code text_reload_code(text, code, 3), else 0.
int view_reload_file(HVIEW view, int64_t code, int64_t mode);
// Lays the print preview out again for new print settings; no printing yet: nothing.
void print_preview_refresh(HVIEW view);
