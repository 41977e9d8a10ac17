// The statement compiler: function bodies, blocks and their levels, control statements with
// their jumps, labels and gotos, and the registration lines of a function.
//
// Jumps are relative to their own 16-bit offset. A loop keeps no list of its breaks: each
// loop or switch has one break point and one continue point in its own code.
#include "macro/ccstmt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "macro/ccdecl.h"
#include "macro/ccerror.h"
#include "macro/ccexpr.h"
#include "macro/ccfunc.h"
#include "macro/ccpre.h"
#include "macro/cctype.h"
#include "macro/compile.h"
#include "macro/pcode.h"
#include "text/text.h"
#include "text/textadd.h"

CCSTMT cc_stmt;

namespace {

CCSTATE& S = cc_state;
CCSTMT& T = cc_stmt;

bool symlist() { return S.flags & CCF_SYMLIST; }

size_t here() { return S.code.size(); }

// The jump's offset position, its target still open.
size_t emit_jump(uint8_t op) {
    cc_emit_byte(op);
    size_t at = here();
    cc_emit_u16(0);
    return at;
}
// A jump farther than its 16 bits reach makes the statement fail with 40 (the code area).
void patch_to(size_t at, size_t target) {
    int64_t off = int64_t(target) - int64_t(at);
    if (off < INT16_MIN || off > INT16_MAX) T.far = 1;
    cc_patch_u16(at, uint16_t(off));
}
void patch_here(size_t at) { patch_to(at, here()); }
void emit_jump_to(uint8_t op, size_t target) { patch_to(emit_jump(op), target); }

int loop_open(uint8_t kind, size_t brk, size_t cont) {
    if (T.nloops >= CC_MAXLOOP) return 7;
    T.loops[T.nloops++] = CCLOOP{uint32_t(brk), uint32_t(cont), kind};
    return 0;
}
void loop_close() {
    if (T.nloops > 0) T.nloops--;
}

// The three forms of an expression inside a statement.
int expr_statement() {
    CCTYPE t;
    int r = cc_expr(&t, 0);
    cc_expr_discard();
    return r;
}
// cut32: the value as the 32 bits the case entries hold, so that case -1 meets an int -1.
int condition(bool cut32 = false) {
    CCTYPE t;
    int r = cc_expr(&t, 0);
    if (!r && cc_type_is_float(&t)) cc_emit_byte(OP_FTOI);
    if (cut32) cc_emit_byte(OP_UDWORD);
    cc_emit_byte(OP_POPUSE);
    return r;
}

int expect(int code, int err) { return cc_next_token() == code ? 0 : err; }

// The identifier just read is followed by ':' with no blank between.
bool colon_follows() {
    if (S.pushback || S.replay) return false;
    return S.rp && S.rp < S.ep && *S.rp == ':' && !(S.rp + 1 < S.ep && S.rp[1] == ':');
}

bool is_keyword(const CCTOKEN& t) {
    static const char* const WORDS[] = {"break", "continue", "return", "do", "while", "for", "walk", "delete",
                                        "if", "switch", "case", "default", "goto", "asm"};
    if (t.code != 59) return false;
    for (const char* w : WORDS)
        if (t.namelen == strlen(w) && !memcmp(t.name, w, t.namelen)) return true;
    return false;
}

std::string tok_name() { return std::string(S.tok.name, S.tok.namelen); }

// ---------------- statements ----------------

int statement();
void drop_locals();

int st_if() {
    if (cc_next_token() != 1) return 32;
    if (int r = condition()) return r;
    size_t jz = emit_jump(OP_JZ);
    if (cc_next_token() != 2) return 32;
    if (int r = cc_substatement()) return r;
    if (cc_next_token() == 59 && cc_token_is("else")) {
        size_t jmp = emit_jump(OP_JMP);
        patch_here(jz);
        if (int r = cc_substatement()) return r;
        patch_here(jmp);
    } else {
        cc_unget();
        patch_here(jz);
    }
    return 0;
}

int st_while() {
    size_t top = here();
    if (cc_next_token() != 1) return 32;
    if (int r = loop_open(0, 0, top)) return r;
    if (int r = condition()) return r;
    T.loops[T.nloops - 1].brk = uint32_t(here());
    size_t jz = emit_jump(OP_JZ);
    if (cc_next_token() != 2) return 32;
    if (int r = cc_substatement()) return r;
    emit_jump_to(OP_JMP, top);
    patch_here(jz);
    loop_close();
    return 0;
}

void filler() {
    cc_emit_byte(0);
    cc_emit_u16(0);
}

int st_do() {
    size_t start = here();
    emit_jump_to(OP_JMP, start + 9);
    size_t brk = here();
    filler();
    size_t cont = here();
    filler();
    if (int r = loop_open(0, brk, cont)) return r;
    size_t body = here();
    if (int r = cc_substatement()) return r;
    if (cc_next_token() != 59 || !cc_token_is("while")) return 36;
    if (cc_next_token() != 1) return 32;
    cc_patch_op(cont, OP_JMP);
    patch_here(cont + 1);
    if (int r = condition()) return r;
    if (cc_next_token() != 2) return 32;
    if (cc_next_token() != 63) return 31;
    emit_jump_to(OP_JNZ, body);
    cc_patch_op(brk, OP_JMP);
    patch_here(brk + 1);
    loop_close();
    return 0;
}

// A declaration at the current (pushed back) token: 1 when there is none.
int offer_declaration() {
    return cc_declaration(nullptr, 0);
}

int st_for() {
    if (cc_next_token() != 1) return 32;
    if (int r = loop_open(0, 0, 0)) return r;
    int code = cc_next_token();
    if (code != 63) {
        cc_unget();
        int r = code == 59 ? offer_declaration() : 1;
        if (r == 1) {
            if ((r = expr_statement())) return r;
            if (cc_next_token() != 63) return 31;
        } else if (r) {
            return r;
        }
    }
    size_t cond = here();
    if (cc_next_token() == 63) {
        cc_emit_byte(OP_SETNZ);
    } else {
        cc_unget();
        if (int r = condition()) return r;
        if (cc_next_token() != 63) return 31;
    }
    size_t brk = here();
    emit_jump(OP_JZ);
    size_t inc = here();
    if (cc_next_token() != 2) {
        cc_unget();
        if (int r = expr_statement()) return r;
        if (cc_next_token() != 2) return 32;
    }
    size_t cont = cond;
    if (here() > inc) {
        std::string moved = S.code.substr(inc);
        S.code.resize(inc);
        std::string test = S.code.substr(cond);
        S.code.resize(cond);
        size_t jmp = emit_jump(OP_JMP);
        cont = here();
        S.code += moved;
        patch_here(jmp);
        S.code += test;
        brk = here() - 3;
    }
    CCLOOP& l = T.loops[T.nloops - 1];
    l.brk = uint32_t(brk);
    l.cont = uint32_t(cont);
    if (int r = cc_substatement()) return r;
    emit_jump_to(OP_JMP, cont);
    patch_here(brk + 1);
    loop_close();
    return 0;
}

uint8_t walk_flag(uint32_t id, uint8_t flags, bool* ok) {
    *ok = true;
    switch (id) {
    case 112921: return flags | 0x02;
    case 150390: return flags | 0x08;
    case 155860: case 1157821904: return flags | 0x20;
    case 660548: return flags | 0x10;
    case 1038299: return flags | 0x40;
    case 1293503308u: return flags | 0x80;
    case 198988: return flags & ~0x80;
    default: *ok = false; return flags;
    }
}

int st_walk() {
    if (cc_next_token() != 1) return 32;
    if (int r = loop_open(0, 0, 0)) return r;
    CCTYPE t;
    if (int r = cc_expr(&t, 0)) return r;
    if (t.kind != CCT_TEXT && t.kind != CCT_VIEW && !symlist()) return 50;
    uint8_t flags = 0x80;
    if (t.kind == CCT_VIEW) flags |= 0x40;
    int code;
    while ((code = cc_next_token()) == 63) {
        if (cc_next_token() != 59) return 3;
        bool ok;
        flags = walk_flag(id_oftext(tok_name().c_str()), flags, &ok);
        if (!ok) return 3;
    }
    if (code != 2) return 32;
    for (int i = 0; i < 3; i++) {
        cc_emit_byte(OP_K16);
        cc_emit_u16(0);
    }
    size_t w = here();
    cc_emit_byte(OP_WALK);
    cc_emit_byte(flags);
    size_t exit = here();
    cc_emit_u16(0);
    size_t tobody = emit_jump(OP_JMP);
    size_t brk = here();
    cc_emit_byte(OP_POP);
    cc_emit_byte(OP_K32);
    uint32_t all = 0xFFFFFFFFu;
    S.code.append(reinterpret_cast<const char*>(&all), 4);
    emit_jump_to(OP_JMP, w);
    patch_here(tobody);
    CCLOOP& l = T.loops[T.nloops - 1];
    l.brk = uint32_t(brk);
    l.cont = uint32_t(w);
    if (int r = cc_substatement()) return r;
    emit_jump_to(OP_JMP, w);
    patch_here(exit);
    loop_close();
    return 0;
}

int st_switch() {
    if (T.nswitches >= CC_MAXSWITCH) return 8;
    if (cc_next_token() != 1) return 32;
    if (int r = condition(true)) return r;
    if (cc_next_token() != 2) return 32;
    size_t pos = here();
    cc_emit_byte(OP_SWITCH);
    uint32_t zero = 0;
    S.code.append(reinterpret_cast<const char*>(&zero), 4);
    size_t todef = emit_jump(OP_JMP);
    size_t b = here();
    if (int r = loop_open(1, b, b)) return r;
    T.switches[T.nswitches++] = CCSWITCH{0, uint32_t(pos), uint32_t(T.ncases), 0};
    size_t toend = emit_jump(OP_JMP);
    int r = cc_substatement();
    CCSWITCH& sw = T.switches[T.nswitches - 1];
    if (!r && cc_case_add(0, 0) < 0) r = 9;
    if (!r) {
        if (S.options & CCO_WINCE)
            while (S.data.size() % 4) S.data.push_back(0);
        cc_patch_u32(pos + 1, uint32_t(S.data.size()));
        S.data.append(reinterpret_cast<const char*>(&T.cases[sw.first]), size_t(sw.count) * sizeof(CCCASE));
        patch_to(todef, sw.defpos ? sw.defpos : here());
        patch_here(toend);
    }
    T.ncases = int(sw.first);
    T.nswitches--;
    loop_close();
    return r;
}

int st_case() {
    if (!T.nswitches) return 30;
    size_t mark = here();
    if (int r = expr_statement()) return r;
    cc_emit_byte(OP_END);
    int64_t v = 0;
    int ok = cc_eval_const(uint32_t(mark), &v, 0);
    S.code.resize(mark);
    if (!ok) return 28;
    CCSWITCH& sw = T.switches[T.nswitches - 1];
    if (!symlist() && cc_case_find(uint32_t(v)) >= 0) return 18;
    size_t off = here() - sw.pos;
    if (off > 0xFFFF) return 40;  // the entry's offset has 16 bits
    if (cc_case_add(uint32_t(v), uint16_t(off)) < 0) return 9;
    if (cc_next_token() != 34) return 35;
    return cc_substatement();
}

int st_default() {
    if (!T.nswitches) return 30;
    CCSWITCH& sw = T.switches[T.nswitches - 1];
    if (sw.defpos && !symlist()) return 17;
    sw.defpos = uint32_t(here());
    if (cc_next_token() != 34) return 35;
    return cc_substatement();
}

int st_break() {
    if (!T.nloops) return 14;
    // No code leaves a block here; the block's names stay in scope for what follows the jump.
    cc_emit_byte(OP_SETZ);
    emit_jump_to(OP_JMP, T.loops[T.nloops - 1].brk);
    return expect(63, 31);
}

int st_continue() {
    int i = T.nloops - 1;
    while (i >= 0 && T.loops[i].kind != 0) i--;
    if (i < 0) return 14;
    emit_jump_to(OP_JMP, T.loops[i].cont);
    return expect(63, 31);
}

int st_return() {
    T.returned = 1;
    if (cc_next_token() == 63) {
        cc_command_result();
        if (!cc_return_type_ok(nullptr)) cc_warning(68);
        cc_emit_return();
        return 0;
    }
    cc_unget();
    CCTYPE t;
    int r = cc_expr(&t, 0);
    bool fdouble = T.fn && cc_type_is_float(&T.fn->type);
    bool vdouble = cc_type_is_float(&t);
    if (fdouble) {
        cc_emit_byte(OP_FCLEAR);
        cc_emit_byte(vdouble ? OP_FCOPY : OP_ITOF);
    } else if (vdouble) {
        cc_emit_byte(OP_FTOI);
    }
    cc_emit_byte(OP_POPUSE);
    if (r) return r;
    if (!cc_return_type_ok(&t)) cc_warning(68);
    if (cc_next_token() != 63) return 31;
    cc_emit_return();
    return 0;
}

int st_goto() {
    if (cc_next_token() != 59) return 3;
    auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, S.tok.name, S.tok.namelen));
    if (s) {
        if (!(s->flags & CCS_LABEL)) return 3;
        emit_jump_to(OP_JMP, s->address);
        return 0;
    }
    if (int r = cc_label(S.tok.name, S.tok.namelen, &s, 1)) return r;
    if (T.ngotos >= CC_MAXGOTO) return 86;
    size_t at = emit_jump(OP_JMP);
    T.gotos[T.ngotos++] = CCGOTOFIX{s, uint32_t(at)};
    return 0;
}

int st_delete() {
    bool paren = cc_next_token() == 1;
    if (!paren) {
        if (!(S.flags & CCF_COLONS)) return 32;
        cc_unget();
    }
    CCTYPE t;
    if (int r = cc_expr(&t, 0)) return r;
    if (paren && cc_next_token() != 2) return 32;
    cc_emit_byte(OP_DELETE);
    cc_emit_byte(OP_POPUSE);
    return 0;
}

int st_asm() {
    cc_warning(93);
    int code = cc_next_token();
    if (code == 60) {
        for (int open = 1;;) {
            code = cc_next_token();
            if (code == 62) return 4;
            if (code == 60) open++;
            if (code == 61 && !--open) return 0;
        }
    }
    // Without braces: to a ';', a '}' (left for the block) or the end of the source line.
    for (;;) {
        if (code == 62) return 4;
        if (code == 63) return 0;
        if (code == 61) {
            cc_unget();
            return 0;
        }
        const char* p = S.rp;
        while (p && p < S.ep && (*p == ' ' || *p == '\t')) p++;
        if (!p || p >= S.ep || *p == '\r' || *p == '\n') return 0;
        code = cc_next_token();
    }
}

// The rest of the source line after the ':' as a registration text, the line consumed.
std::string line_rest() {
    const char* p = S.rp + 1;
    while (p < S.ep && (*p == ' ' || *p == '\t')) p++;
    const char* e = p;
    while (e < S.ep && *e != '\r' && *e != '\n' && *e != 0) e++;
    S.rp = e;
    const char* tab = static_cast<const char*>(memchr(p, '\t', size_t(e - p)));
    return std::string(p, size_t((tab ? tab : e) - p));
}

void add_line(HTEXT& t, const std::string& line) {
    if (!t) t = text_new();
    if (!t) return;
    text_setcur(t, text_len(t));
    text_addbytes(t, line.data(), int64_t(line.size()));
}

// A registration line of the function; 1 when the name is no registration word.
int registration(uint32_t id) {
    if (!T.fn || (id != 34038581 && id != 953112 && id != 34738324)) return 1;
    std::string text = line_rest();
    std::string fn = cc_sym_name(T.fn);
    if (id == 34038581) {
        add_line(S.descriptions, fn + '\t' + text + "\r\n");
        return 0;
    }
    uint32_t cmd = id_oftext(text.c_str());
    if (!cmd) return 0;
    char name[16];
    id_name(cmd, name);
    for (char* c = name; *c; c++) *c = char(tolower(uint8_t(*c)));
    std::string line = std::string(name) + '\t' + fn;
    bool found;
    std::string d = cc_description_of(fn.data(), fn.size(), &found);
    if (found) line += '\t' + d;
    add_line(id == 953112 ? T.cmdregs : T.toolregs, line + "\r\n");
    return 0;
}

int labelled() {
    CCTOKEN name = S.tok;
    char buf[65];
    memcpy(buf, name.name, name.namelen);
    buf[name.namelen] = 0;
    uint32_t id = name.namelen == 4 || name.namelen == 5 ? id_oftext(buf) : 0;
    if (registration(id) == 0) return 0;
    CCSYM* s;
    if (int r = cc_label(name.name, name.namelen, &s, 0)) return r;
    return expect(34, 35);
}

int keyword_statement() {
    if (cc_token_is("if")) return st_if();
    if (cc_token_is("while")) return st_while();
    if (cc_token_is("do")) return st_do();
    if (cc_token_is("for")) return st_for();
    if (cc_token_is("walk")) return st_walk();
    if (cc_token_is("switch")) return st_switch();
    if (cc_token_is("case")) return st_case();
    if (cc_token_is("default")) return st_default();
    if (cc_token_is("break")) return st_break();
    if (cc_token_is("continue")) return st_continue();
    if (cc_token_is("return")) return st_return();
    if (cc_token_is("goto")) return st_goto();
    if (cc_token_is("delete")) return st_delete();
    return st_asm();
}

// A statement error reported once: by the innermost block that sees it.
int checked(int r, bool* stop) {
    *stop = false;
    if (!r) return 0;
    if (T.reported == r) {
        *stop = true;
        return r;
    }
    if (!cc_check_error(r)) {
        T.reported = r;
        *stop = true;
    }
    return r;
}

// A failed block leaves its locals without the checks of its end.
void drop_locals() {
    while (S.locals && S.locals->level == S.level) cc_locals_free_to(S.locals->next);
}

}  // namespace

void cc_stmt_reset() {
    if (T.cmdregs) text_free(T.cmdregs);
    if (T.toolregs) text_free(T.toolregs);
    memset(static_cast<void*>(&T), 0, sizeof T);
}

int cc_function_body() {
    CCSYM* fn = T.fn;
    cc_emit_byte(OP_ENTRY);
    cc_emit_byte(fn && (fn->flags & CCS_CALLERCLEAN) ? 0 : uint8_t(S.parambytes));
    size_t frame = here();
    S.code.append(4, '\0');
    for (CCLOCAL* l = S.locals; l; l = l->next)
        if ((l->type.flags & CCT_FLOAT) && !l->type.ptr) l->type.flags |= CCT_FLOATLOCAL;
    if (int r = cc_block()) return r;
    if (T.far) return 40;  // a goto patched at the block's end
    cc_patch_u32(frame, uint32_t(S.localsize));
    if (!T.returned && !cc_return_type_ok(nullptr)) cc_warning(69);
    cc_command_result();
    cc_emit_return();
    cc_block_exit();
    return 0;
}

int cc_block() {
    int code = cc_next_token();
    if (code == 62) return 4;
    if (code != 60) return 33;
    if (cc_next_token() == 61) return 0;
    cc_unget();
    if (T.depth >= CC_MAXDEPTH) return 7;
    T.depth++;
    S.level++;
    if (S.desccount == 1) S.desccount = 2;
    int result = 0;
    for (;;) {
        code = cc_next_token();
        if (code == 61) break;
        if (code == 62) {
            result = 4;
            break;
        }
        cc_unget();
        const char* at = S.rp;
        int input = S.ninputs;
        bool stop;
        int r = checked(cc_statement(), &stop);
        if (stop) {
            result = r;
            break;
        }
        // A statement that failed at its first token would fail there again: step over it.
        if (r && S.pushback && S.rp == at && S.ninputs == input) cc_next_token();
    }
    if (result) drop_locals();
    else cc_block_exit();
    S.level--;
    T.depth--;
    return result;
}

int cc_statement() {
    int nloops = T.nloops, nswitches = T.nswitches, ncases = T.ncases;
    int r = statement();
    if (!r && T.far) r = 40;
    if (r) {
        // A failed control statement leaves no loop or switch open behind it.
        T.nloops = nloops;
        T.nswitches = nswitches;
        T.ncases = ncases;
    }
    return r;
}

namespace {
int statement() {
    int code = cc_next_token();
    switch (code) {
    case 63: return 0;
    case 62: return 4;
    case 60:
        cc_unget();
        return cc_block();
    case 61: case 47: return 3;
    default: break;
    }
    if (code == 59) {
        bool colon = colon_follows();
        if (is_keyword(S.tok) && (!colon || T.nswitches)) return keyword_statement();
        if (colon && !T.nswitches) return labelled();
    }
    if (code == 59 || code == 58) {
        cc_unget();
        int r = offer_declaration();
        if (r != 1) return r;
    } else {
        cc_unget();
    }
    if (int r = expr_statement()) return r;
    return expect(63, 31);
}
}  // namespace

int cc_substatement() {
    if (cc_next_token() == 60) {
        cc_unget();
        return cc_block();
    }
    cc_unget();
    if (T.depth >= CC_MAXDEPTH) return 7;
    T.depth++;
    S.level++;
    int r = cc_statement();
    if (r) drop_locals();
    else cc_block_exit();
    S.level--;
    T.depth--;
    return r;
}

void cc_block_exit() {
    drop_locals();
    if (S.level == 1) {
        for (int i = T.ngotos - 1; i >= 0; i--) patch_to(T.gotos[i].pos, T.gotos[i].label->address);
        T.ngotos = 0;
    }
    auto& list = S.blockstatics;
    for (size_t i = list.size(); i-- > 0;) {
        CCSYM* s = list[i];
        if (s->level != S.level) continue;
        if ((s->flags & CCS_LABEL) && (s->flags & CCS_DECLONLY)) {
            cc_set_errname(cc_sym_name(s), s->namelen);
            cc_error(58);
            S.errors++;
            S.errname[0] = 0;
        }
        cc_hash_remove(S.globals, s);
        free(s);
        list.erase(list.begin() + ptrdiff_t(i));
    }
}

int cc_label(const char* name, uint32_t len, CCSYM** out, int is_goto) {
    auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name, len));
    if (s) {
        *out = s;
        if (is_goto) return 0;
        if (!(s->flags & CCS_DECLONLY) || !(s->flags & CCS_LABEL)) {
            cc_set_errname(name, len);
            return 16;
        }
    } else {
        s = static_cast<CCSYM*>(cc_hash_add(S.globals, name, len));
        if (!s) return 6;
        s->type = cc_type_fresh();
        S.blockstatics.push_back(s);
        *out = s;
    }
    s->address = uint32_t(here());
    s->addrop = OP_CODE16;
    s->storage = 0;
    s->flags = uint16_t((s->flags | CCS_LABEL) & ~CCS_DECLONLY) | (is_goto ? CCS_DECLONLY : 0);
    s->level = 1;
    return 0;
}

int cc_return_type_ok(const CCTYPE* t) {
    if (symlist() || !T.fn) return 1;
    if (t) return cc_type_compatible(&T.fn->type, t);
    if (T.fn->flags & CCS_COMMAND) return 1;
    CCTYPE v = cc_type_fresh();
    v.kind = CCT_VOID;
    return cc_type_compatible(&T.fn->type, &v);
}

void cc_command_result() {
    if (!T.fn || !(T.fn->flags & CCS_COMMAND)) return;
    cc_emit_byte(OP_K16);
    cc_emit_u16(1);
    cc_emit_byte(OP_POPUSE);
}

void cc_emit_return() {
    uint16_t f = T.fn ? T.fn->flags : 0;
    if (f & CCS_NEWOBJ) cc_emit_byte(OP_ADDREF);
    if (f & CCS_THREAD) {
        cc_emit_byte(OP_RETTHREAD);
    } else if (f & CCS_CALLERCLEAN) {
        cc_emit_byte(OP_RETC);
    } else {
        cc_emit_byte(OP_RET);
        cc_emit_byte(uint8_t(S.parambytes));
    }
}

int cc_case_add(uint32_t value, uint16_t offset) {
    if (T.ncases >= CC_MAXCASE) return -1;
    T.cases[T.ncases] = CCCASE{value, offset, 0};
    if (T.nswitches) T.switches[T.nswitches - 1].count++;
    return T.ncases++;
}

int cc_case_find(uint32_t value) {
    if (!T.nswitches) return -1;
    const CCSWITCH& sw = T.switches[T.nswitches - 1];
    for (int i = 0; i < sw.count; i++)
        if (T.cases[sw.first + uint32_t(i)].value == value) return i;
    return -1;
}

void cc_patch_u32(size_t pos, uint32_t value) {
    if (pos + 4 <= S.code.size()) memcpy(S.code.data() + pos, &value, 4);
}

void cc_patch_op(size_t pos, uint8_t op) {
    if (pos < S.code.size()) S.code[pos] = char(op);
}
