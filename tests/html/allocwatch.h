// The largest block asked of the allocator between alloc_watch_begin and alloc_watch_end, for
// tests that damaged input never makes the reader allocate what a header claims. Known under
// AddressSanitizer only (its allocator hooks); elsewhere the largest block reads 0.
#pragma once
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace allocwatch {

inline std::atomic<bool> armed{false};
inline std::atomic<size_t> largest{0};

#if defined(__SANITIZE_ADDRESS__)
inline void note_malloc(const volatile void*, size_t n) {
    size_t was = largest.load();
    while (armed && n > was && !largest.compare_exchange_weak(was, n)) {
    }
}
inline void note_free(const volatile void*) {}
#endif

// Installs the hooks once per process; false when they could not be installed.
inline bool alloc_watch_begin() {
#if defined(__SANITIZE_ADDRESS__)
    static int hooks = __sanitizer_install_malloc_and_free_hooks(note_malloc, note_free);
    if (hooks <= 0) return false;
#endif
    largest = 0;
    armed = true;
    return true;
}

inline size_t alloc_watch_end() {
    armed = false;
    return largest.load();
}

}  // namespace allocwatch
