// The p-code machine as the rest of the system calls it.
#pragma once
#include <cstdint>

// Calls the macro function with native arguments on a fresh 64 KB machine stack and returns
// its result. There is no machine yet: nothing is called and the answer is 0, which callers
// take as "not handled".
intptr_t vm_call_native(uint64_t fn, int argc, const intptr_t* args);
