#include "smart/qin.h"

#include "ime/imeseg.h"
#include "settings/prefs.h"

QINPOPUP qin_pop = {};

int smart_input_on() { return qin_pop.popup ? 1 : 0; }

uint32_t qin_options() { return cfg_prefs.qinopt | (ime_candwin_open ? QINO_CANDWIN : 0u); }
