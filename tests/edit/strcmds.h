// The string commands a window takes, one "name(string)" line each, the name in lower case: a
// hook in front of the window's procedure notes them while the window's queue drains, and
// leaves each to the window.
#pragma once
#include <cstdint>
#include <string>

#include "base/id.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ui/hooks.h"

namespace edittest {

inline int64_t note_strcmd(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* log) {
    if (msg != WM_STRCMD) return 0;
    char name[16];
    std::string id = id_name(uint32_t(wparam), name);
    for (char& c : id) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    *static_cast<std::string*>(log) += id + "(" + (lparam ? reinterpret_cast<const char*>(lparam) : "") + ")\n";
    return 0;
}

inline std::string strcmds_taken(HWND w) {
    std::string log;
    win_hook_add(w, note_strcmd, &log);
    mac_drain_queue();
    win_hook_remove(w, note_strcmd);
    return log;
}

}  // namespace edittest
