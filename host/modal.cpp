#include "host/modal.h"

int EndDialog(HWND, HWND, int64_t) { return 0; }
