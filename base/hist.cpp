#include "base/hist.h"

// History lists cannot be opened yet, so none is held open to be written.
void hist_close(HTEXT) {}
