// The mouse in a real text view on the X server: xdotool's pointer goes through the GTK backend,
// the host's mouse messages and the view's mouse handling, and the keys through the editor's own
// key file. Alt with a drag selects a box that Control+C copies (xclip reads its pieces and the
// mode entry) and Control+V pastes on new lines after Control+End, undone in one step; a plain
// drag selects a stream, a double click a word, and the wheel scrolls.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/viewop.h"
#include "frame/keytab.h"
#include "gui.h"
#include "guichild.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/mouse.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "ui/hooks.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

std::string bytes(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

std::string xclipOut(const std::string& target = "") {
    std::vector<std::string> a{"xclip", "-selection", "clipboard", "-o"};
    if (!target.empty()) a.insert(a.end(), {"-t", target});
    return guichild::run(a).out;
}
const char kModeType[] = "application/x-vorevovo-stringcliptype";

// The editor's own key file, as the application loads it.
std::string editorKeys() {
    std::ifstream in(std::filesystem::path(VV_TEST_DATA).parent_path().parent_path() / "resources" / "win.key",
                     std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out;
    for (char ch : s)
        if (ch != '\r') out += ch;
    return out;
}

struct GuiMouse : ::testing::Test {
    AppDelegate delegate;
    HWND frame = nullptr;
    HVIEW v = nullptr;
    std::string xid;

    void SetUp() override {
        if (!gui::startGtk()) GTEST_SKIP() << "needs an X display: run under xvfb-run";
        for (const char* tool : {"xdotool", "xclip", "xwd", "convert"})
            if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
        chr_init();
        mac_msg_init();
        mac_key_reset();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        run("xdotool keyup alt mouseup 1 >/dev/null 2>&1");
        if (v) {
            layout_drop_lines(v, 1);
            DestroyWindow(v->hwnd);
            v = nullptr;
        }
        if (frame) DestroyWindow(frame);
        pf::App::shared().runUntil(0.1);
        pf::App::shared().setDelegate(nullptr);
    }
    // Each xdotool step lets the loop run, so that the events arrive in order.
    void xdo(const std::string& args, double after = 0.3) {
        ASSERT_TRUE(run("xdotool " + args));
        pf::App::shared().runUntil(after);
    }
    // A top-level window holding a focused document view of the bytes, with the editor's keys
    // and an undo log.
    bool open(const std::string& text) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"GuiMouseFrame");
        if (!mac_find_class(wc.lpszClassName)) RegisterClass(&wc);
        frame = CreateWindowEx(0, W(u"GuiMouseFrame"), W(u"vorevovo mouse"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) return false;
        SetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, 0);
        HTEXT t = text_newbigdoc();
        text_insert(t, text.data(), TI_BYTES | uint32_t(text.size()));
        text_rewind(t);
        t->modified = 0;
        if (!undo_new(t)) return false;
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);
        if (!v) return false;
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        if (VIEWFONT* f = font_select(v, nullptr, 140, 0, 0)) font_apply_to_view(v, f, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        view_keymap_build(v);
        text_empty(v->keys->table, 0);
        text_addtext(v->keys->table, editorKeys().c_str());
        text_rewind(v->keys->table);
        view_layout_reset(v);
        ShowWindow(frame, SW_SHOWNORMAL);
        SetFocus(v->hwnd);
        if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*frame->nswindow) != 0; }, 10)) return false;
        xid = std::to_string(pf::gtk::xWindowId(*frame->nswindow));
        pf::App::shared().runUntil(0.3);
        if (!run("xdotool windowfocus --sync " + xid)) return false;
        pf::App::shared().runUntil(0.2);
        // Without a window manager the focus follows the pointer: it rests over the view.
        xdo("mousemove --window " + xid + " 300 250");
        return true;
    }
    // The pointer's place before character col (from 0) of display line n, from the view's own
    // measures: the line's y (the middle of its row) and the renderer's x of the offset.
    std::string place(int64_t n, int col) {
        const DISPLINE* r = view_line(v, n, 0);
        EXPECT_TRUE(r) << "no display line " << n;
        if (!r) return "0 0";
        draw_get_dc(v);
        int64_t q = text_physpos(v->text, int64_t(r->pos));
        int32_t x = v->rd.leftmargin +
                    int32_t(draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, n, r, intptr_t(col)));
        draw_release_dc(v);
        int32_t y = view_line_y(v, n - v->toprow) + v->linepitch / 2;
        return "--window " + xid + " " + std::to_string(x) + " " + std::to_string(y);
    }
    // Control with a key, the loop running between the steps: the view takes the key from its
    // queue after the GTK events that came with it, and the modifier must still be down then.
    void control(const std::string& key) {
        xdo("keydown ctrl", 0.1);
        xdo("key " + key, 0.3);
        xdo("keyup ctrl", 0.2);
    }
    void shot(const char* name) {
        InvalidateRect(v->hwnd, nullptr);
        pf::App::shared().runUntil(0.3);
        std::string png = std::string(VV_BINARY_DIR) + "/" + name;
        ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + png));
        std::printf("screenshot: %s\n", png.c_str());
    }
    std::string copied() {
        control("c");
        return xclipOut();
    }
};


// From GDK's X11 header, which cannot stand beside the platform's own names.
extern "C" GdkWindow* gdk_x11_window_lookup_for_display(GdkDisplay* display, unsigned long window);

// The view events a hook on the view records (WM_VIEWOP id and value).
int64_t recordViewOp(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    if (msg == WM_VIEWOP) static_cast<std::vector<std::pair<uint64_t, int64_t>>*>(data)->push_back({wp, lp});
    return 0;
}

// A touchpad pinch as GDK hands it over: each change of the size by a whole percent is one pinch
// step of the view, spreading or closing; smaller changes add up, and the gesture's end is none.
TEST_F(GuiMouse, TouchpadPinchStepsTheView) {
    ASSERT_TRUE(open("abc\r\n"));
    std::vector<std::pair<uint64_t, int64_t>> ops;
    view_set_hook(v, recordViewOp, &ops);
    const unsigned long x = pf::gtk::xWindowId(*v->hwnd->nsview);
    ASSERT_NE(x, 0u);
    GdkWindow* gw = gdk_x11_window_lookup_for_display(gdk_display_get_default(), x);
    ASSERT_TRUE(gw);
    gpointer widget = nullptr;
    gdk_window_get_user_data(gw, &widget);
    ASSERT_TRUE(widget);
    const std::pair<GdkTouchpadGesturePhase, double> steps[] = {
        {GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1},    {GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.004},
        {GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.02}, {GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.025},
        {GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 0.9},  {GDK_TOUCHPAD_GESTURE_PHASE_END, 0.9},
    };
    for (const auto& [phase, scale] : steps) {
        GdkEvent* e = gdk_event_new(GDK_TOUCHPAD_PINCH);
        e->touchpad_pinch.window = GDK_WINDOW(g_object_ref(gw));
        e->touchpad_pinch.phase = int8_t(phase);
        e->touchpad_pinch.scale = scale;
        e->touchpad_pinch.n_fingers = 2;
        gtk_widget_event(GTK_WIDGET(widget), e);
        gdk_event_free(e);
    }
    pf::App::shared().runUntil(0.2);
    std::vector<int64_t> pinches;
    for (const auto& [id, value] : ops)
        if (id == VIEWEVENT_PINCH) pinches.push_back(value);
    EXPECT_EQ(pinches, (std::vector<int64_t>{PINCH_SPREAD, PINCH_CLOSE}));
    win_hook_remove(v->hwnd, recordViewOp, &ops);
}

}  // namespace

TEST_F(GuiMouse, AltDragCopiesABoxThatPastesOnFourNewLinesAndUndoes) {
    const std::string original = "abcdefghij\r\nklmnopqrst\r\nuvwxyzABCD\r\nEFGHIJKLMN\r\nOPQRSTUVWX\r\n";
    ASSERT_TRUE(open(original));
    // Alt held; the press between columns 2 and 3 of line 1, the move to between 5 and 6 of
    // line 4, then both released.
    xdo("keydown alt");
    xdo("mousemove " + place(1, 2) + " mousedown 1", 0.2);
    xdo("mousemove " + place(2, 3), 0.2);
    xdo("mousemove " + place(4, 5));
    EXPECT_EQ(v->selmode, SELMODE_BOX);
    shot("mouse_gui_box_drag.png");
    xdo("mouseup 1");
    xdo("keyup alt");
    ASSERT_EQ(v->selmode, SELMODE_BOX);
    EXPECT_EQ(copied(), "cde\nmno\nwxy\nGHI\n");
    // The mode entry names the box mode; its second line is the copy's flag, which a box copy
    // does not set.
    EXPECT_EQ(xclipOut(kModeType), "box\r\n0");
    control("End");
    control("v");
    EXPECT_EQ(bytes(v->text), original + "cde\r\nmno\r\nwxy\r\nGHI\r\n");
    shot("mouse_gui_box_pasted.png");
    control("z");
    EXPECT_EQ(bytes(v->text), original);
}

TEST_F(GuiMouse, DragSelectsAStreamDoubleClickAWordAndTheWheelScrolls) {
    std::string text;
    for (int i = 1; i <= 60; i++) {
        char line[40];
        std::snprintf(line, sizeof line, "w%02d alpha beta\r\n", i);
        text += line;
    }
    ASSERT_TRUE(open(text));
    // A plain drag over two lines: the characters between, across the line break.
    xdo("mousemove " + place(1, 1) + " mousedown 1", 0.2);
    xdo("mousemove " + place(2, 2), 0.2);
    xdo("mousemove " + place(2, 4));
    xdo("mouseup 1");
    EXPECT_EQ(v->selmode, SELMODE_CHAR);
    EXPECT_EQ(copied(), "01 alpha beta\nw02 ");
    shot("mouse_gui_stream.png");
    // A double click on "beta" of line 3.
    xdo("mousemove " + place(3, 11) + " click --repeat 2 --delay 80 1");
    EXPECT_EQ(v->selmode, SELMODE_WORD);
    EXPECT_EQ(copied(), "beta");
    // Two steps of the wheel down, one up.
    ASSERT_EQ(v->toprow, 1);
    xdo("mousemove --window " + xid + " 200 150 click --repeat 2 --delay 100 5");
    EXPECT_EQ(v->toprow, 7);
    xdo("click 4");
    EXPECT_EQ(v->toprow, 4);
}
