#include "view/smartroads.h"

QINPOPUP qin_pop = {};
SMARTROADS smart_roads{};

int smart_input_on() { return qin_pop.popup ? 1 : 0; }
