// The command bracket around every change to a view, and the view events it sends.
#pragma once
#include <cstdint>

#include "edit/caretmove.h"
#include "edit/caretsearch.h"
#include "edit/keydown.h"
#include "edit/statusfield.h"
#include "edit/vctx.h"
#include "edit/vcmddo.h"
#include "edit/vcmdexec.h"
#include "edit/viewop.h"
#include "edit/vstatus.h"
#include "edit/yxpane.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/view.h"
#include "view/viewwnd.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct SYSTEMTIME;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Bits of the bracket flags (CMDBRACKET::flags).
enum : uint16_t {
    CB_MODIFIED = 0x1,   // the text was modified at the outer open
    CB_FREEZE = 0x2,     // the bracket holds a redraw freeze
    CB_SCROLL = 0x4,     // the caret line is placed by the caret-row option at the close
    CB_FORCE = 0x8,      // line and paragraph events are sent even when nothing moved
    CB_CARETFREEZE = 0x30,  // caret freeze counter
    CB_CARETFREEZE1 = 0x10,
    CB_HLKEEP = 0xC0,    // highlight-keep counter
    CB_HLKEEP1 = 0x40,
};

// View events (VEV_CARET_MOVED and VEV_VIEW_READY are the window procedure's, view/viewwnd.h).
enum : uint32_t {
    VEV_LINE_CHANGED = 32161656,
    VEV_PARA_CHANGED = 32161660,
    VEV_STATE_CHANGED = 912440,
    VEV_MODIFIED_CHANGED = 34038581,
    VEV_TEXT_CHANGED = 238808,
    VEV_COMMAND_DONE = 203427148,
    VEV_COLUMN_ALIGN = 87622753,  // posted: realign tab columns (value 2147483647: the whole text)
};

// Bytes beyond the lines numbered so far that a command or the status numbers on the spot; a
// line further into a huge text is numbered in steps between events (VT_LINECOUNT).
constexpr int64_t VCMD_NUMBER_NOW_BYTES = int64_t(8) << 20;

// The backspace command: in an outline view it reports no line change while the caret may type.
enum : int32_t { VCMD_BS = 91 };

// Opens a bracket; null does nothing.
void vcmd_begin(HVIEW v);
// Closes a bracket after the command id ran (0: internal work); null or no open bracket does
// nothing.
void vcmd_end(HVIEW v, int32_t id);
// Does the event's own work, then sends WM_VIEWOP (id, value) to the view's window; its result,
// 0 for a null view.
int64_t vcmd_send_event(HVIEW v, uint32_t id, int64_t value);
// Inside an open bracket, takes the bracket's redraw freeze once; the outer close ends it.
void vcmd_bracket_freeze(HVIEW v);

// 1 when the view may be edited now; a null view gives 1.
int vcmd_can_edit_view(HVIEW v);
// 1 when every view of the text other than its main view may be edited; 1 for null or no text.
int vcmd_can_edit_all(HVIEW v);
// The first view of the view's text that is the text's main view, or null.
HVIEW vcmd_main_view(HVIEW v);
// 1 when the view shows a fold level or is in outline mode; the fold level into level.
int vcmd_is_fold_view(HVIEW v, int* level);

// The date stamp ":yymmdd:yymmdd" at the end of the line holding the physical position: a
// pointer to its first ":", or null.
const char* vcmd_find_datestamp(HTEXT t, int64_t phys);
// Today as the heading stamps write it: the date given here (null: the clock's local date).
void vcmd_set_today(const SYSTEMTIME* st);
// Today's local date, or the date vcmd_set_today gave.
void vcmd_today(SYSTEMTIME* st);

// vcmd_status_refresh is the status line's (edit/statusfield.h).
// 1 while the view still lives in the window w it had when a command began: the events a
// command sends reach hooks, which may close the view. A view without a window is never closed.
int vcmd_view_lives(HVIEW v, HWND w);
