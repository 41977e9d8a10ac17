// Side lists: the list of open windows and their tabs with the recently opened files and the
// files of the focus document's folder (listed on a worker thread), and the lists of setting
// items. A list view's side-list record carries the frame it belongs to and the window that takes
// the folder thread's results. UI thread, except sidelist_folder_thread and what it calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

// Keys of a side-list record.
enum : uint32_t {
    SLR_FRAME = 309495726,   // pointer: the window of the frame the list belongs to (its record by frame_find)
    SLR_WINDOW = 829,        // pointer: the window that receives the folder thread's results
    SLR_FOCUSLINE = 748441,  // the list line (from 1) of the frame that holds the focus
    SLR_ITEM = 4662,         // the selected item
    SLR_EXTRA = 1184228118,  // an extra folder line
};
// The event of the folder thread's WM_ASYNCNOTIFY posts (lParam the lines, then 0 at the end).
constexpr uint32_t SL_FOLDER_EVENT = 1444;

// The side-list record of a list view, made on first use and kept until the view's window goes;
// null for null.
HTEXT sidelist_record_new(HVIEW list);
HTEXT sidelist_record(HVIEW list);
// Fills the list view's text with the window list; flags 0.
void sidelist_build(HVIEW list, HTEXT record, HVIEW focus, int flags);

// What the folder thread lists: the window to notify and the paths, the first one's folder
// being the one listed.
struct SIDEFOLDERREQ {
    HWND notify = nullptr;
    std::vector<std::string> paths;
};
// 1 when no folder thread runs; else asks it to stop and, with wait, waits up to 3 seconds: 1
// when it ended.
int sidelist_folder_stop(int wait);
// The worker: takes the request (a new SIDEFOLDERREQ, freed here).
void* sidelist_folder_thread(void* request);
// The files of the request's folder as "path\thigh\tlow\n" lines (no folders, none of the
// non-text or image extensions), newest first; unsorted when the stop flag ended it early. A new
// text, or null.
HTEXT sidelist_folder_files(const SIDEFOLDERREQ* request);
// Tests: raises or clears the stop flag as a new request would.
void sidelist_folder_set_stop(int on);
// 1 while a folder thread runs.
int sidelist_folder_running();

// Appends up to 100 entries of the history list as "02\t0\t" lines.
void sidelist_history(HTEXT list, uint32_t id);
// One item-description line as the setting-item lists show it: a TAB after field 3, and one
// before field 5 when that begins with a name and ":".
std::string sidelist_item_line(std::string line);
// The setting-item list record (a new record text), null when none of the kinds has items.
HTEXT sidelist_setting_items();
// The current text view of the frame the list belongs to, or null.
HVIEW sidelist_frame_view(HVIEW list);
// The frame's menu-state text, made on first use and kept in the frame record; null without a
// frame.
HTEXT sidelist_frame_menu_states(HVIEW list);
// The list view (child 30200 of child 30000) of the first tool window of the kind, or null.
HVIEW tool_view(HWND frame, uint32_t kind);
