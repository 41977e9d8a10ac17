// The p-code machine: contexts, the run loop and the entry points from native code.
//
// Every entry point runs on a 64 KB stack of its own. A run stops with a status: 1 the end
// opcode, a failed link reference or a fault; 2 the outermost function returned (or the
// user held Escape, Option and Control); 3 the break opcode. A bad macro never ends the
// editor: stack, frame and code addresses are checked as the machine uses them, and a fault
// in one of the machine's own memory instructions stops the run with status 1 and a trace
// line. A fault inside a native function is not caught.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct PCMODULE;

struct VMCTX {
    uint8_t* code;        // code segment of the module the call began in
    uint8_t* pc;
    uint8_t* stackbase;
    uint64_t* sp;
    uint64_t* bottom;     // sp at the outermost frame's return slot
    double* dbl;          // double buffer, null until the first double
    double* dblend;
    uint8_t flags;
    uint64_t* out;
    uint64_t* fp;
    HTEXT listing;
    uint64_t result;
};

enum { VM_STACK = 0x10000, VM_DOUBLES = 32768 };
enum { VM_STOP = 1, VM_RETURNED = 2, VM_BREAK = 3 };

// Traces source lines (opcode 232) while set.
extern uint8_t vm_debug;
// Runs loops one instruction at a time while set, for tests that compare the two ways.
extern uint8_t vm_noblocks;
// The double handed out when the double buffer is full.
extern double vm_dbl_spare;

// ---- Entry points (offset: a code offset of the module; out may be null) ----
// Arguments are laid out as p-code callers lay them: first on top for a caller-cleaned
// function, last on top for one whose entry removes them (a non-zero argument-bytes operand).
int vm_call(PCMODULE* m, uint32_t offset, uint64_t* out);
int vm_call_view(PCMODULE* m, uint32_t offset, uint64_t view, uint64_t* out);
int vm_call2(PCMODULE* m, uint32_t offset, uint64_t first, uint64_t second, uint64_t* out);
int vm_call3(PCMODULE* m, uint32_t offset, uint64_t first, uint64_t second, uint64_t third, uint64_t* out);
// Calls the p-code function at the address with n arguments: argument i is at args[-i],
// the array running downwards from the first. 0 when no module holds the address.
intptr_t vm_call_native(uint64_t fn, int n, const intptr_t* args);
intptr_t vm_call_native1(uint64_t fn, intptr_t arg);
int vm_run(PCMODULE* m, VMCTX* ctx);

// ---- The compile-time evaluator ----
// Runs the size bytes of code (an expression, a pop and the end opcode) on an 8,000-byte
// stack of its own; 1 with the value in *out, 0 when the code uses something that is no
// constant. allow bit 0: segment addresses give their offsets and references 0.
int vm_eval_const(const uint8_t* code, uint32_t size, uint64_t* out, int allow);
int vm_run_const(VMCTX* ctx);

// ---- What the instructions share ----
// Address of the running frame's temporaries slot (fp - 8); null when fp is no frame.
HTEXT* vm_frame_slot(VMCTX* ctx);
// The running frame's temporaries list, made on first need; null when it cannot be made.
HTEXT vm_frame_temps(VMCTX* ctx);
// Registers the text as a temporary of the running frame; 0 (after an internal-error
// trace line) when the list cannot be made.
int vm_frame_addtemp(VMCTX* ctx, HTEXT t);
void vm_frame_cleanup(VMCTX* ctx);
double* vm_dbl_alloc(VMCTX* ctx);
void vm_dbl_release(VMCTX* ctx, int create);
int vm_stack_check(VMCTX* ctx, uint32_t n);
// An internal inconsistency of the machine: "%d,%s\n" with the line and "mpexec".
void vm_internal_error(int line);

// ---- The abort keys ----
// 1 when Escape, Option and Control are all held down.
int vm_abort_keys();
