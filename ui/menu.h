// Popup menus: a menu text shown in a list view inside a small top-level "TEXTMENUBASE" window.
// One chain of menu windows exists at a time (the innermost menu window, win_popup_menu); the
// menu opened by menu_popup is modal (win_popup) and its modal loop answers the chosen command.
#pragma once
#include <cstdint>

#include "base/inert.h"
#include "host/gdi.h"
#include "host/wnd.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of menu_popup and menu_show.
enum : uint32_t {
    MENU_BIT30 = 0x1,        // the list view's creation value bit 30
    MENU_ABOVE = 0x2,        // the menu's bottom at the point
    MENU_LIST = 0x4,         // list-style: Enter and Esc bound, the result is a line number
    MENU_NONOTICE8 = 0x8,    // with 0x4 creation bit 0; no owner notice for a top-level menu
    MENU_BOTTOMRIGHT = 0x10, // at the work area's bottom-right corner
    MENU_BOTTOMLEFT = 0x20,  // at the work area's bottom-left corner
    MENU_COMBO = 0x80,       // under the owner view, at least as wide as it
    MENU_DRAWSTYLE = 0x100,  // draw-style bits 6-7 get 1
    MENU_HISTORY = 0x200,    // a history list: "履歴の消去"; never wider than the work area
    MENU_RIGHTEDGE = 0x400,  // the menu's right edge at the point's right
    MENU_NONOTICE = 0x1000,  // no WM_INITMENUTEXT
    MENU_MARK = 0x2000,      // marking mode 1; with 0x4 creation bit 1
    MENU_CANDIDATE = 0x4000, // modeless candidate list placed by the input method
    MENU_IMEFONT = 0x8000,
    MENU_MODELESS = 0x20000, // menu_popup answers the window at once
    MENU_FULL = 0x100000,    // a third of the work area wide and a quarter high
};

// Menu flags of a menu list view (tagDIZARO::menuflags).
enum : uint32_t { MENUF_KEYMODE = 0x4, MENUF_COMBO = 0x10, MENUF_NONOTICE = 0x300, MENUF_SCROLL = 0x400000 };

enum : uint32_t {
    MENU_LIST_ID = 30017,    // the menu window's list view
    MENU_HISTORY_CLEAR = 201939536,
};

// Shows the menu text at the caret (after a key, or with 0x200) or at the mouse and, unless
// 0x4000 or 0x20000 asks for the window, runs the modal loop: the chosen command's packed id, a
// line number for list-style menus, or 0. 0 while a modal popup is open or for a null or empty text.
int64_t menu_popup(HTEXT menu, HWND owner, uint32_t flags);
uint32_t menu_popup_simple(const void* menu);
// menu_popup with 0x4: the 1-based line number of the chosen line, 0 when cancelled.
int64_t menu_list_popup(HTEXT menu, HWND owner, uint32_t flags);
int64_t menu_popup_sel(HTEXT menu, HWND owner);
// Creates and shows a menu window for the text below the parent menu view P (null for a
// top-level menu) at the rectangle; null when refused or when its view cannot be made.
HWND menu_show(HVIEW parent, const RECT* at, int64_t value, uint32_t flags, HTEXT menu, HWND owner);
// Opens the submenu of the menu view's entry (the text line from 1) at the rectangle.
HWND menu_show_sub(HVIEW v, const RECT* at, int64_t item, uint32_t flags);
// The modal loop of the modal popup and its result.
int64_t menu_loop();
// Ends the modal popup with the result; the first end stands. 0 without a modal popup, else 1.
int menu_end(int64_t result);
// The result the first menu_end stored, and when the last menu opened (ms).
int64_t menu_result();
uint32_t menu_open_time();
// Closes the submenu chain below the menu view and leaves keyboard menu mode.
void menu_close_sub(HVIEW v);
// The root view of the open chain, or null.
HVIEW menu_root_view();
// Ends a modal popup with 0, else closes the chain below the root; 1 when something was closed
// and flag is nonzero.
int menu_close_any(int flag);
HWND menu_popup_window();
int menu_any_open();
int menu_or_popup_open();
// Resizes a menu window to its list's content within the work area.
void menu_fit(HWND w, uint32_t flags);
// 1 once a list command 551 chose an enabled item.
int list_ok_seen();
void list_ok_set(int on);
int64_t win_menubase_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);

// Where a menu of the size goes (step 6 of showing a menu), without windows.
struct MENUPLACE {
    RECT at{};             // the point rectangle
    SIZE size{};           // the content size with its margins
    uint32_t flags = 0;
    RECT work{};           // the work area without the status bar
    bool submenu = false;  // a submenu (or any menu while a modal popup is open)
    bool parent_is_menu = false;  // the parent view is a menu view (kind 613533)
    RECT parent{};         // the parent menu window's rectangle (submenus)
    int charw = 8;
    int owner_left = 0, owner_width = 0;  // combo style: the owner window
};
// The window rectangle; *scroll (may be null) is set when the menu is taller than the work area.
RECT menu_place(const MENUPLACE& p, bool* scroll);

// The history list's extra item, as offered in a history menu.
const char* menu_history_clear_line();
