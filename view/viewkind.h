// What the view window answers about a view's kind, by its kind, role and form fields. These
// stand in for the view window's own predicates until the window exists.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 for an ordinary text view that is neither a dialog item nor an input field: here, a view
// with neither a view kind nor a host kind.
int view_is_editor_view(HVIEW v);
// 1 for a view that takes the built-in control view style: in a text of text kind 21 only a
// view of kind 15775116; otherwise a view with a view kind, not printing, whose kind is not
// 27644236, 257044003 or 1345636102.
int view_is_special(HVIEW v);
// 1 when the view shows a form written in its lines (form kinds 890575, 890824, 32917302).
int view_is_form_kind(HVIEW v);

// The text kind of a text (set by compiling its text type). Until compiled styles carry it, the
// seam's function answers; without one every text is plain (0).
typedef int (*VIEWTEXTKINDPROC)(HTEXT t);
void view_set_text_kind_proc(VIEWTEXTKINDPROC proc);
int view_text_kind(HTEXT t);
