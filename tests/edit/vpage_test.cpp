#include "edit/vpage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "settings/cfgstyle.h"
#include "markup/styleview.h"
#include "edit/viewinfo.h"
#include "platform/headless.h"
#include "tests/cp932.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewkind.h"

namespace {

using edittest::CommandTest;

// CP932 bytes of UTF-8 through iconv, an oracle apart from our own converter.
std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "(null)"; }

// The command names of a menu text, in order ("--" for a separator).
std::vector<std::string> names(HTEXT m) {
    std::vector<std::string> out;
    std::string s(text_cstr(m), size_t(text_len(m)));
    size_t at = 0;
    while (at < s.size()) {
        size_t nl = s.find('\n', at);
        std::string line = s.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line.substr(0, line.find_first_of("\t(")));
        at = nl == std::string::npos ? s.size() : nl + 1;
    }
    return out;
}

using Lines = std::vector<std::string>;

class PageMenuTest : public CommandTest {};

TEST_F(PageMenuTest, LinesByType) {
    HVIEW v = doc("abc\n");
    const Lines caret = {"TOP", "END", "LTOP", "LEND", "SBHORZ", "--", "INSERT", "FOCUS", "--", "VIEWZM", "SELLC", "CMENU"};
    Lines three = caret;
    three.insert(three.begin(), "PAGEM");
    struct Case { int type; Lines want; } cases[] = {
        {0, {"TOP", "UPPG", "DOWNPG", "END"}},
        {1, caret},
        {2, caret},
        {3, three},
    };
    for (const auto& c : cases) {
        HTEXT m = vcmd_jump_menu_text(v, c.type);
        EXPECT_EQ(names(m), c.want) << "type " << c.type;
        text_free(m);
    }
    // A property list also copies and pastes.
    v->kind = int32_t(VIEWKIND_PROPLIST);
    HTEXT m = vcmd_jump_menu_text(v, 1);
    Lines prop = caret;
    prop.insert(prop.end() - 1, {"COPY", "PASTE"});
    EXPECT_EQ(names(m), prop);
    text_free(m);
}

TEST_F(PageMenuTest, CaptionsAreInTheInternalCode) {
    HVIEW v = doc("abc\n");
    HTEXT m = vcmd_jump_menu_text(v, 0);
    EXPECT_EQ(bytes(m), sj("TOP\t先頭へ(&T)\nUPPG\t前ページ(&U)\nDOWNPG\t次ページ(&D)\nEND\t末尾へ(&E)\n"));
    text_free(m);
    m = vcmd_jump_menu_text(v, 3);
    std::string all = bytes(m);
    EXPECT_EQ(all.substr(0, all.find('\n') + 1), sj("PAGEM\t頁モード(&P)\n"));
    EXPECT_NE(all.find(sj("INSERT\t挿入／上書(&W)\n")), std::string::npos);
    text_free(m);
}

TEST_F(PageMenuTest, ChecksFollowPageModeAndZoomCheck) {
    HVIEW v = doc("abc\n");
    for (uint32_t opts : {0u, 1u, 1u << 14, 1u | (1u << 14)}) {
        v->vi.w[VIW_OPTS] = opts;
        HTEXT m = vcmd_jump_menu_text(v, 3);
        EXPECT_EQ(menu_state(m, id_pack("PAGEM")) & MS_CHECKED, opts & 1) << opts;
        EXPECT_EQ((menu_state(m, id_pack("VIEWZM")) & MS_CHECKED) != 0, (opts >> 14) != 0) << opts;
        text_free(m);
        // The status bar's page menu carries no marks.
        m = vcmd_jump_menu_text(v, 0);
        EXPECT_EQ(menu_state(m, id_pack("TOP")), 0u);
        text_free(m);
    }
}

TEST_F(PageMenuTest, ChosenCommandIsAnsweredCancelGivesZero) {
    HVIEW v = doc("abc\n");
    pf::headless()->modalStep([] { menu_end(int64_t(id_pack("DOWNPG"))); });
    EXPECT_EQ(uint32_t(vcmd_jump_menu(v, 0)), id_pack("DOWNPG"));
    pf::headless()->modalStep([] { menu_end(0); });
    EXPECT_EQ(vcmd_jump_menu(v, 1), 0);
    EXPECT_EQ(vcmd_jump_menu(nullptr, 0), 0);
}

TEST_F(PageMenuTest, FindHeadingMatchesWholeTitle) {
    HTEXT t = text_newstr(".abc\nbody\n.ab\n..abcd\n");
    // A miss leaves the cursor where it stood (7, inside "body").
    struct Case { const char* line; int found; int64_t at; } cases[] = {
        {"ab", 1, 10}, {"abc", 1, 0}, {"abcd", 1, 14}, {"a", 0, 7}, {"body", 0, 7}, {"", 0, 7},
    };
    for (const auto& c : cases) {
        text_setcur(t, 7);
        HTEXT list = text_newstr(c.line);
        EXPECT_EQ(vcmd_find_heading(t, list), c.found) << c.line;
        EXPECT_EQ(text_getcur(t), c.at) << c.line;
        text_free(list);
    }
    text_free(t);
}

TEST_F(PageMenuTest, NotedHeadingsNewestFirstWithoutRepeats) {
    HVIEW v = doc(".one\n");
    EXPECT_EQ(vcmd_heading_list(v->text), nullptr);
    struct Step { std::string title; std::string list; } steps[] = {
        {"one", "one\n"},
        {"two", "two\none\n"},
        {"one", "one\ntwo\n"},           // an equal line moves up
        {"", "one\ntwo\n"},              // nothing to note
        {"x\r\ny", "x\none\ntwo\n"},     // cut at the line break
    };
    for (const auto& s : steps) {
        vcmd_note_heading(v->text, s.title.data(), int64_t(s.title.size()));
        EXPECT_EQ(bytes(vcmd_heading_list(v->text)), s.list) << s.title;
    }
    for (int i = 0; i < VCMD_HEADINGS_MAX + 5; i++) {
        std::string t = "h" + std::to_string(i);
        vcmd_note_heading(v->text, t.c_str(), int64_t(t.size()));
    }
    HTEXT list = vcmd_heading_list(v->text);
    EXPECT_EQ(text_linecount(list) - 1, VCMD_HEADINGS_MAX);  // the empty line after the last break
    std::string newest = "h" + std::to_string(VCMD_HEADINGS_MAX + 4) + "\n";
    EXPECT_EQ(bytes(list).substr(0, newest.size()), newest);
}

TEST_F(PageMenuTest, NotingFromAPositionTakesTheHeadingAtOrAbove) {
    HVIEW v = doc("before\n.one\nbody\n..two:261229:261229\nmore\n");
    struct Case { int64_t pos; int noted; const char* list; } cases[] = {
        {0, 0, "(null)"},          // no heading above the first line
        {9, 1, "one\n"},           // inside a heading line
        {14, 1, "one\n"},          // a body line under it
        {200, 1, "two\none\n"},    // past the end: the last heading
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vcmd_note_heading_at(v->text, c.pos), c.noted) << c.pos;
        EXPECT_EQ(bytes(vcmd_heading_list(v->text)), c.list) << c.pos;
    }
}

// The recent-headings dialog, answered by script; message boxes are captured.
class HeadingsDialogTest : public CommandTest {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        CommandTest::SetUp();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        CommandTest::TearDown();
    }
    static HWND find_id(HWND w, int id) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c->id == id) return c;
            if (HWND f = find_id(c, id)) return f;
        }
        return nullptr;
    }
    // The list view of the dialog that runs now.
    static HVIEW list_view() {
        HWND d = dlg_modal_owner();
        HWND w = d ? find_id(d, 30200) : nullptr;
        return w ? w->view : nullptr;
    }
    // A step of the dialog: look at the list view, put its caret on a line (0: leave it) and
    // press the button.
    static void step(int64_t line, uint32_t button, std::function<void(HVIEW)> check = {}) {
        pf::headless()->modalStep(
            [=] {
                HVIEW lv = list_view();
                ASSERT_NE(lv, nullptr);
                if (check) check(lv);
                if (line) {
                    text_gotoline(lv->text, line);
                    caret_sync(lv);
                }
                dlg_end_modal(dlg_modal_owner(), button);
            },
            20);
    }
    static void note(HTEXT t, std::initializer_list<const char*> newest_last) {
        for (const char* s : newest_last) vcmd_note_heading(t, s, int64_t(std::strlen(s)));
    }
};

TEST_F(HeadingsDialogTest, WithoutAListOnlyTheMessage) {
    HVIEW v = doc(".one\n");
    vcmd_recent_headings(v);
    EXPECT_EQ(boxes, std::vector<std::string>{sj("最近参照した見出しはありません")});
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(HeadingsDialogTest, GcWithEveryHeadingPresentChangesNothing) {
    HVIEW v = doc(".one\nbody\n.two\nmore\n");
    text_setcur(v->text, 7);
    caret_sync(v);
    note(v->text, {"two", "one"});
    step(2, VCMD_HEADINGS_GC);
    step(0, DLG_CANCEL, [](HVIEW lv) {
        EXPECT_EQ(bytes(lv->text), "one\ntwo\n");
        EXPECT_EQ(caret_offset(lv), 0);  // the caret back at the start
    });
    vcmd_recent_headings(v);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bytes(vcmd_heading_list(v->text)), "one\ntwo\n");
    // The document and its caret stayed where they were.
    EXPECT_EQ(text_getcur(v->text), 7);
    EXPECT_EQ(caret_offset(v), 7);
}

TEST_F(HeadingsDialogTest, StaleEntryReportedThenDeleteGcAndOk) {
    HVIEW v = doc(".one\nbody\n.two\nmore\n");
    note(v->text, {"two", "gone", "one"});
    step(2, DLG_OK);  // "gone": the message, and the dialog runs again
    step(1, VCMD_HEADINGS_DELETE, [this](HVIEW lv) {
        EXPECT_EQ(boxes, std::vector<std::string>{sj("見出しが見つかりません。\r\ngone")});  // boxes break lines with CR LF
        EXPECT_EQ(bytes(lv->text), "one\ngone\ntwo\n");
    });
    step(0, VCMD_HEADINGS_GC, [](HVIEW lv) { EXPECT_EQ(bytes(lv->text), "gone\ntwo\n"); });
    step(1, DLG_OK, [](HVIEW lv) { EXPECT_EQ(bytes(lv->text), "two\n"); });
    vcmd_recent_headings(v);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    // OK went to the heading: the text cursor and the caret.
    EXPECT_EQ(text_getcur(v->text), 10);
    EXPECT_EQ(caret_offset(v), 10);
    EXPECT_EQ(bytes(vcmd_heading_list(v->text)), "two\n");
}

TEST_F(PageMenuTest, StoreZoomByViewState) {
    HVIEW v = doc("abc\n");
    vcmd_set_default_zoom(0);
    v->zoom = 150;
    v->vi.w[VIW_OPTS] = 1u << 14;
    vcmd_store_zoom(v);
    EXPECT_EQ(v->vi.w[VIW_OPTS], 0u);
    EXPECT_EQ(vcmd_default_zoom(), 0);  // neither own settings nor a global zoom
    v->globalzoom = 1;
    vcmd_store_zoom(v);
    EXPECT_EQ(vcmd_default_zoom(), 150);
    // Own settings keep the zoom to themselves.
    v->dispword |= 1u << 9;
    v->zoom = 50;
    vcmd_store_zoom(v);
    EXPECT_EQ(vcmd_default_zoom(), 150);
    vcmd_set_default_zoom(0);
}

class MenuNamesTest : public CommandTest {};

TEST_F(MenuNamesTest, ReferencesTakeTheMenuPath) {
    const std::string open = sj("＿∥"), close = sj("∥＿");
    HTEXT path = menu_path_of(nullptr, id_pack("NEW"), 0);
    ASSERT_NE(path, nullptr);
    const std::string newpath = bytes(path);
    text_free(path);
    struct Case { std::string before, after; } cases[] = {
        {open + ".menu.NEW." + sj("新規") + close + "\n", open + ".menu.NEW." + newpath + close + "\n"},
        {open + ".Menu.new.x" + close + "\n", open + ".Menu.new." + newpath + close + "\n"},  // any case
        {"a" + open + ".menu.NEW" + close + "b\n", "a" + open + ".menu.NEW." + newpath + close + "b\n"},
        {open + ".menu.NONE.x" + close + "\n", ""},  // no menu path
        {open + ".mens.NEW.x" + close + "\n", ""},   // no reference
        {".menu.NEW.x\n", ""},                       // outside a tag
        {open + ".menu.NEW.x\n", ""},                // no close on the line
        {open + ".menu..x" + close + "\n", ""},      // no command word
    };
    for (const auto& c : cases) {
        HVIEW v = doc(c.before);
        TEXTSTYLE jis{};
        jis.notation = 854;
        jis.flags = 1;
        if (v->text->style) style_free(v->text->style);
        v->text->style = style_copy(&jis);
        vcmd_refresh_menu_names(v);
        EXPECT_EQ(bytes(v->text), c.after.empty() ? c.before : c.after) << c.before;
    }
}

}  // namespace

namespace {

class DisplayKeyTest : public edittest::CommandTest {};

TEST_F(DisplayKeyTest, TogglingTwiceRestoresTheStyle) {
    HVIEW v = doc("abc\n");
    HTEXT rec = style_view_settings(v);
    ASSERT_NE(rec, nullptr);
    const uint32_t key = 25958;
    for (int32_t start : {0, 1, 3}) {
        rec_setint(style_view_settings(v), key, start);
        vcmd_toggle_display_key(v, key);
        EXPECT_EQ(rec_getint(style_view_settings(v), key), start == 0 ? 1 : 0) << start;
        vcmd_toggle_display_key(v, key);
        EXPECT_EQ(rec_getint(style_view_settings(v), key), start == 0 ? 0 : 1) << start;
    }
}

TEST_F(DisplayKeyTest, OwnTextTypeBecomesTheDocumentsCopyOnce) {
    HVIEW v = doc("abc\n");
    HTEXT type = style_text_type(v->text);
    ASSERT_NE(type, nullptr);
    RECID id{};
    auto embedded = [&](HTEXT rec) { return rec_getmsgid(rec, nullptr, &id) && cfg_embedded_index(&id) != 0; };
    ASSERT_FALSE(embedded(type));  // a shared type to begin with
    HTEXT own = vcmd_own_text_type(v);
    ASSERT_EQ(own, style_text_type(v->text));  // the type given again as the document's copy
    EXPECT_TRUE(embedded(own));
    const RECID first = id;
    // The second call finds the copy and leaves it as it is.
    EXPECT_EQ(vcmd_own_text_type(v), own);
    EXPECT_TRUE(embedded(own));
    EXPECT_EQ(std::memcmp(&id, &first, sizeof id), 0);
    EXPECT_EQ(vcmd_own_text_type(nullptr), nullptr);
}

}  // namespace
