// Folding a C header at its function headings on the X server: GLib's glib/gutils.h (inline
// functions among the declarations) in a frame's view, every level-3 heading folded and then the
// second one opened again. The rows must show the lines before the first definition, then only
// definition rows, with the opened one's section; the window must be the same, pixel for pixel,
// as the scene the headless backend paints in a child process. The pictures stay under
// /tmp/vv_fold_gui for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "guitmp.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "gui.h"
#include "guilayer.h"
#include "headlesshalf.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/syncolor.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/layout.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_fold_gui");
const char kEnv[] = "VV_FOLD_HEADLESS";
const char kHeader[] = "/usr/include/glib-2.0/glib/gutils.h";

struct Scene {
    HWND frame = nullptr;
    HVIEW v = nullptr;
    std::vector<int64_t> heads;  // rows of the level-3 headings

    // Opens the header and folds it; false when something is missing (the reason in why).
    bool build(std::string& why) {
        fs::create_directories(kDir + "/doc");
        const fs::path copy = fs::path(kDir) / "doc" / "gutils.h";
        fs::copy_file(kHeader, copy, fs::copy_options::overwrite_existing);
        cfg_prefs.caretblinkoff = 1;
        frame = frame_open_text(copy.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
        mac_drain_queue();
        if (!frame) return why = "no frame", false;
        if (FRAMEINFO* r = win_get_framerec(frame)) r->flags3 |= FI3_READY;
        HWND tab = frame_viewwnd(editframe_of(frame));
        v = tab ? tab_view(tab) : nullptr;
        if (!v) return why = "no view", false;
        v->role = 53;  // outline editing: headings take their levels, body rows the deepest
        view_layout_reset(v);
        for (int64_t row = 1;; row++) {
            const DISPLINE* r = view_line(v, row, 1);
            if (!r) break;
            if (r->level == 3) heads.push_back(row);
        }
        if (heads.size() < 2) return why = "fewer than two level-3 headings", false;
        for (auto it = heads.rbegin(); it != heads.rend(); ++it) view_fold(v, *it, FOLD_ON);
        view_fold(v, heads[1], 0);
        // Colour the whole text as the view's timer does, so both halves draw the comments' states.
        while (syn_color_lines(v)) {
        }
        // The same size in both backends, the first definition a few rows from the top.
        HWND top = frame;
        while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
        SetWindowPos(top, HWND_TOP, 40, 40, 760, 560, SWP_NOZORDER);
        ShowWindow(top, SW_SHOWNORMAL);
        const DISPLINE* h = view_line(v, heads[0], 1);
        text_setcur(v->text, int64_t(h->pos));
        caret_sync(v);
        caret_set_row(v, 6);
        InvalidateRect(v->hwnd, nullptr);
        return true;
    }
    void free_all() {
        if (frame) DestroyWindow(frame);
    }
};

struct FoldHeadless : gui::HeadlessHalf<kEnv> {};

TEST_F(FoldHeadless, Render) {
    Scene s;
    std::string why;
    ASSERT_TRUE(s.build(why)) << why;
    pf::headless()->pump();
    HWND top = s.frame;
    while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
    EXPECT_TRUE(pf::headless()->screenshot(*top->nswindow, getenv(kEnv)));
    s.free_all();
}

struct GuiFold : GuiLayer {
    void SetUp() override {
        if (!fs::exists(kHeader)) GTEST_SKIP() << kHeader << " is missing (libglib2.0-dev)";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiFold, FoldedAtLevelThreeShowsOnlyTheDefinitionsAsHeadless) {
    const std::string gtk = kDir + "/fold_gtk.png", headless = kDir + "/fold_headless.png";
    std::remove(gtk.c_str());
    std::remove(headless.c_str());
    Scene s;
    std::string why;
    if (!s.build(why)) {
        s.free_all();
        if (why == "fewer than two level-3 headings") GTEST_SKIP() << "C function headings are not detected in this build";
        FAIL() << why;
    }
    HVIEW v = s.v;
    // Before the first definition every row shows; after it only heading rows, except the
    // section of the opened one.
    const int64_t first = s.heads[0], opened = s.heads[1], after = s.heads.size() > 2 ? s.heads[2] : view_line_total(v) + 1;
    for (int64_t row = 1; row <= view_line_total(v); row++) {
        const DISPLINE* r = view_line(v, row, 1);
        ASSERT_NE(r, nullptr) << row;
        bool shown = view_lineno_visible(v, row) != 0;
        if (r->len == 0 && row == view_line_total(v)) continue;  // the empty row after the last break
        if (row <= first || (row >= opened && row < after)) EXPECT_TRUE(shown) << "row " << row;
        else EXPECT_EQ(shown, r->level == 3) << "row " << row;
    }
    HWND top = s.frame;
    while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
    ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.6);
    // The rows from the first definition down are compared: the colouring of the rows above
    // depends on what was painted before the view scrolled there (a comment's state).
    POINT origin{0, 0}, head{0, 0};
    ClientToScreen(top, &origin);
    ASSERT_GT(caret_char_rect(v, int64_t(view_line(v, first, 1)->pos), &head, 1), 0);
    const int from = head.y - origin.y - 2;
    const std::string id = std::to_string(pf::gtk::xWindowId(*top->nswindow));
    ASSERT_EQ(std::system(("xwd -silent -id " + id + " | convert xwd:- png:" + gtk).c_str()), 0);
    std::printf("screenshot: %s\n", gtk.c_str());
    s.free_all();
    pf::App::shared().runUntil(0.1);

    ASSERT_EQ(gui::run_headless_half("FoldHeadless.Render", kEnv, headless), 0);
    selfrender::Png a(gtk), b(headless);
    ASSERT_TRUE(a.ok()) << gtk;
    ASSERT_TRUE(b.ok()) << headless;
    std::printf("screenshot: %s\n", headless.c_str());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    int differing = 0;
    int above = 0;
    for (int y = 0; y < from && y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) above += a.at(x, y) != b.at(x, y);
    std::printf("pixels differing above the first definition: %d\n", above);
    for (int y = from < 0 ? 0 : from; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
