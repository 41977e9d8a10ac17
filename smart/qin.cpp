#include "smart/qin.h"

#include "ime/imeseg.h"
#include "settings/prefs.h"

uint32_t qin_options() { return cfg_prefs.qinopt | (ime_candwin_open ? QINO_CANDWIN : 0u); }
