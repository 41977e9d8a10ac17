// Selection and clipboard commands of a view: selections by mode, copy, cut, delete and
// paste with their variants, unit copies and the copy-and-cut alternative.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the id when it is one of this group; false when it is not.
bool vcmd_sel_command(HVIEW v, uint32_t id);
