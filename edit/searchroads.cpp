#include "edit/searchroads.h"

SEARCHROADS search_roads;
