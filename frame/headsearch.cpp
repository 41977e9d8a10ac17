#include "frame/headsearch.h"

int headsearch_dialog(HTEXT) { return 0; }
int64_t headsearch_hook(HWND, uint32_t, uint64_t, int64_t, void*) { return 0; }
void headsearch_thread(HEADSEARCH*) {}
int headsearch_step(HEADSEARCH*, const char*) { return 0; }
int headsearch_queue(uint32_t, HEADSEARCH*, const char*) { return 0; }
void headsearch_stop(HEADSEARCH*, int) {}
int headsearch_start(HEADSEARCH*) { return 0; }
std::string headsearch_word(HWND) { return {}; }
void heading_search_text(HEADSEARCH*, HTEXT, const char*) {}
int64_t list_add_once(HEADSEARCH*, const char*) { return -1; }
