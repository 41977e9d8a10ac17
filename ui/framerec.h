// The frame and pane record FRAMEINFO: window long 8 of every frame window (class "Vu64ZO10"
// and its per-instance classes) and every "TEXTPANE" window. The window procedure makes it
// zero-filled on WM_CREATE and frees it on WM_DESTROY after its hook chain; a torn-off pane
// keeps its record while its procedure becomes the frame procedure. frame_get and frame_set
// read and set window properties by packed key; an unknown key answers 0 and changes
// nothing, so that the next handler in a chain can try it. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/gdi.h"
#include "host/wnd.h"

// The frame's jump targets (its record's hilite_mode): what its previous/next commands follow.
enum : uint32_t {
    JUMP_NONE = 0,
    JUMP_HEADINGS = 379768,
    JUMP_PAGES = 748049,
    JUMP_SEARCH = 1157325524,
};

struct HOOKLIST;

struct FRAMEINFO {
    HOOKLIST* hooks;
    HWND hwnd;  // frames: the window; panes: only once torn off
    uint32_t flags;  // FI_ bits
    uint8_t flags2;  // FI2_ bits
    uint8_t split_pct[6];  // share of split pane n in percent, 0 = the layout's default
    uint8_t split_dir[6];  // nonzero when pane n was last stacked above the other
    uint8_t active_pane;   // 0 to 5: child 30020 + n, 0 the frame itself
    uint8_t text_pane;     // 0 to 3: the pane texts open into
    uint8_t zoom_pane;     // n + 1: pane n alone fills the frame
    uint8_t focus_lock;    // while nonzero frame_focus_pane changes nothing
    uint8_t ok_by_key;
    uint32_t split_mode;  // 0, 1098316, 1098317, 39539434 or 1098319
    int32_t sep_menu_y, sep_status_y;  // separator lines painted by the frame, 0 = none
    uint32_t tool_kind;
    uint32_t frame_id;
    uint32_t hilite_mode;  // the frame's jump target: JUMP_*
    int32_t panel_pct;  // height share of the output pane 30002, 0 = the dragged default
    uint32_t place_cmd;
    uint32_t created_tick, activated_tick;
    HWND owner_frame;
    RECT restore_rect;
    uint32_t body_kind;  // panes: 1888 for a tool body
    uint32_t pane_kind;  // panes: 309495726 once a document view was made in it
    uint16_t flags3;     // FI3_ bits
    SIZE placed_size;    // last size given to win_show_placed
    uint32_t move_mark;  // changed when the frame's own handling of a move places it again
    void* job;           // the mail job running for the frame, null none
    uint8_t reserved[40];
};
static_assert(offsetof(FRAMEINFO, split_mode) == 40 && offsetof(FRAMEINFO, owner_frame) == 80 &&
              offsetof(FRAMEINFO, flags3) == 112 && offsetof(FRAMEINFO, placed_size) == 116 &&
              offsetof(FRAMEINFO, job) == 128 && sizeof(FRAMEINFO) == 176);

enum : uint32_t {
    FI_PANEL_HIDDEN = 0x1,
    FI_PANEL_FULL = 0x2,
    FI_TOOLPANE_CLOSED = 0x4,
    FI_BY_KIND = 0x8,
    FI_DOCFRAME = 0x10,
    FI_KIND1888 = 0x20,
    FI_SELFCMD = 0x20,  // panes
    FI_PLACED = 0x40,
    FI_PLACE_STORED = 0x400,  // its place came from a stored placement: showing it keeps that place
    FI_DIALOGSTYLE = 0x100,
    FI_NOFOCUS = 0x200,
    FI_NONAV = 0x800,
    FI_LAYOUTDONE = 0x2000,  // cleared by each layout
    FI_SHOWSTATE = 0x30000,
    FI_CLOSE_ON_RESTORE = 0x40000,
    FI_FULLMODE = 0x180000,
    FI_TABLIST_OFF = 0x200000,
    FI_BARE = 0x1000000,
    FI_NOMENUBAR = 0x2000000,
    FI_SEPARATORS = 0x4000000,
    FI_TABBED = 0x8000000,
    FI_RESTORING = 0x10000000,
    FI_SPLIT_RESTORED = 0x20000000,
    FI_IME_SAVED = 0x40000000,
    FI_IME_KANA = 0x80000000,
};
enum { FI_SHOWSTATE_SHIFT = 16, FI_FULLMODE_SHIFT = 19 };

enum : uint8_t {
    FI2_FLOATING = 0x1,
    FI2_EDITOR = 0x2,
    FI2_LAYOUT_HOLD = 0x18,
};

enum : uint16_t {
    FI3_CLOSING = 0x1,
    FI3_MENU_VERTICAL = 0x2,
    FI3_TOOLBAR_VERTICAL = 0x4,
    FI3_LOCKED = 0x8,  // a tab pane's lock (frame command 1211112543, WM_GETVAL 579431)
    FI3_PAINT_HOLD = 0x30,
    FI3_READY = 0x40,
    FI3_OPENED_EARLY = 0x80,
    FI3_FITSIZE = 0x200,
};

// Split modes, dock sides and other packed keys the layer shares.
enum : uint32_t {
    SPLIT_SINGLE = 1098316,
    SPLIT_SIDE = 1098317,
    SPLIT_STACKED = 39539434,
    SPLIT_FOUR = 1098319,
    SIDE_TOP = 26476,
    SIDE_LEFT = 566588,
    SIDE_RIGHT = 30662372,
    SIDE_BOTTOM = 147086185,
    SIDE_PARKED = 385061,
    KIND_TOOL = 1888,
    KIND_DIALOG = 626117,
    KIND_EDITOR1 = 897395,
    KIND_BOARD = 4061020,
    KIND_DOCUMENT = 309495726,
    VAL_APPKIND = 432596320,  // WM_GETVAL: what a frame or tool body is
    VAL_ISKIND = 16004896,    // WM_GETVAL: 2 when the window is of the kind in lParam
};

// Control ids of the window layer.
enum : int {
    ID_TEXTPANE = 30000,
    ID_TABBAR = 30001,
    ID_PANEL = 30002,
    ID_TITLE = 30003,
    ID_MENUBAR = 30005,
    ID_TOOLBAR = 30006,
    ID_TABLIST = 30007,
    ID_STATUS = 30009,
    ID_BAND = 30010,
    ID_ROW_UP = 30018,
    ID_ROW_DOWN = 30019,
    ID_SPLIT0 = 30020,
    ID_TOOLPANE = 30024,
    ID_SIDELIST = 30026,
    ID_BAND2 = 30027,
    ID_LABEL_FIRST = 30190,
    ID_FIELD_FIRST = 30200,
    ID_FIELD_LAST = 30292,
    ID_TAB_FIRST = 40000,
    ID_TAB_LAST = 49999,
    ID_BACKDROP = -1,  // the painting backdrop of a top-level frame
};

// The record of a frame window (its procedure is the frame procedure, or its class is a
// frame class); else null.
FRAMEINFO* win_get_framerec(HWND w);
// The record of a "TEXTPANE" window that still has the pane procedure; else null.
FRAMEINFO* win_get_panerec(HWND w);
// The record in window long 8, whatever the window.
FRAMEINFO* win_framerec_of(HWND w);
void win_set_framerec(HWND w, FRAMEINFO* rec);

// Window properties by packed key: 0 for a null window and for unknown keys.
int64_t frame_get(HWND w, uint32_t key);
// 1 when the key applied; 0 for a null window, a missing record or an unknown key.
int frame_set(HWND w, uint32_t key, int64_t value);

// The effective window procedure (own, else the class's).
WNDPROC win_proc_of(HWND w);

// The input source a kana-mode frame remembered (key 24226601), for its restore after the
// frame is gone; empty when none.
extern char win_saved_input_source[80];
