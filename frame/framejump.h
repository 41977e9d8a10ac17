// The editor frame's commands on the focus view's caret and text: the control-character and
// jump dialogs, the marks, the matching bracket, the deleted-text log, the kept caret line and
// the selection-mode cycle, and the small modal list dialog the frame commands share.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct TABVIEWDATA;

enum : uint32_t {
    FCMD_CTRLCHAR = 166548,     // also the control-character dialog's identity
    FCMD_JUMP = 494260,         // also the jump dialog's identity
    FCMD_JUMP_ITEM = 4662,      // the jump dialog's chosen item
};

// A list dialog (ui/listdlg.h) of lines, OK and cancel and further button lines (after OK and
// cancel). title and help in the internal code; ident the frame identity (0 none). The code
// that ended it (-1 when it could not open) and, for OK, the chosen line from 1 in *line.
struct FCLISTDLG {
    std::string title, help, buttons, lines;
    uint32_t ident = 0;
    int width = 30;      // in line heights
    int64_t line = 1;    // the line the list starts on, and the chosen one after OK
};
int64_t framecmd_list_dialog(FCLISTDLG* d);

// The record the frame's view hook keeps for the view (kept caret line, tab flags), or null.
TABVIEWDATA* frame_view_linekeep(HVIEW v);
// The control-character dialog: the byte of the chosen line (0 to 31) inserted at the cursor;
// 1 when inserted.
int frame_ctrlchar_dialog(HVIEW v);
// The jump dialog over the text's main view; 1 when the caret was moved.
int frame_jump_dialog(HTEXT t);
// 1 when the caret stands on one of the brackets ( ) < > [ ] { }.
int frame_on_bracket(HVIEW v);
// Caret to the bracket that matches the one it stands on; 1 when moved, else a status message.
int frame_match_bracket(HVIEW v);
// Mark slot 1 to 4 takes the caret offset / the caret goes to mark slot 1 to 4.
void frame_mark_set(HVIEW v, int slot);
int frame_mark_jump(HVIEW v, int slot);
// The newest entry of the deleted-text log re-inserted at the cursor and dropped; 1 when done.
int frame_undelete(HVIEW v);
// The caret line replaced by the copy the view hook kept of it; 1 when replaced.
int frame_restore_line(HVIEW v);
// The selection-mode cycle of the frame's selection command.
void frame_cycle_selmode(HVIEW v);
