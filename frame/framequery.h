// Small services of the frame shell: which view a frame shows, listings of a frame's tabs, the
// newest frame, the keys every list dialog gets, the command reference as an object text, the
// passwords of the open documents, following a link tag at the caret, and handing a document to
// another frame window. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

// The data identifier of a document handed over by WM_COPYDATA.
constexpr uint32_t TRANSFER_ID = 210508;

// The view of the frame's current tab, or null.
HVIEW frame_view(EDITFRAME* frame);
// Focuses the field child of the window that the key names (1889651 asks child 30219 instead);
// 0 when the child does not exist.
int64_t frame_field_focus(HWND frame, uint32_t key);
// The window of the newest frame record, or null.
HWND frame_newest_window();
// 1 when the newest frame record was created less than 500 ms ago.
int frame_just_created();
// 1 when the window's frame record has flag 0x200.
int frame_is_nomenu(HWND window);
// The document view of a window in a frame with a frame record, unless its pane body kind is set
// to something other than 309495726; else null.
HVIEW pane_doc_view(HWND window);
// A new text with the file names of every tab of the view's frame (no image, binary or untitled
// tabs); null without a frame.
HTEXT frame_tab_files(HVIEW view);
// Hands the current document of the frame to the target frame window: 1 when it took it (the
// tab here then closes), 0 when it refused (the document stays as it was).
int frame_send_doc(HWND frame, HWND target);
// Where the document's content starts in a received transfer block held by the text (after the
// first line plus the header length it names); 0 when the block has no whole header.
int64_t transfer_body(HTEXT text);
// A new text of the open documents' passwords, one a line; its bytes are wiped when it is
// released. Null when no document has one.
HTEXT open_doc_passwords();
// Puts the list-dialog keys at the top of the list view's key table.
void list_keys_add(HVIEW view);
// A new object text of kind 890824 that hands out the command reference (query 432621236).
HTEXT cmdref_new();
// Follows the link tag at (or else the first one on) the caret line; 1 when it was followed.
int view_link_jump(HVIEW view);
