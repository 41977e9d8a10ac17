// temporary: built by frame/help
// Answers today: no help text of any kind is prepared yet, null.
#include "frame/sidelistseam_help.h"

HTEXT help_text(uint32_t) { return nullptr; }
