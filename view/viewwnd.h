// The "DIZARO" window: the class every text view is made of, the creation of a view with its
// record, the window procedure that routes the view's messages, the link between a view and its
// text, and the view's own timers.
//
// A view record lives exactly as long as its window's WM_CREATE..WM_DESTROY: it is allocated
// zero-filled on WM_CREATE, stored in the window's view field and window long 0, and put on its
// text's chain of views with one reference of the text; WM_DESTROY takes it off the chain,
// releases the reference and everything the record owns, and frees it. The window record itself
// stays on the destroyed list, so late messages find a window without a view.
#pragma once
#include <cstdint>

#include "ui/hooks.h"
#include "view/viewtimer.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Timers of a view window.
enum : int32_t {
    VIEW_TIMER_TICK = 100,   // 10 ms after the link, then every 100 ms: the ready event, idle locks
    VIEW_TIMER_INPUT = 132,  // input delay after typing
    VIEW_TIMER_TIP = 146,    // 300 ms: the tip of a line
    VIEW_TIMER_TIPSHOW = 147,
};
// Views of this kind do not run the process-wide chain of macro hooks.
constexpr uint32_t VIEW_KIND_NOHOOKS = 159932;
// The style of a header field view: created with a record key as its value, it shows and edits
// the value of that one header of its record text.
constexpr uint32_t VIEW_STYLE_HEADER_FIELD = 0x100001C;

// A new "DIZARO" child window of the parent showing the text, and its view record; null when
// the window cannot be made. text: a text handle (the view takes a reference), null for a new
// empty work text, or a NUL-terminated string that the view shows as a label. style: the window
// style word of the view; id: its control id; value: what the view kind binds (a field's record
// key, a property list's data record), kept in the record.
HVIEW view_create(const void* text, HWND parent, uint32_t style, int id, uint64_t value);
// The status line boxes its fields with control-byte tags: its text reads them as markup (a
// style of that tag syntax, kept when the text already has one) and its status-bar views hide
// them, so that they never show as their names.
void view_status_markup(HTEXT t);
// Destroys the view's window, and with it the record.
void view_destroy(HVIEW v);
// The window procedure of the class.
int64_t view_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// 1 when the record belongs to a live "DIZARO" window (bare records of module tests do not).
int view_has_window(HVIEW v);

// Puts the view on its text's chain of views (at the end, so the first view stays first) with
// one reference of the text, and arms the view's tick and colouring timers. 1 when linked.
int view_link_text(HVIEW v);
// Takes the view off its text's chain, stops those timers and releases the reference.
void view_unlink_text(HVIEW v);
// The view shows another text from now on: a new layout with its settings applied again.
void view_attach_text(HVIEW v, HTEXT t);

// The view's timers as WM_TIMER delivers them: view_timer (view/viewtimer.h).
// Arms the tip timer for a display line (and a value), or with line and value 0 stops the
// tip and its timers.
void view_tip_start(HVIEW v, int64_t line, int64_t value);
// The same service under the name the hover of the main timer calls it by.
void view_hover_arm(HVIEW v, int64_t line, int64_t value);
// Starts (on: 50 ms) or stops the input-delay timer; view_input_timer_start starts it with the
// delay after typing: the user's input delay of the settings, else 500 ms.
void view_input_timer(HVIEW v, int on);
void view_input_timer_start(HVIEW v);

// A message hook with user data on the view's window (run before the view's own handling;
// nonzero from the hook consumes the message); the user data of an installed hook, 0 when none.
int view_set_hook(HVIEW v, WINHOOKPROC proc, void* data);
int64_t view_hook_userdata(HVIEW v, WINHOOKPROC proc);
// Binds an object and a value to the view's filter slot and lays the view out again: a macro
// function and its data become the view's macro line filter (null removes it).
void view_bind_object(HVIEW v, void* object, int64_t value);

// ---- The editing view, as the window procedure routes to it ----

// View operations and events the window procedure names.
enum : uint32_t {
    VIEWOP_RUN_COMMAND = 5651084,
    VIEWOP_INSERT_TYPED = 15791240,
    VEV_VIEW_READY = 15318928,
    VEV_BULK_BEGIN = 385172,  // with value 1: a bulk change of the view's text began
    VEV_CARET_MOVED = 893379,
};
