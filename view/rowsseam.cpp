#include "view/rowsseam.h"

HVIEW menu_submenu_view(uint32_t, HVIEW) { return nullptr; }

