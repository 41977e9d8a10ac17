// Display names, untitled numbers across frame windows, short paths, the side pane's share and
// indenting: tables of cases on real views, the Japanese names checked against the internal
// code that the converter gives for their UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "settings/cfgsys.h"
#include "tests/frame/framelistfixture.h"
#include "text/textadd.h"
#include "ui/hooks.h"

using namespace frametest;
using layouttest::sjis;

namespace {

std::string bytes_of(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }

HTEXT file_text(const std::string& path) {
    HTEXT t = text_newdoc();
    t->filename = strdup(path.c_str());
    t->hasfile = 1;
    return t;
}

class FrameName : public FrameListTest {};

TEST_F(FrameName, DisplayNames) {
    const std::string home = dir + "/home";
    struct Case {
        std::string path, name;
    } cases[] = {
        {home + "/Documents/a/b.txt", sjis("ドキュメント") + "/a/b.txt"},
        {home + "/Desktop/memo.txt", sjis("デスクトップ") + "/memo.txt"},
        {cfg_dir + "/mymnu.mnu", "qkcfg://mymnu.mnu"},
        {dir + "/support/other.txt", dir + "/support/other.txt"},  // beside the configuration folder
        {"/etc/hosts", "/etc/hosts"},
    };
    for (const Case& c : cases) {
        HTEXT t = file_text(c.path);
        EXPECT_EQ(frame_text_name(t), c.name) << c.path;
        text_free(t);
    }
    // Cut to 255 bytes at a whole character: 1 + 127 double-byte characters fit, not 128.
    std::string longp = "/";
    for (int i = 0; i < 200; i++) longp += "\x82\xA0";  // あ
    HTEXT t = file_text(longp);
    const std::string got = frame_text_name(t);
    EXPECT_EQ(got.size(), 255u);
    EXPECT_EQ(got, longp.substr(0, 255));
    std::string odd = "/a";
    for (int i = 0; i < 200; i++) odd += "\x82\xA0";
    HTEXT t2 = file_text(odd);
    EXPECT_EQ(std::string(frame_text_name(t2)), odd.substr(0, 254));
    text_free(t);
    text_free(t2);
    EXPECT_STREQ(frame_text_name(nullptr), "");
}

// Each frame window's hook answers 856004276 with its highest untitled number + 2.
struct Held {
    std::vector<HTEXT> texts;
};
int64_t untitled_hook(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
    if (msg != WM_GETVAL || wp != VAL_UNTITLED) return 0;
    int high = 0;
    for (HTEXT t : static_cast<Held*>(data)->texts) high = std::max(high, int(t->untitled));
    return high + 2;
}

TEST_F(FrameName, UntitledNumbersAcrossFrames) {
    HWND a = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    HWND b = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    Held ha, hb;
    win_hook_add(a, untitled_hook, &ha);
    win_hook_add(b, untitled_hook, &hb);
    EXPECT_EQ(frame_next_untitled(), 1);
    HTEXT t1 = text_newdoc(), t2 = text_newdoc(), t3 = text_newdoc();
    EXPECT_EQ(std::string(frame_text_name(t1)), sjis("(無題1)"));
    ha.texts.push_back(t1);
    EXPECT_EQ(std::string(frame_text_name(t2)), sjis("(無題2)"));
    hb.texts.push_back(t2);
    EXPECT_EQ(std::string(frame_text_name(t2)), sjis("(無題2)"));  // keeps its number
    EXPECT_EQ(frame_next_untitled(), 3);
    // A frame whose procedure does not answer yet still counts the texts of its tabs.
    EDITFRAME* f = make_frame();
    HWND tab = add_tab(f, 0, "");
    text_of(tab)->untitled = 7;
    EXPECT_EQ(frame_next_untitled(), 8);
    EXPECT_EQ(frame_untitled_answer(f), 9);
    DestroyWindow(a);
    DestroyWindow(b);
    text_free(t1);
    text_free(t2);
    text_free(t3);
}

TEST_F(FrameName, ShortPathsAndFolders) {
    struct Case {
        const char* path;
        const char* shortp;
        int mode;
    } cases[] = {
        {"site/index.html", "site/index.html", 2}, {"/w/site/Default.htm", "site/Default.htm", 2},
        {"site/indexes.txt", "indexes.txt", 1},    {"index.html", "index.html", 0},
        {"a/b/readme", "readme", 1},               {"/index.html", "index.html", 1},
        {"site/index", "site/index", 2},
        // In the file system a backslash belongs to the name.
        {"/w/back\\slash.txt", "back\\slash.txt", 1}, {"/w/a\\site/index.html", "a\\site/index.html", 2},
    };
    for (const Case& c : cases) {
        int mode = -1;
        EXPECT_STREQ(frame_short_path(c.path, &mode), c.shortp) << c.path;
        EXPECT_EQ(mode, c.mode) << c.path;
    }
    HTEXT t = file_text("/w/site/a.txt");
    HTEXT f1 = frame_text_folder(t, 1), f2 = frame_text_folder(t, 2);
    EXPECT_EQ(bytes_of(f1), "/w/site");
    EXPECT_EQ(bytes_of(f2), "/w");
    text_free(f1);
    text_free(f2);
    text_free(t);
}

TEST_F(FrameName, SidePanePercent) {
    HTEXT rec = cfg_sys_record();
    ASSERT_NE(rec, nullptr);
    for (auto [value, pct] : std::vector<std::pair<int, int>>{{0, 30}, {5, 30}, {6, 6}, {50, 50}, {94, 94}, {95, 30}}) {
        rec_setint(rec, 25769796, value);
        EXPECT_EQ(frame_side_pane_percent(), pct) << value;
    }
    text_free(rec);
}

// ---- Indenting ----

struct IndentCase {
    const char* name;
    const char* before;
    int caret, anchor;  // anchor -1: no selection
    bool spaces;
    int flags;
    const char* after;
    int caret_after;  // -1: not checked
};

TEST_F(FrameName, Indenting) {
    const IndentCase cases[] = {
        {"spaces to the next stop", "a\n", 1, -1, true, 0, "a   \n", 4},
        {"at a stop, a whole step", "abcd\n", 4, -1, true, 0, "abcd    \n", 8},
        {"unindent removes three spaces at width 4", "   x\n", 4, -1, true, 1, "x\n", 1},
        {"unindent at most the width", "      x\n", 0, -1, true, 1, "  x\n", 0},
        {"TAB at the caret", "ab\n", 1, -1, false, 0, "a\tb\n", 2},
        {"TAB unindent keeps the character", "\tab\n", 2, -1, false, 1, "ab\n", 1},
        {"TAB unindent without a TAB", "ab\n", 1, -1, false, 1, "ab\n", 1},
        {"lines by TAB", "a\nb\nc\n", 4, 0, false, 0, "\ta\n\tb\nc\n", -1},
        {"a last line touched at its start is left", "a\nb\n", 2, 0, false, 0, "\ta\nb\n", -1},
        {"lines by spaces", "a\n b\n", 4, 0, true, 0, "    a\n     b\n", -1},
        {"bit 1 indents only lines that start with it", "\ta\nb\n\tc\nd", 9, 0, false, 2, "\t\ta\nb\n\t\tc\nd", -1},
        {"unindent lines", "\ta\nb\n\t\tc\n", 8, 0, false, 1, "a\nb\n\tc\n", -1},
    };
    for (const IndentCase& k : cases) {
        SCOPED_TRACE(k.name);
        HVIEW v = edit_view(k.before);
        v->tabwidth = 4;
        v->text->indentspaces = k.spaces;
        if (k.anchor >= 0) {
            sel_set_range(v, k.caret, k.anchor);
        } else {
            caret_set_textpos(v, k.caret);
        }
        EXPECT_EQ(frame_indent(v, k.flags), 1);
        EXPECT_EQ(bytes_of(v->text), k.after);
        if (k.caret_after >= 0) EXPECT_EQ(caret_offset(v), k.caret_after);
        if (k.anchor >= 0) {
            EXPECT_TRUE(v->selmode && sel_start(v) != sel_end(v));
            EXPECT_EQ(std::min(sel_start(v), sel_end(v)), 0);
        }
    }
    // Mode 1 uses spaces only after another character than TAB.
    HVIEW v = edit_view("\tx\n");
    v->tabwidth = 4;
    v->text->indentspaces = 1;
    v->indentmode = 1;
    caret_set_textpos(v, 1);
    frame_indent(v, 0);
    EXPECT_EQ(bytes_of(v->text), "\t\tx\n");
    // A view that may not be edited is left alone.
    HVIEW ro = edit_view("a\n");
    ro->readonly = 1;
    EXPECT_EQ(frame_indent(ro, 0), 0);
    EXPECT_EQ(bytes_of(ro->text), "a\n");
}

TEST_F(FrameName, ResumeNamePacks) { EXPECT_EQ(id_ofstr("resume.tpj"), 1097703401u); }

}  // namespace
