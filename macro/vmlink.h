// Linking of p-code: the link walk over fresh code, relocation of a module's data words,
// and the resolution of one link record (a macro API function or a function exported by
// an imported module, loaded on first use).
#pragma once
#include <cstdint>

struct PCMODULE;
struct VMCTX;

// Walks the code to its first end opcode, letting the compiler rewrite the operands of
// opcodes 160 and 161; 1 at the end, 0 when a rewrite failed or for null.
int vm_walk_code(uint8_t* code);
int vm_walk(VMCTX* walk);
// Applies the relocation table in order; 0 after the first entry that cannot be resolved.
int vm_relocate(PCMODULE* m);
// The address the link record names, or 0. An import is loaded once; a failed load is
// reported and tried again at the next resolution.
uint64_t vm_link_ref(PCMODULE* m, uint8_t* rec);
