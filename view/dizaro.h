// The view record of a "DIZARO" window, as far as the window-system emulation reads and sets
// it. The view window procedure allocates it on WM_CREATE and frees it with its window; until
// views are built no window has one, and these fields are all the host relies on.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// One edge (split) bar of a view.
struct VIEWBAR {
    uint8_t shown;
    uint8_t side;         // near side (first bar), placement (second bar)
    uint8_t trackparent;  // the drag range is the parent window's
    int32_t dragstart, dragend;  // screen coordinates
};

struct tagDIZARO {
    HWND hwnd;   // the window that shows the view
    HTEXT text;  // the text the view shows
    int32_t kind;  // 0 for plain text views
    uint8_t nofocus;   // never first responder, never the focus window
    uint8_t nocaret;   // no caret drawn
    uint8_t arrowcursor;
    uint8_t noredraw;  // a queued WM_REPAINT is dropped
    int32_t redrawlock;  // nesting counter; while not 0 the host does not paint the view
    uint8_t caretuse;    // the caret is in use
    uint8_t linecaret;   // the caret is drawn by invalidating its display line
    uint8_t focusquiet;  // SetFocus posts no WM_SETFOCUS when the view is first responder already
    uint8_t thinbar;     // edge bars 2 pixels thick
    uint8_t dropdown;    // shows a drop-down strip
    uint8_t strip;       // the strip field of the combo kind
    uint8_t margin;      // margin style (2 bits); 2 reserves a quarter of the base size at the top
    int32_t caretdisp;   // the caret's display line
    int32_t caretline;   // the caret line
    int32_t caretshift;  // caret-shift sixths
    int32_t basesize;    // base font size
    int32_t lineheight;
    int32_t advance;  // character advance for candidate rectangles
    int32_t columns;  // text columns of a multi-column layout
    uint32_t imemode;   // built-in input method mode bits; non-zero while it is on
    uint32_t imestate;  // composition state
    VIEWBAR bars[2];    // [0] the vertical split bar, [1] the horizontal one
};
typedef tagDIZARO* HVIEW;
