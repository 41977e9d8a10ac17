// The p-code listing: a module's code as text, one line per straight run of instructions,
// each line starting with the code offset of its first instruction.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct PCMODULE;
struct VMCTX;

// A new work text with the listing of the module's whole code, rewound; null without memory.
HTEXT vm_listing(PCMODULE* m);
// Appends the listing of the code from ctx's pc up to and including the end opcode to
// ctx's listing text; 1.
int vm_disasm(PCMODULE* m, VMCTX* ctx);
