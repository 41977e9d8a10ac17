#include "macro/vm.h"

intptr_t vm_call_native(uint64_t, int, const intptr_t*) { return 0; }
