#include "frame/indexsearch.h"

int index_search_dialog(EDITFRAME*, HVIEW, HTEXT) { return 0; }
int64_t index_list_hook(HWND, uint32_t, uint64_t, int64_t, void*) { return 0; }
HTEXT book_index_text(HVIEW) { return nullptr; }
void book_index_group(HVIEW, HTEXT, IXREADINGPROC) {}
