// Calls of the macro compiler: arguments in the order of the callee's convention, their
// checks and conversions, the call instruction, and API method names of the API header.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

struct CCCALL {
    CCSYM* callee;   // null for a handle-method call
    uint8_t count;
    uint32_t bytes;
    uint8_t flags;   // CCC_ bits
};
enum : uint8_t { CCC_HANDLE = 0x01, CCC_TEXTARG = 0x02, CCC_INTARG = 0x04, CCC_APIMARK = 0x08 };
// Mode bits of cc_call.
enum { CC_CALL_NOARGS = 1, CC_CALL_HANDLE = 2, CC_CALL_API = 16 };

// Arguments between first and last (saved tokens; none when last < first) and the call.
// For a handle-method call t is the handle's descriptor on entry. On success t is the
// result type and *lvalue 0.
int cc_call(CCSYM* callee, int first, int last, CCTYPE* t, int* lvalue, int mode);
int cc_call_args(CCCALL* c, int first, int last);
int cc_call_arg_check(CCCALL* c, CCTYPE* arg);
// The API function "yx" + name of the API header, looked up in the table; null for none.
CCSYM* cc_api_method_find(CCHASH* table, const char* name, uint32_t len);
// Frees the API-name list kept between compiles.
void cc_api_names_release();
