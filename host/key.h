// Keyboard input of the hosting views.
//
// A key press reaches the focused view's WinView::keyDown, which turns it into the system's key
// messages (WM_KEYDOWN with the system's own virtual-key codes, WM_CHAR, WM_SYSKEYDOWN and
// WM_SYSCHAR for Option combinations), all posted with the input bit and lParam 0, or hands it to
// the system input method. What the input method commits comes back through
// WinView::insertText as typed text (WM_VIEWOP insert operations). Modifier keys alone arrive
// as WinView::flagsChanged. Everything here runs on the UI thread.
#pragma once
#include <cstdint>

#include "host/wnd.h"

// Virtual-key codes of the system (wParam of WM_KEYDOWN); letters and digits are their
// upper-case ASCII codes, Control+digit is the digit + 144.
enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_SEMICOLON = 129,
    VK_CTRLMINUS = 131,
    VK_SLASH = 133,
    VK_LBRACKET = 135,
    VK_RBRACKET = 136,
    VK_CTRLDIGIT = 144,  // + the digit's ASCII code
    VK_PRIOR = 145,
    VK_NEXT = 146,
    VK_END = 147,
    VK_HOME = 148,
    VK_LEFT = 149,
    VK_UP = 150,
    VK_RIGHT = 151,
    VK_DOWN = 152,
    VK_INSERT = 157,
    VK_DELETE = 158,
    VK_F1 = 160,  // to VK_F1 + 11 for F12
    VK_COLON = 186,
    VK_COMMA = 188,
    VK_PERIOD = 190,
    VK_AT = 192,
    VK_CONVERTKEY = 28,    // convert
    VK_NOCONVERTKEY = 29,  // no-convert
    VK_KANAMODEKEY = 242,  // katakana/hiragana
    VK_ZENKAKUKEY = 243,   // half/full width: the input method's switch
};

// The view's insert operations of WM_VIEWOP (wParam); lParam is the NUL-terminated string in the
// internal code.
// VIEWOP_INSERT_TYPED (15791240) is the view window's (view/viewwnd.h).
enum : uint64_t { VIEWOP_INSERT_IME = 15781865 };

// The code of the punctuation keys , . / : ; @ [ ]; 0 for any other character.
int mac_vkey_from_char(int c);
// The code of a key that carries no character by its platform key code (the input-method keys of
// a Japanese keyboard); 0 for others.
int mac_vkey_of_code(int code);
// The code of a special key's platform character (Tab, Return, 25, Escape, Space, 127, the
// arrows, F1-F12, Insert, forward Delete, Home, End, Page Up, Page Down); 0 for others.
int mac_vkey_special(int ch);

// 1 while the system input source is the Japanese kana input. The platform reports no
// input source on Linux: 0.
int mac_ime_kana();
// 1 when the platform reports its input source at all: only then is there a system input
// method for the built-in one to follow.
int mac_ime_source_known();
// Selects the input source by its UTF-8 identifier; 1, or 0 without a current input context
// (the platform knows no input sources: always 0).
int mac_select_input_source(const char* id);
// The root window when it is a top-level window in its modal loop now, else null.
HWND mac_modal_root(HWND w);
// 1 when Return (13) or Escape (27) ended the modal dialog of the window, else 0.
int mac_dialog_key(int vk, HWND w);
// The view record of the menu bar (30005) of the key target of the window's frame, or null.
struct tagDIZARO;
tagDIZARO* mac_menu_view(HWND w);
// The function-key guide lives in the Touch Bar, which this platform has not: nothing to refresh.
void mac_fkey_guide_refresh(int rebuild);

// The system input method's composition and commits: host/ime.h.

// Process-wide key state. The Option press time is a tick (never 0) while a lone tap of Option
// may still toggle the menu, else 0; the last key character is 0 when the input method took the
// key. The typed letters are those that reached the view since the last other key; the kana
// letters those typed in kana mode without Control, Option, Command or Function.
extern uint32_t mac_option_time;
extern uint32_t mac_last_key_char;
const char* mac_typed_letters();
// Forgets the typed letters (the commit of typed letters does).
void mac_typed_clear();
const char* mac_kana_letters();
void mac_kana_clear();
// The composition a commit replaced: its start and length in the view's text, 0 and 0 when none.
extern int64_t mac_ime_last_start, mac_ime_last_length;
// Tests: forgets all of the above.
void mac_key_reset();
