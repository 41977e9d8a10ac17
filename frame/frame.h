// Editor frames: the record of a frame window with its tabs and panes.
#pragma once
#include <cstdint>

// Line ends and codes of open texts (frame_conv_newlines, text_raw_newlines, ...).
#include "frame/textcode.h"

struct tagWND;
typedef tagWND* HWND;
struct EDITFRAME;  // the editor-frame record of a frame window (frame/editframe.h)

// frame_find, frame_setfind, frame_query_close and the rest of the frame list.
#include "frame/framelist.h"
// frame_side_pane_percent and the display names.
#include "frame/framename.h"

// ---- What the window layer uses of editor frames ----
// frame_open_text and the other openers of documents into frames.
#include "frame/frameopen.h"

// ---- What texts and text objects use of frames ----
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Window placements and per-file records (frame_placement, frame_has_placement, ...).
#include "frame/filerec.h"
// A new work text listing, one per line, the password of every document open in a frame
// that has one; the cursor at the top; the caller releases it. There are no frames yet, so
// the list is empty, unless a test has set one with frame_setpasswords.
HTEXT frame_passwords();
// Tests: the lines frame_passwords answers from now on (null: none again). The list is kept
// in memory only and wiped when replaced.
void frame_setpasswords(const char* lines);
// A new work text with the frame-object procedure: it hands out the command reference (kind
// 890824), rewound; null when the text cannot be made.
HTEXT frame_obj_new();
