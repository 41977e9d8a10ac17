// The GUI tests start the GTK backend themselves (after GoogleTest has listed or chosen the tests,
// so that listing needs no display). Called as `test_gui --headless-scene <png>`, the binary instead
// renders the shared scene with the headless backend: one backend per process.
//
// Each run of the tests gets an X server of its own (Xvfb on a free display), so that ctest may run
// the GUI tests side by side: no test sees another's windows, focus or clipboard owner. With
// VV_GUI_SHARED_DISPLAY=1 the tests use $DISPLAY as it is, for watching them on a real screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/setup.h"
#include "guitmp.h"
#include "platform/headless.h"
#include "scene.h"

namespace {

int renderHeadless(const char* path) {
    if (!pf::init(pf::Backend::Headless)) return 2;
    pf::ScreenInfo screen{{0, 0, scene::kScreenW, scene::kScreenH}, {0, 0, scene::kScreenW, scene::kScreenH}, 1};
    pf::headless()->setScreen(screen);
    scene::Scene s;
    if (!s.build()) return 3;
    pf::headless()->pump();
    s.scroll();
    pf::headless()->pump();
    if (!pf::headless()->screenshot(*s.window, path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 4;
    }
    return 0;
}

// The GTK backend and the editor started by the tests find the configuration folder through
// XDG_CONFIG_HOME: a temporary one, so that no test writes the user's real settings.
void useTemporaryConfig() {
    std::string dir = (std::filesystem::temp_directory_path() / "vv-gui-config-XXXXXX").string();
    if (!mkdtemp(dir.data())) return;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // A later start's system record: a first run stands its message box before the editor.
    std::filesystem::create_directories(dir + "/vorevovo.config");
    std::ofstream(dir + "/vorevovo.config/idSYSTEM.sys", std::ios::binary)
        << "\r\nVERMAC: " << APP_SETUP_LEVEL << "\r\n";
    static std::string keep = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(keep, ec);
    });
}

pid_t g_xserver = -1;

void stopXServer() {
    if (g_xserver <= 0) return;
    kill(g_xserver, SIGTERM);
    int st = 0;
    for (int i = 0; i < 200 && waitpid(g_xserver, &st, WNOHANG) == 0; i++) usleep(10000);
    if (waitpid(g_xserver, &st, WNOHANG) == 0) {
        kill(g_xserver, SIGKILL);
        waitpid(g_xserver, &st, 0);
    }
    g_xserver = -1;
}

// Starts Xvfb on a display it picks itself (-displayfd) and points DISPLAY at it; false when there
// is no Xvfb or it does not come up, and DISPLAY is then left as it was.
bool startXServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server ends with the test process, also when that one is killed on a timeout.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int fd = dup(fds[1]);  // without close-on-exec
        std::string fdArg = std::to_string(fd);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", "1280x800x24", "-noreset", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        g_xserver = pid;
        stopXServer();
        return false;
    }
    g_xserver = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // An xauth file of an outer xvfb-run names another server.
    unsetenv("XAUTHORITY");
    return true;
}

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

}  // namespace

// The renderer's scene rendered headless (render_gui_test.cpp).
int renderHeadlessRows(const char* path);
// The ruled-paper scene rendered headless (rules_gui_test.cpp).
int renderHeadlessRules(const char* path);
// The tab-cell scene rendered headless (tab_gui_test.cpp).
int renderHeadlessTabs(const char* path);
// The HTML form scene rendered headless (html_gui_test.cpp).
int renderHeadlessHtml(const char* path);
// The readings-and-marks scene rendered headless (marks_gui_test.cpp).
int renderHeadlessMarks(const char* path);
// The property-list scene rendered headless (prop_gui_test.cpp).
int renderHeadlessProps(const char* path);
// The Markdown style-sheet scene rendered headless (mdsheet_gui_test.cpp).
int renderHeadlessMdSheet(const char* path);

int main(int argc, char** argv) {
    useTemporaryConfig();
    if (argc == 3 && std::strcmp(argv[1], "--headless-scene") == 0) return renderHeadless(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-render") == 0) return renderHeadlessRows(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-rules") == 0) return renderHeadlessRules(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-tabs") == 0) return renderHeadlessTabs(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-html") == 0) return renderHeadlessHtml(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-marks") == 0) return renderHeadlessMarks(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-props") == 0) return renderHeadlessProps(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--headless-mdsheet") == 0) return renderHeadlessMdSheet(argv[2]);
    const bool listing = listingOnly(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const char* shared = getenv("VV_GUI_SHARED_DISPLAY");
    if (!listing && !(shared && std::strcmp(shared, "1") == 0)) startXServer();
    int rc = RUN_ALL_TESTS();
    stopXServer();
    // A failed test's pictures and folders stay for a look.
    if (rc == 0 && !gui::procTmpPath().empty() && gui::procTmpPath() != "/tmp" && !getenv("VV_USER_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(gui::procTmpPath(), ec);
    } else if (!gui::procTmpPath().empty()) {
        std::printf("scratch folder: %s\n", gui::procTmpPath().c_str());
    }
    return rc;
}
