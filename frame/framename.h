// Display names of texts (titles, tabs, window lists, page headers), the short form of
// web-style paths, the folder of a shown name, the side pane's share and the indent and
// unindent commands. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Message an editor frame answers with its highest untitled number in use plus 2 (1: none).
constexpr uint32_t VAL_UNTITLED = 856004276;

// The name a text is shown under, in one static buffer of 256 bytes that the next call
// overwrites: the path with Desktop, Documents and the configuration folder abbreviated, or
// "(無題n)" for a text without a file (which then gets its untitled number). Cut to 255
// bytes at a whole character. Null gives "".
const char* frame_text_name(HTEXT t);
// The next free untitled number across all top-level editor windows (1 when none is used).
int frame_next_untitled();
// Where the short form of the path starts; mode gets 0 for a path without a folder part, 1
// for the file name, 2 when the parent folder is included ("site/index.html").
const char* frame_short_path(const char* path, int* mode);
// A new text with the folder of the text's display name (levels 2: its parent); an empty
// result becomes the root. Null for a null text.
HTEXT frame_text_folder(HTEXT t, int levels);
// The side pane's share of the frame in percent: the system setting when it lies between 6
// and 94, else 30. The frame is not looked at.
int frame_side_pane_percent(HWND frame = nullptr);
// Indents (flags bit 0 clear) or unindents (bit 0 set) the caret line or the selected lines;
// bit 1 indents a selection only on lines that already start with the indent character.
// 1 when it ran, 0 when the view may not be edited.
int frame_indent(HVIEW v, int flags);
