// Finding tabs of editor frames (marked tabs, the tab of a file, the reusable empty tab),
// reaching every frame, and the message hooks of the status bar's menu button and of the
// big-file dialog. UI thread only.
#pragma once
#include <cstdint>

#include "frame/editframe.h"

// Modes of frame_find_marked_tab.
enum : uint32_t {
    MARKED_FIRST = 26476,      // the first marked tab
    MARKED_LAST = 6988,        // the last marked tab
    MARKED_FROM_ACTIVE = 660548,  // the first marked tab at or after the active tab
    MARKED_BEFORE_ACTIVE = 770026,  // the last marked tab before the active tab
};
// The mark of the all-tabs commands in the text's flag run B (b32).
constexpr uint64_t TEXT_TAB_MARK = 0x10;
// The notice that clears a frame's CLOSE_REQUESTED (WM_ASYNCNOTIFY wParam).
constexpr uint32_t FRAME_CLEAR_CLOSE = 1074827;

// Sends every top-level editor window the notice FRAME_CLEAR_CLOSE with a null lParam.
void frames_clear_close_flag();
// A tab window of the frame's split panes 30020 to 30025 whose main view's text is marked,
// by mode; null for no match or another mode.
HWND frame_find_marked_tab(EDITFRAME* f, uint32_t mode);
// The frame's tabs in search order (split panes 30020 to 30025, tab ids 40000 to 49999) into
// out, at most max of them; how many there are.
int frame_search_tabs(EDITFRAME* f, HWND* out, int max);
// The frame's active tab: the current tab of its active split pane; null when none.
HWND frame_active_tab(EDITFRAME* f);
// The text of the tab's main view, or null.
HTEXT frame_tab_text(HWND tab);
// The text of the frame's tab that shows the file of the path (a text or a string); null for
// an empty path or when no tab shows it. Names are compared byte for byte after normalising.
HTEXT frame_find_path_text(EDITFRAME* f, const void* path);
// 1 for an empty untitled tab's text: no file, no bytes, not modified.
int text_is_empty_untitled(HTEXT t);
// The frame's active tab when it is an empty untitled tab and the frame has no
// EF_NO_EMPTY_TAB; else null.
HWND frame_reusable_tab(EDITFRAME* f);

// Hook of a status bar view: its menu button pops up the standard menu section and posts the
// chosen command to the bar's top-level window.
int64_t statusbar_menu_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Hook of the big-file dialog's property list: keeps the items that depend on the loading
// mode enabled or greyed.
int64_t bigfile_dialog_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
