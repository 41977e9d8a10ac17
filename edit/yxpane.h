// The small child windows of a view, class "YXPANE": the filter bar (control id 30000), the view
// buttons (30004), each showing one symbol and sending its id as a view operation when clicked,
// and the edge bars (30012, 30013) by which a pane edge is dragged. The procedure tells them
// apart by control id. Also the end of an edge drag, which the host's non-client tracking uses
// too, and the side margins that centre a plain view's text in a wider window.
// A button node lives from vcmd_button_set with a tip until a call without one, or until the
// view goes; its window, when it has one, stores the view.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
typedef tagWND* HDC;

// Control ids of the "YXPANE" windows.
enum : int32_t {
    YXPANE_FILTERBAR = 30000,
    YXPANE_BUTTON = 30004,
    YXPANE_EDGE_X = 30012,  // dragged across x: the edge record 0
    YXPANE_EDGE_Y = 30013,  // dragged across y: the edge record 1 ("vertical")
    YXPANE_STYLE = 0x10000,
};

struct VIEWBUTTON {
    VIEWBUTTON* prev;
    VIEWBUTTON* next;
    HWND wnd;         // the button's window, or null
    const void* tip;  // the caller's tip (a string or a text, not copied), or null
    uint32_t id;      // the button's id, also the view operation it sends
    uint8_t state;    // VBS_ bits
};
enum : uint8_t {
    VBS_TIPSHOWN = 2,  // the tip was shown for this hover
    VBS_CAPTURED = 4,  // the pointer is held
};

// Flags of vcmd_button_paint.
enum : int {
    VBP_HOVER = 1,
    VBP_PRESSED = 2,
    VBP_MEASURE = 8,
};

// The centring-active bits of a view (tagDIZARO::centreactive).
enum : uint32_t {
    CA_VERTICAL = 1,    // top and bottom margins are the computed ones
    CA_HORIZONTAL = 2,  // left and right
};

// The symbol (a UTF-16 unit) and default tip (internal code, or null) of a button id; 0 and
// null for ids that name no button.
uint16_t vcmd_button_symbol(uint32_t id);
const char* vcmd_button_default_tip(uint32_t id);
// 1 when id is one of the eighteen button ids.
int vcmd_is_button_id(uint32_t id);

// Adds, retips or removes the button of the id (see the file comment); always 1.
int vcmd_button_set(HVIEW v, uint32_t id, const void* tip, int usetip);
// The button of the id, or of the window; null when none.
VIEWBUTTON* vcmd_button_of(HVIEW v, uint32_t id);
VIEWBUTTON* vcmd_button_find(HVIEW v, HWND w);
// A button's size (px), both ways: 13 times the icon scale, plus 2.
int32_t vcmd_button_size(HVIEW v);
// Places every button that has a window and repaints it.
void vcmd_buttons_layout(HVIEW v);
// The sum of the measured sizes (outline views: the first button only); *last the last button
// measured, null when none.
int32_t vcmd_buttons_width(HVIEW v, VIEWBUTTON** last = nullptr);
// The sum of the widths the buttons are placed with.
int32_t vcmd_buttons_extent(HVIEW v);
// Paints the button (VBP_ flags) or with VBP_MEASURE only measures it; its size, 0 without a
// window or in a client lower than one line.
int32_t vcmd_button_paint(HVIEW v, VIEWBUTTON* b, HDC dc, int flags);
// Frees the buttons of a view that goes; their windows go with the view's window.
void vcmd_buttons_free(HVIEW v);

// Registers the class once per window system; 1 when it is registered.
int yxpane_register();
int64_t yxpane_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The view stored in a "YXPANE" window, else null.
HVIEW yxpane_view(HWND w);

// ---- Edge drags ----
// Starts a drag of the edge bar (vertical: the record dragged across y) unless one is active.
void vcmd_edge_drag_start(HVIEW v, int vertical);
// The pointer at a screen coordinate: taken while a drag is active, the bar can be dragged and
// the coordinate lies in its range.
void vcmd_edge_drag_move(HVIEW v, int vertical, int32_t coordinate);
// The host's tracking: the coordinate where its drag ended. Its drag counts as active.
void vcmd_edge_drag_pos(int32_t coordinate);
// Ends an active drag and applies it; 1 when a drag was active (the event is consumed).
int vcmd_edge_drag_end(HVIEW v, int vertical);
// 1 while a drag is active.
int vcmd_edge_drag_active();
// Covers the bar's client rectangle with one-pixel grey lines across it.
void vcmd_edge_bar_paint(HVIEW v, HWND bar, HDC dc, int vertical);
// Makes the edge-bar windows the view's records ask for (a draggable record: 30012 across x,
// 30013 across y) and closes those they no longer ask for; then lays them and the buttons out.
void vcmd_edge_bars_update(HVIEW v);
// Places the edge bars along the client's edges: the across-x bar down the right edge (the left
// one when the record's minimum was set explicitly), the across-y bar along the bottom (the top).
void vcmd_edge_bars_layout(HVIEW v);
// 1 when the view has that edge bar and it stands on the near (left or top) edge.
int vcmd_edge_bar_near(HVIEW v, int vertical);
// A docked view (kind 438): its window's screen left (top when vertical) less its first
// saved-position slot; 0 for other kinds.
int64_t view_edge_offset(HVIEW v, int vertical);

// ---- Points ----
// 1 when the packed point (x in the low, y in the high 32 bits, window coordinates) lies in the
// window's client rectangle, its right and bottom edges left out.
int view_point_in_client(HWND w, int64_t point);
// The height of the bars above the text: the tab bar's and the top bar's.
int32_t view_bars_above(HVIEW v);
// 1 when the view has a header band and the packed point lies below it.
int view_point_below_header(HVIEW v, int64_t point);

// ---- Side margins ----
// (Re)arms view timer 114 (force) or 115 at 100 ms, unless the view has a settings override,
// no margins, or an overview.
void view_panes_timer(HVIEW v, int force);
// Recomputes the centring margins when forced or when the client size changed; 1 when a margin
// was set or a centring-active bit changed (the view must be reloaded), else 0.
int view_panes_changed(HVIEW v, int force);
