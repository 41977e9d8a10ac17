// Real windows under Xvfb. The scene's pixels are read back from the X server (xwd), never from our
// own backing surfaces, and compared with the headless backend's rendering of the same scene.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "gui.h"
#include "platform/gtk/gtk.h"
#include "scene.h"
#include "x11.h"

using gui::capture;
using gui::field;
using gui::loopUntil;
using gui::startGtk;

extern char** environ;

namespace {

struct Picture {
    cairo_surface_t* s = nullptr;
    explicit Picture(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
    std::uint32_t rgb(int x, int y) const {
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

int channelDiff(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// Dark pixels (text) inside a rectangle of the picture.
int inkIn(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += ((p.rgb(x, y) >> 8) & 0xFF) < 0x60;
    return n;
}

std::string self() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Without a runtime folder the child runs alone: an editor already running for this user
    // would otherwise take its command line and the child would exit at once.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.push_back(*e);
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
    return pid;
}

// Waits for the child's end; -1 after the timeout (the child is then killed).
int waitExit(pid_t pid, double seconds, int* status) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, status, WNOHANG) == pid) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return -1;
}

}  // namespace

TEST(GuiScene, XServerPixelsMatchTheHeadlessRendering) {
    ASSERT_TRUE(startGtk()) << "needs an X display: run under xvfb-run";
    pf::ScreenInfo screen = pf::mainScreen();
    ASSERT_EQ(screen.frame, (pf::Rect{0, 0, scene::kScreenW, scene::kScreenH})) << "Xvfb -screen 0 1280x800x24";

    scene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(loopUntil([&] { return s.across.painted > 0 && s.down.painted > 0; }, 10));
    pf::App::shared().runUntil(0.2);  // the frame reaches the X server
    s.scroll();
    ASSERT_TRUE(loopUntil([&] { return s.across.painted > 1 && s.down.painted > 1; }, 10));
    pf::App::shared().runUntil(0.2);
    unsigned long xid = pf::gtk::xWindowId(*s.window);
    ASSERT_NE(xid, 0u);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);

    // Placed where the bottom-up frame says (no window manager under Xvfb: exact).
    std::string info = capture(std::string("xwininfo -id ") + id);
    EXPECT_EQ(field(info, "Absolute upper-left X"), 100);
    EXPECT_EQ(field(info, "Absolute upper-left Y"), 200);
    EXPECT_EQ(field(info, "Width"), 520);
    EXPECT_EQ(field(info, "Height"), 300);

    std::string x11 = VV_BINARY_DIR "/gui-scene-x11.png", headless = VV_BINARY_DIR "/gui-scene-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    pid_t child = spawn({self(), "--headless-scene", headless});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitExit(child, 30, &status), 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    Picture a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // Not two blank pictures: text in the line and in both columns.
    EXPECT_GT(inkIn(a, 12, 10, 400, 60), 300);
    EXPECT_GT(inkIn(a, 520 - 40, 10, 520, 290), 300);
    EXPECT_GT(inkIn(a, 520 - 80, 10, 520 - 40, 200), 200);

    int differing = 0, worst = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) {
            int d = channelDiff(a.rgb(x, y), b.rgb(x, y));
            differing += d > 0;
            worst = std::max(worst, d);
        }
    std::printf("x11 %s vs headless %s: %d of %d pixels differ, largest channel difference %d\n", x11.c_str(),
                headless.c_str(), differing, a.w() * a.h(), worst);
    EXPECT_EQ(differing, 0);
}

TEST(GuiApp, OpensItsWindowAndExitsZeroWhenClosed) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    pid_t app = spawn({VV_BINARY_DIR "/vorevovo"});
    ASSERT_GT(app, 0);
    std::string found;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (found.empty() && std::chrono::steady_clock::now() < end) {
        found = capture("xdotool search --onlyvisible --classname '^vorevovo$' 2>/dev/null");
        if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (found.empty()) {
        int status;
        waitExit(app, 0, &status);
        FAIL() << "no window of vorevovo appeared";
    }
    unsigned long xid = std::stoul(found);
    std::string info = capture("xwininfo -id " + std::to_string(xid));
    // The editor frame of the start without a file (the first frame stays hidden), in the default
    // frame size: 60 by 80 percent of the 1280 x 800 screen, at its left edge and centred in the
    // height.
    EXPECT_EQ(field(info, "Width"), 768);
    EXPECT_EQ(field(info, "Height"), 640);
    EXPECT_EQ(field(info, "Absolute upper-left X"), 0);
    EXPECT_EQ(field(info, "Absolute upper-left Y"), 80);

    ASSERT_TRUE(sendDeleteWindow(xid));
    int status = 0;
    ASSERT_EQ(waitExit(app, 20, &status), 0) << "still running after the close button";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);  // a leak report would make it non-zero
}
