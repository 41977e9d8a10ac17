#include "frame/strcmdseam.h"

// No Markdown sections yet: the caret stays.
int md_jump(HVIEW, const void*) { return 0; }
