// One instance per user: a second launch (this test binary started again as a child) hands its
// command line to the first over the runtime folder's socket; stale sockets, a missing runtime
// folder and lines the instance refuses.
#include "platform/instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/app.h"
#include "host/winmsg.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/uifixture.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// The child: started with VV_INSTANCE_CHILD set, it is a second launch and nothing else. Its
// exit code tells what it became: 0 delivered, 1 refused, 2 alone, 3 the instance.
struct ChildLaunch {
    ChildLaunch() {
        if (!std::getenv("VV_INSTANCE_CHILD")) return;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) _exit(9);
        pf::instanceEnableForTests(true);
        switch (pf::instanceStart(pf::instanceCommandLine(args, cwd))) {
        case pf::InstanceRole::Delivered: _exit(0);
        case pf::InstanceRole::Refused: _exit(1);
        case pf::InstanceRole::Alone: _exit(2);
        case pf::InstanceRole::Primary: pf::instanceStop(); _exit(3);
        }
        _exit(9);
    }
} g_child_launch;

std::string exe_path() { return fs::read_symlink("/proc/self/exe").string(); }

// Lines a frame received as hand-over copy data.
struct Received {
    std::vector<std::u16string> lines;
};

int64_t copy_hook(HWND, uint32_t msg, uint64_t, int64_t lp, void* data) {
    if (msg != WM_COPYDATA) return 0;
    const auto* cd = reinterpret_cast<const COPYDATA*>(lp);
    if (cd->id != APP_CMDLINE) return 0;
    static_cast<Received*>(data)->lines.emplace_back(static_cast<const char16_t*>(cd->data), cd->size / 2);
    return 2;
}

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class Instance : public uitest::UiTest {
protected:
    fs::path root, run, elsewhere;
    Received got;
    HWND f = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-inst-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        run = root / "run";
        elsewhere = root / "elsewhere";
        fs::create_directories(run);
        fs::create_directories(elsewhere);
        chmod(run.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        pf::instanceEnableForTests(true);
        pf::instanceSetHandlers({[](const pf::Utf8& l) { return app_instance_line(l.c_str()) != 0; },
                                 [](const pf::Utf8& why) { app_instance_refused(why.c_str()); }});
        app_instance_reset();
        app_instance_launched();
        win_trace_clear();
        f = frame();
        win_hook_add(f, copy_hook, &got);
    }
    void TearDown() override {
        pf::instanceStop();
        pf::instanceSetHandlers({});
        pf::instanceEnableForTests(false);
        app_instance_reset();
        unsetenv("XDG_RUNTIME_DIR");
        UiTest::TearDown();
        fs::remove_all(root);
    }
    // Starts the test binary as a second launch in the folder and serves the instance until it
    // ends; its exit code, -1 when it did not end in time.
    int launch(const std::vector<std::string>& args, const fs::path& cwd, bool serve = true) {
        const std::string exe = exe_path();
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> p;
        for (std::string& a : argv) p.push_back(a.data());
        p.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(cwd.c_str()) != 0) _exit(8);
            setenv("VV_INSTANCE_CHILD", "1", 1);
            execv(exe.c_str(), p.data());
            _exit(7);
        }
        if (pid < 0) return -1;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            if (serve) pf::instancePoll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(InstanceLine, WordsAreMadeAbsoluteAgainstTheLaunchFolder) {
    const std::vector<std::string> args{"./vv", "a.txt", "-sw(1)", "@TEXT", "/abs/b.txt", "http://x/y",
                                        "\"/j5\"", "c d.txt", "./e.txt", "qk://help"};
    EXPECT_EQ(pf::instanceCommandLine(args, "/home/u"),
              "/home/u/vv /home/u/a.txt -sw(1) @TEXT /abs/b.txt http://x/y \"/j5\" \"/home/u/c d.txt\" "
              "/home/u/e.txt qk://help");
    EXPECT_EQ(pf::instanceCommandLine({}, "/home/u"), "");
}

TEST_F(Instance, ASecondLaunchHandsOverItsLineAndEnds) {
    ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
    struct stat st{};
    ASSERT_EQ(stat((run / "vorevovo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(launch({"rel.txt"}, elsewhere), 0);
    ASSERT_EQ(got.lines.size(), 1u);
    EXPECT_EQ(got.lines[0], u16(exe_path() + " " + (elsewhere / "rel.txt").string()));

    // Lines the instance refuses, each with a trace line: the launch is told so.
    struct Case {
        const char* name;
        std::string arg;
        const char* trace;
    };
    const Case cases[] = {
        {"a line over 64 KB", std::string(70 * 1024, 'x'), "over 64 KB"},
        {"bytes that are no UTF-8", "/\xFF\xFE.txt", "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got.lines.clear();
        win_trace_clear();
        EXPECT_EQ(launch({c.arg}, elsewhere), 1);
        EXPECT_TRUE(got.lines.empty());
        EXPECT_NE(win_trace_contents().find(c.trace), std::string::npos) << win_trace_contents();
    }
}

TEST_F(Instance, AStaleSocketIsTakenOver) {
    const fs::path sock = run / "vorevovo" / "instance";
    fs::create_directories(sock.parent_path());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", sock.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);  // left behind by a launch that ended
    ASSERT_TRUE(fs::exists(sock));

    ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
    EXPECT_EQ(launch({"x.txt"}, elsewhere), 0);
    EXPECT_EQ(got.lines.size(), 1u);
    pf::instanceStop();
    EXPECT_FALSE(fs::exists(sock));
    // Nobody listens now: the next launch becomes the instance itself.
    EXPECT_EQ(launch({"y.txt"}, elsewhere, false), 3);
}

TEST_F(Instance, WithoutARuntimeFolderEachLaunchRunsAlone) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(pf::instanceSocketPath(), "");
    EXPECT_EQ(pf::instanceStart("first"), pf::InstanceRole::Alone);
    EXPECT_EQ(launch({"rel.txt"}, elsewhere), 2);
    EXPECT_TRUE(got.lines.empty());
    // A runtime folder of another form is no runtime folder either.
    setenv("XDG_RUNTIME_DIR", "relative/run", 1);
    EXPECT_EQ(pf::instanceStart("first"), pf::InstanceRole::Alone);
}

TEST_F(Instance, LinesBeforeLaunchIsDoneWaitForIt) {
    app_instance_reset();
    EXPECT_EQ(app_instance_line("/a b"), 1);
    EXPECT_EQ(app_instance_line("\xFF"), 0);
    EXPECT_TRUE(got.lines.empty());
    app_instance_launched();
    EXPECT_EQ(got.lines, std::vector<std::u16string>{u"/a b"});
}

}  // namespace
