// What the selection and the caret stops ask of the executor routines, the search from the
// caret and the HTML layer before those exist. Each function has the name its own module gives
// it and does the least that is true today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// When display line n - 1 is hidden: the end (offset plus length) of the nearest visible display
// line before n; otherwise, or when a line is missing, -1.
int64_t sel_fold_end_before(HVIEW v, int64_t n);
// Forgets the range of the last search from the caret; no such search exists yet.
void vcmd_search_range_forget(HVIEW v);
// Bytes of the editing unit at p (a pointer into the view's text): one character, a CR LF
// together (no tag or entity is a unit of its own yet); 0 at the text end.
int64_t vcmd_unit_len(HVIEW v, const char* p, int flags);
// 1 when the tag at p is an opening tag of that name; no tag is known yet: 0.
int html_tag_is(const char* p, const char* name);

// ---- Window layer ----
struct tagWND;
typedef tagWND* HWND;
// Stores a 16-byte scroll-bar record of the window (kind 1 or 2); the window layer does not draw
// bars yet, so the record is only kept for mac_get_mark_rect.
void mac_set_mark_rect(HWND w, int kind, const void* rec, int redraw);
// The record last stored for the window and kind; 0 when none.
int mac_get_mark_rect(HWND w, int kind, void* rec);

// ---- Outline ----
// The document view of the window an outline view belongs to; no outline panes yet: null.
HVIEW outline_find_docview(HVIEW v);
