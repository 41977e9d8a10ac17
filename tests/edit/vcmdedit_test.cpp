// Editing commands: every id of the group answers its id with one command-done event, and what
// each does to the text, the caret and the selection; Enter and Tab by the kind of view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstdlib>
#include <cstring>

#include "base/datetime.h"
#include "html/webcache.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmdedit.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "platform/platform.h"
#include "view/smartroads.h"
#include "tests/edit/cmdfixture.h"
#include "text/undo.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

class EditCmdTest : public CommandTest {
protected:
    // A character selection started at a by its mode command, the caret at b.
    static void select(HVIEW v, int64_t a, int64_t b) {
        go(v, a);
        sel_begin(v, SELMODE_CHAR);
        go(v, b);
    }
};

// Internal-code bytes of the full-width characters used below.
const std::string kOpen = "\x81\x75", kClose = "\x81\x76";  // 「」
const std::string kWideA = "\x82\x60", kWideB = "\x82\x61";  // ＡＢ

}  // namespace

TEST_F(EditCmdTest, EveryIdAnswersItselfAndReportsOnce) {
    const uint32_t ids[] = {
        15774, 193936, 153938236, 251355964, 251011225, 251011244, 251011229, 251109126, 10732649, 748049,
        568599964, 244484041, 136, 137, 138, 139, 140, 141, 142, 143, 144, 43786699, 43786740, 43786779,
        43786785, 43787357, 43787395, 1576324843, 1576324923, 43787233, 183971920, 1224256, 1217956, 1217961,
        43845988, 43845993, 43847248, 43847253, 277903926, 492180327, 20800, 20801, 20802, 20803, 20804, 20805,
        90849784, 1183631823, 1183631824, 1183631825, 1183631826, 1183631827, 1183631828, 1183631829, 29553413,
        90844976, 90858145, 250554893, 159557, 572051, 30485281, 206782427, 5288160, 5288166, 33642005,
        190373486, 190374100, 9077382, 25958, 934517, 934493,
    };
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        HVIEW v = doc("ab 12\ncd\n");
        go(v, 1);
        events.clear();
        EXPECT_EQ(vcmd_exec(v, id), id);
        EXPECT_EQ(done(), std::vector<int64_t>{int64_t(id)});
        EXPECT_EQ(v->cb.nest, 0);
    }
}

TEST_F(EditCmdTest, EditsAtTheCaret) {
    struct Case {
        const char* name;
        std::string text;
        int64_t at;
        uint32_t id;
        std::string after;
        int64_t caret;
    } cases[] = {
        {"DEWD: each symbol is a word", "..ab", 0, 193936, ".ab", 0},
        {"forward, symbols no words of their own", "..ab", 0, 251355964, "ab", 0},
        {"back to the word start", "ab cd", 5, 153938236, "ab ", 3},
        {"the whole line, caret under its x", "ab\r\ncd\r\nef", 5, 251011225, "ab\r\nef", 5},
        {"the last line", "ab\r\ncd", 5, 251011225, "ab\r\n", 4},
        {"to the line start", "ab\r\ncdef", 6, 251011244, "ab\r\nef", 4},
        {"to the line start at the start", "abcd", 0, 251011244, "abcd", 0},
        {"to the line end", "abc\r\nd", 1, 251011229, "a\r\nd", 1},
        {"at the line end nothing", "abc\r\nd", 3, 251011229, "abc\r\nd", 3},
        {"at the line end CR LF goes as one", "abc\r\nd", 3, 251109126, "abcd", 3},
        {"form feed, the cursor before it", "ab", 1, 748049, "a\fb", 1},
        {"backslash", "ab", 1, 568599964, "a\\b", 2},
        {"FNAME without a file", "ab", 1, 10732649, "ab", 1},
        {"bracket pair at the caret", "ab", 1, 43786779, "a" + kOpen + kClose + "b", 3},
        {"case: a capital first makes small letters", "Hello World", 0, 183971920, "hello World", 0},
        {"case: small letters become capitals", "hello world", 1, 183971920, "hELLO world", 1},
        {"case: full-width letters never change", kWideA + "b", 0, 183971920, kWideA + "b", 0},
        {"width: half to full", "ab cd", 0, 1224256, "\x82\x81\x82\x82 cd", 0},
        {"width: full to half", kWideA + kWideB + " c", 0, 1224256, "AB c", 0},
        {"+1", "x 41", 4, 1217961, "x 42", 4},
        {"-1 at the number's start", "x 41 y", 2, 1217956, "x 40 y", 4},
        {"1.5 - 1", "1.5", 3, 1217956, "0.5", 3},
        {"9.9 + 0.1", "9.9", 3, 43845993, "10", 2},
        {"3 + 0.1", "3", 1, 43845993, "3.1", 3},
        {"-1.5 + 0.1", "-1.5", 4, 43845993, "-1.6", 4},
        {"2.0 - 0.1", "2.0", 3, 43845988, "1.9", 3},
        {"-0.5 - 0.1 keeps the sign", "-0.5", 4, 43845988, "-0.4", 4},
        {"+10", "5", 1, 43847253, "15", 2},
        {"-10", "5", 1, 43847248, "-5", 2},
        {"the integer part beyond 32 bits", "9999999999", 10, 1217961, "9999999999", 10},
        {"a step beyond 32 bits", "2147483647", 10, 1217961, "2147483647", 10},
        {"no number", "abc", 2, 1217961, "abc", 2},
        {"duplicate a line", "ab\ncd\n", 4, 277903926, "ab\ncd\ncd\n", 4},
        {"duplicate the one line of a text", "ab", 1, 277903926, "ab\r\nab", 1},
        {"HEAD00", "..title\r\nx", 4, 492180327, "title\r\nx", 2},
        {"HEAD00 on plain text", "title", 2, 492180327, "title", 2},
        {"TAB", "ab", 1, 25958, "a\tb", 2},
        {"Shift+Tab unindents", "\tab", 2, 934493, "ab", 1},
        {"Enter", "ab", 1, 9077382, "a\r\nb", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.text);
        go(v, c.at);
        EXPECT_NE(vcmd_exec(v, c.id), 0u);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(caret_offset(v), c.caret);
    }
}

TEST_F(EditCmdTest, BackspaceRebuildsCandidatesOnlyWhileSmartInputIsActive) {
    HVIEW v = doc("abc");
    ASSERT_NE(v->hwnd, nullptr);
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        // An open completion popup is what makes smart input active.
        qin_pop.popup = open ? v->hwnd : nullptr;
        EXPECT_EQ(smart_input_on(), open ? 1 : 0);
        go(v, text_len(v->text));
        v->inputpending = 0;
        EXPECT_NE(vcmd_exec(v, VCMD_BS_ID), 0u);
        EXPECT_EQ(v->inputpending, open ? 1u : 0u);
    }
    qin_pop.popup = nullptr;
    EXPECT_EQ(text_of(v->text), "a");
}

TEST_F(EditCmdTest, ReadOnlyViewsAreNotChanged) {
    const uint32_t ids[] = {193936, 251011225, 251011244, 251109126, 748049, 568599964, 244484041, 43786779,
                            183971920, 1224256, 1217961, 277903926, 492180327, 25958};
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        HVIEW v = doc(".ab 12\ncd\n");
        v->readonly = 1;
        go(v, 2);
        EXPECT_EQ(vcmd_exec(v, id), id);
        EXPECT_EQ(text_of(v->text), ".ab 12\ncd\n");
    }
}

TEST_F(EditCmdTest, SelectionsAreWrappedAndConvertedInPlace) {
    struct Case {
        const char* name;
        std::string text;
        int64_t a, b;
        uint32_t id;
        std::string after;
        int64_t sa, sb;  // the selection after; -1 none
    } cases[] = {
        {"bracket over a word", "x word y", 2, 6, 43786779, "x " + kOpen + "word" + kClose + " y", 4, 8},
        {"bracket over two lines goes to the caret", "ab\ncd", 1, 4, 43786779, "ab\nc" + kOpen + kClose + "d", -1, -1},
        {"case of a selection by its first letter", "a Bc dE", 2, 7, 183971920, "a bc de", 2, 7},
        {"case skips trail bytes that look like letters", "\x83\x41xY", 0, 4, 183971920, "\x83\x41XY", 0, 4},
        {"width of a selection", "ab cd", 1, 4, 1224256, "a\x82\x82\x81\x40\x82\x83" "d", 1, 7},
        {"duplicate a selection", "abcd", 1, 3, 277903926, "abcbcd", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.text);
        select(v, c.a, c.b);
        EXPECT_EQ(vcmd_exec(v, c.id), c.id);
        EXPECT_EQ(text_of(v->text), c.after);
        if (c.sa < 0) {
            EXPECT_TRUE(v->selmode == 0 || sel_start(v) == sel_end(v));
            continue;
        }
        ASSERT_NE(v->selmode, 0u);
        EXPECT_EQ(sel_start(v), c.sa);
        EXPECT_EQ(sel_end(v), c.sb);
    }
    // The copy of a selection goes before it, the caret after the copy.
    HVIEW d = doc("abcd");
    select(d, 1, 3);
    vcmd_exec(d, 277903926);
    EXPECT_EQ(caret_offset(d), 3);
}

TEST_F(EditCmdTest, TheDateStampAndTheFileName) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 7;
    vcmd_set_today(&st);
    HVIEW v = doc("ab");
    go(v, 1);
    vcmd_exec(v, 244484041);
    EXPECT_EQ(text_of(v->text), "a//240307-1022 b");
    EXPECT_EQ(caret_offset(v), 15);

    HVIEW f = doc("ab");
    f->text->filename = strdup("/tmp/x\x83\x41.txt");
    go(f, 2);
    vcmd_exec(f, 10732649);
    EXPECT_EQ(text_of(f->text), "ab/tmp/x\x83\x41.txt");
    EXPECT_EQ(caret_offset(f), 14);
}

TEST_F(EditCmdTest, EveryCommandIsOneUndoStep) {
    const std::pair<uint32_t, int64_t> runs[] = {{251011225, 2}, {251011244, 2}, {251109126, 2}, {43786779, 2},
                                                 {183971920, 2}, {1224256, 2},   {43845993, 8},  {277903926, 2},
                                                 {492180327, 2}};
    for (const auto& [id, at] : runs) {
        SCOPED_TRACE(id);
        HVIEW v = doc("..ab 1.5\r\ncd\r\n");
        ASSERT_TRUE(undo_new(v->text));
        go(v, at);
        vcmd_exec(v, id);
        ASSERT_NE(text_of(v->text), "..ab 1.5\r\ncd\r\n");
        EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
        EXPECT_EQ(text_of(v->text), "..ab 1.5\r\ncd\r\n");
        EXPECT_EQ(undo_can(v->text, 0), 0);
    }
}

TEST_F(EditCmdTest, EnterAndTabByTheKindOfView) {
    // A dialog's text field moves the focus to the next control instead of inserting.
    HVIEW a = doc("ab");
    HVIEW b = doc("cd");
    SetWindowLong(b->hwnd, GWL_STYLE, GetWindowLong(b->hwnd, GWL_STYLE) | 0x1000000);
    a->kind = int32_t(VIEWKIND_FIELD);
    go(a, 1);
    SetFocus(a->hwnd);
    vcmd_exec(a, 25958);
    EXPECT_EQ(text_of(a->text), "ab");
    EXPECT_EQ(GetFocus(), b->hwnd);
    a->kind = 0;

    // A field-limited caret takes no TAB.
    HVIEW l = doc("a\tb\n");
    l->fieldlimit = 1;
    go(l, 0);
    vcmd_exec(l, 25958);
    EXPECT_EQ(text_of(l->text), "a\tb\n");

    // Overwriting: TAB goes to the next stop and Enter to the next line, neither inserts.
    HVIEW o = doc("abcdefghijk\r\nxyz");
    o->overwrite = 1;
    o->tabwidth = 4;
    o->halfwidth = layouttest::kHalf;
    go(o, 1);
    vcmd_exec(o, 25958);
    EXPECT_EQ(caret_offset(o), 4);
    vcmd_exec(o, 25958);
    EXPECT_EQ(caret_offset(o), 8);
    vcmd_exec(o, 9077382);
    EXPECT_EQ(caret_offset(o), 13);
    EXPECT_EQ(text_of(o->text), "abcdefghijk\r\nxyz");

    // Enter in a read-only view: on plain text nothing, on a link the link opens.
    HVIEW r = doc("ab http://a.example/x");
    r->readonly = 1;
    go(r, 1);
    const size_t opened = pf::headless()->opened().size();
    vcmd_exec(r, 9077382);
    EXPECT_EQ(pf::headless()->opened().size(), opened);
    // The link's page is in the web cache: it opens from there, nothing is fetched.
    if (HTEXT f = web_cache_file("http://a.example/x")) {
        const std::string p = text_cstr(f);
        text_free(f);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p) << "page";
    }
    go(r, 6);
    vcmd_exec(r, 9077382);
    EXPECT_EQ(pf::headless()->opened().size(), opened);
    EXPECT_EQ(web_active_downloads(), 0);
    EXPECT_EQ(text_of(r->text), "ab http://a.example/x");

    // Multi-line input: TAB goes in on every selected line at the caret's column.
    HVIEW m = doc("ab\ncd\nef\n");
    select(m, 0, 8);
    m->mlinput = 1;
    go(m, 1);
    vcmd_exec(m, 25958);
    EXPECT_EQ(text_of(m->text), "a\tb\nc\td\ne\tf\n");
}
