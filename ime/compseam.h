// The composition range of a view's built-in input method, which is not built yet.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The view's composition range (logical start and byte length); 0 when it has none. No view
// composes yet: 0.
int ime_view_composition(HVIEW v, int64_t* start, int64_t* len);
