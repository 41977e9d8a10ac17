// What the window-system emulation asks of the layers above it: the views' state and commands,
// the frames, the menus, the completion popup, the settings it reads, the status line and tips.
// Each is set once at start-up (app/roads.cpp), before a second thread exists; an
// unset one gets the answer written beside it, that of a host with no editor above it: windows
// without views, frames or menus.
#pragma once
#include <cstdint>

#include "base/inert.h"
#include "text/roads.h"  // text_road_or, text_road

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The settings the host reads (pref).
enum : int {
    HOSTPREF_MSGTRACE,       // every dispatched message goes to the trace text
    HOSTPREF_OPENNEWWINDOW,  // files opened by the system open in a new window
    HOSTPREF_QINCTRLPN,      // Control+P and Control+N move in the completion popup
    HOSTPREF_CARETBLINKOFF,  // the caret does not blink
};

struct HOSTROADS {
    // ---- Settings ----
    // A setting of HOSTPREF_. (0)
    int (*pref)(int which);
    // The configured system colour i (0 to 3: GetSysColor 1, 2, 4, 9). (0)
    uint32_t (*sys_color)(int i);
    // The interface size in tenths of a point. (110)
    int (*ui_size)();

    // ---- Messages ---- (message boxes are the text core's: text_message)
    // The status line shows s; null clears it. (nothing)
    void (*status_show)(const char* s);
    // The tip shows s; null hides it. (nothing)
    void (*tip_show)(const char* s);
    // The pre-filter of an input message; nonzero in the low byte when it consumed it. (0)
    int (*prefilter)(MSG* m);
    // A path from the system is opened (as a line of the command line). (null)
    HWND (*open_line)(const void* path, const void* args, int newwindow);

    // ---- Frames ----
    // The frame window (a top-level window, an owned window or a pane) holding w. (null)
    HWND (*frame_of)(HWND w);
    // Whether w is of the frame window class. (0)
    int (*is_frame_class)(HWND w);
    // Whether w is a frame with a frame record (a dialog frame's own keyboard rules). (0)
    int (*has_frame_record)(HWND w);
    // The window that takes the keys of the frame. (the frame)
    HWND (*key_target)(HWND frame);
    // A frame command. (0)
    int32_t (*frame_cmd)(HWND w, uint32_t cmd, intptr_t arg);
    // The control of the dialog root with the mnemonic ch took it: 1. (0)
    int (*dialog_mnemonic)(HWND root, int ch);
    // A standard menu action reached the window (menuact.h), and Close. (nothing)
    void (*menu_action)(HWND w, uint32_t command, void* sender);
    void (*perform_close)(HWND w);

    // ---- The completion popup ----
    // Its window, null when none is open. (null)
    HWND (*completion_popup)();
    // Whether its list is active and takes the keys. (0)
    int (*completion_owns_keys)();

    // ---- Menus ----
    // The menu bar in keyboard mode takes the key; a lone tap of Option toggles the bar or
    // closes its open submenu. (nothing)
    void (*menubar_key)(HVIEW menu, int key);
    void (*menubar_toggle)(HVIEW menu);
    void (*menu_close_sub)(HVIEW menu);
    // The state bits of the menu line at pos. (0)
    uint32_t (*menu_line_state)(HTEXT t, int64_t pos);
    // Whether the view is a menu or a menu bar, and the start of its current line (-1: none).
    // (0, -1)
    int (*view_is_list)(HVIEW v);
    int64_t (*list_current)(HVIEW v);

    // ---- Views ----
    // An event of the view to its handlers. (0)
    int64_t (*send_event)(HVIEW v, uint32_t id, int64_t value);
    // The view's text cursor set to the caret's place and its caret placed in the window (0, 0;
    // the caret's position, its following the text cursor, the selection's ends, the view's
    // information items and whether it may edit its text are text_roads').
    int (*caret_to_text)(HVIEW v);
    int (*caret_place)(HVIEW v, POINT* out);
    // The corner of the character at pos; its display line (0: none). (0)
    int64_t (*char_rect)(HVIEW v, int64_t pos, POINT* out, int flags);
    // The caret's pending move is drawn (mode as edit/caret.h). (nothing)
    void (*caret_flush)(HVIEW v, int mode);
    // The selection: whether it covers a line, its deletion. (0, nothing)
    int (*sel_covers_line)(HVIEW v);
    void (*sel_delete)(HVIEW v);
    // The view's input timer starts. (nothing)
    void (*input_timer_start)(HVIEW v);
    // Whether the view is an input field. (0)
    int (*is_field)(HVIEW v);
    // The view's display lines first to last invalidated (its repaint is text_roads'). (nothing)
    void (*invalidate_lines)(HVIEW v, int64_t first, int64_t last);
    // The built-in input method's command. (nothing)
    void (*ime_command)(HVIEW v, uint32_t command);
    // The status fields of the view are brought up to date. (nothing)
    void (*status_refresh)(HVIEW v, int force);
    // The letters typed just now become input of the built-in input method; 1 when taken. (0)
    int (*commit_typed)(HVIEW v);
    // The view's controls are told of a change. (0)
    int (*notify_control)(HVIEW v);
    // An edge bar's drag: its coordinate, then its end. (nothing, 0)
    void (*edge_drag_pos)(int32_t coordinate);
    int (*edge_drag_end)(HVIEW v, int vertical);

    // ---- Painting the views' frames ----
    // The width of the view's bars, whether it has a drop-down strip. (0, 0)
    int (*bar_width)(HVIEW v);
    int (*has_dropdown)(HVIEW v);
    // The ruler of a column into the band. (nothing)
    void (*ruler_draw)(HVIEW v, HDC dc, int column, const RECT* band);
    // The x of column c and the width of the line numbers. (0, 0)
    int32_t (*column_x)(HVIEW v, int c);
    int (*number_width)(HVIEW v);

    // ---- The application ----
    // A sound played by the application ended. (nothing)
    void (*sound_finished)(bool ok);
};
extern HOSTROADS host_roads;

