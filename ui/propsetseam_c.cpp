#include "ui/propsetseam_c.h"

// temporary: built by ui/propsettings.cpp
void prop_settings_title(HWND, HVIEW, HTEXT, HTEXT, HTEXT) {}
