// The resume file over two launches of the built editor on the X server: a.txt opened, b.txt
// handed over by a second launch, a caret line in each, the close button; the next launch
// without a file shows both tabs in order with b.txt current, and typing then saving in each
// lands at those caret lines. Each launch gets its own HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR; the start-up restore setting is 1 (the factory 2 restores the layout only).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "user/userkit.h"
#include "x11.h"

namespace {

namespace fs = std::filesystem;
using userkit::keyOf;
using userkit::pause;
using userkit::put;
using userkit::quote;
using userkit::run;
using userkit::slurp;
using userkit::waitExit;
using userkit::waitFor;
using userkit::windowsOf;

struct Place {
    fs::path root, home, config, runtime, docs;
    bool make() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-resume-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        root = tmpl;
        home = root / "home";
        config = root / "config";
        runtime = root / "run";
        docs = root / "docs";
        for (const fs::path& p : {home, config / "vorevovo.config", runtime, docs}) fs::create_directories(p);
        fs::permissions(runtime, fs::perms::owner_all);
        put(config / "vorevovo.config" / "idSYSTEM.sys", "\r\nresume: 1\r\nQUITLF: 1\r\n" + userkit::setupDoneLine());
        return true;
    }
    ~Place() {
        if (root.empty() || ::testing::Test::HasFailure()) return;  // kept to look at
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

pid_t launch(const Place& p, const std::vector<std::string>& args) {
    return userkit::launch(p.docs, args,
                           {"HOME=" + p.home.string(), "XDG_CONFIG_HOME=" + p.config.string(),
                            "XDG_RUNTIME_DIR=" + p.runtime.string()},
                           p.root / "editor.log");
}

struct Editor {
    pid_t pid = -1;
    unsigned long xid = 0;
    bool start(const Place& p, const std::vector<std::string>& args) {
        pid = launch(p, args);
        if (pid <= 0) return false;
        if (!waitFor([&] { return windowsOf(pid).size() == 1; }, 30)) return false;
        pause(1.0);
        xid = windowsOf(pid)[0];
        return true;
    }
    bool focus() {
        if (!run("xdotool mousemove --window " + std::to_string(xid) + " 300 300")) return false;
        pause(0.2);
        const bool ok = run("xdotool windowfocus --sync " + std::to_string(xid));
        pause(0.3);
        return ok;
    }
    void keys(const std::string& args) {
        ASSERT_TRUE(run("xdotool " + args));
        pause(0.3);
    }
    std::string shot(const std::string& name) {
        pause(0.5);
        const std::string png = std::string(VV_BINARY_DIR) + "/resume-" + name + ".png";
        std::remove(png.c_str());
        if (!userkit::screenshot(xid, png)) return {};
        std::printf("screenshot: %s\n", png.c_str());
        return png;
    }
    int close() {
        if (!sendDeleteWindow(xid)) return -1;
        const int st = waitExit(pid, 20);
        pid = -1;
        return st;
    }
    ~Editor() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int st;
            waitpid(pid, &st, 0);
        }
    }
};

std::string numbered(const char* word, int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += std::string(word) + " line " + std::to_string(i) + "\r\n";
    return s;
}

// The file with X put at the start of line n (from 1).
std::string with_x(std::string s, int n) {
    size_t at = 0;
    for (int i = 1; i < n; i++) at = s.find("\r\n", at) + 2;
    s.insert(at, "X");
    return s;
}

TEST(ResumeGui, TwoTabsComeBackWithTheirCaretLines) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    for (const char* tool : {"xdotool", "xwd", "convert", "xwininfo"})
        if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
    Place place;
    ASSERT_TRUE(place.make());
    const std::string save = keyOf("SAVE");
    ASSERT_FALSE(save.empty());
    const fs::path a = place.docs / "a.txt", b = place.docs / "b.txt";
    const std::string atext = numbered("alpha", 50), btext = numbered("beta", 20);
    put(a, atext);
    put(b, btext);

    {
        Editor ed;
        ASSERT_TRUE(ed.start(place, {a.string()})) << slurp(place.root / "editor.log");
        ASSERT_EQ(waitExit(launch(place, {b.string()}), 30), 0) << slurp(place.root / "editor.log");
        pause(1.0);
        ASSERT_TRUE(ed.focus());
        ed.keys("key --repeat 6 --delay 40 Down");  // b.txt: line 7
        ASSERT_EQ(waitExit(launch(place, {a.string()}), 30), 0);
        pause(1.0);
        ASSERT_TRUE(ed.focus());
        ed.keys("key --repeat 39 --delay 40 Down");  // a.txt: line 40
        ASSERT_EQ(waitExit(launch(place, {b.string()}), 30), 0);
        pause(1.0);
        ed.shot("1-before-close");
        ASSERT_EQ(ed.close(), 0) << slurp(place.root / "editor.log");
    }
    const std::string resume = slurp(place.config / "vorevovo.config" / "resume.tpj");
    const size_t fa = resume.find("file\t" + a.string() + "\t"), fb = resume.find("file\t" + b.string() + "\t");
    EXPECT_NE(fa, std::string::npos) << resume;
    EXPECT_NE(fb, std::string::npos) << resume;
    EXPECT_LT(fa, fb) << resume;

    Editor ed;
    ASSERT_TRUE(ed.start(place, {})) << slurp(place.root / "editor.log");
    pause(1.0);
    EXPECT_EQ(windowsOf(ed.pid).size(), 1u);
    const std::string png = ed.shot("2-restored");
    {
        userkit::Picture pic(png);
        ASSERT_TRUE(pic.ok());
        EXPECT_EQ(userkit::tabLines(pic), 2);
    }
    ASSERT_TRUE(ed.focus());
    ed.keys("type X");
    ed.keys("key " + save);
    EXPECT_TRUE(waitFor([&] { return slurp(b) == with_x(btext, 7); }, 10)) << slurp(b).substr(0, 200);
    ASSERT_EQ(waitExit(launch(place, {a.string()}), 30), 0);
    pause(1.0);
    ASSERT_TRUE(ed.focus());
    ed.keys("type X");
    ed.keys("key " + save);
    EXPECT_TRUE(waitFor([&] { return slurp(a) == with_x(atext, 40); }, 10)) << slurp(a).substr(0, 200);
    ed.shot("3-typed");
    EXPECT_EQ(ed.close(), 0) << slurp(place.root / "editor.log");
}

}  // namespace
