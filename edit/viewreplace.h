// Replacing the selection of a view, or its whole text, by a rebuilt text in one step.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// With a selection, its range becomes the text's bytes and is selected (a character
// selection); without one the shown part of the text (all of it unless it is narrowed or has a
// header) is replaced and the cursor keeps its line number.
// One redraw at the end. 1 when replaced, 0 for a null view or text or a text that may not be
// edited.
int view_replace_selection(HVIEW v, HTEXT text);
