// The GTK backend's panels on the X server: the file choosers driven by xdotool (a name typed, then
// Return or Escape), the colour and font choosers read back, and the view's drop handler given a
// text/uri-list selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/recfield.h"
#include "gui.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/tobj.h"

namespace {

namespace fs = std::filesystem;

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

// Keys for the chooser titled so, sent from a shell in the background once it is mapped and
// focused (one xdotool call each: "type" takes the rest of its line as text); the panel's own
// loop runs meanwhile. A loaded machine shows the chooser's contents a while after it maps; a
// chooser still open 20 s after the keys gets Escape, so that a lost key fails the test instead
// of leaving the panel's loop waiting for ever.
void keysFor(const std::string& title, const std::vector<std::string>& steps) {
    const std::string find = "xdotool search --name '^" + title + "$'";
    std::string cmd = "(xdotool search --sync --name '^" + title + "$' windowfocus --sync; sleep 0.6";
    for (const std::string& s : steps) cmd += "; sleep 0.2; xdotool " + s;
    cmd += "; for i in $(seq 100); do " + find + " >/dev/null || exit 0; sleep 0.2; done; " + find +
           " windowfocus key Escape) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

std::string take(HTEXT t) {
    if (!t) return "<null>";
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

HTEXT named(const std::string& name) {
    HTEXT t = text_new();
    tobj_setstr(t, TP_NAME, name.c_str());
    return t;
}

struct GuiPanels : ::testing::Test {
    void SetUp() override {
        // The file chooser keeps its settings through GSettings; no session bus here.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
        chr_init();
        text_poolinit();
        std::string tmpl = (fs::temp_directory_path() / "vv-panels-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);  // where a save panel without a folder starts
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    fs::path dir, old;
};

TEST_F(GuiPanels, SavePanelTypedNameGetsTxtAndEscapeCancels) {
    keysFor("Save", {"type --delay 40 note", "key Return"});
    EXPECT_EQ(take(mac_save_panel(nullptr)), (dir / "note.txt").string());
    keysFor("Save", {"key Escape"});
    EXPECT_EQ(take(mac_save_panel(nullptr)), "<null>");
}

TEST_F(GuiPanels, OpenAndFolderPanels) {
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "b.txt") << "b";
    HTEXT doc = named((dir / "sub" / "a.txt").string());
    keysFor("Open", {"type --delay 40 b.txt", "key Return"});
    EXPECT_EQ(take(mac_open_panel(doc)), (dir / "sub" / "b.txt").string());
    keysFor("Open", {"key Escape"});
    EXPECT_EQ(take(mac_open_panel(doc)), "<null>");
    text_free(doc);

    HTEXT path = text_newstr((dir / "sub").c_str());
    keysFor("Save", {"key Return"});
    EXPECT_EQ(mac_folder_panel(path), 1);
    EXPECT_EQ(std::string(text_cstr(path)), (dir / "sub").string());
    keysFor("Save", {"key Escape"});
    EXPECT_EQ(mac_folder_panel(path), 0);
    text_free(path);
}

TEST_F(GuiPanels, ColourAndFontChoosersGiveBackWhatTheyShow) {
    mac_colorpanel_show(0x80336699, COLORPANEL_ALPHA);
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(mac_colorpanel_visible(), 1);
    EXPECT_EQ(mac_colorpanel_get(), 0x80336699u);
    mac_colorpanel_show(0x80336699, 0);
    EXPECT_EQ(mac_colorpanel_get(), 0x00336699u);
    mac_colorpanel_close();
    pf::App::shared().runUntil(0.1);
    EXPECT_EQ(mac_colorpanel_visible(), 0);

    mac_fontpanel_show("Times-Roman", 140);
    pf::App::shared().runUntil(0.2);
    EXPECT_EQ(mac_fontpanel_visible(), 1);
    HTEXT r = mac_fontpanel_get();
    char* face = rec_getdup(r, FONTREC_FACE);
    EXPECT_STREQ(face, "DejaVu Serif");
    free(face);
    EXPECT_EQ(rec_getfix10(r, FONTREC_SIZE), 140);
    text_free(r);
    mac_fontpanel_close();
    pf::App::shared().runUntil(0.1);
    EXPECT_EQ(mac_fontpanel_visible(), 0);
}

std::string g_dropped;
int64_t dropProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_DROPPATHS) {
        HTEXT t = reinterpret_cast<HTEXT>(wp);
        g_dropped.assign(text_cstr(t), size_t(text_len(t)));
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

TEST_F(GuiPanels, DropHandlerTurnsFileUrisIntoPaths) {
    mac_msg_init();
    WNDCLASSW wc{};
    wc.lpfnWndProc = dropProc;
    wc.lpszClassName = W(u"GuiDrop");
    if (!mac_find_class(wc.lpszClassName)) {
        ASSERT_TRUE(RegisterClass(&wc));
    }
    HWND f = CreateWindowEx(0, W(u"GuiDrop"), W(u"drop"), WND_STYLE_TOPLEVEL, 0, 0, 300, 200, nullptr, 0, nullptr,
                            nullptr);
    HWND v = CreateWindowEx(0, W(u"GuiDrop"), nullptr, 0, 0, 0, 300, 200, f, 1, nullptr, nullptr);
    ASSERT_TRUE(v && v->nsview);
    mac_set_window_option(v, 210508, 1);
    ASSERT_TRUE(v->nsview->registeredForFileDrops());
    // Percent-encoded UTF-8, as file managers send them; a URI that names no local file is left out.
    EXPECT_TRUE(pf::gtk::dropUriList(*v->nsview,
                                     "file:///tmp/a%20b.txt\r\nhttp://example.jp/x\r\n"
                                     "file:///tmp/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt\r\n"));
    // 日本語 in CP932 (iconv -t CP932): 93 FA 96 7B 8C EA.
    EXPECT_EQ(g_dropped, "/tmp/a b.txt\r\n/tmp/\x93\xFA\x96\x7B\x8C\xEA.txt\r\n");
    DestroyWindow(f);
    pf::App::shared().runUntil(0.1);
}

}  // namespace
