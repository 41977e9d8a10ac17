// What the frame title reads of modules that do not exist yet: each function has the name its
// own module gives it and does the least that is true today; when that module defines it, the
// function here goes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;


// The launch line the application keeps to show in titles. No launch line is kept yet: "".
const char* app_stored_launch_line();
