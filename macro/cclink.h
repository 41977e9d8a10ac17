// The compiler's side of linking: identifier hash tables, global symbols, and what turns a
// freshly generated module's symbol references into link records, plain relocation entries
// and 32-bit code operands, with the export and command lists.
//
// The compiler is not built yet; its state holds only what linking reads. Its Parts extend
// CCSYM, CCHASH and CCSTATE in place (the fields they lack are marked where they go).
#pragma once
#include <cstdint>
#include <string>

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

// One token: the lexer's current token and the entries of the saved-token buffer.
struct CCTOKEN {
    int32_t code;
    int64_t value;     // number or character, 0/1 for defined, the line for __LINE__
    uint32_t pool;     // data-segment offset of a string, wide string or double
    uint8_t flags;     // bit 0: API mark (operand compiler)
    uint8_t namelen;
    char name[64];
};
static_assert(sizeof(CCTOKEN) == 88);

enum {
    CC_MAXCOND = 20,
    CC_MAXINPUT = 64,
    CC_MAXPACK = 20,
    CC_TOKBUF = 3000,
};

// One open conditional group.
struct CCCOND {
    uint8_t active, elseseen, taken, parentoff, numeric;
};

// One input of the lexer: the text (a reference of its own), the read offset while an
// inner input is read, the macro whose expansion it holds, and the line count so far.
struct CCINPUT {
    HTEXT text;
    int64_t at;
    void* macro;
    uint8_t ph;       // a pre-compiled header, read behind its magic
    uint8_t barrier;  // its end ends the fetch (an argument expanded alone)
    int64_t linepos;  // lines are counted up to here
    int32_t line;
};

// A macro definition (an entry of the macro table, header 49, body owned at word 6).
struct CCMACRO {
    CCMACRO* next;
    uint32_t namelen;
    uint32_t bodylen;
    uint8_t defineex;
    uint8_t pad_[3];
    int64_t defpos;
    int64_t cmtpos;
    char* body;
};
enum { CC_MACROHDR = 49 };
inline char* cc_macro_name(CCMACRO* m) { return reinterpret_cast<char*>(m) + CC_MACROHDR; }

// Option bits of the compiler state.
enum : uint32_t {
    CCO_EXT = 0x1,         // language extensions
    CCO_LINEREC = 0x2,     // line records into the code
    CCO_LF = 0x4,          // "\n" is LF alone
    CCO_CHARUNS = 0x8,     // plain char is unsigned
    CCO_MULTIDEF = 0x10,   // redefinition accepted silently
    CCO_WINH = 0x20,       // Windows headers
    CCO_WINCE = 0x40,      // Windows CE
    CCO_DEBUG = 0x80,
    CCO_PHCOPY = 0x100,    // conditional copying of the header writer
};
// Compile flags.
enum : uint32_t {
    CCF_LINEMODE = 0x1,
    CCF_SYMLIST = 0x2,
    CCF_COLONS = 0x4,
    CCF_QUORC = 0x8,       // a Quor-C source
    CCF_WANTTEXTH = 0x10,  // text.h follows when the current input ends
    CCF_RAWONE = 0x20,     // the next string is raw
};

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

    // ---- made by cc_init ----
    int year, month, day, hour, minute, second;
    HTEXT work8a, work1, work8b;  // kept for the declaration and statement compilers
    std::string data;             // data segment / constant pool
    std::string code;             // code segment
    CCTOKEN* tokbuf;              // CC_TOKBUF saved tokens
    uint8_t* tab8000;
    uint8_t* tab400;
    CCHASH* macros;
    CCHASH* tags;
    char author[64];
    uint32_t options;             // CCO_ bits
    uint32_t flags;               // CCF_ bits
    uint8_t inited;

    // ---- token fetch ----
    CCTOKEN tok;
    uint8_t lastop;
    uint8_t pushback;
    uint8_t replay;
    int32_t replaynext, replaylast;
    uint8_t adjstr;

    // ---- lexer ----
    CCINPUT inputs[CC_MAXINPUT];
    int ninputs;
    const char* rp;  // read pointer of the innermost input
    const char* ep;  // its end (the text's NUL)
    const char* tokstart;  // first byte of the last lexed token
    uint8_t blankbefore;   // blanks or a line end came before it
    char descfn[64];       // command function whose first comment is its description
    int desccount;

    // ---- pre-compiled headers ----
    std::string* phout;  // the header being made
    uint8_t phlf;  // deliver the next line end as 66

    // ---- diagnostics ----
    char errname[64];
    char msgbuf[144];

    // ---- preprocessor ----
    CCCOND conds[CC_MAXCOND];
    int ncond;
    int align, defalign;
    int packstack[CC_MAXPACK];
    int npack;
    uint8_t pushpending;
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
