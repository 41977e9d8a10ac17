// Document views with the view window, in temporary home, configuration and resource folders,
// for the input method's commands that open dialogs: a main dictionary of the test's lines
// (UTF-8, converted), an optional user dictionary, and dialogs answered by scripted steps.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/path.h"
#include "host/thr.h"
#include "cp932.h"
#include "ime/ime.h"
#include "ime/imedic.h"
#include "ime/userdic.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"

namespace imedlg {

inline std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }
inline std::string u8(const std::string& sjis) { return testcp932::to_utf8(sjis); }

inline std::string slurp_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// UTF-8 lines of internal-code bytes, line ends (CR LF or LF) removed.
inline std::vector<std::string> lines_u8(const std::string& sjis) {
    std::vector<std::string> v;
    std::istringstream in(u8(sjis));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
    }
    return v;
}

class ImeDialogTest : public edittest::CommandTest {
protected:
    std::filesystem::path root, res, cfg;
    HTHREAD saved_ui = 0;

    void SetUp() override {
        namespace fs = std::filesystem;
        CommandTest::SetUp();
        // Status messages show at once on the UI thread.
        saved_ui = mac_ui_thread;
        mac_ui_thread = thr_self();
        win_register_classes();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-imedlg-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        res = root / "res";
        fs::create_directories(root / "home");
        fs::create_directories(res);
        fs::create_directories(root / "docs");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport((root / "support").string());
        pf::headless()->setResources(res.string());
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg = c ? std::string(text_cstr(c), size_t(text_len(c))) : std::string();
        text_free(c);
        ime_module_init();
        ime_dic_set_clear();
        ime_userdic_clear();
    }
    void TearDown() override {
        ime_dic_set_clear();
        ime_userdic_clear();
        // The tips and the status popup go before the views' fonts do.
        statmsg_hide();
        if (tip_window) DestroyWindow(tip_window);
        tip_reset();
        CommandTest::TearDown();
        mac_ui_thread = saved_ui;
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    // The main dictionary: lines "reading TAB word TAB attribute" in UTF-8.
    void main_dic(const std::string& lines) { std::ofstream(res / "dic1a.ime", std::ios::binary) << sj(lines); }
    void user_dic(const std::string& lines) { std::ofstream(cfg / "qk~dic.ime", std::ios::binary) << sj(lines); }
    // The window of the innermost dialog's control in its body pane.
    static HWND dialog_part(int id) {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        return pane ? GetDlgItem(pane, id) : nullptr;
    }
    // The title of the frontmost visible window (UTF-8).
    static std::string front_title() {
        for (const pf::WindowRecord& w : pf::headless()->windows())
            if (w.visible && w.order == 0) return w.title;
        return "<none>";
    }
};

}  // namespace imedlg
