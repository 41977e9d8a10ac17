// What the settings-list maintenance asks of modules other work builds now: the settings
// dialog's title. Until it exists the title stays.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// temporary: built by ui/propsettings.cpp
void prop_settings_title(HWND dialog, HVIEW view, HTEXT type_set, HTEXT style_set, HTEXT extra_set);
