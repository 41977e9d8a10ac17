// The smart-input completion popup "QUICKINPUT".
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint8_t { QIN_OWNSKEYS = 0x2 };  // the popup owns the keyboard

// The popup window (null when closed), the view it serves and its state byte. Its procedure
// answers WM_KEYDOWN for the keys it handles with nonzero and handles WM_DOCOMMAND 10782199
// (move in the list). The popup comes with smart input; until then it is never open.
extern HWND qin_popup;
extern HVIEW qin_view;
extern uint8_t qin_state;
