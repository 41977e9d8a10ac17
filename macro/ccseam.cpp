// The expression compiler is not built yet: a condition or bound compiles when it is, after
// expansion and `defined`, one number or one negated number; anything else is code 28.
#include <cstring>

#include "macro/ccdecl.h"
#include "macro/ccpre.h"
#include "macro/compile.h"
#include "macro/pcode.h"

namespace {
void emit_const(int64_t v) {
    cc_emit_byte(OP_K64);
    cc_state.code.append(reinterpret_cast<const char*>(&v), 8);
}

// What may follow a bound or an enumerator's value.
bool ends_operand(int code) {
    if (code == 66 || code == 62) return true;
    if (cc_state.flags & CCF_LINEMODE) return false;
    return code == 4 || code == 46 || code == 61 || code == 63 || code == 2 || code == 34;
}
}  // namespace

int cc_if_expr(int floatflag) {
    bool line = cc_state.flags & CCF_LINEMODE;
    int code = cc_next_token();
    bool neg = code == 19;
    if (neg) code = cc_next_token();
    bool ok = code == 56 || code == 57;
    int64_t v = cc_state.tok.value;
    if (ok) code = cc_next_token();
    if (!ok || !ends_operand(code)) {
        while (line && code != 66 && code != 62) code = cc_next_token();
        return 28;
    }
    cc_push_back();
    emit_const(v);
    if (neg) cc_emit_byte(OP_NEG);
    cc_emit_byte(floatflag ? OP_POPUSE : OP_POP);
    return 0;
}

