#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new object of a subsystem's kind (text/tobj.h's TK_ ids), null for a kind none makes.
HTEXT frame_make_object(uint32_t kind);
// A kind a feature makes, added at start-up (the subsystems' own are found first); 0 when
// the list is full.
int frame_object_kind_add(uint32_t kind, HTEXT (*make)());
