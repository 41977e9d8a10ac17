#include "macro/vmthunk.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "macro/mpexec.h"
#include "macro/pcmod.h"

namespace {

// Slots are taken by the UI thread and by macro threads alike.
std::mutex g_thunk_mutex;

// Thunk I takes N 64-bit arguments, saves them downwards from the first and calls the
// common body.
template <int I, int N>
struct Thunk;

template <int I>
struct Thunk<I, 1> {
    static intptr_t fn(intptr_t a) { return vm_thunk_call(I, &a); }
};
template <int I>
struct Thunk<I, 2> {
    static intptr_t fn(intptr_t a, intptr_t b) {
        intptr_t v[] = {b, a};
        return vm_thunk_call(I, v + 1);
    }
};
template <int I>
struct Thunk<I, 3> {
    static intptr_t fn(intptr_t a, intptr_t b, intptr_t c) {
        intptr_t v[] = {c, b, a};
        return vm_thunk_call(I, v + 2);
    }
};
template <int I>
struct Thunk<I, 4> {
    static intptr_t fn(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
        intptr_t v[] = {d, c, b, a};
        return vm_thunk_call(I, v + 3);
    }
};
template <int I>
struct Thunk<I, 5> {
    static intptr_t fn(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
        intptr_t v[] = {e, d, c, b, a};
        return vm_thunk_call(I, v + 4);
    }
};
template <int I>
struct Thunk<I, 8> {
    static intptr_t fn(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g,
                       intptr_t h) {
        intptr_t v[] = {h, g, f, e, d, c, b, a};
        return vm_thunk_call(I, v + 7);
    }
};

constexpr int kSize[VM_THUNKS] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 2, 2, 3, 3, 5, 5, 8, 8};

template <int I>
void* entry() {
    return reinterpret_cast<void*>(&Thunk<I, kSize[I]>::fn);
}

template <size_t... I>
VMTHUNKS make_slots(std::index_sequence<I...>) {
    return VMTHUNKS{VM_THUNKS, {VMTHUNK{0, 0, kSize[I], entry<int(I)>()}...}};
}

}  // namespace

VMTHUNKS vm_thunk_slots = make_slots(std::make_index_sequence<VM_THUNKS>{});

void* vm_thunk_alloc(uint64_t fn, int nargs) {
    std::lock_guard lk(g_thunk_mutex);
    for (VMTHUNK& s : vm_thunk_slots.slot) {
        if (s.function || s.size != nargs) continue;
        PCMODULE* m = vm_module_of(fn);
        if (!m) return nullptr;
        m->pincount++;
        s.function = fn;
        s.nargs = nargs;
        return s.thunk;
    }
    return nullptr;
}

int vm_thunk_free(void* thunk) {
    std::lock_guard lk(g_thunk_mutex);
    for (int i = 0; i < VM_THUNKS; i++) {
        VMTHUNK& s = vm_thunk_slots.slot[i];
        if (s.thunk != thunk) continue;
        if (PCMODULE* m = s.function ? vm_module_of(s.function) : nullptr; m && m->pincount > 0) m->pincount--;
        s.function = 0;
        return i + 1;
    }
    return 0;
}

intptr_t vm_thunk_call(int slot, const intptr_t* args) {
    if (slot < 0 || slot >= VM_THUNKS) return 0;
    uint64_t fn;
    int n;
    {
        std::lock_guard lk(g_thunk_mutex);
        fn = vm_thunk_slots.slot[slot].function;
        n = vm_thunk_slots.slot[slot].nargs;
    }
    return fn ? vm_call_native(fn, n, args) : 0;
}

namespace {
struct StartRecord {
    uint64_t function;
    intptr_t argument;
};
static_assert(sizeof(StartRecord) == 16);
}  // namespace

HTHREAD vm_thread_start(uint64_t fn, intptr_t arg) {
    auto* r = static_cast<StartRecord*>(calloc(1, sizeof(StartRecord)));
    if (!r) return 0;
    r->function = fn;
    r->argument = arg;
    HTHREAD t = thr_create(vm_thread_main, r);
    if (!t) free(r);
    return t;
}

void* vm_thread_main(void* record) {
    auto* r = static_cast<StartRecord*>(record);
    const uint64_t fn = r->function;
    const intptr_t arg = r->argument;
    free(r);
    return reinterpret_cast<void*>(vm_call_native1(fn, arg));
}
