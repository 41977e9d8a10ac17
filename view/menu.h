// Menu texts: a text of lines, each a title line ("." per level, then the title), a
// command line (a command name, an optional state prefix in parentheses, a TAB and the
// caption) or another line.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Moves the cursor to the start of the first line whose name packs to id; 1 when found.
// 0 when not (the cursor then at the end), for a null text or a zero identifier.
int menu_find(HTEXT t, uint32_t id);
