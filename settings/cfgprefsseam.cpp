#include "settings/cfgprefsseam.h"

int prog_speech_enabled() { return 0; }
