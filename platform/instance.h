// One instance per user: a second launch hands its command line to the first through the Unix
// socket "vorevovo/instance" in the per-user runtime folder ($XDG_RUNTIME_DIR), or, without an
// absolute one, "vorevovo-UID/instance" in the system temporary folder ($TMPDIR, else /tmp), and
// ends. The wire form: the launch sends a 4-byte little-endian length and that many bytes of
// UTF-8; the instance answers one byte (2 ready to take it, 0 refused); the launch then sends the
// byte 1, and only that commits the line. A launch that gives up before it has sent the commit
// leaves nothing behind: the answer and the action always agree. The listener takes only peers of
// this user, whole lines within 2 s of connecting, of at most 64 KB, valid UTF-8 without NUL, and
// reads them without blocking. A committed line that arrives while a nested loop runs (a modal
// question, a panel) waits until that loop has ended. The GTK backend watches the sockets on its
// run loop; the headless backend takes part only when a test enables it, and the test polls.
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
    Refused,    // another instance refused the line or did not answer in time
};

constexpr std::size_t kInstanceMaxLine = 64 * 1024;

struct InstanceHandlers {
    // A committed line (valid UTF-8, no NUL); true when taken. On the UI thread, never inside a
    // nested loop.
    std::function<bool(const Utf8&)> line;
    // A refused connection or line, with the reason.
    std::function<void(const Utf8&)> refused;
    // Whether a line would be taken, asked before the launch is told "ready"; null takes all.
    std::function<bool(const Utf8&)> accepts;
};

// The launch line as the instance's command line: the words joined with blanks. Every word that
// is not a switch ("-"), a kind ("@"), a quoted word or a "scheme://" address is a path: made
// absolute against the folder cwd and lexically normalised (no "." or ".." parts, no doubled
// "/"), in double quotes when it holds a blank. False, with the word in *bad, for a path the
// launch language cannot carry as given: one holding a double quote or a line break, or one that
// would read as a jump word once quoted.
bool instanceCommandLine(const std::vector<Utf8>& args, const Utf8& cwd, Utf8& line, Utf8* bad = nullptr);
// The socket's path; empty when its folder cannot be named or the path is too long for a socket.
Utf8 instanceSocketPath();
// The socket's name in that folder: "instance", with the display the editor runs on.
Utf8 instanceSocketName();

// Hands the line to a running instance, or becomes the instance. Call once before the run loop.
InstanceRole instanceStart(const Utf8& line);
// Hands the line to the instance listening now, as a second launch does: Delivered, Refused (also
// when it did not answer in time), or Alone when nobody listens. Any thread.
InstanceRole instanceDeliver(const Utf8& line);
void instanceSetHandlers(InstanceHandlers);
// Takes the waiting connections, reads what their peers have sent without waiting, drops peers
// past their deadline, and hands committed lines to the handler when no nested loop runs; the
// count of lines handed to the handler.
int instancePoll();
// Stops listening and removes the socket (only when this process made it).
void instanceStop();
// Tests: the headless backend (or no backend yet) takes part while this is on.
void instanceEnableForTests(bool on);

}  // namespace pf
