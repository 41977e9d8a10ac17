// What the view window calls of the multi-file search before it exists: no search runs, no hit
// arrives, so starting, stopping and finishing do nothing.
#include "search/grep.h"

// temporary: built by search/grep
void grep_start(HVIEW, uint32_t) {}
// temporary: built by search/grep
int grep_stop(uint32_t) { return 1; }
// temporary: built by search/grep
void grep_add_results(HVIEW, HTEXT) {}
// temporary: built by search/grep
void grep_find_refs(HVIEW, int) {}
