// Document comparison: an object text (kind 4372) whose content is the result list of a line
// by line comparison of two texts, which marks the differences in the first view of each text;
// and the search of the line in another view that best corresponds to a view's caret line.
//
// Result list, one line per entry: "1\t<a>" line a of the first text has no counterpart;
// "2\t<i>\t<e>" lines i to e - 1 of the second text are new and line e is the counterpart of
// the current first-text line; "0\t<e>" (last, unless cancelled) line e of the second text and
// all after it are new.
#pragma once
#include <cstdint>

// The object's commands, texts, flags and counts (CMP_).
#include "edit/searchroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

HTEXT cmp_new();
intptr_t cmp_on_message(HTEXT obj, uint32_t msg, uint64_t id, intptr_t value);
// 1 when the texts agree.
int cmp_run(HTEXT obj);
// 1 when the result list shows no difference.
int cmp_mark(HTEXT obj);
// Moves the other view's caret to the line that best corresponds to the view's caret line;
// 1 when it moved. With ties, a trace line names the next equally good line.
int cmp_similar_line(HVIEW v, HVIEW other, int ties);
// 0 when the current lines (line ends included) are equal; else -1 or 1, shorter first.
int cmp_line_equal(HTEXT a, HTEXT b);
// 1 plus the following equal line pairs, at most 10; the cursors stay.
int cmp_agreeing_run(HTEXT a, HTEXT b);
// Gives the mark (CMP_MARK_DIFFERING, CMP_MARK_AGREEING or 0) to the display lines of the
// paragraph at the view's text cursor.
void cmp_mark_para(HVIEW v, uint32_t mark);
