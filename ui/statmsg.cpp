#include "ui/statmsg.h"

// No popup exists yet: there is nothing to show or to hide.
void statmsg_printf(const char*, ...) {}
