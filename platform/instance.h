// One instance per user: a second launch hands its command line to the first through the Unix
// socket "vorevovo/instance" in the per-user runtime folder ($XDG_RUNTIME_DIR) and ends.
// The wire form is a 4-byte little-endian length, that many bytes of UTF-8, and one byte of
// answer (1 taken, 0 refused). The listener takes only peers of this user, lines of at most
// 64 KB, valid UTF-8 without NUL. Without a runtime folder every launch runs alone. The GTK
// backend watches the socket on its run loop; the headless backend takes part only when a test
// enables it, and the test polls.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pf {

enum class InstanceRole {
    Alone,      // no runtime folder, not enabled, or the socket cannot be made
    Primary,    // this process listens
    Delivered,  // another instance took the line: exit 0
    Refused,    // another instance refused the line
};

constexpr std::size_t kInstanceMaxLine = 64 * 1024;

struct InstanceHandlers {
    // A received line (valid UTF-8, no NUL); true when taken. On the UI thread.
    std::function<bool(const Utf8&)> line;
    // A refused connection or line, with the reason.
    std::function<void(const Utf8&)> refused;
};

// The launch line as the instance's command line: the words joined with blanks, a word holding a
// blank or a tab in double quotes; every word that is not a switch ("-"), a kind ("@"), a quoted
// word, a path from the root or a "scheme://" address is made absolute against the folder cwd.
Utf8 instanceCommandLine(const std::vector<Utf8>& args, const Utf8& cwd);
// The socket's path; empty without a runtime folder or when it is too long for a socket.
Utf8 instanceSocketPath();

// Hands the line to a running instance, or becomes the instance. Call once before the run loop.
InstanceRole instanceStart(const Utf8& line);
void instanceSetHandlers(InstanceHandlers);
// Takes the waiting connections of the listener; the count of lines handed to the handler.
int instancePoll();
// Stops listening and removes the socket (only when this process made it).
void instanceStop();
// Tests: the headless backend (or no backend yet) takes part while this is on.
void instanceEnableForTests(bool on);

}  // namespace pf
