// Mouse, wheel and composition on the X server: clicks, drags and wheel turns sent with xdotool
// (XTEST) go through the GTK backend into the host's non-client parts and mouse messages; GTK's
// own input context composes with Control+Shift+U inside a view's document text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/ime.h"
#include "host/key.h"
#include "host/mouse.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/nonclient.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/undo.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

struct Got {
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
    bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Got& g) { return o << "{" << g.msg << ", " << g.wp << ", " << g.lp << "}"; }

HWND g_view = nullptr;
std::vector<Got> g_got;
std::deque<std::string> g_ops;

// The view's procedure: records mouse and scroll messages, and types the view's insert
// operations into its document text at the text cursor, one undo step each.
int64_t viewProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (w != g_view) return DefWindowProc(w, msg, wp, lp);
    switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_VWHEEL:
    case WM_HWHEEL:
        g_got.push_back({msg, wp, lp});
        return 0;
    case WM_VIEWOP:
        if (lp && w->view && (wp == VIEWOP_INSERT_IME || wp == VIEWOP_INSERT_TYPED)) {
            g_ops.emplace_back(reinterpret_cast<const char*>(lp));
            HTEXT t = w->view->text;
            undo_group(t, 0);
            int64_t at = text_getcur(t);
            int64_t n = text_insert(t, g_ops.back().c_str(), 0);
            text_setcur(t, at + n);
            undo_group(t, 1);
            InvalidateRect(w, nullptr);
        }
        return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

void xdotool(const std::string& args) {
    ASSERT_TRUE(run("xdotool " + args)) << args;
    pf::App::shared().runUntil(0.25);
}

// The RGB of pixels of an X window's screenshot.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {  // 0x00BBGGRR, as the system writes colours
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
        const unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
};
Shot screenshot(const std::string& id, const std::string& png) {
    Shot s;
    std::string ppm = png + ".ppm";
    if (!run("xwd -silent -id " + id + " | /usr/bin/convert xwd:- -depth 8 ppm:" + ppm)) return s;
    run("/usr/bin/convert " + ppm + " png:" + png);
    std::ifstream f(ppm, std::ios::binary);
    // "P6", then width, height and the maximum, with comment lines between them.
    int fields[3] = {0, 0, 0}, got = 0;
    std::string word;
    f >> word;
    while (got < 3 && f >> word) {
        if (word[0] == '#') {
            std::getline(f, word);
            continue;
        }
        fields[got++] = std::atoi(word.c_str());
    }
    f.get();
    s.w = fields[0], s.h = fields[1];
    s.rgb.resize(std::size_t(s.w) * s.h * 3);
    f.read(reinterpret_cast<char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    std::remove(ppm.c_str());
    return s;
}

struct GuiInput : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
        chr_init();
        mac_msg_init();
        mac_key_reset();
        mac_nc_reset();
        pf::App::shared().setDelegate(&delegate);
        g_got.clear();
        g_ops.clear();
    }
    void TearDown() override {
        if (view) {
            view->view = nullptr;
            g_view = nullptr;
        }
        if (frame) DestroyWindow(frame);
        pf::App::shared().runUntil(0.1);
        if (doc) {
            text_free(doc->text);
            delete doc;
        }
        pf::App::shared().setDelegate(nullptr);
    }
    // A top-level window at (100, 100) whose child view window fills it, with a view record over
    // a document text; the X input focus is on it.
    bool open(int width, int height, uint32_t style) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = viewProc;
        wc.lpszClassName = W(u"GuiInputView");
        if (!mac_find_class(wc.lpszClassName) && !RegisterClass(&wc)) return false;
        frame = CreateWindowEx(0, W(u"GuiInputView"), W(u"vorevovo input"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame || !frame->nswindow) return false;
        view = CreateWindowEx(0, W(u"GuiInputView"), nullptr, style, 0, 0, 0, 0, frame, 1, nullptr, nullptr);
        if (!view || !view->nsview) return false;
        doc = new tagDIZARO{};
        doc->hwnd = view;
        doc->text = text_newdoc();
        undo_new(doc->text);
        doc->lineheight = 16;
        doc->advance = 12;
        doc->unitscale = 1000;
        view->view = doc;
        g_view = view;
        SetWindowPos(frame, HWND_TOP, 100, 100, width, height, 0);
        SetWindowPos(view, HWND_TOP, 0, 0, width, height, SWP_NOZORDER);
        ShowWindow(frame, SW_SHOWNORMAL);
        SetFocus(view);
        if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*frame->nswindow) != 0; }, 10)) return false;
        id = std::to_string(pf::gtk::xWindowId(*frame->nswindow));
        pf::App::shared().runUntil(0.3);
        if (!run("xdotool windowfocus --sync " + id)) return false;
        pf::App::shared().runUntil(0.2);
        g_got.clear();
        return true;
    }
    void setScroll(int kind, int page, int pos) {
        SCROLLSTATE st{16, 7, page, pos};
        mac_set_scroll_state(view, kind, &st, 1);
        InvalidateRect(view, nullptr);
        pf::App::shared().runUntil(0.2);
    }
    void at(int x, int y, const std::string& what) {
        xdotool("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " " + what);
    }
    bool waitFor(std::size_t n) {
        return gui::loopUntil([&] { return g_got.size() >= n; }, 5);
    }

    AppDelegate delegate;
    HWND frame = nullptr, view = nullptr;
    tagDIZARO* doc = nullptr;
    std::string id;
};

}  // namespace

TEST_F(GuiInput, ScrollBarClicksAndThumbDragPostTheirCodes) {
    ASSERT_TRUE(open(300, 300, WND_STYLE_VSCROLL));
    int S = GetSystemMetrics(21);
    setScroll(1, 20, 50);  // thumb of 60 at 120
    RECT th = mac_nc_part(view, NC_VTHUMB);
    ASSERT_EQ(th.top, 120);
    ASSERT_EQ(th.bottom, 180);
    int x = 300 - S / 2;
    at(x, 3, "click 1");
    at(x, 297, "click 1");
    at(x, S + 20, "click 1");
    at(x, 240, "click 1");
    at(x, 150, "click 1");  // the thumb itself
    ASSERT_TRUE(waitFor(4));
    // The thumb dragged down by 60 of its 240 free pixels, then far below and sideways.
    at(x, 150, "mousedown 1");
    at(x, 160, "");
    at(x, 220, "");
    at(40, 220, "");
    at(x, 600, "");
    xdotool("mouseup 1");
    ASSERT_TRUE(waitFor(7));
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(g_got, (std::vector<Got>{{WM_VSCROLL, 1, 0},
                                       {WM_VSCROLL, 2, 0},
                                       {WM_VSCROLL, 3, 0},
                                       {WM_VSCROLL, 4, 0},
                                       {WM_VSCROLL, 75 * 65536 + 5, 0},
                                       {WM_VSCROLL, 75 * 65536 + 5, 0},
                                       {WM_VSCROLL, 100 * 65536 + 5, 0}}));

    // The track and the thumb in the colours of the geometry, where it puts them.
    std::string png = gui::procTmp("h3") + "/host_input_scrollbar.png";
    Shot s = screenshot(id, png);
    ASSERT_EQ(s.w, 300);
    std::printf("screenshot: %s\n", png.c_str());
    EXPECT_EQ(s.at(x, 60), 0xF0F0F0u);
    EXPECT_EQ(s.at(x, 250), 0xF0F0F0u);
    EXPECT_EQ(s.at(x, 121), 0xCDCDCDu);
    EXPECT_EQ(s.at(x, 178), 0xCDCDCDu);
    EXPECT_EQ(s.at(300 - S, 150), 0xF0F0F0u);  // the thumb is inset by one pixel
    EXPECT_NE(s.at(300 - S - 1, 150), 0xF0F0F0u);  // the client area
}

TEST_F(GuiInput, DoubleClickAndWheelGiveTheInjectedEventsMessages) {
    ASSERT_TRUE(open(300, 200, 0));
    at(40, 30, "click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitFor(4));
    int64_t lp = mac_mouse_lparam(40, 30);
    EXPECT_EQ(g_got, (std::vector<Got>{{WM_LBUTTONDOWN, 4, lp},
                                       {WM_LBUTTONUP, 0, lp},
                                       {WM_LBUTTONDBLCLK, 4, lp},
                                       {WM_LBUTTONUP, 0, lp}}));
    g_got.clear();
    // Later and elsewhere: a single click again.
    pf::App::shared().runUntil(0.6);
    at(120, 30, "click 1");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_got[0], (Got{WM_LBUTTONDOWN, 4, mac_mouse_lparam(120, 30)}));
    g_got.clear();
    // Control with the left button is the right button.
    xdotool("keydown ctrl");
    at(50, 50, "click 1");
    xdotool("keyup ctrl");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_got, (std::vector<Got>{{WM_RBUTTONDOWN, 8, mac_mouse_lparam(50, 50)},
                                       {WM_RBUTTONUP, 8, mac_mouse_lparam(50, 50)}}));
    g_got.clear();
    // One step of the wheel down, then up: deltas of -1 and 1.
    at(50, 50, "click 5");
    at(50, 50, "click 4");
    ASSERT_TRUE(waitFor(2));
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(g_got, (std::vector<Got>{{WM_VWHEEL, uint64_t(int64_t(-100)), 0}, {WM_VWHEEL, 100, 0}}));
}

TEST_F(GuiInput, CompositionOfGtksInputContextIsShownInsideTheText) {
    ASSERT_TRUE(open(300, 200, 0));
    HTEXT t = doc->text;
    text_insert(t, "ab", 0);
    text_gotoend(t);
    undo_reset(t);
    t->modified = 0;
    int64_t log0 = text_len(t->undo->log);

    xdotool("key ctrl+shift+u");
    xdotool("type --delay 60 3042");
    ASSERT_TRUE(gui::loopUntil([&] { return view->nsview->lenime >= 5; }, 5));
    std::string shown(text_cstr(t));
    EXPECT_NE(shown.find("3042"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, 2), "ab");
    EXPECT_EQ(t->modified, 0u);
    EXPECT_EQ(text_len(t->undo->log), log0);
    EXPECT_NE(doc->sysimebits & SYSIME_SHOWN, 0u);

    xdotool("key space");
    ASSERT_TRUE(gui::loopUntil([&] { return view->nsview->lenime == 0 && !g_ops.empty(); }, 5));
    EXPECT_EQ(std::string(text_cstr(t)), "ab\x82\xA0");
    EXPECT_EQ(t->modified, 1u);
    EXPECT_GT(text_len(t->undo->log), log0);
    ASSERT_FALSE(g_ops.empty());
    EXPECT_EQ(g_ops.back(), "\x82\xA0");  // after an empty insert that placed the caret
    // Exactly one step: undoing it gives the text before the composition.
    EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(std::string(text_cstr(t)), "ab");
    EXPECT_EQ(undo_can(t, 0), 0);

    // Escape cancels a composition: the text byte for byte as before, unmodified.
    t->modified = 0;
    xdotool("key ctrl+shift+u");
    xdotool("type --delay 60 30");
    ASSERT_TRUE(gui::loopUntil([&] { return view->nsview->lenime > 0; }, 5));
    xdotool("key Escape");
    ASSERT_TRUE(gui::loopUntil([&] { return view->nsview->lenime == 0; }, 5));
    EXPECT_EQ(std::string(text_cstr(t)), "ab");
    EXPECT_EQ(t->modified, 0u);
}

// The candidate window's rectangle, in the platform's screen coordinates, lies over the caret's
// character as the X server shows it, in horizontal and in vertical writing.
TEST_F(GuiInput, CandidateRectangleLiesOverTheCaretOnTheScreen) {
    ASSERT_TRUE(open(300, 200, 0));
    std::string info = gui::capture("xwininfo -id " + id);
    int ax = gui::field(info, "Absolute upper-left X"), ay = gui::field(info, "Absolute upper-left Y");
    int S = 0, sw = 0;
    mac_screen_size(&sw, &S);
    text_insert(doc->text, "abc", 0);
    text_setcur(doc->text, 0);  // the caret stands before "a"
    view->caretcolor = 0x0000FF;
    mac_caret_phase = 0;
    CreateCaret(view, nullptr, 2, 16);
    ShowCaret(view);
    for (int vertical = 0; vertical < 2; vertical++) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        if (vertical) {
            mac_set_window_option(view, 1033580, 1);
            mac_update_client_area(view, 0);
        }
        SetCaretPos(view, 40, 48, 1);
        InvalidateRect(view, nullptr);
        pf::App::shared().runUntil(0.3);
        pf::Rect r = view->nsview->firstRectForCharacterRange({0, 1});
        EXPECT_EQ(vertical ? r.w : r.h, doc->lineheight);
        EXPECT_EQ(vertical ? r.h : r.w, doc->advance);
        // Into the window's pixels: X counts y downward from the top of the screen.
        int rx = int(r.x) - ax, ry = S - int(r.y + r.h) - ay, rw = int(r.w), rh = int(r.h);
        std::string png = gui::procTmp("h3") + "/host_input_caret" + (vertical ? "_v" : "_h") + ".png";
        Shot s = screenshot(id, png);
        ASSERT_EQ(s.w, 300);
        // The caret: the pixels the translucent red changed.
        uint32_t bk = s.at(150, 150);
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++)
                if (s.at(x, y) != bk) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        ASSERT_GE(x1, 0) << "no caret in " << png;
        EXPECT_GE(x0, rx);
        EXPECT_LE(x1, rx + rw - 1);
        EXPECT_GE(y0, ry);
        EXPECT_LE(y1, ry + rh - 1);
        std::printf("caret (%d, %d)-(%d, %d) in rectangle (%d, %d) %d x %d: %s\n", x0, y0, x1, y1, rx, ry, rw, rh,
                    png.c_str());
    }
}
