#include "settings/cfgseam2.h"

#include <cstddef>
#include <vector>

