// The view's timers: every delayed and periodic job of a text view runs through the window timers
// of its own window, and view_timer is the one procedure that acts on them. Timer 100 is the idle
// tick (10 ms after the view is linked to its text, then every 100 ms); the others are one-shot
// or repeating jobs that the mouse, typing, layout, colouring, panes and status code arm. Jobs
// that do one thing kill their timer first and arm it again while work remains.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Timer ids of a view, 99 to 158; the ids not named here do nothing.
enum : int32_t {
    VT_FIRST = 99,
    VT_TICK = 100,
    VT_AUTOSCROLL = 101,
    VT_RELAYOUT = 103,
    VT_ALIGN = 104,
    VT_COLOR = 105,
    VT_POINTERMARK = 107,
    VT_LISTTRACK = 108,
    VT_TIPCHECK = 109,
    VT_LISTREFRESH = 110,
    VT_STATECHANGED = 111,
    VT_FILEDATE = 112,
    VT_PANES1 = 114,
    VT_PANES2 = 115,
    VT_SCROLLBARS = 116,
    VT_FILELOCK = 119,
    VT_HISTORY = 120,
    VT_PREANALYSE = 122,  // armed with the text link, every VT_PREANALYSE_MS
    VT_OUTLINESYNC = 125,
    VT_OUTLINEREFRESH = 126,
    VT_OUTLINEFOLLOW = 127,
    VT_IMEHELD = 128,
    VT_REDRAW = 131,
    VT_INPUT = 132,
    VT_INPUTNOW = 133,
    VT_CHANGEFREEZE = 134,
    VT_ARROWUP = 135,
    VT_ARROWDOWN = 136,
    VT_LINELESS = 137,
    VT_OVWHIGHLIGHT = 140,
    VT_WORDTIP = 141,
    VT_BELOWCARET = 144,
    VT_HOVER = 146,
    VT_HOVERTIP = 147,
    VT_RELOAD = 148,
    VT_SETINFO = 150,
    VT_STATUS = 151,
    VT_FKEYBAR = 153,
    VT_DEFERREDSCROLL = 155,
    VT_RUN4111 = 156,
    VT_IMEPARA = 157,
    VT_RUNNARROW = 158,
    VT_LAST = 158,
    // Ours, beside the system's range: numbering a huge text's lines in steps up to the caret,
    // then the status shows its line.
    VT_LINECOUNT = 160,
};
constexpr uint32_t VT_PREANALYSE_MS = 500;

// Events of the idle tick (value 0).
enum : uint32_t {
    VEV_TICK = 944903,              // every tick
    VEV_STARTED = 32847788,         // once, when the start state was 1
    VEV_TOP_LINE_CHANGED = 34313342,  // the top display line differs from the previous tick's
};

// Values of the application that the timers read.
struct VIEWTIMERAPP {
    uint8_t scrollspeed;   // auto-scroll speed byte: 0 slowest, 9 and above fastest
    uint8_t scrollstop;    // the auto-scroll does not run
    uint8_t hoverarmed;    // timer 146 ran: the hover tip may be posted
    uint8_t preanalysis;   // the own input method pre-analyses on timer 122
    uint8_t modalbusy;     // a modal loop runs: timer 112 waits
    uint8_t tipenable;     // word tips on timer 141
    uint8_t popupup[2];    // a popup is up: no word tips
};
extern VIEWTIMERAPP view_timer_app;

// Performs the action of timer id for the view and returns; the view's text cursor is the same
// afterwards as before. A null view does nothing; a view without a window runs only what needs
// none (the column alignment of view_align_lines_now).
void view_timer(HVIEW v, int32_t id);

struct tagTEXT;
// Arms timer 144 (100 ms) of every view of the text that shows a Markdown preview and is not
// frozen: the layout below the caret is made again.
void view_md_refresh(tagTEXT* t);

// The auto-scroll period of a drag (timer 101): (10 - speed) x 5 ms, 5 ms above speed 9.
int32_t view_autoscroll_period();
// Starts the auto-scroll of a drag, unless printing, in preview or with the stop flag set.
void view_autoscroll_start(HVIEW v);
// Asks for a reload of the view on timer 148 (10 ms).
void view_reload_later(HVIEW v);
// A document whose file is to be locked but is not held (a save let it go, or another holder had
// it when it was loaded) takes the lock again on timer 119 (2 s).
void view_file_lock_later(HVIEW v);
