// The background match count: while the user types a search text, and after find commands, a
// worker thread counts the matches in a private copy of the document and posts the counts (or a
// list of the matching lines and headings) to a window. One worker runs at a time; a new request
// cancels the running one, and a cancelled worker posts nothing.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Options of search_list_start.
enum : int {
    MCOUNT_AFTER_FIND = 1,  // after a find command (WM_MATCHCOUNT_FIND); repeats are not skipped
    MCOUNT_FORCE = 2,       // count even when the text and flags are the last count's
    MCOUNT_LIST = 4,        // build the result list
    MCOUNT_EXPLICIT = 8,    // asked for (WM_MATCHCOUNT_EXEC): runs even with counting switched off
};

// wParam of a result message besides a count.
enum : int64_t {
    MCOUNT_WP_LIST = -2,   // lParam: the result list, the receiver frees it
    MCOUNT_WP_TOTAL = -1,  // lParam: the total inside a selection that spans lines
};

// Header fields of a result list.
enum : uint32_t { MCL_BEFORE = 21389, MCL_AFTER = 766640, MCL_START = 26476 };
// Plain lines a result list holds; later ones are cut.
constexpr int MCOUNT_LIST_MAX = 100;
// Tip identifier of a list result in the dialog.
constexpr uint32_t MCOUNT_TIP_LIST = 147086185;

// 1 when a worker was started or nothing needed doing, 0 when no count runs. result: the window
// that gets the result when not the view's.
int search_list_start(HVIEW v, HTEXT cond, HWND result, int options);
// The count with the view's own window and no options.
int search_list_start0(HVIEW v, HTEXT cond);
// Cancels a running count, forgets the last text and flags and hides the tip.
void search_list_stop();
// Whether a result message's count is to be shown.
int search_count_wanted(uint32_t msg);
// The view window's answer to WM_MATCHCOUNT and WM_MATCHCOUNT_FIND.
void search_count_show(HVIEW v, uint32_t msg, int64_t wparam, int64_t lparam);
// 1 while a worker runs (tests wait for it).
int search_count_busy();
// A new list text for the result list, of the input method's list kind: set by the input
// method at start-up (app/roads.cpp). Unset, no result list is built; the counts go on.
extern HTEXT (*search_list_text_new)();
