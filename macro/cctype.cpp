#include "macro/cctype.h"

#include "macro/ccerror.h"

CCTYPE cc_type_fresh() {
    CCTYPE t{};
    t.kind = CCT_SIGNED;
    t.width = 4;
    t.size = 4;
    return t;
}

int cc_type_level(const CCTYPE* t) { return t->ptr + (t->ndim ? 1 : 0) + ((t->flags & CCT_INDIRECT) ? 1 : 0); }

uint32_t cc_type_size(const CCTYPE* t, int round) {
    if (cc_state.flags & CCF_SYMLIST) return 0;
    uint64_t n = (t->ptr || (t->flags & CCT_INDIRECT)) ? 8 : t->size;
    // Saturated at every step: three large dimensions would wrap a 64-bit product.
    for (int i = 0; i < t->ndim && i < 3; i++) {
        n *= uint64_t(t->dims[i] > 0 ? t->dims[i] : 0);
        if (n > UINT32_MAX) n = UINT32_MAX;
    }
    if (round > 1 && n < UINT32_MAX) n = (n + uint64_t(round) - 1) / uint64_t(round) * uint64_t(round);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

void cc_type_decay(CCTYPE* t) {
    if (!t->ndim) return;
    t->ndim = 0;
    for (int32_t& d : t->dims) d = 0;
    t->ptr++;
}

int cc_type_ref(CCTYPE* t) {
    if ((!t->ndim && !t->extra) || t->kind == CCT_FUNC || (t->flags & CCT_BITFIELD)) {
        t->ptr++;
        t->flags |= CCT_LVALUE;
        return 1;
    }
    return 0;
}

CCTYPE cc_type_charptr() {
    CCTYPE t{};
    t.kind = (cc_state.options & CCO_CHARUNS) ? CCT_UNSIGNED : CCT_SIGNED;
    t.width = 1;
    t.size = 1;
    t.ptr = 1;
    return t;
}

CCTYPE cc_type_handle(uint8_t kind) {
    CCTYPE t{};
    t.kind = kind;
    t.width = 4;
    t.size = 4;
    t.ptr = 1;
    return t;
}

CCTYPE cc_type_of_property(uint32_t code) {
    switch (code) {
    case 22: return cc_type_handle(CCT_VIEW);
    case 23: return cc_type_handle(CCT_WND);
    case 448: case 4333: return cc_type_charptr();
    case 940484: case 14377412: return cc_type_handle(CCT_TEXT);
    default: return cc_type_fresh();
    }
}

namespace {

bool is_int(const CCTYPE* t) { return t->kind == CCT_UNSIGNED || t->kind == CCT_SIGNED; }
bool plain_int(const CCTYPE* t) { return cc_type_level(t) == 0 && is_int(t); }
bool const_zero(const CCTYPE* t) { return (t->flags & (CCT_CONSTVAL | CCT_ZERO)) == (CCT_CONSTVAL | CCT_ZERO); }

int property_target(uint32_t code, const CCTYPE* v) {
    if (plain_int(v) && const_zero(v)) return 1;
    bool one = cc_type_level(v) == 1;
    switch (code) {
    case 22: return one && v->kind == CCT_VIEW;
    case 23: return one && v->kind == CCT_WND;
    case 4333: return one && (v->size == 1 || v->kind == CCT_TEXT || v->kind == CCT_CLM);
    case 12188:
        if (plain_int(v) || (one && (v->kind == CCT_WND || v->kind == CCT_VOID))) return 1;
        cc_warning(50);
        return 1;
    case 25362: return one && (v->size == 1 || v->kind == CCT_TEXT);
    case 940484: case 14377412: return one && v->kind == CCT_TEXT;
    default: return 0;
    }
}

}  // namespace

int cc_type_compatible(const CCTYPE* target, const CCTYPE* value) {
    if (cc_state.flags & CCF_SYMLIST) return 1;
    const CCTYPE *t = target, *v = value;
    if ((t->kind == CCT_TEXT || t->kind == CCT_VIEW || t->kind == CCT_WND) && t->link)
        return property_target(uint32_t(uintptr_t(t->link)), v);
    int lt = cc_type_level(t), lv = cc_type_level(v);
    if ((t->kind == CCT_WND || v->kind == CCT_WND) && lt == lv) return 1;
    if ((t->flags | v->flags) & CCT_PARAMWORD) return 1;
    if (lt == lv) {
        if (t->kind == CCT_FUNC) return 1;
        if ((t->kind == CCT_VOID) != (v->kind == CCT_VOID)) return lt != 0;
        if (v->kind == CCT_FUNC) return 0;
        if (is_int(t) && is_int(v)) return lt == 0 || t->width == v->width;
        if (lt > 0 && (t->kind == CCT_VOID || v->kind == CCT_VOID)) return 1;
        return t->link == v->link;
    }
    if (plain_int(t)) {
        if (!const_zero(t)) cc_warning(50);
        return 1;
    }
    if (plain_int(v)) {
        if (!const_zero(v)) cc_warning(50);
        return 1;
    }
    return lt > 0 && lv > 0 && (t->kind == CCT_VOID || v->kind == CCT_VOID);
}

int cc_types_match(const CCTYPE* a, const CCTYPE* b) {
    if (cc_state.flags & CCF_SYMLIST) return 1;
    if (!cc_type_compatible(a, b)) return 0;
    return a->kind > 1 || b->kind > 1 || (a->kind == b->kind && a->width == b->width);
}
