// The colour picker on the X server: PROP on a colour value of a document view with the
// colour-value option opens "色の選択" with the two sample lines, the red, green and blue fields
// and five buttons; 255 typed into the red field with xdotool and Return make the value
// "#FF6699". The dialog's picture stays in /tmp/vv_colour_gui for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "guitmp.h"
#include "edit/caret.h"
#include "edit/vcolor.h"
#include "gui.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "tests/cp932.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewwnd.h"

namespace {

const std::string kDir = gui::procTmp("vv_colour_gui");
constexpr uint32_t kProp = 770380;

std::string bytes_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

std::string read_all(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The views of the dialog that runs now.
std::vector<HVIEW> dialog_views() {
    std::vector<HVIEW> out;
    HWND d = dlg_modal_owner();
    for (HWND w = mac_window_list; w && d; w = w->next)
        if (w->view && mac_root_window(w) == d) out.push_back(w->view);
    return out;
}

HVIEW dialog_item(int id) {
    for (HVIEW v : dialog_views())
        if (v->hwnd && v->hwnd->id == id) return v;
    return nullptr;
}

// The entries of a button row's text: one a line, "--" lines part them.
int buttons_of(const std::string& s) {
    int n = 0;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) n += !l.empty() && l != "--";
    return n;
}

void shell(const std::string& c) { std::system(("(" + c + ") >/dev/null 2>&1 &").c_str()); }

bool inside(const RECT& in, const RECT& out) {
    return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

// What the test saw of the dialog while it ran.
struct Seen {
    bool open = false;
    std::string record, labels, buttons, red_typed, first_sample_row;
    int fields = 0;
    std::vector<std::string> hidden;  // the controls that do not stand, whole and shown, in the dialog
    std::vector<std::string> misplaced;  // controls over each other, fields not one row each
    POINT sample_inside{-1, -1};         // a point inside the sample, in the dialog's picture
};

// The layout of the dialog on the screen: every control shown inside the dialog, the button
// row's rows inside the row, the sample showing the sample lines from its first row.
void look(Seen& seen) {
    HWND d = dlg_modal_owner();
    RECT dr{};
    GetWindowRect(d, &dr);
    auto check = [&](HVIEW v, const char* what) {
        RECT r{};
        if (v && v->hwnd) GetWindowRect(v->hwnd, &r);
        // A control's window shows with room for a line of text.
        const bool shown = v && v->hwnd && r.right - r.left >= 8 && r.bottom - r.top >= 8;
        if (shown && inside(r, dr)) return;
        char at[112];
        std::snprintf(at, sizeof at, " (%d,%d)-(%d,%d)%s in (%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom,
                      shown ? "" : " too small", dr.left, dr.top, dr.right, dr.bottom);
        seen.hidden.push_back(what + std::string(at));
    };
    HVIEW labels = nullptr;
    for (HVIEW v : dialog_views())
        if (bytes_of(v->text).find(testcp932::from_utf8("赤(&R)")) != std::string::npos) labels = v;
    check(labels, "labels");
    // No control covers another; the labels stand left of the fields, level with them; the
    // fields stack one under the other.
    struct Part {
        const char* what;
        RECT r;
    };
    std::vector<Part> parts;
    auto rect_of = [](HVIEW v) {
        RECT r{};
        if (v && v->hwnd) GetWindowRect(v->hwnd, &r);
        return r;
    };
    parts.push_back({"labels", rect_of(labels)});
    parts.push_back({"sample", rect_of(dialog_item(COLOR_ID_SAMPLE))});
    parts.push_back({"red", rect_of(dialog_item(COLOR_ID_RED))});
    parts.push_back({"green", rect_of(dialog_item(COLOR_ID_GREEN))});
    parts.push_back({"blue", rect_of(dialog_item(COLOR_ID_BLUE))});
    parts.push_back({"buttons", rect_of(dialog_item(DLG_ID_OKROW))});
    for (size_t i = 0; i < parts.size(); i++)
        for (size_t j = i + 1; j < parts.size(); j++) {
            const RECT &a = parts[i].r, &b = parts[j].r;
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                seen.misplaced.push_back(std::string(parts[i].what) + " over " + parts[j].what);
        }
    const RECT &lr = parts[0].r, &red = parts[2].r, &green = parts[3].r, &blue = parts[4].r;
    if (lr.right > red.left || lr.top > red.top || lr.bottom < blue.bottom) seen.misplaced.push_back("labels not beside the fields");
    if (green.top < red.bottom || blue.top < green.bottom || green.left != red.left || blue.left != red.left)
        seen.misplaced.push_back("fields not one row each");
    const RECT& sr = parts[1].r;
    seen.sample_inside = {sr.right - 4 - dr.left, sr.bottom - 4 - dr.top};
    check(dialog_item(COLOR_ID_SAMPLE), "sample");
    check(dialog_item(COLOR_ID_RED), "red");
    check(dialog_item(COLOR_ID_GREEN), "green");
    check(dialog_item(COLOR_ID_BLUE), "blue");
    HVIEW row = dialog_item(DLG_ID_OKROW);
    check(row, "buttons");
    if (row) {
        RECT rr{};
        GetClientRect(row->hwnd, &rr);
        int h = 0;
        for (int64_t n = 1; const DISPLINE* l = view_line(row, n, 0); n++) h += l->height;
        if (h > rr.bottom - rr.top) seen.hidden.push_back("the button row's last rows");
    }
    if (HVIEW s = dialog_item(COLOR_ID_SAMPLE))
        if (const DISPLINE* l = view_line(s, 1, 0)) {
            const std::string all = bytes_of(s->text);
            const size_t at = size_t(text_physpos(s->text, int64_t(l->pos)));
            if (at < all.size()) seen.first_sample_row = all.substr(at, size_t(l->len));
        }
}

struct GuiColour : GuiLayer {
    HVIEW doc = nullptr;
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        SetWindowPos(main, nullptr, 50, 50, 600, 300, SWP_NOZORDER);
        HTEXT body = text_newstr("#336699\nsecond line\n");
        doc = view_create(body, main, 0x50000000, 30000, 0);
        text_free(body);
        ASSERT_NE(doc, nullptr);
        SetWindowPos(doc->hwnd, nullptr, 0, 0, 590, 280, SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        SetFocus(doc->hwnd);
        pf::App::shared().runUntil(0.4);
    }
    void TearDown() override { layer_down(); }

    // PROP at the start of "#336699" in the view with the colour-value option; once the dialog is
    // on the X server, what it holds, then xdotool types 255 into the red field, which has the
    // focus; once typed, the field's text is read and Return confirms. The picture goes to png,
    // xwininfo's answer to info.
    Seen pick(const std::string& png, const std::string& info) {
        const std::string typed = kDir + "/typed";
        for (const std::string& f : {png, info, typed}) std::remove(f.c_str());
        doc->colorvalues = 1;
        text_setcur(doc->text, 0);
        caret_sync(doc);
        Seen seen;
        bool scripted = false, confirmed = false;
        pf::TimerId timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
            HWND d = dlg_modal_owner();
            if (!d || !d->nswindow) return;
            const unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
            if (!xid) return;
            if (!scripted) {
                scripted = true;
                seen.open = true;
                if (HVIEW s = dialog_item(COLOR_ID_SAMPLE)) seen.record = bytes_of(s->text);
                if (HVIEW row = dialog_item(DLG_ID_OKROW)) seen.buttons = bytes_of(row->text);
                for (HVIEW v : dialog_views())
                    if (bytes_of(v->text).find(testcp932::from_utf8("赤(&R)")) != std::string::npos) seen.labels = bytes_of(v->text);
                for (int id = COLOR_ID_RED; id <= COLOR_ID_ALPHA; id++) seen.fields += dialog_item(id) != nullptr;
                const std::string id = std::to_string(xid);
                shell("xdotool windowfocus --sync " + id + "; sleep 0.4; xdotool key --delay 60 End BackSpace BackSpace BackSpace;"
                      " xdotool type --delay 60 255; sleep 0.5; xwininfo -id " + id + " > " + info + "; import -window " + id +
                      " " + png + "; touch " + typed);
                return;
            }
            if (!confirmed && exists(typed)) {
                confirmed = true;
                look(seen);
                if (HVIEW red = dialog_item(COLOR_ID_RED)) seen.red_typed = bytes_of(red->text);
                shell("xdotool windowfocus --sync " + std::to_string(xid) + "; xdotool key Return");
            }
        });
        // A dialog that does not react is cancelled, so that the test fails instead of hanging.
        pf::TimerId guard = pf::App::shared().addRepeatingTimer(20, [] {
            if (HWND d = dlg_modal_owner()) dlg_end_modal(d, DLG_CANCEL);
        });
        SendMessage(doc->hwnd, WM_DOCOMMAND, kProp, 0);
        pf::App::shared().removeTimer(timer);
        pf::App::shared().removeTimer(guard);
        pf::App::shared().runUntil(0.2);
        std::printf("screenshot: %s\n", png.c_str());
        return seen;
    }
};

TEST_F(GuiColour, PropOnAColourValueOpensThePickerAndOkWritesTheChoice) {
    const std::string info = kDir + "/picker.txt";
    Seen seen = pick(kDir + "/picker.png", info);
    ASSERT_TRUE(seen.open) << "no dialog";
    const std::string wi = read_all(info);
    EXPECT_NE(wi.find("\"色の選択\""), std::string::npos) << wi;
    EXPECT_NE(wi.find("IsViewable"), std::string::npos) << wi;
    EXPECT_EQ(seen.record, testcp932::from_utf8("A あ 漢\nA あ 漢\n")) << testcp932::to_utf8(seen.record);
    EXPECT_EQ(seen.labels, testcp932::from_utf8("1\t赤(&R):\n2\t緑(&G):\n3\t青(&B):\n"));
    EXPECT_EQ(seen.fields, 3) << "red, green and blue; no transparency field";
    EXPECT_EQ(buttons_of(seen.buttons), 5) << testcp932::to_utf8(seen.buttons);
    EXPECT_EQ(seen.red_typed, "255");
    EXPECT_EQ(bytes_of(doc->text), "#FF6699\nsecond line\n");
    EXPECT_EQ(dlg_modal_owner(), nullptr);
}

// What the user sees: the controls inside the dialog and the sample lines in the sample.
TEST_F(GuiColour, ThePickerShowsItsControlsAndTheSampleLines) {
    Seen seen = pick(kDir + "/picker-layout.png", kDir + "/picker-layout.txt");
    ASSERT_TRUE(seen.open) << "no dialog";
    std::string hidden;
    for (const std::string& h : seen.hidden) hidden += " " + h;
    EXPECT_TRUE(seen.hidden.empty()) << "not shown whole:" << hidden;
    for (const std::string& m : seen.misplaced) ADD_FAILURE() << m;
    // The sample shows the colour the fields make, 255 typed into red: on the screen, ImageMagick
    // reads it out of the picture.
    ASSERT_GE(seen.sample_inside.x, 0);
    char cmd[256];
    std::snprintf(cmd, sizeof cmd, "convert %s/picker-layout.png -crop 1x1+%d+%d txt:- 2>/dev/null", kDir.c_str(),
                  seen.sample_inside.x, seen.sample_inside.y);
    std::string pixel;
    if (FILE* f = popen(cmd, "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) pixel += buf;
        pclose(f);
    }
    EXPECT_NE(pixel.find("#FF6699"), std::string::npos) << pixel;
    EXPECT_EQ(seen.first_sample_row, testcp932::from_utf8("A あ 漢\n")) << testcp932::to_utf8(seen.first_sample_row);
    EXPECT_EQ(bytes_of(doc->text), "#FF6699\nsecond line\n");
}

}  // namespace
