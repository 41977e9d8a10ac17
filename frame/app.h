// The application's windows: the top-level frame-class windows walked in the window system's
// order, windows of a kind made and started, and the cross-window protocol (kind, path and text
// queries by message, string commands in 32-bit pieces). Also what a second launch hands over
// to this one. UI thread only.
#pragma once
#include <cstdint>

// The set-up lives in setup.h; its callers reach it through this header too.
#include "frame/setup.h"

struct tagWND;
typedef tagWND* HWND;

// Window kinds and query identifiers of the protocol.
enum : uint32_t {
    APPK_TEXT = 8601705,          // a text frame, the default kind of launch lines
    APPK_TEXT_OWN = 309661408,    // a text frame in a window of its own
    APPK_TEXT_ANY = 309495726,    // what every editor frame answers to
    APPK_TEXT_ALSO = 974477432,   // frames of this kind may show text files too
    APPK_SESSION = 998165072,     // a text frame, else the last session
    APPK_RESTORE = 1097703401,    // the last session, else a text frame
    APPK_FILER = 10513350,
    APPK_FILER_OPEN = 1552257221,  // the file manager an open request opens, on "folder/pattern"
    APPK_APPPROG = 788175558,
    APPQ_ISKIND = 16004896,       // WM_GETVAL, lParam the kind
    APPQ_SHOWS = 576829058,       // WM_COPYDATA, the path with its NUL
    APPQ_SHOWS_SELECT = 546595970,
    APPQ_SESSION = 16024402,
    APPQ_CONTENT = 576829420,     // WM_COPYDATA, the text's bytes
    APPC_WORKING = 32847788,      // WM_DOCOMMAND: 1 before a window takes work, 0 after
    APPC_SHOW = 897395,           // WM_DOCOMMAND: the show value
    APP_SHOW_KEEP = 872618099,    // show value that leaves the show state alone
    APP_CMDLINE = 264567,         // WM_COPYDATA: a UTF-16 launch line handed over
};
// Flags of app_find_window.
enum : int { AFW_FRONT = 1, AFW_SESSION = 2, AFW_CONTENT = 0x80 };

// The top-level editor windows in live-list order: live, not destroyed windows with a
// native window whose class is the frame class. Null at the end.
HWND app_first_window();
HWND app_next_window(HWND w);
// The first such window of the calling thread. Every window here reports thread 0: null.
HWND app_window_of_thread();

// The first window of the kind (0: any) that shows the path (a text or a string), or with
// AFW_CONTENT the text of that content; with neither, the first window of the kind. Flags
// AFW_FRONT (also selects the tab showing the path and brings the result to the front) and
// AFW_SESSION (the path is asked as a session file). Null when none.
HWND app_find_window(uint32_t kind, const void* what, int flags);
// SendMessage with the flag, else PostMessage; what the send answered (a post: 1 or 0).
int64_t app_send_or_post(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int send);
// The four bytes (fewer at the end: right-aligned) as one 32-bit value, first byte highest.
uint32_t app_pack4(const char* p, int n);
// Delivers the string command (command not 0; the bytes from start to end, or to the NUL
// for a null end): sent whole as WM_STRCMD with the flag, else posted in pieces. 0 for a
// null window or command.
int app_post_strcmd(HWND w, uint32_t command, const char* start, const char* end, int send);
// Posts the NUL-terminated string as the command in pieces.
int app_send_strcmd(HWND w, uint32_t command, const char* s);

// A new window of the kind for the path (a text or a string, or null), then its start-up
// commands unless it was opened early. Null when none was made.
HWND app_window_of_kind(uint32_t kind, const void* path, uint32_t show);
// Creates a window of the kind; the window, or null.
HWND app_new_window(uint32_t kind, const void* path);
// Raises the plug-in start event of a new frame and posts its start-up commands: working 1,
// then the show value unless it is APP_SHOW_KEEP. A null window does nothing.
void app_frame_started(HWND frame, uint32_t show);

// ---- A command line handed over by a second launch ----
// The UTF-8 line goes to the first frame window as WM_COPYDATA APP_CMDLINE; while there is
// none it is run here once launching is done (app_instance_launched). 0 for a line that is
// not in the internal code's reach (the caller traces it).
int app_instance_line(const char* utf8);
// 1 when app_instance_line would take the line, asked before the launch is told so.
int app_instance_accepts(const char* utf8);
// Launching is done: the lines that arrived before run now, in order of arrival.
void app_instance_launched();
// A refused hand-over: one trace line with the reason.
void app_instance_refused(const char* why);
// Tests: forgets waiting lines and the launched state.
void app_instance_reset();
