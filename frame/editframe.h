// Editor frames: one EDITFRAME per top-level editor window (document frames with tabs, single
// documents, viewers, help, board and secondary windows, modal viewers and editors), all on
// editframe_list, newest first. The record lives from frame_create until its window gets
// WM_DESTROY; the window layer's own FRAMEINFO (ui/framerec.h) is a different record that
// every frame and pane window has. A tab's text view carries a TABVIEWDATA as the data of its
// view hook. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Frame flags (EDITFRAME::flags).
enum : uint32_t {
    EF_DOCUMENT = 0x1,         // tab pane 30001, resume file, asks to save on close
    EF_SESSION_BOUND = 0x2,    // session-bound frame; nothing sets it before the resume reader
    EF_RESTORING = 0x8,        // the frame procedure replaces the content by a resume file
    EF_MODAL_EDITOR = 0x10,    // frame of frame_edit_modal
    EF_RESTORED_SINGLE = 0x20, // frame_show_text made it for a text
    EF_SIZED_TO_TEXT = 0x40,   // resized once to the text's style size; also "placed from a record"
    EF_FIRST_VIEW_DONE = 0x80, // frame_view_ready ran for the first view (899069 was sent)
    EF_VIEWER_NO_START = 0x100,
    EF_VIEWER = 0x200,         // kind 1038299: viewer texts, viewer look
    EF_OWN_MENU = 0x400,       // menu bar built from a menu text of its own
    EF_TAB_FLAG_COPY = 0x800,
    EF_NO_EMPTY_TAB = 0x1000,  // the empty untitled tab is not reused
    EF_KEEP_SIZE = 0x2000,     // during an operation that must not resize the frame
    EF_TOOLBAR_HIDDEN = 0x4000,
    EF_TOOLBAR_SHOWN = 0x8000,
    EF_HAS_MARKED_TAB = 0x10000,
    EF_CLOSE_REQUESTED = 0x20000,
    EF_PLACED_ONCE = 0x40000,  // took the pending one-shot placement: its kind placement is not saved
    EF_BORDERLESS = 0x80000,
    EF_MENU_SET = 0x300000,    // two-bit built-in menu choice
};
enum { EF_MENU_SET_SHIFT = 20 };

// Frame kinds (packed identifiers).
enum : uint32_t {
    FK_DOCUMENT = 8601705,        // document frame with split panes of tabs
    FK_BOARD_FILE = 8587948,      // a ".mem" board file: stored as FK_DOCUMENT, single document
    FK_OWN_WINDOW = 309661408,    // a document in its own window: the same
    FK_SINGLE = 309495726,        // single document
    FK_VIEWER = 1038299,
    FK_HELP = 380176,
    FK_BOARD = 4061020,           // stored as FK_SECONDARY
    FK_SECONDARY = 262348576,
    FK_MODAL = 257044003,         // a dialog frame
    FK_MAIL = 8602243,
    FK_MAIL2 = 309680762,
};

// Frame property of a single-document frame (documents in frames of their own).
constexpr uint32_t FRAME_PROP_SINGLE = 24777;
// Control ids of a tab's views.
enum : int { ID_TABPANE = 30001, ID_MAINVIEW = 30200, ID_SECONDVIEW = 30201 };

struct EDITFRAME {
    uint32_t flags;       // EF_ bits
    HWND window;
    char* resume_path;    // owned; the resume file this frame was restored from
    void* menu;           // native menu object: none on this platform (the bar is list view 30005)
    HTEXT menu_text;      // the menu text the bar was built from; released with the record
    int32_t drive_mask;   // one bit per letter A to Z; nothing sets it
    uint64_t back_stack[10];
    int32_t back_count;   // 0 to 10
    uint32_t kind;        // FK_ kind
    HTEXT name_list;      // scratch list of the tab walk
    char index_word[80];  // last word of the search-from-index dialog
    uint64_t tab_work_a, tab_work_b;
    uint8_t state;        // 0x4: a side pane was opened here
    int32_t placement[4]; // left, top, right, bottom of the stored normal rectangle
    HTEXT owned_windows;  // windows closed with the frame
    HTEXT owned_windows_aux;
    uint8_t mode;
    EDITFRAME* prev;      // newer
    EDITFRAME* next;      // older
    // Fields the frame list, the menu bar and the records also keep.
    HTEXT menu_states;    // check marks of the frame menu (frame_menu_states); released with the record
    uint32_t menu_letters;  // top-level menu access letters, bit n for "A" + n
    uint8_t restore_mark;   // set by the session reader on a session-bound frame
    uint32_t created_tick;  // tick of frame_create (frame_just_created)
};

// The frame list, newest first.
extern EDITFRAME* editframe_list;

// One record per tab text view, the data of its view hook; zero-filled by frame_new_view.
struct TABVIEWDATA {
    EDITFRAME* frame;
    HTEXT autosave;          // the tab's auto-save object
    int32_t pane_percent;    // side-list share in percent (at most 100), 0 = not chosen
    int32_t restore_row;     // caret row to restore plus 1, 0 = none
    int32_t reserved;
    int32_t rect_before[4];  // frame rectangle before a side pane opened (placement 846416)
    int32_t rect_after[4];   // after it opened (placement 1096955688)
    int64_t line_len;        // copied caret line, -1 when longer than 8,192 bytes
    char* line_buf;          // 8,192 bytes, allocated on first use
    int32_t line_no;
    int32_t saved_row, saved_col, saved_line;
    int32_t explorer_percent;  // 0 = 20
    char* explorer_entry;      // owned; text of the tab Explorer's last (selected) entry
    // Kept for the tab state records.
    int32_t pane_width;        // the side pane's width value
    int32_t place_bits[2];     // state bits of rect_before and rect_after
};

// The frame list's own services, for the frame modules.
// Links a record at the head of the list.
void editframe_link(EDITFRAME* f);
// Unlinks a record (nothing when it is not on the list).
void editframe_unlink(EDITFRAME* f);
// The record on the list whose window is w, or null.
EDITFRAME* editframe_of(HWND w);
// The frame that was active last (cleared when its record goes).
extern EDITFRAME* editframe_last_active;
// The one-shot placement: the next frame_create places its window at the rectangle (null: none
// pending any more). frame_take_pending_placement places the window there and clears it: 1, or 0
// when none was pending.
struct tagRECT;
void frame_set_pending_placement(const tagRECT* r);
int frame_take_pending_placement(HWND w);
// Raises (delta > 0) or lowers the two-bit layout-suspend count of a frame record.
struct FRAMEINFO;
void frame_layout_hold(FRAMEINFO* fi, int delta);
// The TABVIEWDATA of a tab view (the data of its view hook), or null.
TABVIEWDATA* tabview_get_data(HVIEW v);

// Creates the frame window for the kind, its record, bars and tab pane, places the window and
// links the record. Callers test the record's window.
EDITFRAME* frame_create(uint32_t kind);
// The "DIZARO" view of a tab for a text inside a pane window: second 0 the main view 30200,
// 1 the second view 30201 of a split tab. Null when the view cannot be made.
HVIEW frame_new_view(HTEXT text, HWND pane, EDITFRAME* frame, int second);
// Marks the view opened and raises the plug-in event once the start-up settings applied.
void frame_view_opened(HVIEW v);
// Finishes a view after its text is loaded.
void frame_view_ready(HVIEW v, EDITFRAME* frame);
// Sets browse mode when the view's file is read-only or locked.
void view_check_readonly_file(HVIEW v);
// The text in a modal viewer; its modified flag is kept.
void frame_show_modal(HTEXT text);
// The modal viewer: flag 1 sends view command 491305219 first, flag 2 opens in browse mode.
void frame_show_modal_run(HTEXT text, int flags);
// The text in a modal editor; sizes a record with 15684 (columns) and 15685 (rows), or null.
// 1 accepted, 0 cancelled.
int frame_edit_modal(HTEXT text, HTEXT sizes);
int64_t frame_modal_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The frame hook frame_wndproc lives in frame/framewnd.h.
#include "frame/framewnd.h"
