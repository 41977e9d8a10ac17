// The filer window on the headless backend and clock: the mail client on a base folder (title,
// lists, preview, caret moves, closing and opening again), and the rows of its hook as tables.
#include "mail/filer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/rec.h"
#include "base/recfield.h"
#include "edit/caret.h"
#include "frame/app.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/filerseam.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/livefixture.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/menu.h"

namespace fs = std::filesystem;

namespace {

const std::string kMailTitle = "VI ZIDADI ruv Uvi";
const std::string kLoading = " (\x93\xC7\x8D\x9E\x92\x86)";

std::string msg(int i, const std::string& extra = "") {
    RECID r{};
    rec_idnew(&r);
    char buf[REC_IDFORMLEN + 8] = "";
    return "From: sender" + std::to_string(i) + "@example.com\r\nSubject: message " + std::to_string(i) +
           "\r\nMessage-Id: " + rec_idformat(&r, buf) + "\r\nDate: Tue, 5 Mar 2024 12:" + (i < 10 ? "0" : "") +
           std::to_string(i) + ":00 +0000\r\n" + extra + "\r\nbody of message " + std::to_string(i) + "\r\n";
}

std::string title_of(HWND w) {
    uint16_t buf[512] = {};
    GetWindowText(w, buf, 511);
    std::string s;
    for (int i = 0; buf[i]; i++) s += buf[i] < 0x80 ? char(buf[i]) : '?';
    return s;
}

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

class FilerTest : public uitest::LiveUiTest {
protected:
    fs::path root, base;
    std::vector<HWND> opened;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("filer");
        ASSERT_FALSE(root.empty());
        base = root / "base";
        fs::create_directories(base / "mail.mbx");
        fs::create_directories(base / "note.mbx");
        HTEXT cfg = text_new();
        rec_setint(cfg, CFG_KEY_BASE, 1);
        ASSERT_TRUE(text_saveas(cfg, (base / "mbx.cfg").c_str()));
        text_free(cfg);
        filer_disk_free_standin(nullptr);
    }
    void TearDown() override {
        for (HWND w : opened)
            if (IsWindow(w)) DestroyWindow(w);
        mac_drain_queue();
        filer_disk_free_standin(nullptr);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    void store(const fs::path& folder, int n) {
        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, folder.c_str()), 1);
        mbx_wait_loaded(m);
        for (int i = 0; i < n; i++) {
            HTEXT t = text_new();
            const std::string s = msg(i);
            text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
            EXPECT_EQ(mbx_store_message(m, t), 1);
            text_free(t);
        }
        text_free(m);
    }
    // Runs the loop until the condition holds (at most about 20 s of the clock).
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; i++) {
            if (done()) return true;
            pf::headless()->advance(10);
            mac_drain_queue();
        }
        return done();
    }
    FILERWND* open_mail() {
        HWND w = filer_new_tool(FILER_KIND_FILES, base.c_str());
        if (!w) return nullptr;
        opened.push_back(w);
        FILERWND* fw = filer_of(w);
        if (!fw) return nullptr;
        EXPECT_EQ(uint32_t(fw->kind), FILER_KIND_MAIL) << "a base folder opens the mail client";
        run_until([&] {
            const char* f = tobj_getstr(fw->list, 10732649);
            return (fw->state & FWS_LOADED) && f && strstr(f, "mail.mbx") && mbx_all_loaded(fw->list) &&
                   mbx_all_loaded(fw->folders);
        });
        return fw;
    }
    int64_t caret_line(FILERWND* fw) {
        const char* l = mbx_line(fw->list, nullptr);
        if (!l) return -1;
        const std::string s(l, strcspn(l, "\r\n"));
        for (int64_t i = 0, n = mbx_line_count(fw->list); i < n; i++)
            if (mbx_line_at(fw->list, i) == s) return i;
        return -2;
    }
};

}  // namespace

TEST_F(FilerTest, MailClientOnABaseFolder) {
    store(base / "mail.mbx", 12);
    store(base / "note.mbx", 2);
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(title_of(fw->frame), kMailTitle);
    EXPECT_NE(std::string(tobj_getstr(fw->list, 10732649)).find("mail.mbx"), std::string::npos);
    EXPECT_EQ(mbx_line_count(fw->list), 12);
    EXPECT_GE(mbx_line_count(fw->folders), 3) << str(fw->folders);
    EXPECT_NE(str(fw->preview).find("body of message"), std::string::npos) << str(fw->preview);
}

// Caret moves refresh the preview once, for the line where the caret stops: five queued Down
// keys, then a held Down. Closing keeps the placement, the options and the selection; opening
// again puts the caret back on that message.
TEST_F(FilerTest, CaretMovesClosingAndOpeningAgain) {
    store(base / "mail.mbx", 12);
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    HVIEW lv = fw->list->view;
    ASSERT_NE(lv, nullptr);
    filer_focus_pane(fw, FILER_ID_LIST1);
    text_rewind(fw->list);
    caret_from_text(lv, 0);
    run_until([] { return false; });
    ASSERT_EQ(caret_line(fw), 0);
    const int before = filer_preview_count();
    for (int i = 0; i < 5; i++) ASSERT_TRUE(pf::headless()->key("Down"));
    mac_drain_queue();
    pf::headless()->advance(10);
    mac_drain_queue();
    run_until([&] { return filer_preview_count() > before; });
    pf::headless()->advance(100);
    mac_drain_queue();
    EXPECT_EQ(caret_line(fw), 5);
    EXPECT_EQ(filer_preview_count(), before + 1);
    const std::string subject5 = mbx_field(mbx_line_at(fw->list, 5), 8);
    EXPECT_NE(str(fw->preview).find("Subject: " + subject5 + "\r"), std::string::npos) << str(fw->preview);

    // A held Down: its repeats keep the preview waiting.
    pf::KeyEvent rep;
    rep.characters = rep.charactersIgnoringModifiers = pf::Utf16(1, char16_t(0xF701));
    rep.isRepeat = true;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(pf::headless()->key(rep));
        mac_drain_queue();
        pf::headless()->advance(30);
        mac_drain_queue();
    }
    EXPECT_EQ(filer_preview_count(), before + 1) << "still held";
    pf::headless()->advance(200);
    mac_drain_queue();
    EXPECT_EQ(caret_line(fw), 8);
    EXPECT_EQ(filer_preview_count(), before + 2);
    const std::string subject8 = mbx_field(mbx_line_at(fw->list, 8), 8);
    EXPECT_NE(str(fw->preview).find("Subject: " + subject8 + "\r"), std::string::npos);

    const std::string key8 = mbx_field(mbx_line_at(fw->list, 8), 3);
    HWND f = fw->frame;
    fw->opts |= FWO_PVR;
    SendMessage(f, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run_until([&] { return !IsWindow(f); }));
    HTEXT cfg = text_new();
    ASSERT_TRUE(text_loadfile(cfg, (base / "base.cfg").c_str(), 0));
    EXPECT_NE(rec_gettext(cfg, FKEY_PLACE), nullptr) << str(cfg);
    EXPECT_EQ(rec_getint(cfg, FKEY_OPTS), int32_t(FWO_PVR)) << str(cfg);
    text_free(cfg);
    HTEXT box = text_new();
    ASSERT_TRUE(text_loadfile(box, (base / "mail.mbx" / "mbx.cfg").c_str(), 0));
    char* sel = rec_getdup(box, 17539);
    EXPECT_STREQ(sel, key8.c_str());
    free(sel);
    text_free(box);

    FILERWND* again = open_mail();
    ASSERT_NE(again, nullptr);
    run_until([] { return false; });
    const char* l = mbx_line(again->list, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(mbx_field(std::string(l, strcspn(l, "\r\n")), 3), key8);
}
