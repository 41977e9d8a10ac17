// Window-backed objects: dialogs and tool windows held as object texts. The procedure turns
// object messages into operations on the window, and a hook on the window tells the object
// when the window goes away. Destroying the text destroys a window still alive; a tool
// window closed first also drops the reference its creator handed over.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Properties of both kinds (read-only: setting them gives 0).
enum : uint32_t {
    TOBJW_PANE = 23,
    TOBJW_WINDOW = 829,
};
// Commands and properties of window objects.
enum : uint32_t {
    TOBJW_RUN = 159,              // dialog: run it modally; 1 for OK
    TOBJW_MODAL = 579868,         // dialog: the platform's modal loop for the frame
    TOBJW_SHOW = 720770,          // place and show
    TOBJW_PLACE = 1294025090,     // dialog: place the frame without showing it
    TOBJW_RELAYOUT = 899069,      // tool: the frame command that re-lays out the panes
    TOBJW_FRONT = 27595204,       // tool: bring the window to the front
    TOBJW_NEWTAB = 856023590,     // tool: a new tab in the tab pane
    TOBJW_SHOWTAB = 993425510,    // tool: show the tab of the window of the text given
    TOBJW_TABCOUNT = 934502,      // tool: tabs in the tab pane (control ids 40000 to 49999)
    TOBJW_TABANSWER = 0x3b367866, // tool: the tab pane's answer to WM_DOCOMMAND 432615724
    TOBJW_TABPANE = 30001,        // control id of a frame's tab pane
};
// Flags of tobj_newtoolwin.
enum : int {
    TOBJW_INTAB = 1,   // in a new tab of the main frame's tab pane
    TOBJW_OPENER = 2,  // through the frame layer's tool-window opener, keeping no kind
};
// Messages the window layer answers for the objects' hooks.
enum : uint32_t {
    TOBJW_ISKIND = 16004896,  // WM_GETVAL: 2 when lParam is the tool object's kind
    TOBJW_KIND = 432596320,   // WM_GETVAL: the tool object's kind
};

// A dialog object on a new dialog frame titled by the string; null when no dialog frame
// can be made.  Macro 18.
HTEXT tobj_newdialog(const void* title);
// A tool-window object of the kind; null when no window can be made for it.
HTEXT tobj_newtoolwin(uint32_t kind, int flags);
HTEXT tobj_newtool(uint32_t kind);      // flags 0; macro 16
HTEXT tobj_newtooltab(uint32_t kind);   // flags 1; macro 27
HTEXT tobj_newtoolopen(uint32_t kind);  // flags 2; macro 28
// Has the window layer add the macro function as a hook of the object's window, with the
// object as its data (message 4900 to the window); its answer, 0 without a window.  Macro 17.
intptr_t tobj_addhook(HTEXT obj, uint64_t fn);
