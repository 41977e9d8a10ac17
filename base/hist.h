// History lists.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Called when a list text is freed: writes it when its file is held open and it changed.
void hist_close(HTEXT list);
