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

