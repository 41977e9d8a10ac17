// The first block of a view record: what the window layer reads and sets in a "DIZARO" view
// (its window, caret, input-method composition and edge bars). The editor's view record
// (view/dizaro.h) derives from it, so the host reaches these fields without the rest.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
struct WORDSEG;

// One edge (split) bar of a view.
struct VIEWBAR {
    uint8_t shown;
    uint8_t side;         // near side (first bar), placement (second bar)
    uint8_t trackparent;  // the drag range is the parent window's
    int32_t dragstart, dragend;  // screen coordinates
};

struct VIEWHOST {
    // ---- What the window-system emulation reads and sets ----
    HWND hwnd;   // the window that shows the view; it also serves as the device context
    HTEXT text;  // the text the view shows
    int32_t kind;  // view kind (packed id); 0 for an ordinary document view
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
    int32_t lineheight;  // current line height (px); the first of the two line-height fields
    int32_t advance;  // character advance for candidate rectangles
    int32_t columns;  // text columns of a multi-column layout
    uint32_t imemode;   // built-in input method mode bits; non-zero while it is on
    uint32_t imestate;  // composition state: 0 none, 1 composing
    // ---- The built-in input method's composition (ime/comp.h) ----
    int64_t imecompstart;   // composition start, -1 none
    int64_t imewordstart;   // the caret when it began; -1 when inside an ASCII word
    uint16_t imecomplen;    // composition length in bytes
    uint32_t imekata : 1;   // typed kana are widened to katakana
    uint32_t imeundoheld : 1;  // the text's undo recording is suspended for the composition
    uint32_t imeundowas : 1;   // the text's modified flag when it was suspended
    uint32_t imestage : 2;  // conversion stage: not 0 once segments are converted
    uint32_t imealpha : 1;  // typing goes in without romaji conversion
    uint32_t imewordbit : 1;  // the caret stood at the start of an ASCII word
    uint32_t imemarked : 1;   // the platform's marked text occupies the range
    uint32_t imereconv : 1;   // an existing range taken back for conversion
    uint32_t imeresized : 1;  // segment boundaries were changed while composing
    WORDSEG* imesaved;      // copies of the converted segments for the history (owned)
    int32_t imensaved;      // their count
    VIEWBAR bars[2];    // [0] the vertical split bar, [1] the horizontal one

    // ---- System input method's composition (host/ime.h) ----
    int64_t sysimestart;    // byte position of the composition shown in the text
    int64_t sysimelen;      // its byte length, 0 when none is shown
    int64_t sysimesegstart; // the selected segment: byte position and byte length
    int64_t sysimeseglen;
    uint32_t sysimebits;    // SYSIME_* bits
    HWND attached;          // a window attached above the text, whose height client y leaves out
    // ---- Read by the window layer from the view's other groups ----
    int32_t unitscale;    // view units per pixel: 1000 on screen, 1 when printing
    int32_t firstentry;    // kind 32292632: first text line shown
    uint32_t selmode;     // selection mode (packed id), 0 = no selection
    HWND submenuwnd;        // the open submenu's window, or null
    uint32_t menuflags;     // MENUF_* bits of the popup menu this view shows
};

// The window layer's part of a view. The view record has no virtual functions and this is its
// only base, so both start at the same address.
inline VIEWHOST* view_host(tagDIZARO* v) { return reinterpret_cast<VIEWHOST*>(v); }
inline tagDIZARO* host_view(VIEWHOST* h) { return reinterpret_cast<tagDIZARO*>(h); }
