// Running a helper program (xclip) beside a GUI test: its output is collected while our loop
// keeps iterating, so that we can serve the selection it asks for.
#pragma once
#include <glib-unix.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace guichild {

struct Child {
    bool ran = false;
    int status = -1;
    std::string out;
};

// Runs the program (no shell) with `input` on its standard input, collecting its standard output
// while our loop keeps iterating, so that we can serve the selection it asks for. With input, the
// output is not collected: "xclip -i" leaves a copy of itself behind that serves the selection
// and would hold the pipe open.
inline Child run(std::vector<std::string> args, const std::string& input = "", double seconds = 10) {
    Child c;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    int in = -1, out = -1;
    GError* err = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              (input.empty() ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL)),
                                  nullptr, nullptr,
                                  &pid, &in, input.empty() ? &out : nullptr, nullptr, &err)) {
        g_clear_error(&err);
        return c;
    }
    c.ran = true;
    if (!input.empty() && write(in, input.data(), input.size()) != ssize_t(input.size())) c.ran = false;
    close(in);
    if (out >= 0) g_unix_set_fd_nonblocking(out, TRUE, nullptr);
    bool exited = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        char buf[4096];
        ssize_t n;
        n = 0;
        while (out >= 0 && (n = read(out, buf, sizeof buf)) > 0) c.out.append(buf, std::size_t(n));
        if (n == 0 && exited) break;
        if (!exited && waitpid(pid, &c.status, WNOHANG) == pid) exited = true;
        if (std::chrono::steady_clock::now() > end) {
            if (!exited) {
                kill(pid, SIGKILL);
                waitpid(pid, &c.status, 0);
            }
            c.ran = false;
            break;
        }
        if (!exited) pf::App::shared().runUntil(0.01);
    }
    if (out >= 0) close(out);
    g_spawn_close_pid(pid);
    return c;
}

}  // namespace guichild
