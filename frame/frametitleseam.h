// What the frame title reads of modules that do not exist yet: each function has the name its
// own module gives it and does the least that is true today; when that module defines it, the
// function here goes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The overview state of a view (the search, outline and overview subsystem).
struct OVWSTATE {
    uint32_t kind;         // 25362, 720770, 867121, 934859, 1157325524 or another
    uint32_t block;        // the block kind of the other kinds: 330, 592, 141953 or another
    HTEXT batch;           // the batch-edit list, or null
    uint8_t batch_active;  // its active bit
    uint8_t listup;        // the two list-up bits
};
// The view's overview state, or null. No overview states exist yet: null.
const OVWSTATE* view_overview_state(HVIEW v);

// The launch line the application keeps to show in titles. No launch line is kept yet: "".
const char* app_stored_launch_line();
