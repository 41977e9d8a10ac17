#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new object of a subsystem's kind (text/tobj.h's TK_ ids), null for a kind none makes.
HTEXT frame_make_object(uint32_t kind);
