// Operands of expressions with their postfix operators: names, constants, literals,
// parenthesised expressions, calls, subscripts, structure members, the legacy members of
// a text handle and the properties of text, view and window handles.
#include <cstring>

#include "base/id.h"
#include "text/textid.h"
#include "macro/cccall.h"
#include "macro/ccdecl.h"
#include "macro/ccerror.h"
#include "macro/ccexpr.h"
#include "macro/ccstruct.h"
#include "macro/pcode.h"
#include "ui/window.h"

namespace {

CCSTATE& S = cc_state;

bool symlist() { return S.flags & CCF_SYMLIST; }

CCTOKEN& tok(int i) { return S.tokbuf[i]; }
int code_at(int i) { return S.tokbuf[i].code; }

bool name_is(const CCTOKEN& t, const char* w) {
    size_t n = strlen(w);
    return t.namelen == n && !memcmp(t.name, w, n);
}

std::string name_of(const CCTOKEN& t) { return std::string(t.name, t.namelen); }

bool is_handle(const CCTYPE* t) { return t->kind == CCT_TEXT || t->kind == CCT_VIEW || t->kind == CCT_WND; }

// The ')' or ']' that closes the bracket at open, within last: its index, -37 for a stray
// closing bracket of the other kind at depth 0, or -3 when none.
int matching(int open, int last) {
    int want = code_at(open) == 1 ? 2 : 4;
    int paren = 0, bracket = 0;
    for (int i = open; i <= last; i++) {
        switch (code_at(i)) {
        case 1: paren++; break;
        case 2:
            if (--paren < 0) return -37;
            if (want == 2 && !paren && !bracket) return i;
            break;
        case 3: bracket++; break;
        case 4:
            if (--bracket < 0) return -37;
            if (want == 4 && !paren && !bracket) return i;
            break;
        default: break;
        }
    }
    return -3;
}

// The end of the first argument of a call at '(' (the token before the first top-level
// comma or the closing parenthesis).
int first_argument_end(int open, int last) {
    int paren = 0, bracket = 0;
    for (int i = open + 1; i <= last; i++) {
        int c = code_at(i);
        if (c == 1) paren++;
        else if (c == 3) bracket++;
        else if (c == 4) bracket--;
        else if (c == 2) {
            if (!paren) return i - 1;
            paren--;
        } else if (c == 46 && !paren && !bracket) {
            return i - 1;
        }
    }
    return last;
}

void set_constant(CCTYPE* t, int64_t v, bool whole) {
    cc_emit_const(v);
    S.lastconst = v;
    S.lastclass = OP_K32;
    S.lastsym = nullptr;
    cc_type_int(t);
    if (whole) {
        t->flags |= CCT_CONSTVAL;
        if (v == 0) t->flags |= CCT_ZERO;
    }
}

// A class-8 API function called with a first argument that is no text: its handle-method
// form "yx" + name when the header has one.
CCSYM* api_method_form(CCSYM* s, int at, int last) {
    if (at + 1 > last || code_at(at + 1) != 1) return s;
    int end = first_argument_end(at + 1, last);
    bool text = false;
    if (end >= at + 2) {
        size_t mark = S.code.size();
        uint8_t lastop = S.lastop, lastclass = S.lastclass;
        CCSYM* lastsym = S.lastsym;
        int64_t lastconst = S.lastconst;
        CCTYPE probe{};
        int r = cc_member_access(at + 2, end, &probe, 0);
        S.code.resize(mark);
        S.lastop = lastop;
        S.lastclass = lastclass;
        S.lastsym = lastsym;
        S.lastconst = lastconst;
        int level = cc_type_level(&probe) - ((probe.flags & CCT_LVALUE) ? 1 : 0);
        text = !r && probe.kind == CCT_TEXT && level == 1;
    }
    if (text) return s;
    CCTOKEN& t = tok(at);
    if (CCSYM* m = cc_api_method_find(S.globals, t.name, t.namelen)) {
        t.flags |= 1;
        return m;
    }
    return s;
}

// The first token of an operand: 0 with the descriptor, or a message code. *constant: the
// operand is a constant (no reference rule).
int first_operand(int at, int last, CCTYPE* t, int* next) {
    CCTOKEN& k = tok(at);
    *next = at + 1;
    switch (k.code) {
    case 59: {
        if (CCLOCAL* l = cc_local_find(k.name, k.namelen)) {
            *t = l->type;
            cc_emit_addr(l->addrop, l->offset);
            S.lastclass = l->addrop;
            S.lastsym = nullptr;
            if (t->flags & CCT_INDIRECT) {
                // The slot holds the object's address.
                t->flags &= uint16_t(~CCT_INDIRECT);
                t->ptr = uint8_t(t->ptr + 2);
                if (int r = cc_load(t)) return r;
                t->ptr--;
            }
            cc_type_ref(t);
            return 0;
        }
        auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, k.name, k.namelen));
        bool whole = at == last;
        if (s && s->storage == CCS_API && !symlist()) s = api_method_form(s, at, last);
        if (!s) {
            bool idname = k.namelen >= 4 && !memcmp(k.name, "ID_", 3);
            if (name_is(k, "NULL")) {
                set_constant(t, 0, whole);
                return 0;
            }
            if (idname) {
                std::string n = name_of(k);
                uint32_t v = id_oftext(n.c_str());
                if (!v) {
                    win_trace("ID\x92l\x82\xCC\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7: %s\n", n.c_str());  // ID値の指定が間違っています: %s
                    cc_set_errname(k.name, k.namelen);
                    return 58;
                }
                set_constant(t, int64_t(int32_t(v)), whole);
                return 0;
            }
            s = cc_api_method_find(S.globals, k.name, k.namelen);
            if (s) {
                k.flags |= 1;
            } else if (symlist()) {
                set_constant(t, 0, false);
                return 0;
            } else {
                cc_set_errname(k.name, k.namelen);
                return 58;
            }
        }
        if (s->flags & CCS_TYPEDEF) return 15;
        if (s->flags & CCS_ENUMCONST) {
            set_constant(t, s->value, whole);
            return 0;
        }
        if (s->flags & CCS_DECLONLY) {
            cc_emit_byte(s->storage <= CCS_VARIABLE ? OP_REFERLOCAL : OP_REFER);
            cc_emit_u64(uint64_t(uintptr_t(s)));
            S.lastclass = S.lastop;
        } else {
            cc_emit_addr(s->addrop, s->address);
            S.lastclass = s->addrop;
        }
        S.lastsym = s;
        *t = s->type;
        uint8_t cls = s->storage;
        if (cls != CCS_STATICVAR && cls != CCS_VARIABLE && cls != CCS_EXTERN && cls != CCS_EXTERNSRC)
            t->extra = uint64_t(uintptr_t(s));
        cc_type_ref(t);
        return 0;
    }
    case 56: case 57:
        set_constant(t, k.value, at == last);
        if (k.code == 57) t->kind = CCT_UNSIGNED;
        return 0;
    case 76:
        cc_emit_addr(OP_DATA16, k.pool);
        cc_type_double(t);
        S.lastclass = OP_DATA16;
        S.lastsym = nullptr;
        return 0;
    case 58: case 75: {
        cc_emit_addr(OP_DATA16, k.pool);
        *t = CCTYPE{};
        t->kind = CCT_SIGNED;
        t->ptr = 1;
        t->flags = CCT_MEMBER;
        bool wide = k.code == 75;
        t->width = t->size = wide ? 2 : 1;
        size_t len = 0;
        if (k.pool < S.data.size()) {
            const char* p = S.data.data() + k.pool;
            size_t room = S.data.size() - k.pool;
            if (wide) {
                while (len + 1 < room && (p[len] || p[len + 1])) len += 2;
                len += 2;
            } else {
                len = strnlen(p, room) + 1;
            }
        }
        t->dims[0] = int32_t(len);
        S.lastclass = OP_DATA16;
        S.lastsym = nullptr;
        return 0;
    }
    case 1: {
        int close = matching(at, last);
        if (close < 0) return -close;
        if (int r = cc_subexpression(at + 1, close - 1, t)) return r;
        *next = close + 1;
        return 0;
    }
    default: return 3;
    }
}

struct Legacy {
    const char* name;
    bool view;
    uint32_t code, id;
};
const Legacy LEGACY[] = {
    {"szfilename", false, 4333, 2249708765u}, {"wszfilename", false, 4333, 2625351503u},
    {"fClip", true, 12188, 155860},           {"fEdit", false, 12188, 2239214924u},
    {"fEditable", true, 12188, 8447765},      {"nEdit", false, 12188, 2262729548u},
    {"fClipMouse", true, 12188, 201995047},   {"fReadMode", true, 12188, 846328},
    {"ly", true, 12188, 457},                 {"lx", true, 12188, 456},
    {"cxChar", true, 12188, 221859702},       {"nline", true, 12188, 572045},
    {"configWidth", true, 12188, 39056984},   {"tabsize", true, 12188, 25958},
    {"lfEditProp", false, 0, 0},              {"fLineD", true, 12188, 20593624},
    {"fWordlap", true, 12188, 525407},        {"npara", true, 12188, 748441},
    {"fOverWrite", true, 12188, 568603820},   {"fClipSearch", true, 12188, 201998564},
};

// Type code and 32-bit identifier, both widened with their sign.
void push_id(uint32_t v) { cc_emit_const(int64_t(int32_t(v))); }

int legacy_member(const CCTOKEN& m, CCTYPE* t) {
    const Legacy* e = nullptr;
    for (const Legacy& l : LEGACY)
        if (name_is(m, l.name)) e = &l;
    if (!e) {
        cc_set_errname(m.name, m.namelen);
        return 27;
    }
    if (!e->code) {
        cc_emit_byte(OP_POP);
        cc_emit_const(1);
    } else if (e->view) {
        push_id(22);
        push_id(22);
        cc_emit_byte(OP_TEXTGET);
        push_id(e->code);
        push_id(e->id);
        cc_emit_byte(OP_VIEWGET);
        if (name_is(m, "fOverWrite")) cc_emit_byte(OP_NOT);
    } else {
        push_id(e->code);
        push_id(e->id);
        cc_emit_byte(OP_TEXTGET);
    }
    *t = e->code == 4333 ? cc_type_charptr() : cc_type_fresh();
    return 0;
}

// The type code and identifier of a property name.
void property_of(const CCTOKEN& m, uint32_t* code, uint32_t* id) {
    std::string n = name_of(m);
    auto rest = [&](size_t skip) { return n.size() > skip ? id_oftext(n.c_str() + skip) : 0u; };
    if (n.compare(0, 3, "clm") == 0) {
        *code = 4333;
        *id = n.size() > 3 ? rest(3) : 4333;
    } else if (n.compare(0, 4, "text") == 0) {
        *code = 940484;
        *id = n.size() > 4 ? rest(4) : 940484;
    } else if (n.size() >= 2 && n.compare(0, 2, "sz") == 0) {
        *code = 25362;
        *id = rest(2);
    } else {
        *code = 12188;
        *id = id_oftext(n.c_str());
    }
    if (*id == 22) *code = 22;
    if (*id == 23 || *id == 829) *code = 23;
}

}  // namespace

int cc_member_access(int first, int last, CCTYPE* t, int target) {
    S.lastop = 0;
    if (first > last) return 3;
    const bool sym = symlist();
    int i = first;
    *t = CCTYPE{};
    int r = first_operand(first, last, t, &i);
    if (r) return r;
    bool lv = t->flags & CCT_LVALUE;
    while (i <= last) {
        int c = code_at(i);
        if (c == 1) {
            auto* fn = (t->flags & CCT_BITFIELD) ? nullptr : reinterpret_cast<CCSYM*>(uintptr_t(t->extra));
            bool handle = is_handle(t) && !t->extra;
            if (handle && lv) {
                if ((r = cc_load(t))) return r;
                lv = false;
            }
            if (!fn && !handle && !sym) return 3;
            int close = matching(i, last);
            if (close < 0) return -close;
            int mode = 0;
            if (handle) mode |= CC_CALL_HANDLE;
            if (i > first && code_at(i - 1) == 59 && (tok(i - 1).flags & 1)) mode |= CC_CALL_API;
            if (fn && !handle && t->kind == CCT_FUNC && (t->flags & CCT_LVALUE)) {
                // A function pointer variable: its value is the callee's address.
                if ((r = cc_load(t))) return r;
            }
            int lvflag = lv;
            if ((r = cc_call(handle ? nullptr : fn, i + 1, close - 1, t, &lvflag, mode))) return r;
            lv = false;
            t->flags &= uint16_t(~CCT_LVALUE);
            i = close + 1;
            continue;
        }
        if (c == 3) {
            int close = matching(i, last);
            if (close == -37) return 37;
            if (close < 0) return -close;  // an unclosed "[" is an error, not the operand's end
            const bool nodim = !t->ndim;
            const bool textvar = nodim && lv && cc_type_level(t) == 2 && t->kind == CCT_TEXT;
            const bool scalar = nodim && ((lv && t->ptr <= 1) || (!lv && t->ptr == 0));
            if (textvar) {
                t->flags &= uint16_t(~CCT_LVALUE);
                lv = false;
            } else if (lv && nodim && !scalar) {
                if ((r = cc_load(t))) return r;
                lv = false;
            }
            if (!sym && scalar) return 19;
            // 206 takes the variable that holds the text, not the text itself.
            if (!sym && !textvar && nodim && t->kind == CCT_TEXT && t->ptr == 1) return 19;
            CCTYPE it{};
            if ((r = cc_expr_compile(i + 1, close - 1, &it))) return r;
            if (!sym) {
                if (t->ndim) {
                    cc_drop_dim(t);
                    CCTYPE el = *t;
                    uint32_t n = cc_type_size(&el);
                    if (n != 1) {
                        cc_emit_addr(OP_K16, n);
                        cc_emit_byte(OP_MUL);
                    }
                    cc_emit_byte(OP_ADD);
                    if (!t->ndim) {
                        cc_type_ref(t);
                        lv = true;
                    }
                } else if (textvar) {
                    cc_emit_byte(OP_TEXTINDEX);
                    *t = cc_type_charptr();
                    t->kind = CCT_UNSIGNED;
                    t->flags |= CCT_LVALUE;
                    lv = true;
                } else {
                    uint32_t n = cc_element_size(t);
                    if (n != 1) {
                        cc_emit_addr(OP_K16, n);
                        cc_emit_byte(OP_MUL);
                    }
                    cc_emit_byte(OP_ADD);
                    t->flags |= CCT_LVALUE;
                    lv = true;
                }
            }
            i = close + 1;
            continue;
        }
        if (c == 5 && is_handle(t)) {
            if (i + 1 > last || code_at(i + 1) != 59) return 27;
            const CCTOKEN& m = tok(i + 1);
            uint32_t pcode = 0, id = 0;
            property_of(m, &pcode, &id);
            if (!id) {
                cc_set_errname(m.name, m.namelen);
                return 27;
            }
            if (lv) {
                if ((r = cc_load(t))) return r;
                lv = false;
            }
            i += 2;
            bool more = i <= last && code_at(i) == 5;
            if (!target && i <= last && code_at(i) == 1) {
                push_id(id);
                t->extra = 0;
                t->link = nullptr;
                if (id == 18347) t->flags |= CCT_TEXTPROP;
                continue;
            }
            push_id(pcode);
            push_id(id);
            if (!target || more || i <= last) {
                cc_emit_byte(t->kind == CCT_TEXT ? OP_TEXTGET : t->kind == CCT_VIEW ? OP_VIEWGET : OP_WNDGET);
                *t = cc_type_of_property(pcode);
            } else {
                t->link = reinterpret_cast<void*>(uintptr_t(pcode));
                t->flags |= CCT_LVALUE;
                lv = true;
            }
            continue;
        }
        if (c == 5 || c == 6) {
            if (c == 5 && !sym) {
                if (!t->ndim && t->ptr == 0 && t->kind == CCT_BLOCK && cc_ends_with_load()) {
                    S.code.pop_back();
                    t->ptr = 1;
                    lv = true;
                }
                if (t->ptr != 1 || t->ndim || !lv) return 79;
            } else if (c == 6) {
                if (t->ptr == 0 && !t->ndim && !sym) return 21;
                if (lv) {
                    if ((r = cc_load(t))) return r;
                    lv = false;
                }
                cc_type_decay(t);
                if (t->ptr != 1 && !sym) return 80;
            }
            if (i + 1 > last || code_at(i + 1) != 59) return 27;
            const CCTOKEN& m = tok(i + 1);
            i += 2;
            if (sym) {
                cc_type_int(t);
                lv = false;
                continue;
            }
            if (t->kind == CCT_TEXT && c == 6) {
                if ((r = legacy_member(m, t))) return r;
                lv = false;
                continue;
            }
            if (t->kind != CCT_BLOCK || (t->flags & CCT_FLOAT) || !t->link) return 25;
            CCMEMBER* mem = cc_struct_find_member(static_cast<CCSTRUCT*>(t->link), m.name, m.namelen);
            if (!mem) {
                cc_set_errname(m.name, m.namelen);
                return 27;
            }
            cc_emit_const(mem->offset);
            cc_emit_byte(OP_ADD);
            *t = mem->type;
            t->flags &= uint16_t(~CCT_LVALUE);
            lv = false;
            if (!t->ndim) {
                cc_type_ref(t);
                lv = true;
            }
            continue;
        }
        return 3;
    }
    if (lv) t->flags |= CCT_LVALUE;
    else t->flags &= uint16_t(~CCT_LVALUE);
    return 0;
}

int cc_lvalue_operand(int first, int last, CCTYPE* t) {
    if (symlist()) {
        S.lastop = 0;
        cc_type_int(t);
        t->ptr = 1;
        t->flags |= CCT_LVALUE;
        return 0;
    }
    if (first > last) return 3;
    if (code_at(first) == 15) {
        int r = cc_subexpression(first + 1, last, t);
        if (r) return r;
        cc_type_decay(t);
        if (!t->ptr) return 21;
        t->flags |= CCT_LVALUE;
        return 0;
    }
    if (code_at(first) == 1 && code_at(last) == 2 && matching(first, last) == last)
        return cc_lvalue_operand(first + 1, last - 1, t);
    int r = cc_member_access(first, last, t, 1);
    if (r) return r;
    return (t->flags & CCT_LVALUE) ? 0 : 21;
}
