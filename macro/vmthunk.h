// Callback thunks: twenty native functions that run a p-code function with their
// arguments; and macro functions run in threads of their own.
#pragma once
#include <cstdint>

#include "host/thr.h"

enum { VM_THUNKS = 20 };

struct VMTHUNK {
    uint64_t function;  // p-code address; 0 when the slot is free
    int32_t nargs;      // the count given when taken, passed on to the call
    int32_t size;       // native arguments of the slot's thunk; fixed
    void* thunk;        // the slot's native entry; fixed
};

struct VMTHUNKS {
    int32_t count;
    VMTHUNK slot[VM_THUNKS];
};
extern VMTHUNKS vm_thunk_slots;

// A native function for the p-code function taking nargs arguments (1, 2, 3, 4, 5 or 8),
// pinning its module; null when no slot of that size is free or no module holds it.
void* vm_thunk_alloc(uint64_t fn, int nargs);
// Frees the thunk's slot and unpins its module; the slot number + 1, or 0 for no thunk.
int vm_thunk_free(void* thunk);
// The common body of the thunks: runs slot's function with the saved arguments (argument
// k at args[-k]).
intptr_t vm_thunk_call(int slot, const intptr_t* args);

// Runs the p-code function with the argument in a new thread; its handle, 0 when none.
HTHREAD vm_thread_start(uint64_t fn, intptr_t arg);
// The thread's entry: takes and frees the 16-byte start record.
void* vm_thread_main(void* record);
