#include "draw/headseam.h"

void draw_head_bands(HVIEW, HEADSTYLE*, int32_t, int32_t, uint32_t, DRAWSTATE*) {}

void draw_head_paint(HVIEW, HEADSTYLE*) {}
