// temporary: built by macro/ccexpr and macro/cccall. Until the expression compiler is here,
// an expression is one number or one negated number, compiled as a constant.
#include "macro/cccall.h"
#include "macro/ccexpr.h"
#include "macro/pcode.h"

int cc_expr(CCTYPE* t, int) {
    int code = cc_next_token();
    bool neg = code == 19;
    if (neg) code = cc_next_token();
    if (code != 56 && code != 57) {
        cc_push_back();
        return 3;
    }
    int64_t v = cc_state.tok.value;
    cc_emit_const(neg ? -v : v);
    *t = cc_type_fresh();
    t->flags |= CCT_CONSTVAL;
    cc_state.lastclass = OP_K32;
    cc_next_token();
    cc_push_back();
    return 0;
}

int cc_type_is_float(const CCTYPE* t) { return (t->flags & CCT_FLOAT) && !t->ptr; }

void cc_emit_const(int64_t v) {
    if (v >= 0 && v < 65536) {
        cc_emit_byte(OP_K16);
        cc_emit_u16(uint16_t(v));
    } else if (v >= 0 && v < (int64_t(1) << 32)) {
        cc_emit_byte(OP_K32);
        uint32_t w = uint32_t(v);
        cc_state.code.append(reinterpret_cast<const char*>(&w), 4);
    } else {
        cc_emit_byte(OP_K64);
        cc_state.code.append(reinterpret_cast<const char*>(&v), 8);
    }
}

void cc_drop_dim(CCTYPE* t) {
    for (int i = 0; i + 1 < 4; i++) t->dims[i] = t->dims[i + 1];
    if (t->ndim) t->ndim--;
}

void cc_api_names_release() {}
