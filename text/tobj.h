// Texts as message receivers.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    TM_COMMAND = 159,
    TM_SETSTR = 1158192877u,
    TM_GETSTR = 432598765u,
    TM_GETTEXT = 432621236u,
    TM_DESTROY = 250829861u,
};

// Built-in text properties.
enum : uint32_t { TP_FILENAME = 0x8617d4ddu };

// Sends a message to the text's procedure and returns its result.
intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// The default procedure, which procedures hand the messages they do not handle. Until the
// object layer is built it handles none and answers 0.
intptr_t tobj_defproc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// Sets a string property: TP_FILENAME binds the text to the file named by the string's
// first field (an empty one unbinds it). Other properties come with the object layer: 0.
int tobj_setstr(HTEXT t, uint32_t id, const void* str);
