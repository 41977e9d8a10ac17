// Selection and clipboard commands of a view: selections by mode, copy, cut, delete and
// paste with their variants, unit copies and the copy-and-cut alternative.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The commands of this group besides COPY, CUT, CLEAR and the pastes (edit/vcmdexec.h).
enum : uint32_t {
    VCMD_SELALL2 = 22839871,
    VCMD_SELLU = 32161989,
    VCMD_SELLC = 32161971,
    VCMD_SEL_SWAP = 627268080,    // the anchor and the caret change places
    VCMD_MULTI_INPUT = 969377240, // multi-line input on and off over the selection
    VCMD_COPY_ALL = 209440524,    // the whole text
    VCMD_COPY_DISPLINE = 5760336, // the caret's display line
    VCMD_COPY_LINE = 5760340,     // the caret's text line with its break
    VCMD_COPY_SHOWN = 207372100,  // the selected display lines as shown
    VCMD_HARD_WRAP = 565494,      // the selected lines broken where they are shown broken
    VCMD_COPY_ALT = 1157816740,   // the copy-and-cut alternative on and off
    VIEWKIND_INDEX = 15775116,
};

// Runs the id when it is one of this group; false when it is not.
bool vcmd_sel_command(HVIEW v, uint32_t id);
