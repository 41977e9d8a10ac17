// What the application commands call of modules that are not built yet. Each function has the
// name its own module gives it and does the least that is true today; the openers record their
// calls through frame_seam_note (frame/frameseam.h) so that tests see where a command arrived.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Lets the user edit the program list under the system key: 1 when changed. No list editor
// yet: 0.
int prefs_edit_list(uint32_t key, HWND window, HVIEW view);
// Tears a dialog pane off its tab into a window of its own; not built yet: records
// "dlg_pane_detach:,0".
void dlg_pane_detach(HWND pane);

