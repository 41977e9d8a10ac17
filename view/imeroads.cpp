#include "view/imeroads.h"

IMEROADS ime_roads;
