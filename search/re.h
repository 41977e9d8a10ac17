// Regular expressions.
#pragma once

struct REGEX;

// Frees a compiled expression; null is ignored.
void re_free(REGEX* re);
