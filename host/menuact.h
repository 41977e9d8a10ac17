// The platform's standard menu actions (New, Open, Save, Undo, Copy, Find, Print, About, Close ...)
// as they reach a view window: each runs its command id through the frame's menu action, Close
// through its close (frame/menuact.h). UI thread only.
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
// What the actions do is the frame's: frame/menuact.h.
