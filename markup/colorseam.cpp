#include "markup/colorseam.h"


