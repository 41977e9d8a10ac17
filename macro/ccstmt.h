// Statements of the macro compiler (function bodies, blocks, control statements, labels and
// registration lines), initialisers of variables, and the top level of a source.
#pragma once
#include <cstddef>
#include <cstdint>

#include "macro/cclink.h"

// ---- statements ----
// All: 0 or a message code.
// The function's whole code, from its entry instruction to its return.
int cc_function_body();
// A brace block: 4 at the end of the file, 33 when the next token is not '{'.
int cc_block();
int cc_statement();
// The body of a control statement; without braces it has a block level of its own.
int cc_substatement();
// Leaves the current block level: its locals and block statics go; at level 1 the pending
// gotos are patched and labels never placed are message 58.
void cc_block_exit();
// Places a label at the current code position (is_goto 0) or finds or creates the one a
// goto names (is_goto 1).
int cc_label(const char* name, uint32_t len, CCSYM** out, int is_goto);
// 1 when a value of the type (null: none) may be returned from the function being compiled.
int cc_return_type_ok(const CCTYPE* t);
// A command function answers 1 unless it returns a value.
void cc_command_result();
void cc_emit_return();
// Case entries of the innermost switch: the index, or -1 (table full, not found).
int cc_case_add(uint32_t value, uint16_t offset);
int cc_case_find(uint32_t value);
void cc_patch_u32(size_t pos, uint32_t value);
void cc_patch_op(size_t pos, uint8_t op);

// The statement compiler's own state (reset by cc_free_state).
enum { CC_MAXLOOP = 19, CC_MAXSWITCH = 50, CC_MAXCASE = 1000, CC_MAXGOTO = 50, CC_MAXDEPTH = 256 };
struct CCLOOP {
    uint32_t brk, cont;
    uint8_t kind;  // 0 loop, 1 switch
};
struct CCCASE {
    uint32_t value;
    uint16_t offset;  // from the switch instruction
    uint16_t pad_;
};
static_assert(sizeof(CCCASE) == 8);
struct CCSWITCH {
    uint32_t defpos;  // 0 while there is no default
    uint32_t pos;     // the switch instruction
    uint32_t first;   // its first entry in the case table
    int32_t count;
};
struct CCGOTOFIX {
    CCSYM* label;
    uint32_t pos;  // the jump's offset
};
struct CCSTMT {
    CCLOOP loops[CC_MAXLOOP];
    int nloops;
    CCSWITCH switches[CC_MAXSWITCH];
    int nswitches;
    CCCASE cases[CC_MAXCASE];
    int ncases;
    CCGOTOFIX gotos[CC_MAXGOTO];
    int ngotos;
    CCSYM* fn;         // the function being compiled
    uint8_t returned;  // a return was seen
    int depth;         // nesting of blocks and bodies
    uint8_t infunc;    // inside a function body
    uint8_t hasmain;
    uint8_t externc;   // symbol listing: inside extern "C" {
    HTEXT cmdregs;     // command registrations, made on first write
    HTEXT toolregs;    // tool registrations
    int reported;      // the last statement error a block has reported already
    uint8_t far;       // a jump did not fit its 16-bit offset
};
extern CCSTMT cc_stmt;
void cc_stmt_reset();

// ---- initialisers ----
// At '=' for a variable of the type: a local's frame offset (unchanged), or set to the data
// offset of a static's image. The token after the initialiser is pushed back.
int cc_initializer(CCTYPE* t, uint8_t addrop, uint32_t* offset);
int cc_init_object(CCTYPE* t);

// ---- top level ----
// The whole source: 0 or the code that stopped the compile.
int cc_parse_top();
int cc_top_declaration();
// At an identifier: a pre-text block or a property line; 1 when it starts neither.
int cc_pretext_property();
int cc_extern_c_skip();
// Returns the code; in a symbol listing the symbol is hidden first.
int cc_decl_fail(int code, CCSYM* s);
