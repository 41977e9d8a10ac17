#include "markdown/md.h"

// No Markdown state is made yet, so there is none to free.
void md_state_free(MDSTATE*) {}
