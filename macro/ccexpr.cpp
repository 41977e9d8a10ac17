#include "macro/ccexpr.h"

#include <cstring>

#include "macro/ccdecl.h"
#include "macro/ccerror.h"
#include "macro/cclex.h"
#include "macro/ccpre.h"
#include "macro/pcode.h"
#include "ui/window.h"

namespace {

CCSTATE& S = cc_state;

bool symlist() { return S.flags & CCF_SYMLIST; }

// Nesting of the expression compiler: a hostile source stops here, not at the end of the
// stack. Deep enough for a chain of binary operators over the whole token array.
constexpr int MAX_DEPTH = CC_TOKBUF / 2 + 100;

int code_at(int i) { return S.tokbuf[i].code; }

// Ends an operand: the token before a binary operator.
bool ends_operand(int code) { return (code > 46 && code != 65) || code == 12 || code == 13 || code == 2 || code == 4; }

bool is_int_kind(const CCTYPE* t) { return t->kind == CCT_UNSIGNED || t->kind == CCT_SIGNED; }
bool is_struct_value(const CCTYPE* t) { return t->kind == CCT_BLOCK && !(t->flags & CCT_FLOAT) && t->ptr == 0 && !t->ndim; }
bool is_handle_kind(const CCTYPE* t) { return t->kind == CCT_TEXT || t->kind == CCT_VIEW || t->kind == CCT_WND; }
bool is_yxstr_lvalue(const CCTYPE* t) { return t->kind == CCT_TEXT && (t->flags & CCT_YXSTR) && t->ptr == 2; }
bool is_yxstr(const CCTYPE* t) { return t->kind == CCT_TEXT && (t->flags & CCT_YXSTR); }
bool string_like(const CCTYPE* t) {
    return cc_type_level(t) == 1 && (t->size == 1 || t->kind == CCT_TEXT || t->kind == CCT_CLM);
}
// Bytes of the object a descriptor describes: a pointer takes a full word.
uint32_t object_size(const CCTYPE* t) { return (t->ptr || (t->flags & CCT_INDIRECT)) ? 8 : t->size; }

// Stores, compound assignments and steps leave their new (or old) value zero-extended from
// the cell: a signed target narrower than a word is sign-extended back, like a load. The
// position after the extension is kept so that a discarded value need not pay for it.
void sign_fix(const CCTYPE* t) {
    if (t->kind != CCT_SIGNED || t->ptr || (t->flags & CCT_BITFIELD)) return;
    uint32_t size = object_size(t);
    if (size == 1) cc_emit_byte(OP_SBYTE);
    else if (size == 2) cc_emit_byte(OP_SWORD);
    else if (size == 4) cc_emit_byte(OP_SDWORD);
    else return;
    S.signfix = S.code.size();
}

CCTYPE double_type() {
    CCTYPE t{};
    cc_type_double(&t);
    return t;
}

void trace_text_assign() {
    win_trace("htext\x82\xC5\x82\xCD+=\x82\xC8\x82\xC7\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1\n");  // htextでは+=などは使えません
}
void trace_text_step() {
    win_trace("HTEXT\x82\xC5\x82\xCD++,--\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1\n");  // HTEXTでは++,--は使えません
}

struct Depth {
    bool ok;
    Depth() : ok(++S.exprdepth <= MAX_DEPTH) {}
    ~Depth() { S.exprdepth--; }
};

}  // namespace

// ---------------- reader ----------------

int cc_expr(CCTYPE* t, int comma) {
    if (S.reading && (S.flags & CCF_LINEMODE)) {
        // A directive between the tokens of an expression.
        if (!symlist()) cc_error(91);
        return 0;
    }
    uint8_t was = S.reading, adj = S.adjstr;
    int base = S.tokused;
    S.reading = 1;
    S.adjstr = 1;
    int r = cc_expr_collect(t, comma);
    S.reading = was;
    S.adjstr = adj;
    S.tokused = base;
    return r;
}

void cc_expr_discard() {
    if (S.signfix && S.signfix == S.code.size()) S.code.pop_back();
    S.signfix = 0;
    cc_emit_byte(OP_POP);
}

int cc_expr_collect(CCTYPE* t, int comma) {
    // An expression read inside another (a bound in a type name) uses the entries after it.
    const int base = S.tokused;
    int paren = 0, bracket = 0, cond = 0, at = base;
    if (!S.tokbuf) return 5;
    for (;;) {
        int code = cc_next_token();
        if (at >= CC_TOKBUF) return 39;
        if (code == 59 && cc_token_is("sizeof")) {
            if (cc_next_token() != 1) return 3;
            CCTYPE st;
            S.tokused = at + 1;
            int r = cc_type_name(&st);
            if (r > 1) return r;
            if (r == 0) {
                int noname = 1;
                if ((r = cc_declarator_read(&st, nullptr, &noname, nullptr))) return r;
                CCTOKEN& n = S.tokbuf[at];
                n = CCTOKEN{};
                n.code = 56;
                CCTYPE u = st;
                if (is_int_kind(&u)) u.size = u.width;
                n.value = cc_type_size(&u);
                if (cc_next_token() != 2) {
                    if (!symlist()) return 3;
                    cc_skip_to(2);
                }
            } else {
                // The operand's first token is pushed back already.
                CCTOKEN& n = S.tokbuf[at];
                n = CCTOKEN{};
                n.code = 14;
                if (++at >= CC_TOKBUF) return 39;
                CCTOKEN& o = S.tokbuf[at];
                o = CCTOKEN{};
                o.code = 1;
                paren++;
            }
            S.tokused = ++at;
            continue;
        }
        bool ends = false;
        switch (code) {
        case 1: paren++; break;
        case 2: if (paren) paren--; else ends = true; break;
        case 3: bracket++; break;
        case 4: if (bracket) bracket--; else ends = true; break;
        case 33: cond++; break;
        case 34: if (cond) cond--; else ends = true; break;
        case 46: ends = comma && !paren && !bracket; break;
        case 60: case 61: case 63: case 64: case 47: case CC_TOKEN_FAILED: ends = true; break;
        default: break;
        }
        if (code == 62 || code == 66) break;
        if (ends) {
            cc_unget();
            break;
        }
        S.tokbuf[at] = S.tok;
        S.tokused = ++at;
    }
    if (at > base) return cc_expr_compile(base, at - 1, t);
    if (symlist()) {
        cc_type_int(t);
        return 0;
    }
    return 3;
}

int cc_expr_compile(int first, int last, CCTYPE* t) {
    int r = cc_expr_from_level(13, first, last, t);
    cc_type_decay(t);
    return r;
}

int cc_type_name(CCTYPE* t) { return cc_decl_specifiers(t, nullptr); }

int cc_type_is_float(const CCTYPE* t) { return (t->flags & CCT_FLOAT) && t->ptr == 0; }

void cc_type_int(CCTYPE* t) { *t = cc_type_fresh(); }

int cc_skip_to(int code) {
    for (;;) {
        int c = cc_next_token();
        if (c == 62) return 4;
        if (c == code) return 0;
    }
}

int cc_if_expr(int floatflag) {
    CCTYPE t{};
    bool line = S.flags & CCF_LINEMODE;
    // A bound ends at its ']', an enumerator's value at its ','.
    int r = cc_expr(&t, 1);
    if (line && (S.pushback || (S.tok.code != 66 && S.tok.code != 62))) {
        // Tokens left before the line end: the condition is not one expression.
        S.pushback = 0;
        if (S.tok.code != 66 && S.tok.code != 62) cc_skip_to(66);
        if (!r) r = 3;
    }
    if (r) return r;
    if (floatflag) {
        if (cc_type_is_float(&t)) cc_emit_byte(OP_FTOI);
        cc_emit_byte(OP_POPUSE);
    } else {
        cc_emit_byte(OP_POP);
    }
    return 0;
}

// ---------------- emission ----------------

void cc_emit_u8(uint8_t v) { S.code.push_back(char(v)); }

void cc_emit_u64(uint64_t v) { S.code.append(reinterpret_cast<const char*>(&v), 8); }

void cc_emit_const(int64_t v) {
    uint64_t u = uint64_t(v);
    if (u < 65536) {
        cc_emit_byte(OP_K16);
        cc_emit_u16(uint16_t(u));
    } else if (u >= (uint64_t(1) << 32)) {
        cc_emit_byte(OP_K64);
        cc_emit_u64(u);
    } else {
        cc_emit_byte(OP_K32);
        uint32_t w = uint32_t(u);
        S.code.append(reinterpret_cast<const char*>(&w), 4);
    }
    S.lastconst = v;
}

void cc_append_zeros(std::string& seg, size_t n) { seg.append(n, '\0'); }

void cc_drop_dim(CCTYPE* t) {
    if (!t->ndim) return;
    for (int i = 0; i + 1 < 4; i++) t->dims[i] = t->dims[i + 1];
    t->dims[3] = 0;
    t->ndim--;
}

void cc_type_double(CCTYPE* t) {
    *t = CCTYPE{};
    t->kind = CCT_BLOCK;
    t->flags = CCT_FLOAT;
    t->size = 8;
    t->width = 8;
}

// ---------------- descriptors ----------------

bool cc_ends_with_load() {
    if (S.code.empty()) return false;
    uint8_t last = uint8_t(S.code.back());
    return S.lastop == last && last >= OP_LOAD1 && last <= OP_LOAD8;
}

int cc_load(CCTYPE* t) {
    if (!t->ptr) {
        cc_internal_error(__LINE__);
        return 3;
    }
    t->ptr--;
    t->flags &= uint16_t(~CCT_LVALUE);
    if ((t->flags & CCT_FLOAT) && t->kind == CCT_BLOCK && t->ptr == 0 && !(t->flags & CCT_BITFIELD)) {
        // A double's address is its reference; a double parameter's slot holds the reference.
        if (t->flags & CCT_FLOATLOCAL) {
            cc_emit_byte(OP_LOAD8);
            t->flags &= uint16_t(~CCT_FLOATLOCAL);
        }
        return 0;
    }
    uint32_t size = object_size(t);
    if (t->flags & CCT_BITFIELD) {
        if (t->flags & CCT_FLOAT) return 95;
        cc_emit_byte(OP_BITGET);
        cc_emit_u8(uint8_t(size));
        cc_emit_u8(uint8_t(t->extra & 0xFF));
        cc_emit_u8(uint8_t((t->extra >> 8) & 0xFF));
    } else {
        cc_emit_byte(size == 1 ? OP_LOAD1 : size == 2 ? OP_LOAD2 : size == 8 ? OP_LOAD8 : OP_LOAD4);
    }
    if (t->ptr == 0 && t->kind == CCT_SIGNED && !(t->flags & CCT_BITFIELD)) {
        if (size == 1) cc_emit_byte(OP_SBYTE);
        else if (size == 2) cc_emit_byte(OP_SWORD);
        else if (size == 4) cc_emit_byte(OP_SDWORD);
    }
    return 0;
}

void cc_promote(CCTYPE* t) {
    if (cc_type_level(t) == 0 && is_int_kind(t)) {
        t->width = uint8_t(t->size);
        t->size = 4;
    }
}

uint32_t cc_pointer_step(const CCTYPE* t) {
    if (t->ptr < 2) {
        if (t->ptr < 1) cc_internal_error(__LINE__);
        return 8;
    }
    return t->ptr == 2 ? (t->size ? t->size : 1) : 8;
}

uint32_t cc_element_size(const CCTYPE* t) {
    if (t->ptr < 1) {
        cc_internal_error(__LINE__);
        return 8;
    }
    return t->ptr == 1 ? (t->size ? t->size : 1) : 8;
}

int cc_float_compare(CCTYPE* left, CCTYPE* right, int op) {
    bool l = cc_type_is_float(left), r = cc_type_is_float(right);
    if (!l && !r) return 1;
    if (!l) {
        cc_emit_byte(OP_ITOF2);
        cc_type_double(left);
    }
    if (!r) {
        cc_emit_byte(OP_ITOF);
        cc_type_double(right);
    }
    if (!cc_type_compatible(left, right)) return 50;
    cc_emit_byte(OP_FOP);
    cc_emit_u8(uint8_t(op));
    return 0;
}

int cc_precedence(int code) {
    static const uint8_t TABLE[47] = {
        99, 99, 99, 99, 99, 99, 99,  // ( ) [ ] . ->
        28, 28, 28, 28, 28, 28, 28, 28,  // [*] [&] [-] ! ~ ++ -- sizeof
        27, 27, 27, 26, 26, 25, 25,  // * / % + - >> <<
        24, 24, 24, 24, 23, 23,      // < > <= >= == !=
        22, 21, 20, 19, 18, 17, 16,  // & ^ | && || ? :
        15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  // = += ... |=
        14,                          // ,
    };
    return code >= 0 && code < 47 ? TABLE[code] : 99;
}

CCLOCAL* cc_local_find(const char* name, uint32_t len) {
    for (CCLOCAL* l = S.locals; l; l = l->next)
        if (l->namelen == len && !memcmp(l->name, name, len)) return l;
    return nullptr;
}

int cc_try_type_name(CCTYPE* t, int* index, int last) {
    CCTOKEN tok = S.tok;
    uint8_t pushback = S.pushback, replay = S.replay;
    int32_t next = S.replaynext, rlast = S.replaylast;
    CCSYM* tname = S.tname;
    S.pushback = 0;
    S.replay = 1;
    S.replaynext = *index;
    S.replaylast = last;
    int r = cc_type_name(t);
    if (!r) {
        int noname = 1;
        r = cc_declarator_read(t, nullptr, &noname, nullptr);
        if (!r) {
            // The declarator pushed back the token after it, unless the range ran out.
            int after = S.replaynext;
            if (S.pushback && !(S.tok.code == 62 && after > last)) after--;
            *index = after;
        }
    } else if (r == 1) {
        // No type: nothing of the range is taken.
    }
    S.tok = tok;
    S.pushback = pushback;
    S.replay = replay;
    S.replaynext = next;
    S.replaylast = rlast;
    S.tname = tname;
    return r;
}

// ---------------- levels ----------------

int cc_subexpression(int first, int last, CCTYPE* t) { return cc_expr_from_level(13, first, last, t); }

int cc_expr_from_level(int level, int first, int last, CCTYPE* t) {
    for (int l = level; l < 28; l++) {
        int r = cc_expr_level(l, first, last, t);
        if (r != 94) return r;
    }
    int r = cc_expr_level(28, first, last, t);
    if (r != 94) return r;
    return cc_expr_level(99, first, last, t);
}

int cc_assign_target(int first, int last, CCTYPE* t) {
    int r = cc_lvalue_operand(first, last, t);
    if (!r) cc_type_decay(t);
    return r;
}

namespace {

// The operand is a function's name (its descriptor is the return type, the extra word the
// function): not a function-pointer variable, whose function type is anonymous, nor a call.
bool names_function(const CCTYPE* t) {
    if (!t->extra || (t->flags & (CCT_BITFIELD | CCT_LVALUE))) return false;
    const auto* s = reinterpret_cast<const CCSYM*>(uintptr_t(t->extra));
    return s->namelen && s->storage != CCS_STATICVAR && s->storage != CCS_VARIABLE && s->storage != CCS_EXTERN &&
           s->storage != CCS_EXTERNSRC;
}

}  // namespace

int cc_address_operand(int first, int last, CCTYPE* t) {
    int r = cc_lvalue_operand(first, last, t);
    if (r == 21 && names_function(t)) r = 0;
    if (!r) cc_type_decay(t);
    return r;
}

namespace {

// A cast at a '(' of the walk: 0 with end at its ')', 1 not a cast, or a message code.
int try_cast(int at, int last, int* end) {
    CCTYPE ct;
    int j = at + 1;
    if (j > last) return 1;
    int r = cc_try_type_name(&ct, &j, last);
    if (r == 1) return 1;
    if (r) return r;
    if (j > last || code_at(j) != 2) return 32;
    *end = j;
    return 0;
}

// The operator of a binary level: 0 with its index, 94 none, or a message code.
int find_operator(int level, int first, int last, int* found) {
    int paren = 0, bracket = 0, quest = 0, prev = -1, cand = -1;
    bool take_first = level == 15 || level == 17;
    for (int i = first; i <= last; i++) {
        int c = code_at(i);
        if (c == 1 && !paren && !bracket && (i == first || code_at(i - 1) != 14)) {
            int end = 0;
            int r = try_cast(i, last, &end);
            if (r == 0) {
                i = end;
                prev = 65;
                continue;
            }
            if (r != 1) return r;
        }
        switch (c) {
        case 1: paren++; break;
        case 2: paren--; break;
        case 3: bracket++; break;
        case 4: bracket--; break;
        case 33: quest++; break;
        case 34: if (quest > 0) quest--; break;
        default: break;
        }
        if (!paren && !bracket && i != first && i != last && cc_precedence(c) == level && ends_operand(prev) &&
            (c != 34 || quest < 1)) {
            cand = i;
            if (take_first) break;
        }
        prev = c;
    }
    if (cand < 0) return 94;
    *found = cand;
    return 0;
}

uint8_t store_op(uint32_t size) {
    return size == 1 ? OP_STORE1 : size == 2 ? OP_STORE2 : size == 8 ? OP_STORE8 : OP_STORE4;
}

int binary(int level, int first, int last, int at, CCTYPE* t) {
    const bool sym = symlist();
    int op = code_at(at);
    const bool assign = op >= 35 && op <= 45;
    CCTYPE L{}, R{};
    int r;
    if (assign) {
        if ((r = cc_assign_target(first, at - 1, &L))) return r;
        if (!sym) {
            bool dbl = (L.flags & CCT_FLOAT) && L.kind == CCT_BLOCK && L.ptr == 1;
            if (dbl && op != 35 && op != 36 && op != 37 && op != 38 && op != 39) return 95;
            if (L.kind == CCT_BLOCK && !(L.flags & CCT_FLOAT) && L.ptr == 1 && op != 35) return 49;
            if (is_handle_kind(&L) && op != 35 && !(op == 36 && is_yxstr_lvalue(&L))) {
                trace_text_assign();
                return 3;
            }
            if (dbl && (L.flags & CCT_FLOATLOCAL)) {
                cc_emit_byte(OP_LOAD8);
                L.flags &= uint16_t(~CCT_FLOATLOCAL);
            }
        }
    } else {
        if ((r = cc_expr_from_level(level, first, at - 1, &L))) return r;
        cc_type_decay(&L);
        if (!sym && is_struct_value(&L)) return 49;
    }

    size_t hole = 0;
    switch (op) {
    case 46: cc_emit_byte(OP_POP); break;
    case 31: case 32:
        if (cc_type_is_float(&L)) cc_emit_byte(OP_FTOI);
        cc_emit_byte(op == 32 ? OP_ORJ : OP_ANDJ);
        hole = S.code.size();
        cc_emit_u16(0);
        cc_emit_byte(OP_POP);
        break;
    case 33:
        if (cc_type_is_float(&L)) cc_emit_byte(OP_FTOI);
        cc_emit_byte(OP_POPUSE);
        cc_emit_byte(OP_JZ);
        hole = S.code.size();
        cc_emit_u16(0);
        break;
    case 34:
        if (!sym && cc_type_is_float(&L)) return 96;
        cc_emit_byte(OP_JNZ);
        hole = S.code.size();
        cc_emit_u16(0);
        break;
    default: break;
    }

    const size_t after_left = S.code.size();
    if ((r = cc_expr_from_level(op == 33 ? 16 : level, at + 1, last, &R))) return r;
    cc_type_decay(&R);
    if (!sym && !assign && op != 46 && op < 31 && L.kind == CCT_SIGNED && cc_type_level(&L) == 0 && cc_type_is_float(&R)) {
        // 214 reads the slot below the top as unsigned: a negative left value is made a
        // double by 213 before the right operand instead.
        S.code.resize(after_left);
        cc_emit_byte(OP_ITOF);
        cc_type_double(&L);
        if ((r = cc_expr_from_level(level, at + 1, last, &R))) return r;
        cc_type_decay(&R);
    }
    if (sym) {
        if (hole) cc_patch_u16(hole, uint16_t(S.code.size() - hole));
        *t = assign ? L : R;
        return 0;
    }

    bool copy = false;
    const bool dbltarget = assign && (L.flags & CCT_FLOAT) && L.kind == CCT_BLOCK && L.ptr == 1;
    if (op == 35) {
        CCTYPE lower = L;
        if (lower.ptr) lower.ptr--;
        if (!cc_type_compatible(&lower, &R)) return 50;
    }
    if (R.kind == CCT_BLOCK && R.ptr == 0 && !R.ndim) {
        if (!(R.flags & CCT_FLOAT)) {
            if (op != 35) return 49;
            // The structure's load goes: its address is the source of the copy.
            if (!cc_ends_with_load()) return 49;
            S.code.pop_back();
            copy = true;
        } else if (assign) {
            if (dbltarget) copy = true;
            else cc_emit_byte(OP_FTOI), cc_type_int(&R);
        }
    }
    if (dbltarget && !cc_type_is_float(&R) && !copy) {
        cc_emit_byte(OP_ITOF);
        cc_type_double(&R);
        copy = true;
    }
    if (dbltarget) copy = true;

    // Pointer rules.
    uint8_t code = uint8_t(op);
    uint32_t divide = 0;
    bool newtext = false;
    if (assign && L.ptr > 1) {
        if (op == 36 || op == 37) {
            uint32_t step = cc_pointer_step(&L);
            if (op == 36 && L.kind == CCT_TEXT && L.ptr == 2) {
                code = OP_ADDTEXT;
            } else if (cc_type_level(&R) > 0) {
                if (op == 36) return 22;
                if (L.kind != R.kind || L.ptr != R.ptr + 1) return 22;
                if (step != 1) divide = step;
            } else if (step != 1) {
                cc_emit_addr(OP_K16, step);
                cc_emit_byte(OP_MUL);
            }
        } else if (op == 35 && is_yxstr_lvalue(&L)) {
            if (!string_like(&R)) return 50;
            code = OP_SETTEXT;
        } else if (op != 35) {
            return 22;
        }
    }
    if (assign && (L.flags & CCT_BITFIELD) && op != 35) return 88;
    if (!assign && op != 34 && L.ptr > 0) {
        if (op == 18 && string_like(&L) && string_like(&R)) {
            newtext = true;
        } else if (op == 18 || op == 19) {
            uint32_t step = cc_element_size(&L);
            if (cc_type_level(&R) > 0) {
                if (op == 18) return 22;
                if (L.kind != R.kind || L.ptr != R.ptr) return 22;
                if (step != 1) divide = step;
            } else if (step != 1) {
                cc_emit_addr(OP_K16, step);
                cc_emit_byte(OP_MUL);
            }
        } else if (!((op >= 22 && op <= 27) || op == 46 || op == 33)) {
            return 22;
        }
    }

    // Operator code.
    switch (op) {
    case 22: case 23: case 24: case 25: {
        int f = cc_float_compare(&L, &R, op);
        if (f == 1) {
            if (!cc_type_compatible(&L, &R)) return 50;
            bool uns = L.ptr || R.ptr || L.kind == CCT_UNSIGNED || R.kind == CCT_UNSIGNED;
            cc_emit_byte(uint8_t(uns ? op + 30 : op));
        } else if (f) {
            return f;
        }
        cc_type_int(t);
        return 0;
    }
    case 26: case 27: {
        int f = cc_float_compare(&L, &R, op);
        if (f == 1) {
            if (!cc_type_compatible(&L, &R)) return 50;
            if (is_yxstr(&L) || is_yxstr(&R)) {
                if (!string_like(&L) || !string_like(&R)) return 50;
                cc_emit_byte(OP_CMPTEXT);
                if (op == 26) cc_emit_byte(OP_NOT);
            } else {
                cc_emit_byte(uint8_t(op));
            }
        } else if (f) {
            return f;
        }
        cc_type_int(t);
        return 0;
    }
    case 31: case 32:
        if (cc_type_is_float(&R)) cc_emit_byte(OP_FTOI);
        cc_emit_byte(op == 32 ? OP_ANDJ : OP_ORJ);
        cc_emit_u16(2);
        cc_patch_u16(hole, uint16_t(S.code.size() - hole));
        cc_type_int(t);
        return 0;
    case 33:
        cc_emit_byte(OP_SETNZ);
        cc_patch_u16(hole, uint16_t(S.code.size() - hole));
        *t = R;
        return 0;
    case 34:
        if (cc_type_is_float(&R)) return 96;
        cc_patch_u16(hole, uint16_t(S.code.size() - hole));
        *t = R;
        return 0;
    case 46: *t = R; return 0;
    default: break;
    }

    if (!assign) {
        if (newtext) {
            cc_emit_byte(OP_NEWADDTEXT);
            *t = cc_type_handle(CCT_TEXT);
            return 0;
        }
        if ((op == 16 || op == 17) && L.kind == CCT_SIGNED && !cc_type_is_float(&L)) cc_emit_byte(OP_SIGNED);
        if (cc_type_is_float(&L) || cc_type_is_float(&R)) {
            if (!cc_type_is_float(&L)) cc_emit_byte(OP_ITOF2);
            if (!cc_type_is_float(&R)) cc_emit_byte(OP_ITOF);
            switch (op) {
            case 15: cc_emit_byte(OP_FMUL); break;
            case 16: cc_emit_byte(OP_FDIV); break;
            case 18: cc_emit_byte(OP_FADD); break;
            case 19: cc_emit_byte(OP_FSUB); break;
            default: return 95;
            }
            *t = double_type();
            return 0;
        }
        cc_emit_byte(code);
        *t = L;
        if (divide) {
            // A byte difference becomes an element count; it may be negative.
            cc_emit_addr(OP_K16, divide);
            cc_emit_byte(OP_SIGNED);
            cc_emit_byte(OP_DIV);
            cc_type_int(t);
        } else if (op == 19 && L.ptr && cc_type_level(&R) > 0) {
            cc_type_int(t);
        }
        if (L.kind == CCT_SIGNED && !L.ptr && R.kind == CCT_UNSIGNED && !R.ptr) t->kind = CCT_UNSIGNED;
        t->flags &= uint16_t(~(CCT_LVALUE | CCT_CONSTVAL | CCT_ZERO));
        return 0;
    }

    // Assignments: the store takes the address.
    if (!L.ptr) {
        cc_internal_error(__LINE__);
        return 3;
    }
    L.ptr--;
    L.flags &= uint16_t(~CCT_LVALUE);
    uint32_t size = object_size(&L);
    if (copy) {
        if (op == 35) {
            cc_emit_addr(OP_K16, (L.flags & CCT_FLOAT) ? 8 : cc_type_size(&L));
            cc_emit_byte(OP_MEMCPY);
        } else {
            cc_emit_byte(OP_FOP);
            cc_emit_u8(uint8_t(op));
        }
    } else if (op == 35 && is_handle_kind(&L) && L.link) {
        cc_emit_byte(L.kind == CCT_TEXT ? OP_TEXTSET : L.kind == CCT_VIEW ? OP_VIEWSET : OP_WNDSET);
        cc_type_int(t);
        return 0;
    } else if (code == OP_SETTEXT || code == OP_ADDTEXT) {
        cc_emit_byte(code);
    } else if (op == 35 && (L.flags & CCT_BITFIELD)) {
        cc_emit_byte(OP_BITSET);
        cc_emit_u8(uint8_t(size));
        cc_emit_u8(uint8_t(L.extra & 0xFF));
        cc_emit_u8(uint8_t((L.extra >> 8) & 0xFF));
    } else if (op == 35) {
        cc_emit_byte(store_op(size));
        sign_fix(&L);
    } else {
        bool sdiv = (op == 39 || op == 40) && L.kind == CCT_SIGNED && !L.ptr;
        if (sdiv) cc_emit_byte(OP_SIGNED);
        cc_emit_byte(uint8_t(op));
        cc_emit_u8(uint8_t(size));
        if (!sdiv && !divide) sign_fix(&L);
    }
    if (divide) {
        cc_emit_addr(OP_K16, divide);
        cc_emit_byte(OP_SIGNED);
        cc_emit_byte(OP_DIVSET);
        cc_emit_u8(uint8_t(size));
    }
    *t = L;
    t->flags &= uint16_t(~(CCT_CONSTVAL | CCT_ZERO));
    return 0;
}

// One candidate of the prefix level: its first token and, for a cast, its ')'.
struct Cand {
    int at = -1, end = -1;
    bool cast = false;
};

// The candidates of a prefix range: the last and the one before it; 94 when none.
int find_prefix(int first, int last, Cand* c, Cand* before) {
    int paren = 0, bracket = 0;
    *c = Cand{};
    *before = Cand{};
    for (int i = first; i <= last; i++) {
        int code = code_at(i);
        if (code == 1 && !paren && !bracket) {
            int end = 0;
            int r = try_cast(i, last, &end);
            if (r == 0) {
                *before = *c;
                *c = Cand{i, end, true};
                i = end;
                continue;
            }
            if (r != 1) return r;
        }
        switch (code) {
        case 1: paren++; break;
        case 2: paren--; break;
        case 3: bracket++; break;
        case 4: bracket--; break;
        default: break;
        }
        if (paren || bracket) continue;
        if ((code >= 7 && code <= 14) || code == 15 || code == 28 || code == 19 || code == 18) {
            *before = *c;
            *c = Cand{i, i, false};
        }
    }
    return c->at < 0 ? 94 : 0;
}

int step_operator(const Cand& c, bool postfix, int first, int last, CCTYPE* t) {
    int op = code_at(c.at);
    int r = cc_assign_target(first, last, t);
    if (r) return r;
    if (symlist()) {
        if (t->ptr) t->ptr--;
        return 0;
    }
    if (is_handle_kind(t)) {
        trace_text_step();
        return 3;
    }
    if (t->flags & CCT_BITFIELD) return 88;
    if ((t->flags & CCT_FLOAT) && t->kind == CCT_BLOCK && t->ptr == 1) return 95;
    uint32_t step = t->ptr == 1 ? 1 : cc_pointer_step(t);
    bool inc = op == 12;
    if (step == 1) {
        cc_emit_byte(uint8_t(postfix ? (inc ? OP_POSTINC : OP_POSTDEC) : (inc ? OP_INC : OP_DEC)));
    } else {
        cc_emit_addr(OP_K16, step);
        cc_emit_byte(uint8_t(postfix ? (inc ? OP_POSTADD : OP_POSTSUB) : (inc ? OP_ADDSET : OP_SUBSET)));
    }
    t->ptr--;
    t->flags &= uint16_t(~CCT_LVALUE);
    cc_emit_u8(uint8_t(object_size(t)));
    sign_fix(t);
    return 0;
}

int apply_cast(const Cand& c, CCTYPE* t) {
    CCTYPE ct;
    int j = c.at + 1;
    if (int r = cc_try_type_name(&ct, &j, c.end)) return r == 1 ? 3 : r;
    if (symlist()) {
        *t = ct;
        return 0;
    }
    if (cc_type_level(t) == 0 && cc_type_level(&ct) == 0) {
        bool from = cc_type_is_float(t), to = (ct.flags & CCT_FLOAT) && ct.kind == CCT_BLOCK;
        if (from && !to) {
            cc_emit_byte(OP_FTOI);
        } else if (!from && to) {
            cc_emit_byte(OP_ITOF);
        } else if (ct.kind == CCT_UNSIGNED) {
            if (ct.size == 1) cc_emit_byte(OP_UBYTE);
            else if (ct.size == 2) cc_emit_byte(OP_UWORD);
            else if (ct.size == 4) cc_emit_byte(OP_UDWORD);
        } else if (ct.kind == CCT_SIGNED) {
            if (ct.size == 1) cc_emit_byte(OP_SBYTE);
            else if (ct.size == 2) cc_emit_byte(OP_SWORD);
            else if (ct.size == 4) cc_emit_byte(OP_SDWORD);
        }
    }
    *t = ct;
    return 0;
}

int apply_sizeof(CCTYPE* t, size_t mark, bool thispass) {
    if (thispass) S.code.resize(mark);
    else cc_emit_byte(OP_POP);
    CCTYPE u = *t;
    if (is_int_kind(&u)) u.size = u.width ? u.width : u.size;
    uint32_t n;
    if ((u.flags & CCT_MEMBER) && (u.size == 1 || u.size == 2) && u.ptr == 1 && !u.ndim) n = uint32_t(u.dims[0]);
    else n = cc_type_size(&u);
    cc_emit_addr(OP_K16, n);
    cc_type_int(t);
    S.lastclass = OP_K32;
    S.lastconst = n;
    return 0;
}

int prefix_level(int first, int last, CCTYPE* t) {
    Cand c, before;
    int r = find_prefix(first, last, &c, &before);
    if (r) return r;
    const bool sym = symlist();
    bool compiled = false;
    for (;;) {
        int op = code_at(c.at);
        bool postfix = !c.cast && (op == 12 || op == 13) && c.at == last && compiled == false &&
                       c.at > first && ends_operand(code_at(c.at - 1));
        size_t mark = S.code.size();
        bool thispass = false;
        int cut;  // the range left for the operators further to the left
        if (!c.cast && (op == 12 || op == 13)) {
            if (compiled) return 21;  // a step needs an lvalue, not a value
            if (postfix) {
                int from = before.at >= 0 ? before.end + 1 : first;
                if ((r = step_operator(c, true, from, c.at - 1, t))) return r;
                cut = from - 1;
            } else {
                if ((r = step_operator(c, false, c.end + 1, last, t))) return r;
                cut = c.at - 1;
            }
            compiled = true;
        } else {
            if (op == 28 && !c.cast) {
                if (compiled) return 21;
                if ((r = cc_address_operand(c.end + 1, last, t))) return r;
                if (!sym && (t->flags & CCT_BITFIELD)) return 88;
                if (!sym && t->kind == CCT_TEXT && cc_type_level(t) == 1) {
                    cc_emit_byte(OP_POP);
                    cc_emit_byte(OP_NEWTEXT);
                    cc_emit_byte(OP_NEWOBJ);
                    *t = cc_type_handle(CCT_TEXT);
                }
                t->flags &= uint16_t(~CCT_LVALUE);
                compiled = true;
            } else if (!compiled) {
                thispass = true;
                if (c.cast && c.end == last) {
                    cc_emit_const(0);
                    cc_type_int(t);
                } else if ((r = cc_expr_from_level(28, c.end + 1, last, t))) {
                    return r;
                }
                compiled = true;
            }
            if (!(op == 14 && !c.cast)) cc_type_decay(t);
            if (c.cast) {
                if ((r = apply_cast(c, t))) return r;
            } else if (!sym) {
                switch (op) {
                case 14: apply_sizeof(t, mark, thispass); break;
                case 19:
                    cc_emit_byte(cc_type_is_float(t) ? OP_FNEG : OP_NEG);
                    t->flags &= uint16_t(~(CCT_CONSTVAL | CCT_ZERO));
                    break;
                case 18: break;
                case 10:
                    if (cc_type_is_float(t)) cc_emit_byte(OP_FTOI);
                    cc_emit_byte(OP_NOT);
                    cc_type_int(t);
                    break;
                case 11:
                    if (cc_type_is_float(t)) return 95;
                    cc_emit_byte(OP_COMPL);
                    t->flags &= uint16_t(~(CCT_CONSTVAL | CCT_ZERO));
                    break;
                case 15:
                    if (names_function(t)) break;
                    if (t->ptr > 0 && !(t->kind == CCT_FUNC)) {
                        t->flags |= CCT_LVALUE;
                        if ((r = cc_load(t))) return r;
                        cc_promote(t);
                    } else if (!(t->extra && t->kind == CCT_FUNC)) {
                        return 21;
                    }
                    break;
                case 28: break;
                default:
                    cc_internal_error(__LINE__);
                    return 3;
                }
            } else if (op == 14) {
                cc_type_int(t);
            }
            cut = c.at - 1;
        }
        if (c.at == first || cut < first) return 0;
        last = cut;
        if ((r = find_prefix(first, last, &c, &before))) return r == 94 ? 3 : r;
    }
}

}  // namespace

int cc_expr_level(int level, int first, int last, CCTYPE* t) {
    if (last < first) return 3;
    Depth depth;
    if (!depth.ok) return 39;
    if (level < 28) {
        int at = 0;
        int r = find_operator(level, first, last, &at);
        if (r) return r;
        return binary(level, first, last, at, t);
    }
    if (level == 28) return prefix_level(first, last, t);
    int r = cc_member_access(first, last, t, 0);
    if (r) return r;
    if (t->flags & CCT_LVALUE) {
        if (t->ptr > 0) {
            if ((r = cc_load(t))) return r;
            cc_promote(t);
        } else if (!symlist()) {
            return 21;
        }
    }
    return 0;
}
