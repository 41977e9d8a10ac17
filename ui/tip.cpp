#include "ui/tip.h"

// No tip window exists yet: there is nothing to show or to hide.
void tip_printf(const char*, ...) {}
