// Declaration statements and the placement of variables.
#include <cstring>

#include "macro/ccdecl.h"
#include "macro/ccfunc.h"
#include "macro/ccstmt.h"
#include "macro/cctype.h"
#include "macro/compile.h"
#include "macro/pcode.h"

namespace {

CCSTATE& S = cc_state;

bool symlist() { return S.flags & CCF_SYMLIST; }

CCSYM* new_global(const CCTOKEN& name, const CCTYPE* t) {
    auto* s = static_cast<CCSYM*>(cc_hash_add(S.globals, name.name, name.namelen));
    if (s) s->type = *t;
    return s;
}

// A declared K&R parameter takes the place of its name in the list, where callers put it.
int knr_parameter(CCSYM* fn, int isnew, CCTYPE* t, const CCTOKEN& name) {
    cc_type_decay(t);
    if (fn->nparams >= 255) return 53;
    int pos = cc_knr_position(name.name, name.namelen);
    if (pos < 0) {
        if (symlist()) return 0;
        S.errtok = name;
        cc_set_errname(name.name, name.namelen);
        return pos == -2 ? 16 : 3;
    }
    if (!cc_local_new(t, name.name, name.namelen, 8 * pos)) return 5;
    S.parambytes += 8;
    uint32_t at = uint32_t(fn->value) + uint32_t(pos);
    if (isnew) {
        if (at < S.nptypes) S.ptypes[at] = *t;
    } else if (at >= S.nptypes || !cc_type_compatible(&S.ptypes[at], t)) {
        return 24;
    }
    fn->nparams++;
    return 0;
}

// Only the first dimension may be left open, and only for an initialiser to size.
int open_dimensions(const CCTYPE* t, bool init) {
    if (symlist()) return 0;
    for (int i = 0; i < t->ndim && i < 3; i++)
        if (!t->dims[i] && (i || !init)) return 29;
    return 0;
}

// A local of the block; the token after its declarator is current and stays so, or the
// one after its initialiser.
int block_local(CCTYPE* t, const CCTOKEN& name) {
    uint32_t size = cc_type_size(t, CC_SIZE_8);
    if (!symlist())
        for (CCLOCAL* l = S.locals; l; l = l->next)
            if (l->level == S.level && l->namelen == name.namelen && !memcmp(l->name, name.name, name.namelen)) {
                S.errtok = name;
                cc_set_errname(name.name, name.namelen);
                return 16;
            }
    if (size > uint32_t(INT32_MAX - S.localsize)) return 5;
    S.localsize += int32_t(size);
    CCLOCAL* l = cc_local_new(t, name.name, name.namelen, -S.localsize);
    if (!l) return 5;
    bool init = S.tok.code == 35;
    if (int r = open_dimensions(t, init)) return r;
    if ((t->flags & CCT_YXSTR) && t->ptr == 1 && !t->ndim) {
        cc_emit_addr(OP_BASE16, l->offset);
        cc_emit_byte(OP_NEWYXSTR);
        cc_emit_byte(OP_NEWOBJ);
        cc_emit_byte(OP_STORE8);
        cc_emit_byte(OP_POP);
    }
    if (!init) return 0;
    if (t->ndim && !t->dims[0]) {
        // Sized by its initialiser: the frame offset is known only afterwards.
        l->offset = 0;
        size_t at = S.code.size();
        cc_emit_byte(OP_K16);
        cc_emit_u16(0);
        uint32_t off = 0;
        CCTYPE full = *t;
        if (int r = cc_initializer(&full, OP_BASEI16, &off)) return r;
        uint32_t grown = cc_type_size(&full, CC_SIZE_8);
        if (grown > uint32_t(INT32_MAX - S.localsize) + size) return 5;
        S.localsize += int32_t(grown) - int32_t(size);
        l->type = full;
        l->offset = -S.localsize;
        if (l->offset < -32768) return 5;  // the patched operand has 16 bits
        cc_emit_byte(OP_POP);
        cc_patch_u16(at + 1, uint16_t(l->offset));
    } else {
        uint32_t off = uint32_t(l->offset);
        if (int r = cc_initializer(t, OP_BASE16, &off)) return r;
    }
    cc_next_token();
    return 0;
}

int declarators(CCSYM* fn, int isnew, const CCTYPE* base, CCSTORE* st) {
    for (;;) {
        CCTYPE t = *base;
        CCTOKEN name;
        if (int r = cc_declarator(&t, &name, nullptr)) return r;
        int code = cc_next_token();
        if (S.tdstate == 1) {
            if (fn) return 3;
        } else if (code == 1) {
            // A prototype inside a body.
            if (fn) return 3;
            cc_unget();
            auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name.name, name.namelen));
            int fresh = !s;
            if (!s && !(s = new_global(name, &t))) return 6;
            int proto = 1;
            return cc_function_decl(!(st->flags & CCD_STATIC), !(st->flags & CCD_CALLEE), st, fresh, s, &proto, &t);
        } else if (!fn && (st->flags & CCD_EXTBLOCK)) {
            return 3;
        } else if (!fn && (st->flags & CCD_STATIC)) {
            CCSYM* s = new_global(name, &t);
            if (!s) return 6;
            s->level = S.level;
            S.blockstatics.push_back(s);
            if (int r = cc_var_storage(st, 1, s, &t)) return r;
            CCLOCAL* l = cc_local_new(&s->type, name.name, name.namelen, int32_t(s->address));
            if (!l) return 5;
            l->addrop = s->addrop;
        } else if (!fn && (st->flags & CCD_EXTERN)) {
            auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name.name, name.namelen));
            int fresh = !s;
            if (!s && !(s = new_global(name, &t))) return 6;
            if (int r = cc_var_storage(st, fresh, s, &t)) return r;
        } else if (fn) {
            if (code == 35 && !symlist()) return 3;
            if (int r = knr_parameter(fn, isnew, &t, name)) return r;
        } else {
            if (int r = block_local(&t, name)) return r;
        }
        code = S.tok.code;
        if (code == 63) return 0;
        if (code == 46) continue;
        return symlist() ? 0 : 31;
    }
}

}  // namespace

int cc_declaration(CCSYM* fn, int isnew) {
    CCTYPE base;
    CCSTORE st{};
    int r = fn ? cc_decl_specifiers(&base, nullptr) : cc_decl_specifiers_td(&base, &st);
    if (r) {
        if (st.flags & CCD_EXTBLOCK) cc_extern_pop();
        return r;
    }
    if (cc_next_token() != 63) {
        cc_unget();
        r = declarators(fn, isnew, &base, &st);
    }
    if (st.flags & CCD_EXTBLOCK) cc_extern_pop();
    S.tdstate = 0;
    return r;
}

int cc_var_storage(CCSTORE* st, int isnew, CCSYM* s, CCTYPE* t) {
    int32_t fl = st ? st->flags : 0;
    bool init = S.tok.code == 35;
    uint8_t cls = CCS_VARIABLE;
    if (fl & CCD_STATIC) cls = CCS_STATICVAR;
    else if ((fl & CCD_EXTERN) && !init) cls = S.extkind == 1 ? CCS_EXTERNSRC : CCS_EXTERN;
    if (!isnew) {
        if (!cc_type_compatible(&s->type, t)) return 24;
        if (!(s->flags & CCS_DECLONLY)) {
            if (s->storage == cls) return 0;
            cc_set_errname(cc_sym_name(s), s->namelen);
            return 16;
        }
        if ((s->storage != CCS_EXTERN && s->storage != CCS_EXTERNSRC) || cls == CCS_STATICVAR) return 24;
    }
    s->storage = cls;
    s->import = cls == CCS_EXTERNSRC ? S.extpos : 0;
    if (cls == CCS_EXTERN || cls == CCS_EXTERNSRC) {
        s->flags |= CCS_DECLONLY;
        return 0;
    }
    if (int r = open_dimensions(t, init)) return r;
    s->flags &= ~CCS_DECLONLY;
    if (!init) {
        uint32_t size = cc_type_size(t);
        if (size == UINT32_MAX || size > UINT32_MAX - 1 - S.bss) return 41;
        s->addrop = OP_BSS16;
        s->address = S.bss;
        s->type = *t;
        S.bss += size;
        return 0;
    }
    s->addrop = OP_DATA16;
    CCTYPE full = *t;
    uint32_t off = 0;
    if (int r = cc_initializer(&full, OP_DATA16, &off)) return r;
    s->address = off;
    s->type = full;
    cc_next_token();
    return 0;
}
