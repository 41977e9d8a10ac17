#include "frame/progroads.h"

PROGROADS prog_roads;
