#include "markup/syntype.h"

RECID* syn_type_id(RECID* out, uint32_t language) {
    if (!out) return nullptr;
    // Three languages kept the identifiers they were first written under; every other
    // one is derived from its id, so a set chosen by extension ends at the same record.
    switch (language) {
    case 3: *out = RECID{0x781B7224u, 0x220CD18Du, 0x827E5D59u, 0x85FE57C2u}; break;
    case 0: *out = RECID{0x781B7224u, 0x220CD18Eu, 0x827E5E24u, 0x85FE57C2u}; break;
    case 18344: *out = RECID{0x781B7224u, 0x220CD18Fu, 0x827E5EFEu, 0x85FE57C2u}; break;
    default: *out = RECID{0x781B7224u, 0x0AAF8702u, 0x23481379u, language}; break;
    }
    return out;
}
