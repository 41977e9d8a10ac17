// The platform's standard menu actions (New, Open, Save, Undo, Copy, Find, Print, About, Close ...)
// as they reach a view window: each runs its command id through mac_menu_action, Close through
// mac_perform_close. UI thread only.
#pragma once
#include <cstdint>

#include "platform/platform.h"

struct tagWND;
typedef tagWND* HWND;

// Command ids of the standard menu actions (packed identifiers).
enum : uint32_t {
    MA_NEW = 18347,        // special: a new document
    MA_OPENFILER = 720770, // special: the filer's open command
    MA_RECENT = 292037,    // special: the recent-files dialog
    MA_SAVE = 888557,
    MA_SAVEAS = 1151569927,
    MA_REVERT = 1097510018,
    MA_PAGELAYOUT = 943201807,
    MA_PRINT = 943219208,
    MA_UNDO = 998079,
    MA_REDO = 846447,
    MA_CUT = 4664,
    MA_COPY = 160009,
    MA_PASTE = 26945861,
    MA_DELETE = 5605254,
    MA_SELECTALL = 1157817036,
    MA_FIND = 1157325530,
    MA_REPLACE = 1115826305,
    MA_FINDNEXT = 1154288468,
    MA_FINDPREV = 1154290829,
    MA_HELP = 380176,
    MA_CENTER = 494260,
    MA_ABOUT = 1793144,
    MA_PREFERENCES = 5328450,
};

// The command id of a standard action; 0 for Close, which has none.
uint32_t mac_menu_command(pf::StandardAction a);
// Editing commands (undo, redo, cut, copy, paste, select all) go to a view window itself as
// WM_DOCOMMAND; other commands of a view window of an editor frame go to its parent as
// WM_CHILDCMD with the window as lParam; then the three special commands run; any other command
// in a view window shows the tip asking for the window's own menu bar. The sender is not used.
void mac_menu_action(HWND w, uint32_t command, void* sender);
// Close: nothing for the windows of the first frame; inside a running modal dialog the dialog
// ends as closed by the platform (5618849); otherwise the frame is asked to close.
void mac_perform_close(HWND w);
