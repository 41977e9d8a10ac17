// Editing commands of a view: new lines, deletions, small insertions, tags and brackets,
// word conversions, number steps, duplication, Enter and Tab.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of edit_insert_tab.
enum : int {
    EIT_UNINDENT = 0x1,  // one indent leaves the caret's line or the selected lines
    EIT_INDENT = 0x2,    // the selected lines are indented
};

// Runs the id when it is one of this group; false when it is not.
bool vcmd_edit_command(HVIEW v, uint32_t id);
// The tab insertion of a view: a TAB (or spaces to the next stop) at the caret, or the selected
// lines indented or unindented by one; 0 when the view may not be edited.
int edit_insert_tab(HVIEW v, int flags);
