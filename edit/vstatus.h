// Small pieces that keep the user oriented: the status bar's live fields, clicks on status fields,
// the stack of saved positions and opening the folder of the view's file. caret_flush, which
// switches the built-in input method's mode, is the caret's (edit/caret.h).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Frame children whose views carry live fields, and the timers they use.
enum : uint32_t {
    STATUS_BAR_ID = 30027,
    STATUS_BAR2_ID = 30005,
    STATUS_BAR3_ID = 30006,
    TIMER_STATUS_FIELD = 151,  // on a live field's window: it posts WM_ASYNCNOTIFY 10665476
    TIMER_STATUS_CLICK = 111,  // on the target of a status click: it sends VEV_STATE_CHANGED
    FIELD_USAGE_FAST = 6042068,     // refreshed every 300 ms
    FIELD_USAGE_CARET = 750930341,  // the caret position, every 150 ms
};

// Re-arms the status panes of the view's frame and the refresh timers of their live fields;
// nothing for a null view or one that does not show status.
void vcmd_update_status(HVIEW v);
// The refresh period (ms) of a live field by its usage id.
int32_t vcmd_status_field_period(uint32_t usage);
// A click on a field of a status bar view: acts on the document view that has the focus.
void vcmd_statusbar_click(HVIEW status);
// 816831274 saves the caret's place of the view on the stack; 627267946 jumps back to the
// newest place and takes it off. 1 when the command was one of the two.
int vcmd_position_slot(HVIEW v, uint32_t command);
// The stack's lines, newest first ("path\toffset\trow\n" each); empty when none. For tests.
const char* vcmd_position_stack();
// Empties the stack and forgets the last message (tests).
void vcmd_position_clear();
// The last message the saved positions showed in the status popup, empty when none.
const char* vcmd_position_message();
// Hands the folder of the text's file to the system's opener; 1 when it was handed.
int vcmd_open_folder(HTEXT t);
