// The message hooks of the settings dialog's views: the Option-key page keys of the tabbed
// layout, the list's events (a value changed, values loaded, a command line, a style record
// chosen), the positioning of the list layout once its index is shown, the live preview of
// view-style, paragraph and print-layout changes in the document view, and the colour and font
// panel follower. The user data is the dialog's settings work record. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

// The message the host offers an Option-key character to (wParam the character) on a page of
// the tabbed layout, and the view's ready notice.
enum : uint32_t { PS_MSG_PAGEKEY = 259, PS_VIEWOP_READY = 15318928 };

// Every list view's hook: 2 for a page key it took, else 0.
int64_t prop_settings_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* work);
// The index view's hook: notes in the work record that the index has been shown; 0.
int64_t prop_settings_index_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* work);
