// What the p-code machine and the program manager call in the editing view and the compiler,
// which are not built yet. Each vmseam_ function stands for the function named after the
// prefix and answers what is true today; when that function exists, its callers call it
// directly and the seam goes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct PCMODULE;

// ---- string view properties and commands: none exists yet (0, null); view_set_info is
// edit/viewinfo.h's ----
const char* vmseam_view_get_str(HVIEW v, uint32_t id);
int vmseam_view_set_info_str(HVIEW v, uint32_t id, const void* s);
int64_t vmseam_vcmd_do(HVIEW v, uint32_t id, intptr_t arg);
int64_t vmseam_vcmd_info_text(HVIEW v, uint32_t id, intptr_t arg);
// The view's key-map text, rewound; null while the view has no key state (none has one yet).
HTEXT vmseam_view_keymap(HVIEW v);

// ---- caret, selection and display lines, as the walk uses them ----
// The caret's row in the window (no caret is laid out yet: 0); restoring it does nothing.
int vmseam_caret_row(HVIEW v);
void vmseam_caret_set_row(HVIEW v, int row);
// 1 when the view has a display line starting at the line of the position that is not the
// continuation of a wrapped line (no display lines exist yet: 0).
int vmseam_view_line_shown(HVIEW v, int64_t pos);
// The view's 2-bit selection-walk nesting counter (not kept yet).
void vmseam_selwalk_add(HVIEW v, int delta);

// ---- the compiler ----
// Compiles the text into a module (flags bit 0: without relocation). There is no compiler
// yet: one trace line naming the source, and null.
PCMODULE* cc_compile(HTEXT text, int flags);
