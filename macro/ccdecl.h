// Declarations of the macro compiler: specifiers with their storage and modifier words,
// extern blocks and their import records, typedef names, declarators, and the declaration
// statements of function bodies and K&R parameter lists with the placement of variables.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

// The storage flag word.
enum : int32_t {
    CCD_TYPEDEF = 0x0001,
    CCD_STATIC = 0x0002,
    CCD_EXTERN = 0x0004,
    CCD_CALLEE = 0x0008,    // pascal, stdcall: the callee removes the arguments
    CCD_EXTBLOCK = 0x0010,  // the declaration opened an extern block
    CCD_CONST = 0x0020,
    CCD_VARYARG = 0x0080,
    CCD_FRIEND = 0x0100,
    CCD_YXAPI = 0x0200,
    CCD_YXCMD = 0x0400,
    CCD_THREAD = 0x2000,
    CCD_TEXTAPI = 0x4000,
    CCD_NEWOBJ = 0x8000,
};
// The flag word with the number of textapi(n) beside it.
struct CCSTORE {
    int32_t flags;
    int32_t api;
};

// Results: 0 read (the next token pushed back), 1 no declaration starts here (the token
// unchanged), else a message code. Without a storage word only const may stand, ignored.
int cc_decl_specifiers(CCTYPE* t, CCSTORE* st);
// The same, opening the typedef state when typedef was read.
int cc_decl_specifiers_td(CCTYPE* t, CCSTORE* st);
// The current token as a modifier word: 0 taken, 1 none, else a message code.
int cc_call_modifier(CCSTORE* st);
int cc_is_api_macro(const char* word, uint32_t len);
// At a string token, opens an extern block of that module: 0, 1 when no string, or a code.
int cc_extern_module();
void cc_extern_pop();
// Import records: the position of the module's record (names compared ignoring case), or 0.
uint32_t cc_import_find(const char* name);
uint32_t cc_import_add(const char* name);
int cc_typedef_add(const CCTYPE* t, const char* name, uint32_t len);
// A constant expression at the current token: 0 with its value, or the message code.
int cc_const_expr(int64_t* v);
// Tokens up to the next ';' (1) or the end of the source (0).
int cc_skip_statement();
// 1 when the current token is the identifier.
int cc_token_is(const char* word);
// The name a message names (cut to the buffer).
void cc_set_errname(const char* name, uint32_t len);

// One declarator into the type; the name token (none for an abstract declarator) and
// whether no name was read. The token after it is pushed back.
int cc_declarator_read(CCTYPE* t, CCTOKEN* name, int* noname, CCSTORE* st);
// The same; a declarator without a name is message 3.
int cc_declarator(CCTYPE* t, CCTOKEN* name, CCSTORE* st);

// One declaration statement through its ';': inside a function body (fn null) or of fn's
// K&R parameter list. 0, 1 when no declaration starts here, or a message code.
int cc_declaration(CCSYM* fn, int isnew);
// Gives a variable its class and storage; with '=' the current token, its initialiser is
// compiled and the token after it is current on return.
int cc_var_storage(CCSTORE* st, int isnew, CCSYM* s, CCTYPE* t);
