// Caret movement and scrolling commands of a view: line, page, character, word, line-end and
// text moves with their extending and box forms, the scroll-only moves and centring.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the id when it is one of this group; false when it is not.
bool vcmd_move_command(HVIEW v, uint32_t id);
