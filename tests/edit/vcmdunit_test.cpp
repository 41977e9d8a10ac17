// Executor routines: the editing unit by view options (entities, grouped and lenient tags, marks
// of inline tags, hex bytes, CR LF), deletions cut at the end of the editable range, which
// deletions take the selection, word deletion, the separator step that wraps, links at the cursor
// (recorded, never opened; a mail address that could add switches runs nothing), the colour
// value's replacement text and the sideways scroll limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "html/webcache.h"
#include "edit/caretrect.h"
#include "edit/newline.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "edit/vcmdunit.h"
#include "edit/viewscroll.h"
#include "frame/framecmd.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "tests/edit/editfixture.h"
#include "tests/edit/strcmds.h"
#include "view/fold.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"
#include "tests/openlog.h"

using namespace edittest;

class VcmdUnitTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        vcmd_unit_opts = {};
    }
    void TearDown() override {
        vcmd_unit_opts = {};
        EditTest::TearDown();
    }
    static const char* at(HVIEW v, int64_t pos) { return text_posptr(v->text, pos); }
};

TEST_F(VcmdUnitTest, UnitLengthByViewOptions) {
    struct Case {
        const char* name;
        std::string text;
        int64_t pos;
        uint8_t opts;
        bool mail, hex;
        uint16_t dispword;
        int flags;
        int64_t expect;
    };
    const std::string kanji = sjis("漢字");
    const Case cases[] = {
        {"ASCII", "ab", 0, 0, false, false, 0, 0, 1},
        {"a full-width character", kanji, 0, 0, false, false, 0, 0, 2},
        {"CR LF is one unit", "a\r\nb", 1, 0, false, false, 0, 0, 2},
        {"text end", "ab", 2, 0, false, false, 0, 0, 0},
        {"hex view: one byte", kanji, 0, 0, false, true, 0, 0, 1},
        {"an entity of five bytes", "x&amp;y", 1, MKU_ENTITY, false, false, 0, 0, 5},
        {"no entity there: a character", "x& y", 1, MKU_ENTITY, false, false, 0, 0, 1},
        {"entity option off", "x&amp;y", 1, 0, false, false, 0, 0, 1},
        {"two tags group with the letter before", "a<b><i>c", 0, MKU_GROUP, true, false, 0, 0, 7},
        {"lenient at the first <", "<b><i>c", 0, MKU_GROUP, true, false, 0, VUL_LENIENT, 0},
        {"grouped, at the first <", "<b><i>c", 0, MKU_GROUP, true, false, 0, 0, 6},
        {"an image tag ends the run", "a<b><img src=x>c", 0, MKU_GROUP, true, false, 0, 0, 4},
        {"one tag at a time", "<b>c", 0, MKU_TAG, true, false, 0, 0, 3},
        {"grouping needs a mail view", "a<b>c", 0, MKU_GROUP, false, false, 0, 0, 1},
        {"inline tag shown as a mark", "\x1F" "b\x1E" "x", 0, 0, false, false, 0x40, 0, 2},
        {"inline tag without a close", "\x1F" "bx", 0, 0, false, false, 0x40, 0, 1},
        {"inline tags not shown", "\x1F" "b\x1E" "x", 0, 0, false, false, 0, 0, 1},
        {"the tag that runs to the line end", "\x1FSWHIDE\x1D=1\x1E" "abc\nd", 0, 0, false, false, 0x20, 0, 14},
        {"... only with a non-zero attribute", "\x1FSWHIDE\x1D=0\x1E" "abc\nd", 0, 0, false, false, 0x20, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.text, 0, false);
        v->markupopts = c.opts;
        v->mailmsg = c.mail;
        v->hexbytes = c.hex;
        v->dispword = c.dispword;
        const char* p = c.pos < text_len(v->text) ? at(v, c.pos) : text_cstr(v->text) + c.pos;
        EXPECT_EQ(vcmd_unit_len(v, p, c.flags), c.expect);
        v->hexbytes = 0;  // the hex rows are made on demand; none at teardown
    }
    EXPECT_EQ(vcmd_unit_len(nullptr, "a", 0), 0);
}

TEST_F(VcmdUnitTest, TheCaretStepsOverAHeadingsMark) {
    struct Case {
        int64_t cursor;
        int to_line_start, result;
        int64_t after;
    };
    // "..Title": the mark is the two dots, the title starts at 2.
    const Case cases[] = {{1, 0, 1, 2}, {1, 1, 1, 0}, {0, 0, 0, 0}, {2, 0, 0, 2}, {4, 1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        HVIEW v = edit_view("..Title\nbody\n", 0, false);
        v->headmarks = 1;
        text_setcur(v->text, c.cursor);
        EXPECT_EQ(vcmd_heading_mark_skip(v, c.to_line_start), c.result);
        EXPECT_EQ(text_getcur(v->text), c.after);
        EXPECT_EQ(caret_skip_line_marks(v, 0), 2);
        v->headmarks = 0;
        EXPECT_EQ(vcmd_heading_mark_skip(v, 0), 0);
    }
}

// Marks of other kinds: an HTML heading's opening tag is a mark before its title; the "#"
// marks of a Markdown heading are part of what the caret walks over.
TEST_F(VcmdUnitTest, HeadingMarksOfOtherKinds) {
    struct Case {
        uint8_t kind;
        const char* text;
        int64_t skipped;  // where the line start's marks end
    } cases[] = {
        {1, "<h2>Title</h2>\nbody\n", 4},
        {1, "plain <b>x</b>\n", 0},
        {14, "## Title\nbody\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = edit_view(c.text, 0, false);
        v->text->notypeauto = 1;
        v->text->dockind = c.kind;
        v->headmarks = 1;
        EXPECT_EQ(caret_skip_line_marks(v, 0), c.skipped);
        text_setcur(v->text, 1);
        EXPECT_EQ(vcmd_heading_mark_skip(v, 0), c.skipped > 1 ? 1 : 0);
        EXPECT_EQ(text_getcur(v->text), c.skipped > 1 ? c.skipped : 1);
        v->headmarks = 0;
    }
}

TEST_F(VcmdUnitTest, DeletionStopsAtTheEndOfTheEditableRange) {
    // A field view edits its caret line only, without the line break.
    HVIEW v = edit_view("abcd\nefgh\n", 0, true);
    v->kind = int32_t(VIEWKIND_FIELD);
    text_setcur(v->text, 1);
    events.clear();
    EXPECT_EQ(vcmd_delete_bytes(v, 100), 3);
    EXPECT_EQ(text_of(v->text), "a\nefgh\n");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), (Event{VIEWOP_DELETE, 3})) << "the window is told first, with the cut count";
    // At the range end nothing goes, and no notice.
    events.clear();
    EXPECT_EQ(vcmd_delete_bytes(v, 1), 0);
    EXPECT_EQ(text_of(v->text), "a\nefgh\n");
    EXPECT_EQ(vcmd_delete_bytes(v, 0), 0);
    EXPECT_EQ(vcmd_delete_bytes(v, -3), 0);
    // A plain view deletes up to the text end only.
    HVIEW p = edit_view("xyz", 0, false);
    text_setcur(p->text, 1);
    EXPECT_EQ(vcmd_delete_bytes(p, 50), 2);
    EXPECT_EQ(text_of(p->text), "x");
}

TEST_F(VcmdUnitTest, WhetherDeletingTakesTheSelection) {
    struct Case {
        uint8_t option;
        bool extending;
        uint32_t keys;
        int expect;
    };
    const Case cases[] = {
        {0, false, 818, 0}, {0, true, 818, 1}, {0, false, 30146, 1}, {1, true, 30146, 0},
        {2, false, 818, 1}, {3, true, 30146, 0}, {4, true, 30146, 0}, {5, true, 30146, 0},
        {6, false, 818, 1}, {7, true, 30146, 0},
    };
    HVIEW v = edit_view("abc def\n", 0, false);
    v->kind = 0;
    ASSERT_NE(view_is_editor_view(v), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << " extending " << c.extending << " keys " << c.keys);
        v->selmode = SELMODE_CHAR;
        v->sel.flags = c.extending ? 1 : 0;
        v->keyset = c.keys;
        vcmd_unit_opts.delsel = c.option;
        EXPECT_EQ(vcmd_del_replaces_sel(v), c.expect);
    }
    // No selection, or a locked one: never.
    vcmd_unit_opts.delsel = 2;
    v->sellocked = 1;
    EXPECT_EQ(vcmd_del_replaces_sel(v), 0);
    v->sellocked = 0;
    v->selmode = 0;
    EXPECT_EQ(vcmd_del_replaces_sel(v), 0);
    // A view that is no editor view answers whether the selection is extending.
    v->selmode = SELMODE_CHAR;
    v->kind = int32_t(VIEWKIND_FIELD);
    v->sel.flags = 0;
    EXPECT_EQ(vcmd_del_replaces_sel(v), 0);
    v->sel.flags = 1;
    EXPECT_EQ(vcmd_del_replaces_sel(v), 1);
}

TEST_F(VcmdUnitTest, WordDeletionForwardAndBack) {
    HVIEW v = edit_view("alpha beta\n", 0, false);
    text_setcur(v->text, 6);
    EXPECT_EQ(vcmd_delete_cmd(v, VCMD_DEWD), 1);
    EXPECT_EQ(text_of(v->text).substr(0, 6), "alpha ");
    EXPECT_EQ(text_getcur(v->text), 6);
    HVIEW b = edit_view("alpha beta\n", 0, false);
    text_setcur(b->text, 10);
    EXPECT_EQ(vcmd_delete_cmd(b, VCMD_DEL_WORD_BACK), 1);
    EXPECT_EQ(text_of(b->text), "alpha \n");
    EXPECT_EQ(text_getcur(b->text), 6);
}

TEST_F(VcmdUnitTest, SeparatorStepAndItsWrap) {
    HVIEW v = edit_view("A\n-\nB\nC\n-\n-\nD\n", 0, false);
    v->kind = int32_t(VIEWKIND_MENU);
    struct Case {
        int64_t from;
        int forward;
        int64_t expect;
    };
    // Line starts: A 0, - 2, B 4, C 6, - 8, - 10, D 12; the text is 14 bytes.
    const Case cases[] = {
        {0, 1, 4},   // past the first separator
        {4, 1, 12},  // past a group of two
        {12, 1, 0},  // after the last group: the start of the text
        {12, 0, 6},  // backwards to the line before the group
        {6, 0, 0},
        {0, 0, 14},  // before the first group: the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.forward ? " forward" : " backward"));
        text_setcur(v->text, c.from);
        vcmd_separator_step(v, c.forward);
        EXPECT_EQ(text_getcur(v->text), c.expect);
    }
    // A hidden separator is no boundary.
    view_line(v, 2, 0)->flags |= DLF_HIDDEN;
    v->hidelines = 1;
    text_setcur(v->text, 0);
    vcmd_separator_step(v, 1);
    EXPECT_EQ(text_getcur(v->text), 12);
}

TEST_F(VcmdUnitTest, LinksAtTheCursorGoToTheirTargets) {
    struct Case {
        const char* name;
        const char* text;
        int64_t cur;
        uint32_t command;
        const char* calls;
    };
    const Case cases[] = {
        {"a URL by its kind opens its cached page", "see http://a.example/x now\n", 6, 0, ""},
        {"the browser command", "see http://a.example/x now\n", 6, VCMD_OPENIE, ""},
        {"the mailer", "to: ann@example.com\n", 6, VCMD_MAIL_LINK, "addadr(ann@example.com)\n"},
        {"no link: nothing", "plain words\n", 2, 0, ""},
        {"the address as the link finder ends it", "to: a\"b@example.com\n", 7, VCMD_MAIL_LINK,
         "addadr(b@example.com)\n"},
    };
    // The page is in the cache already: nothing is fetched.
    if (HTEXT f = web_cache_file("http://a.example/x")) {
        const std::string p = text_cstr(f);
        text_free(f);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p) << "page";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_calls_clear();
        HVIEW v = edit_view(c.text, 0, false);
        text_setcur(v->text, c.cur);
        vcmd_open_link(v, c.command);
        const bool mailer = *c.calls != 0;
        EXPECT_EQ(std::string(open_calls()), mailer ? "filer_new_tool:,788175558\n" : "");
        // The mail client really opened. It closes again, so the next line opens its own rather
        // than bringing this one up, and it goes before the fixture frees the fonts its views use.
        std::vector<HWND> clients;
        for (HWND w = mac_window_list; w; w = w->next)
            if (!w->parent && filer_of(w)) clients.push_back(w);
        EXPECT_EQ(clients.size(), mailer ? 1u : 0u);
        // The address reaches the mail client as its string command.
        EXPECT_EQ(clients.empty() ? std::string() : strcmds_taken(clients[0]), c.calls);
        for (HWND w : clients) DestroyWindow(w);
    }
    EXPECT_EQ(web_active_downloads(), 0);
    // Only the browser command hands its address to the default application.
    EXPECT_EQ(pf::headless()->opened(), std::vector<std::string>{"http://a.example/x"});
    EXPECT_EQ(vcmd_mail_address_safe("a@b.c", 5), 1);
    for (const char* bad : {"a\"@b", "a)@b", "a\n@b", "a\r@b"}) EXPECT_EQ(vcmd_mail_address_safe(bad, 4), 0) << bad;
    EXPECT_EQ(vcmd_mail_address_safe(nullptr, 3), 0);
}

TEST_F(VcmdUnitTest, ColourValuesAndControls) {
    char buf[40];
    EXPECT_EQ(vcmd_colour_text(buf, 0, 0, 255, 0, 16), 7);
    EXPECT_STREQ(buf, "#FF0010");
    vcmd_colour_text(buf, 1, 1, 1, 2, 3);
    EXPECT_STREQ(buf, "RGB(1,2,3)");
    vcmd_colour_text(buf, 1, 0, 300, -5, 10);
    EXPECT_STREQ(buf, "rgb(255,0,10)");
    // Not at a colour value: 0, the text unchanged.
    HVIEW v = edit_view("#ff0000\n", 0, false);
    v->colorvalues = 1;
    text_setcur(v->text, 1);
    EXPECT_EQ(vcmd_edit_colour(v), 0);
    EXPECT_EQ(text_of(v->text), "#ff0000\n");
    vcmd_set_control(v, int32_t(VCTL_FOLLOW_LINKS), 3);
    EXPECT_EQ(v->ctrlid, int32_t(VCTL_FOLLOW_LINKS));
    EXPECT_EQ(v->followlinks, 1u);
    EXPECT_EQ(v->boundfield, 1u);
    vcmd_set_control(v, 5, 2);
    EXPECT_EQ(v->boundfield, 0u);
}

TEST_F(VcmdUnitTest, KindsAndTheFoldEnd) {
    HVIEW v = edit_view("a\nb\nc\nd\n", 0, false);
    struct Case {
        uint32_t kind;
        int list, listtab, items;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {572240, 1, 0, 1}, {741623592, 1, 0, 1}, {VIEWKIND_MENUBAR, 0, 1, 0},
        {VIEWKIND_LIST, 0, 1, 0}, {VIEWKIND_MENU, 0, 0, 1}, {33648600, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        v->kind = int32_t(c.kind);
        EXPECT_EQ(vcmd_is_list_kind(v), c.list);
        EXPECT_EQ(vcmd_is_list_or_tabbar(v), c.listtab);
        EXPECT_EQ(vcmd_moves_by_item(v), c.items);
    }
    v->kind = int32_t(VIEWKIND_PROPLIST);
    EXPECT_EQ(vcmd_moves_by_item(v), 0);
    v->itemmode = 1;
    EXPECT_EQ(vcmd_moves_by_item(v), 1);
    v->kind = 0;
    // Lines 2 and 3 hidden in a fold: before line 4 the end of line 1.
    v->hidelines = 1;
    view_line(v, 2, 0)->flags |= DLF_INFOLD;
    view_line(v, 3, 0)->flags |= DLF_INFOLD;
    EXPECT_EQ(sel_fold_end_before(v, 4), 2);
    EXPECT_EQ(sel_fold_end_before(v, 2), -1) << "line 1 is shown";
    EXPECT_EQ(sel_fold_end_before(v, 1), -1);
    EXPECT_EQ(sel_fold_end_before(v, 99), -1);
}

TEST_F(VcmdUnitTest, SidewaysScrollKeepsOneCharacterOfTheWidestLine) {
    HVIEW v = edit_view("abc\n", 0, true);
    v->halfwidth = 8;
    v->fixedwidth = 40;  // px
    v->barflags |= SBF_FIXED1;
    for (int i = 0; i < 10; i++) vcmd_hscroll_right(v);
    EXPECT_EQ(v->scrollx, 40 - 8) << "at least one character width stays beyond the window's start";
    for (int i = 0; i < 10; i++) vcmd_hscroll_left(v);
    EXPECT_EQ(v->scrollx, 0);
    v->halfwidth = 0;
    vcmd_hscroll_right(v);
    EXPECT_EQ(v->scrollx, 0) << "no character width: nothing";
    // The renderer's x at the caret column: two half-width cells.
    text_setcur(v->text, 2);
    caret_sync(v);
    EXPECT_EQ(caret_char_width(v), 16);
    v->caretdisp = 0;
    EXPECT_EQ(caret_char_width(v), 0);
}

TEST_F(VcmdUnitTest, CursorIntoTheRangeFocusWalkAndPixelScroll) {
    HVIEW v = edit_view("abcd\nefgh\n", 0, true);
    v->kind = int32_t(VIEWKIND_FIELD);  // the range is "abcd" of the caret line
    struct Case {
        int64_t pos, expect;
    };
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{4, 4}, Case{7, 4}, Case{99, 4}}) {
        vcmd_setcur_in_range(v, c.pos);
        EXPECT_EQ(text_getcur(v->text), c.expect) << c.pos;
    }
    // Siblings of the view's window: the next and the previous one with the tab-stop style.
    HWND before = placed(frame, 0, 0, 10, 10, 0x1000000);
    HWND plain = placed(frame, 0, 0, 10, 10, 0);
    std::vector<HWND> order;
    for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    auto index = [&](HWND w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    ASSERT_LT(index(v->hwnd), index(before)) << "windows made later come after the view";
    EXPECT_EQ(vcmd_focus_control(v, 0), 1);
    EXPECT_EQ(GetFocus(), before);
    (void)plain;
    EXPECT_EQ(vcmd_focus_control(v, 1), 0) << "nothing with the tab-stop style before the view";
    // The pixel scroll moves the text area below the header band, or defers.
    view_scroll_log_enable(1);
    view_scroll_log().clear();
    v->headerh = 6;
    view_scroll_pixels(v, 20);
    ASSERT_EQ(view_scroll_log().size(), 1u);
    EXPECT_EQ(view_scroll_log()[0].kind, VSL_SCROLL);
    EXPECT_EQ(view_scroll_log()[0].dy, 20);
    EXPECT_EQ(view_scroll_log()[0].dx, 0);
    v->vertical = 1;
    view_scroll_pixels(v, 20);
    EXPECT_EQ(view_scroll_log().back().dx, -20);
    vcmd_unit_opts.immediate = 1;
    view_scroll_pixels(v, 20);
    EXPECT_EQ(view_scroll_log().back().kind, VSL_DEFER);
    view_scroll_log_enable(0);
}

TEST_F(VcmdUnitTest, ACommandRunsInTheViewOfTheParentWindow) {
    HVIEW host = edit_view("host\n");
    HVIEW pane = view_create(host->text, host->hwnd, 0, 3, 0);
    ASSERT_NE(pane, nullptr);
    windows.insert(windows.begin(), pane->hwnd);
    SetFocus(pane->hwnd);
    events.clear();
    EXPECT_EQ(vcmd_parent_command(pane, VCMD_OPENIE), 1);
    EXPECT_EQ(GetFocus(), host->hwnd);
    EXPECT_EQ(event_values(VIEWOP_RUN_COMMAND), std::vector<int64_t>{int64_t(VCMD_OPENIE)});
    // The frame above the host has no view, and no command is no command: nothing runs.
    events.clear();
    EXPECT_EQ(vcmd_parent_command(host, VCMD_OPENIE), 0);
    EXPECT_EQ(vcmd_parent_command(pane, 0), 0);
    EXPECT_EQ(vcmd_parent_command(nullptr, VCMD_OPENIE), 0);
    EXPECT_TRUE(events.empty());
}
