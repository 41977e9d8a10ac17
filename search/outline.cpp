#include "search/outline.h"

#include "text/text.h"

// Heading patterns are never compiled yet, so there are no tables to free.
void outline_free_patterns(HTEXT t) {
    if (t) t->headpatok = 0;
}
