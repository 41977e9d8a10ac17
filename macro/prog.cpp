#include "macro/prog.h"

// There is no macro machine yet, so no program object can be made.
HTEXT prog_new_object() { return nullptr; }

int prog_sound_command(const char*, const void*, int, const void*) { return 0; }
