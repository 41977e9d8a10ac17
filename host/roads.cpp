#include "host/roads.h"

HOSTROADS host_roads;
