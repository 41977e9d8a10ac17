// Record identifiers of the built-in colour-rule sets, one per language id.
#pragma once
#include <cstdint>

#include "text/rec.h"

// The identifier of the built-in set of the language into out; out is returned.
RECID* syn_type_id(RECID* out, uint32_t language);
