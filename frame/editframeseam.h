// What frame creation and the tab views call of modules that do not exist yet: each function
// has the name its own module gives it and does the least that is true today; when that module
// defines it, the function here goes.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Placement by kind ----
// Saves (save 1) or restores (0) the frame's placement in the list of its kind: 1 when an entry
// was used or written. Nothing is stored yet: 0, and frames take the default new-frame placement.
int frame_kind_placement(EDITFRAME* frame, int save);

// ---- Bars ----
// The compact-menu-bar flag by the frame's borderless state. Nothing yet.
void frame_menubar_flag(EDITFRAME* frame);
// The border style of the frame window; the frame's BORDERLESS bit. Nothing is changed yet.
int frame_border_style(EDITFRAME* frame, int on);
// The frame's bottom status strip. None is made yet.
void frame_status_strip(HWND frame);
// The frame's start-up hook: an empty operation.
void frame_startup_hook(HWND frame);
// Builds the frame's toolbar from the settings record: 1 when it changed. No toolbar yet: 0.
int frame_toolbar_update(EDITFRAME* frame, HTEXT record, int flags);

// ---- Tab views ----
// The tab view hook; its data is the view's TABVIEWDATA. Until the tab views' module exists it
// only frees the record with the view (WM_DESTROY) and passes everything on.
int64_t tabview_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Resizes a frame to its text's style size: 1 when resized. Not yet: 0.
int frame_fit_to_view(EDITFRAME* frame);
// Lets the heading list follow the caret. No side panes yet: nothing.
void outline_focus_headlist(HVIEW v);
// Stores the frame window's rectangle (left, top, right, bottom).
void frame_rect_save(EDITFRAME* frame, int32_t* rect);
