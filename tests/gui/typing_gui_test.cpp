// Typing into a real text view on the X server: xdotool's keys go through the GTK backend, the
// view's key map and the command executor (Return runs ENTER and then LF), and "あ" and "漢" are
// composed with GTK's code-point entry and committed by the input method. The text ends up in the
// internal code with CR LF line ends, the caret after the last character, and the window shows
// both lines, in horizontal and in vertical writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewop.h"
#include "frame/keytab.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/layout.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

// Each step lets the loop run, so that the keys arrive in order and a composition is shown
// before it is committed.
void xdotool(const std::string& args) {
    ASSERT_TRUE(run("xdotool " + args));
    pf::App::shared().runUntil(0.2);
}

std::string bytes(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

struct GuiViewTyping : ::testing::Test {
    AppDelegate delegate;
    HWND frame = nullptr;
    HVIEW v = nullptr;
    std::string xid;

    void SetUp() override {
        if (!gui::startGtk()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
        if (!run("command -v xdotool >/dev/null 2>&1")) GTEST_SKIP() << "xdotool missing";
        chr_init();
        mac_msg_init();
        mac_key_reset();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        if (v) {
            layout_drop_lines(v, 1);
            DestroyWindow(v->hwnd);  // frees the view and its reference to the text
            v = nullptr;
        }
        if (frame) DestroyWindow(frame);
        pf::App::shared().runUntil(0.1);
        pf::App::shared().setDelegate(nullptr);
    }
    // A top-level window holding a focused view of an empty CR LF text; its key commands run in it.
    bool open(bool vertical) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"GuiViewTypingFrame");
        if (!mac_find_class(wc.lpszClassName)) RegisterClass(&wc);
        frame = CreateWindowEx(0, W(u"GuiViewTypingFrame"), W(vertical ? u"vorevovo vertical" : u"vorevovo typing"),
                               WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) return false;
        SetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, 0);
        HTEXT t = text_newbigdoc();
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);
        if (!v) return false;
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        if (vertical) {
            // The vertical style, as a view's settings give it: the host turns the window too.
            rec_setint(v->stylechoice, VSET_VERTICAL, 1);
            view_reload(v);
        }
        if (VIEWFONT* f = font_select(v, nullptr, 140, 0, 0)) font_apply_to_view(v, f, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        view_keymap_build(v);
        text_addtext(v->keys->table, "{Enter}\tENTER\n");
        text_rewind(v->keys->table);
        view_layout_reset(v);
        ShowWindow(frame, SW_SHOWNORMAL);
        SetFocus(v->hwnd);
        if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*frame->nswindow) != 0; }, 10)) return false;
        xid = std::to_string(pf::gtk::xWindowId(*frame->nswindow));
        pf::App::shared().runUntil(0.3);
        if (!run("xdotool windowfocus --sync " + xid)) return false;
        pf::App::shared().runUntil(0.2);
        return true;
    }
    void typeAll() {
        xdotool("type --delay 50 abc");
        xdotool("key Return");
        xdotool("key ctrl+shift+u");
        xdotool("type --delay 50 3042");
        xdotool("key space");
        xdotool("key ctrl+shift+u");
        xdotool("type --delay 50 6f22");
        xdotool("key space");
    }
    void check(const char* shot, uint32_t vertical) {
        const std::string want = "abc\r\n\x82\xA0\x8A\xBF";
        ASSERT_TRUE(gui::loopUntil([&] { return text_len(v->text) >= int64_t(want.size()); }, 5)) << bytes(v->text);
        pf::App::shared().runUntil(0.3);
        EXPECT_EQ(bytes(v->text), want);
        EXPECT_EQ(caret_offset(v), int64_t(want.size()));
        EXPECT_EQ(v->vertical, vertical);
        InvalidateRect(v->hwnd, nullptr);
        pf::App::shared().runUntil(0.3);
        std::string png = std::string(VV_BINARY_DIR) + "/" + shot;
        ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + png));
        std::printf("screenshot: %s\n", png.c_str());
    }
};

}  // namespace

TEST_F(GuiViewTyping, LettersReturnAndComposedKanjiGoIntoTheView) {
    ASSERT_TRUE(open(false));
    typeAll();
    check("typing_gui_test.png", 0);
}

TEST_F(GuiViewTyping, TheSameInVerticalWriting) {
    ASSERT_TRUE(open(true));
    typeAll();
    check("typing_gui_test_vertical.png", 1);
}
