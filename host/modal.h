// Modal loops of dialog windows and the platform's alert.
//
// A dialog runs the platform's modal loop for its native window until a stop path ends it with a
// result code; the tick, posted messages and painting go on inside. Loops nest, and a stop always
// ends the innermost. Every stop except mac_cancel_modal goes through Dialogwork::dialogClose,
// which acts only while the window's in-modal bit is set, so a loop ends exactly once.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

enum : int64_t { MODAL_OK = 551, MODAL_CANCEL = 183735408, MODAL_CLOSED = 5618849 };

// Runs the modal loop of a top-level window; the platform's close request comes back as MODAL_OK
// when the window's closing-counts-as-OK bit is set, else MODAL_CANCEL. MODAL_CANCEL at once for a
// window without a native window.
int64_t mac_run_modal(HWND w);
// 1 when the window was in its modal loop and the loop was asked to stop with the code, else 0.
int mac_end_modal(HWND w, int64_t code);
// The window whose loop is the innermost now; null when no loop runs.
HWND mac_modal_innermost();
// A window being torn down inside its loop: the loop ends as cancelled, at once when it is the
// innermost, else as soon as the loops inside it have ended.
void mac_modal_torn_down(HWND w);
// Counts a cancel and stops whatever modal loop runs, with MODAL_CANCEL.
void mac_cancel_modal();
// Ends the modal loop of the open popup, else of the dialog. MODAL_OK on an enabled line of the
// list window becomes that line's command. 1 when a loop was asked to stop.
int EndDialog(HWND dialog, HWND list, int64_t code);
// 1 once a platform backend runs (windows and loops can be had).
int mac_platform_running();
// The modal flag bit while the window is in its modal loop, else 0.
int mac_modal_flag(HWND w);
// Runs the run loop (events, posted messages, timers) for the milliseconds.
void mac_run_loop_wait(uint32_t ms);
// printf-style alert "Information" with OK and Cancel: 1 OK, 0 Cancel.
int mac_alertf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- message boxes ----
// Flags of mac_message_box: the low byte is the button set (0 OK only; 1 and any value not listed
// yes, no and cancel; 2 to 7 the same with other labels), MB_DEFNO makes "no" the default and
// MB_DONTSHOW adds a check box.
enum : uint32_t { MB_OK = 0, MB_YESNOCANCEL = 1, MB_SETMASK = 0xFF, MB_DEFNO = 0x100, MB_DONTSHOW = 0x200 };
// Results: yes or OK, no, cancel, and yes or OK with the check box ticked.
enum : int { IDYES = 6, IDNO = 7, IDCANCEL = 2, IDYES_IGNORE = 556626173 };
// The check box's label.
extern const char* const mac_dontshow_label;
// Shows the message (internal code) with the flags' buttons and answers one of the results; Escape
// and the close button answer IDCANCEL, also for an OK box. *checked (may be null) tells whether the
// check box was ticked. The message also goes to the trace. Without a running platform nothing is
// shown and the answer is IDCANCEL.
int mac_message_box(const char* message, uint32_t flags, int* checked);
