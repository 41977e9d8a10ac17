// The system input method's side of a view window: its composition is shown inside the view's
// text as ordinary bytes (undo suspended, the modified flag kept), removed again before the
// commit, and the commit goes through the view's typing path. The WinView methods are in
// host/winview.h; these are the entries the rest of the host calls.
#pragma once
#include <cstdint>

#include "host/wnd.h"

// Bits of the view's composition-state word (sysimebits).
enum : uint32_t {
    SYSIME_SHOWN = 1,     // a composition of the system input method is in the text
    SYSIME_SEGMENT = 2,   // it has a selected segment
    SYSIME_OFFERED = 4,   // a selection was reported to the input method
    SYSIME_RECONV = 8,    // reconversion text was asked for
};
// Input-method option bits; with IMEOPT_WAVEDASH a committed WAVE DASH becomes the full-width
// tilde 0x8160. Set by the built-in input method's settings.
// IMEOPT_RECONVERT lets Shift+Return hand the letters just typed to the built-in input method.
// IMEOPT_KANAKEYS: the keys of the kana layout go to the built-in input method as key codes.
enum : uint32_t { IMEOPT_RECONVERT = 1u << 0, IMEOPT_WAVEDASH = 1u << 4, IMEOPT_KANAKEYS = 1u << 5 };
extern uint32_t mac_ime_options;
// The view event a composition's appearance and removal send.
enum : uint32_t { VIEWEVENT_SYSIME = 912440 };

// Drops the composition from the window's view and its text, and makes the input method forget it.
void mac_ime_commit(HWND w);
// Delivers one committed single-byte character (a NUL-terminated string of one byte).
void mac_insert_text_chars(HWND w, const char* c);
