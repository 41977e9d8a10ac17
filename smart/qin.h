// The completion popup "QUICKINPUT": the runtime completion option word, and the popup's
// showing, placement, window procedure and list hook. Its state is the editor's (qin_pop).
#pragma once
#include <cstdint>

#include "view/smartroads.h"  // the popup's state, its forward declarations

// The runtime completion option word: bit 0 while the input method's candidate window is
// open, 0x0008-0x0040 the key options, bits 9-12 copies of bits 8, 1, 2 and 3 of the
// smart-input flag word (bit 11 keeps the popup open).
enum : uint32_t {
    QINO_CANDWIN = 0x1,
    QINO_CTRLPN = 0x0008,   // Control+N and Control+P make the list active
    QINO_DIGITS = 0x0010,   // digits choose while the list is not active
    QINO_FKEYS = 0x0020,    // F1-F12 choose while the list is not active
    QINO_CTRLPICK = 0x0040, // with Control, digits and F-keys choose in every state
    QINO_OWNFONT = 0x0200,
    QINO_ORGFIRST = 0x0400, // the typed word's line goes first
    QINO_KEEPOPEN = 0x0800,
    QINO_ABOVE = 0x1000,    // the popup goes above the caret line
};
uint32_t qin_options();

// The commands and timers of the popup's list view.
enum : uint32_t {
    QIN_CMD_CLOSE = 264728,
    QIN_CMD_ENTER = 9077382,
    QIN_CMD_RUBY = 867121,
    QIN_CMD_FOCUS = 10782199,
    QIN_CMD_CMENU = 5652381,
    QIN_CMD_NEXT = 7383785,
    QIN_CMD_PREV = 36030569,
    QIN_CMD_NEXTGROUP = 7448624,
    QIN_CMD_PREVGROUP = 27800,
    QIN_TIMER_CLOSE = 101,
    QIN_TIMER_FOCUS = 105,
    QIN_VIEW_EVENT = 912440, // the view's word mark changed
};

// qin_show_popup flags.
enum : uint32_t {
    QSP_MANY = 0x1,      // footer "候補多数／クリックで全候補を表示"
    QSP_FOCUS = 0x2,     // post FOCUS after showing
    QSP_COMPACT = 0x4,
    QSP_WIDE = 0x8,      // 80 characters wide
    QSP_KEEPROW = 0x10,  // a reused popup keeps the list's cursor and row
    QSP_ANALYSING = 0x20,
    QSP_DESCRIBE = 0x40,
    QSP_MARKDOWN = 0x80,
    QSP_FRAMEEDGE = 0x100,
};

// Shows the list in the popup (made on first use, reused while open) next to the target
// view's caret; the popup window, or null (a null list closes the popup).
HWND qin_show_popup(HTEXT list, uint32_t flags);
// The popup's screen rectangle for a popup of width x height pixels beside the view's
// anchor (the word segment, the composition start or the caret).
void qin_place_popup(HWND popup, RECT* out, int32_t width, int32_t height, HVIEW v, int vertical, uint32_t flags);
// The completion popup's gap below the caret line in pixels, from the gap setting.
int32_t qin_popup_gap();
// The window procedure of "QUICKINPUT" and the hook on its list view.
int64_t qin_popup_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
int64_t qin_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The popup's list view, null when no popup is open.
HVIEW qin_list_view();
// The target view is going away: an open popup closes and forgets it.
void qin_forget_view(HVIEW v);
// Change hook of a source text: "para:" of the list lines of that text at or after the
// change moves by the signed length.
int qin_track_source_edit(HTEXT t, int64_t pos, int32_t len, void* listview);
// Stores the text's middle-match choice in its first view's style record (YXIMEF, bit 29).
void qin_store_mid_flag(HTEXT t);
// The work pane window showing the file, null when none.
HWND qin_work_pane_for_file(const char* path);
