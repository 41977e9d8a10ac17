// What the undo log asks of the view commands: whether a text may be edited.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// 1 when the text may be edited (through the view, when one is given), else 0.
int vcmd_can_edit_text(HTEXT t, HVIEW v);
