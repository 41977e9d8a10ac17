// What a view tells the pane that lays it out, and what the pane tells it back: its layout
// record (the WM_GETLAYOUT answer), its four insets, its hidden, fixed-rectangle and
// absolute-sizes bits, the size its content needs, the splitter's drag range and drag
// position, and when it was last activated. The view window procedure routes WM_GETLAYOUT,
// WM_VIEWOP 626765, the drag-range view settings and their two view commands here.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagSIZE;
typedef tagSIZE SIZE;

// The 32-byte layout record of WM_GETLAYOUT (4986); the caller clears it first.
struct PANELAYOUT {
    uint8_t flags;  // PL_ bits
    int32_t side;   // 26476 top, 566588 left, 30662372 right, 147086185 bottom, 385061 parked
    int32_t marker;  // side 0: 0 a filling view, else a side id (splitter or layout marker)
    int32_t width, height;  // wanted size, or a marker's code
    int32_t min_width, min_height;
    uint8_t reserved[4];
};
static_assert(sizeof(PANELAYOUT) == 32 && offsetof(PANELAYOUT, side) == 4 && offsetof(PANELAYOUT, marker) == 8 &&
              offsetof(PANELAYOUT, width) == 12 && offsetof(PANELAYOUT, min_height) == 24);

enum : uint8_t {
    PL_PERCENT = 0x10,  // width and height are percentages
    PL_WHOLE = 0x20,    // of the whole pane rectangle, not of the free space
};

// Marker codes.
enum : int32_t {
    PLM_END = 4096,     // end of the split region
    PLM_HALVES = 4097,  // split the free space in halves
    PLM_BACK = 4098,    // the free space reaches back to the region's edge
    PLM_SPLIT = 4352,   // + p: a draggable splitter at p percent
};

enum : uint32_t {
    WM_VIEWOP_MOVE = 626765,  // WM_VIEWOP to a hidden view: take no room in the pane
    VI_RANGE_X = 24036,       // the horizontal drag range's first edge; as a command: take the range
    VI_RANGE_Y = 24037,
    VI_RANGE_XFIRST = 865316,
    VI_RANGE_XLAST = 865325,
    VI_RANGE_YFIRST = 865352,
    VI_RANGE_YLAST = 865361,
    VI_PANEACTIVE = 325895189,  // the bar's pane is the frame of the active view
};

// The view record's block of this module.
enum : uint8_t {
    VP_HIDDEN = 0x1,    // takes no room and is told WM_VIEWOP 626765
    VP_FIXED = 0x2,     // keeps its own rectangle under a fixed layout
    VP_ABSOLUTE = 0x4,  // percentages in its layout record are taken as pixels
};
struct VIEWPANE {
    PANELAYOUT layout;     // its size settings
    int32_t inset[4];      // left, top, right, bottom
    int32_t fixed[4];      // its own rectangle (left, top, right, bottom)
    uint8_t bits;          // VP_ bits
    uint8_t paneactive;    // VI_PANEACTIVE
    int32_t range[4];      // x first, x last, y first, y last (screen)
    int32_t dragpos[2];    // the splitter's position, x and y (screen)
    uint32_t activetick;   // GetTickCount at the last activation, 0 never
};

// The WM_GETLAYOUT answer: the layout record of the view's size settings; a bar (menu or
// list kind) with no side docks at the top, and with no height takes its fitted height.
// 1, or 0 for a null view.
int view_get_layout(HVIEW v, PANELAYOUT* pl);
void view_set_layout(HVIEW v, const PANELAYOUT* pl);
void view_set_insets(HVIEW v, int left, int top, int right, int bottom);
void view_set_bits(HVIEW v, uint8_t bits, int on);
void view_set_fixed_rect(HVIEW v, int left, int top, int right, int bottom);
// The line height of the view (px): its own, else its window's font's.
int view_line_height(HVIEW v);
// The size its content needs: flag 1 takes size->cx as the width and answers the height
// (in a vertical view, the other way round); flag 0 answers both. Each line of the view's
// text is one row: the renderer's wrapping is not applied. 1, or 0 for a null view.
int view_fit_content(HVIEW v, SIZE* size, int flag);
// WM_VIEWOP 626765: the hidden view moves its window out of the pane (left of and above
// its parent's origin), keeping its size. 1.
int view_pane_move(HVIEW v);
// The drag-range settings and the pane-active setting; 0 for other ids.
int64_t view_pane_get_info(HVIEW v, uint32_t id);
int view_pane_set_info(HVIEW v, uint32_t id, int64_t value);
// The view commands 24036 and 24037: the edge bar of that axis takes the drag range.
int view_pane_take_range(HVIEW v, uint32_t axis);
// The splitter's drag range: vertical 1 for y (first, last), 0 for x.
void view_pane_drag_range(HVIEW v, int vertical, int32_t* first, int32_t* last);
// Records an activation (the view took the focus).
void view_pane_activated(HVIEW v);
// The most recently activated view among the window's descendants; flag 1: document views
// (kind 0) only. Null when none was ever activated.
HVIEW view_last_active(HWND w, int flag);
