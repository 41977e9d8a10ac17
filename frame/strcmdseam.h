// What the frame's string commands ask of the resume files before that module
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
