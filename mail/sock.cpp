#include "mail/sock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/mem.h"
#include "host/sock.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

struct Table {
    std::mutex mu;
    std::vector<std::shared_ptr<SOCTLS>> tls;  // oldest first
    std::map<int32_t, std::string> hosts;      // the host each socket was connected to
};

Table& table() {
    static Table t;
    return t;
}

std::atomic<SOCRESOLVE> resolver{nullptr};

// %sのホスト(%s)が見つかりません\n
constexpr char kNotFound[] = "%s\x82\xCC\x83z\x83X\x83g(%s)\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
// %sのホスト(%s)に接続できません\n
constexpr char kNoConnect[] = "%s\x82\xCC\x83z\x83X\x83g(%s)\x82\xC9\x90\xDA\x91\xB1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// Newest first, as a socket should have one entry but nothing enforces it.
std::shared_ptr<SOCTLS> find_tls(int32_t s) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    for (auto it = t.tls.rbegin(); it != t.tls.rend(); ++it)
        if ((*it)->sock == s) return *it;
    return nullptr;
}

int system_resolve(const char* name, uint32_t* addr) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return 0;
    int ok = 0;
    for (addrinfo* a = res; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            *addr = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = 1;
            break;
        }
    freeaddrinfo(res);
    return ok;
}

}  // namespace

int64_t socopen() {
    int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s < 0 ? -1 : s;
}

void socclose(int32_t s) {
    if (s == -1) return;
    std::shared_ptr<SOCTLS> e;
    {
        Table& t = table();
        std::lock_guard<std::mutex> g(t.mu);
        for (auto it = t.tls.rbegin(); it != t.tls.rend(); ++it)
            if ((*it)->sock == s) {
                e = *it;
                t.tls.erase(std::next(it).base());
                break;
            }
        t.hosts.erase(s);
    }
    // Freed outside the lock; the owning thread is the one closing it.
    if (e) mac_tls_close(e.get());
    if (s >= 0) close(s);
}

int64_t socablerecv(int32_t s, int32_t ms) {
    fd_set set;
    FD_ZERO(&set);
    bool in_set = s >= 0 && s < FD_SETSIZE;
    if (in_set) FD_SET(s, &set);
    if (ms < 0) ms = 0;
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    std::shared_ptr<SOCTLS> e = find_tls(s);
    int r = select(in_set ? s + 1 : 0, &set, nullptr, nullptr, &tv);
    if (r < 0) {
        win_trace(e ? "err socablerecv ssl\n" : "err socablerecv\n");
        return 0;
    }
    // Bytes the session has already decrypted are not on the wire any more: asked after the wait.
    if (e && mac_tls_pending(e.get()) > 0) return 1;
    return in_set && FD_ISSET(s, &set) ? 1 : 0;
}

int64_t socconnect(int32_t s, const void* host, uint16_t port, const char* service) {
    char* name = text_fielddup(host);
    if (!name) return 0;
    const char* svc = service ? service : "";
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    int ok = 0;
    if (inet_pton(AF_INET, name, &sa.sin_addr) == 1) ok = 1;
    else {
        SOCRESOLVE fn = resolver.load();
        uint32_t a = 0;
        if ((fn ? fn : system_resolve)(name, &a)) {
            sa.sin_addr.s_addr = a;
            ok = 1;
        } else win_trace(kNotFound, svc, name);
    }
    if (ok) {
        if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            perror("connect");
            win_trace(kNoConnect, svc, name);
            ok = 0;
        } else {
            Table& t = table();
            std::lock_guard<std::mutex> g(t.mu);
            t.hosts[s] = name;
        }
    }
    mem_free(name);
    return ok;
}

int64_t socsend(int32_t s, const void* bytes, int32_t n, int32_t flags) {
    if (std::shared_ptr<SOCTLS> e = find_tls(s)) return mac_tls_write(e.get(), bytes, n);
    // A peer that has gone gives -1, never the broken-pipe signal.
    return send(s, bytes, size_t(std::max<int32_t>(n, 0)), flags | MSG_NOSIGNAL);
}

int64_t socrecv(int32_t s, void* buffer, int32_t size, int32_t flags) {
    if (std::shared_ptr<SOCTLS> e = find_tls(s)) return mac_tls_read(e.get(), buffer, size);
    return recv(s, buffer, size_t(std::max<int32_t>(size, 0)), flags);
}

int64_t socsetssl(int32_t s) {
    if (s == 0) return 0;
    auto e = std::make_shared<SOCTLS>();
    e->sock = s;
    {
        Table& t = table();
        std::lock_guard<std::mutex> g(t.mu);
        if (t.tls.size() >= SOC_TLS_MAX) return 0;
        auto h = t.hosts.find(s);
        if (h != t.hosts.end()) snprintf(e->host, sizeof e->host, "%s", h->second.c_str());
    }
    // OpenSSL writes with write(2): a closed peer must give an error, not end the process.
    static std::once_flag pipe_once;
    std::call_once(pipe_once, [] { signal(SIGPIPE, SIG_IGN); });
    if (!mac_tls_connect(e.get())) return 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    if (t.tls.size() >= SOC_TLS_MAX) {  // filled by another thread during the handshake
        mac_tls_close(e.get());
        return 0;
    }
    t.tls.push_back(std::move(e));
    return 1;
}

int64_t socavailable() { return 1; }

int soc_tls_sockets(int32_t* out, int n) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    int k = 0;
    for (const auto& e : t.tls) {
        if (k < n && out) out[k] = e->sock;
        ++k;
    }
    return k;
}

void soc_set_resolver(SOCRESOLVE fn) { resolver.store(fn); }

int64_t net_true1() { return 1; }
int64_t net_true2() { return 1; }
int64_t net_true3() { return 1; }
