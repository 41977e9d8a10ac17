// What a view operation brings into a view or offers it to choose from: typed characters and
// input-method commits (property-list items, narrowing lists and Markdown take theirs first, the
// rest is typed input at the caret), a dropped file, an input field's history and the drop-down
// list of a dialog item or of the view's own lines.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    VEV_DROPDOWN_CHOSEN = 195547073,  // after a drop-down of the view's lines: the chosen line, 0 none
    DROP_COPYTO = 207372399,          // the choices of a drop into a file mailbox
    DROP_MOVETO = 812288175,
    DROP_FNAME = 10732649,            // the choices of a drop into an editor view
    DROP_TEXT = 940484,
    MBX_HOLDS = 2034,                 // the mailbox property that says what it holds
    MBX_HOLDS_FILES = 388556550,
    FILEOP_TEXT = 5888,               // the file-operation object's mailbox text
    FILEOP_REMOVE = 1097416013,       // its query that removes the source of a move
};

// The VIEWOP_INSERT_TYPED and VIEWOP_INSERT_IME branch of the view operation message; s is the
// NUL-terminated string (internal code). Always 0, the view operation's answer.
int64_t vcmd_viewop_typed(HVIEW v, uint32_t op, const char* s);
// VIEWOP_DROP_OPEN and VIEWOP_DROP_CHOICE with one dropped path: a file mailbox copies or moves
// the file in, a choice in an editor view inserts its name or its content on a line of its own,
// anything else opens it in an editor window. Always 0.
int64_t vcmd_viewop_drop(HVIEW v, uint32_t op, const char* path);
// VIEWOP_HISTORY: the history list id offered as a popup that refills the field. Always 0.
int64_t vcmd_viewop_history(HVIEW v, uint32_t id);
// VIEWOP_DROPDOWN: the numbers of a byte or alpha item, else the view's own lines, as a popup
// list. Always 0.
int64_t vcmd_viewop_dropdown(HVIEW v);
