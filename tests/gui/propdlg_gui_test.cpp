// The property dialog on the X server: the password dialogs and a two-group dialog with extra
// buttons, each shown as a real window. Every row of the list must be in sight without
// scrolling, the button column beside the list, and a group heading no taller than an item.
// The pictures stay under /tmp/vv_propdlg_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "guitmp.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "text/recfield.h"
#include "gui.h"
#include "guilayer.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/tobjprot.h"
#include "ui/dlg.h"
#include "ui/prop.h"
#include "ui/propdlg.h"
#include "ui/uimetrics.h"
#include "ui/framerec.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/layout.h"
#include "view/viewwnd.h"

namespace {

const std::string kDir = gui::procTmp("vv_propdlg_gui");

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// The internal code of a UTF-8 literal.
std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

HWND child(HWND parent, int id) { return parent ? GetDlgItem(parent, id) : nullptr; }

// What the running dialog shows, read inside its loop.
struct Seen {
    bool ran = false;
    RECT list{}, buttons{}, client{}, dialog{};
    int64_t rows = 0, shown = 0;    // display rows of the list, rows that fit its window
    int32_t headh = 0, itemh = 0;   // the tallest heading row and item row
    int64_t toprow = 0;
};

// Once the innermost dialog is on the X server and painted: look at it, picture it, cancel it.
struct Look {
    Seen seen;
    std::string png;
    pf::TimerId timer = 0, guard = 0;
    bool fired = false;
    int ticks = 0;
    explicit Look(std::string path) : png(std::move(path)) {
        std::remove(png.c_str());
        timer = pf::App::shared().addRepeatingTimer(0.1, [this] {
            HWND d = dlg_modal_owner();
            if (!d || !d->nswindow || !pf::gtk::xWindowId(*d->nswindow) || ++ticks < 6) return;
            pf::App::shared().removeTimer(timer);
            timer = 0;
            inspect(d);
            run("import -window " + std::to_string(pf::gtk::xWindowId(*d->nswindow)) + " " + png);
            std::printf("screenshot: %s\n", png.c_str());
            dlg_end_modal(d, DLG_CANCEL);
        });
        // A dialog still running after 15 s is cancelled, so the test fails instead of hanging.
        guard = pf::App::shared().addRepeatingTimer(15, [this] {
            fired = true;
            if (HWND d = dlg_modal_owner()) dlg_end_modal(d, DLG_CANCEL);
        });
    }
    ~Look() {
        if (timer) pf::App::shared().removeTimer(timer);
        pf::App::shared().removeTimer(guard);
    }
    void inspect(HWND d) {
        HWND pane = child(d, ID_TEXTPANE);
        HWND l = child(pane, PROPDLG_ID_LIST), b = child(pane, DLG_ID_OKROW);
        if (!l || !l->view || !b) return;
        seen.ran = true;
        GetWindowRect(l, &seen.list);
        GetWindowRect(b, &seen.buttons);
        GetClientRect(l, &seen.client);
        GetWindowRect(d, &seen.dialog);
        HVIEW v = l->view;
        seen.toprow = v->toprow;
        int32_t total = 0;
        for (int64_t row = 1;; row++) {
            const DISPLINE* r = view_line(v, row, 0);
            if (!r || !r->len) break;
            seen.rows++;
            total += r->height;
            if (total <= seen.client.bottom - seen.client.top) seen.shown++;
            int32_t& tallest = r->level ? seen.headh : seen.itemh;
            tallest = std::max<int32_t>(tallest, r->height);
        }
    }
};

struct GuiPropDialog : GuiLayer {
    void SetUp() override {
        if (!run("command -v import >/dev/null 2>&1")) GTEST_SKIP() << "import missing";
        layer_up(kDir);
    }
    void TearDown() override { layer_down(); }

    static void expect_whole(const Seen& s) {
        ASSERT_TRUE(s.ran);
        EXPECT_GT(s.rows, 0);
        EXPECT_EQ(s.shown, s.rows) << "rows scrolled out of the list";
        EXPECT_EQ(s.toprow, 1);
        EXPECT_GE(s.buttons.left, s.list.right) << "the buttons stand right of the list";
        EXPECT_GT(s.itemh, 0);
        EXPECT_LE(s.headh, s.itemh) << "a heading is taller than an item";
    }
};

TEST_F(GuiPropDialog, PasswordDialogsShowEveryRow) {
    for (int mode : {TPW_OPEN, TPW_SET}) {
        SCOPED_TRACE(mode);
        HTEXT rec = rec_new();
        Look look(kDir + "/password_" + std::to_string(mode) + ".png");
        EXPECT_EQ(tobj_pwdialog(rec, mode), 0);
        text_free(rec);
        EXPECT_FALSE(look.fired);
        expect_whole(look.seen);
        EXPECT_TRUE(run("test -s " + look.png));
    }
}

// Two groups and four buttons, as the table's cell dialog has them.
TEST_F(GuiPropDialog, TwoGroupsAndExtraButtonsAllInSight) {
    HTEXT rec = rec_new(), opts = rec_new();
    rec_setint(rec, id_pack("VERT"), 1);
    rec_settext(opts, PDO_BUTTON1, sjis("INSV 縦セルの挿入(&X)").c_str());
    rec_settext(opts, 119765, sjis("INSH 横セルの挿入(&Y)").c_str());
    const std::string items = sjis(
        ".プロパティ\n"
        "VERT\t縦線(&V)\tchoice;str=なし,細線,太線\n"
        "H\t横線(&H)\tchoice;str=なし,細線,太線\n"
        ".プロパティの操作対象\n"
        "SINGLE\t対象セル(&G)\tchoice;str=連続セル,単独セル,段落\n");
    Look look(kDir + "/groups.png");
    EXPECT_EQ(prop_dialog(rec, sjis("表のセルのプロパティ").c_str(), items.c_str(), opts), 0);
    text_free(rec);
    text_free(opts);
    EXPECT_FALSE(look.fired);
    expect_whole(look.seen);
    EXPECT_EQ(look.seen.rows, 5);
}

// A list longer than the screen: the dialog stops at the work area and the list scrolls.
TEST_F(GuiPropDialog, AListTallerThanTheScreenScrolls) {
    std::string items = ".group\n";
    for (int i = 1; i <= 80; i++) items += "N" + std::to_string(i) + "\titem " + std::to_string(i) + "\tstr\n";
    HTEXT rec = rec_new();
    Look look(kDir + "/long.png");
    EXPECT_EQ(prop_dialog(rec, "long", items.c_str(), nullptr), 0);
    text_free(rec);
    EXPECT_FALSE(look.fired);
    ASSERT_TRUE(look.seen.ran);
    RECT area{};
    win_get_workarea(&area);
    EXPECT_LE(look.seen.dialog.bottom - look.seen.dialog.top, area.bottom - area.top);
    EXPECT_EQ(look.seen.rows, 81);
    EXPECT_GT(look.seen.shown, 20);
    EXPECT_LT(look.seen.shown, 81);
}

}  // namespace
