// One instance per user: a second launch (this test binary started again as a child, or a client
// thread) hands its command line to the first over the per-user folder's socket; the hand-over
// line and its names on the receiving side, the temporary folder without a runtime folder, stale
// sockets, lines the instance refuses, launches that give up, slow peers.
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
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/code.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "text/textline.h"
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
        pf::Utf8 line;
        if (!pf::instanceCommandLine(args, cwd, line)) _exit(4);
        switch (pf::instanceStart(line)) {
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
    fs::path root, run, elsewhere, tmp;
    Received got;
    HWND f = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-inst-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        run = root / "run";
        elsewhere = root / "elsewhere";
        tmp = root / "tmp";
        fs::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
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
        unsetenv("TMPDIR");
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
        // A launch ends right after its commit: the instance reads it on its next look.
        if (serve) pf::instancePoll();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

pf::Utf8 command_line(const std::vector<std::string>& args, const std::string& cwd) {
    pf::Utf8 line;
    EXPECT_TRUE(pf::instanceCommandLine(args, cwd, line));
    return line;
}

TEST(InstanceLine, WordsAreMadeAbsoluteAndNormalisedAgainstTheLaunchFolder) {
    const std::vector<std::string> args{"./vv", "a.txt", "-sw(1)", "@TEXT", "/abs/b.txt", "http://x/y",
                                        "\"/j5\"", "c d.txt", "./e.txt", "qk://help"};
    EXPECT_EQ(command_line(args, "/home/u"),
              "/home/u/vv /home/u/a.txt -sw(1) @TEXT /abs/b.txt http://x/y \"/j5\" \"/home/u/c d.txt\" "
              "/home/u/e.txt qk://help");
    EXPECT_EQ(command_line({}, "/home/u"), "");
    // The same file by any road is one path: no "." or ".." parts, no doubled "/".
    struct Case {
        const char *word, *cwd, *path;
    } cases[] = {
        {"../docs/b.txt", "/home/u/src", "/home/u/docs/b.txt"},
        {"./x/./y/../b.txt", "/home/u", "/home/u/x/b.txt"},
        {"/abs/./x/../../b.txt", "/home/u", "/b.txt"},
        {"../../../b.txt", "/home", "/b.txt"},
        {"a//b.txt", "/home/u/", "/home/u/a/b.txt"},
        {".", "/home/u", "/home/u/"},
        {"..", "/home/u", "/home/"},
        {"docs/", "/home/u", "/home/u/docs/"},
        {"/", "/home/u", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(command_line({"/vv", c.word}, c.cwd), std::string("/vv ") + c.path) << c.word;
}

TEST(InstanceLine, NamesTheLanguageCannotCarryAreRefused) {
    for (const char* name : {"q\" y.txt", "a\nb.txt", "a\rb.txt", "/j1 b.txt", "../j2\tc.txt", "tab\tname.txt",
                             "/abs/tab\tname.txt", "\"/q/tab\tname.txt\"", "http://x/a\tb"}) {
        pf::Utf8 line = "stale", bad;
        EXPECT_FALSE(pf::instanceCommandLine({"/vv", "ok.txt", name}, "/", line, &bad)) << name;
        EXPECT_EQ(bad, name);
        EXPECT_EQ(line, "");
    }
    // A switch's string is no file name: a TAB in it goes through.
    EXPECT_EQ(command_line({"/vv", "-find(\"a\tb\")"}, "/"), "/vv \"-find(\"a\tb\")\"");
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
    const fs::path sock = run / "vorevovo" / pf::instanceSocketName();
    fs::create_directories(sock.parent_path());
    chmod(sock.parent_path().c_str(), 0700);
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

TEST_F(Instance, WithoutARuntimeFolderTheTemporaryFolderServes) {
    const fs::path folder = tmp / ("vorevovo-" + std::to_string(getuid()));
    for (const char* xdg : {"", "relative/run"}) {
        SCOPED_TRACE(xdg);
        if (*xdg)
            setenv("XDG_RUNTIME_DIR", xdg, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(pf::instanceSocketPath(), (folder / pf::instanceSocketName()).string());
        ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
        struct stat st{};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        got.lines.clear();
        EXPECT_EQ(launch({"rel.txt"}, elsewhere), 0);
        EXPECT_EQ(got.lines, std::vector<std::u16string>{u16(exe_path() + " " + (elsewhere / "rel.txt").string())});
        pf::instanceStop();
    }
    // A relative temporary folder is none: the system's own serves.
    setenv("TMPDIR", "rel/tmp", 1);
    EXPECT_EQ(pf::instanceSocketPath(), "/tmp/vorevovo-" + std::to_string(getuid()) + "/" + pf::instanceSocketName());
}

// Two X servers of one user run two editors: a launch on one never hands its file to the other.
TEST(InstanceName, OnePerDisplay) {
    const char* was = std::getenv("DISPLAY");
    const std::string keep = was ? was : "";
    struct Case {
        const char* display;
        const char* name;
    } cases[] = {{nullptr, "instance"}, {"", "instance"}, {":0", "instance-0"}, {":99.1", "instance-99.1"},
                 {"host/unix:7", "instance-host_unix_7"}};
    for (const Case& c : cases) {
        if (c.display) setenv("DISPLAY", c.display, 1);
        else unsetenv("DISPLAY");
        EXPECT_EQ(pf::instanceSocketName(), c.name) << (c.display ? c.display : "(none)");
    }
    if (was) setenv("DISPLAY", keep.c_str(), 1);
    else unsetenv("DISPLAY");
}

// Anyone may make names in a shared temporary folder first: only a private folder of this user
// is used, anything else is refused with a log line and the launch runs alone.
TEST_F(Instance, AnUnsafeTemporaryFolderIsRefused) {
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path folder = tmp / ("vorevovo-" + std::to_string(getuid()));
    const fs::path target = root / "target";
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a link to a private folder",
         [&] {
             fs::create_directories(target);
             chmod(target.c_str(), 0700);
             return symlink(target.c_str(), folder.c_str()) == 0;
         },
         "it is a link"},
        {"a file", [&] { return std::ofstream(folder).good(); }, "it is no folder"},
        {"mode 0755", [&] { return mkdir(folder.c_str(), 0700) == 0 && chmod(folder.c_str(), 0755) == 0; },
         "others may enter it"},
        {"another user's",
         [&] { return getuid() == 0 && mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), 4242, 4242) == 0; },
         "it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        if (!c.make()) {
            GTEST_LOG_(INFO) << "skipped: cannot make " << c.name;
            continue;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(pf::instanceStart("first"), pf::InstanceRole::Alone);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("instance folder " + folder.string() + " refused (" + c.why), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(folder / pf::instanceSocketName()));
        EXPECT_EQ(launch({"rel.txt"}, elsewhere), 2);
        EXPECT_TRUE(got.lines.empty());
    }
    fs::remove_all(folder);
}

// The launch gives up while the instance is busy: it reports a refusal, and the line it left in
// the socket is not carried out when the instance gets to it.
TEST_F(Instance, ALaunchThatGaveUpIsNotCarriedOut) {
    ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
    EXPECT_EQ(launch({"late.txt"}, elsewhere, false), 1);
    for (int i = 0; i < 5; i++) EXPECT_EQ(pf::instancePoll(), 0);
    EXPECT_TRUE(got.lines.empty());
    EXPECT_NE(win_trace_contents().find("refused a command line"), std::string::npos) << win_trace_contents();
    // The next launch that waits for its answer is carried out.
    EXPECT_EQ(launch({"next.txt"}, elsewhere), 0);
    EXPECT_EQ(got.lines.size(), 1u);
}

// A client of the wire form, one step at a time.
struct Client {
    int fd = -1;
    Client() {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", pf::instanceSocketPath().c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Client() { close(fd); }
    bool put(const std::string& bytes) { return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // The next answer byte, polling the instance meanwhile; -1 at the end of the connection.
    int answer() {
        for (int i = 0; i < 400; i++) {
            pf::instancePoll();
            unsigned char c;
            const ssize_t r = recv(fd, &c, 1, MSG_DONTWAIT);
            if (r == 1) return c;
            if (r == 0) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -2;
    }
    static std::string framed(const std::string& line) {
        const auto n = uint32_t(line.size());
        return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + line;
    }
};

// A peer that sends its line slowly holds nothing up: the instance reads what has come and goes
// on; the whole line counts against one deadline, however the bytes trickle in.
TEST_F(Instance, ASlowPeerNeverHoldsUpTheLoop) {
    ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
    const std::string wire = Client::framed("/slow.txt");
    {
        Client c;
        ASSERT_TRUE(c.put(wire.substr(0, 1)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(pf::instancePoll(), 0);
        EXPECT_EQ(win_trace_contents(), "");  // still waiting for the rest, not refused
        ASSERT_TRUE(c.put(wire.substr(1, 5)));
        EXPECT_EQ(pf::instancePoll(), 0);
        ASSERT_TRUE(c.put(wire.substr(6)));
        EXPECT_EQ(c.answer(), 2);  // ready
        EXPECT_TRUE(got.lines.empty());
        ASSERT_TRUE(c.put("\x01"));  // commit
        EXPECT_EQ(c.answer(), -1);
        EXPECT_EQ(got.lines, std::vector<std::u16string>{u"/slow.txt"});
    }
    {
        // One byte every 1.5 s: the line is not whole when its deadline passes.
        got.lines.clear();
        Client c;
        ASSERT_TRUE(c.put(wire.substr(0, 1)));
        for (int i = 0; i < 150; i++) {
            pf::instancePoll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        c.put(wire.substr(1, 1));
        EXPECT_EQ(c.answer(), 0);
        EXPECT_TRUE(got.lines.empty());
        EXPECT_NE(win_trace_contents().find("not finished in time"), std::string::npos) << win_trace_contents();
    }
}

// The file words the receiving side's parser finds in a handed-over line, in UTF-8.
std::vector<std::string> file_words(const std::u16string& line) {
    char* cmd = code_wtombdup(reinterpret_cast<const uint16_t*>(line.c_str()));
    HTEXT t = app_cmd_parse(cmd, 5, APPCMD_FALLBACK | APPCMD_SKIPPROG);
    mem_free(cmd);
    std::vector<std::string> files;
    text_rewind(t);
    do {
        int64_t n = 0;
        const char* p = text_line(t, &n);
        std::string l(p ? p : "", p ? size_t(n) : 0);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (l.rfind("file\t", 0) != 0) continue;
        uint16_t* w = code_mbtowdup(l.substr(5).c_str());
        char* u = w ? file_wide_to_utf8(w, -1) : nullptr;
        files.push_back(u ? u : "<unconverted>");
        mem_free(u);
        mem_free(w);
    } while (text_linedown(t));
    text_free(t);
    return files;
}

// Awkward names go through the line, the application and the parser and arrive as given.
TEST_F(Instance, AwkwardNamesArriveAsGiven) {
    struct Case {
        const char *word, *path;
    } cases[] = {
        {"a b.txt", "/home/u/a b.txt"},
        {"  lead and trail .txt", "/home/u/  lead and trail .txt"},
        {"日本 語.txt", "/home/u/日本 語.txt"},
        {"./-x y.txt", "/home/u/-x y.txt"},
        {"./@k.txt", "/home/u/@k.txt"},
        {"x -sw(1) @k.txt", "/home/u/x -sw(1) @k.txt"},
        {"100% (1)'s.txt", "/home/u/100% (1)'s.txt"},
        {"back\\slash \\22.txt", "/home/u/back\\slash \\22.txt"},
        {"/j1.txt", "/j1.txt"},
        {"../up/./x y.txt", "/home/up/x y.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        got.lines.clear();
        ASSERT_EQ(app_instance_line(command_line({"/vv", c.word}, "/home/u").c_str()), 1);
        ASSERT_EQ(got.lines.size(), 1u);
        EXPECT_EQ(file_words(got.lines[0]), std::vector<std::string>{c.path});
    }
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
