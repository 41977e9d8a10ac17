#include "ui/mtimer.h"

// None of the main timer's duties (date refresh, queued status and trace lines, hover tips,
// deferred work, key repeats) exists yet, so there is no window to make.
void mtimer_start() {}
