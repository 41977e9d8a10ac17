#include "macro/mpexec.h"

#include <atomic>
#include <bit>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#include <algorithm>

#include "host/focus.h"
#include "host/thr.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "macro/vmlink.h"
#include "macro/vmtext.h"
#include "macro/yxapi.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/window.h"

uint8_t vm_debug = 0;
uint8_t vm_noblocks = 0;
double vm_dbl_spare = 0;

// ---------------- the fault guard ----------------
//
// Loads and stores through computed addresses are the macro's own. While the machine does
// one (and only then) the guard is armed: a SIGSEGV or SIGBUS then ends that run with status
// 1. Any other fault goes to the handler that was installed before ours. Under the address
// sanitizer the machine's own memory instructions are not instrumented, so that a macro's
// wild read is a fault or a stray value rather than a report that ends the process.

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VM_RAW __attribute__((noinline, no_sanitize("address", "undefined")))
#else
#define VM_RAW inline
#endif

struct VMGUARD {
    sigjmp_buf jb;
    VMGUARD* prev;
    const uint8_t* volatile faultpc;
};

thread_local VMGUARD* t_guard = nullptr;
thread_local const uint8_t* volatile t_armed = nullptr;  // the instruction, while armed

struct sigaction g_oldsegv, g_oldbus;
std::once_flag g_guard_once;

void vm_fault(int sig, siginfo_t*, void*) {
    if (t_armed && t_guard) {
        t_guard->faultpc = t_armed;
        t_armed = nullptr;
        siglongjmp(t_guard->jb, 1);
    }
    // Not the machine's: the fault happens again under the handler it had before.
    sigaction(sig, sig == SIGBUS ? &g_oldbus : &g_oldsegv, nullptr);
}

void guard_install() {
    struct sigaction sa{};
    sa.sa_sigaction = vm_fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &g_oldsegv);
    sigaction(SIGBUS, &sa, &g_oldbus);
}

inline void arm(const uint8_t* ip) {
    t_armed = ip;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
inline void disarm() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_armed = nullptr;
}

// Widths 1, 2, 4 and otherwise 8, tested in the order of their frequency.
VM_RAW uint64_t raw_ld(uint64_t a, int w) {
    if (w == 4) { uint32_t v; memcpy(&v, reinterpret_cast<const void*>(a), 4); return v; }
    if (w == 1) { uint8_t v; memcpy(&v, reinterpret_cast<const void*>(a), 1); return v; }
    if (w == 2) { uint16_t v; memcpy(&v, reinterpret_cast<const void*>(a), 2); return v; }
    uint64_t v;
    memcpy(&v, reinterpret_cast<const void*>(a), 8);
    return v;
}

VM_RAW void raw_st(uint64_t a, uint64_t v, int w) {
    if (w == 4) { uint32_t x = uint32_t(v); memcpy(reinterpret_cast<void*>(a), &x, 4); return; }
    if (w == 1) { uint8_t x = uint8_t(v); memcpy(reinterpret_cast<void*>(a), &x, 1); return; }
    if (w == 2) { uint16_t x = uint16_t(v); memcpy(reinterpret_cast<void*>(a), &x, 2); return; }
    memcpy(reinterpret_cast<void*>(a), &v, 8);
}

VM_RAW double raw_ldd(uint64_t a) {
    double d;
    memcpy(&d, reinterpret_cast<const void*>(a), 8);
    return d;
}

VM_RAW void raw_std(uint64_t a, double d) { memcpy(reinterpret_cast<void*>(a), &d, 8); }

// Byte loops under the sanitizer: its memset and memmove would check the macro's ranges.
VM_RAW void raw_fill(uint64_t d, int c, uint32_t n) {
#if defined(__SANITIZE_ADDRESS__)
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(d);
    for (uint32_t i = 0; i < n; i++) p[i] = uint8_t(c);
#else
    memset(reinterpret_cast<void*>(d), c, n);
#endif
}

VM_RAW void raw_move(uint64_t d, uint64_t s, uint32_t n) {
#if defined(__SANITIZE_ADDRESS__)
    volatile uint8_t* pd = reinterpret_cast<volatile uint8_t*>(d);
    const volatile uint8_t* ps = reinterpret_cast<const volatile uint8_t*>(s);
    if (d <= s) {
        for (uint32_t i = 0; i < n; i++) pd[i] = ps[i];
    } else {
        for (uint32_t i = n; i > 0; i--) pd[i - 1] = ps[i - 1];
    }
#else
    memmove(reinterpret_cast<void*>(d), reinterpret_cast<const void*>(s), n);
#endif
}

VM_RAW int raw_cmp(uint64_t a, uint64_t b, uint32_t n) {
    const volatile uint8_t* pa = reinterpret_cast<const volatile uint8_t*>(a);
    const volatile uint8_t* pb = reinterpret_cast<const volatile uint8_t*>(b);
    for (uint32_t i = 0; i < n; i++)
        if (pa[i] != pb[i]) return int(pa[i]) - int(pb[i]);
    return 0;
}

VM_RAW int raw_strcmp(uint64_t a, uint64_t b) {
    const volatile uint8_t* pa = reinterpret_cast<const volatile uint8_t*>(a);
    const volatile uint8_t* pb = reinterpret_cast<const volatile uint8_t*>(b);
    for (size_t i = 0;; i++) {
        uint8_t x = pa[i], y = pb[i];
        if (x != y) return int(x) - int(y);
        if (!x) return 0;
    }
}

// ---------------- arithmetic ----------------

uint64_t udiv(uint64_t a, uint64_t b) { return b ? a / b : 0; }
uint64_t umod(uint64_t a, uint64_t b) { return b ? a % b : 0; }
uint64_t sdiv(uint64_t a, uint64_t b) {
    int64_t x = int64_t(a), y = int64_t(b);
    if (!y || (x == INT64_MIN && y == -1)) return 0;
    return uint64_t(x / y);
}
uint64_t smod(uint64_t a, uint64_t b) {
    int64_t x = int64_t(a), y = int64_t(b);
    if (!y || (x == INT64_MIN && y == -1)) return 0;
    return uint64_t(x % y);
}

int cellwidth(uint8_t w) { return w == 8 || w == 4 || w == 2 ? w : 1; }
uint64_t zext(uint64_t v, int w) { return w >= 8 ? v : v & ((uint64_t(1) << (8 * w)) - 1); }
uint64_t sext(uint64_t v, int w) {
    if (w >= 8) return v;
    int s = 64 - 8 * w;
    return uint64_t(int64_t(v << s) >> s);
}

// Compound assignment of 36 to 45 on a cell value c (zero-extended); the new value before
// truncation to the cell.
uint64_t compound(uint8_t op, uint64_t c, uint64_t v, int w, bool sgn) {
    switch (op) {
    case OP_ADDSET: return c + v;
    case OP_SUBSET: return c - v;
    case OP_MULSET: return c * v;
    case OP_DIVSET: return sgn ? sdiv(sext(c, w), sext(v, w)) : udiv(c, v);
    case OP_MODSET: return sgn ? smod(sext(c, w), sext(v, w)) : umod(c, v);
    case OP_SHRSET: return c >> (v & (w == 8 ? 63 : 31));
    case OP_SHLSET: return c << (v & (w == 8 ? 63 : 31));
    case OP_ANDSET: return c & v;
    case OP_XORSET: return c ^ v;
    default: return c | v;
    }
}

// The comparisons 22 to 27 and 52 to 55 as truth tables over k = (signed a < b) | (a < b) << 1
// | (a == b) << 2, so that one compiled form serves them all without a jump by opcode.
struct CmpTable {
    uint8_t m[256] = {};
    constexpr CmpTable() {
        for (unsigned k = 0; k < 8; k++) {
            bool slt = k & 1, ult = k & 2, eq = k & 4;
            auto set = [&](int op, bool r) { m[op] |= uint8_t(r) << k; };
            set(OP_LT, slt), set(OP_GT, !slt && !eq), set(OP_LE, slt || eq), set(OP_GE, !slt), set(OP_EQ, eq), set(OP_NE, !eq);
            set(OP_ULT, ult), set(OP_UGT, !ult && !eq), set(OP_ULE, ult || eq), set(OP_UGE, !ult);
        }
    }
};
constexpr CmpTable g_cmp;
bool is_cmp(uint8_t op) { return uint8_t(op - OP_LT) < 6 || uint8_t(op - OP_ULT) < 4; }
uint64_t cmpop(uint8_t op, uint64_t a, uint64_t b) {
    unsigned k = unsigned(int64_t(a) < int64_t(b)) | unsigned(a < b) << 1 | unsigned(a == b) << 2;
    return (g_cmp.m[op] >> k) & 1;
}
// A pop (of either kind) and a conditional jump at p.
bool pop_jump(const uint8_t* p) { return uint8_t(p[0] - OP_POP) < 2 && uint8_t(p[1] - OP_JZ) < 2; }

int bitcell(uint8_t w) { return w == 1 || w == 2 || w == 8 ? w : 4; }
uint64_t bitmask(uint8_t fw) { return fw >= 64 ? ~uint64_t(0) : (uint64_t(1) << fw) - 1; }

int64_t ftoi(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return int32_t(d);
}

uint64_t dbits(double d) {
    uint64_t u;
    memcpy(&u, &d, 8);
    return u;
}
double bitsd(uint64_t u) {
    double d;
    memcpy(&d, &u, 8);
    return d;
}

HTEXT as_list(HTEXT t) { return t && text_ishandle(t) && t->inuse && t->recsize == 8 ? t : nullptr; }

const char* modname(const PCMODULE* m) { return m && m->path ? m->path : "noname"; }

}  // namespace

// ---------------- what the instructions share ----------------

void vm_internal_error(int line) { win_trace("%d,%s\n", line, "mpexec"); }

HTEXT* vm_frame_slot(VMCTX* ctx) {
    uintptr_t fp = reinterpret_cast<uintptr_t>(ctx->fp), base = reinterpret_cast<uintptr_t>(ctx->stackbase);
    if (!base || (fp & 7) || fp < base + 8 || fp >= base + VM_STACK) return nullptr;
    return reinterpret_cast<HTEXT*>(fp - 8);
}

HTEXT vm_frame_temps(VMCTX* ctx) {
    HTEXT* slot = vm_frame_slot(ctx);
    if (!slot) return nullptr;
    if (HTEXT list = as_list(*slot)) return list;
    HTEXT list = text_new();
    if (!list) return nullptr;
    text_setrecsize(list, 8);
    list->code = uint32_t(-1);
    *slot = list;
    return list;
}

int vm_frame_addtemp(VMCTX* ctx, HTEXT t) {
    HTEXT list = vm_frame_temps(ctx);
    if (!list) {
        vm_internal_error(__LINE__);
        return 0;
    }
    text_pushptr(list, t);
    return 1;
}

void vm_frame_cleanup(VMCTX* ctx) {
    HTEXT* slot = vm_frame_slot(ctx);
    HTEXT list = slot ? as_list(*slot) : nullptr;
    if (!list) return;
    text_freeptrs(list);
    vm_dbl_release(ctx, 0);
    text_free(list);
    *slot = nullptr;
}

double* vm_dbl_alloc(VMCTX* ctx) {
    if (!ctx->dbl) {
        ctx->dbl = static_cast<double*>(malloc(sizeof(double) * VM_DOUBLES));
        ctx->dblend = ctx->dbl;
    }
    if (ctx->dbl && ctx->dblend - ctx->dbl < VM_DOUBLES) {
        HTEXT list = vm_frame_temps(ctx);
        if (list && int32_t(list->code) == -1) list->code = uint32_t(ctx->dblend - ctx->dbl);
        return ctx->dblend++;
    }
    win_trace_show("double buffer overflow\n");
    return &vm_dbl_spare;
}

void vm_dbl_release(VMCTX* ctx, int create) {
    HTEXT* slot = vm_frame_slot(ctx);
    HTEXT list = slot ? as_list(*slot) : nullptr;
    if (list) {
        int32_t mark = int32_t(list->code);
        if (mark >= 0 && ctx->dbl && mark <= ctx->dblend - ctx->dbl) ctx->dblend = ctx->dbl + mark;
        list->code = uint32_t(-2);
    } else if (create) {
        if ((list = vm_frame_temps(ctx))) list->code = uint32_t(-2);
    }
}

int vm_stack_check(VMCTX* ctx, uint32_t n) {
    uintptr_t fp = reinterpret_cast<uintptr_t>(ctx->fp), base = reinterpret_cast<uintptr_t>(ctx->stackbase);
    if (fp >= base + 8 + uint64_t(n)) return 1;
    win_trace_show("\x83\x58\x83\x5E\x83\x62\x83\x4E\x82\xAA\x88\xEC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\n");  // スタックが溢れました
    return 0;
}

int vm_abort_keys() { return GetAsyncKeyState(0x1B) && GetAsyncKeyState(0x12) && GetAsyncKeyState(0x11); }

// ---------------- loop blocks ----------------
//
// The straight run of instructions that a backward jump goes to (the body of a loop, up to
// the jump back) is decoded once into steps with their operands read, and then run with the
// checks done once per pass instead of once per instruction: that the abort check does not
// fall inside it, that the stack holds what it pops and has room for what it pushes, and
// that its frame cells lie inside the stack. Where any of these fails, or the block's bytes
// are not the ones it was made from, the instructions run one by one as always. A block's
// conditional jumps leave it when taken; it ends before any instruction it does not know.
// Each step does what its instruction does, on the same stack memory.

enum UKind : uint8_t {
    U_K, U_FLOAD1, U_FLOAD2, U_FLOAD4, U_FADDR, U_MUL, U_ADD, U_SUB, U_SHR, U_SHL, U_AND, U_XOR, U_OR, U_CMP, U_DIV,
    U_MOD, U_SIGNED, U_SEXT, U_ZEXT, U_NEG, U_NOT, U_COMPL, U_POP, U_JZ, U_JNZ, U_JMP, U_LOAD, U_STORE, U_INC,
    U_ADDSET, U_LINE, U_EXIT, U_FCMPK, U_CODE, U_DATA, U_BSS, U_FLOAD4S, U_BINF, U_BINK, U_MODK, U_DIVK,
    U_COUNT  // an instruction with nothing to do
};

struct UOp {
    const void* h;   // the step's code in the run loop
    uint64_t k;      // constant, frame offset, width or target offset (from the block's start)
    uint32_t at;     // the instruction's offset from the block's start
    uint16_t cnt;    // instructions done when this step ends
    uint8_t kind, op;
    uint8_t w, pop;  // cell width; 1 when the instruction takes the pop after it
    uint8_t sx;      // a frame int's load is sign-extended; U_MODK, U_DIVK: a signed prefix came first
    uint8_t shift, add, pow2, magic;  // U_MODK, U_DIVK: the divisor's reciprocal in k2 (magic 1)
    int16_t off2;    // U_FCMPK: the jump's target offset
    uint64_t k2;
};

// Division by a constant d >= 2 as a multiplication by its reciprocal, exact for every
// 64-bit dividend (the round-up method: m = 2^(64 + l) / d + 1, with one more bit of m
// through the add step where that is not exact).
void magic_u64(uint64_t d, UOp* u) {
    if (d < 2) return;
    int l = 63 - __builtin_clzll(d);
    u->magic = 1;
    u->shift = uint8_t(l);
    if ((d & (d - 1)) == 0) {
        u->pow2 = 1;
        return;
    }
    unsigned __int128 num = static_cast<unsigned __int128>(1) << (64 + l);
    uint64_t m = uint64_t(num / d);
    uint64_t rem = uint64_t(num - static_cast<unsigned __int128>(m) * d);
    if (d - rem < (uint64_t(1) << l)) {
        u->k2 = m + 1;
        return;
    }
    m += m;
    uint64_t twice = rem + rem;
    if (twice >= d || twice < rem) m += 1;
    u->k2 = m + 1;
    u->add = 1;
}

uint64_t udiv_magic(uint64_t a, const UOp* u) {
    if (u->pow2) return a >> u->shift;
    uint64_t t = uint64_t((static_cast<unsigned __int128>(a) * u->k2) >> 64);
    if (!u->add) return t >> u->shift;
    return (((a - t) >> 1) + t) >> u->shift;
}

struct Block {
    const uint8_t* start = nullptr;
    uint32_t len = 0;
    std::vector<uint8_t> bytes;
    std::vector<UOp> ops;
    int count = 0;        // instructions of a whole pass
    int need = 0, room = 0, net = 0;  // slots popped below the start, pushed above it, left at the end
    int64_t fmin = 0, fmax = 0;  // frame bytes [fp + fmin, fp + fmax) the block touches
    bool frame = false, ready = false;
};

enum { BLOCK_MIN = 4, BLOCK_MAX = 200, BLOCK_SLOTS = 256 };

struct BlockCache {
    Block* slot[BLOCK_SLOTS] = {};
    ~BlockCache() {
        for (Block* b : slot) delete b;
    }
};
thread_local BlockCache t_blocks;

// The block that starts at s (code of the module up to end); null when the run there is too
// short to gain from it.
Block* block_make(const uint8_t* s, const uint8_t* end) {
    auto* b = new Block;
    b->start = s;
    int depth = 0;  // slots pushed since the start
    auto take = [&](int pops, int pushes) {
        b->need = std::max(b->need, pops - depth);
        depth += pushes - pops;
        b->room = std::max(b->room, depth);
    };
    auto frame = [&](int64_t off, int w) {
        if (!b->frame) b->fmin = off, b->fmax = off + w, b->frame = true;
        b->fmin = std::min(b->fmin, off);
        b->fmax = std::max(b->fmax, off + w);
    };
    const uint8_t* p = s;
    int count = 0;
    bool closed = false;
    while (!closed && count < BLOCK_MAX && p < end) {
        uint8_t op = *p;
        uint32_t n = 1 + pcode_oplen[op];
        if (p + n > end) break;
        UOp u{};
        u.at = uint32_t(p - s);
        u.op = op;
        const uint8_t* nx = p + n;
        bool known = true;
        switch (op) {
        case OP_K16: u.kind = U_K; u.k = pc_rd16(p + 1); take(0, 1); break;
        case OP_K32: u.kind = U_K; u.k = pc_rd32(p + 1); take(0, 1); break;
        case OP_K64: u.kind = U_K; u.k = pc_rd64(p + 1); take(0, 1); break;
        case OP_CODE16: case OP_DATA16: case OP_BSS16:
        case OP_CODE32: case OP_DATA32: case OP_BSS32:
            u.kind = op <= OP_CODE32 ? U_CODE : op <= OP_DATA32 ? U_DATA : U_BSS;
            u.k = (op - OP_CODE16) & 1 ? pc_rd32(p + 1) : pc_rd16(p + 1);
            take(0, 1);
            break;
        case OP_BASE16: {
            int64_t off = int16_t(pc_rd16(p + 1));
            u.k = uint64_t(off);
            if (nx < end && *nx >= OP_LOAD1 && *nx <= OP_LOAD4) {
                u.kind = *nx == OP_LOAD1 ? U_FLOAD1 : *nx == OP_LOAD2 ? U_FLOAD2 : U_FLOAD4;
                frame(off, 1 << (*nx - OP_LOAD1));
                nx++;
            } else {
                u.kind = U_FADDR;
                frame(off, 1);
            }
            take(0, 1);
            break;
        }
        case OP_MUL: u.kind = U_MUL; take(2, 1); break;
        case OP_ADD: u.kind = U_ADD; take(2, 1); break;
        case OP_SUB: u.kind = U_SUB; take(2, 1); break;
        case OP_SHR: u.kind = U_SHR; take(2, 1); break;
        case OP_SHL: u.kind = U_SHL; take(2, 1); break;
        case OP_AND: u.kind = U_AND; take(2, 1); break;
        case OP_XOR: u.kind = U_XOR; take(2, 1); break;
        case OP_OR: u.kind = U_OR; take(2, 1); break;
        case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_EQ: case OP_NE:
        case OP_ULT: case OP_UGT: case OP_ULE: case OP_UGE:
            u.kind = U_CMP; take(2, 1); break;
        case OP_DIV: u.kind = U_DIV; take(2, 1); break;
        case OP_MOD: u.kind = U_MOD; take(2, 1); break;
        case OP_SIGNED: u.kind = U_SIGNED; break;
        case OP_SBYTE: case OP_SWORD: case OP_SDWORD:
            u.kind = U_SEXT; u.w = op == OP_SBYTE ? 1 : op == OP_SWORD ? 2 : 4; take(1, 1); break;
        case OP_UBYTE: case OP_UWORD: case OP_UDWORD:
            u.kind = U_ZEXT; u.w = op == OP_UBYTE ? 1 : op == OP_UWORD ? 2 : 4; take(1, 1); break;
        case OP_NEG: u.kind = U_NEG; take(1, 1); break;
        case OP_NOT: u.kind = U_NOT; take(1, 1); break;
        case OP_COMPL: u.kind = U_COMPL; take(1, 1); break;
        case OP_POP: case OP_POPUSE: u.kind = U_POP; take(1, 0); break;
        case OP_NOP: case OP_DWTOW: u.kind = U_COUNT; break;  // nothing to do
        case OP_JZ: case OP_JNZ:
            u.kind = op == OP_JZ ? U_JZ : U_JNZ;
            u.k = uint64_t(int64_t(u.at) + 1 + int16_t(pc_rd16(p + 1)));
            break;
        case OP_JMP:
            u.kind = U_JMP;
            u.k = uint64_t(int64_t(u.at) + 1 + int16_t(pc_rd16(p + 1)));
            closed = true;
            break;
        case OP_LOAD1: case OP_LOAD2: case OP_LOAD4: case OP_LOAD8:
            u.kind = U_LOAD; u.w = uint8_t(1 << (op - OP_LOAD1)); take(1, 1); break;
        case OP_STORE1: case OP_STORE2: case OP_STORE4: case OP_STORE8:
            u.kind = U_STORE; u.w = uint8_t(1 << (op - OP_STORE1));
            take(2, 1);
            if (nx < end && *nx == OP_POP) u.pop = 1, nx++, take(1, 0);
            break;
        case OP_INC: case OP_DEC: case OP_POSTINC: case OP_POSTDEC:
            u.kind = U_INC; u.w = uint8_t(cellwidth(p[1]));
            take(1, 1);
            if ((op == OP_INC || op == OP_POSTINC) && nx < end && *nx == OP_POP) u.pop = 1, nx++, take(1, 0);
            break;
        case OP_ADDSET:
            u.kind = U_ADDSET; u.w = uint8_t(cellwidth(p[1]));
            take(2, 1);
            if (nx < end && *nx == OP_POP) u.pop = 1, nx++, take(1, 0);
            break;
        case OP_LINE: u.kind = U_LINE; u.k = pc_rd32(p + 1); break;
        default: known = false; break;
        }
        if (!known) break;
        count++;
        u.cnt = uint16_t(count);
        if (u.kind != U_COUNT) b->ops.push_back(u);
        p = nx;
    }
    if (count < BLOCK_MIN || !closed) {
        // Ends before an instruction it does not know: run to there, then one by one.
        if (count < BLOCK_MIN) {
            delete b;
            return nullptr;
        }
        UOp u{};
        u.kind = U_EXIT;
        u.at = uint32_t(p - s);
        u.cnt = uint16_t(count);
        b->ops.push_back(u);
    }
    // Runs of steps that take a value just pushed run as one: a frame int with its sign
    // extension; a frame int or a constant as the right operand of an operation, of a
    // division or of a comparison whose result a jump pops. Each leaves the stack's memory
    // as its steps would (a popped slot keeps its value) and counts as they do.
    std::vector<UOp> fused;
    const size_t n = b->ops.size();
    for (size_t i = 0; i < n; i++) {
        const UOp* o = &b->ops[i];
        auto is = [&](size_t j, uint8_t kind) { return i + j < n && o[j].kind == kind; };
        auto binop_at = [&](size_t j) {
            return i + j < n && o[j].kind >= U_MUL && o[j].kind <= U_OR;
        };
        size_t x = 0;  // steps of a frame int: its load, and its sign extension
        uint8_t sx = 0;
        if (is(0, U_FLOAD4)) {
            x = 1;
            if (is(1, U_SEXT) && o[1].w == 4) x = 2, sx = 1;
        }
        // Steps 0 to last as one of the kind, with step 0's operand and the last one's count.
        auto join = [&](size_t last, uint8_t kind) -> UOp& {
            UOp f = o[last];
            f.kind = kind;
            f.k = o[0].k;
            fused.push_back(f);
            i += last;
            return fused.back();
        };
        size_t g = is(1, U_SIGNED) ? 2 : 1;
        if (x && is(x, U_K) && is(x + 1, U_CMP) && is(x + 2, U_POP) && (is(x + 3, U_JZ) || is(x + 3, U_JNZ))) {
            const UOp& j = o[x + 3];
            UOp& f = join(x + 3, U_FCMPK);  // k: the frame offset
            f.k2 = o[x].k;                  // the constant
            f.w = o[x + 1].op;              // the comparison
            f.sx = sx;
            f.pop = j.kind == U_JZ;
            f.off2 = int16_t(int64_t(j.k) - int64_t(j.at));
        } else if (x && binop_at(x)) {
            join(x, U_BINF).sx = sx;
        } else if (x == 2) {
            join(1, U_FLOAD4S);
        } else if (is(0, U_K) && binop_at(1)) {
            join(1, U_BINK);
        } else if (is(0, U_K) && (is(g, U_MOD) || is(g, U_DIV))) {
            UOp& f = join(g, o[g].kind == U_MOD ? U_MODK : U_DIVK);
            f.sx = g == 2;
            if (int64_t(f.k) >= 2) magic_u64(f.k, &f);  // a divisor positive either way
        } else {
            fused.push_back(*o);
        }
    }
    b->net = depth;
    b->ops.swap(fused);
    b->count = count;
    b->len = uint32_t(p - s);
    b->bytes.assign(s, p);
    return b;
}

// The block for s, made or found again; null when there is none worth running.
Block* block_at(const uint8_t* s, const uint8_t* end) {
    size_t h = size_t((uintptr_t(s) * 0x9E3779B97F4A7C15ull) >> 56) % BLOCK_SLOTS;
    Block*& b = t_blocks.slot[h];
    if (b && b->start == s && uintptr_t(end - s) >= b->len && memcmp(s, b->bytes.data(), b->len) == 0) return b;
    delete b;
    b = block_make(s, end);
    return b;
}

// ---------------- the run loop ----------------

namespace {

// Identical dispatch tails must stay apart; the handlers start aligned, so that where the
// linker happens to place the loop does not change its speed by a quarter.
// CONST: the compile-time evaluator's variant. It reaches nothing outside the expression:
// loads, stores, frame addresses, doubles, text instructions and the walk are refused
// (result 0), calls and returns are stepped over, segment addresses and references give
// their operand or 0 when the caller allows them, and the stack is the caller's block
// [stackbase, bottom). ctx->result is 1 when the end opcode gave a value.
template <bool CONST>
__attribute__((optimize("no-crossjumping", "no-gcse", "align-labels=32"))) int vm_exec(PCMODULE* m, VMCTX* ctx) {
    PCMODULE* cur = m;
    uint8_t* code = m->code;  // the segments but code are read from cur where needed
    uintptr_t csize = m->codesize;
    uint8_t* const base = ctx->stackbase;
    uint64_t* const lo = CONST ? reinterpret_cast<uint64_t*>(base) : reinterpret_cast<uint64_t*>(base + 8);
    uint64_t* const hi = CONST ? ctx->bottom : reinterpret_cast<uint64_t*>(base + VM_STACK);
    int rounds = 0;  // of the evaluator, which has no abort keys
    uint8_t* pc = ctx->pc;
    uint64_t* sp = ctx->sp;
    uint64_t* fp = ctx->fp;
    uint8_t* ip = pc;
    bool sgn = false;
    int budget = 1002;  // instructions left before the next abort check
    int status = VM_STOP;
    uint64_t a, b, c, v;

#define SYNC() (ctx->pc = pc, ctx->sp = sp, ctx->fp = fp)
// sp stays inside [lo, hi] throughout, so one compare each.
#define NEED(k) do { if (__builtin_expect(sp > hi - (k), 0)) goto underflow; } while (0)
#define ROOM(k) do { if (__builtin_expect(sp < lo + (k), 0)) goto overflow; } while (0)
#define PUSH(x) do { ROOM(1); *--sp = (x); } while (0)
#define LAST (sp[-1])
#define INTERNAL() do { vm_internal_error(__LINE__); goto stop; } while (0)
#define SETMOD(nm) (cur = (nm), code = cur->code, csize = cur->codesize)
// Moves pc to a target inside the current module's code.
#define JUMPTO(t) do { uintptr_t t_ = (t); \
        if (__builtin_expect(t_ - uintptr_t(code) >= csize, 0)) INTERNAL(); \
        pc = reinterpret_cast<uint8_t*>(t_); } while (0)
// Makes the module that holds t current (for calls and returns).
#define ENTERMOD(t) do { uintptr_t t_ = (t); \
        if (__builtin_expect(t_ - uintptr_t(code) >= csize, 0)) { \
            PCMODULE* nm_ = vm_module_of(t_); \
            if (!nm_) INTERNAL(); \
            SETMOD(nm_); \
        } } while (0)
// x and x + w inside the stack block, in one unsigned compare.
#define FRAMEADDR(x, w) do { if (__builtin_expect((x) - uintptr_t(base) > uintptr_t(VM_STACK) - (w), 0)) INTERNAL(); } while (0)
// The conditional jump at j on the value just popped.
#define BRANCH(val, j) do { const uint8_t* j_ = (j); \
        if (((val) == 0) == (*j_ == OP_JZ)) \
            JUMPTO(uintptr_t(j_) + 1 + uint64_t(int64_t(int16_t(pc_rd16(j_ + 1))))); \
        else \
            pc = const_cast<uint8_t*>(j_) + 3; } while (0)
// fp aligned inside [lo, hi): rotated, a misaligned distance from lo is too large as well.
#define VALIDFP() do { if (__builtin_expect(std::rotr(uint64_t(uintptr_t(fp) - uintptr_t(lo)), 3) >= uint64_t(hi - lo), 0)) INTERNAL(); } while (0)
// A double of the macro's, read through its pointer; a new double result into a slot.
#define LOADD(x, a) do { arm(ip); (x) = raw_ldd(a); disarm(); } while (0)
#define NEWDOUBLE(dst, val) do { double v_ = (val); SYNC(); double* pn_ = vm_dbl_alloc(ctx); *pn_ = v_; \
        (dst) = uintptr_t(pn_); } while (0)

    // One dispatch per instruction, each handler jumping on to the next opcode itself (an
    // indirect jump of its own predicts far better than one shared by all opcodes).
#define DISPATCH() goto *tab[*pc++]
    // The instruction's address and opcode, for the handlers that need them.
#define AT() (ip = pc - 1, op = *ip)
#define NEXT do { if (__builtin_expect(--budget == 0, 0)) goto next; DISPATCH(); } while (0)
    // A frequent successor runs without a dispatch of its own. Only while no abort check
    // falls between the two, so the check comes after the same instructions as always.
#define CHAINOK (budget > 1)
#define CHAIN(label) do { --budget; pc++; goto label; } while (0)
    static const void* const table[256] = {
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_OP_SIGNED,
        &&L_default, &&L_OP_NEG, &&L_OP_NOT, &&L_OP_COMPL, &&L_OP_INC, &&L_OP_DEC, &&L_default, &&L_OP_MUL,
        &&L_OP_DIV, &&L_OP_MOD, &&L_OP_ADD, &&L_OP_SUB, &&L_OP_SHR, &&L_OP_SHL, &&L_OP_LT, &&L_OP_GT,
        &&L_OP_LE, &&L_OP_GE, &&L_OP_EQ, &&L_OP_NE, &&L_OP_AND, &&L_OP_XOR, &&L_OP_OR, &&L_default,
        &&L_default, &&L_OP_COND, &&L_default, &&L_default, &&L_OP_ADDSET, &&L_OP_SUBSET, &&L_OP_MULSET, &&L_OP_DIVSET,
        &&L_OP_MODSET, &&L_OP_SHRSET, &&L_OP_SHLSET, &&L_OP_ANDSET, &&L_OP_XORSET, &&L_OP_ORSET, &&L_default, &&L_default,
        &&L_OP_POSTADD, &&L_OP_POSTSUB, &&L_OP_POSTINC, &&L_OP_POSTDEC, &&L_OP_ULT, &&L_OP_UGT, &&L_OP_ULE, &&L_OP_UGE,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_OP_LOAD1, &&L_OP_LOAD2, &&L_OP_LOAD4, &&L_OP_LOAD8, &&L_OP_STORE1,
        &&L_OP_STORE2, &&L_OP_STORE4, &&L_OP_STORE8, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_OP_NOP, &&L_OP_END, &&L_OP_BREAK, &&L_OP_POP, &&L_OP_POPUSE, &&L_OP_SETZ, &&L_OP_SETNZ, &&L_OP_SBYTE,
        &&L_OP_SWORD, &&L_OP_UBYTE, &&L_OP_UWORD, &&L_OP_DWTOW, &&L_OP_BITSET, &&L_OP_BITGET, &&L_OP_SDWORD, &&L_OP_UDWORD,
        &&L_OP_K16, &&L_OP_K32, &&L_OP_BASE16, &&L_OP_BASE32, &&L_OP_BASEI16, &&L_OP_BASEI32, &&L_OP_CODE16, &&L_OP_CODE32,
        &&L_OP_DATA16, &&L_OP_DATA32, &&L_OP_BSS16, &&L_OP_BSS32, &&L_OP_K64, &&L_default, &&L_default, &&L_default,
        &&L_OP_REFERLOCAL, &&L_OP_REFER, &&L_OP_JMP, &&L_OP_JZ, &&L_OP_JNZ, &&L_OP_ORJ, &&L_OP_ANDJ, &&L_OP_SWITCH,
        &&L_OP_ENTRY, &&L_OP_CALL, &&L_OP_CALLEXT170, &&L_OP_CALLEXT, &&L_OP_CALLEXT172, &&L_OP_CALLEXTDW, &&L_OP_RET, &&L_OP_RETC,
        &&L_OP_DELARG, &&L_OP_NEWOBJ, &&L_OP_ADDREF, &&L_OP_DELETE, &&L_OP_WALK, &&L_OP_RETTHREAD, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_OP_TEXTGET, &&L_OP_TEXTSET, &&L_OP_TEXTCALL, &&L_OP_VIEWGET, &&L_OP_VIEWSET, &&L_OP_VIEWCALL, &&L_OP_WNDGET, &&L_OP_WNDSET,
        &&L_OP_WNDCALL, &&L_OP_NEWYXSTR, &&L_OP_SETTEXT, &&L_OP_ADDTEXT, &&L_OP_CMPTEXT, &&L_OP_NEWADDTEXT, &&L_OP_TEXTINDEX, &&L_OP_NEWTEXT,
        &&L_OP_FADD, &&L_OP_FSUB, &&L_OP_FMUL, &&L_OP_FDIV, &&L_OP_FNEG, &&L_OP_ITOF, &&L_OP_ITOF2, &&L_OP_FTOI,
        &&L_OP_FCOPY, &&L_OP_FCLEAR, &&L_OP_FOP, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_OP_MEMSET, &&L_OP_MEMCPY, &&L_OP_MEMCMP, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_OP_LINE, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
    };
    // The steps of a loop block by their kind.
    static const void* const utab[U_COUNT] = {
        &&X_K, &&X_FLOAD1, &&X_FLOAD2, &&X_FLOAD4, &&X_FADDR, &&X_MUL, &&X_ADD, &&X_SUB, &&X_SHR, &&X_SHL, &&X_AND,
        &&X_XOR, &&X_OR, &&X_CMP, &&X_DIV, &&X_MOD, &&X_SIGNED, &&X_SEXT, &&X_ZEXT, &&X_NEG, &&X_NOT, &&X_COMPL,
        &&X_POP, &&X_JZ, &&X_JNZ, &&X_JMP, &&X_LOAD, &&X_STORE, &&X_INC, &&X_ADDSET, &&X_LINE, &&X_EXIT, &&X_FCMPK,
        &&X_CODE, &&X_DATA, &&X_BSS, &&X_FLOAD4S, &&X_BINF, &&X_BINK, &&X_MODK, &&X_DIVK,
    };
    // The operations with their right operand from the frame or a constant, by opcode - 15.
    static const void* const binf[16] = {&&F_MUL, nullptr, nullptr, &&F_ADD, &&F_SUB, &&F_SHR, &&F_SHL, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &&F_AND, &&F_XOR, &&F_OR};
    // A frame int's comparison with a constant, for a jz and for a jnz.
    static const void* const fcmp[10] = {&&C_LT, &&C_GT, &&C_LE, &&C_GE, &&C_EQ, &&C_NE, &&C_ULT, &&C_UGT, &&C_ULE, &&C_UGE};
    static const void* const fcmpn[10] = {&&CN_LT, &&CN_GT, &&CN_LE,  &&CN_GE,  &&CN_EQ,
                                          &&CN_NE, &&CN_ULT, &&CN_UGT, &&CN_ULE, &&CN_UGE};
    static const void* const bink[16] = {&&K_MUL, nullptr, nullptr, &&K_ADD, &&K_SUB, &&K_SHR, &&K_SHL, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &&K_AND, &&K_XOR, &&K_OR};
    Block* blk = nullptr;
    const UOp* u = nullptr;
    uint8_t* bs = nullptr;  // the running block's start
    const void* const* tab = table;
    const void* ctab[CONST ? 256 : 1];
    if constexpr (CONST) {
        memcpy(ctab, table, sizeof table);
        auto set = [&](int from, int to, const void* l) { for (int i = from; i <= to; i++) ctab[i] = l; };
        set(OP_INC, OP_DEC, &&L_C_REFUSE);
        set(OP_ADDSET, OP_ORSET, &&L_C_REFUSE);
        set(OP_POSTADD, OP_POSTDEC, &&L_C_REFUSE);
        set(OP_LOAD1, OP_STORE8, &&L_C_REFUSE);
        set(OP_BITSET, OP_BITGET, &&L_C_REFUSE);
        set(OP_BASE16, OP_BASEI32, &&L_C_REFUSE);
        set(OP_CODE16, OP_BSS32, &&L_C_SEG);
        set(OP_REFERLOCAL, OP_REFER, &&L_C_REF);
        set(OP_SWITCH, OP_SWITCH, &&L_default);
        set(OP_ENTRY, OP_ENTRY, &&L_C_ENTRY);
        set(OP_CALL, OP_DELETE, &&L_default);
        set(OP_WALK, OP_WALK, &&L_C_REFUSE);
        set(OP_RETTHREAD, OP_RETTHREAD, &&L_default);
        set(OP_BREAK, OP_BREAK, &&L_default);
        set(OP_LINE, OP_LINE, &&L_default);
        set(OP_END, OP_END, &&L_C_END);
        set(OP_TEXTGET, OP_NEWTEXT, &&L_C_REFUSE);
        set(OP_FADD, OP_FOP, &&L_C_REFUSE);
        set(OP_MEMSET, OP_MEMCMP, &&L_C_REFUSE);
        tab = ctab;
    }
    uint8_t op;
    goto dispatch;
next:
    budget = 1002;
    if constexpr (CONST) {
        if (++rounds > 10000) goto L_C_REFUSE;  // a loop without end is no constant
        goto dispatch;
    }
    if (vm_abort_keys()) {
        status = VM_RETURNED;
        goto done;
    }
dispatch:
    DISPATCH();

    L_OP_SIGNED: sgn = true; NEXT;
    L_OP_NEG: NEED(1); sp[0] = 0 - sp[0]; NEXT;
    L_OP_NOT: NEED(1); sp[0] = sp[0] == 0; NEXT;
    L_OP_COMPL: NEED(1); sp[0] = ~sp[0]; NEXT;

    // The operations on the two top slots, shared with the loop blocks' steps.
#define BINOPS(X) X(MUL, a * b) X(ADD, a + b) X(SUB, a - b) X(SHR, a >> (b & 63)) X(SHL, a << (b & 63)) \
    X(AND, a & b) X(XOR, a ^ b) X(OR, a | b)
#define BINOP(name, expr) L_OP_##name: NEED(2); b = sp[0]; a = sp[1]; ++sp; sp[0] = (expr); NEXT;
    BINOPS(BINOP)
#undef BINOP
    // A condition compiles to the comparison, a pop and a conditional jump on the popped
    // value: the three run as one when no abort check falls inside them.
#define CMPOP(name, expr) \
    L_OP_##name: \
        NEED(2); b = sp[0]; a = sp[1]; ++sp; v = (expr); sp[0] = v; \
        if (pop_jump(pc) && budget > 2) { \
            budget -= 2; \
            ++sp; \
            BRANCH(v, pc + 1); \
        } \
        NEXT;
    // The comparisons, shared with the loop blocks' steps.
#define CMPS(X) X(LT, int64_t(a) < int64_t(b)) X(GT, int64_t(a) > int64_t(b)) X(LE, int64_t(a) <= int64_t(b)) \
    X(GE, int64_t(a) >= int64_t(b)) X(EQ, a == b) X(NE, a != b) X(ULT, a < b) X(UGT, a > b) X(ULE, a <= b) \
    X(UGE, a >= b)
    CMPS(CMPOP)
#undef CMPOP
    L_OP_DIV: NEED(2); b = sp[0]; a = sp[1]; ++sp; sp[0] = sgn ? sdiv(a, b) : udiv(a, b); sgn = false; NEXT;
    L_OP_MOD: NEED(2); b = sp[0]; a = sp[1]; ++sp; sp[0] = sgn ? smod(a, b) : umod(a, b); sgn = false; NEXT;
    L_OP_COND: NEED(3); c = sp[0]; b = sp[1]; a = sp[2]; sp += 2; sp[0] = c ? a : b; NEXT;

    L_OP_SBYTE: NEED(1); sp[0] = sext(sp[0], 1); NEXT;
    L_OP_SWORD: NEED(1); sp[0] = sext(sp[0], 2); NEXT;
    L_OP_SDWORD: NEED(1); sp[0] = sext(sp[0], 4); NEXT;
    L_OP_UBYTE: NEED(1); sp[0] = zext(sp[0], 1); NEXT;
    L_OP_UWORD: NEED(1); sp[0] = zext(sp[0], 2); NEXT;
    L_OP_UDWORD: NEED(1); sp[0] = zext(sp[0], 4); NEXT;

#define LOADOP(opc, w) L_##opc: AT(); NEED(1); arm(ip); v = raw_ld(sp[0], w); disarm(); sp[0] = v; NEXT;
    LOADOP(OP_LOAD1, 1)
    LOADOP(OP_LOAD2, 2)
    LOADOP(OP_LOAD4, 4)
    LOADOP(OP_LOAD8, 8)
#undef LOADOP
#define STOREOP(opc, w) \
    L_##opc: \
        AT(); \
        NEED(2); v = sp[0]; arm(ip); raw_st(sp[1], v, w); disarm(); ++sp; sp[0] = zext(v, w); \
        if (*pc == OP_POP) { pc++; ++sp; } \
        NEXT;
    STOREOP(OP_STORE1, 1)
    STOREOP(OP_STORE2, 2)
    STOREOP(OP_STORE4, 4)
    STOREOP(OP_STORE8, 8)
#undef STOREOP

    // Cells of 4 bytes (int) take a path of their own with the width known.
#define INCBODY(w, step, post) do { \
        arm(ip); \
        c = raw_ld(a, w); \
        uint64_t n_ = c step 1; \
        raw_st(a, n_, w); \
        disarm(); \
        sp[0] = post ? c : zext(n_, w); \
    } while (0)
#define INCOP(opc, step, post, fuse) \
    L_##opc: { \
        AT(); \
        uint8_t wb = *pc++; \
        NEED(1); \
        a = sp[0]; \
        if (wb == 4) { \
            INCBODY(4, step, post); \
        } else { \
            int w = cellwidth(wb); \
            INCBODY(w, step, post); \
        } \
        if (fuse && *pc == OP_POP) { pc++; ++sp; } \
        NEXT; \
    }
    INCOP(OP_INC, +, false, true)
    INCOP(OP_DEC, -, false, false)
    INCOP(OP_POSTINC, +, true, true)
    INCOP(OP_POSTDEC, -, true, false)
#undef INCOP
#undef INCBODY
    L_OP_POSTADD: L_OP_POSTSUB: { AT();
        int w = cellwidth(*pc++);
        NEED(2);
        v = sp[0];
        a = sp[1];
        arm(ip);
        c = raw_ld(a, w);
        raw_st(a, op == OP_POSTADD ? c + v : c - v, w);
        disarm();
        ++sp;
        sp[0] = c;
        if (op == OP_POSTADD && *pc == OP_POP) { pc++; ++sp; }
        NEXT;
    }
    L_OP_ADDSET: { AT();
        uint8_t wb = *pc++;
        NEED(2);
        v = sp[0];
        a = sp[1];
        arm(ip);
        uint64_t n;
        if (wb == 4) {
            n = raw_ld(a, 4) + v;
            raw_st(a, n, 4);
            n = zext(n, 4);
        } else {
            int w = cellwidth(wb);
            n = raw_ld(a, w) + v;
            raw_st(a, n, w);
            n = zext(n, w);
        }
        disarm();
        ++sp;
        sp[0] = n;
        if (*pc == OP_POP) { pc++; ++sp; }
        if (*pc == OP_JMP && CHAINOK) CHAIN(L_OP_JMP);  // the end of a loop's body
        NEXT;
    }
    L_OP_SUBSET: L_OP_MULSET: L_OP_DIVSET: L_OP_MODSET:
    L_OP_SHRSET: L_OP_SHLSET: L_OP_ANDSET: L_OP_XORSET: L_OP_ORSET: { AT();
        int w = cellwidth(*pc++);
        NEED(2);
        v = sp[0];
        a = sp[1];
        bool s = sgn && (op == OP_DIVSET || op == OP_MODSET);
        arm(ip);
        c = raw_ld(a, w);
        uint64_t n = compound(op, c, v, w, s);
        raw_st(a, n, w);
        disarm();
        if (op == OP_DIVSET || op == OP_MODSET) sgn = false;
        ++sp;
        sp[0] = s ? sext(n, w) : zext(n, w);
        if (op == OP_ADDSET && *pc == OP_POP) { pc++; ++sp; }
        NEXT;
    }

    L_OP_BITSET: L_OP_BITGET: { AT();
        int w = bitcell(pc[0]);
        uint8_t shift = pc[1] & 63;
        uint64_t mask = bitmask(pc[2]);
        pc += 3;
        if (op == OP_BITSET) {
            NEED(2);
            v = sp[0];
            a = sp[1];
            arm(ip);
            c = raw_ld(a, w);
            c = (c & ~(mask << shift)) | ((v & mask) << shift);
            raw_st(a, c, w);
            disarm();
            ++sp;
            sp[0] = v;
        } else {
            NEED(1);
            arm(ip);
            c = raw_ld(sp[0], w);
            disarm();
            sp[0] = (c >> shift) & mask;
        }
        NEXT;
    }

    L_OP_K16:
        v = pc_rd16(pc);
        pc += 2;
        // Division or remainder by a constant takes it from here (the slot keeps it).
        if (pc[0] == OP_SIGNED && uint8_t(pc[1] - OP_DIV) < 2 && budget > 2 && sp > lo && sp < hi) {
            budget -= 2;
            sp[-1] = v;
            sp[0] = pc[1] == OP_MOD ? smod(sp[0], v) : sdiv(sp[0], v);
            sgn = false;
            pc += 2;
            NEXT;
        }
        if (uint8_t(pc[0] - OP_DIV) < 2 && CHAINOK && sp > lo && sp < hi) {
            --budget;
            sp[-1] = v;
            sp[0] = *pc == OP_MOD ? (sgn ? smod(sp[0], v) : umod(sp[0], v)) : (sgn ? sdiv(sp[0], v) : udiv(sp[0], v));
            sgn = false;
            pc++;
            NEXT;
        }
        PUSH(v);
        NEXT;
    L_OP_K32: v = pc_rd32(pc); pc += 4; PUSH(v); NEXT;
    L_OP_K64: v = pc_rd64(pc); pc += 8; PUSH(v); NEXT;
    L_OP_BASE16: {
        uintptr_t x = uintptr_t(fp) + uint64_t(int64_t(int16_t(pc_rd16(pc))));
        pc += 2;
        uint8_t nx = *pc;
        if (nx == OP_LOAD4) {
            pc++;
            FRAMEADDR(x, 4u);
            v = pc_rd32(reinterpret_cast<const uint8_t*>(x));
            // An int of the frame, the operand of what follows: the instructions below run
            // as one while no abort check falls among them, and leave the stack's memory as
            // they would one by one (a popped slot keeps its value: a later jump, return or
            // setz reads it).
            int n = 0;  // instructions taken beyond this one
            const uint8_t* q = pc;
            if (*q == OP_SDWORD) v = sext(v, 4), n = 1, q++;
            uint8_t o = *q;
            if ((o == OP_K16 || o == OP_K32) && sp > lo + 1) {
                const uint8_t* r = q + (o == OP_K16 ? 3 : 5);
                uint64_t k = o == OP_K16 ? pc_rd16(q + 1) : pc_rd32(q + 1);
                uint8_t o2 = *r;
                if (is_cmp(o2) && pop_jump(r + 1) && budget > n + 4) {  // the test of a loop or an if
                    budget -= n + 4;
                    c = cmpop(o2, v, k);
                    sp[-1] = c;
                    sp[-2] = k;
                    BRANCH(c, r + 2);
                    NEXT;
                }
                if ((o2 == OP_ADD || o2 == OP_SUB) && budget > n + 2) {
                    budget -= n + 2;
                    sp[-2] = k;
                    *--sp = o2 == OP_ADD ? v + k : v - k;
                    pc = const_cast<uint8_t*>(r) + 1;
                    NEXT;
                }
            } else if ((o == OP_MUL || o == OP_ADD) && sp > lo && sp < hi && budget > n + 1) {
                budget -= n + 1;
                sp[-1] = v;
                sp[0] = o == OP_MUL ? sp[0] * v : sp[0] + v;
                pc = const_cast<uint8_t*>(q) + 1;
                NEXT;
            } else if (o == OP_SETNZ && q[1] == OP_JNZ && sp > lo + 1 && budget > n + 2) {  // c ? n : ...
                budget -= n + 2;
                sp[-2] = 1;
                *--sp = v;
                JUMPTO(uintptr_t(q) + 2 + uint64_t(int64_t(int16_t(pc_rd16(q + 2)))));
                NEXT;
            } else if (o == OP_POP && sp > lo && budget > n + 1) {  // return n;
                budget -= n + 1;
                sp[-1] = v;
                pc = const_cast<uint8_t*>(q) + 1;
                if (!CONST && *pc == OP_RETC && CHAINOK) CHAIN(L_OP_RETC);
                NEXT;
            }
            if (n && CHAINOK) {
                --budget;
                pc++;  // past the sign extension
            } else {
                v = pc_rd32(reinterpret_cast<const uint8_t*>(x));
            }
            PUSH(v);
            if (*pc == OP_BASE16 && CHAINOK) CHAIN(L_OP_BASE16);
            NEXT;
        }
        if (nx == OP_LOAD1 || nx == OP_LOAD2) {
            pc++;
            FRAMEADDR(x, uintptr_t(nx == OP_LOAD1 ? 1 : 2));
            const auto* p = reinterpret_cast<const uint8_t*>(x);
            PUSH(nx == OP_LOAD1 ? *p : pc_rd16(p));
            NEXT;
        }
        // ++ or -- of an int of the frame: the address is pushed, then replaced by the value.
        if ((uint8_t(nx - OP_INC) < 2 || uint8_t(nx - OP_POSTINC) < 2) && pc[1] == 4 && CHAINOK && sp > lo &&
            x - uintptr_t(base) <= uintptr_t(VM_STACK) - 4) {
            --budget;
            auto* p = reinterpret_cast<uint8_t*>(x);
            uint32_t old = pc_rd32(p), now = nx == OP_INC || nx == OP_POSTINC ? old + 1 : old - 1;
            pc_wr32(p, now);
            sp[-1] = nx >= OP_POSTINC ? old : now;
            pc += 2;
            if (nx != OP_DEC && nx != OP_POSTDEC && *pc == OP_POP)
                pc++;  // the pop the increment takes
            else
                --sp;
            if (*pc == OP_JMP && CHAINOK) CHAIN(L_OP_JMP);
            NEXT;
        }
        FRAMEADDR(x, 1u);
        PUSH(x);
        if (*pc == OP_BASE16 && CHAINOK) CHAIN(L_OP_BASE16);  // the value assigned to it
        NEXT;
    }
    L_OP_BASEI16: { AT();
        int64_t off = int16_t(pc_rd16(pc));
        pc += 2;
        uintptr_t x = uintptr_t(fp) + uint64_t(off);
        if (op == OP_BASEI16) {
            NEED(1);
            x += uint64_t(int64_t(int16_t(uint16_t(sp[0]))));
        }
        uint8_t nx = *pc;
        if (nx >= OP_LOAD1 && nx <= OP_LOAD4) {
            int w = 1 << (nx - OP_LOAD1);
            pc++;
            FRAMEADDR(x, uintptr_t(w));
            const auto* p = reinterpret_cast<const uint8_t*>(x);
            PUSH(w == 1 ? *p : w == 2 ? pc_rd16(p) : pc_rd32(p));
        } else {
            FRAMEADDR(x, 1u);
            PUSH(x);
        }
        NEXT;
    }
    L_OP_BASE32: L_OP_BASEI32: { AT();
        int64_t off = int32_t(pc_rd32(pc));
        pc += 4;
        uintptr_t x = uintptr_t(fp) + uint64_t(off);
        if (op == OP_BASEI32) {
            NEED(1);
            x += sp[0];
        }
        FRAMEADDR(x, 1u);
        PUSH(x);
        NEXT;
    }
    L_OP_CODE16:
        v = uintptr_t(code) + pc_rd16(pc);
        pc += 2;
        PUSH(v);
        if (*pc == OP_BASE16 && CHAINOK) CHAIN(L_OP_BASE16);  // a call's first argument
        NEXT;
    L_OP_CODE32: v = uintptr_t(code) + pc_rd32(pc); pc += 4; PUSH(v); NEXT;
    L_OP_DATA16: v = uintptr_t(cur->data) + pc_rd16(pc); pc += 2; PUSH(v); NEXT;
    L_OP_DATA32: v = uintptr_t(cur->data) + pc_rd32(pc); pc += 4; PUSH(v); NEXT;
    L_OP_BSS16: v = uintptr_t(cur->bss) + pc_rd16(pc); pc += 2; PUSH(v); NEXT;
    L_OP_BSS32: v = uintptr_t(cur->bss) + pc_rd32(pc); pc += 4; PUSH(v); NEXT;

    L_OP_REFERLOCAL: INTERNAL();
    L_OP_REFER: {
        uint32_t o = pc_rd32(pc);
        pc += 8;
        if (!cur->link || o < 4 || uint64_t(o) + PCL_MINSIZE > cur->linksize) INTERNAL();
        uint8_t* rec = cur->link + o;
        v = pc_rd64(rec + PCL_ADDR);
        if (!v) {
            SYNC();
            v = vm_link_ref(cur, rec);
            if (!v) {
                if (rec[PCL_KIND] == PCL_API) {
                    win_trace("textapi(%d)\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n", int(pc_rd32(rec + PCL_NUMBER)));  // textapi(%d)が見つかりません
                } else {
                    size_t room = cur->linksize - o - PCL_NAME;
                    win_trace("\x83\x5F\x83\x43\x83\x69\x83\x7E\x83\x62\x83\x4E\x83\x8A\x83\x93\x83\x4E\x83\x47\x83\x89\x81\x5B\n%s \x82\xC5\x8A\x4F\x95\x94\x8E\x51\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9 %.*s \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n", modname(cur),  // ダイナミックリンクエラー%s で外部参照している %.*s が見つかりません
                              int(strnlen(reinterpret_cast<const char*>(rec + PCL_NAME), room)),
                              reinterpret_cast<const char*>(rec + PCL_NAME));
                }
                PUSH(0);
                goto stop;
            }
            pc_wr64(rec + PCL_ADDR, v);
            if (rec[PCL_KIND] == PCL_API && pc_rd32(rec + PCL_NUMBER) == 540) cur->flags &= ~PCM_KEPT;
        }
        PUSH(v);
        NEXT;
    }

    L_OP_NOP: NEXT;
    L_OP_END: ctx->result = 0; goto stop;
    L_OP_BREAK: status = VM_BREAK; goto done;
    L_OP_POP: L_OP_POPUSE:
        NEED(1);
        ++sp;
        if (!CONST && *pc == OP_RETC && CHAINOK) CHAIN(L_OP_RETC);  // a return statement
        NEXT;
    L_OP_SETZ: LAST = 0; NEXT;
    L_OP_SETNZ:
        LAST = 1;
        if (*pc == OP_JNZ && CHAINOK) CHAIN(L_OP_JNZ);  // the jump over the other arm of ?:
        NEXT;
    L_OP_DWTOW: NEXT;

    L_OP_JMP: {
        uintptr_t t = uintptr_t(pc) + uint64_t(int64_t(int16_t(pc_rd16(pc)))), from = uintptr_t(pc - 1);
        JUMPTO(t);
        if constexpr (!CONST) {
            if (t < from && !vm_noblocks) {  // a loop's jump back
                if (--budget == 0) goto next;
                goto block_enter;
            }
        }
        NEXT;
    }
    L_OP_JZ:
        if (LAST == 0)
            JUMPTO(uintptr_t(pc) + uint64_t(int64_t(int16_t(pc_rd16(pc)))));
        else
            pc += 2;
        NEXT;
    L_OP_JNZ:
        if (LAST != 0)
            JUMPTO(uintptr_t(pc) + uint64_t(int64_t(int16_t(pc_rd16(pc)))));
        else
            pc += 2;
        NEXT;
    L_OP_ORJ: L_OP_ANDJ: AT();
        NEED(1);
        if ((sp[0] != 0) == (op == OP_ORJ)) {
            sp[0] = op == OP_ORJ;
            JUMPTO(uintptr_t(pc) + pc_rd16(pc));
        } else {
            sp[0] = op == OP_ANDJ;
            pc += 2;
        }
        NEXT;
    L_OP_SWITCH: { AT();
        uint64_t o = pc_rd32(pc);
        pc += 4;
        v = LAST;
        for (;; o += 8) {
            if (o + 8 > cur->datasize) INTERNAL();
            uint16_t t = pc_rd16(cur->data + o + 4);
            if (!t) break;
            if (pc_rd32(cur->data + o) == v) {
                JUMPTO(uintptr_t(ip) + t);
                break;
            }
        }
        NEXT;
    }

    L_OP_ENTRY: {
        uint8_t nargs = pc[0];
        uint64_t size = (uint64_t(pc_rd32(pc + 1)) + 7) & ~uint64_t(7);
        pc += 5;
        if (size < 8) size = 8;  // every frame holds its temporaries slot
        PUSH(uint64_t(uintptr_t(fp)));
        fp = sp;
        bool fits = uintptr_t(fp) >= uintptr_t(base) + 8 + size;
        if (!fits) {
            SYNC();
            fits = size <= UINT32_MAX && vm_stack_check(ctx, uint32_t(size));
        }
        if (fits) {
            uint8_t* f = reinterpret_cast<uint8_t*>(fp);
            if (!(cur->flags & PCM_CLEARLOCALS)) {
                fp[-1] = 0;
            } else if (size <= 32) {  // the usual small frame: no call
                fp[-1] = 0;
                if (size > 8) fp[-2] = 0;
                if (size > 16) fp[-3] = 0;
                if (size > 24) fp[-4] = 0;
            } else {
                memset(f - size, 0, size);
            }
            sp = reinterpret_cast<uint64_t*>(f - size);
            NEXT;
        }
        if (size > UINT32_MAX) win_trace_show("\x83\x58\x83\x5E\x83\x62\x83\x4E\x82\xAA\x88\xEC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\n");  // スタックが溢れました
        // The call returns 0 without running.
        fp = reinterpret_cast<uint64_t*>(*sp++);
        if (sp == ctx->bottom) {
            ctx->result = 0;
            status = VM_RETURNED;
            goto done;
        }
        NEED(1);
        v = *sp++;
        ENTERMOD(v);
        pc = reinterpret_cast<uint8_t*>(v);
        if (nargs & 7) INTERNAL();
        NEED(nargs / 8 + 1);
        sp += nargs / 8;
        sp[0] = 0;
        NEXT;
    }
    L_OP_CALL: {
        uint8_t n = *pc++;
        if (n & 7) INTERNAL();
        NEED(n / 8 + 1);
        v = sp[n / 8];
        ENTERMOD(v);
        uint8_t* f = reinterpret_cast<uint8_t*>(v);
        if (*f != OP_ENTRY) INTERNAL();
        PUSH(uint64_t(uintptr_t(pc)));
        pc = f;
        if (CHAINOK) CHAIN(L_OP_ENTRY);  // the target was just read: it is an entry
        NEXT;
    }
    L_OP_CALLEXT170: L_OP_CALLEXT: L_OP_CALLEXT172: L_OP_CALLEXTDW: { AT();
        uint8_t n = *pc++;
        bool wide = op == OP_CALLEXTDW || op == OP_CALLEXT172;
        if (n & 7) INTERNAL();
        NEED(n / 8 + 1);
        uint64_t* args = sp;
        sp += n / 8;
        if (n > 112) {
            if (wide)
                win_trace("WindowsAPI/YXAPI\x8A\xD6\x90\x94\x8C\xC4\x8F\x6F\x82\xCC\x88\xF8\x90\x94\x82\xCD" "14\x8C\xC2\x82\xDC\x82\xC5\x82\xC5\x82\xB7(%d)\n", int(n));  // WindowsAPI/YXAPI関数呼出の引数は14個までです(%d)
            else
                win_trace("mp%d %d\n", __LINE__, int(n));
            NEXT;
        }
        VMAPIFN fn = vm_api_function(sp[0]);
        if (!fn) {
            win_trace("API\x8A\xD6\x90\x94\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x82\xE0\x82\xCC\x82\xF0\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5\x82\xDC\x82\xB5\x82\xBD(%s code+%u)\n", modname(cur), unsigned(ip - code));  // API関数ではないものを呼び出しました(%s code+%u)
            goto stop;
        }
        SYNC();
        v = uint64_t(fn(args, n / 8));
        sp[0] = wide ? v : uint16_t(v);
        NEXT;
    }
    // Leaves the frame with its return value rv: the run ends at the bottom frame, else pc
    // goes back to the return address.
#define LEAVE(rv) do { \
        VALIDFP(); \
        if (fp[-1]) {  /* the frame has temporaries */ \
            SYNC(); \
            vm_frame_cleanup(ctx); \
        } \
        sp = fp; \
        fp = reinterpret_cast<uint64_t*>(*sp++); \
        if (sp == ctx->bottom) { \
            ctx->result = (rv); \
            status = VM_RETURNED; \
            goto done; \
        } \
        NEED(1); \
        v = *sp++; \
        ENTERMOD(v); \
        pc = reinterpret_cast<uint8_t*>(v); \
    } while (0)
    L_OP_RETC: {
        uint64_t rv = LAST;
        LEAVE(rv);
        NEED(1);
        sp[0] = rv;
        if (*pc == OP_DELARG && CHAINOK) CHAIN(L_OP_DELARG);  // the caller's half of the convention
        NEXT;
    }
    L_OP_RET: {
        uint8_t n = *pc++;
        uint64_t rv = LAST;
        LEAVE(rv);
        if (n & 7) INTERNAL();
        NEED(n / 8 + 1);
        sp += n / 8;
        sp[0] = rv;
        NEXT;
    }
    L_OP_DELARG: {
        uint8_t n = *pc++;
        if (n & 7) INTERNAL();
        NEED(n / 8 + 1);
        v = sp[0];
        sp += n / 8;
        sp[0] = v;
        if (*pc == OP_ADD && CHAINOK) CHAIN(L_OP_ADD);  // f(...) + f(...)
        NEXT;
    }
    L_OP_RETTHREAD:
        VALIDFP();
        SYNC();
        vm_frame_cleanup(ctx);
        thr_exit();

    L_OP_NEWOBJ: NEED(1); SYNC(); vm_frame_addtemp(ctx, reinterpret_cast<HTEXT>(sp[0])); NEXT;
    L_OP_ADDREF: text_addref(reinterpret_cast<HTEXT>(LAST)); NEXT;
    L_OP_DELETE: {
        NEED(1);
        SYNC();
        HTEXT t = reinterpret_cast<HTEXT>(sp[0]);
        HTEXT* slot = vm_frame_slot(ctx);
        if (HTEXT list = slot ? as_list(*slot) : nullptr) text_removeptr(list, t);
        text_free(t);
        NEXT;
    }

    L_OP_TEXTGET: L_OP_VIEWGET: L_OP_WNDGET: AT();
        NEED(3);
        SYNC();
        c = sp[0], b = sp[1], a = sp[2];
        sp += 2;
        sp[0] = uint64_t(op == OP_TEXTGET   ? vm_text_get(a, uint32_t(b), uint32_t(c))
                         : op == OP_VIEWGET ? vm_view_get(a, uint32_t(b), uint32_t(c))
                                            : vm_wnd_get(a, uint32_t(b), uint32_t(c)));
        NEXT;
    L_OP_TEXTSET: L_OP_VIEWSET: L_OP_WNDSET: { AT();
        NEED(4);
        SYNC();
        uint64_t val = sp[0];
        c = sp[1], b = sp[2], a = sp[3];
        sp += 3;
        sp[0] = uint64_t(op == OP_TEXTSET   ? vm_text_set(a, uint32_t(b), uint32_t(c), val)
                         : op == OP_VIEWSET ? vm_view_set(a, uint32_t(b), uint32_t(c), val)
                                            : vm_wnd_set(a, uint32_t(b), uint32_t(c), val));
        NEXT;
    }
    L_OP_TEXTCALL: L_OP_VIEWCALL: { AT();
        NEED(4);
        SYNC();
        uint32_t kind = uint32_t(sp[0]);
        c = sp[1], b = sp[2], a = sp[3];
        sp += 3;
        if (op == OP_TEXTCALL) {
            v = uint64_t(vm_text_call(a, uint32_t(b), c, kind));
            if (uint32_t(b) == VMT_NEWTEXTCALL) vm_frame_addtemp(ctx, reinterpret_cast<HTEXT>(v));
        } else {
            v = uint64_t(vm_view_call(a, uint32_t(b), c, kind));
        }
        sp[0] = v;
        NEXT;
    }
    L_OP_WNDCALL:
        NEED(3);
        SYNC();
        c = sp[0], b = sp[1], a = sp[2];
        sp += 2;
        sp[0] = uint64_t(vm_wnd_call(a, uint32_t(b), c));
        NEXT;
    L_OP_NEWYXSTR: L_OP_NEWTEXT: { AT();
        SYNC();
        HTEXT t = op == OP_NEWYXSTR ? vm_newyxstr() : vm_newtext();
        PUSH(uint64_t(uintptr_t(t)));
        NEXT;
    }
    L_OP_SETTEXT: L_OP_ADDTEXT: { AT();
        NEED(2);
        b = sp[0];
        arm(ip);
        a = raw_ld(sp[1], 8);
        disarm();
        SYNC();
        if (op == OP_SETTEXT)
            vm_settext(reinterpret_cast<HTEXT>(a), reinterpret_cast<const void*>(b));
        else
            vm_addtext(reinterpret_cast<HTEXT>(a), reinterpret_cast<const void*>(b));
        ++sp;
        NEXT;
    }
    L_OP_CMPTEXT: { AT();
        NEED(2);
        SYNC();
        b = uintptr_t(vm_cmpstr(sp[0]));
        a = uintptr_t(vm_cmpstr(sp[1]));
        arm(ip);
        int r = raw_strcmp(a, b);
        disarm();
        ++sp;
        sp[0] = uint64_t(int64_t(r));
        NEXT;
    }
    L_OP_NEWADDTEXT:
        NEED(2);
        SYNC();
        b = sp[0], a = sp[1];
        ++sp;
        sp[0] = uintptr_t(vm_newaddtext(ctx, reinterpret_cast<const void*>(a), reinterpret_cast<const void*>(b)));
        NEXT;
    L_OP_TEXTINDEX: AT();
        NEED(2);
        b = sp[0];
        arm(ip);
        a = raw_ld(sp[1], 8);
        disarm();
        SYNC();
        ++sp;
        sp[0] = uintptr_t(vm_textindex(reinterpret_cast<HTEXT>(a), int32_t(uint32_t(b))));
        NEXT;
    L_OP_WALK: {
        uint8_t f = pc[0];
        uint8_t* offat = pc + 1;
        pc += 3;
        NEED(4);
        SYNC();
        if (!vm_walk_step(sp, f)) {
            sp += 4;
            JUMPTO(uintptr_t(offat) + uint64_t(int64_t(int16_t(pc_rd16(offat)))));
        }
        NEXT;
    }

    L_OP_FADD: L_OP_FSUB: L_OP_FMUL: L_OP_FDIV: { AT();
        NEED(2);
        double x, y;
        LOADD(x, sp[1]);
        LOADD(y, sp[0]);
        double r = op == OP_FADD ? x + y : op == OP_FSUB ? x - y : op == OP_FMUL ? x * y : x / y;
        ++sp;
        NEWDOUBLE(sp[0], r);
        NEXT;
    }
    L_OP_FNEG: L_OP_FCOPY: { AT();
        NEED(1);
        double x;
        LOADD(x, sp[0]);
        NEWDOUBLE(sp[0], op == OP_FNEG ? bitsd(dbits(x) ^ (uint64_t(1) << 63)) : x);
        NEXT;
    }
    L_OP_ITOF: NEED(1); NEWDOUBLE(sp[0], double(int32_t(uint32_t(sp[0])))); NEXT;
    L_OP_ITOF2: NEED(2); NEWDOUBLE(sp[1], double(sp[1])); NEXT;
    L_OP_FTOI: { AT();
        NEED(1);
        double x;
        LOADD(x, sp[0]);
        sp[0] = uint64_t(ftoi(x));
        NEXT;
    }
    L_OP_FCLEAR: SYNC(); vm_dbl_release(ctx, 1); NEXT;
    L_OP_FOP: { AT();
        uint8_t sub = *pc++;
        if (!((sub >= OP_LT && sub <= OP_NE) || (sub >= OP_ADDSET && sub <= OP_DIVSET))) {
            vm_internal_error(__LINE__);
            NEXT;
        }
        NEED(2);
        a = sp[1];
        double x, y;
        LOADD(x, a);
        LOADD(y, sp[0]);
        switch (sub) {
        case OP_LT: v = x < y; break;
        case OP_GT: v = x > y; break;
        case OP_LE: v = x <= y; break;
        case OP_GE: v = x >= y; break;
        case OP_EQ: v = x == y; break;
        case OP_NE: v = x != y; break;
        default: {
            double r = sub == OP_ADDSET ? x + y : sub == OP_SUBSET ? x - y : sub == OP_MULSET ? x * y : x / y;
            arm(ip);
            raw_std(a, r);
            disarm();
            v = a;
            break;
        }
        }
        ++sp;
        sp[0] = v;
        NEXT;
    }

    L_OP_MEMSET: L_OP_MEMCPY: L_OP_MEMCMP: { AT();
        NEED(3);
        uint32_t n = uint32_t(sp[0]);
        b = sp[1], a = sp[2];
        arm(ip);
        if (op == OP_MEMSET)
            raw_fill(a, int(b), n);
        else if (op == OP_MEMCPY)
            raw_move(a, b, n);
        else
            a = uint64_t(int64_t(raw_cmp(a, b, n)));
        disarm();
        sp += 2;
        sp[0] = a;
        NEXT;
    }
    L_OP_LINE:
        if (vm_debug) win_trace("%s(%d)\n", cur->path ? cur->path : "", int(pc_rd32(pc)));
        pc += 4;
        NEXT;

    L_default:
        pc += pcode_oplen[pc[-1]];  // no effect
        NEXT;

    // ---- loop blocks (pc at the block's start; the abort count is taken for a whole pass) ----
block_enter:
    if constexpr (!CONST) {
        blk = block_at(pc, code + csize);
        if (!blk) DISPATCH();
        if (!blk->ready) {
            for (UOp& o : blk->ops) {
                o.h = utab[o.kind];
                if (o.kind == U_BINF || o.kind == U_BINK) o.h = (o.kind == U_BINF ? binf : bink)[o.op - OP_MUL];
                if (o.kind == U_INC && o.w == 4) o.h = &&X_INC4;
                if (o.kind == U_FCMPK) o.h = (o.pop ? fcmp : fcmpn)[o.w < OP_ULT ? o.w - OP_LT : o.w - OP_ULT + 6];
                if (o.kind == U_JMP && o.k == 0 && blk->net == 0) o.h = &&X_LOOP;
                if (o.kind == U_ADDSET && o.w == 4) o.h = &&X_ADDSET4;
                if (o.kind == U_MODK && o.magic && !o.pow2) o.h = o.add ? &&MK_ADD : &&MK_MUL;
            }
            blk->ready = true;
        }
    }
block_pass:
    if constexpr (!CONST) {
        if (budget <= blk->count || sp > hi - blk->need || sp < lo + blk->room) DISPATCH();
        if (blk->frame && uintptr_t(fp) + uint64_t(blk->fmin) - uintptr_t(base) >
                              uintptr_t(VM_STACK) - uint64_t(blk->fmax - blk->fmin))
            DISPATCH();
        bs = pc;
        u = blk->ops.data();
        goto *u->h;
    }
#define UNEXT goto *(++u)->h
#define UFRAME(u) (reinterpret_cast<const uint8_t*>(uintptr_t(fp) + (u)->k))
// Leaves the block after u's instruction, at t (from the block's start), the instructions
// up to there counted.
#define ULEAVE(t) do { budget -= u->cnt; pc = bs + (t); DISPATCH(); } while (0)
// A store that reached the block's own bytes: they run one by one from the next instruction.
#define UWROTE(a, w) do { if ((a) + (w) > uintptr_t(bs) && (a) < uintptr_t(bs) + blk->len) ULEAVE(u[1].at); } while (0)
    X_K: *--sp = u->k; UNEXT;
    X_FLOAD1: *--sp = *UFRAME(u); UNEXT;
    X_FLOAD2: *--sp = pc_rd16(UFRAME(u)); UNEXT;
    X_FLOAD4: *--sp = pc_rd32(UFRAME(u)); UNEXT;
    X_FLOAD4S: *--sp = sext(pc_rd32(UFRAME(u)), 4); UNEXT;
    X_BINF: X_BINK: UNEXT;  // replaced by the forms of their operations
    // The right operand from a frame int or a constant.
#define XBINF(name, expr) \
    F_##name: \
        b = pc_rd32(UFRAME(u)); \
        if (u->sx) b = sext(b, 4); \
        sp[-1] = b; a = sp[0]; sp[0] = (expr); UNEXT; \
    K_##name: b = u->k; sp[-1] = b; a = sp[0]; sp[0] = (expr); UNEXT;
    BINOPS(XBINF)
#undef XBINF
    // The remainder by a constant through its reciprocal, with or without the add step; a
    // signed one takes the dividend's sign.
#define XMODK(name, quot) \
    MK_##name: { \
        sp[-1] = u->k; \
        a = sp[0]; \
        bool neg = (sgn || u->sx) && int64_t(a) < 0; \
        sgn = false; \
        uint64_t m = neg ? 0 - a : a; \
        c = uint64_t((static_cast<unsigned __int128>(m) * u->k2) >> 64); \
        v = m - (quot) * u->k; \
        sp[0] = neg ? 0 - v : v; \
        UNEXT; \
    }
    XMODK(ADD, ((((m - c) >> 1) + c) >> u->shift))
    XMODK(MUL, (c >> u->shift))
#undef XMODK
    X_MODK: X_DIVK: {
        sp[-1] = u->k;
        bool sg = sgn || u->sx, mod = u->kind == U_MODK;
        sgn = false;
        a = sp[0];
        if (!u->magic) {
            sp[0] = mod ? (sg ? smod(a, u->k) : umod(a, u->k)) : (sg ? sdiv(a, u->k) : udiv(a, u->k));
            UNEXT;
        }
        // The quotient of the magnitudes; a signed result takes the dividend's sign.
        bool neg = sg && int64_t(a) < 0;
        uint64_t m = neg ? 0 - a : a, q = udiv_magic(m, u);
        v = mod ? m - q * u->k : q;
        sp[0] = neg ? 0 - v : v;
        UNEXT;
    }
    X_FADDR: *--sp = uintptr_t(fp) + u->k; UNEXT;
    X_CODE: *--sp = uintptr_t(code) + u->k; UNEXT;
    X_DATA: *--sp = uintptr_t(cur->data) + u->k; UNEXT;
    X_BSS: *--sp = uintptr_t(cur->bss) + u->k; UNEXT;
#define XBIN(name, expr) X_##name: b = sp[0]; a = sp[1]; ++sp; sp[0] = (expr); UNEXT;
    BINOPS(XBIN)
    XBIN(CMP, cmpop(u->op, a, b))
#undef XBIN
#undef BINOPS
    X_DIV: b = sp[0]; a = sp[1]; ++sp; sp[0] = sgn ? sdiv(a, b) : udiv(a, b); sgn = false; UNEXT;
    X_MOD: b = sp[0]; a = sp[1]; ++sp; sp[0] = sgn ? smod(a, b) : umod(a, b); sgn = false; UNEXT;
    X_SIGNED: sgn = true; UNEXT;
    X_SEXT: sp[0] = sext(sp[0], u->w); UNEXT;
    X_ZEXT: sp[0] = zext(sp[0], u->w); UNEXT;
    X_NEG: sp[0] = 0 - sp[0]; UNEXT;
    X_NOT: sp[0] = sp[0] == 0; UNEXT;
    X_COMPL: sp[0] = ~sp[0]; UNEXT;
    X_POP: ++sp; UNEXT;
    X_JZ: if (sp[-1] == 0) goto x_taken; UNEXT;
    X_JNZ: if (sp[-1] != 0) goto x_taken; UNEXT;
x_taken:
    budget -= u->cnt;
    pc = bs + u->at + 3;
    JUMPTO(uintptr_t(bs) + u->k);
    DISPATCH();
    X_FCMPK: UNEXT;  // replaced by the forms of its comparisons
#define XFCMP1(lab, expr, taken) \
    lab: \
        a = pc_rd32(UFRAME(u)); \
        if (u->sx) a = sext(a, 4); \
        b = u->k2; \
        c = (expr); \
        sp[-1] = c; \
        sp[-2] = b; \
        if (taken) goto x_fcmp_taken; \
        UNEXT;
#define XFCMP(name, expr) XFCMP1(C_##name, expr, c == 0) XFCMP1(CN_##name, expr, c != 0)
    CMPS(XFCMP)
#undef XFCMP
#undef XFCMP1
#undef CMPS
x_fcmp_taken:
        budget -= u->cnt;
        pc = bs + u->at + 3;
        JUMPTO(uintptr_t(bs) + u->at + int64_t(u->off2));
        DISPATCH();
    // The jump back to the start of a block that leaves the stack as it found it: the next
    // pass needs no checks but the abort count's.
    X_LOOP:
        budget -= u->cnt;
        pc = bs;
        if (budget <= blk->count) DISPATCH();
        u = blk->ops.data();
        goto *u->h;
    X_JMP: {
        budget -= u->cnt;
        pc = bs + u->at + 3;
        uintptr_t t = uintptr_t(bs) + u->k;
        JUMPTO(t);
        if (t == uintptr_t(bs)) {  // the next pass
            if (blk->net == 0 && budget > blk->count) {  // sp and fp as at the last pass's checks
                u = blk->ops.data();
                goto *u->h;
            }
            goto block_pass;
        }
        if (t < uintptr_t(bs) + u->at) goto block_enter;
        DISPATCH();
    }
    X_LOAD:
        ip = bs + u->at;
        arm(ip);
        v = raw_ld(sp[0], u->w);
        disarm();
        sp[0] = v;
        UNEXT;
    // An int cell of the stack block (a frame's): no guard, and no code can lie there.
    X_INC4:
        a = sp[0];
        if (a - uintptr_t(base) > uintptr_t(VM_STACK) - 4) goto X_INC;
        {
            auto* p = reinterpret_cast<uint8_t*>(a);
            uint32_t old = pc_rd32(p), now = u->op == OP_INC || u->op == OP_POSTINC ? old + 1 : old - 1;
            pc_wr32(p, now);
            sp[0] = u->op >= OP_POSTINC ? old : now;
            sp += u->pop;
        }
        UNEXT;
    X_ADDSET4:
        a = sp[1];
        if (a - uintptr_t(base) > uintptr_t(VM_STACK) - 4) goto X_ADDSET;
        {
            auto* p = reinterpret_cast<uint8_t*>(a);
            uint32_t now = uint32_t(pc_rd32(p) + sp[0]);
            pc_wr32(p, now);
            ++sp;
            sp[0] = now;
            sp += u->pop;
        }
        UNEXT;
    X_INC: {
        ip = bs + u->at;
        a = sp[0];
        bool up = u->op == OP_INC || u->op == OP_POSTINC;
        arm(ip);
        c = raw_ld(a, u->w);
        uint64_t n = up ? c + 1 : c - 1;
        raw_st(a, n, u->w);
        disarm();
        sp[0] = u->op >= OP_POSTINC ? c : zext(n, u->w);
        sp += u->pop;
        UWROTE(a, u->w);
        UNEXT;
    }
    X_STORE: X_ADDSET: {
        ip = bs + u->at;
        v = sp[0];
        a = sp[1];
        arm(ip);
        uint64_t n = u->kind == U_ADDSET ? raw_ld(a, u->w) + v : v;
        raw_st(a, n, u->w);
        disarm();
        ++sp;
        sp[0] = zext(n, u->w);
        sp += u->pop;
        UWROTE(a, u->w);
        UNEXT;
    }
    X_LINE:
        if (vm_debug) win_trace("%s(%d)\n", cur->path ? cur->path : "", int(u->k));
        UNEXT;
    X_EXIT: ULEAVE(u->at);
#undef UNEXT
#undef UFRAME
#undef ULEAVE
#undef UWROTE

    L_C_REFUSE:
        ctx->result = 0;
        goto stop;
    L_C_END:
        ctx->result = 1;
        if (ctx->out) *ctx->out = sp > lo && sp <= hi ? sp[-1] : 0;
        goto stop;
    L_C_SEG: AT();
        if (!(ctx->flags & 1)) goto L_C_REFUSE;
        if ((op - OP_CODE16) & 1) {
            v = pc_rd32(pc);
            pc += 4;
        } else {
            v = pc_rd16(pc);
            pc += 2;
        }
        PUSH(v);
        NEXT;
    L_C_REF:
        if (!(ctx->flags & 1)) goto L_C_REFUSE;
        pc += 8;
        PUSH(0);
        NEXT;
    L_C_ENTRY: {
        uint64_t size = (uint64_t(pc_rd32(pc + 1)) + 7) & ~uint64_t(7);
        pc += 5;
        PUSH(uint64_t(uintptr_t(fp)));
        fp = sp;
        if (size / 8 > uint64_t(sp - lo)) goto L_C_REFUSE;
        sp -= size / 8;
        NEXT;
    }

underflow:
    if constexpr (CONST) goto L_C_REFUSE;
    vm_internal_error(__LINE__);
    goto stop;
overflow:
    if constexpr (CONST) {
        goto L_C_REFUSE;
    } else {
        win_trace_show("\x83\x58\x83\x5E\x83\x62\x83\x4E\x82\xAA\x88\xEC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\n");  // スタックが溢れました
        // The function being run returns 0, as one whose frame does not fit does: its
        // caller's call names the arguments, and the callee's entry which of them it removes.
        LEAVE(0);
        if (pc < code + 2 || pc[-2] != OP_CALL || (pc[-1] & 7)) INTERNAL();
        NEED(pc[-1] / 8 + 1);
        const uintptr_t callee = sp[pc[-1] / 8];
        PCMODULE* cm = vm_module_of(callee);
        if (!cm || callee + 2 > uintptr_t(cm->code) + cm->codesize) INTERNAL();
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(callee);
        if (entry[0] != OP_ENTRY || (entry[1] & 7)) INTERNAL();
        NEED(entry[1] / 8 + 1);
        sp += entry[1] / 8;
        sp[0] = 0;
        NEXT;
    }
stop:
    status = VM_STOP;
done:
    SYNC();
    return status;
#undef LEAVE
#undef SYNC
#undef NEED
#undef ROOM
#undef PUSH
#undef LAST
#undef INTERNAL
#undef SETMOD
#undef JUMPTO
#undef ENTERMOD
#undef FRAMEADDR
#undef VALIDFP
#undef BRANCH
#undef LOADD
#undef NEWDOUBLE
#undef NEXT
#undef DISPATCH
#undef AT
#undef CHAINOK
#undef CHAIN
}

}  // namespace

int vm_run(PCMODULE* m, VMCTX* ctx) {
    if (!m || !ctx || !ctx->pc) return VM_STOP;
    std::call_once(g_guard_once, guard_install);
    VMGUARD g;
    g.prev = t_guard;
    g.faultpc = nullptr;
    t_guard = &g;
    int status;
    if (sigsetjmp(g.jb, 1) == 0) {
        status = vm_exec<false>(m, ctx);
    } else {
        const uint8_t* at = g.faultpc;
        PCMODULE* fm = vm_module_of(reinterpret_cast<uintptr_t>(at));
        win_trace("\x83\x7D\x83\x4E\x83\x8D\x82\xCC\x8E\xC0\x8D\x73\x82\xF0\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD: %s code+%u \x82\xCC\x83\x81\x83\x82\x83\x8A\x8E\x51\x8F\xC6\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\n", modname(fm),  // マクロの実行を中止しました: %s code+%u のメモリ参照が不正です
                  fm ? unsigned(at - fm->code) : 0u);
        status = VM_STOP;
    }
    t_guard = g.prev;
    return status;
}

// ---------------- the compile-time evaluator ----------------

int vm_run_const(VMCTX* ctx) {
    if (!ctx || !ctx->pc || !ctx->code) return 0;
    PCMODULE m{};
    m.code = ctx->code;
    m.codesize = uint32_t(ctx->result);  // the code's length, handed in by vm_eval_const
    ctx->result = 0;
    vm_exec<true>(&m, ctx);
    return int(ctx->result);
}

int vm_eval_const(const uint8_t* code, uint32_t size, uint64_t* out, int allow) {
    if (!code || !size) return 0;
    if (code[0] == OP_POP || code[0] == OP_POPUSE) {
        if (out) *out = 0;
        return 1;
    }
    alignas(8) uint8_t stack[8000];
    memset(stack, 0, sizeof stack);  // the last popped value of code that pops nothing is 0
    VMCTX ctx{};
    ctx.code = const_cast<uint8_t*>(code);
    ctx.pc = ctx.code;
    ctx.stackbase = stack;
    ctx.bottom = reinterpret_cast<uint64_t*>(stack + sizeof stack);
    ctx.sp = ctx.bottom;
    ctx.flags = uint8_t(allow & 1);
    ctx.out = out;
    ctx.result = size;
    int ok = vm_run_const(&ctx);
    vm_dbl_release(&ctx, 0);
    return ok;
}

// ---------------- entry points ----------------

namespace {

// Runs the code at the offset on a fresh stack after pushing the slots (the last one ends
// on top); with retslot a zero return slot follows and marks the bottom.
int vm_enter(PCMODULE* m, uint64_t pc, const uint64_t* slots, int n, bool retslot, uint64_t* out) {
    if (!m || !pcmod_onlist(m) || pc < uintptr_t(m->code) || pc >= uintptr_t(m->code) + m->codesize) {
        vm_internal_error(__LINE__);
        return VM_STOP;
    }
    if (n < 0 || n > 1024) return VM_STOP;
    auto* stack = static_cast<uint8_t*>(malloc(VM_STACK));
    if (!stack) return VM_STOP;
    VMCTX ctx{};
    ctx.stackbase = stack;
    ctx.sp = reinterpret_cast<uint64_t*>(stack + VM_STACK);
    // A function that removes its own arguments (a non-zero argument-bytes operand) is
    // called with them pushed first to last, as p-code callers push them.
    const auto* f = reinterpret_cast<const uint8_t*>(pc);
    bool firstdown = pc + 1 < uintptr_t(m->code) + m->codesize && f[0] == OP_ENTRY && f[1] != 0;
    for (int i = 0; i < n; i++) *--ctx.sp = slots[firstdown ? n - 1 - i : i];
    if (retslot) *--ctx.sp = 0;
    ctx.bottom = ctx.sp;
    ctx.code = m->code;
    ctx.pc = reinterpret_cast<uint8_t*>(pc);
    int status = vm_run(m, &ctx);
    if (out) *out = ctx.result;
    free(ctx.dbl);
    free(stack);
    return status;
}

}  // namespace

int vm_call(PCMODULE* m, uint32_t offset, uint64_t* out) {
    return vm_enter(m, m ? uintptr_t(m->code) + offset : 0, nullptr, 0, false, out);
}

int vm_call_view(PCMODULE* m, uint32_t offset, uint64_t view, uint64_t* out) {
    return vm_enter(m, m ? uintptr_t(m->code) + offset : 0, &view, 1, true, out);
}

int vm_call2(PCMODULE* m, uint32_t offset, uint64_t first, uint64_t second, uint64_t* out) {
    uint64_t s[2] = {second, first};
    return vm_enter(m, m ? uintptr_t(m->code) + offset : 0, s, 2, true, out);
}

int vm_call3(PCMODULE* m, uint32_t offset, uint64_t first, uint64_t second, uint64_t third, uint64_t* out) {
    uint64_t s[3] = {third, second, first};
    return vm_enter(m, m ? uintptr_t(m->code) + offset : 0, s, 3, true, out);
}

intptr_t vm_call_native(uint64_t fn, int n, const intptr_t* args) {
    PCMODULE* m = vm_module_of(fn);
    if (!m || n < 0 || n > 1024 || (n && !args)) return 0;
    uint64_t small[16];
    uint64_t* s = n <= 16 ? small : static_cast<uint64_t*>(malloc(sizeof(uint64_t) * size_t(n)));
    if (!s) return 0;
    for (int i = 0; i < n; i++) s[i] = uint64_t(args[-(n - 1 - i)]);  // the first ends on top
    uint64_t r = 0;
    vm_enter(m, fn, s, n, true, &r);
    if (s != small) free(s);
    return intptr_t(r);
}

intptr_t vm_call_native1(uint64_t fn, intptr_t arg) { return vm_call_native(fn, 1, &arg); }
