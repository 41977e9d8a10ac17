// The requests of the frame openers (frame_open_kind, frame_open_single, filer_new_tool), seen
// through their hook: each is noted as an "opener:path,number" line. A test may have the frame
// openers answer a window of its own instead of opening, or refuse every request so that
// nothing opens. The hook is set for every test of a binary that includes this header.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/frameopen.h"
#include "text/textstr.h"

namespace openlog {

struct State {
    std::string calls;
    HWND answer = nullptr;
    int refuse = 0;
};
inline State& state() {
    static State s;
    return s;
}
inline int hook(const char* opener, const void* path, uint32_t n, HWND* w) {
    State& s = state();
    int64_t len = 0;
    const char* p = path ? text_fieldptr(path, &len) : nullptr;
    s.calls += std::string(opener) + ":" + (p ? std::string(p, size_t(len)) : "") + "," + std::to_string(n) + "\n";
    // The filer opens its own windows: only refusing stops it.
    if (s.answer && std::strcmp(opener, "filer_new_tool") != 0) {
        *w = s.answer;
        return 1;
    }
    if (!s.refuse) return 0;
    *w = nullptr;
    return 1;
}
inline const bool installed = (frame_set_open_hook(hook), true);

}  // namespace openlog

// The requests since the last clear, oldest first.
inline const char* open_calls() { return openlog::state().calls.c_str(); }
inline void open_calls_clear() { openlog::state().calls.clear(); }
// The window the frame openers answer from now on (null: they open).
inline void open_answer(HWND w) { openlog::state().answer = w; }
// With refusing on, every request is noted and nothing opens (null).
inline void open_refuse(int on) { openlog::state().refuse = on; }
