// One instance per user over a Unix socket in a private per-user folder.
#include "platform/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/backend.h"

namespace pf {
namespace {

constexpr gint64 kLineMicros = 2 * G_USEC_PER_SEC;     // a peer's whole line, counted from connecting
constexpr gint64 kCommitMicros = 30 * G_USEC_PER_SEC;  // "ready" to commit; a launch commits at once
constexpr int kLaunchMillis = 2000;                     // a launch waits this long for "ready"
constexpr std::size_t kMaxPeers = 16;
constexpr unsigned char kReady = 2, kRefused = 0, kCommit = 1;

struct Peer {
    int fd = -1;
    gint64 deadline = 0;  // the whole line by then, or after "ready" the commit
    bool ready = false;
    std::string got;  // the length and the line as far as they came
    Utf8 line;        // once ready
    guint watch = 0;
};

struct State {
    bool testEnabled = false;
    int listenFd = -1;
    Utf8 boundPath;
    guint watch = 0;
    guint timer = 0;
    InstanceHandlers handlers;
    std::vector<Peer> peers;
    std::deque<Utf8> held;
    bool delivering = false;
};

State& state() {
    static State s;
    return s;
}

bool allowed() {
    if (state().testEnabled) return true;
    detail::BackendImpl* b = detail::current();
    return b && b->kind() == Backend::Gtk;
}

bool gtkRunning() {
    detail::BackendImpl* b = detail::current();
    return b && b->kind() == Backend::Gtk;
}

Utf8 joined(const Utf8& dir, const Utf8& name) { return dir + (dir.back() == '/' ? "" : "/") + name; }

// "vorevovo" in an absolute runtime folder; without one, "vorevovo-UID" in the temporary folder.
Utf8 socketFolder() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (d && d[0] == '/' && stat(d, &st) == 0 && S_ISDIR(st.st_mode)) return joined(d, "vorevovo");
    const char* t = std::getenv("TMPDIR");
    return joined(t && t[0] == '/' ? t : "/tmp", "vorevovo-" + std::to_string(getuid()));
}

// The socket's folder, made when missing; refused with a log line unless it is a folder of this
// user that nobody else may enter (a shared temporary folder lets anyone make the name first).
bool privateFolder(const Utf8& dir) {
    const char* why = nullptr;
    struct stat st{};
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        why = "it cannot be made";
    else if (lstat(dir.c_str(), &st) != 0)
        why = "it cannot be read";
    else if (S_ISLNK(st.st_mode))
        why = "it is a link";
    else if (!S_ISDIR(st.st_mode))
        why = "it is no folder";
    else if (st.st_uid != getuid())
        why = "it belongs to another user";
    else if (st.st_mode & 077)
        why = "others may enter it";
    if (!why) return true;
    char mode[16];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
    log("vorevovo: instance folder " + dir + " refused (" + why + ", mode " + mode + "): this launch runs alone");
    return false;
}

bool socketAddress(const Utf8& path, sockaddr_un& a) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    return true;
}

bool samePeerUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

gint64 now() { return g_get_monotonic_time(); }

// Waits for the socket until the deadline; false when the time ran out or the wait failed.
bool waitFor(int fd, short events, gint64 deadline) {
    for (;;) {
        const gint64 left = deadline - now();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, int((left + 999) / 1000));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool sendAll(int fd, const void* p, std::size_t n, gint64 deadline) {
    const auto* b = static_cast<const char*>(p);
    while (n) {
        ssize_t r = send(fd, b, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (r <= 0) return false;
        b += r;
        n -= std::size_t(r);
    }
    return true;
}

// One byte of answer before the deadline; false on time-out or end.
bool receiveByte(int fd, unsigned char& c, gint64 deadline) {
    for (;;) {
        ssize_t r = recv(fd, &c, 1, MSG_DONTWAIT);
        if (r == 1) return true;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, deadline)) return false;
            continue;
        }
        return false;
    }
}

// Connected: -1 when nobody listens (errno says why), else the socket.
int connectTo(const sockaddr_un& a) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

InstanceRole deliver(int fd, const Utf8& line) {
    const gint64 deadline = now() + gint64(kLaunchMillis) * 1000;
    bool committed = false;
    if (samePeerUser(fd)) {
        const std::uint32_t n = std::uint32_t(line.size());
        const unsigned char len[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                                      std::uint8_t(n >> 24)};
        // A refusal may come before the whole line went: the answer is still read.
        if (sendAll(fd, len, 4, deadline)) sendAll(fd, line.data(), line.size(), deadline);
        unsigned char answer = kRefused;
        // Past the deadline no commit goes out, so an instance that answers late does nothing.
        if (receiveByte(fd, answer, deadline) && answer == kReady)
            committed = sendAll(fd, &kCommit, 1, deadline);
    }
    close(fd);
    return committed ? InstanceRole::Delivered : InstanceRole::Refused;
}

void refuse(const Utf8& why) {
    if (state().handlers.refused) state().handlers.refused(why);
}

// A nested loop runs: a modal dialog, an alert or a panel.
bool nested() {
    if (g_main_depth() > 1) return true;
    return detail::current() && App::shared().modalDepth() > 0;
}

gboolean onReadable(gint, GIOCondition, gpointer) {
    instancePoll();
    return G_SOURCE_CONTINUE;
}

gboolean onTimer(gpointer) {
    instancePoll();
    State& s = state();
    if (s.peers.empty() && s.held.empty()) {
        s.timer = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Deadlines and held lines need a look now and then while nothing arrives.
void keepWatching() {
    State& s = state();
    if (gtkRunning() && !s.timer && (!s.peers.empty() || !s.held.empty())) s.timer = g_timeout_add(100, onTimer, nullptr);
}

void closePeer(Peer& p) {
    if (p.watch) g_source_remove(p.watch);
    p.watch = 0;
    if (p.fd >= 0) close(p.fd);
    p.fd = -1;
}

void refusePeer(Peer& p, const Utf8& why) {
    refuse(why);
    send(p.fd, &kRefused, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    closePeer(p);
}

// The line's length once its four bytes are in.
std::uint32_t lineLength(const std::string& got) {
    const auto* b = reinterpret_cast<const unsigned char*>(got.data());
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// Why a whole line cannot be taken; null when it can.
const char* lineFault(const Utf8& line) {
    if (std::memchr(line.data(), 0, line.size())) return "a NUL in the line";
    if (!g_utf8_validate(line.data(), gssize(line.size()), nullptr)) return "a line that is not UTF-8";
    const InstanceHandlers& h = state().handlers;
    if (!h.line || (h.accepts && !h.accepts(line))) return "not taken";
    return nullptr;
}

// Reads what the peer has sent, never waiting and never past what the protocol lets it send
// next, and moves it on; a committed line joins the held ones.
void servePeer(Peer& p) {
    while (p.fd >= 0) {
        std::size_t want = 1;
        if (!p.ready) want = p.got.size() < 4 ? 4 - p.got.size() : 4 + std::size_t(lineLength(p.got)) - p.got.size();
        char buf[4096];
        const ssize_t r = recv(p.fd, buf, want < sizeof buf ? want : sizeof buf, MSG_DONTWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;  // nothing more for now
        if (r == 0) {
            // A launch that gave up before its commit: nothing is done, as it reports.
            if (p.ready) {
                refuse("a launch that gave up");
                closePeer(p);
            } else {
                refusePeer(p, "a cut line");
            }
            return;
        }
        if (p.ready) {
            if (buf[0] != char(kCommit)) return refusePeer(p, "no commit");
            state().held.push_back(std::move(p.line));
            return closePeer(p);
        }
        p.got.append(buf, std::size_t(r));
        if (p.got.size() < 4) continue;
        const std::uint32_t n = lineLength(p.got);
        if (n > kInstanceMaxLine) return refusePeer(p, "a line over 64 KB");
        if (p.got.size() < 4 + std::size_t(n)) continue;
        Utf8 line = p.got.substr(4);
        if (const char* why = lineFault(line)) return refusePeer(p, why);
        if (send(p.fd, &kReady, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            refuse("a launch that went away");
            return closePeer(p);
        }
        p.ready = true;
        p.line = std::move(line);
        p.got.clear();
        p.deadline = now() + kCommitMicros;
    }
    // What came is read first, so a commit that is in counts however late it is looked at.
    if (p.fd >= 0 && now() >= p.deadline) {
        if (p.ready) {
            refuse("a launch that never committed");
            closePeer(p);
        } else {
            refusePeer(p, "a line not finished in time");
        }
    }
}

// The committed lines go to the handler in order of arrival, never inside a nested loop or
// inside the handler itself: a line that came during a question waits for its answer.
int deliverHeld() {
    State& s = state();
    if (s.delivering || nested()) return 0;
    s.delivering = true;
    int count = 0;
    while (!s.held.empty()) {
        const Utf8 line = std::move(s.held.front());
        s.held.pop_front();
        if (s.handlers.line && s.handlers.line(line))
            count++;
        else
            refuse("not taken");
    }
    s.delivering = false;
    return count;
}

bool listenAt(const Utf8& path, const sockaddr_un& a) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return false;
    }
    chmod(path.c_str(), 0600);
    State& s = state();
    s.listenFd = fd;
    s.boundPath = path;
    if (gtkRunning()) s.watch = g_unix_fd_add(fd, G_IO_IN, onReadable, nullptr);
    return true;
}

bool isScheme(const Utf8& w) {
    const std::size_t colon = w.find("://");
    if (colon == Utf8::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; i++) {
        const char c = w[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
}

// A word handed on as the launch wrote it.
bool isVerbatim(const Utf8& w) { return w.empty() || w[0] == '-' || w[0] == '@' || w[0] == '"' || isScheme(w); }

// The absolute path without "." and ".." parts or doubled "/"; ".." at the root stays there. A
// path that ended in a folder ("/", "." or "..") keeps its final "/".
Utf8 normalised(const Utf8& path) {
    std::vector<Utf8> parts;
    Utf8 last;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == Utf8::npos) end = path.size();
        last = path.substr(at, end - at);
        if (last == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!last.empty() && last != ".") {
            parts.push_back(last);
        }
        at = end + 1;
    }
    Utf8 out;
    for (const Utf8& p : parts) out += "/" + p;
    if (out.empty() || last.empty() || last == "." || last == "..") out += "/";
    return out;
}

}  // namespace

bool instanceCommandLine(const std::vector<Utf8>& args, const Utf8& cwd, Utf8& line, Utf8* bad) {
    line.clear();
    Utf8 out;
    for (const Utf8& a0 : args) {
        Utf8 a = a0;
        // A file name travels as a TAB-ended field of the launch record: one holding a TAB
        // would open the name before it.
        if (!a.empty() && a[0] != '-' && a[0] != '@' && a.find('\t') != Utf8::npos) {
            if (bad) *bad = a0;
            return false;
        }
        if (!isVerbatim(a)) {
            // The launch language has no escape: a double quote ends a quoted word, and a line
            // break would become a blank on the way.
            if (a.find_first_of("\"\r\n") != Utf8::npos) {
                if (bad) *bad = a0;
                return false;
            }
            if (a[0] != '/') a = (cwd.empty() ? Utf8("/") : cwd) + "/" + a;
            a = normalised(a);
            if (a.find_first_of(" \t\v\f") != Utf8::npos) {
                // Quoted, "/j" and a digit would read as a jump word.
                if (a.size() >= 3 && a[1] == 'j' && a[2] >= '0' && a[2] <= '9') {
                    if (bad) *bad = a0;
                    return false;
                }
                a = '"' + a + '"';
            }
        } else if (a.find_first_of(" \t") != Utf8::npos && a[0] != '"') {
            a = '"' + a + '"';
        }
        if (!out.empty()) out += ' ';
        out += a;
    }
    line = std::move(out);
    return true;
}

// One editor per user and display: an editor on another X server is one the user cannot see.
Utf8 instanceSocketName() {
    Utf8 name = "instance";
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return name;
    if (*d == ':') d++;
    name += '-';
    for (; *d; d++) {
        const char c = *d;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        name += plain ? c : '_';
    }
    return name;
}

Utf8 instanceSocketPath() {
    const Utf8 path = joined(socketFolder(), instanceSocketName());
    sockaddr_un a;
    return socketAddress(path, a) ? path : Utf8();
}

InstanceRole instanceDeliver(const Utf8& line) {
    sockaddr_un a;
    if (!socketAddress(instanceSocketPath(), a)) return InstanceRole::Alone;
    const int fd = connectTo(a);
    return fd < 0 ? InstanceRole::Alone : deliver(fd, line);
}

InstanceRole instanceStart(const Utf8& line) {
    if (!allowed()) return InstanceRole::Alone;
    if (state().listenFd >= 0) return InstanceRole::Primary;
    const Utf8 path = instanceSocketPath();
    if (path.empty() || !privateFolder(path.substr(0, path.rfind('/')))) return InstanceRole::Alone;
    sockaddr_un a;
    socketAddress(path, a);
    // Two launches at once must not both take a stale socket away: one at a time decides.
    const Utf8 lockPath = path + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock >= 0) flock(lock, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) close(fd);
        }
    } unlocker{lock};
    for (int attempt = 0; attempt < 2; attempt++) {
        if (int fd = connectTo(a); fd >= 0) return deliver(fd, line);
        if (errno == ECONNREFUSED) {
            // A socket nobody listens on is left from a launch that ended.
            struct stat st{};
            if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
        } else if (errno != ENOENT) {
            return InstanceRole::Alone;
        }
        if (listenAt(path, a)) return InstanceRole::Primary;
        if (errno != EADDRINUSE) return InstanceRole::Alone;
        // Another launch bound it first: hand the line to that one.
    }
    return InstanceRole::Alone;
}

void instanceSetHandlers(InstanceHandlers h) { state().handlers = std::move(h); }

int instancePoll() {
    State& s = state();
    while (s.listenFd >= 0) {
        int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        Peer p;
        p.fd = fd;
        p.deadline = now() + kLineMicros;
        if (!samePeerUser(fd)) {
            refusePeer(p, "a peer of another user");
            continue;
        }
        if (s.peers.size() >= kMaxPeers) {
            refusePeer(p, "too many launches at once");
            continue;
        }
        if (gtkRunning()) p.watch = g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onReadable, nullptr);
        s.peers.push_back(std::move(p));
    }
    // Nothing here runs a loop, so the list stays as it is while it is walked.
    for (Peer& p : s.peers) servePeer(p);
    std::erase_if(s.peers, [](const Peer& p) { return p.fd < 0; });
    const int count = deliverHeld();
    keepWatching();
    return count;
}

void instanceStop() {
    State& s = state();
    if (s.watch) g_source_remove(s.watch);
    s.watch = 0;
    if (s.timer) g_source_remove(s.timer);
    s.timer = 0;
    for (Peer& p : s.peers) closePeer(p);
    s.peers.clear();
    s.held.clear();
    if (s.listenFd >= 0) {
        close(s.listenFd);
        struct stat st{};
        if (!s.boundPath.empty() && lstat(s.boundPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            unlink(s.boundPath.c_str());
    }
    s.listenFd = -1;
    s.boundPath.clear();
}

void instanceEnableForTests(bool on) { state().testEnabled = on; }

}  // namespace pf
