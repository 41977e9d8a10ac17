// Rows that read markup: the structure view, which cuts an HTML or TeX text into one row per tag
// or environment command with its nesting depth, and the HTML text files the system writes
// (a generator line marks them), shown as their body with tag-only lines shrunk.
#pragma once
#include <cstdint>

#include "view/displine.h"  // the layout-state bits
#include "view/rowsoutline.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Markup structure view (kind 33648600): the rows of the text line at physical position p,
// whole bytes long with its line break.
ROWSTEP layout_structure_line(HVIEW v, int64_t p, int64_t whole);

// What the HTML text file checks made of a text line.
enum : int {
    HTF_NONE = 0,    // nothing: the line is laid out as usual
    HTF_HIDE = 1,    // one hidden row of the whole line; its part kind in *part
    HTF_SCRIPT = 2,  // one hidden head row of the whole line (a script or style line)
};
// The checks once per text line at p (its start): recognition of the file, its head and body,
// the option line, script and style lines.
int layout_htmlfile_line(HVIEW v, int64_t p, int64_t whole, uint32_t* part);

// An ordinary row rec made at p: a row of tags only in an HTML text file shrinks to a small gap
// (or none); a line of only an annotation tag is hidden.
void layout_markup_row(HVIEW v, int64_t p, int64_t linestart, DISPLINE* rec);
