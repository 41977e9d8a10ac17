// The open panel of the open commands on real frames (answers scripted on the headless
// platform): the chosen file opens as a new tab of the same frame, cancel opens nothing, the
// filer's own kinds show no panel; the file-name request in save mode; NEW opens an untitled
// document beside the file.
#include "mail/opendlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/recfield.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/framewnd.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "ui/livefixture.h"
#include "ui/tab.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

class OpenDlg : public uitest::LiveUiTest {
protected:
    fs::path root;
    HWND w = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("od");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        cfg_prefs.resume = 0;
        w = frame_open_text(file("a.txt").c_str(), FOT_NEW_FRAME, nullptr, nullptr);
        mac_drain_queue();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->unscriptedPanels(), 0);
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << "x\r\n";
        return p.string();
    }
    HVIEW view() {
        HWND tab = frame_viewwnd(editframe_of(w));
        return tab ? tab_view(tab) : nullptr;
    }
    int tabs() {
        int n = 0;
        while (tab_id_at(GetDlgItem(w, ID_TABPANE), n + 1)) n++;
        return n;
    }
    static int frames() {
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) n++;
        return n;
    }
};

TEST_F(OpenDlg, OpenKindsOpenTheChosenFileAsANewTab) {
    const std::string pb = file("b.txt");
    struct Case {
        uint32_t kind;
        bool panel;
    } cases[] = {{720770, true}, {25943892, true}, {25960406, true}, {25967540, true}, {934831443, true},
                 {934118154, false}, {934118572, false}, {934118040, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const size_t shown = pf::headless()->panelsShown().size();
        // Cancelled: nothing opens.
        if (c.panel) pf::headless()->queueOpenPanel(std::nullopt);
        EXPECT_EQ(filer_open_command(view(), c.kind), 0);
        mac_drain_queue();
        EXPECT_EQ(tabs(), 1);
        if (!c.panel) {
            EXPECT_EQ(pf::headless()->panelsShown().size(), shown);
            continue;
        }
        ASSERT_EQ(pf::headless()->panelsShown().size(), shown + 1);
        const auto& rec = pf::headless()->panelsShown().back();
        EXPECT_FALSE(rec.save);
        ASSERT_TRUE(rec.folder.has_value());
        EXPECT_EQ(fs::path(*rec.folder).lexically_normal(), (root / "").lexically_normal());  // the folder of the view's file
        // Chosen: a second tab of the same frame.
        pf::headless()->queueOpenPanel(pb);
        EXPECT_EQ(filer_open_command(view(), c.kind), 1);
        mac_drain_queue();
        EXPECT_EQ(frames(), 1);
        ASSERT_EQ(tabs(), 2);
        ASSERT_NE(view(), nullptr);
        EXPECT_STREQ(view()->text->filename, pb.c_str());
        SendMessage(w, WM_DOCOMMAND, 793202995, 0);
        mac_drain_queue();
        ASSERT_EQ(tabs(), 1);
    }
}

// Without a view the panel starts where the platform chooses; the OPEN command of a view runs it.
TEST_F(OpenDlg, WithoutAViewAndByCommand) {
    pf::headless()->queueOpenPanel(std::nullopt);
    EXPECT_EQ(filer_open_command(nullptr, 720770), 0);
    EXPECT_FALSE(pf::headless()->panelsShown().back().folder.has_value());
    pf::headless()->queueOpenPanel(file("c.txt"));
    vcmd_exec(view(), 720770);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 2);
}

TEST_F(OpenDlg, FileNameRequestInSaveMode) {
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, OPENDLG_CHOSEN);
    rec_setint(req, OPENDLG_SAVE, 1);
    rec_settext(req, OPENDLG_PROPOSED, (root / "draft").c_str());
    rec_settext(req, 7364, ".md");  // EXT
    const std::string chosen = (root / "final.md").string();
    pf::headless()->queueSavePanel(chosen);
    EXPECT_EQ(opendlg_platform(req), 1);
    const auto& rec = pf::headless()->panelsShown().back();
    EXPECT_TRUE(rec.save);
    ASSERT_TRUE(rec.name.has_value());
    EXPECT_EQ(*rec.name, "draft.md");
    ASSERT_NE(rec_gettext(req, OPENDLG_CHOSEN), nullptr);
    const std::string got = rec_gettext(req, OPENDLG_CHOSEN);
    EXPECT_EQ(got.substr(0, got.find_first_of("\r\n")), chosen);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 1);  // a name is chosen, nothing opens
    // Other kinds are not the platform's.
    rec_setint(req, OPENDLG_KIND, 388556550);
    EXPECT_EQ(opendlg_platform(req), 0);
    text_free(req);
}

// NEW on a view of a file opens an untitled document in a new tab of the same frame, not a file
// named after the launch line.
TEST_F(OpenDlg, NewOpensAnUntitledDocument) {
    HTEXT line = vcmd_new_launch_line(view());
    ASSERT_NE(line, nullptr);  // the file's settings go along
    text_free(line);
    vcmd_exec(view(), VCMD_NEW);
    mac_drain_queue();
    EXPECT_EQ(frames(), 1);
    ASSERT_EQ(tabs(), 2);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(view()->text->hasfile);
    EXPECT_TRUE(!view()->text->filename || !std::strstr(view()->text->filename, "base.es")) << view()->text->filename;
    vcmd_exec(view(), VCMD_NEW);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 3);
}

}  // namespace
