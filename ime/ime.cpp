#include "ime/ime.h"

// The input method keeps no analysis state for texts yet.
void ime_text_detach(HTEXT) {}
