// Focus, caret, key state and repaint requests.
//
// The focus window (the one that receives keys) is the emulation's own and is kept in step with
// the platform's first responder; each window has one caret, drawn by its view and blinked by the
// tick; key state comes from the modifiers the key bridge last saw.
#pragma once
#include <cstdint>

#include "host/wnd.h"

extern HWND mac_focus_window;
// Modifier bits as the key bridge last reported them (pf::Modifier); 0 after a view resigns.
extern uint32_t mac_modifier_flags;
// 1 while the left button is down in a window of the application.
extern uint8_t mac_left_button_down;
// 1 while Escape is held: its key (and its repeats) sets it, any other key, a modifier
// change or a view resigning clears it. The platform reports no key releases, and Escape is
// pressed last in the abort chord of running macros.
extern uint8_t mac_escape_down;
// Up and Down count as held while their auto-repeat runs: a repeat press keeps the key down for
// 100 ms (the platform reports no releases); any other key press lets both go.
void mac_arrow_repeat(int vk, int repeat);
// Tests on the headless backend: the modifier bits and the Escape state GetAsyncKeyState
// answers from until the next key event.
void mac_set_key_state(uint32_t modifierFlags, int escape);

// -1 when the key is down, else 0: 1 the left button, 16 Shift, 17 Control, 18 Option,
// 19 Command, 150 Up and 152 Down (see mac_arrow_repeat); other keys are not tracked (0).
int32_t GetKeyState(int vk);
// GetKeyState, and also 0x1B Escape.
int32_t GetAsyncKeyState(int vk);
// Modifier bits by GetKeyState and by GetAsyncKeyState: 1 Shift, 2 Control, 4 Option.
int win_shift_state();
int win_shift_state_async();
void mac_post_key_to_focus(int vk);
// Screen coordinates, y downward from the top of the main screen.
int GetCursorPos(POINT* p);

HWND GetFocus();
HWND SetFocus(HWND w);

int CreateCaret(HWND w, HBITMAP bitmap, int width, int height);
int ShowCaret(HWND w);
int HideCaret(HWND w);
// x and y are client coordinates; the caret keeps view coordinates.
int SetCaretPos(HWND w, int x, int y, int on);
int DestroyCaret();
int mac_stub_zero();

// Null rectangle: a coalesced WM_REPAINT of the whole window.
int InvalidateRect(HWND w, const RECT* r);
int mac_paint_state(HWND w);
