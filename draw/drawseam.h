// What the table commands call of the view's relayout before it exists. Each function has the
// name its module gives it and does the least that is true of it; that module replaces them (the
// linker names any that stayed behind). The frame routines' drawing calls live in draw/draw.h
// and draw/drawprim.h.
#pragma once
#include <cstdint>

#include "draw/draw.h"
#include "draw/drawprim.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Realigns display lines first..last at once. Until display lines exist the call is only
// counted; the text cursor stays where it is.
void view_realign_lines(HVIEW v, int64_t first, int64_t last);

// Tests: the realignment calls since the last clear, and the rows of the last one.
int drawseam_realign_count();
void drawseam_realign_last(int64_t* first, int64_t* last);
void drawseam_clear();
