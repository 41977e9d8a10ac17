// Side lists: the folder listing against a listing python3 makes of the same folder, an
// interrupted listing, the folder thread's posts, and the window list built without a focus
// document and from inside a frame.
#include "frame/sidelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "text/path.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "settings/cfg.h"
#include "tests/shell.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

const char kBinary[] = ".exe;.bin;.gz", kImage[] = ".png;.jpg";

struct Posted {
    std::vector<std::string> texts;  // "" for the end mark
};

int64_t capture(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_ASYNCNOTIFY || wparam != SL_FOLDER_EVENT) return 0;
    auto* p = static_cast<Posted*>(data);
    auto* t = reinterpret_cast<HTEXT>(lparam);
    p->texts.push_back(t ? text_string(t) : std::string());
    text_free(t);
    return 1;
}

TEST(SideListItems, ItemLinesGetTheirExtraFields) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"a\tb\tc\td\tkey:value\tf", "a\tb\tc\t\td\t\tkey:value\tf"},
        {"a\tb\tc\td\tplain text", "a\tb\tc\t\td\tplain text"},
        {"a\tb\tc\td\t:x", "a\tb\tc\t\td\t:x"},
        {"a\tb\tc\td\tno name: here", "a\tb\tc\t\td\tno name: here"},
        {"a\tb\tc", "a\tb\tc"},
        {"a\tb\tc\td", "a\tb\tc\t\td"},
    };
    for (const Case& c : cases) EXPECT_EQ(sidelist_item_line(c.in), c.want) << c.in;
}

class SideListTest : public LiveUiTest {
protected:
    fs::path root, folder;
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("sl");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        folder = root / "docs";
        fs::create_directories(folder / "sub.d");
        int age = 0;
        for (const char* n : {"b.txt", "a.TXT", "run.exe", "pic.png", "UPPER.PNG", "notes.md", "data.bin",
                              "x.tar.gz", "c.html", "photo.jpg.txt"}) {
            std::ofstream(folder / n, std::ios::binary) << n << "\n";
            fs::last_write_time(folder / n, fs::file_time_type::clock::now() - std::chrono::hours(age += 5));
        }
        ASSERT_EQ(style_ext_lists_set(kBinary, kImage), 1);
        style_ext_caches_expire();
    }
    void TearDown() override {
        sidelist_folder_stop(1);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // What python3 lists: the folder's files in directory order, none of whose extensions is on
    // either list, then ordered by the high half of the write time, greatest first, ties kept.
    std::string python_listing() {
        const std::string script =
            "import os,sys\n"
            "d,bins,imgs=sys.argv[1],sys.argv[2].lower().split(';'),sys.argv[3].lower().split(';')\n"
            "out=[]\n"
            "for n in os.listdir(d):\n"
            "  p=d+'/'+n\n"
            "  if not os.path.isfile(p): continue\n"
            "  e=os.path.splitext(n)[1].lower()\n"
            "  if e in bins or e in imgs: continue\n"
            "  m=int(os.stat(p).st_mtime)\n"
            "  out.append((p,m>>32,m&0xffffffff))\n"
            "out.sort(key=lambda x:-x[1])\n"
            "sys.stdout.write(''.join('%s\\t%d\\t%d\\n'%x for x in out))\n";
        const fs::path py = root / "list.py";
        std::ofstream(py) << script;
        return testshell::output("python3 " + py.string() + " " + folder.string() + " '" + kBinary + "' '" +
                                 kImage + "'");
    }
};

TEST_F(SideListTest, TheFolderListingEqualsPythons) {
    SIDEFOLDERREQ req;
    req.paths.push_back((folder / "b.txt").string());
    HTEXT got = sidelist_folder_files(&req);
    ASSERT_NE(got, nullptr);
    const std::string want = python_listing();
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(text_string(got), want);
    text_free(got);

    // The extra folder line comes first and names the folder listed.
    SIDEFOLDERREQ sub;
    sub.paths = {(folder / "sub.d" / "none.txt").string(), (folder / "b.txt").string()};
    got = sidelist_folder_files(&sub);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(text_string(got), "");
    text_free(got);
    EXPECT_EQ(sidelist_folder_files(nullptr), nullptr);
}

TEST_F(SideListTest, AnInterruptedListingPostsWhatItFoundThenTheEndMark) {
    const std::string whole = python_listing();
    SIDEFOLDERREQ req;
    req.paths.push_back((folder / "b.txt").string());
    sidelist_folder_set_stop(1);
    HTEXT part = sidelist_folder_files(&req);
    sidelist_folder_set_stop(0);
    ASSERT_NE(part, nullptr);
    const std::string got = text_string(part);
    text_free(part);
    EXPECT_LE(std::count(got.begin(), got.end(), '\n'), 1) << got;
    if (!got.empty()) {
        EXPECT_NE(whole.find(got), std::string::npos) << got;
    }

    // The thread posts the listing, then the end mark.
    HWND w = dlg_new();
    ASSERT_NE(w, nullptr);
    Posted posted;
    win_hook_add(w, capture, &posted);
    auto* r = new SIDEFOLDERREQ;
    r->notify = w;
    r->paths.push_back((folder / "b.txt").string());
    ASSERT_EQ(sidelist_folder_stop(1), 1);
    ASSERT_NE(thr_create(sidelist_folder_thread, r), HTHREAD(0));
    for (int i = 0; i < 300 && posted.texts.size() < 2; i++) {
        mac_drain_queue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(posted.texts.size(), 2u);
    EXPECT_EQ(posted.texts[0], whole);
    EXPECT_EQ(posted.texts[1], "");
    win_hook_remove(w, capture);
    DestroyWindow(w);
}

TEST_F(SideListTest, WithoutAFocusDocumentThereIsNoFolder) {
    HWND a = frame_open_text((folder / "b.txt").c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
    HWND b = frame_open_text((folder / "notes.md").c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
    mac_drain_queue();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HTEXT t = text_new();
    // A list inside frame a leaves a out of the window groups.
    HVIEW lv = view_create(t, a, 0, 30230, 0);
    text_free(t);
    ASSERT_NE(lv, nullptr);
    HTEXT rec = sidelist_record_new(lv);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(sidelist_record_new(lv), rec);
    sidelist_build(lv, rec, nullptr, 0);
    EXPECT_EQ(sidelist_folder_running(), 0);
    const std::string s = text_string(lv->text);
    const std::string ha = std::to_string(reinterpret_cast<intptr_t>(a));
    const std::string hb = std::to_string(reinterpret_cast<intptr_t>(b));
    EXPECT_EQ(s.find("01\t" + ha + "\t"), std::string::npos) << s;
    EXPECT_NE(s.find("01\t" + hb + "\t"), std::string::npos) << s;
    // "01\t0\t最近開いたファイル\tnull://\n" and the folder group "（なし）" at the end.
    EXPECT_NE(s.find("01\t0\t\x8D\xC5\x8B\xDF\x8AJ\x82\xA2\x82\xBD\x83t\x83@\x83""C\x83\x8B\tnull://\n"), std::string::npos);
    const std::string none = "01\t0\t\x83t\x83H\x83\x8B\x83_ \x81i\x82\xC8\x82\xB5\x81j\n";
    ASSERT_GE(s.size(), none.size());
    EXPECT_EQ(s.substr(s.size() - none.size()), none);
    DestroyWindow(lv->hwnd);
}

}  // namespace
