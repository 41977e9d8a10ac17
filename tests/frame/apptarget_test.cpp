// Opening targets: link targets by kind (a program asked about first, images inside, non-text
// files and web addresses to the platform), opens by window kind and from outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "tests/base/tmphome.h"
#include "html/webcache.h"
#include "text/path.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "tests/openlog.h"

namespace {

namespace fs = std::filesystem;
using namespace uitest;

int64_t record_viewop(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    if (msg != WM_VIEWOP) return 0;
    static_cast<std::vector<std::pair<uint64_t, int64_t>>*>(data)->push_back({wp, lp});
    return 1;
}

class AppTargetTest : public LiveUiTest {
protected:
    fs::path root;
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("apptarget");
        ASSERT_FALSE(root.empty());
        open_refuse(1);  // the requests are what is looked at: no real frame opens
        for (const char* name : {"run.exe", "pic.png", "doc.pdf", "note.txt"}) std::ofstream(root / name) << "x";
        ASSERT_TRUE(style_ext_lists_set(".exe .pdf", ".png .jpg"));
        style_ext_caches_expire();
        open_calls_clear();
    }
    void TearDown() override {
        open_refuse(0);
        msgbox_capture(nullptr);
        style_ext_caches_expire();
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string at(const char* name) { return (root / name).string(); }
    std::string calls() {
        mac_drain_queue();
        return open_calls();
    }
    // One step of the message box's loop: the key.
    void answer(const char* key) {
        h().modalStep([key] { EXPECT_TRUE(pf::headless()->key(key)) << key; }, 20);
    }
};

TEST_F(AppTargetTest, AProgramIsOpenedOnlyWhenTheUserSaysYes) {
    const std::string exe = at("run.exe");
    std::vector<std::string> shown;
    msgbox_capture(&shown);  // every box is cancelled
    EXPECT_EQ(app_open_target(exe.c_str(), APPT_FNAME), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("  " + exe), std::string::npos) << shown[0];
    msgbox_capture(nullptr);

    answer("Return");  // the default is "no"
    EXPECT_EQ(app_open_target(exe.c_str(), APPT_FNAME), 0);
    answer("n");
    EXPECT_EQ(app_open_target(exe.c_str(), APPT_FNAME), 0);
    EXPECT_EQ(h().modalStepsLeft(), 0u);
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(h().opened().empty());

    answer("y");  // on the non-text list: the platform runs it
    EXPECT_EQ(app_open_target(exe.c_str(), APPT_FNAME), 1);
    ASSERT_EQ(h().opened().size(), 1u);
    EXPECT_NE(h().opened()[0].find("run.exe"), std::string::npos) << h().opened()[0];
    EXPECT_EQ(calls(), "");
}

TEST_F(AppTargetTest, TargetsByKind) {
    // The page is in the cache already (made after each reset, which moves the folders), so
    // opening it fetches nothing.
    auto cache_page = [] {
        std::string cached;
        if (HTEXT f = web_cache_file("https://example.jp/a")) {
            cached = text_cstr(f);
            text_free(f);
        }
        ASSERT_FALSE(cached.empty());
        std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
        std::ofstream(cached) << "page";
    };
    struct Case {
        const char* name;
        std::string what;
        uint32_t kind;
        int result;
        std::string calls;   // what the frame openers were asked
        std::string opened;  // a part of what the platform was handed, "" for nothing
    };
    const Case cases[] = {
        {"an image opens inside", at("pic.png"), APPT_FNAME, 1, "frame_open_kind:" + at("pic.png") + ",0\n", ""},
        {"a text file opens inside", at("note.txt"), APPT_FNAME, 1, "frame_open_kind:" + at("note.txt") + ",0\n", ""},
        {"a non-text file goes to the platform", at("doc.pdf"), APPT_FNAME, 1, "", "doc.pdf"},
        {"a cached web page opens inside, not on the platform", "https://example.jp/a", APPT_URL, 1, "", ""},
        {"a mail command", "mailto:ann@example.jp", APPT_MAIL, 1, "", "ann@example.jp"},
        {"any other kind", "x", 4711, 0, "", ""},
        {"a quote cannot end the file word", "a\" @zz9 \"b", APPT_FNAME, 0, "", ""},
        {"a name like a switch stays a file", "-x", APPT_FNAME, 1, "frame_open_kind:./-x,0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_calls_clear();
        h().reset();
        if (c.kind == APPT_URL) cache_page();
        EXPECT_EQ(app_open_target(c.what.c_str(), c.kind), c.result);
        EXPECT_EQ(calls(), c.calls);
        if (c.opened.empty()) {
            EXPECT_TRUE(h().opened().empty());
        } else {
            ASSERT_EQ(h().opened().size(), 1u);
            EXPECT_NE(h().opened()[0].find(c.opened), std::string::npos) << h().opened()[0];
        }
    }
    EXPECT_EQ(app_shell_open("http://example.jp/"), 1);
    EXPECT_EQ(h().opened().back(), "http://example.jp/");
}

TEST_F(AppTargetTest, OpensByKindAndFromOutside) {
    const std::string note = at("note.txt");
    struct Case {
        const char* name;
        std::function<HWND()> open;
        std::string calls;
    };
    const Case cases[] = {
        {"no path: a new untitled document", [] { return app_open_file(nullptr, nullptr); }, "frame_open_kind:,0\n"},
        {"a file", [&] { return app_open_file(note.c_str(), nullptr); }, "frame_open_kind:" + note + ",0\n"},
        {"a window of its own", [&] { return app_open_line(note.c_str(), nullptr, 1); },
         "frame_open_kind:" + note + ",4\n"},
        {"a viewer frame", [&] { return app_open_in_kind(note.c_str(), "", APPK_VIEWER); },
         "frame_open_single:" + note + ",1038299\n"},
        {"the help frame", [&] { return app_open_help_frame("rc://help"); }, "frame_open_single:rc://help,1038299\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_calls_clear();
        EXPECT_EQ(c.open(), nullptr);
        EXPECT_EQ(calls(), c.calls);
    }
    // The separate-window setting runs the line as a launch: the path alone is opened, no
    // document "/new" besides it.
    cfg_prefs.sdif = 1;
    open_calls_clear();
    EXPECT_EQ(app_open_line(note.c_str(), "", 1), nullptr);
    EXPECT_EQ(calls(), "frame_open_kind:" + note + ",4\n");
    // Bit 1 of 24777 makes every line from outside a window of its own.
    cfg_prefs.sdif = 0;
    cfg_prefs.opennewwindow2 = 1;
    open_calls_clear();
    app_open_file(note.c_str(), nullptr);
    EXPECT_EQ(calls(), "frame_open_kind:" + note + ",4\n");
    // With a frame open, the front frame hears of the open first.
    HWND f = frame();
    std::vector<std::pair<uint64_t, int64_t>> ops;
    win_hook_add(f, record_viewop, &ops);
    app_open_file(note.c_str(), nullptr);
    EXPECT_EQ(ops, (std::vector<std::pair<uint64_t, int64_t>>{{APPOP_JUMPAPP, 0}}));
}

}  // namespace
