// What the dictionary set asks of the analysis engine, which is not built yet: no analysis
// context exists, so no working-copy position maps back to a source.
#include "ime/imedic.h"

const char* ana_source_pos(const ANACTX*, const char*) { return nullptr; }
