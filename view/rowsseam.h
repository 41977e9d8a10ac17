// What the layout's special rows need from subsystems that are not there yet.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The view of the submenu with the packed name, from the macro menu registry or the frame's
// cache: no registry exists, so null.
HVIEW menu_submenu_view(uint32_t name, HVIEW parent);
