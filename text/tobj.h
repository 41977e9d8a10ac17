// Texts as message receivers.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t { TM_DESTROY = 250829861u };

// Sends a message to the text's procedure and returns its result.
intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
