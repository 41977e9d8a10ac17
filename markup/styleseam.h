// What the text types, view display settings and settings dialogs call in modules that are
// not built yet. Each function has the name its own module gives it and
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
