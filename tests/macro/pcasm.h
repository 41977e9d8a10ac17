// A small p-code assembler for the tests: it builds a module the way the compile driver
// does (code with symbol references, the link check, the link walk, the export lists) and
// writes it as a ".yxp" file unrelocated.
//
// One item per line; "#" begins a comment. Sections: ".code" (default) and ".data".
//   func NAME NPARAMS [cmd] [desc TEXT]  a global function here (export list)
//   LABEL:                               a label of the current section
//   MNEMONIC OPERANDS                    an instruction (mnemonics of the listing; see pcasm.cpp)
//   op N [B ...]                          raw bytes
//   b|w|d|q VALUE, f DOUBLE, s "TEXT"    data; a q VALUE may be code:L, data:L, bss:L (relocated)
//                                        or sym:NAME (an API or imported function)
//   case VALUE LABEL / endcase           switch-table entries (offsets from the switch naming it)
//   bss NAME SIZE                        reserves bss
//   var NAME data|bss LABEL              a global variable
//   reloc160 NAME                        a data relocation through a global variable's symbol
//   api NAME NUMBER                      a macro API function
//   import "MODULE" / extern NAME NPARAMS  an imported module and a function of it
//   prop ID VALUE|"TEXT"                 a field of the properties record
//   cmdreg TEXT / toolreg TEXT           registration lines
// Operands: numbers (decimal, 0x, negative, 'c'), labels, symbols.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PCMODULE;

// Builds the module (on the module list, unrelocated) or null with the reason in err.
PCMODULE* pcasm_build(const std::string& src, const std::string& path, std::string* err);
// Builds, saves to the path and frees; false with err.
bool pcasm_save(const std::string& src, const std::string& path, std::string* err = nullptr);
// Saves to the path and loads it (checked, relocated); null when anything fails.
PCMODULE* pcasm_load(const std::string& src, const std::string& path, std::string* err = nullptr);
// Builds, checks and relocates in memory, as a compile does (no file); null when anything fails.
PCMODULE* pcasm_ready(const std::string& src, std::string* err = nullptr);
// The code offset of an exported function, or -1.
int64_t pcasm_export(PCMODULE* m, const char* name);
// The bytes of a file.
std::string pcasm_read(const std::string& path);
void pcasm_write(const std::string& path, const std::string& bytes);
