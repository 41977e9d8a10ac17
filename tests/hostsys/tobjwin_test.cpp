// Window-backed objects on host windows: the windows a dialog or frame layer would hand out
// are made here with CreateWindowEx, with a procedure that runs the window's hook chain as
// the window layer's procedures do.
#include "ui/tobjwin.h"

#include <gtest/gtest.h>

#include <map>

#include "base/chr.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/window.h"
#include "host/wndfixture.h"

namespace {

using wndtest::W;

// The hook chain of each layer window, as a frame keeps it in its record.
std::map<HWND, HOOKLIST*>& chains() {
    static std::map<HWND, HOOKLIST*> m;
    return m;
}

// The window's answer when one of its hooks handles the message, else 0.
int64_t hooks(HWND w, uint32_t msg, uint64_t wp, int64_t lp) {
    int64_t r = 0;
    return win_hooks_run(chains()[w], w, msg, wp, lp, &r) ? r : 0;
}

int64_t layer_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (int64_t r = hooks(w, msg, wp, lp)) return r;
    if (msg >= WM_HOOKSETFLAG && msg <= WM_HOOKPCODE) {
        HOOKLIST*& list = chains()[w];
        if (!list) list = win_hooks_new();
        return win_hooks_msg(list, msg, wp, lp);
    }
    if (msg == WM_DESTROY) {
        hooks_free_chain(chains()[w]);
        chains().erase(w);
    }
    return DefWindowProc(w, msg, wp, lp);
}

HWND layer_window(HWND parent, int id, uint32_t style) {
    return CreateWindowEx(0, W(u"Layer"), nullptr, style, 0, 0, 200, 100, parent, uint64_t(id), nullptr, nullptr);
}

// A frame with a tab pane (30001) holding tabs and other children; its pane (30000) is the
// one the object asks the window layer for.
HWND frame_with_tabs() {
    HWND f = layer_window(nullptr, 0, WND_STYLE_TOPLEVEL);
    HWND tabs = layer_window(f, TOBJW_TABPANE, 0);
    for (int id : {40000, 45000, 49999, 39999, 50000}) layer_window(tabs, id, 0);
    return f;
}
HWND bare_frame() { return layer_window(nullptr, 0, WND_STYLE_TOPLEVEL); }
HWND frame_for_kind(uint32_t) { return frame_with_tabs(); }
HWND bare_frame_for_kind(uint32_t) { return bare_frame(); }

constexpr uint32_t KIND = 912345;

class TobjWinTest : public wndtest::WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        chr_init();
        text_poolinit();
        WNDCLASSW wc{};
        wc.lpfnWndProc = layer_proc;
        wc.lpszClassName = W(u"Layer");
        RegisterClass(&wc);
    }
    void TearDown() override {
        dlg_setnew(nullptr);
        win_setframeforkind(nullptr);
        WndTest::TearDown();
    }
    static HWND window_of(HTEXT obj) { return reinterpret_cast<HWND>(tobj_getint(obj, TOBJW_WINDOW)); }
};

TEST_F(TobjWinTest, NoDialogLayerNoDialogObject) {
    // A dialog object gets a dialog frame of the window layer.
    HTEXT dialog = tobj_newdialog("x");
    ASSERT_NE(dialog, nullptr);
    text_free(dialog);
    EXPECT_EQ(tobj_addhook(nullptr, 1), 0);
    // Tool objects get a frame of their kind's class with its pane. They are made one at a time:
    // a tool opened while another tool's frame is up goes to a tool tab of that frame.
    for (bool opener : {false, true}) {
        HTEXT obj = opener ? tobj_newtoolopen(KIND) : tobj_newtool(KIND);
        ASSERT_NE(obj, nullptr);
        HWND w = window_of(obj);
        EXPECT_TRUE(win_is_frame_class(w));
        EXPECT_EQ(reinterpret_cast<HWND>(tobj_getint(obj, TOBJW_PANE)), GetDlgItem(w, 30000));
        text_free(obj);
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST_F(TobjWinTest, DialogObject) {
    dlg_setnew(frame_with_tabs);
    HTEXT obj = tobj_newdialog("題名");
    ASSERT_NE(obj, nullptr);
    HWND w = window_of(obj);
    ASSERT_NE(w, nullptr);
    HWND pane = GetDlgItem(w, 30000);
    EXPECT_EQ(reinterpret_cast<HWND>(tobj_getint(obj, TOBJW_PANE)), pane);
    EXPECT_EQ(tobj_getptr(obj, TOBJW_WINDOW), w);

    // Read-only properties.
    EXPECT_EQ(tobj_setint(obj, TOBJW_PANE, 5), 0);
    EXPECT_EQ(tobj_setptr(obj, TOBJW_WINDOW, nullptr), 0);
    EXPECT_EQ(window_of(obj), w);
    // Other ids are the default procedure's.
    EXPECT_EQ(tobj_setint(obj, 4711, 3), 1);
    EXPECT_EQ(tobj_getint(obj, 4711), 3);

    EXPECT_EQ(tobj_command(obj, TOBJW_PLACE), 1);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(tobj_command(obj, TOBJW_RUN), 0);  // shown, then cancelled: no answer is scripted
    EXPECT_EQ(tobj_command(obj, TOBJW_SHOW), 1);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(tobj_addhook(obj, 0xABCDEF), 1);  // message 4900 through the window's procedure

    // The user closes the dialog: the object keeps a null window, and releasing it later
    // does not touch the destroyed window.
    DestroyWindow(w);
    EXPECT_EQ(window_of(obj), nullptr);
    EXPECT_EQ(tobj_command(obj, TOBJW_RUN), 0);
    text_free(obj);
}

TEST_F(TobjWinTest, DestroyingTheDialogTextDestroysItsWindow) {
    dlg_setnew(bare_frame);
    HTEXT obj = tobj_newdialog("x");
    ASSERT_NE(obj, nullptr);
    HWND w = window_of(obj);
    EXPECT_NE(tobj_getint(obj, TOBJW_PANE), 0);  // the window layer made its pane
    text_free(obj);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(TobjWinTest, ToolObject) {
    win_setframeforkind(frame_for_kind);
    HTEXT obj = tobj_newtool(KIND);
    ASSERT_NE(obj, nullptr);
    HWND w = window_of(obj);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(tobj_getint(obj, TOBJW_PANE)), GetDlgItem(w, 30000));
    EXPECT_EQ(tobj_getint(obj, TOBJW_TABCOUNT), 3);  // control ids 40000 to 49999 only
    EXPECT_EQ(tobj_setint(obj, TOBJW_WINDOW, 0), 0);
    EXPECT_EQ(tobj_setptr(obj, TOBJW_PANE, nullptr), 0);
    EXPECT_EQ(window_of(obj), w);
    EXPECT_EQ(tobj_getint(obj, TOBJW_TABANSWER), 0);  // the tab pane answers nothing yet

    // The hooks: kind questions, and a close that keeps everything.
    EXPECT_EQ(hooks(w, WM_GETVAL, TOBJW_ISKIND, KIND), 2);
    EXPECT_EQ(hooks(w, WM_GETVAL, TOBJW_ISKIND, KIND + 1), 0);
    EXPECT_EQ(hooks(w, WM_GETVAL, TOBJW_KIND, 0), KIND);
    EXPECT_EQ(hooks(w, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(obj->inuse);
    EXPECT_EQ(window_of(obj), w);

    EXPECT_EQ(tobj_command(obj, TOBJW_FRONT), 1);
    EXPECT_EQ(tobj_command(obj, TOBJW_SHOW), 1);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(tobj_command(obj, TOBJW_NEWTAB), 0);  // tab panes cannot add tabs yet

    // The user closes the window: it takes the object with it.
    DestroyWindow(w);
    EXPECT_FALSE(obj->inuse);
    EXPECT_EQ(obj->refcount, 0);
}

TEST_F(TobjWinTest, DestroyingTheToolTextDestroysItsWindowOnce) {
    win_setframeforkind(bare_frame_for_kind);
    HTEXT obj = tobj_newtoolopen(KIND);
    ASSERT_NE(obj, nullptr);
    HWND w = window_of(obj);
    EXPECT_EQ(tobj_getint(obj, TOBJW_TABCOUNT), 0);  // no tab pane
    EXPECT_EQ(tobj_commandarg(obj, TOBJW_SHOWTAB, 0), 0);
    EXPECT_EQ(hooks(w, WM_GETVAL, TOBJW_KIND, 0), 0);  // opened without a kind
    text_free(obj);
    EXPECT_FALSE(IsWindow(w));
    // Its hook was gone before the window went: the reference was not released twice.
    EXPECT_EQ(obj->refcount, 0);
}

}  // namespace
