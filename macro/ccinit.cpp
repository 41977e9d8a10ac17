// Initialisers of variables: static data gets an image of its bytes with relocations for
// the addresses in it, appended to the data segment; a local gets code that stores its
// values when the declaration runs. Both walk the type the same way, and what the
// initialiser leaves out is zero.
#include <cstring>
#include <new>
#include <string>

#include "macro/ccerror.h"
#include "macro/ccexpr.h"
#include "macro/ccpre.h"
#include "macro/ccstmt.h"
#include "macro/cctype.h"
#include "macro/compile.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

CCSTATE& S = cc_state;

// An image larger than this is no memory (message 48) rather than an allocation that fails.
constexpr size_t MAX_IMAGE = size_t(256) << 20;

struct INIT {
    uint8_t addrop;
    bool isstatic;
    bool aggregate;
    uint32_t cur;       // a local's frame offset for the next value
    std::string image;  // static data
    size_t wpos;
    int depth;  // objects being initialised, one inside the other
};

// Structures the listing takes from unread headers may contain each other.
constexpr int MAX_DEPTH = 256;
INIT I;

bool symlist() { return S.flags & CCF_SYMLIST; }

size_t start_of() { return I.isstatic ? I.wpos : I.cur; }

// Makes the image at least n bytes long: 0, or 48 when that is too much.
int image_reach(size_t n) {
    if (n > MAX_IMAGE) return 48;
    if (I.image.size() < n) {
        try {
            I.image.resize(n, '\0');
        } catch (const std::bad_alloc&) {
            return 48;
        }
    }
    return 0;
}

int image_write(size_t at, const void* p, size_t n) {
    if (int r = image_reach(at + n)) return r;
    memcpy(I.image.data() + at, p, n);
    return 0;
}

void emit_k32(uint32_t v) {
    cc_emit_byte(OP_K32);
    S.code.append(reinterpret_cast<const char*>(&v), 4);
}

bool string_like(const CCTYPE* t) {
    return cc_type_level(t) == 1 && (t->size == 1 || t->kind == CCT_TEXT || t->kind == CCT_CLM);
}

bool is_double(const CCTYPE* t) { return cc_type_is_float(t); }

// A string fills one row of characters; an array of rows, or of structures, takes its
// strings element by element.
bool char_row(const CCTYPE* t) {
    return t->ndim == 1 && !t->ptr && t->kind != CCT_BLOCK && (t->size == 1 || t->size == 2);
}

// The literal of the current string token: bytes with the terminator, and its length in
// characters with the terminator.
void literal_size(bool wide, uint32_t* bytes, uint32_t* length) {
    uint32_t pool = S.tok.pool;
    uint32_t n = pool < S.data.size() ? uint32_t(S.data.size() - pool) : 0;
    if (wide) n &= ~1u;
    *bytes = n;
    *length = wide ? n / 2 : n;
}

// The next token, adjacent string literals joined.
int next_joined() {
    uint8_t keep = S.adjstr;
    S.adjstr = 1;
    int code = cc_next_token();
    S.adjstr = keep;
    return code;
}

int init_string(const CCTYPE* t, uint32_t* count) {
    int code = next_joined();
    uint32_t bytes, length;
    literal_size(code == 73, &bytes, &length);
    uint32_t pool = S.tok.pool;
    if (!symlist() && t->dims[0] && length > uint32_t(t->dims[0])) return 38;
    if (I.isstatic) {
        if (int r = image_write(I.wpos, S.data.data() + pool, bytes)) return r;
        I.wpos += bytes;
        if (size_t(pool) + bytes == S.data.size()) cc_data_cut(pool);  // only when it is the last thing there
    } else {
        cc_emit_addr(I.addrop, int32_t(I.cur));
        cc_emit_addr(OP_DATA16, pool);
        cc_emit_addr(OP_K16, bytes);
        cc_emit_byte(OP_MEMCPY);
        cc_emit_byte(OP_POP);
        I.cur += bytes;
    }
    *count = length;
    return 0;
}

// After an element or member: 1 when another follows (the ',' consumed).
bool more_follows() {
    if (cc_next_token() != 46) {
        cc_unget();
        return false;
    }
    if (cc_next_token() == 61) {
        cc_unget();
        return false;
    }
    cc_unget();
    return true;
}

int init_array(CCTYPE* t, bool str) {
    CCTYPE elem = *t;
    cc_drop_dim(&elem);
    uint32_t declared = t->dims[0] > 0 ? uint32_t(t->dims[0]) : 0;
    uint32_t count = 0;
    if (str) {
        if (int r = init_string(t, &count)) return r;
    } else {
        for (;;) {
            if (int r = cc_init_object(&elem)) return r;
            count++;
            if (declared && count >= declared) break;
            if (!more_follows()) break;
        }
    }
    if (!declared) {
        t->dims[0] = int32_t(count);
    } else if (!symlist() && count > declared) {
        return 38;
    }
    return 0;
}

int init_struct(CCTYPE* t) {
    auto* st = static_cast<CCSTRUCT*>(t->link);
    if (!st) return 0;
    size_t start = start_of();
    if (I.isstatic)
        if (int r = image_reach(start + st->size)) return r;
    for (CCMEMBER* m = st->first; m; m = m->next) {
        if (!m->namelen && m->type.kind != CCT_BLOCK) continue;  // an unnamed bit-field
        if (I.isstatic) I.wpos = start + m->offset;
        else I.cur = uint32_t(start + m->offset);
        if (int r = cc_init_object(&m->type)) return r;
        // Only the first member of a union has an initialiser.
        if (!m->next || (st->shape & 1)) break;
        if (!more_follows()) break;
    }
    return 0;
}

// The address class of the value's code from the position, 145 for a plain number. One
// segment address or link reference in it makes the value that address (whatever operand
// came last, as in &a[1]); with more than one, the last operand's class decides.
uint8_t value_class(size_t from, CCSYM** sym) {
    const auto* c = reinterpret_cast<const uint8_t*>(S.code.data());
    size_t n = S.code.size();
    int found = 0;
    uint8_t cls = OP_K32;
    for (size_t at = from; at < n; at += 1 + pcode_oplen[c[at]]) {
        uint8_t op = c[at];
        if ((op >= OP_CODE16 && op <= OP_BSS32) || op == OP_REFERLOCAL || op == OP_REFER) {
            found++;
            cls = op >= OP_CODE16 && op <= OP_BSS32 ? uint8_t(op & ~1) : op;
            if ((op == OP_REFERLOCAL || op == OP_REFER) && at + 9 <= n) {
                uint64_t p;
                memcpy(&p, c + at + 1, 8);
                *sym = reinterpret_cast<CCSYM*>(uintptr_t(p));
            }
        }
    }
    if (found == 1) return cls;
    *sym = S.lastsym;
    return found ? S.lastclass : OP_K32;
}

int store_static(const CCTYPE* t, size_t start, uint32_t size, size_t valpos) {
    if (is_double(t)) return 95;
    CCSYM* sym = nullptr;
    uint8_t cls = value_class(valpos, &sym);
    cc_emit_byte(OP_END);
    int64_t v = 0;
    int ok = cc_eval_const(uint32_t(valpos), &v, 1);
    S.code.resize(valpos);
    if (!ok) return 28;
    if (int r = image_reach(start + size)) return r;
    if (cls == OP_K32) {
        uint32_t n = size == 4 || size == 1 || size == 8 ? size : 2;
        if (int r = image_write(start, &v, n)) return r;
    } else {
        // Relocation adds the segment's base to 8 bytes: a narrower object cannot hold an
        // address, and the bytes after it would change.
        if (size < 8) return 28;
        PCRELOC rel{};
        rel.offset = uint32_t(start);
        rel.kind = cls;
        if (rel.kind == OP_REFERLOCAL || rel.kind == OP_REFER) rel.value = cc_sym_ref(sym);
        text_setcur(S.relocs, text_len(S.relocs));
        if (!S.relocs || ((rel.kind == OP_REFERLOCAL || rel.kind == OP_REFER) && !rel.value) ||
            text_addbytes(S.relocs, &rel, sizeof rel) != int64_t(sizeof rel))
            return 59;
        uint32_t w = uint32_t(v);
        if (int r = image_write(start, &w, 4)) return r;
    }
    I.wpos = start + size;
    return 0;
}

int store_local(const CCTYPE* t, const CCTYPE* vt, uint32_t size, size_t valpos) {
    cc_emit_byte(OP_END);
    int64_t v = 0;
    if (cc_eval_const(uint32_t(valpos), &v, 0)) {
        S.code.resize(valpos);
        cc_emit_const(v);
    } else {
        S.code.resize(S.code.size() - 2);
    }
    // A structure of 3, 5, 6 or 7 bytes has no load or store of its width: it is copied as bytes.
    const bool odd_block = vt->kind == CCT_BLOCK && !vt->ptr && !(vt->flags & CCT_FLOAT) && size != 1 &&
                           size != 2 && size != 4 && size != 8;
    if (size < 9 && !odd_block) {
        if (is_double(t)) {
            if (!is_double(vt)) cc_emit_byte(OP_ITOF);
            cc_emit_addr(OP_K16, size);
            cc_emit_byte(OP_MEMCPY);
        } else {
            if (is_double(vt)) cc_emit_byte(OP_FTOI);
            if ((t->flags & CCT_YXSTR) && !symlist()) {
                if (!string_like(vt)) return 50;
                cc_emit_byte(OP_SETTEXT);
            } else {
                cc_emit_byte(size == 1 ? OP_STORE1 : size == 2 ? OP_STORE2 : size == 8 ? OP_STORE8 : OP_STORE4);
            }
        }
    } else {
        uint8_t last = S.code.size() > valpos ? uint8_t(S.code.back()) : 0;
        if (vt->kind != CCT_BLOCK || vt->ptr || last < OP_LOAD1 || last > OP_LOAD8) return 84;
        S.code.pop_back();
        cc_emit_addr(OP_K16, size);
        cc_emit_byte(OP_MEMCPY);
    }
    cc_emit_byte(OP_POP);
    I.cur += size;
    return 0;
}

int init_scalar(CCTYPE* t) {
    size_t start = start_of();
    uint32_t size = cc_type_size(t);
    size_t addrpos = S.code.size();
    cc_emit_addr(I.addrop, I.isstatic ? int64_t(start) : int64_t(int32_t(I.cur)));
    size_t valpos = S.code.size();
    S.lastclass = OP_K32;
    CCTYPE vt;
    if (int r = cc_expr(&vt, 1)) return r;
    if (!cc_type_compatible(t, &vt)) return 50;
    cc_emit_byte(OP_POP);
    if (symlist()) {
        cc_emit_byte(OP_END);
        return 0;
    }
    if (I.isstatic) {
        int r = store_static(t, start, size, valpos);
        S.code.resize(addrpos);
        return r;
    }
    return store_local(t, &vt, size, valpos);
}

// Whatever no value wrote is zero.
int finish_object(size_t start, const CCTYPE* t) {
    uint32_t size = cc_type_size(t);
    if (I.isstatic) {
        if (size == UINT32_MAX) return 48;
        if (int r = image_reach(start + size)) return r;
        // The next element or member starts after the whole object, however little of
        // it was written.
        I.wpos = start + size;
        return 0;
    }
    uint32_t end = uint32_t(start + size);
    if (int32_t(I.cur - end) > 0) {
        cc_internal_error(__LINE__);
        return 0;
    }
    if (I.cur != end) {
        cc_emit_addr(I.addrop, int32_t(I.cur));
        emit_k32(0);
        emit_k32(end - I.cur);
        cc_emit_byte(OP_MEMSET);
        cc_emit_byte(OP_POP);
        I.cur = end;
    }
    return 0;
}

int init_object(CCTYPE* t) {
    size_t start = start_of();
    int code = next_joined();
    bool braces = code == 60;
    bool str = code == 58 || code == 73;
    if (!braces) cc_unget();
    int r;
    if (t->ndim && I.aggregate) r = init_array(t, str && !braces && char_row(t));
    else if (t->kind == CCT_BLOCK && !t->ptr && I.aggregate) r = init_struct(t);
    else if (is_double(t) && I.aggregate) r = 95;
    else r = init_scalar(t);
    if (r) return r;
    if (braces) {
        code = cc_next_token();
        if (code == 46) code = cc_next_token();
        if (code != 61) {
            if (!symlist()) return 38;
            while (code != 61 && code != 62) code = cc_next_token();
        }
    }
    return finish_object(start, t);
}

}  // namespace

int cc_init_object(CCTYPE* t) {
    if (I.depth >= MAX_DEPTH) return 26;
    I.depth++;
    int r = init_object(t);
    I.depth--;
    return r;
}

int cc_initializer(CCTYPE* t, uint8_t addrop, uint32_t* offset) {
    int code = next_joined();
    cc_unget();
    I.aggregate = code == 60 || code == 58 || code == 73;
    I.addrop = addrop;
    I.isstatic = addrop != OP_BASE16 && addrop != OP_BASEI16;
    if (!I.isstatic) {
        I.cur = *offset;
        return cc_init_object(t);
    }
    int64_t first = S.relocs ? text_len(S.relocs) / int64_t(sizeof(PCRELOC)) : 0;
    I.image.clear();
    I.wpos = 0;
    int r = cc_init_object(t);
    uint32_t at = uint32_t(S.data.size());
    S.data += I.image;
    int64_t n = S.relocs ? text_len(S.relocs) / int64_t(sizeof(PCRELOC)) : 0;
    if (n > first) {
        auto* base = reinterpret_cast<uint8_t*>(text_contigat(S.relocs, 0));
        for (int64_t i = first; base && i < n; i++) {
            PCRELOC rel;
            memcpy(&rel, base + i * int64_t(sizeof rel), sizeof rel);
            rel.offset += at;
            memcpy(base + i * int64_t(sizeof rel), &rel, sizeof rel);
        }
    }
    I.image.clear();
    I.image.shrink_to_fit();
    *offset = at;
    return r;
}
