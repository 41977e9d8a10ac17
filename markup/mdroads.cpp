#include "markup/mdroads.h"

MDROADS md_roads{};
