// The resume file: the layout and open documents of one document frame (split panes, their
// tabs with view states, the side pane's tools, the Explorer pane, the placement and the
// active documents), written when the frame closes and rebuilt from it at the next start or
// on request; the history of resume files; and the per-kind frame placement entries kept in
// the per-file list. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct EDITFRAME;

// Flags of resume_read.
enum : int {
    RESUME_LAYOUT_ONLY = 0x1,  // no documents, help texts or split layout command
    RESUME_PLACE = 0x2,        // apply the stored placement to the window
};
// Flag of resume_write_frame: at most the configured tabs per pane plus the current one.
enum : int { RESUME_LIMIT = 0x4 };

// Keys of the resume file's lines.
enum : uint32_t {
    RK_PLACE = 846416,
    RK_LAYOUT = 32675096,
    RK_RATIO = 841829,
    RK_PANE = 23891,
    RK_HELP = 380176,
    RK_EXPLORER_HEAD = 1406497164,
    RK_EXPLORER = 795393336,
    RK_ACTIVE_PANE = 860082,
    RK_PREV_TAB = 993427363,
    RK_ACTIVE_TAB = 993427350,
    RK_PANE_TAB = 27595204,
};

// Raised while resume_read runs.
extern int resume_restoring;

// A new frame rebuilt from the file (null: "qkcfg://resume.tpj"), or null when it cannot be
// read.
HWND resume_read(const void* path, int flags);
// Opens a document into the prepared tab from a resume line (its items are the view state;
// null for none; a null path gives an untitled text): 1 when opened, else 0 and the tab is
// gone.
int frame_restore_tab(EDITFRAME* frame, HWND tab, const void* path, const char* line);
// Appends the frame's lines to out; the bytes written.
int resume_write_frame(HTEXT out, EDITFRAME* frame, int flags);
// Opens the resume file in a new frame, unless a window already shows it.
HWND resume_open_file(const void* path);
// Deletes the default resume file.
void resume_delete();
// Puts the path on top of the resume history, unless it is empty or the default file.
void resume_add_history(const void* path);
// Saves (save 1) or applies the frame kind's placement entry: 1 when one was used or written.
int frame_kind_placement(EDITFRAME* frame, int save);
