// The GUI tests start the GTK backend themselves (after GoogleTest has listed or chosen the tests,
// so that listing needs no display). Called as `test_gui --headless-scene <png>`, the binary instead
// renders the shared scene with the headless backend: one backend per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/setup.h"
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
