// Message numbers of the window system. Windows numbers keep their Windows meaning; the
// system's own messages sit in the gaps Windows leaves unused here (WM_REPAINT, WM_TICK,
// WM_QUITAPP ...) and from 4896 upward.
#pragma once
#include <cstdint>

enum : uint32_t {
    WM_NULL = 0,
    WM_CREATE = 1,
    WM_DESTROY = 2,
    WM_MOVE = 3,
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_PAINT = 15,
    WM_CLOSE = 16,
    WM_REPAINT = 19,  // at most one queued per window; dispatch marks the native view for display
    WM_ERASEBKGND = 20,
    WM_CLOSEPOPUP = 23,  // ends the open popup with the cancel code
    WM_COPYDATA = 74,
    WM_DROPPATHS = 96,
    WM_RUNCMDLINES = 97,  // no window; lParam a text of launch lines, released by the dispatcher
    WM_NCRBUTTONDOWN = 164,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_SYSKEYDOWN = 260,
    WM_SYSCHAR = 262,
    WM_TIMER = 275,
    WM_HSCROLL = 276,
    WM_VSCROLL = 277,
    WM_TICK = 278,     // no window; the 10 ms tick
    WM_QUITAPP = 281,  // no window; asks the application to terminate
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_VWHEEL = 521,  // vertical wheel, delta times 100
    WM_HWHEEL = 522,  // horizontal wheel, delta times 100
    WM_ENTERSIZEMOVE = 561,
    WM_EXITSIZEMOVE = 562,
    WM_USER = 1024,

    WM_MATCHCOUNT_EXEC = 4896,
    WM_HOOKSETFLAG = 4897,  // the hook messages run from 4897 to 4912
    WM_HOOKADD = 4900,
    WM_HOOKREMOVE = 4901,
    WM_ASYNCNOTIFY = 4902,
    WM_FRAMECMD = 4909,
    WM_HOOKPCODE = 4912,
    WM_MATCHCOUNT = 4914,
    WM_MATCHCOUNT_FIND = 4915,
    WM_PROPCMD = 4979,
    WM_VIEWOP = 4981,
    WM_EDGEDRAG1 = 4983,
    WM_EDGEDRAG2 = 4984,
    WM_INITMENUTEXT = 4985,
    WM_GETLAYOUT = 4986,
    WM_PANELAYOUT = 4986,
    WM_RUNCMD_STR = 4988,
    WM_RUNCMD_VAL = 4989,
    WM_STRCHUNK2 = 4990,
    WM_STRCHUNK = 4991,
    WM_GETVAL = 4992,
    WM_CHILDCMD = 4993,
    WM_CHILDNOTIFY = 4994,
    WM_STRCMD = 4995,
    WM_DOCOMMAND = 4996,
    WM_SEARCHCOND = 5083,
};
