#include "ui/menudef.h"

HTEXT menu_get_def(int, uint32_t) { return nullptr; }
