// The text, view and window instructions of the p-code machine: property gets, sets and
// calls on texts, views and windows, the string-text instructions and the walk.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct VMCTX;

// Property kinds (packed identifiers).
enum : uint32_t {
    VMK_INT = 12188,
    VMK_PTR = 23,
    VMK_STR = 4333,
    VMK_TEXT = 940484,
    VMK_VIEW = 22,
    VMK_RAW = 25362,
};
// The textcall whose resulting text becomes a temporary of the running frame.
enum : uint32_t { VMT_NEWTEXTCALL = 18347 };

int64_t vm_text_get(uint64_t obj, uint32_t kind, uint32_t id);
int64_t vm_text_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v);
int64_t vm_text_call(uint64_t obj, uint32_t id, uint64_t arg, uint32_t kind);
int64_t vm_view_get(uint64_t obj, uint32_t kind, uint32_t id);
int64_t vm_view_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v);
int64_t vm_view_call(uint64_t obj, uint32_t id, uint64_t arg, uint32_t kind);
int64_t vm_wnd_get(uint64_t obj, uint32_t kind, uint32_t id);
int64_t vm_wnd_set(uint64_t obj, uint32_t kind, uint32_t id, uint64_t v);
int64_t vm_wnd_call(uint64_t obj, uint32_t id, uint64_t arg);

// String texts. s is a text or a string.
HTEXT vm_newyxstr();
HTEXT vm_newtext();
void vm_settext(HTEXT t, const void* s);
void vm_addtext(HTEXT t, const void* s);
// A new text holding a followed by b, registered as a temporary of the running frame.
HTEXT vm_newaddtext(VMCTX* ctx, const void* a, const void* b);
// Address of byte i of the text's current line; the line's start (after a trace line)
// when i is outside it.
const char* vm_textindex(HTEXT t, int64_t i);
// What cmptext compares for an operand: a text's content, or the string itself.
const char* vm_cmpstr(uint64_t x);

// Walk flags.
enum : uint8_t {
    VMW_FREEZE = 0x80,
    VMW_VIEW = 0x40,
    VMW_SELECTION = 0x20,
    VMW_AFTERCUR = 0x10,
    VMW_CHARS = 0x08,
    VMW_BODY = 0x02,
};
enum : uint64_t { VMW_BROKEN = 4294967295u };
// One step of the walk over slots[0..3] (state, position, row, object from the top down).
// 1: run the body; 0: the loop is done and the four slots are to be dropped.
int vm_walk_step(uint64_t* slots, uint8_t flags);
