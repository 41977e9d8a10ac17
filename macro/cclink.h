// The compiler's side of linking: identifier hash tables, global symbols, and what turns a
// freshly generated module's symbol references into link records, plain relocation entries
// and 32-bit code operands, with the export and command lists.
//
// The compiler is not built yet; its state holds only what linking reads. Its Parts extend
// CCSYM, CCHASH and CCSTATE in place (the fields they lack are marked where they go).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum { CC_BUCKETS = 3072 };

// An identifier hash table. An entry starts with its chain pointer and name length; its
// own fields follow up to the header size, then the name, NUL-terminated.
struct CCHASH {
    void* buckets[CC_BUCKETS];
    int32_t hdrsize;
    uint8_t freemode;  // bit 0 a chain of blocks at word 7, bit 1 one block at word 6
};

struct CCSYM {
    CCSYM* next;
    uint32_t namelen;
    // source position, comment position, type and type-name symbol go here
    uint32_t address;   // bss or data offset of a variable, code offset of a function
    uint8_t storage;    // storage class: 2 global function, 3 global variable, 7 imported, 8 API
    uint8_t addrop;     // 150 code, 152 data, 154 bss
    uint8_t nparams;
    // block level and value go here
    uint32_t linkindex;  // offset of its link record, 0 when none
    uint32_t import;     // API number, or the position of its import record
    uint16_t flags;
};

enum : uint16_t {
    CCS_DECLONLY = 0x0001,
    CCS_COMMAND = 0x0200,
};
enum : uint8_t { CCS_FUNCTION = 2, CCS_VARIABLE = 3, CCS_IMPORTED = 7, CCS_API = 8 };

// The compiler state block, as far as linking reads and writes it.
struct CCSTATE {
    CCHASH* globals;    // CCSYM entries
    HTEXT relocs;       // PCRELOC records (record size 12)
    HTEXT link;         // link segment, made on first use
    HTEXT properties;   // the module's properties record
    HTEXT descriptions; // lines of function name, TAB, description
    HTEXT symrefs;      // the symbols relocation entries name, by 1-based record number
    int errors;
    uint8_t windowsce;  // link records rounded up to a multiple of 4
};
extern CCSTATE cc_state;

CCHASH* cc_hash_new(int32_t hdrsize, uint8_t freemode);
void cc_hash_clear(CCHASH* h);
void cc_hash_free(CCHASH* h);
void* cc_hash_find(CCHASH* h, const char* name, uint32_t len);
void* cc_hash_add(CCHASH* h, const char* name, uint32_t len);
const char* cc_sym_name(const CCSYM* s);

// The value a relocation entry of kind 160 or 161 carries for the symbol while the
// compile runs; 0 without memory.
uint32_t cc_sym_ref(CCSYM* s);

uint32_t cc_link_record(CCSYM* s);
int cc_link_check();
uint8_t* cc_link_global(uint8_t* operand);
uint8_t* cc_link_extern(uint8_t* operand);
HTEXT cc_export_list(int all);
