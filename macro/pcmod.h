// P-code modules: one compiled or loaded macro program, the process-wide module list, and
// the ".yxp" module file.
//
// A module file is outside input: pcmod_load reads it only after checking every size
// against the bytes left, and checks the whole module (pcmod_verify) before any of its
// code runs. Link records, relocation entries and import records are byte layouts: they
// are read and written through the accessors below, never through casts, since records
// of the link and import segments need not be aligned.
#pragma once
#include <cstdint>
#include <cstring>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

struct PCMODULE {
    uint8_t* code;  // followed by PCMOD_CODEPAD bytes of opcode 129 that are not code
    uint8_t* data;
    uint8_t* bss;
    uint8_t* link;
    uint8_t* import;
    uint8_t* relocations;
    char* path;
    int32_t reloccount;
    HTEXT exports;
    HTEXT commands;
    HTEXT properties;
    HTEXT cmdregs;
    HTEXT toolregs;
    uint32_t codesize;
    uint32_t datasize;
    uint32_t bsssize;
    uint32_t linksize;
    uint32_t importsize;
    uint32_t relocsize;
    int32_t pincount;
    uint8_t flags;
    PCMODULE* prev;
    PCMODULE* next;
};

enum : uint8_t {
    PCM_CLEARLOCALS = 0x01,  // locals are zero-filled on function entry
    PCM_KEPT = 0x02,         // an address inside the code has left the module
    PCM_RELOCATED = 0x04,    // its relocations were applied: its code may run
};

// Opcode 129 after the code: a run that falls off the code's end stops there, and operands
// of a last instruction are always readable.
enum { PCMOD_CODEPAD = 16 };

// Packed identifiers of the properties record and the module file's header.
enum : uint32_t {
    PCP_NAME = 654953,
    PCP_AUTHOR = 96682158,
    PCP_DESCRIPTION = 34038581,
    PCP_APPMAIN = 88103421,
    PCP_PLUGIN = 988603394,
    PCP_PLUGIN_EDITOR = 987853016,
    PCP_ONDELETE = 25852800,
    PCP_ONNEW = 25865771,
    PCP_APPKIND = 1888,
    PCH_VERSION = 33857427,
    PCH_MACHINE = 39069329,
    PCH_CODESIZE = 159557,
    PCH_DATASIZE = 188641,
    PCH_BSSSIZE = 3295,
    PCH_LINKSIZE = 34433573,
    PCH_IMPORTSIZE = 5628,
    PCH_RELOCSIZE = 750930341,
};
enum { PCMOD_VERSION = 105 };

// ---- Byte layouts ----

inline uint16_t pc_rd16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
inline uint32_t pc_rd32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
inline uint64_t pc_rd64(const uint8_t* p) { uint64_t v; memcpy(&v, p, 8); return v; }
inline void pc_wr16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
inline void pc_wr32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
inline void pc_wr64(uint8_t* p, uint64_t v) { memcpy(p, &v, 8); }

// Link record (PCLINK): u16 length, u8 kind, u8 flags (bit 0 command), u32 number (API
// number or import-record offset), u64 address, u8 parameter count, u8 name length, the
// name NUL-terminated from byte 18. A record for a macro API function is 24 bytes.
enum { PCL_LEN = 0, PCL_KIND = 2, PCL_FLAGS = 3, PCL_NUMBER = 4, PCL_ADDR = 8, PCL_NPARAMS = 16,
       PCL_NAMELEN = 17, PCL_NAME = 18, PCL_MINSIZE = 24 };
enum : uint8_t { PCL_FUNCTION = 2, PCL_VARIABLE = 3, PCL_IMPORTED = 7, PCL_API = 8 };

// Relocation entry (PCRELOC): u32 data offset, u8 kind, three reserved bytes, u32 value.
struct PCRELOC {
    uint32_t offset;
    uint8_t kind;
    uint8_t reserved[3];
    uint32_t value;
};
static_assert(sizeof(PCRELOC) == 12);

// Import record (PCIMPORT): u16 length, u8 source flag, u8 loaded flag, 12 zero bytes, the
// module pointer at 16, u8 name length at 24, the name NUL-terminated from 25.
enum { PCI_LEN = 0, PCI_SOURCE = 2, PCI_LOADED = 3, PCI_MODULE = 16, PCI_NAMELEN = 24, PCI_NAME = 25,
       PCI_MINSIZE = 26 };

// ---- Modules and the list ----

// A zeroed module linked at the head of the list; null without memory.
PCMODULE* pcmod_new();
// Runs the module's "module_ondelete" function (unless it was never relocated, as the copy
// a compile makes for saving), frees everything it owns and unlinks it. A module that is
// not on the list is left alone (internal-error message box).
void pcmod_free(PCMODULE* m);
// Segment memory as modules own it (code gets its padding); null when size is 0 or no memory.
uint8_t* pcmod_alloc_code(uint32_t size);
uint8_t* pcmod_alloc(uint32_t size, int zero);
// 1 when the module is on the list. The list's head, newest first.
int pcmod_onlist(const PCMODULE* m);
PCMODULE* pcmod_first();
// The module whose code holds the address (code <= a < code + code size), newest first.
PCMODULE* vm_module_of(uint64_t address);
// 1 when the kept bit is clear and no thunk points into the module.
int pcmod_replaceable(const PCMODULE* m);

// Checks a module that is about to run for the first time: every instruction decodes inside
// the code, which ends with opcode 129; jump, walk-exit and switch targets are instruction
// starts; segment offsets lie in their segments; link references name records of the link
// segment; switch tables lie in the data segment and end; relocation entries and import
// records lie in their segments with terminated names; exported, command and entry-point
// offsets are function entries. 1, or 0 after one trace line naming the fault.
int pcmod_verify(PCMODULE* m);

// ---- The module file ----

// 1 when the whole file was written; on a failed write the old file stays as it was.
int pcmod_save(PCMODULE* m, const void* path);
// A text block: 4-byte length, then the bytes.
int pcmod_write_text(HANDLE file, HTEXT t);
// A new text from a text block, or null when the block cannot be read in full. At most
// limit bytes are accepted (limit < 0: what is left in the file).
HTEXT pcmod_read_text(HANDLE file, int64_t limit = -1);
// Loads, checks and relocates a ".yxp" file, then runs its "module_onnew" function; null
// on any failure (no module stays on the list).
PCMODULE* pcmod_load(const void* path);
