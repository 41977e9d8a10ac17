// No view composes with the built-in input method yet: no composition range exists.
#include "ime/compseam.h"

int ime_view_composition(HVIEW, int64_t* start, int64_t* len) {
    if (start) *start = 0;
    if (len) *len = 0;
    return 0;
}
