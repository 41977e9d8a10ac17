// The built-in input method.
#pragma once
#include <cstdint>

#include "host/thr.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Guards the input method's shared state; made by ime_module_init at start-up.
extern THRMUTEX ime_mutex;

// Releases the analysis state kept for the text and stops work on it.
void ime_text_detach(HTEXT t);
// Creates the input method's recursive mutex (once).
void ime_module_init();
// Called before a view command or key: ends the view's in-text composition unless the
// command keeps it; 29078825 toggles the built-in input method. No composition exists yet.
void ime_on_command(HVIEW v, uint32_t command);
