// The board: one memo document kept beside the other texts, the file "qkcfg://qkmemo.mem" or
// the user's board path, shown in a frame of its own in board mode. Also the thin opener the
// window kinds use to open a text into a frame, and the guess of a text's character code.
// UI thread only.
#pragma once
#include <cstdint>

#include "frame/editframe.h"

// Key of the user's board path in the system record; also the view value of board mode.
constexpr uint32_t BOARD_KEY = 4061020;
// The string command a window showing the board takes a new entry by.
constexpr uint32_t BOARD_APPEND_CMD = 67374508;
// The default board file.
constexpr char BOARD_DEFAULT_PATH[] = "qkcfg://qkmemo.mem";

// Options of frame_open_kind (those of frame_open_text).
enum : uint32_t {
    FOK_OWN_WINDOW = 0x4,   // a new frame of kind 309661408
    FOK_BOARD = 0x8,        // a board frame (kind 8587948); a ".mem" file always opens so
    FOK_NAME_ONLY = 0x10,   // attach the name only
    FOK_VIEWER = 0x40,      // a new frame of kind 1038299
    FOK_RECORD = 0x100,     // open as a record text
    FOK_NEW_FRAME = 0x200,  // a new frame
};

// The board file's path: the user's path, checked and kept with the extension ".mem", else
// the default board. Cached until board_forget; the caller does not release it.
const char* board_path();
// Drops the cached path (the settings were loaded again).
void board_forget();
// Opens the board (null: board_path()); the new frame window, or null when a window already
// shows that board or nothing opened.
HWND board_open(const void* path);
// Adds the text (a text or a string) to the board as a new entry: through the window showing
// the board, else into the file. 1 when the board took it, 0 when the board cannot be loaded
// or saved.
int board_append(const void* text);
// ---- Board items: top headings are collections ("未整理" unsorted, "ごみ箱" trash), the
// headings one level below them items ----
enum : uint32_t { BOARD_BASE_LEVEL = 492179418, BOARD_STAMP = 492179492 };
// The level of the top headings (the type's setting, 2 when 0 or missing).
int board_base_level(HTEXT t);
// Finds the top heading of the name, or adds it; the cursor at the start of the line after it.
int board_find_or_add_top(HTEXT t, const char* name);
// Appends the text or string source as a new item under "未整理"; 1.
int board_append_item(HTEXT board, const void* source);
// A new empty item under "未整理" with its placeholder title selected.
void board_new_item(HVIEW list);
// The clipboard as a new item; 0 for an empty clipboard.
int board_item_from_clip(HVIEW doc, HVIEW list);
// The heading block at the cursor to "ごみ箱" (deleted for good when it lies there already).
int board_trash(HVIEW doc, HVIEW list);
// Options of text_code_guess.
enum : int { TCG_ASK = 1 };
// The text's character code: the one recorded for its file, else the detected one, else with
// TCG_ASK for a text with bytes the user's choice; 0 when none.
uint32_t text_code_guess(HTEXT t, int options);
// Opens the file (a text or a string; empty: a new untitled document) into a frame by the
// options; the frame window that shows it, or null.
HWND frame_open_kind(const void* path, uint32_t options);
// Puts the frame and its view into board mode; keep_style leaves the view's style and side
// pane as they are.
void frame_board_set(EDITFRAME* f, HVIEW v, int keep_style);
// Takes the view (and its outline pane and heading list) out of board mode: the file's own view
// style comes back from its per-file record.
void frame_board_clear(EDITFRAME* f, HVIEW v);
