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
// frame_status_strip is the frame's status strip (frame/framestrip.h).

// ---- Tab views ----
// tabview_hook, frame_fit_to_view and the tab lists are the tab views' (frame/tabview.h);
// outline_focus_headlist and frame_rect_save the side pane's (frame/sidepane.h).
#include "frame/sidepane.h"
#include "frame/tabview.h"

// ---- What the frame procedure calls of later modules ----
