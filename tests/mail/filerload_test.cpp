// The folder loader: one pass over the folder list skips the shown folder and asks for the next
// pass (n + 1) x 200 + 60,000 ms after it ended; a new copy of the list handed over during a
// pass and a close during a pass are safe (run under ThreadSanitizer too). And the steps
// through new mail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "text/rec.h"
#include "text/recfield.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "tests/mail/mbxfixture.h"
#include "text/text.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
std::vector<std::string> g_opened;
std::vector<int32_t> g_rearms;
void opened(const char* p) {
    std::lock_guard<std::mutex> g(g_lock);
    g_opened.push_back(p);
}
void rearm(int32_t ms) {
    std::lock_guard<std::mutex> g(g_lock);
    g_rearms.push_back(ms);
}
uint32_t sleepless() { return 1; }

class FilerLoadTest : public MbxBoxTest {
protected:
    FILERWND fw{};
    std::vector<fs::path> folders;
    void SetUp() override {
        MbxBoxTest::SetUp();
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_opened.clear();
            g_rearms.clear();
        }
        filer_loader_standin(opened, rearm, sleepless);
        std::string lines;
        for (int i = 0; i < 3; i++) {
            folders.push_back(root / ("f" + std::to_string(i) + ".mbx"));
            make_mail_folder(folders.back());
            lines += "0\tx\t<" + std::to_string(i + 1) + "-" + folders.back().string() + ">\t\t\t\t\tf\r\n";
        }
        fw.kind = int32_t(FILER_KIND_MAIL);
        fw.folders = text(lines);
        fw.list = fw.list1 = open_box(folders[1]);
    }
    void TearDown() override {
        filer_stop_loader(&fw);
        filer_loader_standin(nullptr, nullptr, nullptr);
        MbxBoxTest::TearDown();
    }
    bool wait_for(const std::function<bool()>& done, int ms = 20000) {
        for (int t = 0; t < ms; t += 10) {
            {
                std::lock_guard<std::mutex> g(g_lock);
                if (done()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(FilerLoadTest, PassSkipsTheShownFolderAndReArms) {
    filer_loader_timer(&fw);
    ASSERT_TRUE(wait_for([] { return !g_rearms.empty(); }));
    std::lock_guard<std::mutex> g(g_lock);
    EXPECT_EQ(g_opened, (std::vector<std::string>{folders[0].string(), folders[2].string()}));
    EXPECT_EQ(g_rearms, std::vector<int32_t>{60800});
}

// The list is handed over again while the worker walks it, then the window closes mid-pass:
// the worker ends and nothing is left behind.
TEST_F(FilerLoadTest, ReloadAndCloseDuringAPass) {
    filer_loader_timer(&fw);
    ASSERT_TRUE(wait_for([] { return !g_opened.empty(); }));
    filer_loader_timer(&fw);  // the folder list reloaded
    filer_loader_timer(&fw);
    ASSERT_TRUE(wait_for([] { return g_rearms.size() >= 2; }));
    filer_loader_timer(&fw);
    ASSERT_TRUE(wait_for([] { return g_opened.size() >= 5; }));
    const auto t0 = std::chrono::steady_clock::now();
    filer_stop_loader(&fw);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(fw.loader, nullptr);
    EXPECT_EQ(fw.loadbox, nullptr);
}

// The step to the next new message: at the last one the first press shows the notice, a second
// press in the same direction within 2 seconds goes on to the folders; with none anywhere the
// search says so.
TEST_F(FilerLoadTest, NewMailSteps) {
    HTEXT box = fw.list;
    for (int i = 0; i < 3; i++) {
        HTEXT rec = rec_new();
        rec_sethdrraw(rec, REC_HDR_SUBJECT, ("n" + std::to_string(i)).c_str());
        rec_sethdrint(rec, MBXC_NEW, i == 1 ? 1 : 0);
        rec_setbodystr(rec, "x\r\n");
        ASSERT_EQ(mbx_store_message(box, rec), 1);
        text_free(rec);
    }
    mbx_wait_loaded(box);
    std::vector<std::string> status;
    static std::vector<std::string>* s_status;
    s_status = &status;
    filer_status_standin([](const char* s) { s_status->push_back(s); });
    // From the first line, the new one is the target.
    text_setcurptr(box, mbx_find_text(box, mbx_field(mbx_line_at(box, 0), 3).c_str(), nullptr));
    EXPECT_EQ(filer_goto_new(&fw, 0x10, nullptr), 1);
    const char* cur = mbx_line(box, nullptr);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(mbx_field(std::string(cur, strcspn(cur, "\r\n")), 8), "n1");
    // Clearing its mark (0x8) leaves no new message.
    EXPECT_EQ(filer_goto_new(&fw, 0x8, nullptr), 1);
    mbx_wait_loaded(box);
    MBXENTRY e{};
    ASSERT_NE(mbx_entry_get(box, mbx_line_at(box, 1).c_str(), &e), nullptr);
    EXPECT_EQ(e.flags & MBXF_NEW, 0u);
    status.clear();
    EXPECT_EQ(filer_goto_new(&fw, 0, nullptr), 0);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "\x90V\x92\x85\x82\xC8\x82\xB5\x81" "B\x98" "A\x91\xB1\x8E\xC0\x8Ds\x82\xC5\x90V\x92\x85"
                             "\x83t\x83H\x83\x8B\x83_\x82\xD6\x88\xDA\x93\xAE");
    status.clear();
    EXPECT_EQ(filer_goto_new(&fw, 0, nullptr), 0);  // again at once: the folders, none has new mail
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "\x90V\x92\x85\x82\xCC\x82\xA0\x82\xE9\x83t\x83H\x83\x8B\x83_\x82\xCD\x82\xA0\x82\xE8"
                             "\x82\xDC\x82\xB9\x82\xF1");
    filer_status_standin(nullptr);
}

}  // namespace
