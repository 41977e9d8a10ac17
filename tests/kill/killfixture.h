// What the kill tests share: a temporary root with its own home and settings folders, the
// core started in a child on the headless platform, two large documents in the internal
// code, and a child that is killed with SIGKILL at a random moment while it reports the
// start and end of each store through a pipe.
//
// VV_KILL_RUNS sets the number of kills (default 200; the full run is 1000).
#pragma once
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"

namespace killtest {

namespace fs = std::filesystem;

inline int runs() {
    const char* s = getenv("VV_KILL_RUNS");
    int n = s ? atoi(s) : 0;
    return n > 0 ? n : 200;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// CP932 bytes of UTF-8 through glib, an oracle apart from our own converter.
inline std::string convert(const std::string& s, const char* to, const char* from) {
    gsize n = 0;
    gchar* out = g_convert(s.data(), gssize(s.size()), to, from, nullptr, &n, nullptr);
    std::string r = out ? std::string(out, n) : std::string();
    g_free(out);
    return r;
}

// About `bytes` of Japanese lines in UTF-8 (CR LF), varied by the seed; only characters
// Shift-JIS holds.
inline std::string japanese_utf8(size_t bytes, unsigned seed) {
    static const char* kPieces[] = {"あ", "い", "う", "漢", "字", "試", "験", "ア", "ー", "、", "。", "a", "1", "表", "能"};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        size_t line = 20 + rng() % 100;
        for (size_t i = 0; i < line; i++) s += kPieces[rng() % 15];
        s += "\r\n";
    }
    return s;
}

// The core on the headless platform with the home and settings folders under root.
inline bool start_core(const fs::path& root) {
    chr_init();
    text_poolinit();
    if (!pf::init(pf::Backend::Headless)) return false;
    pf::headless()->reset();
    pf::headless()->setHome((root / "home").string());
    pf::headless()->setSupport((root / "support").string());
    path_cleanup();
    cfg_cleanup();
    pf::headless()->advance(1000);
    return true;
}

// A fresh temporary root with "home" and "support", removed with the object.
struct Root {
    fs::path dir;
    Root() {
        std::string t = (fs::path(::testing::TempDir()) / "vv-kill-XXXXXX").string();
        if (!mkdtemp(t.data())) abort();
        dir = t;
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "support");
    }
    ~Root() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

inline int64_t now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Reports of a child: 0 when it is ready, -n when store n begins, n when it is done.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    int last = 0;        // the last message read
    int done = 0;        // the highest store reported done
    int begun = 0;       // stores begun
    int64_t ready_us = 0;

    // Reads what is there within ms milliseconds; false when the pipe closed.
    bool pump(int ms) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        int v;
        ssize_t r = read(fd, &v, sizeof v);
        if (r != sizeof v) return false;
        last = v;
        if (v == 0) ready_us = now_us();
        else if (v < 0) begun++;
        else done = v;
        return true;
    }
};

// Forks a child that runs body(fd) and never returns; the child's own exit is a failure.
inline Child spawn(const std::function<void(int)>& body) {
    int fds[2];
    if (pipe(fds) != 0) abort();
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(9);
    }
    close(fds[1]);
    c.fd = fds[0];
    return c;
}

// Waits for the child to be ready (at most 30 s), lets it run delay_us more and kills it;
// the messages written until then are read. True when it was killed by the signal.
inline bool kill_after(Child& c, int64_t delay_us, int* status) {
    int64_t start = now_us();
    while (!c.ready_us && now_us() - start < 30000000)
        if (!c.pump(10)) break;
    int64_t until = (c.ready_us ? c.ready_us : now_us()) + delay_us;
    while (now_us() < until) {
        int ms = int((until - now_us()) / 1000);
        if (!c.pump(ms > 0 ? ms : 0)) break;
        if (ms <= 0) break;
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, status, 0);
    while (c.pump(0)) {
        struct pollfd p = {c.fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
    }
    close(c.fd);
    return WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

inline void say(int fd, int v) {
    if (write(fd, &v, sizeof v) != sizeof v) _exit(8);
}

}  // namespace killtest
