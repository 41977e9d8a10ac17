// GUI tests that compare the GTK backend with the headless one run their headless half as a
// child: this binary again, with only that test, without a display and with the screenshot's
// path in an environment variable.
#pragma once
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/livefixture.h"

extern char** environ;

namespace gui {

// The fixture of a headless half: it runs only in the child, where the variable named Env holds
// the picture's path.
template <const char* Env> struct HeadlessHalf : uitest::LiveUiTest {
    const bool on = getenv(Env) != nullptr;
    void SetUp() override {
        if (!on) GTEST_SKIP() << "runs as the headless half of its GTK test";
        LiveUiTest::SetUp();
    }
    void TearDown() override {
        if (on) LiveUiTest::TearDown();
    }
};

// The child's exit status, or -1 when it could not run.
inline int run_headless_half(const char* test, const char* env_name, const std::string& png) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    std::string a0(self), a1 = std::string("--gtest_filter=") + test;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    std::string env = std::string(env_name) + "=" + png;
    std::vector<char*> envp;
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gui
