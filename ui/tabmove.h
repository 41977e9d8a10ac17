// Moving a tab from one tab bar into another. UI thread only.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Moves the tab at the caret of the source tab list (the current tab) into the tab bar of the
// target tab list at the row (from 0; past the last row: at the end), with a new id, activates
// it there and rebuilds both lists: 1, or 0 when the lists are not two tab lists of different
// bars, the source has no tab or the target has no free id.
int tab_move(HVIEW from, HVIEW to, int row);
