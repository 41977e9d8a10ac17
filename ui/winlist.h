// The window list: every frame with its tabs as a list text (level "01" a frame, "02" one of its
// tabs), the dialog "ウィンドウ一覧" that shows it, the list-line addresses of windows and tabs that
// the dialog and the open-windows side list jump to, and a few window-wide counters and timers.
// UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The frame id an open window list carries; frames answer WM_GETVAL with it by WM_COPYDATA.
constexpr uint32_t WINLIST_ID = 1406497523;

// Flags of win_list_go and win_list_jump.
enum : int {
    WLG_SELECT = 1,   // select without activating
    WLG_HISTORY = 2,  // record the jump in history 912422
};
// What follows an entry's digit in a numbered list ("1: "); the chooser's digit jump looks for it.
constexpr char WINLIST_DIGIT_SEP[] = ": ";
// Flag of win_list_number: stop at the current window, number no entries.
enum : int { WLN_FIND = 1 };

// The parsed form of one list line.
struct WINADDR {
    HWND frame;    // the frame window
    HWND pane;     // its split pane (the frame itself for pane 30020)
    uint32_t tab;  // the tab id, 0 for the frame itself
    int file;      // a file entry: the line's third field is a path
};

// The dialog; 1, or 0 when a window list is already open.
int win_list_dialog();
// Parses the line of the list's cursor; 1, or 0 when it names no window.
int win_list_parse(HTEXT list, WINADDR* out);
// Jumps to the address (the list's cursor line gives a file entry's path); 1 or 0.
int win_list_go(const WINADDR* a, HTEXT list, int flags);
// win_list_parse, then win_list_go; 0 when the line does not parse.
int win_list_jump(HTEXT list, int flags);
// Numbers up to ten entries ("1: " to "9: ", then "0: ") and writes the line numbers (from 1) of
// groups with at most one entry to marks ("%d\n"); the line (from 1) of the frame's active tab,
// else of the frame's group, 0 when the frame is not listed.
int64_t win_list_number(HTEXT list, HWND frame, HTEXT marks, int flags);
// The dialog's hook (data: the list text) and the list view's digit hook (data: the dialog).
int64_t win_list_copydata_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
int64_t win_list_digit_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);

// The open-frame counter.
int frame_count_get();
// Whether closing a window minimises it instead: never.
int win_close_minimizes();
// Main-timer timer 95 (200 ms); timer 89 is mtimer_arm89 (ui/mtimer.h).
void mtimer_arm95();
