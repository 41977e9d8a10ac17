#include "settings/cfgseam2.h"

#include <cstddef>
#include <vector>

// ---- Print settings: no view prints ----
HTEXT print_settings(HVIEW) { return nullptr; }
void print_settings_reset(HVIEW) {}
