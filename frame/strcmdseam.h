// What the frame's string commands ask of the resume files and of Markdown before those modules
// exist. Each function has the name its own module gives it and does the least that is true
// today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Reads the resume file into a new frame; its window, or null. No resume reader yet: null.
HWND resume_read(const void* path, int flags);
// Opens the resume file's frames; the first window, or null. No resume reader yet: null.
HWND resume_open_file(const void* path);
// Moves the caret to the section (and "#" anchor) the string names: 1 when moved. No Markdown
// sections yet: 0.
int md_jump(HVIEW view, const void* place);
