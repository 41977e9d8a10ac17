// The view command executor.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// 1 when the view may be edited now; a null view gives 1.
int vcmd_can_edit_view(HVIEW v);
