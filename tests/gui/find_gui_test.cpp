// Find next on the X server: four views of one Japanese text side by side, horizontal and
// vertical, each with the match shown in the select and in the highlight style. After a find at
// the start and a find next, every view must show its mark on the second "日本語" and none on the
// first, and the window must be the same, pixel for pixel, as the scene the headless backend
// paints in a child process. The pictures stay under /tmp/vv_find_gui for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "guitmp.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "gui.h"
#include "guilayer.h"
#include "headlesshalf.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "markup/cond.h"
#include "search/find.h"
#include "selfrender.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/cp932.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_find_gui");
const char kEnv[] = "VV_FIND_HEADLESS";  // set in the child: the picture to write
constexpr int kX = 60, kY = 80, kW = 960, kH = 300;

int64_t topProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

struct Pane {
    bool vertical;
    uint32_t style;  // 3 select, 2 highlight
    HVIEW v = nullptr;
};

// The text, its two matches and the search text, in the internal code.
const std::string kDoc = testcp932::from_utf8("一行目の日本語と\n二行目にも日本語がある\n三行目\n");
const std::string kFind = testcp932::from_utf8("日本語");

struct Scene {
    HWND top = nullptr;
    std::vector<Pane> panes = {{false, 3}, {false, 2}, {true, 3}, {true, 2}};

    bool build() {
        top = selfrender::sized_top(u"VVFINDGUI", u"vorevovo find", topProc, kX, kY, kW, kH);
        if (!top) return false;
        cfg_prefs.caretblinkoff = 1;
        const int w = kW / int(panes.size());
        for (size_t i = 0; i < panes.size(); i++) {
            Pane& p = panes[i];
            HTEXT t = text_newbigdoc();
            text_insert(t, kDoc.data(), TI_BYTES | uint32_t(kDoc.size()));
            text_rewind(t);
            p.v = view_create(t, top, 0, int(100 + i), 0);
            text_free(t);
            if (!p.v) return false;
            if (p.vertical) {
                rec_setint(p.v->stylechoice, VSET_VERTICAL, 1);
                view_reload(p.v);
            }
            if (VIEWFONT* f = font_select(p.v, "YuMincho", 180, 0, 0)) font_apply_to_view(p.v, f, nullptr);
            SetWindowPos(p.v->hwnd, HWND_TOP, int(i) * w + 2, 2, w - 4, kH - 4, SWP_NOZORDER);
            view_layout_reset(p.v);
        }
        ShowWindow(top, SW_SHOWNORMAL);
        // The conditions: the plain text, from the start; then the next one.
        HTEXT c = search_get_cond();
        if (!c) return false;
        rec_setraw(c, SCF_FIND, kFind.c_str());
        rec_setint(c, SCF_FFIND, int32_t(SRCH_ESCAPES));
        rec_setint(c, SCF_FFINDM, int32_t(SMODE_BASIC));
        search_cond_normalise(c);
        for (Pane& p : panes) {
            cfg_prefs.schmat = p.style;
            text_setcur(p.v->text, 0);
            caret_sync(p.v);
            if (!search_find(p.v, 0, FINDOPT_ATCUR) || !search_find(p.v, 0, 0)) return false;
            InvalidateRect(p.v->hwnd, nullptr);
        }
        return true;
    }
    void free_all() {
        for (Pane& p : panes)
            if (p.v) DestroyWindow(p.v->hwnd);
        if (top) DestroyWindow(top);
        search_cond_free();
    }
};

// A configuration folder of the test's own, so that no conditions file of the user is read;
// the folder before comes back with the empty name.
void private_config(const std::string& dir) {
    static std::string before;
    static bool had = false;
    if (dir.empty()) {
        if (had) setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    } else {
        const char* now = getenv("XDG_CONFIG_HOME");
        had = now != nullptr;
        before = now ? now : "";
        fs::create_directories(dir + "/config");
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }
    path_cleanup();
    cfg_cleanup();
}

struct FindHeadless : gui::HeadlessHalf<kEnv> {};

TEST_F(FindHeadless, Render) {
    private_config(kDir + "/headless");
    pf::headless()->setSupport(kDir + "/headless/support");
    Scene s;
    ASSERT_TRUE(s.build());
    pf::headless()->pump();
    EXPECT_TRUE(pf::headless()->screenshot(*s.top->nswindow, getenv(kEnv)));
    s.free_all();
}

struct GuiFind : GuiLayer {
    void SetUp() override {
        private_config(kDir + "/gtk");
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override {
        layer_down();
        private_config("");
    }
};

// Pixels of the colour inside the square of side n at the point.
int count_near(const selfrender::Png& p, POINT at, int n, uint32_t rgb) {
    int k = 0;
    for (int y = at.y; y < at.y + n; y++)
        for (int x = at.x; x < at.x + n; x++) k += p.at(x, y) == rgb;
    return k;
}

// 0x00BBGGRR as the picture's 0xRRGGBB.
uint32_t rgb_of(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

TEST_F(GuiFind, FindNextMarksTheMatchAsHeadless) {
    const std::string gtk = kDir + "/find_gtk.png", headless = kDir + "/find_headless.png";
    std::remove(gtk.c_str());
    std::remove(headless.c_str());
    Scene s;
    ASSERT_TRUE(s.build());
    HWND top = s.top;
    ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.6);
    const std::string id = std::to_string(pf::gtk::xWindowId(*top->nswindow));
    ASSERT_EQ(std::system(("xwd -silent -id " + id + " | convert xwd:- png:" + gtk).c_str()), 0);
    std::printf("screenshot: %s\n", gtk.c_str());

    selfrender::Png a(gtk);
    ASSERT_TRUE(a.ok()) << gtk;
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    const int64_t first = int64_t(kDoc.find(kFind)), second = int64_t(kDoc.find(kFind, size_t(first) + 1));
    for (Pane& p : s.panes) {
        SCOPED_TRACE(std::string(p.vertical ? "vertical" : "horizontal") + (p.style == 3 ? ", select" : ", highlight"));
        HVIEW v = p.v;
        EXPECT_EQ(text_getcur(v->text), second);
        if (p.style == 3) {
            EXPECT_EQ(v->selmode ? int64_t(v->sel.start) : -1, second);
            EXPECT_EQ(v->selmode ? int64_t(v->sel.end) : -1, second + int64_t(kFind.size()));
        } else {
            EXPECT_EQ(v->cb.hlpos, second);
            EXPECT_EQ(v->cb.hllen, kFind.size());
        }
        const uint32_t mark = rgb_of(p.style == 3 ? v->selbg : v->hlbg);
        // Inside the second match's middle character the mark's colour shows; the first match
        // is on plain paper.
        for (int64_t at : {first, second}) {
            POINT c{};
            ASSERT_GT(caret_char_rect(v, at + 2, &c, 1), 0);
            c.x -= origin.x, c.y -= origin.y;
            // The corner is the cell's top left across a row, its top right down a column.
            const int n = count_near(a, POINT{c.x - 7, c.y - 7}, 14, mark);
            if (at == second) EXPECT_GT(n, 4) << "at " << c.x << "," << c.y;
            else EXPECT_EQ(n, 0) << "at " << c.x << "," << c.y;
        }
    }
    s.free_all();
    pf::App::shared().runUntil(0.1);

    ASSERT_EQ(gui::run_headless_half("FindHeadless.Render", kEnv, headless), 0);
    selfrender::Png b(headless);
    ASSERT_TRUE(b.ok()) << headless;
    std::printf("screenshot: %s\n", headless.c_str());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
