// The built-in standard menu and its named sections.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// New text holding the named section of the built-in standard menu, or null. The standard
// menu comes with the window layer's menus; until then there is no section.
HTEXT menu_get_def(int menu, uint32_t section);
