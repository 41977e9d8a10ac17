// The view command executor.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// 1 when the view may be edited now; a null view gives 1.
int vcmd_can_edit_view(HVIEW v);
// Refreshes the status line of the view's frame when the view asks for it or when force is
// 1. No status line exists yet.
void vcmd_status_refresh(HVIEW v, int force);
