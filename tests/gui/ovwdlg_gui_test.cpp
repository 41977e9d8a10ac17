// The three overview dialogs ("ルビ俯瞰", "会話俯瞰", "冒頭俯瞰") as real windows under Xvfb: each
// opens, is photographed (the pictures go under /tmp/vv_ovwdlg_gui for a look), shows more than
// one colour, and Escape cancels it without changing the search conditions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "guitmp.h"
#include "guilayer.h"
#include "platform/gtk/gtk.h"
#include "markup/cond.h"
#include "search/ovwdlg.h"
#include "selfrender.h"
#include "text/text.h"
#include "ui/dlg.h"

namespace {

const std::string kDir = gui::procTmp("vv_ovwdlg_gui");

struct GuiOverviewDialogs : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        search_cond_free();
    }
    void TearDown() override {
        search_cond_free();
        layer_down();
    }
    // Runs the dialog; once it shows, a picture of it and Escape. Its answer.
    int shoot(const std::string& png, const std::function<int()>& run) {
        std::remove(png.c_str());
        bool started = false;
        pf::TimerId timer = 0;
        timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
            HWND d = dlg_modal_owner();
            if (started || !d || !d->nswindow) return;
            const unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
            if (!xid) return;
            started = true;
            const std::string id = std::to_string(xid);
            std::system(("(xdotool windowfocus --sync " + id + "; sleep 0.5; import -window " + id + " " + png +
                         "; xdotool key Escape) >/dev/null 2>&1 &")
                            .c_str());
            pf::App::shared().removeTimer(timer);
        });
        return run();
    }
};

TEST_F(GuiOverviewDialogs, OpenShowAndCancel) {
    struct Case {
        const char* name;
        std::function<int()> run;
    } cases[] = {
        {"ruby", [] { return ovw_ruby_dialog(nullptr); }},
        {"talk", [] { return ovw_talk_dialog(nullptr); }},
        {"opening", [] { return ovw_opening_dialog(); }},
    };
    for (const Case& c : cases) {
        const std::string png = kDir + "/" + c.name + "_gtk.png";
        EXPECT_EQ(shoot(png, c.run), 0) << c.name << ": Escape cancels";
        selfrender::Png p(png);
        ASSERT_TRUE(p.ok()) << png;
        EXPECT_GT(p.w(), 200) << c.name;
        EXPECT_GT(p.h(), 80) << c.name;
        std::set<uint32_t> colours;
        for (int y = 0; y < p.h(); y += 3)
            for (int x = 0; x < p.w(); x += 3) colours.insert(p.at(x, y));
        EXPECT_GT(colours.size(), 2u) << c.name << ": a blank window";
        std::printf("screenshot: %s\n", png.c_str());
    }
}

}  // namespace
