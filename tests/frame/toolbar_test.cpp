// The frame toolbar: the button set by frame kind and view mode, the user's and the standard
// set, the row replaced only when its commands change, the toolbar settings file, the control
// views of toolbar lines, and the key labels of the menu bar.
#include "frame/toolbar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

#include "base/id.h"
#include "ui/tip.h"
#include "text/textstr.h"
#include "platform/headless.h"
#include "host/wnd.h"
#include "host/geom.h"
#include "frame/help.h"
#include "text/strfield.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/framemenu.h"
#include "host/timer.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "tests/frame/tabviewfixture.h"
#include "text/load.h"
#include "text/save.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "view/viewwnd.h"

namespace {

using tabviewtest::FrameTest;

std::string bytes(HTEXT t) {
    const char* s = t ? text_cstr(t) : nullptr;
    return s ? std::string(s, size_t(text_len(t))) : std::string();
}

// The first word of each line of the frame's row; "none" without a row.
std::string words(EDITFRAME* f) {
    HTEXT row = dlg_get_text(f->window, TOOLBAR_ROW);
    if (!row) return "none";
    std::string out;
    for (const std::string& l : dlg_text_lines(row)) {
        if (!out.empty()) out += ' ';
        std::string w = l.substr(0, l.find('\t'));
        // The view writes the buttons' states after their names ("UNDO(2)": greyed).
        const size_t open = w.find('(');
        if (open != std::string::npos && w.size() > open + 2 && w.back() == ')' &&
            w.find_first_not_of("0123456789", open + 1) == w.size() - 1)
            w.erase(open);
        out += w;
    }
    return out;
}

constexpr char kStandard[] = "NEW OPEN SAVE -- UNDO REDO -- SEARCH RPLACE -- PRINT";

class ToolbarTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        cfg_sys_reset();
    }
    void TearDown() override {
        sys(TOOLBAR_KEY, 0);
        if (HTEXT rec = cfg_sys_record()) {
            rec_settext(rec, TOOLBAR_PROGRAMS, "");
            text_free(rec);
        }
        FrameTest::TearDown();
    }
    static void sys(uint32_t key, int32_t v) {
        HTEXT rec = cfg_sys_record();
        ASSERT_NE(rec, nullptr);
        rec_setint(rec, key, v);
        text_free(rec);
    }
    static void write(const char* name, const std::string& body) {
        char* native = text_nativepath(name);
        ASSERT_NE(native, nullptr);
        std::filesystem::path p(native);
        mem_free(native);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << body;
    }
    static void set_flags(int32_t v) {
        HTEXT t = toolbar_cfg_load();
        ASSERT_NE(t, nullptr);
        rec_setint(t, TOOLBAR_KEY, v);
        EXPECT_TRUE(text_save(t));
        text_free(t);
    }
};

TEST_F(ToolbarTest, SameComparesFirstWordsOnly) {
    struct Case {
        const char* a;
        const char* b;
        int same;
    } cases[] = {
        {"OPEN\tOpen\tTip\nSAVE\tSave\n", "open\tx\nSAVE\r\n", 1},  // captions, tips, case, line ends
        {"OPEN\ta\n--\nSAVE\tb\n", "OPEN\tc\n--\nSAVE\td", 1},
        {"OPEN\ta\nSAVE\tb\n", "OPEN\ta\n", 0},
        {"OPEN\ta\nSAVE\tb\n", "OPEN\ta\nUNDO\tb\n", 0},
        {"OPEN\ta\n--\n", "OPEN\ta\nSAVE\n", 0},
        {"SAVEAS\ta\n", "SAVE\ta\n", 0},
        {"", "", 1},
    };
    for (const auto& c : cases) {
        HTEXT a = text_newstr(c.a), b = text_newstr(c.b);
        EXPECT_EQ(toolbar_same(a, b), c.same) << c.a << "|" << c.b;
        text_free(a);
        text_free(b);
    }
}

// A new document frame shows the standard set; asking again with nothing changed keeps the row.
TEST_F(ToolbarTest, StandardSetOnceThenUnchanged) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    EXPECT_EQ(words(f), kStandard);
    HWND row = GetDlgItem(f->window, ID_TOOLBAR);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 0);
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 0);
    EXPECT_EQ(GetDlgItem(f->window, ID_TOOLBAR), row);
}

// The frame's own choice and the default: hidden alone hides, shown alone overrides the hidden
// default; a borderless frame has none.
TEST_F(ToolbarTest, OwnChoiceAndDefault) {
    struct Case {
        const char* name;
        uint32_t own;
        int32_t sys;
        bool shown;
    } cases[] = {
        {"default", 0, 0, true},
        {"hidden", EF_TOOLBAR_HIDDEN, 0, false},
        {"both bits", EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN, 0, true},
        {"hidden by default", 0, TBSYS_HIDDEN, false},
        {"shown over the default", EF_TOOLBAR_SHOWN, TBSYS_HIDDEN, true},
        {"both bits over the default", EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN, TBSYS_HIDDEN, false},
        {"borderless", EF_BORDERLESS, 0, false},
    };
    EDITFRAME* f = open(file("a.txt", "text\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f->flags = (f->flags & ~uint32_t(EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN | EF_BORDERLESS)) | c.own;
        sys(TOOLBAR_KEY, c.sys);
        const bool had = GetDlgItem(f->window, ID_TOOLBAR) != nullptr;
        EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), had != c.shown ? 1 : 0);
        EXPECT_EQ(words(f), c.shown ? kStandard : "none");
    }
}

// The user's file replaces the standard set only when its commands differ; a missing file gives
// a row without buttons. The program words follow as a program list.
TEST_F(ToolbarTest, UserFileAndProgramWords) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    const std::string before = bytes(dlg_get_text(f->window, TOOLBAR_ROW));
    write("qkcfg://mybtn.btn", "NEW\tn\nOPEN\to\nSAVE\ts\n--\nUNDO\tu\nREDO\tr\n--\nSEARCH\tf\nRPLACE\tp\n--\nPRINT\tq\n");
    sys(TOOLBAR_KEY, TBSYS_USERFILE);
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 0);
    EXPECT_EQ(bytes(dlg_get_text(f->window, TOOLBAR_ROW)), before);

    write("qkcfg://mybtn.btn", "CUT\tc\nCOPY\tk\n");
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 1);
    EXPECT_EQ(words(f), "CUT COPY");

    char* native = text_nativepath("qkcfg://mybtn.btn");
    std::filesystem::remove(native);
    mem_free(native);
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 1);
    EXPECT_EQ(words(f), "");
    ASSERT_NE(GetDlgItem(f->window, ID_TOOLBAR), nullptr);

    sys(TOOLBAR_KEY, 0);
    HTEXT rec = cfg_sys_record();
    rec_settext(rec, TOOLBAR_PROGRAMS, "calc  tidy");
    text_free(rec);
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f).substr(0, std::string(kStandard).size()), kStandard) << words(f);
}

// An HTML text with the standard set gets the browser button first; a plain text loses it.
TEST_F(ToolbarTest, HtmlTextGetsBrowserButton) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HVIEW v = main_of(f);
    v->text->dockind = 1;
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 1);
    EXPECT_EQ(words(f), std::string("SAOPEN ") + kStandard);
    const std::vector<std::string> lines = dlg_text_lines(dlg_get_text(f->window, TOOLBAR_ROW));
    EXPECT_EQ(lines[0], "SAOPEN\t&(icon 28)\t" + cfg_u8("ブラウザで開く"));
    v->text->dockind = 0;
    EXPECT_EQ(frame_toolbar_update(f, nullptr, 0), 1);
    EXPECT_EQ(words(f), kStandard);
}

// Preview and board views take their sections when the toolbar settings allow them (3 when none
// are stored), else none; flag 1 ignores the preview. Help and viewer frames have their own.
TEST_F(ToolbarTest, SetsByModeAndKind) {
    EXPECT_EQ(toolbar_flags(), 3u);
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HVIEW v = main_of(f);
    v->previewbits = 1;
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f), "PRINT -- LPCFG LPEXP LPRDU LPFUL LPUD LPLR PRINTV");
    frame_toolbar_update(f, nullptr, TBU_ANY_MODE);
    EXPECT_EQ(words(f), kStandard);
    set_flags(TBF_BOARD);
    EXPECT_EQ(toolbar_flags(), uint32_t(TBF_BOARD));
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f), "none");
    v->previewbits = 0;

    v->vi.w[VIW_MISC] |= VIM_KEYOPT;  // board mode
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f), "BNEW BDEL -- SEARCH");
    set_flags(0);
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f), "none");
    v->vi.w[VIW_MISC] &= ~uint32_t(VIM_KEYOPT);

    f->flags |= EF_VIEWER;
    frame_toolbar_update(f, nullptr, 0);
    HVIEW row = view_of_window(GetDlgItem(f->window, ID_TOOLBAR));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->buttonstyle, 2u);
    EXPECT_EQ(words(f), "VIEWS WIDTH(cb) OUTLIN(cb)");
    f->flags &= ~uint32_t(EF_VIEWER);
    f->kind = FK_HELP;
    frame_toolbar_update(f, nullptr, 0);
    EXPECT_EQ(words(f), "HELP KEYLST -- QKHP");
    f->kind = FK_DOCUMENT;
}

TEST_F(ToolbarTest, ItemViewOfTheLineAtTheCursor) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HTEXT bar = dlg_get_text(f->window, TOOLBAR_ROW);
    ASSERT_NE(bar, nullptr);
    text_gotoend(bar);
    text_addtext(bar, "TXTIP\tSCHBOX\n");
    HWND row = GetDlgItem(f->window, ID_TOOLBAR);
    HVIEW box = view_create(nullptr, row, 0, int(id_pack("SCHBOX")), 0);
    ASSERT_NE(box, nullptr);
    const std::string all = bytes(bar);
    text_setcur(bar, int64_t(all.find("PRINT")));
    EXPECT_EQ(toolbar_item_view(bar), nullptr);  // a button
    text_setcur(bar, int64_t(all.find("TXTIP")) + 2);
    EXPECT_EQ(toolbar_item_view(bar), box);
    text_rewind(bar);
    EXPECT_EQ(toolbar_item_view(bar), nullptr);
    EXPECT_EQ(toolbar_item_view(nullptr), nullptr);
}

// Resting on a drawn button shows that button's own tip, as a click there chooses that button.
// The boxes are found in the row's pixels, so the tips follow what is drawn, not the text's lines.
TEST_F(ToolbarTest, EachButtonsTipNamesThatButton) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HWND row = GetDlgItem(f->window, ID_TOOLBAR);
    ASSERT_NE(row, nullptr);
    HVIEW rv = view_of_window(row);
    ASSERT_NE(rv, nullptr);
    std::vector<std::string> helps;
    for (const std::string& l : dlg_text_lines(dlg_get_text(f->window, TOOLBAR_ROW)))
        if (l != "--") helps.push_back(str_fieldstr(l, 3));
    ASSERT_EQ(helps.size(), 8u);

    ShowWindow(f->window, SW_SHOWNORMAL);
    InvalidateRect(row, nullptr);
    h().pump();
    const pf::View& nv = *row->nsview;
    const int y = row->height / 2;
    const uint32_t paper = h().pixel(nv, row->insetl, row->insett);
    auto ink = [&](int x, int k) { return h().pixel(nv, x + row->insetl, k + row->insett) != paper; };
    // A line drawn across the whole row (its edge) is no part of a box.
    std::vector<int> across;
    for (int k = 0; k < row->height; k++) {
        int x = 0;
        while (x < row->width && ink(x, k)) x++;
        if (x < row->width) across.push_back(k);
    }
    auto ink_at = [&](int x) {
        for (int k : across)
            if (ink(x, k)) return true;
        return false;
    };
    // Each run of columns that hold more than the row's ground is a button's box.
    std::vector<int> mids;
    for (int x = 0, from = -1; x <= row->width; x++) {
        const bool ink = x < row->width && ink_at(x);
        if (ink && from < 0) from = x;
        if (!ink && from >= 0) {
            mids.push_back((from + x) / 2);
            from = -1;
        }
    }
    ASSERT_EQ(mids.size(), helps.size());
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    for (size_t k = 0; k < mids.size(); k++) {
        SCOPED_TRACE(helps[k]);
        POINT s{mids[k], y};
        ClientToScreen(row, &s);
        h().mouseMovedTo(pf::Point{double(s.x), double(sh - s.y)}, win_get_toplevel(row)->nswindow);
        h().pump();
        tip_drop_pending();
        help_hover(rv);
        const std::string tip = tip_state.pending ? text_string(tip_state.pending) : "";
        tip_drop_pending();
        EXPECT_EQ(tip, "-tagnul -jtext " + helps[k]);
    }
}

// The menu bar carries the key names of the view's key map; without a view the frame tries again
// on its timer; a frame with a menu of its own is left as it is.
TEST_F(ToolbarTest, MenuKeyLabels) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    frame_menu_build(f);
    const std::string bar = bytes(dlg_get_text(f->window, FMENU_STD));
    EXPECT_NE(bar.find('\x07'), std::string::npos);

    f->flags |= EF_OWN_MENU;
    dlg_set(f->window, FMENU_STD, reinterpret_cast<intptr_t>("..Own\nSAVE\tSave\n"));
    frame_menu_keys(f, main_of(f));
    EXPECT_EQ(bytes(dlg_get_text(f->window, FMENU_STD)).find('\x07'), std::string::npos);
    f->flags &= ~uint32_t(EF_OWN_MENU);
    frame_menu_keys(f, main_of(f));
    EXPECT_NE(bytes(dlg_get_text(f->window, FMENU_STD)).find('\x07'), std::string::npos);

    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    ASSERT_NE(empty, nullptr);
    KillTimer(empty->window, 110);
    const int timers = mac_timer_count(empty->window);
    frame_menu_keys(empty, nullptr);
    EXPECT_EQ(mac_timer_count(empty->window), timers + 1);
}

}  // namespace
