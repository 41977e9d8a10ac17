// The preferences dialog "環境設定" on the X server over an editor frame of a CR LF document
// "abc": opened on "キー割り当て", Space pops up its choices, Emacs is picked, Return. The system
// file then holds the packed "emacs" and the open view takes the Emacs keys typed on the X server:
// Control+A goes to the line start, where the Windows keys selected all. The same steps ended
// with Escape leave the file byte for byte. The picture of the dialog stays under
// /tmp/vv_prefs_gui for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/keytab.h"
#include "guitmp.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/setup.h"
#include "gui.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/keymap.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_prefs_gui");

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string slurp_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string sys_path() {
    HTEXT sys = cfg_sys_record();
    std::string p = sys && sys->filename ? sys->filename : "";
    text_free(sys);
    return p;
}

struct GuiPrefs : GuiLayer {
    HWND frame = nullptr, top = nullptr;
    HVIEW v = nullptr;
    std::string xid;

    void SetUp() override {
        for (const char* tool : {"xdotool", "xwd", "convert", "xprop"})
            if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
        // The Windows keys to begin with, as a previous session saved them.
        HTEXT sys = cfg_sys_record();
        rec_delete(sys, 14461);
        text_save(sys);
        text_free(sys);
        app_apply_settings();

        fs::create_directories(kDir + "/doc");
        const std::string path = kDir + "/doc/prefs.txt";
        std::ofstream(path, std::ios::binary) << "abc";
        cfg_prefs.caretblinkoff = 1;
        frame = frame_open_text(path.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
        mac_drain_queue();
        ASSERT_NE(frame, nullptr);
        if (FRAMEINFO* r = win_get_framerec(frame)) r->flags3 |= FI3_READY;
        top = frame;
        while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
        SetWindowPos(top, HWND_TOP, 20, 20, 640, 400, SWP_NOZORDER);
        ShowWindow(top, SW_SHOWNORMAL);
        HWND tab = frame_viewwnd(editframe_of(frame));
        v = tab ? tab_view(tab) : nullptr;
        ASSERT_NE(v, nullptr);
        v->text->newline = 0;  // CR LF
        caret_set_textpos(v, 3);
        win_set_owner(frame);
        ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
        xid = std::to_string(pf::gtk::xWindowId(*top->nswindow));
        pf::App::shared().runUntil(0.4);
    }
    void TearDown() override {
        // The next tests of this process start from the Windows keys, and the frame closes
        // under the layer's own preferences (the applied ones quit with the last frame).
        HTEXT sys = cfg_sys_record();
        rec_delete(sys, 14461);
        text_save(sys);
        text_free(sys);
        HTEXT prefs = text_new();
        cfg_prefs_load(prefs);
        text_free(prefs);
        view_keymap_drop();
        win_uiset.quitlast = 0;  // read again by the applied settings
        if (frame) {
            win_set_owner(nullptr);
            DestroyWindow(frame);
        }
        layer_down();
    }

    // Runs the dialog on the key-assignment item with the keys typed into it once it shows: Space,
    // Down twice (Windows, Mac, Emacs), Return in the popup, then the picture and the last key.
    int dialog(const std::string& last, const std::string& png) {
        bool started = false;
        pf::TimerId timer = 0;
        timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
            HWND d = dlg_modal_owner();
            if (started || !d || !d->nswindow) return;
            unsigned long id = pf::gtk::xWindowId(*d->nswindow);
            if (!id) return;
            started = true;
            const std::string w = std::to_string(id);
            std::string shot = png.empty() ? std::string()
                                           : "xwd -silent -id " + w + " | convert xwd:- png:" + png + "; xprop -id " + w +
                                                 " _NET_WM_NAME WM_NAME > " + kDir + "/title.txt; ";
            std::system(("(sleep 0.5; xdotool windowfocus --sync " + w + "; sleep 0.3; xdotool key space; sleep 0.5; "
                         "xdotool key Down; sleep 0.2; xdotool key Down; sleep 0.2; xdotool key Return; sleep 0.5; " +
                         shot + "xdotool windowfocus --sync " + w + "; xdotool key " + last + ") >/dev/null 2>&1 &")
                            .c_str());
            pf::App::shared().removeTimer(timer);
        });
        const int r = cfg_prefs_dialog(14461);
        pf::App::shared().removeTimer(timer);
        return r;
    }
    void keys_to_view(const char* keys) {
        SetFocus(v->hwnd);
        ASSERT_TRUE(run("xdotool windowfocus --sync " + xid));
        pf::App::shared().runUntil(0.2);
        ASSERT_TRUE(run(std::string("xdotool key ") + keys));
        pf::App::shared().runUntil(0.4);
    }
};

TEST_F(GuiPrefs, EmacsPickedInTheDialogReachesTheFileAndTheView) {
    const std::string file = sys_path();
    ASSERT_FALSE(file.empty());

    // Escape: nothing is written, and the view keeps the Windows keys: Control+A selects all.
    const std::string before = slurp_file(file);
    EXPECT_EQ(dialog("Escape", ""), 0);
    EXPECT_EQ(slurp_file(file), before);
    mac_drain_queue();
    keys_to_view("ctrl+a");
    EXPECT_EQ(sel_start(v), 0);
    EXPECT_EQ(sel_end(v), 3);
    sel_set_by_id(v, SEL_CMD_CLEAR);
    caret_set_textpos(v, 3);

    const std::string png = kDir + "/prefs_gtk.png";
    std::remove(png.c_str());
    std::remove((kDir + "/title.txt").c_str());
    EXPECT_EQ(dialog("Return", png), 1);
    const std::string after = slurp_file(file);
    EXPECT_NE(after.find("\r\nKEY: 9006031\r\n"), std::string::npos) << after;  // the packed "emacs"
    EXPECT_EQ(after.find("KEY: 30146"), std::string::npos) << after;
    EXPECT_EQ(cfg_prefs.key, 9006031u);
    std::printf("screenshot: %s\n", png.c_str());
    EXPECT_TRUE(fs::exists(png));
    EXPECT_NE(slurp_file(kDir + "/title.txt").find("環境設定"), std::string::npos) << slurp_file(kDir + "/title.txt");

    mac_drain_queue();
    pf::App::shared().runUntil(0.3);
    // The open view takes the Emacs set: Control+A goes to the line start.
    keys_to_view("ctrl+a");
    keys_to_view("X");
    ASSERT_TRUE(text_save(v->text));
    EXPECT_EQ(slurp_file(kDir + "/doc/prefs.txt"), "Xabc");

}

}  // namespace
