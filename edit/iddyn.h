// Carrying out the entries of the dynamic command and string lists in a view.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the command named on a command-name entry through a program object; 1 when run.
int id_dynrun(HVIEW v, uint32_t id);
// Carries out a string entry in the view: a "kbm:" entry goes to the view's window as
// a keyboard macro, any other entry is inserted at the view's text cursor. 1 when done.
int id_dynrunstr(HVIEW v, uint32_t id);
