// The icon resources: strips made from the icon theme (a stand-in where the theme has no icon),
// a resource file that replaces a made strip, and "qk://" image paths.
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/id.h"
#include "edit/viewutil.h"
#include "host/iconres.h"
#include "platform/headless.h"
#include "tests/host/gdifixture.h"

using namespace gditest;

namespace {

struct IconRes : GdiTest {
    std::string dir;
    void SetUp() override {
        GdiTest::SetUp();
        char tmpl[] = "/tmp/iconresXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        pf::headless()->setResources(dir);
    }
    void TearDown() override {
        icon_cache_free();
        std::filesystem::remove_all(dir);
        GdiTest::TearDown();
    }
    void png(const std::string& name, int w, int h) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        ASSERT_EQ(cairo_surface_write_to_png(s, (dir + "/" + name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    static int inked(HBITMAP b, int n) {
        const std::vector<uint32_t> px = b->image->pixels();
        int count = 0;
        for (int y = 0; y < b->height; y++)
            for (int x = (n - 1) * b->height; x < n * b->height; x++) count += (px[size_t(y * b->width + x)] >> 24) != 0;
        return count;
    }
};

TEST_F(IconRes, StripsAreSquaresOfEveryIconWithNoneLeftBlank) {
    struct Case {
        int id, side, icons;
    } cases[] = {{ICONRES_ICONS, 16, 40}, {ICONRES_MARKS, 16, 12}, {ICONRES_HTMLTAG, 8, 16}, {ICONRES_BUTTONS16, 16, 40}};
    for (const Case& c : cases) {
        HBITMAP b = LoadBitmap(nullptr, c.id);
        ASSERT_TRUE(b && b->image) << c.id;
        EXPECT_EQ(b->height, c.side) << c.id;
        EXPECT_EQ(b->width, c.side * c.icons) << c.id;
        // A name the theme lacks still shows its stand-in: no square of a strip is empty.
        for (int n = 1; n <= c.icons; n++) EXPECT_GT(inked(b, n), 4) << c.id << " icon " << n;
        DeleteObject(b);
    }
    EXPECT_EQ(mac_icon_name(5), "document-new");
    EXPECT_EQ(mac_icon_name(7), "document-save");
    EXPECT_EQ(mac_icon_name(28), "web-browser");
    EXPECT_EQ(mac_icon_name(0), "");
    EXPECT_EQ(mac_icon_name(41), "");
    EXPECT_EQ(LoadBitmap(nullptr, 30013), nullptr);
}

TEST_F(IconRes, AResourceFileTakesTheMadeStripsPlace) {
    png("icon.png", 32, 16);
    HBITMAP b = LoadBitmap(nullptr, ICONRES_ICONS);
    ASSERT_TRUE(b && b->image);
    EXPECT_EQ(b->width, 32);
    DeleteObject(b);
    // A file that is no image leaves the made strip.
    std::FILE* f = std::fopen((dir + "/ptn.png").c_str(), "w");
    std::fputs("not a picture", f);
    std::fclose(f);
    b = LoadBitmap(nullptr, ICONRES_MARKS);
    ASSERT_TRUE(b && b->image);
    EXPECT_EQ(b->width, 16 * 12);
    DeleteObject(b);
}

TEST_F(IconRes, BundlePathsAndIconIdsNameResourceFiles) {
    png("pic.png", 5, 3);
    std::filesystem::create_directories(dir + "/sub");
    png("sub/deep.png", 2, 2);
    png("abc.bmp", 7, 7);  // a PNG under the name the icon cache asks for
    struct Case {
        const char* path;
        int width;
    } cases[] = {{"qk://pic.png", 5}, {"qk://sub/deep.png", 2}, {"qk://missing.png", 0}, {"qk://../pic.png", 0}};
    for (const Case& c : cases) {
        HBITMAP b = mac_load_image_file(c.path);
        ASSERT_NE(b, nullptr) << c.path;
        EXPECT_EQ(b->width, c.width) << c.path;
        DeleteObject(b);
    }
    // An id without a resource of its own is the file of its name in lower case.
    ICONENTRY* e = icon_cache_get(nullptr, int32_t(id_pack("ABC")));
    ASSERT_TRUE(e && e->bitmap);
    EXPECT_EQ(e->bitmap->width, 7);
}

}  // namespace
