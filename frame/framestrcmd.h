// String commands of an editor frame (WM_STRCMD): files, settings by name, searches from the
// text's start, heading jumps, resume files; showing another text in the current tab and
// adding to the board. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The string commands (WM_STRCMD wParam).
enum : uint32_t {
    STRCMD_OPEN = 292037,            // open the file in a frame
    STRCMD_BOARD_APPEND = 67374508,  // add an entry to the board shown here
    STRCMD_SHOW_TEXT = 940484,       // a text handle in decimal: show it in the current tab
    STRCMD_SHOW_RECORD = 1951,       // a record's handle in decimal: its text and field records
    STRCMD_SECOND_COPY = 5956,       // the file as a second copy, read only
    STRCMD_NAME_UNTITLED = 95297,    // give an untitled text a name beside the path
    STRCMD_VIEW_STYLE = 1038299,     // settings by name or record id
    STRCMD_TEXT_TYPE = 25963,
    STRCMD_COLOR_SET = 5754798,
    STRCMD_PRINT_LAYOUT = 20927257,
    STRCMD_FIND = 24740,             // searches from the text's start
    STRCMD_FIND_NOCASE = 890649,
    STRCMD_FIND_REGEX = 32063693,
    STRCMD_FIND_WORD_NOCASE = 1154299401,
    STRCMD_FIND_WORD = 1154299900,
    STRCMD_FIND_TOP = 1157325524,    // the match line goes to the top, not the middle
    STRCMD_HEADING = 1154273547,     // jump to the heading of that title
    STRCMD_MD_JUMP = 1154274031,
    STRCMD_RESUME_REPLACE = 998165072,
    STRCMD_RESUME_OPEN = 998178494,
    STRCMD_RESUME_WRITE = 998183146,
};
// The frame timers the jumps start (10 ms): the caret line to the top, or to the middle.
enum : int32_t { FRAME_TIMER_CARET_TOP = 103, FRAME_TIMER_CARET_CENTER = 104 };

// Runs string command `cmd` with its argument (lparam: a NUL-terminated string in the internal
// code, or null); the frame procedure's answer: 0 passes the message on.
int64_t frame_strcmd(EDITFRAME* frame, uint64_t cmd, int64_t lparam);
// Shows `text` in the frame's current tab; each fields record may be null.
int frame_tab_replace_text(EDITFRAME* frame, HTEXT text, HTEXT type_fields, HTEXT view_fields,
                           HTEXT print_fields);
// Adds `s` as a new entry to the board text shown in this frame: 1, or 0 when none is shown.
int frame_board_append(EDITFRAME* frame, const char* s);
// The text whose handle the decimal string names, or null unless it is a live text.
HTEXT frame_text_of_handle(const char* decimal);
