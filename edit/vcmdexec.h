// The view command executor: every command of a view (keys, menus, toolbars, macros, other
// windows) ends in vcmd_exec, which remaps cursor commands, decides what the command does to the
// selection, offers it to the frame and the command strings, runs its table entry and closes one
// command bracket around all of it.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Command ids the executor names.
enum : uint32_t {
    VCMD_OPEN = 720770,
    VCMD_UP = 772,
    VCMD_UPS = 27811,
    VCMD_DOWN = 206906,
    VCMD_DOWNS = 7448635,
    VCMD_UPPG = 1001095,
    VCMD_DOWNPG = 268150759,
    VCMD_LEFT = 566588,
    VCMD_LEFTS = 20397187,
    VCMD_RIGHT = 30662372,
    VCMD_RIGHTS = 1103845411,
    VCMD_UP_BOX = 1001198,
    VCMD_DOWN_BOX = 268150862,
    VCMD_LEFT_BOX = 734298734,
    VCMD_RIGHT_BOX = 1103845358,
    VCMD_UP_PAGEMODE = 36039436,
    VCMD_DOWN_PAGEMODE = 268150768,
    VCMD_LEFT_PAGEMODE = 734298631,
    VCMD_RIGHT_PAGEMODE = 1103845408,
    VCMD_CDOWN = 5245754,
    VCMD_CDOWNP = 188847160,
    VCMD_LF2 = 15771,
    VCMD_BS_ID = 91,
    VCMD_COPY = 160009,
    VCMD_COPY2 = 5760341,  // the copy CDOWNP becomes
    VCMD_CUT = 4664,
    VCMD_COPY_APPEND = 209440228,
    VCMD_CUT_APPEND = 217605028,
    VCMD_PASTE = 26945861,
    VCMD_PASTE_CHARS = 208344389,  // at the caret, the stored mode ignored
    VCMD_PASTE_BEFORE = 970028052,
    VCMD_PASTE_SELECT = 970051015,
    VCMD_ENTER = 9077382,
    VCMD_TAB = 25958,
    VCMD_LEND = 566860,
    VCMD_PAREND = 969985228,
    VCMD_SETTINGS_OLD = 4111,
    VCMD_SETTINGS = 893684,
    VCMD_NOTHING = 680844,
    VCMD_DYN_FIRST = 3071681740u,
    VCMD_DYN_LAST = 3087230183u,
};

// Program preferences the executor reads (loaded from the system settings by
// vcmd_exec_opts_load; tests set them directly).
struct VCMDEXECOPTS {
    uint8_t vertkeys;    // vertical cursor keys: Control+arrows turn in vertical writing
    uint8_t shiftstyle;  // Shift-move selection style 0, 1 or 2
    uint8_t copyalt;     // copy and cut append to the clipboard
    uint8_t pagehalf;    // UPPG and DOWNPG move half a page
    uint8_t pastebefore; // a paste leaves the cursor before the pasted text
    uint8_t copyline;    // COPY, CUT and CLEAR without a selection take the caret's line
};
extern VCMDEXECOPTS vcmd_exec_opts;
// Reads the preferences from the system settings record.
void vcmd_exec_opts_load();

// Runs one command on the view: the final id (the remapped one, 1 and so on) when it was handled,
// 0 when nothing took it. value is what WM_DOCOMMAND carried; no command here reads it.
uint32_t vcmd_exec(HVIEW v, uint32_t id, int64_t value = 0);
// A command to the view itself: through its window when it has one, so that hooks see it.
uint32_t vcmd_exec_send(HVIEW v, uint32_t id);
