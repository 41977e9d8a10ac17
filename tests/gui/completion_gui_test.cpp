// The completion popup on the X server: with the built-in input method on, typing "nihongo"
// composes "にほんご", and the input delay opens the "QUICKINPUT" popup offering "nihongo" and
// "にほんご". The popup's window stands where the placement puts it: below the composition's
// line by the line height and the gap in horizontal writing, left of the column by its width and
// the step in vertical writing, and above the line when the window is at the screen's bottom.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/layout.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

std::string out_of(const std::string& cmd) {
    std::string s;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) s += buf;
        pclose(p);
    }
    return s;
}

// The X server's idea of a window's top-left corner (root coordinates).
bool x_origin(unsigned long id, int* x, int* y) {
    std::string g = out_of("xwininfo -id " + std::to_string(id));
    size_t a = g.find("Absolute upper-left X:"), b = g.find("Absolute upper-left Y:");
    if (a == std::string::npos || b == std::string::npos) return false;
    *x = std::atoi(g.c_str() + a + 22);
    *y = std::atoi(g.c_str() + b + 22);
    return true;
}

struct GuiCompletion : ::testing::Test {
    AppDelegate delegate;
    HWND frame = nullptr;
    HVIEW v = nullptr;
    std::string xid;
    pf::TimerId tick{};

    void SetUp() override {
        if (!gui::startGtk()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
        if (!run("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1"))
            GTEST_SKIP() << "xdotool or xwininfo missing";
        chr_init();
        mac_msg_init();
        mac_key_reset();
        HTEXT rec = text_new();
        cfg_prefs_load(rec);  // the defaults: 50 x 12 characters, the gap "3L"
        text_free(rec);
        pf::App::shared().setDelegate(&delegate);
        tick = pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);  // the window timers, as the start-up runs them
    }
    void TearDown() override {
        if (tick) pf::App::shared().removeTimer(tick);
        if (qin_pop.popup) DestroyWindow(qin_pop.popup);
        if (v) {
            layout_drop_lines(v, 1);
            DestroyWindow(v->hwnd);
            v = nullptr;
        }
        if (frame) DestroyWindow(frame);
        pf::App::shared().runUntil(0.1);
        pf::App::shared().setDelegate(nullptr);
    }
    bool open(bool vertical, int y) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"GuiCompletionFrame");
        if (!mac_find_class(wc.lpszClassName)) RegisterClass(&wc);
        frame = CreateWindowEx(0, W(u"GuiCompletionFrame"), W(u"vorevovo completion"), WND_STYLE_TOPLEVEL, 0, 0,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) return false;
        SetWindowPos(frame, HWND_TOP, vertical ? 500 : 100, y, 400, 300, 0);
        HTEXT t = text_newbigdoc();
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);
        if (!v) return false;
        if (vertical) {
            rec_setint(v->stylechoice, VSET_VERTICAL, 1);
            view_reload(v);
        }
        if (VIEWFONT* f = font_select(v, nullptr, 140, 0, 0)) font_apply_to_view(v, f, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        view_layout_reset(v);
        v->imemode = 1;  // the built-in input method is on
        ShowWindow(frame, SW_SHOWNORMAL);
        SetFocus(v->hwnd);
        if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*frame->nswindow) != 0; }, 10)) return false;
        xid = std::to_string(pf::gtk::xWindowId(*frame->nswindow));
        pf::App::shared().runUntil(0.3);
        if (!run("xdotool windowfocus --sync " + xid)) return false;
        pf::App::shared().runUntil(0.2);
        return true;
    }
    // Types the word, lets the input delay run out, and answers the popup's list.
    std::string complete() {
        run("xdotool type --delay 60 nihongo");
        // The first key may load the dictionaries, and a pause shows a popup for what was typed
        // so far: wait for the whole word's list.
        auto listed = [] {
            HVIEW lv = qin_list_view();
            return lv && lv->text ? text_string(lv->text) : std::string();
        };
        gui::loopUntil([&] { return listed().find("\tnihongo\r\n") != std::string::npos; }, 15);
        pf::App::shared().runUntil(0.5);
        return listed();
    }
    void shot(const char* name, HWND w) {
        if (!w || !w->nswindow) return;
        std::string png = std::string(VV_BINARY_DIR) + "/" + name;
        run("xwd -silent -root | convert xwd:- png:" + png);
        std::printf("screenshot: %s\n", png.c_str());
    }
    // The popup's rectangle; the X server has its window at the same top-left corner.
    RECT placed() {
        RECT r{};
        GetWindowRect(qin_pop.popup, &r);
        int x = 0, y = 0;
        EXPECT_TRUE(x_origin(pf::gtk::xWindowId(*qin_pop.popup->nswindow), &x, &y));
        EXPECT_EQ(x, r.left);
        EXPECT_EQ(y, r.top);
        return r;
    }
    static int gap() { return qin_popup_gap(); }
    // The composition start's screen point and the line's height.
    POINT anchor(int* lh) {
        POINT p{};
        *lh = view_line_height(v);
        caret_char_rect(v, v->imecompstart, &p, 1);
        return p;
    }
};

const std::string kKana = "\x82\xC9\x82\xD9\x82\xF1\x82\xB2";  // にほんご

TEST_F(GuiCompletion, HorizontalBelowTheLine) {
    ASSERT_TRUE(open(false, 100));
    std::string list = complete();
    ASSERT_NE(qin_pop.popup, nullptr) << "no popup";
    EXPECT_NE(list.find("\tnihongo"), std::string::npos) << list;
    EXPECT_NE(list.find("\t" + kKana), std::string::npos) << list;
    int lh = 0;
    POINT a = anchor(&lh);
    RECT r = placed();
    EXPECT_EQ(r.left, a.x);
    EXPECT_EQ(r.top, a.y + lh + gap());
    shot("completion_gui_test.png", qin_pop.popup);
}

TEST_F(GuiCompletion, VerticalLeftOfTheColumn) {
    ASSERT_TRUE(open(true, 100));
    complete();
    ASSERT_NE(qin_pop.popup, nullptr) << "no popup";
    int lh = 0;
    POINT a = anchor(&lh);
    RECT r = placed();
    EXPECT_EQ(r.left, a.x - (r.right - r.left) - (lh + gap()));
    shot("completion_gui_test_vertical.png", qin_pop.popup);
}

TEST_F(GuiCompletion, AtTheScreensBottomAbove) {
    RECT work{};
    ASSERT_TRUE(open(false, 0));
    win_get_workarea(&work);
    SetWindowPos(frame, HWND_TOP, 100, work.bottom - 120, 400, 100, 0);
    // The frame lays out no children: the view is fitted to it by hand, after the frame has its
    // size (a view keeps its place from its parent's bottom edge).
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 100, SWP_NOZORDER);
    pf::App::shared().runUntil(0.3);
    complete();
    ASSERT_NE(qin_pop.popup, nullptr) << "no popup";
    int lh = 0;
    POINT a = anchor(&lh);
    RECT r = placed();
    EXPECT_EQ(r.bottom, a.y - gap());
    shot("completion_gui_test_above.png", qin_pop.popup);
}

}  // namespace
