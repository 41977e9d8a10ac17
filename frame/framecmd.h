// Commands an editor frame runs for the view that has the focus, tried by the view's command
// executor before the commands of its own kinds: marks and jumps, the control-character, jump
// and file properties dialogs, the matching bracket, clip history cut, copy and paste, the
// deleted-text log and the kept caret line, the selection-mode cycle, the next pane, and
// searches for the word at the caret. UI thread only.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Frame commands by packed identifier.
enum : uint32_t {
    FCMD_RESTORE_AUTOSAVE = 122766964,  // restore the document from its auto-save copy
};

// Program preferences of the rows (frame_cmd_opts_load; tests set them directly).
struct FRAMECMDOPTS {
    uint8_t listsearch;  // a search makes the search list the page keys' target
    uint8_t paneafter;   // a search turns the outline pane's search string on
    uint8_t pasteafter;  // the caret goes after pasted text that is not whole lines
};
extern FRAMECMDOPTS frame_cmd_opts;
// Reads the preferences from the loaded runtime options: the search list under the key set 818,
// the outline pane's search string under bit 7 of the search option word, the caret after a
// paste under the paste-cursor setting (970029558, bit 0).
void frame_cmd_opts_load();

// Runs the command for the view: 1 when handled, 0 for a command the frame does not take (the
// caller then tries the next handler).
int frame_command(HVIEW v, uint32_t id);
// Runs the command in the view of the window's parent (a command link in a pane): that view
// takes the focus, then gets the run-command event. 1 when there was such a view, else 0.
int vcmd_parent_command(HVIEW v, uint32_t id);

// Clip history cut (flags 1) or copy of the selection, or of the caret's line with no
// selection; flag 2 keeps the system clipboard out. 1 when the range was stored.
int frame_clip_cut_copy(HVIEW v, int flags);
// Paste: flag 2 (or the history-only setting, or the application's own clipboard format)
// takes the clip history's newest entry, flag 1 then pops it; otherwise the system clipboard,
// flag 1 copying it back as characters. 1 when something was pasted.
int frame_clip_paste(HVIEW v, int flags);
// The search conditions from the selection or the word at the caret, into the search history,
// and the all-matches list.
int frame_search_from_caret(HVIEW v);
