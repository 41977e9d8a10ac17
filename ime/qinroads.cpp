#include "ime/qinroads.h"

QINROADS qin_roads;
