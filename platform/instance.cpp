// One instance per user over a Unix socket in the runtime folder.
#include "platform/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace pf {
namespace {

constexpr int kTimeoutSeconds = 2;  // a peer that stalls mid-line is dropped

struct State {
    bool testEnabled = false;
    int listenFd = -1;
    Utf8 boundPath;
    guint watch = 0;
    InstanceHandlers handlers;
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

Utf8 runtimeFolder() {
    // No fallback to another folder: without a runtime folder there is no instance.
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (!d || d[0] != '/') return {};
    struct stat st{};
    if (stat(d, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return d;
}

// The folder "vorevovo" of the runtime folder, made private to this user; false when it is
// someone else's or no folder.
bool privateFolder(const Utf8& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

bool socketAddress(const Utf8& path, sockaddr_un& a) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    return true;
}

void setTimeouts(int fd) {
    timeval tv{kTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool samePeerUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool readAll(int fd, void* p, std::size_t n) {
    auto* b = static_cast<char*>(p);
    while (n) {
        ssize_t r = recv(fd, b, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        b += r;
        n -= std::size_t(r);
    }
    return true;
}

bool writeAll(int fd, const void* p, std::size_t n) {
    const auto* b = static_cast<const char*>(p);
    while (n) {
        ssize_t r = send(fd, b, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        b += r;
        n -= std::size_t(r);
    }
    return true;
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
    setTimeouts(fd);
    unsigned char answer = 0;
    if (samePeerUser(fd)) {
        const std::uint32_t n = std::uint32_t(line.size());
        const unsigned char len[4] = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                                      std::uint8_t(n >> 24)};
        // A refusal may come before the whole line went: the answer is still read.
        if (writeAll(fd, len, 4)) writeAll(fd, line.data(), line.size());
        if (!readAll(fd, &answer, 1)) answer = 0;
    }
    close(fd);
    return answer == 1 ? InstanceRole::Delivered : InstanceRole::Refused;
}

void refuse(const Utf8& why) {
    if (state().handlers.refused) state().handlers.refused(why);
}

// One connection: checked, read, handed on, answered.
bool serve(int fd) {
    setTimeouts(fd);
    unsigned char ok = 0;
    bool taken = false;
    unsigned char len[4];
    if (!samePeerUser(fd)) {
        refuse("a peer of another user");
    } else if (!readAll(fd, len, 4)) {
        refuse("no length");
    } else {
        const std::uint32_t n = std::uint32_t(len[0]) | std::uint32_t(len[1]) << 8 | std::uint32_t(len[2]) << 16 |
                                std::uint32_t(len[3]) << 24;
        Utf8 line(n > kInstanceMaxLine ? 0 : n, '\0');
        if (n > kInstanceMaxLine)
            refuse("a line over 64 KB");
        else if (!readAll(fd, line.data(), n))
            refuse("a cut line");
        else if (std::memchr(line.data(), 0, n))
            refuse("a NUL in the line");
        else if (!g_utf8_validate(line.data(), gssize(n), nullptr))
            refuse("a line that is not UTF-8");
        else if (state().handlers.line && state().handlers.line(line))
            ok = 1, taken = true;
        else
            refuse("not taken");
    }
    writeAll(fd, &ok, 1);
    close(fd);
    return taken;
}

gboolean onReadable(gint, GIOCondition, gpointer) {
    instancePoll();
    return G_SOURCE_CONTINUE;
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
    detail::BackendImpl* b = detail::current();
    if (b && b->kind() == Backend::Gtk) s.watch = g_unix_fd_add(fd, G_IO_IN, onReadable, nullptr);
    return true;
}

bool isWordAbsolute(const Utf8& w) {
    if (w.empty() || w[0] == '-' || w[0] == '@' || w[0] == '/' || w[0] == '"') return true;
    const std::size_t colon = w.find("://");
    if (colon == Utf8::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; i++) {
        const char c = w[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
}

}  // namespace

Utf8 instanceCommandLine(const std::vector<Utf8>& args, const Utf8& cwd) {
    Utf8 line;
    for (const Utf8& a0 : args) {
        Utf8 a = a0;
        if (!isWordAbsolute(a) && !cwd.empty()) {
            Utf8 rel = a;
            while (rel.rfind("./", 0) == 0) rel.erase(0, 2);
            a = (cwd.back() == '/' ? cwd : cwd + "/") + (rel == "." ? "" : rel);
        }
        if (!line.empty()) line += ' ';
        if (a.find_first_of(" \t") != Utf8::npos)
            line += '"' + a + '"';
        else
            line += a;
    }
    return line;
}

Utf8 instanceSocketPath() {
    const Utf8 dir = runtimeFolder();
    if (dir.empty()) return {};
    Utf8 path = dir + (dir.back() == '/' ? "" : "/") + "vorevovo/instance";
    sockaddr_un a;
    return socketAddress(path, a) ? path : Utf8();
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
    int count = 0;
    while (s.listenFd >= 0) {
        int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (serve(fd)) count++;
    }
    return count;
}

void instanceStop() {
    State& s = state();
    if (s.watch) g_source_remove(s.watch);
    s.watch = 0;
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
