// The compiler's side of linking: identifier hash tables, global symbols, and what turns a
// freshly generated module's symbol references into link records, plain relocation entries
// and 32-bit code operands, with the export and command lists.
//
// The records of declarations live here too: type descriptors, global symbols, structure
// tags with their members, and the locals of the function being compiled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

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

// A type descriptor: a plain value copied whole; typedefs are compared byte for byte, so it
// has no padding of its own and is always made from a zeroed value.
struct CCTYPE {
    uint8_t kind;    // CCT_ kinds
    uint8_t ptr;     // '*' levels
    uint8_t ndim;    // 0 to 3 dimensions
    uint8_t width;   // base size cut to 8 bits
    uint32_t size;   // bytes of one element of the base type
    void* link;      // CCSTRUCT of a structure; a property code while a handle property is read
    void* nameent;   // symbol listing: the name being declared
    uint8_t stars;   // symbol listing: '*' in front of the name
    uint8_t pad_;
    uint16_t flags;  // CCT_ flags
    uint32_t pad2_;
    uint64_t extra;  // bit-field (width << 8 | first bit); the anonymous CCSYM of a function type
    int32_t dims[4];
};
static_assert(sizeof(CCTYPE) == 56 && std::has_unique_object_representations_v<CCTYPE>);

enum : uint8_t {
    CCT_UNSIGNED = 0, CCT_SIGNED = 1, CCT_VOID = 2, CCT_FUNC = 3, CCT_BLOCK = 4, CCT_TEXT = 5,
    CCT_VIEW = 6, CCT_WND = 7, CCT_STR = 8, CCT_CLM = 9, CCT_UNRESOLVED = 10,
};
enum : uint16_t {
    CCT_CONST = 0x0001, CCT_LVALUE = 0x0002, CCT_CONSTVAL = 0x0004, CCT_ZERO = 0x0008,
    CCT_BITFIELD = 0x0010, CCT_MEMBER = 0x0020, CCT_INDIRECT = 0x0040, CCT_PARAMWORD = 0x0080,
    CCT_FLOAT = 0x0100, CCT_FLOATLOCAL = 0x0200, CCT_TEXTPROP = 0x0400, CCT_YXSTR = 0x0800,
};

// A global symbol: an entry of the global table, the name behind the header.
struct CCSYM {
    CCSYM* next;
    uint32_t namelen;    // 0 for the anonymous symbol of a function type
    uint64_t srcpos;     // symbol listing only
    uint64_t cmtpos;
    CCTYPE type;         // a function's return type
    CCSYM* tname;        // the typedef the type was written through
    uint32_t address;    // bss or data offset of a variable, code offset of a function
    uint8_t storage;     // storage class
    uint8_t addrop;      // 150 code, 152 data, 154 bss
    uint8_t nparams;
    uint8_t level;       // block level of a block static or label
    int32_t value;       // an enumeration constant; a function's first parameter-type index
    uint32_t linkindex;  // offset of its link record, 0 when none
    uint32_t import;     // API number, or the position of its import record
    uint16_t flags;
};

enum : uint16_t {
    CCS_DECLONLY = 0x0001,
    CCS_TYPEDEF = 0x0002,
    CCS_CALLERCLEAN = 0x0004,
    CCS_VARIADIC = 0x0008,
    CCS_VARYARG = 0x0010,
    CCS_YXAPI = 0x0020,
    CCS_FUNC = 0x0040,
    CCS_PUBLIC = 0x0080,
    CCS_PARAMERR = 0x0100,
    CCS_COMMAND = 0x0200,
    CCS_ENUMCONST = 0x0400,
    CCS_LABEL = 0x0800,
    CCS_NEWOBJ = 0x1000,
    CCS_THREAD = 0x2000,
};
// Storage classes.
enum : uint8_t {
    CCS_STATICFN = 0, CCS_STATICVAR = 1, CCS_FUNCTION = 2, CCS_VARIABLE = 3, CCS_EXTERN = 5,
    CCS_EXTERNSRC = 6, CCS_IMPORTED = 7, CCS_API = 8, CCS_IMPORTEDPC = 9,
};

struct CCMEMBER;

// A structure, union or class tag: an entry of the tag table (header 66, its members a
// chain of blocks from the seventh word, freed with the table).
struct CCSTRUCT {
    CCSTRUCT* next;
    uint32_t namelen;
    uint32_t pad_;
    uint64_t srcpos, cmtpos;
    uint8_t shape;     // bit 0 union, bit 1 class, bits 2-5 the recorded alignment
    uint8_t natalign;  // low 4 bits: the largest natural member alignment
    uint8_t defined;   // the body was read: sizes are 0 while listing, so the size cannot tell
    uint8_t pad2_;
    uint32_t size;     // set at the closing brace: the structure is defined
    uint32_t offset;   // running offset; a union's largest member
    uint32_t pad3_;
    CCMEMBER* first;
    CCMEMBER* last;
    uint8_t bfunit;    // bytes of the open bit-field unit, 0 when none
    uint8_t bfused;    // bits used in it
};
enum { CC_TAGHDR = 66 };
static_assert(offsetof(CCSTRUCT, first) == 48 && offsetof(CCSTRUCT, bfused) == CC_TAGHDR - 1);
inline char* cc_struct_name(CCSTRUCT* s) { return reinterpret_cast<char*>(s) + CC_TAGHDR; }

// One member, on its structure's list in declaration order; the name behind the record.
struct CCMEMBER {
    CCMEMBER* next;
    int32_t namelen;   // 0 for an unnamed nested structure or union
    uint64_t srcpos, cmtpos;
    CCSYM* method;
    CCTYPE type;
    uint32_t offset;
    char name[1];
};

// A parameter or block local of the function being compiled.
struct CCLOCAL {
    CCTYPE type;
    CCSYM* tname;
    uint8_t addrop;   // 146 frame-relative; a block static's 152 or 154
    int32_t offset;
    uint8_t level;
    CCLOCAL* next;
    uint8_t namelen;
    char name[1];
};

// One open extern block: 1 a source module, 2 a p-code module, and its import position.
struct CCEXTERN {
    uint8_t kind;
    uint32_t pos;
};
enum { CC_MAXEXTERN = 5 };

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

// The compiler state block.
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

    // ---- expressions ----
    uint8_t reading;     // an expression is being read
    uint8_t lastclass;   // address class of the last operand pushed: 145, 146, 150, 152, 154, 160, 161
    CCSYM* lastsym;      // its symbol
    int64_t lastconst;   // the value of the last constant operand
    int exprdepth;       // nesting of the expression compiler
    int tokused;         // saved tokens in use by the expressions being read
    size_t signfix;      // code position after a sign extension of a stored value

    // ---- lexer ----
    CCINPUT inputs[CC_MAXINPUT];
    int ninputs;
    const char* rp;  // read pointer of the innermost input
    const char* ep;  // its end (the text's NUL)
    const char* tokstart;  // first byte of the last lexed token
    uint8_t blankbefore;   // blanks or a line end came before it
    uint64_t scans;        // tokens fetched by the lexer
    std::string endfile;   // the last file read to its end, and its last line: where an
    int endline;           // error found after every input has ended stands
    uint64_t scanlimit;    // a test's bound on them (0 none): past it every input ends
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

    // ---- declarations ----
    CCSYM* tname;               // the typedef the last specifiers were written through
    uint8_t tdstate;            // 0 none, 1 a typedef is read, 2 suspended in a parameter list
    CCEXTERN ext[CC_MAXEXTERN]; // open extern blocks
    int nextern;
    uint8_t extkind;            // top of the stack, 0 when none
    uint32_t extpos;
    std::string imports;        // import segment: four zero bytes, then PCIMPORT records
    int structdepth;
    CCSTRUCT* outerstruct;      // the outermost structure being defined
    int plistdepth;             // parameter lists inside parameter lists
    CCLOCAL* locals;            // newest first
    std::vector<CCSYM*> blockstatics;
    CCTYPE* ptypes;             // parameter-type array
    uint32_t nptypes, capptypes;
    uint32_t bss;               // bss size
    int32_t localsize;          // frame bytes of the function's locals
    int32_t parambytes;
    uint8_t level;              // block level
    uint8_t knr;                // K&R declarations (or a body's declaration) being compiled
    CCTOKEN errtok;             // the token a message names

    // ---- symbol listing ----
    HTEXT includes;             // the names of the #include <...> lines, one a line
    HTEXT quoted;               // the names of the #include "..." lines, one a line
    HTEXT comments;             // comment texts, NUL-terminated; offset 0 means none
    CCHASH* unresolved;         // names used as types but not declared (header 12)
    CCHASH* methods;            // member functions of classes (header 118)
    int64_t declpos;            // source offset of the declarator's name, -1 when none
    uint64_t cmtpending;        // the comment standing before the next declaration
    uint8_t cmtexpire;          // a declaration ended since: the next token drops it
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
// The description list's second field for the function; found false when it has no line.
std::string cc_description_of(const char* name, size_t len, bool* found);
// 1 when the entry was unlinked from its bucket (not freed).
int cc_hash_remove(CCHASH* h, void* entry);
