// Opening documents into editor frames: where a document goes (a new tab of a document
// frame, a new frame of a kind, a one-document frame), creating and loading its text, turning
// it into a tab view, restoring a text from an auto-save image, showing a loaded text in a new
// tab or frame, moving a frame's text into another frame and walking the tabs of a pane.
// UI thread only.
#pragma once
#include <cstdint>

#include "frame/frameload.h"

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

// Flags of frame_open_text.
enum : uint32_t {
    FOT_OWN_WINDOW = 0x4,  // a new single-document frame, never a reused one
    FOT_BOARD = 0x8,       // a board document (a ".mem" file adds this and 0x4)
    FOT_NOCHECK = 0x10,    // no size check, no history, no caption
    FOT_VIEWER = 0x40,     // a new viewer frame
    FOT_RECORD = 0x100,    // a record document
    FOT_NEW_FRAME = 0x200, // never reuse a frame
};

// Flags of frame_show_text.
enum : uint32_t {
    FST_OWN_WINDOW = 0x1,  // a new frame of kind 309661408 instead of 309495726
    FST_STATE = 0x2,       // apply the given state record instead of looking one up
    FST_DOCUMENT = 0x4,    // a new document frame 8601705
    FST_BROWSE = 0x100,    // browse mode
    FST_LOOKUP = 0x400,    // passed on to the state lookup
};

// Operations of frame_tab_walk besides the find-by-file ones.
enum : uint32_t {
    FTW_COUNT = 5766428,         // tabs with a view
    FTW_BY_STYLE = 801389419,    // the tab whose text's style record has the identifier data
    FTW_MAX_UNTITLED = 856004276,
    FTW_TEXT = 940484,           // the matching view's text into *out
    FTW_ACTIVATE = 546595970,    // activate the matching tab
    FTW_VIEWWND = 576829420,     // the matching view's window
};

// An auto-save image is one block: its length in bytes as a 64-bit number (native order),
// then that many bytes, a header block (a first line with a decimal n; the content starts n
// bytes after the second line's start) followed by the content.
// 1 when a block of size bytes holds a whole image by its own length.
int frame_image_fits(const void* block, uint64_t size);

// Opens the file (a text or string; null or empty: a new untitled document) by the flags into
// the frame window (null: the active window) or a frame chosen here; with an image the text is
// restored from it. The frame window that received the document, or null.
HWND frame_open_text(const void* path, uint32_t flags, HWND frame_window, const void* image);
// The file in a new frame of the kind (0: 309495726); null when it cannot be loaded (the new
// frame is closed again).
HWND frame_open_single(const void* path, uint32_t kind);
// A procedure that sees each request of the openers (frame_open_kind, frame_open_single,
// filer_new_tool) before anything opens: the opener's name, the path (a text or string, or
// null) and the opener's number. Nonzero: it took the request, and the opener answers *w
// without opening. Null (the default): the openers open.
typedef int (*FRAMEOPENHOOK)(const char* opener, const void* path, uint32_t n, HWND* w);
void frame_set_open_hook(FRAMEOPENHOOK hook);
// Hands one request to the hook: 1 when the hook took it, with the answer in *w.
int frame_open_hooked(const char* opener, const void* path, uint32_t n, HWND* w);
// A loaded text in a new tab of the frame, or in a new frame when frame is null; the frame.
HWND frame_show_text(HTEXT text, HWND frame, uint32_t flags, HTEXT state);
// The text in a new viewer frame, followed by its start commands; the frame.
HWND frame_open_viewer(HTEXT text);
// The text in a new secondary frame, caret centred and shown; the frame (the view in *view).
HWND frame_open_window(HTEXT text, HVIEW* view = nullptr);
// A new work text with the path in native form and back, or null for an empty path.
HTEXT frame_path_text(const void* path);
// While the Open command runs: closes the active frame's empty untitled tab (by a posted
// request) so that the opened file takes its place.
void frame_drop_empty_tab(const void* path);
// The Open command of the launch layer raises this while it runs (on 1, off 0).
void frame_set_open_running(int on);
int frame_open_running();
// Sets the tab caption to the text's display name.
void tab_set_title(HWND tab, HTEXT text);
// Walks the tabs of the pane's tab bar in id order by the operation.
intptr_t frame_tab_walk(HWND pane, uint32_t op, const void* data, HTEXT* out);
// Called after a restore without a file: nothing.
void frame_tab_restored(HVIEW view, EDITFRAME* frame);
// Moves the active text of the frame into a new tab of the target frame and closes the first
// frame: 1 when moved.
int frame_merge_into(HWND frame_window, HWND target_window);
