// What the text types, view display settings and settings dialogs call in modules that are
// not built yet: the index dialog. Each function has the name its own module gives it and
// answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct FRAMEINFO;

// ---- Frame layer ----
// The index dialog: 1 when the user chose an entry, whose text is then the request's 292108.
// Not built yet: cancelled.
int frame_index_dialog(FRAMEINFO* info, HVIEW view, HTEXT request);
