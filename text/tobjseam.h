// What the object layer calls in subsystems that are not built yet. Each function has the
// name its own subsystem gives it and answers what is true today (nothing of that kind
// exists: null, 0, nothing done). When a subsystem defines one of them, its seam in
// tobjseam.cpp goes (the linker names any that stayed behind).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- Constructors of the object kinds ----

// ---- PDF documents: pdf_attach, pdf_new_skeleton (pdf/pdf.h) ----
#include "pdf/pdf.h"

// ---- Views and selection (view, edit) ----
// The view record of a new "DIZARO" child window showing the text (null: an empty view);
// defined by the view window (view/viewwnd.h).
HVIEW view_create(const void* text, HWND parent, uint32_t style, int id, uint64_t value);
// The 1-based display line that holds the logical position; 0 when none.
int64_t view_line_of_pos(HVIEW v, int64_t pos);
