#include "frame/statlineseam.h"

__attribute__((weak)) int vcmd_toggle_state(HVIEW, uint32_t) { return 0; }
