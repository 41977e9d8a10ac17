#include "macro/vmlist.h"

#include <cstdio>
#include <cstring>

#include "macro/cclex.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

// Instructions after which the next one starts a line of its own.
bool breaks_line(uint8_t op) {
    switch (op) {
    case 128: case 130: case 131: case 162: case 163: case 164: case 165: case 166: case 167: case 168:
    case 174: case 175: case 176: case 180: case 181:
        return true;
    default:
        return false;
    }
}


const char* fixed_word(uint8_t op) {
    static const char* const k52[] = {"u< ", "u> ", "u<= ", "u>= "};
    static const char* const k67[] = {"1[*] ", "2[*] ", "4[*] ", "8[*] ", "1= ", "2= ", "4= ", "8= "};
    static const char* const k128[] = {"nop", "end\n", "break", ";", ";use ", "setz ", "setnz "};
    static const char* const k135[] = {"(signed BYTE) ", "(signed WORD) ", "(BYTE) ", "(WORD) ", "dword->word "};
    static const char* const k177[] = {"newobj ", "addref ", "delete "};
    static const char* const k192[] = {"textget ", "textset ", "textcall ", "viewget ", "viewset ",
                                       "viewcall ", "wndget ",  "wndset ",   "wndcall "};
    static const char* const k201[] = {"newyxstr ", "settext ", "addtext ", "cmptext", "newaddtext ", "textindex ",
                                       "newtext "};
    static const char* const k208[] = {"+f ", "-f ", "*f ", "/f ", "-f ", "int->float ", "int->float[2] ",
                                       "float->int ", "float->float ", "clear_auto_double "};
    static const char* const k224[] = {"memset ", "memcpy ", "memcmp "};
    if (op >= 52 && op <= 55) return k52[op - 52];
    if (op >= 67 && op <= 74) return k67[op - 67];
    if (op >= 128 && op <= 134) return k128[op - 128];
    if (op >= 135 && op <= 139) return k135[op - 135];
    if (op == 142) return "(signed DWORD) ";
    if (op == 143) return "(DWORD) ";
    if (op >= 177 && op <= 179) return k177[op - 177];
    if (op == 175) return "retc ";
    if (op == 181) return "ret_thread ";
    if (op >= 192 && op <= 200) return k192[op - 192];
    if (op >= 201 && op <= 207) return k201[op - 201];
    if (op >= 208 && op <= 217) return k208[op - 208];
    if (op >= 224 && op <= 226) return k224[op - 224];
    return nullptr;
}

const char* float_op(uint8_t sub) {
    switch (sub) {
    case 22: return "<f ";
    case 23: return ">f ";
    case 24: return "<=f ";
    case 25: return ">=f ";
    case 26: return "==f ";
    case 27: return "!=f ";
    case 36: return "+=f ";
    case 37: return "-=f ";
    case 38: return "*=f ";
    case 39: return "/=f ";
    default: return nullptr;
    }
}

// Writes the "%s(%d)" line above the output's current line.
void source_line(HTEXT out, PCMODULE* m, int32_t line) {
    const char* b = text_cstr(out);
    int64_t at = text_len(out);
    while (at > 0 && b[at - 1] != '\n') at--;
    text_setcur(out, at);
    text_printf(out, "%s(%d)\n", m && m->path ? m->path : "", int(line));
    text_gotoend(out);
}

}  // namespace

int vm_disasm(PCMODULE* m, VMCTX* ctx) {
    HTEXT out = ctx->listing;
    const uint8_t* code = ctx->code;
    const uint8_t* end = m && m->code == code ? code + m->codesize + PCMOD_CODEPAD : nullptr;
    text_printf(out, "%d\t", 0);
    for (;;) {
        const uint8_t* pc = ctx->pc;
        const uint8_t op = *pc;
        const uint8_t* o = pc + 1;
        const uint8_t len = pcode_oplen[op];
        // A code without its end opcode stops at the padding.
        if (end && o + len > end) break;
        ctx->pc = const_cast<uint8_t*>(o + len);
        if (op == OP_END) {
            text_addstr(out, "end\n");
            break;
        }
        const char* word = fixed_word(op);
        if (word) {
            text_addstr(out, word);
        } else if (op == 12 || op == 13 || (op >= 36 && op <= 45)) {
            text_printf(out, "%d", int(o[0]));
        } else if (op >= 48 && op <= 51) {
            static const char* const f[] = {"%d+=n ", "%d-=n ", "%d++n ", "%d--n "};
            text_printf(out, f[op - 48], int(o[0]));
        } else if (op == 140 || op == 141) {
            text_printf(out, op == 140 ? "bit%d,%d,%d= " : "bit%d,%d,%d[*] ", int(o[1]), int(o[2]), int(o[0]));
        } else if (op == 144) {
            text_printf(out, "%d ", int(pc_rd16(o)));
        } else if (op == 145) {
            const uint32_t v = pc_rd32(o);
            text_printf(out, "%ld(%id) ", int(v), v);
        } else if (op == 156) {
            // The formatter's %ld and %X take 32 bits: the 64-bit value is spelled here.
            const uint64_t v = pc_rd64(o);
            char b[64];
            snprintf(b, sizeof b, "%lld(%llX) ", static_cast<long long>(v), static_cast<unsigned long long>(v));
            text_addstr(out, b);
        } else if (op >= 146 && op <= 155) {
            const bool wide = (op - 146) & 1;
            const int32_t v = wide ? int32_t(pc_rd32(o)) : int32_t(int16_t(pc_rd16(o)));
            if (op <= 149) {
                const char* name = op <= 147 ? "base" : "basei";
                text_printf(out, v >= 0 ? "%s+%d " : "%s%d ", name, int(v));
            } else {
                const char* name = op <= 151 ? "code" : op <= 153 ? "data" : "bss";
                const uint32_t u = wide ? pc_rd32(o) : pc_rd16(o);
                text_printf(out, "%s+%d ", name, int(u));
            }
        } else if (op == 160 || op == 161) {
            char b[48];
            snprintf(b, sizeof b, op == 160 ? "referlocal[%lld] " : "refer[%lld] ", static_cast<long long>(pc_rd64(o)));
            text_addstr(out, b);
        } else if (op >= 162 && op <= 164) {
            static const char* const f[] = {"jmp[+%d] ", "jz[+%d] ", "jnz[+%d] "};
            text_printf(out, f[op - 162], int(int16_t(pc_rd16(o))));
        } else if (op == 165 || op == 166) {
            text_printf(out, op == 165 ? "or[+%u] " : "and[+%u] ", unsigned(pc_rd16(o)));
        } else if (op == 167) {
            text_printf(out, "switch:data+%u ", unsigned(pc_rd32(o)));
        } else if (op == 168) {
            text_printf(out, "entry[%d] ", int(pc_rd32(o + 1)));
        } else if (op == 169) {
            text_printf(out, "call[%d] ", int(o[0]));
        } else if (op >= 170 && op <= 173) {
            text_addstr(out, "callext");
            if (op >= 172) text_addstr(out, "Dw");
            if (op == 171 || op == 173) text_addstr(out, "C");
            text_printf(out, "[%d] ", int(o[0]));
        } else if (op == 174) {
            text_printf(out, "ret[%d] ", int(o[0]));
        } else if (op == 176) {
            text_printf(out, "delarg[%d] ", int(o[0]));
        } else if (op == 180) {
            text_printf(out, "walk[+%d] ", int(int16_t(pc_rd16(o + 1))));
        } else if (op == OP_FOP) {
            if (const char* f = float_op(o[0])) text_addstr(out, f);
            else vm_internal_error(__LINE__);
        } else if (op == OP_LINE) {
            source_line(out, m, int32_t(pc_rd32(o)));
        }
        if (breaks_line(op)) text_printf(out, "\n%d\t", int(ctx->pc - code));
        else if (op < 47) text_printf(out, "%s ", cc_token_names[op]);
    }
    return 1;
}

HTEXT vm_listing(PCMODULE* m) {
    if (!m || !m->code) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    VMCTX ctx{};
    ctx.code = m->code;
    ctx.pc = m->code;
    ctx.listing = out;
    vm_disasm(m, &ctx);
    text_rewind(out);
    return out;
}
