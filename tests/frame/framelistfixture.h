// Editor frames made by hand for the frame-list tests: a frame window of the frame class with
// its EDITFRAME linked on the list, split panes of tabs whose main views (real view windows)
// show texts loaded from files in a temporary folder, and a configuration folder of the test's
// own so that "qkcfg://resume.tpj" lands there. Message boxes are answered by scripted steps.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "text/path.h"
#include "edit/vload.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framename.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/edit/fixtures/filefixture.h"
#include "ui/framecmd.h"
#include "ui/tab.h"
#include "ui/tabbar.h"

namespace frametest {

class FrameListTest : public filetest::FileTest {
protected:
    std::vector<EDITFRAME*> made;

    void SetUp() override {
        FileTest::SetUp();
        std::filesystem::create_directories(dir + "/home/Documents");
        std::filesystem::create_directories(dir + "/home/Desktop");
        pf::headless()->setHome(dir + "/home");
        pf::headless()->setSupport(dir + "/support");
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg_dir = c ? std::string(text_cstr(c), size_t(text_len(c))) : std::string();
        text_free(c);
        while (!cfg_dir.empty() && cfg_dir.back() == '/') cfg_dir.pop_back();
        std::filesystem::create_directories(cfg_dir);
        cfg_prefs.resume = 2;
        cfg_prefs.resmax = 10;
        tab_settings = TABSETTINGS{0, 1, 0, 0, SIDE_TOP, SIDE_TOP};  // windows stay when tabs go
    }
    void TearDown() override {
        for (EDITFRAME* f : made) {
            editframe_unlink(f);
            if (IsWindow(f->window)) DestroyWindow(f->window);
            text_free(f->name_list);
            std::free(f->resume_path);
            std::free(f);
        }
        made.clear();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        path_cleanup();
        cfg_cleanup();
        FileTest::TearDown();
    }

    std::string cfg_dir;

    EDITFRAME* make_frame(uint32_t flags = EF_DOCUMENT, uint32_t kind = FK_DOCUMENT) {
        HWND w = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        SetWindowPos(w, nullptr, 10, 20, 500, 400, SWP_NOZORDER);
        auto* f = static_cast<EDITFRAME*>(std::calloc(1, sizeof(EDITFRAME)));
        f->flags = flags;
        f->window = w;
        f->kind = kind;
        editframe_link(f);
        made.push_back(f);
        return f;
    }
    // The split pane n of the frame (0 the frame itself), made when missing.
    static HWND split(EDITFRAME* f, int n) {
        if (n == 0) return f->window;
        HWND p = GetDlgItem(f->window, ID_SPLIT0 + n);
        return p ? p : frame_split_create(f->window, ID_SPLIT0 + n);
    }
    // A tab in pane n whose main view shows the text (a new one loaded from the file, when
    // text is null), activated.
    HWND add_tab(EDITFRAME* f, int n, const std::string& file, HTEXT text = nullptr, const std::string& bytes = "x\r\n") {
        HWND pane = split(f, n);
        HWND tb = GetDlgItem(pane, ID_TABBAR);
        if (!tb) tb = win_create_child("texttabpane", pane, 0x1010000, ID_TABBAR);
        const uint32_t id = tabbar_free_id(tb);
        HWND tab = win_create_child("textpane", tb, 0x1010000, int(id));
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, id);
        HTEXT t = text ? text : text_newbigdoc();
        HVIEW v = view_create(t, tab, 0, ID_MAINVIEW, 0);
        if (!text) {
            text_free(t);
            if (!file.empty()) {
                filetest::write_file(file, bytes);
                EXPECT_EQ(vcmd_open_file(v->text, file.c_str(), 0), 1) << file;
            }
        }
        return tab;
    }
    // A tool tab of the kind in pane n.
    HWND add_tool(EDITFRAME* f, int n, uint32_t kind) {
        HWND pane = n == 4 ? split(f, 4) : split(f, n);
        HWND tb = GetDlgItem(pane, ID_TABBAR);
        if (!tb) tb = win_create_child("texttabpane", pane, 0x1010000, ID_TABBAR);
        const uint32_t id = tabbar_free_id(tb);
        HWND tab = win_create_child("textpane", tb, 0x1010000, int(id));
        FRAMEINFO* r = win_framerec_of(tab);
        r->body_kind = KIND_TOOL;
        r->tool_kind = kind;
        return tab;
    }
    static HTEXT text_of(HWND tab) {
        HVIEW v = tab_view(tab);
        return v ? v->text : nullptr;
    }
    // A change made to the tab's text as typing would leave it.
    static void change(HWND tab, const char* s = "!") {
        HTEXT t = text_of(tab);
        text_gotoend(t);
        text_insert(t, s, TI_BYTES | uint32_t(std::strlen(s)));
        t->modified = 1;
    }
};

}  // namespace frametest
