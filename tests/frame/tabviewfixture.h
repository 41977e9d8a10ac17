// Real editor frames opened from files in a temporary home, on the headless clock, for the tests
// of the tab views and the side pane: the frame of a file, its current tab and the tab's views.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace tabviewtest {

namespace fs = std::filesystem;

class FrameTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("tv");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        msgbox_capture(&boxes);
        tab_settings.keep_window = 1;
        h().advance(1000);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        EXPECT_EQ(editframe_list, nullptr);
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static HWND tab_of(EDITFRAME* f) { return f ? frame_viewwnd(f) : nullptr; }
    static HVIEW view_in(HWND tab, int id = ID_MAINVIEW) {
        HWND w = tab ? GetDlgItem(tab, id) : nullptr;
        return w ? view_of_window(w) : nullptr;
    }
    static HVIEW main_of(EDITFRAME* f) { return view_in(tab_of(f)); }
    // The file in a frame: into the frame window given, else a new frame of its own.
    static EDITFRAME* open(const std::string& path, HWND into = nullptr, uint32_t flags = FOT_NEW_FRAME) {
        HWND w = frame_open_text(path.c_str(), into ? 0 : flags, into, nullptr);
        EXPECT_NE(w, nullptr) << path;
        return w ? frame_find(w) : nullptr;
    }
    static std::string content(HTEXT t) {
        std::string s;
        if (!t) return s;
        int64_t pc[4];
        const int k = text_splitrange(t, 0, text_len(t), pc);
        for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
        return s;
    }
    static int64_t op(HVIEW v, uint32_t id, int64_t arg = 0) { return SendMessage(v->hwnd, WM_VIEWOP, id, arg); }
};

}  // namespace tabviewtest
