#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace fs = std::filesystem;

using PlatformPaths = PlatformTest;

TEST_F(PlatformPaths, HeadlessFoldersAreTemporaryUntilSet) {
    std::string home = pf::paths::home(), support = pf::paths::userSupport();
    EXPECT_NE(home, g_get_home_dir());
    EXPECT_NE(support, g_get_user_config_dir());
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(fs::is_directory(support));
    EXPECT_EQ(pf::paths::documents(), home + "/Documents");
    EXPECT_EQ(pf::paths::desktop(), home + "/Desktop");

    h().setHome("/tmp/h");
    h().setSupport("/tmp/s");
    EXPECT_EQ(pf::paths::home(), "/tmp/h");
    EXPECT_EQ(pf::paths::userSupport(), "/tmp/s");
    EXPECT_EQ(pf::paths::documents(), "/tmp/h/Documents");
    h().reset();
    EXPECT_EQ(pf::paths::home(), home);
}

TEST_F(PlatformPaths, ResourcesByNameAndType) {
    fs::path dir = fs::path(::testing::TempDir()) / "pf-resources";
    fs::remove_all(dir);
    fs::create_directories(dir / "help");
    for (const char* f : {"icon.png", "README", "help/index.txt"}) std::ofstream(dir / f) << "x";
    h().setResources(dir.string());

    struct Case {
        const char* name;
        const char* type;
        const char* found;  // relative to the folder; null: none
    } cases[] = {
        {"icon", "png", "icon.png"},
        {"README", "", "README"},
        {"help/index", "txt", "help/index.txt"},
        {"icon", "bmp", nullptr},
        {"icon", "", nullptr},
        {"help", "", nullptr},  // a folder is not a resource
        {"../pf-resources/icon", "png", nullptr},
        {"/etc/passwd", "", nullptr},
        {"", "png", nullptr},
    };
    for (const auto& c : cases) {
        auto p = pf::paths::resource(c.name, c.type);
        if (c.found)
            EXPECT_EQ(p, (dir / c.found).string()) << c.name;
        else
            EXPECT_FALSE(p) << c.name;
    }
    h().setResources("");
    EXPECT_FALSE(pf::paths::resource("icon", "png"));
    fs::remove_all(dir);
}

TEST_F(PlatformPaths, BuildTreeRunsUseTheSourceResources) {
    std::string expected = fs::is_directory(VV_SOURCE_DIR "/resources") ? VV_SOURCE_DIR "/resources" : "";
    EXPECT_EQ(pf::paths::resourceFolder(), expected);
    EXPECT_TRUE(fs::exists(pf::paths::executableFolder() + "/test_platform"));
    // What the build made lies in the build tree's resources/, found after the source tree's.
    EXPECT_EQ(pf::paths::resource("dic1a", "ime"), pf::paths::executableFolder() + "/resources/dic1a.ime");
    EXPECT_EQ(pf::paths::resource("dic9z", "ime"), std::nullopt);
    // A test's own resource folder stands alone.
    fs::path dir = fs::path(::testing::TempDir()) / "pf-own-resources";
    fs::create_directories(dir);
    h().setResources(dir.string());
    EXPECT_FALSE(pf::paths::resource("dic1a", "ime"));
    h().setResources("");
    fs::remove_all(dir);
}
