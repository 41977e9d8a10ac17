// The editor frame list and closing: finding a window's EDITFRAME, walking a frame's split
// panes and their tabs, closing a frame with the save prompts of its documents, and writing
// the session file "qkcfg://resume.tpj" from which the next start restores the open frames.
// UI thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "frame/editframe.h"

// Operations of frame_tabs_walk.
enum : uint32_t {
    WALK_CLEAR_ASKED = 438392,    // clear the close-asked marks (and FI3_CLOSING of tool tabs)
    WALK_CLOSE = 5618849,         // close every tab with its save prompt; a cancel stops
    WALK_FORGET = 820712,         // clear the modified marks
    WALK_COUNT_TOOLS = 5766428,   // count the tool tabs
    WALK_COUNT_UNASKED = 207591437,  // count the texts not yet asked about
    WALK_LIST_PATHS = 378489728,  // path lines into the frame's name_list
    WALK_ALL_SAVED = 29540401,    // 0 at the first modified text, else 1
};

// Flags of frame_close and frame_close_tab.
enum : int {
    FCLOSE_DISCARD = 1,    // ask whether to discard instead of whether to save
    FCLOSE_NOSESSION = 4,  // this frame puts no lines into the session file
    FCLOSE_FORCE = 8,      // close every tab by WM_CLOSE, without prompts
};

// Flags of frame_write_session and frame_session_lines.
enum : int {
    FSESS_CLEAR = 1,    // clear the file first
    FSESS_NOTHING = 2,  // clear it and write nothing
    FSESS_LIMIT = 4,    // at most the tab limit per pane
};

// Marks of the text's flag run B that closing reads and sets.
constexpr uint64_t TEXT_ASKED = 0x1;      // close-asked (bit 0 of b32)
constexpr uint64_t TEXT_ASKED_ANY = 0x3;  // either close-asked bit

struct FRAMEWALK {
    int64_t result;
    int64_t last;  // the last message answer
};

// The record of the frame window, or null. A procedure set by frame_setfind answers first.
EDITFRAME* frame_find(HWND w);
typedef EDITFRAME* (*FRAMEFINDPROC)(HWND w);
// Tests: a procedure frame_find asks before the list (null: the list alone); the old one.
FRAMEFINDPROC frame_setfind(FRAMEFINDPROC proc);

// 1 for a document frame whose window is not floating.
int frame_is_tabbed(EDITFRAME* f);
int win_in_tabbed_frame(HWND w);
// The frame's current view window, or null when its pane is a tool pane.
HWND frame_viewwnd(EDITFRAME* f);
// The view of a tab: of a split tab (a second view 30201 of the main view's text) the one of the two
// that has the focus, else the one activated last; else the main view 30200.
HVIEW tab_view(HWND tab);
// 1 when a tab of the frame other than except_tab shows the view's text.
int frame_shows_text(EDITFRAME* f, HVIEW v, HWND except_tab);
// 1 when the tab's document is also shown by another tab of this or any other frame.
int frame_doc_shown_elsewhere(EDITFRAME* f, HWND tab);
// The text of every text tab of the frame's split panes 30020 to 30025 (for a frame without
// tabs its single view's), in pane and tab order.
void frame_each_text(EDITFRAME* f, const std::function<void(HTEXT)>& fn);
// The answer an editor frame gives to WM_GETVAL 856004276: its highest untitled number + 2.
int frame_untitled_answer(EDITFRAME* f);

// Runs the operation over every tab of the panes 30020 to 30023 and 30025, text tabs first.
FRAMEWALK frame_tabs_walk(EDITFRAME* f, uint32_t op, HWND except_tab, int flags);
// Closes the frame's documents with prompts: result 1 when the frame may close, 0 cancelled.
FRAMEWALK frame_close(EDITFRAME* f, int flags);
// The save prompt of one tab and its close: 0 stops the close.
int64_t frame_close_tab(EDITFRAME* f, HWND frame, HWND tab, int flags);
// The session file as closing the frame writes it (flag FCLOSE_NOSESSION: cleared), with no
// question; the frame's tabs stay. Closing runs it before its save questions.
void frame_close_session(EDITFRAME* f, int flags);
// The application's quit: frame_close with no flag; 0 when refused (and for null).
int frame_query_close(EDITFRAME* f, int flags);
// Writes the session file (null: "qkcfg://resume.tpj"); 0 when it stayed locked for 10 tries.
int frame_write_session(EDITFRAME* f, const char* path, int flags);
// Appends the frame's session lines to the text; the lines written.
int frame_session_lines(HTEXT out, EDITFRAME* f, int flags);
// The width of the side list pane in pixels.
int frame_sidelist_width();
