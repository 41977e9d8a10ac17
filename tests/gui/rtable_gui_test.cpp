// Ruled tables on the X server: the insert-table dialog as a real window, its style chosen with
// the Up key and confirmed with Return, the cells filled with xdotool's letters and Tab keys
// through the view's key map, heavy verticals set column by column through the cell-property
// dialog driven by keys, and four undos back to the light frame. The pictures (both dialogs,
// the heavy table) stay under /tmp/vv_rtable_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame/keytab.h"
#include "guitmp.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "edit/caret.h"
#include "edit/viewop.h"
#include "gui.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markup/rtcell.h"
#include "markup/rtdialog.h"
#include "markup/rtweight.h"
#include "platform/gtk/gtk.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/layout.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

const std::string kDir = gui::procTmp("vv_rtable_gui");

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }
std::string bytes(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }
// The internal code, with the extended form of the frame characters CP932 lacks.
std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

// The view of a control of the dialog that runs now.
HVIEW dialog_item(int id) {
    HWND d = dlg_modal_owner();
    for (HWND w = mac_window_list; w && d; w = w->next)
        if (w->id == id && mac_root_window(w) == d && w->view) return w->view;
    return nullptr;
}

// Once the innermost dialog is on the X server: prepare runs inside its loop, then the shell
// commands (ID its window id) in the background.
struct Script {
    std::function<void()> prepare;
    std::string commands;
    pf::TimerId timer = 0;
    bool started = false;
    void arm(std::function<void()> before, const std::string& cmds) {
        prepare = std::move(before);
        commands = cmds;
        timer = pf::App::shared().addRepeatingTimer(0.1, [this] {
            HWND d = dlg_modal_owner();
            if (started || !d || !d->nswindow) return;
            unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
            if (!xid) return;
            started = true;
            if (prepare) prepare();
            std::string c = commands, id = std::to_string(xid);
            for (size_t at; (at = c.find("ID")) != std::string::npos;) c.replace(at, 2, id);
            std::system(("(" + c + ") >/dev/null 2>&1 &").c_str());
            pf::App::shared().removeTimer(timer);
        });
    }
};

// A loop still running after 15 s is stopped, so a lost key fails the test instead of hanging it.
struct Guard {
    bool fired = false;
    pf::TimerId timer = 0;
    Guard() {
        timer = pf::App::shared().addRepeatingTimer(15, [this] {
            fired = true;
            pf::App::shared().stopModal(int(DLG_CANCEL));
        });
    }
    ~Guard() { pf::App::shared().removeTimer(timer); }
};

// The dark pixels of a screenshot (the rules and the letters are black on white).
struct Ink {
    int w = 0, h = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && dark[size_t(y) * w + x]; }
};
Ink ink_of(const std::string& png) {
    Ink k;
    const std::string pgm = png + ".pgm";
    if (!run("convert " + png + " -strip -colorspace Gray -depth 8 pgm:" + pgm)) return k;
    FILE* f = std::fopen(pgm.c_str(), "rb");
    int max = 0;
    if (!f || std::fscanf(f, "P5 %d %d %d", &k.w, &k.h, &max) != 3 || std::fgetc(f) == EOF) {
        if (f) std::fclose(f);
        return Ink{};
    }
    std::vector<unsigned char> g(size_t(k.w) * k.h);
    if (std::fread(g.data(), 1, g.size(), f) != g.size()) g.clear();
    std::fclose(f);
    std::remove(pgm.c_str());
    for (unsigned char c : g) k.dark.push_back(c < 96);
    if (k.dark.size() != g.size() || g.empty()) return Ink{};
    return k;
}

struct GuiRtable : GuiLayer {
    HWND top = nullptr;
    HVIEW v = nullptr;
    std::string xid;

    void SetUp() override {
        if (!run("command -v xdotool >/dev/null 2>&1")) GTEST_SKIP() << "xdotool missing";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        chr_init();
        rtable_dialog_reset();
    }
    void TearDown() override {
        if (v) {
            layout_drop_lines(v, 1);
            DestroyWindow(v->hwnd);
            v = nullptr;
        }
        if (top) DestroyWindow(top);
        layer_down();
    }
    // A window holding a focused view in ruled-table mode with frames on, over an empty CR LF
    // text; Tab runs the table's next-cell command.
    bool open() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"GuiRtableFrame");
        if (!mac_find_class(wc.lpszClassName)) RegisterClass(&wc);
        top = CreateWindowEx(0, W(u"GuiRtableFrame"), W(u"vorevovo tables"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!top) return false;
        SetWindowPos(top, HWND_TOP, 100, 100, 420, 220, 0);
        HTEXT t = text_newbigdoc();
        undo_new(t);
        v = view_create(t, top, 0, 0, 0);
        text_free(t);
        if (!v) return false;
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        if (VIEWFONT* f = font_select(v, nullptr, 160, 0, 0)) font_apply_to_view(v, f, nullptr);
        v->ruledtable = v->boxframe = v->frameline = 1;
        v->rulecolor = 0x000000;
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 420, 220, SWP_NOZORDER);
        view_keymap_build(v);
        text_gotoend(v->keys->table);
        text_addtext(v->keys->table, "{Tab}\tTAB\n");
        text_rewind(v->keys->table);
        view_layout_reset(v);
        ShowWindow(top, SW_SHOWNORMAL);
        SetFocus(v->hwnd);
        if (!gui::loopUntil([&] { return pf::gtk::xWindowId(*top->nswindow) != 0; }, 10)) return false;
        xid = std::to_string(pf::gtk::xWindowId(*top->nswindow));
        pf::App::shared().runUntil(0.3);
        return true;
    }
    // One key at a time, the loop running in between, so that each arrives in order.
    void keys(std::initializer_list<const char*> names) {
        ASSERT_TRUE(run("xdotool windowfocus --sync " + xid));
        for (const char* k : names) {
            ASSERT_TRUE(run(std::string("xdotool key ") + k));
            pf::App::shared().runUntil(0.25);
        }
    }
    bool shot(const std::string& id, const std::string& png) {
        v->toprow = 1;  // the whole table from its first line
        InvalidateRect(v->hwnd, nullptr);
        pf::App::shared().runUntil(0.4);
        bool ok = run("xwd -silent -id " + id + " | convert xwd:- png:" + png);
        std::printf("screenshot: %s\n", png.c_str());
        return ok;
    }
};

TEST_F(GuiRtable, InsertFillAndMakeTheVerticalsHeavy) {
    ASSERT_TRUE(open());
    const std::string dialog_png = kDir + "/insert_dialog.png", table_png = kDir + "/heavy_table.png";
    const std::string cell_png = kDir + "/cell_dialog.png";
    std::remove(cell_png.c_str());
    std::remove(dialog_png.c_str());
    std::remove(table_png.c_str());

    // Style 1 by two Up keys from the list's style 3; three columns and two rows put into the
    // count lists; Return on the X server.
    Guard guard;
    Script s;
    s.arm(
        [] {
            HVIEW pics = dialog_item(RTD_ID_STYLES), c = dialog_item(RTD_ID_COLUMNS), r = dialog_item(RTD_ID_ROWS);
            (void)pics;
            if (c) list_find_number(c->text, 3), caret_sync(c);
            if (r) list_find_number(r->text, 2), caret_sync(r);
        },
        "xdotool windowfocus --sync ID; sleep 0.5; xdotool key Up; sleep 0.3; xdotool key Up; sleep 0.3; import -window ID " + dialog_png + "; xdotool key Return");
    EXPECT_EQ(rtable_command(v, RTC_INSERT), 1);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    ASSERT_FALSE(guard.fired);
    const std::string empty = bytes(v->text);
    EXPECT_EQ(empty, sjis("\r\n┌\t┬\t┬\t┐\r\n├\t┼\t┼\t┤\r\n└\t┴\t┴\t┘\r\n\r\n\r\n"));
    EXPECT_EQ(text_getcur(v->text), 4);  // cell 1, past its frame
    EXPECT_EQ(caret_offset(v), 4);

    // The closing frame is a cell of its own: two Tabs lead to the next line.
    keys({"a", "Tab", "b", "Tab", "c", "Tab", "Tab", "d", "Tab", "e", "Tab", "f"});
    ASSERT_TRUE(gui::loopUntil([&] { return text_len(v->text) >= int64_t(empty.size()) + 6; }, 5)) << bytes(v->text);
    const std::string filled = sjis("\r\n┌a\t┬b\t┬c\t┐\r\n├d\t┼e\t┼f\t┤\r\n└\t┴\t┴\t┘\r\n\r\n\r\n");
    EXPECT_EQ(bytes(v->text), filled);

    // Each column, from its cell of the second table line: on 縦線, Space pops its choices up
    // on the current 細線, Down to 太線 and Return pick it, Return confirms. The first dialog is
    // pictured before the keys.
    std::vector<std::u16string> titles;
    for (int col = 1; col <= 4; col++) {
        SCOPED_TRACE(col);
        text_gotoline(v->text, 3);
        text_setcur(v->text, rtable_cell_pos(v->text, text_getcur(v->text), col));
        rtable_skip_frame(v->text);
        caret_sync(v);
        Script cell;
        cell.arm(
            [&titles] {
                HWND d = dlg_modal_owner();
                uint16_t buf[64] = {};
                GetWindowText(d, buf, 64);
                titles.emplace_back(reinterpret_cast<const char16_t*>(buf));
                HWND pane = GetDlgItem(d, ID_TEXTPANE);
                HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
                if (HVIEW lv = l ? l->view : nullptr) {
                    text_setcur(lv->text, prop_find_item(lv, id_pack("VERT")));
                    caret_sync(lv);
                    InvalidateRect(l, nullptr);
                }
            },
            "xdotool windowfocus --sync ID; sleep 0.5; " + std::string(col == 1 ? "import -window ID " + cell_png + "; " : "") +
                "xdotool key space; sleep 0.5; xdotool key Down; sleep 0.3; xdotool key Return; sleep 0.5; xdotool key Return");
        EXPECT_EQ(rtable_command(v, RTC_PROP), 1);
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        ASSERT_FALSE(guard.fired);
    }
    const std::string heavy = sjis("\r\n┎a\t┰b\t┰c\t┒\r\n┠d\t╂e\t╂f\t┨\r\n┖\t┸\t┸\t┚\r\n\r\n\r\n");
    EXPECT_EQ(bytes(v->text), heavy);
    ASSERT_EQ(titles.size(), 4u);
    for (const std::u16string& title : titles) EXPECT_TRUE(title == u"表のセルのプロパティ");
    ASSERT_TRUE(shot(xid, table_png));
    // The frame's lines on the screen: rows with a long dark run are the three rules, each one
    // pixel high; between the top and the bottom rule, columns dark all the way down are the
    // four verticals, one pixel wide like every rule on a screen; every rule runs out to the
    // outer verticals.
    const Ink ink = ink_of(table_png);
    ASSERT_GT(ink.w, 0);
    std::vector<int> rules;  // rows
    int left = -1, right = -1;
    for (int y = 0; y < ink.h; y++) {
        int best = 0, from = 0, run = 0, x0 = 0;
        for (int x = 0; x < ink.w; x++) {
            run = ink.at(x, y) ? run + 1 : 0;
            if (run == 1) x0 = x;
            if (run > best) best = run, from = x0;
        }
        if (best < 100) continue;
        rules.push_back(y);
        if (left < 0) left = from, right = from + best - 1;
        EXPECT_EQ(from, left) << "rule at y " << y;
        EXPECT_EQ(from + best - 1, right) << "rule at y " << y;
    }
    ASSERT_EQ(rules.size(), 3u) << "three light rules";
    EXPECT_GT(rules[1], rules[0] + 1);
    EXPECT_GT(rules[2], rules[1] + 1);
    std::vector<int> verticals;  // columns
    for (int x = 0; x < ink.w; x++) {
        bool full = true;
        for (int y = rules[0]; y <= rules[2] && full; y++) full = ink.at(x, y);
        if (full) verticals.push_back(x);
    }
    ASSERT_EQ(verticals.size(), 4u) << "four verticals";
    EXPECT_EQ(verticals.front(), left);
    EXPECT_EQ(verticals.back(), right);
    EXPECT_EQ(std::system(("test -s " + dialog_png).c_str()), 0);
    std::printf("screenshot: %s\n", dialog_png.c_str());
    EXPECT_EQ(std::system(("test -s " + cell_png).c_str()), 0);
    std::printf("screenshot: %s\n", cell_png.c_str());

    // Four undos: the light frame with the letters.
    for (int i = 0; i < 4; i++) rtable_command(v, RTC_UNDO);
    EXPECT_EQ(bytes(v->text), filled);
}

}  // namespace
