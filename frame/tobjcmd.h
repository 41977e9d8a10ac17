#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// An object text's command (TC_ of text/tobj.h) or query (TQ_) that the text core leaves to
// the layers above: its answer, 0 for one none of them knows.
intptr_t frame_object_command(HTEXT t, uint32_t cmd, intptr_t arg);
intptr_t frame_object_query(HTEXT t, uint32_t q, intptr_t arg);
