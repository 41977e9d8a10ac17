// What the platform's standard menu actions do once they reached a view window (host/menuact.h).
// UI thread only.
#pragma once
#include <cstdint>

#include "host/menuact.h"

// Editing commands (undo, redo, cut, copy, paste, select all) go to a view window itself as
// WM_DOCOMMAND; other commands of a view window of an editor frame go to its parent as
// WM_CHILDCMD with the window as lParam; then the three special commands run; any other command
// in a view window shows the tip asking for the window's own menu bar. The sender is not used.
void mac_menu_action(HWND w, uint32_t command, void* sender);
// Close: nothing for the windows of the first frame; inside a running modal dialog the dialog
// ends as closed by the platform (5618849); otherwise the frame is asked to close.
void mac_perform_close(HWND w);
