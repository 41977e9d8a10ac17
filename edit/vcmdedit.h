// Editing commands of a view: new lines, deletions, small insertions, tags and brackets,
// word conversions, number steps, duplication, Enter and Tab.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the id when it is one of this group; false when it is not.
bool vcmd_edit_command(HVIEW v, uint32_t id);
