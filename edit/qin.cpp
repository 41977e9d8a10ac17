#include "edit/qin.h"

HWND qin_popup = nullptr;
HVIEW qin_view = nullptr;
uint8_t qin_state = 0;
