#include "frame/strcmdseam.h"

// No resume reader yet: nothing is read.
HWND resume_read(const void*, int) { return nullptr; }
// No resume reader yet: nothing opens.
HWND resume_open_file(const void*) { return nullptr; }
// No Markdown sections yet: the caret stays.
int md_jump(HVIEW, const void*) { return 0; }
