// The pop-up menu of insertable fields: dates, times and the text fields up to the title.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

// The menu text the pop-up shows: the insert-macro template without its title line, cut after
// the "TITLE" line.
std::string insert_field_menu_text();
// Pops the menu up at the caret: the chosen command's packed identifier, 0 when closed.
uint32_t insert_field_menu();
