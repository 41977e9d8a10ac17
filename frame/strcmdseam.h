// What the frame's string commands ask of the resume files and of Markdown before those modules
// exist. Each function has the name its own module gives it and does the least that is true
// today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// resume_read and resume_open_file.
#include "frame/resume.h"
// Moves the caret to the section (and "#" anchor) the string names: 1 when moved. No Markdown
// sections yet: 0.
int md_jump(HVIEW view, const void* place);
