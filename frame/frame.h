// Editor frames: the record of a frame window with its tabs and panes.
#pragma once
#include <cstdint>

// Line ends and codes of open texts (frame_conv_newlines, text_raw_newlines, ...).
#include "frame/textcode.h"

struct tagWND;
typedef tagWND* HWND;
struct FRAMEREC;  // the editor-frame record of a frame window

// The editor-frame record of a frame window, or null. No frame records exist yet, unless a
// test hands out its own through frame_setfind.
FRAMEREC* frame_find(HWND w);
typedef FRAMEREC* (*FRAMEFINDPROC)(HWND w);
// Sets the procedure frame_find answers with (null: none); returns the old one.
FRAMEFINDPROC frame_setfind(FRAMEFINDPROC proc);
// Saves the session file and asks every tab whether it may close (with save prompts);
// flags 0 for an application quit. 0 when closing was refused (and for null).
int frame_query_close(FRAMEREC* rec, int flags);

// ---- What the window layer uses of editor frames ----
// Opens a file (or, with a transfer block, a document handed over) in a frame that takes it
// or a new one; the frame, or null. Documents cannot be opened into frames yet: null.
HWND frame_open_text(const void* path, uint32_t options, HWND frame, const void* transfer);
// The side list's share of the frame's width in percent. No side lists yet: 0.
int frame_side_pane_percent(HWND frame);

// ---- What texts and text objects use of frames ----
struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 when a placement is stored for the window kind. No placements are kept yet: 0.
int frame_has_placement(uint32_t kind);
// Saves (flag 1) or restores (flag 0) the window's placement in the list of its kind. No
// placement list is kept yet: nothing is saved or restored, 0.
int frame_placement(HWND w, int flag);
// A new work text listing, one per line, the password of every document open in a frame
// that has one; the cursor at the top; the caller releases it. There are no frames yet, so
// the list is empty, unless a test has set one with frame_setpasswords.
HTEXT frame_passwords();
// Tests: the lines frame_passwords answers from now on (null: none again). The list is kept
// in memory only and wiped when replaced.
void frame_setpasswords(const char* lines);
// A new work text with the frame-object procedure. Frame objects are not built yet: null.
HTEXT frame_obj_new();
// Replaces the menu text's recent-files lines (command 10463312 and the entry commands
// 376679259 to 376679278) by the current recent-files list. Menus of recent files are not
// built yet: the menu is left as it is, 0.
int menu_fill_recent(const void* a, HTEXT menu, uint32_t cmd, const void* b);
