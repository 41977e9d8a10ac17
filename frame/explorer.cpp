#include "frame/explorer.h"

void frame_explorer_toggle(EDITFRAME*, int64_t) {}
void frame_explorer_setup(EDITFRAME*) {}
int64_t frame_explorer_hook(HWND, uint32_t, uint64_t, int64_t, void*) { return 0; }
HVIEW tab_explorer_toggle(EDITFRAME*, HVIEW, int) { return nullptr; }
int64_t tab_explorer_hook(HWND, uint32_t, uint64_t, int64_t, void*) { return 0; }
uint32_t explorer_menu(HVIEW, HVIEW) { return 0; }
void explorer_copy_options(HVIEW, HVIEW) {}
HWND frame_find_text_tab(EDITFRAME*, HTEXT) { return nullptr; }
void filter_history_add(HTEXT) {}
std::string explorer_history_menu() { return {}; }
