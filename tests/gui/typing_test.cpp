// Typing into an emulated window on the X server: keys sent with xdotool (XTEST) go through the GTK
// backend's key events and input method into the window's procedure, which keeps a document text
// and paints its lines with TextOut. "あ" is composed with GTK's own code-point entry
// (Control+Shift+U 3 0 4 2 space), committed by the input method and typed as committed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "gui.h"
#include "handback.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

HTEXT g_doc = nullptr;
HWND g_view = nullptr;
std::vector<std::pair<uint32_t, uint64_t>> g_keys;  // WM_KEYDOWN, WM_CHAR and WM_SYSKEYDOWN as received

void insert(HWND w, const char* s, std::size_t n) {
    text_addbytes(g_doc, s, int64_t(n));
    InvalidateRect(w, nullptr);
}

// The document window: typed text goes into the document, Return adds a line end, and WM_PAINT
// draws the document's lines.
int64_t docProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (w != g_view) return DefWindowProc(w, msg, wp, lp);
    if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_SYSKEYDOWN) g_keys.emplace_back(msg, wp);
    switch (msg) {
    case WM_VIEWOP:
        if ((wp == VIEWOP_INSERT_TYPED || wp == VIEWOP_INSERT_IME) && lp) {
            const char* s = reinterpret_cast<const char*>(lp);
            insert(w, s, std::char_traits<char>::length(s));
        }
        return 0;
    case WM_CHAR: {
        // One or two internal-code bytes; control codes insert nothing.
        char b[2] = {char(wp >> 8), char(wp)};
        if (wp >= 256 && wp <= 0xFFFF) insert(w, b, 2);
        else if (wp >= 32 && wp < 127) insert(w, b + 1, 1);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_RETURN) insert(w, "\r\n", 2);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (!dc) return 0;
        const char* p = text_cstr(g_doc);
        int line = 0;
        for (;;) {
            const char* end = std::strstr(p, "\r\n");
            std::size_t n = end ? std::size_t(end - p) : std::strlen(p);
            uint16_t wide[256];
            int64_t units = code_mbtow(p, int64_t(n), wide, 256);
            mac_textout_batch(dc, TOB_OPEN);
            TextOut(dc, 8 * 1000, 8 + 24 * line, 0, nullptr, wide, int(units));
            mac_textout_batch(dc, TOB_END);
            if (!end) break;
            p = end + 2;
            line++;
        }
        EndPaint(w, &ps);
        return 0;
    }
    default:
        return DefWindowProc(w, msg, wp, lp);
    }
}

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }


struct DocWindow {
    HWND frame = nullptr;
    std::string id;  // X window id, for xdotool and xwd
};

// A top-level window whose child view window keeps the document; the view has the keys and the X
// input focus is on the window.
DocWindow openDoc(const char16_t* title) {
    DocWindow d;
    WNDCLASSW wc{};
    wc.lpfnWndProc = docProc;
    wc.lpszClassName = W(u"GuiTypingDoc");
    if (!mac_find_class(wc.lpszClassName) && !RegisterClass(&wc)) return d;
    HWND f = CreateWindowEx(0, W(u"GuiTypingDoc"), W(title), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, 0, nullptr, nullptr);
    if (!f || !f->nswindow) return d;
    HWND v = CreateWindowEx(0, W(u"GuiTypingDoc"), nullptr, 0, 0, 0, 0, 0, f, 1, nullptr, nullptr);
    if (!v || !v->nsview) return d;
    g_view = v;
    SetWindowPos(f, HWND_TOP, 100, 100, 400, 200, 0);
    SetWindowPos(v, HWND_TOP, 0, 0, 400, 200, SWP_NOZORDER);
    ShowWindow(f, SW_SHOWNORMAL);
    SetFocus(v);
    if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*f->nswindow) != 0; }, 10)) return d;
    d.frame = f;
    d.id = std::to_string(pf::gtk::xWindowId(*f->nswindow));
    pf::App::shared().runUntil(0.3);
    // Keys go where the X input focus is.
    if (!run("xdotool windowfocus --sync " + d.id)) d.frame = nullptr;
    pf::App::shared().runUntil(0.2);
    return d;
}

void closeDoc(DocWindow& d) {
    g_view = nullptr;
    if (d.frame) DestroyWindow(d.frame);
    pf::App::shared().runUntil(0.1);
}

// Each step lets the loop run, so that the keys arrive in order and a composition is shown
// before it is committed.
void xdotool(const std::string& args) {
    ASSERT_TRUE(run("xdotool " + args));
    pf::App::shared().runUntil(0.2);
}

struct GuiTyping : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
        chr_init();
        mac_msg_init();
        mac_key_reset();
        pf::App::shared().setDelegate(&delegate);  // its wake-ups drain the message queue
        g_doc = text_new();
        g_keys.clear();
    }
    void TearDown() override {
        pf::App::shared().setDelegate(nullptr);
        text_free(g_doc);
        g_doc = nullptr;
    }
    AppDelegate delegate;
};

}  // namespace

TEST_F(GuiTyping, LettersReturnAndAComposedCharacterReachTheDocument) {
    DocWindow d = openDoc(u"vorevovo typing");
    ASSERT_NE(d.frame, nullptr);
    xdotool("type --delay 50 abc");
    xdotool("key Return");
    xdotool("key ctrl+shift+u");
    xdotool("type --delay 50 3042");
    xdotool("key space");

    const std::string want = "abc\r\n\x82\xA0";
    ASSERT_TRUE(gui::loopUntil([&] { return text_len(g_doc) >= int64_t(want.size()); }, 5));
    pf::App::shared().runUntil(0.3);
    EXPECT_EQ(std::string(text_cstr(g_doc), std::size_t(text_len(g_doc))), want);
    // The composition's keys went to the input method only: no key message for them.
    EXPECT_EQ(g_keys, (std::vector<std::pair<uint32_t, uint64_t>>{{WM_KEYDOWN, VK_RETURN}}));

    // What the X server shows.
    std::string png = std::string(VV_BINARY_DIR) + "/typing_test.png";
    ASSERT_TRUE(run("xwd -silent -id " + d.id + " | /usr/bin/convert xwd:- png:" + png));
    std::printf("screenshot: %s\n", png.c_str());
    closeDoc(d);
}

// Real X key events through the GTK backend: hardware key codes, modifier states and the special
// keys give the system's codes, and a Control key that the input method hands back is seen once.
TEST_F(GuiTyping, XKeysGiveTheSystemsVirtualKeys) {
    DocWindow d = openDoc(u"vorevovo keys");
    ASSERT_NE(d.frame, nullptr);
    xdotool("key --delay 50 ctrl+a F5 Left Page_Down Home Delete BackSpace shift+Tab KP_Enter Escape ctrl+1 "
            "ctrl+minus alt+x");
    ASSERT_TRUE(gui::loopUntil([&] { return g_keys.size() >= 14; }, 5));
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(g_keys, (std::vector<std::pair<uint32_t, uint64_t>>{{WM_KEYDOWN, 'A'},
                                                                   {WM_CHAR, 1},
                                                                   {WM_KEYDOWN, 164},
                                                                   {WM_KEYDOWN, VK_LEFT},
                                                                   {WM_KEYDOWN, VK_NEXT},
                                                                   {WM_KEYDOWN, VK_HOME},
                                                                   {WM_KEYDOWN, VK_DELETE},
                                                                   {WM_KEYDOWN, VK_BACK},
                                                                   {WM_KEYDOWN, VK_TAB},
                                                                   {WM_KEYDOWN, VK_RETURN},
                                                                   {WM_KEYDOWN, VK_ESCAPE},
                                                                   {WM_KEYDOWN, 193},
                                                                   {WM_KEYDOWN, VK_CTRLMINUS},
                                                                   {WM_SYSKEYDOWN, 'X'}}));
    EXPECT_EQ(GetKeyState(17), 0);  // every modifier is up again
    closeDoc(d);
}

// A key that the input method hands back (IBus marks it forwarded) has been through keyDown already:
// it reaches only the input method's fallback, as typed text, and keyDown does not see it again.
TEST_F(GuiTyping, AKeyHandedBackByTheInputMethodIsNotProcessedTwice) {
    DocWindow d = openDoc(u"vorevovo handed back");
    ASSERT_NE(d.frame, nullptr);
    ASSERT_TRUE(sendHandedBackKey(std::stoul(d.id), 'q', 24));
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(std::string(text_cstr(g_doc), std::size_t(text_len(g_doc))), "q");
    EXPECT_STREQ(mac_typed_letters(), "");  // keyDown did not run for it
    EXPECT_TRUE(g_keys.empty());
    closeDoc(d);
}
