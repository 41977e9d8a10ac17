// Acting on chosen candidates: remarks of comment parts, source links, descriptions of symbols
// in a nested popup, the occurrence list's context counters, the nested lists of search-field
// words, the matches of the search conditions for a multi-file search line, and the launch
// line's refusal of a path that could add switches.
#include "smart/qinchoose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "cp932.h"
#include "frame/AppDelegate.h"
#include "ime/ime.h"
#include "markup/cond.h"
#include "settings/cfgstate.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "smart/qinline.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

using edittest::EditTest;
namespace fs = std::filesystem;

std::string sj(const char* utf8) { return testcp932::from_utf8(utf8); }

TEST(QinRemarks, CommentPartsBecomeRemarkLines) {
    struct Case {
        const char* what;
        std::string comment;
        uint32_t flags;
        std::string out;
    } cases[] = {
        {"one piece, blank-separated", "// the count", 0, "the count "},
        {"pieces at lone CRs, one line each with q:rem", "// first\r second", 1, "q:rem\tfirst\r\nq:rem\tsecond\r\n"},
        {"lines without prefixes", "// first\r second", 3, "first\r\nsecond\r\n"},
        {"a member kind label", "//KIND:method// call it", 3, sj("`メソッド`") + "\r\ncall it\r\n"},
        {"an unknown kind by name", "//kind:zork// x", 3, "ZORK\r\nx\r\n"},
        {"a namespace line", "//namespace:Sys.IO// files", 3, sj("ネームスペース `Sys.IO`") + "\r\nfiles\r\n"},
        {"only directives leave nothing with flag 2", "//adr:120//KIND:method", 3, ""},
    };
    for (const Case& c : cases) {
        HTEXT t = text_new();
        const int64_t n = qin_put_remarks(t, c.comment.c_str(), c.comment.c_str() + c.comment.size(), c.flags);
        EXPECT_EQ(testcp932::to_utf8(text_string(t)), testcp932::to_utf8(c.out)) << c.what;
        EXPECT_EQ(n, text_len(t)) << c.what;
        text_free(t);
    }
}

class QinChooseTest : public EditTest {
protected:
    AppDelegate delegate;
    HTEXT files = nullptr;

    void SetUp() override {
        EditTest::SetUp();
        cfg_prefs = {};
        HTEXT rec = text_new();
        cfg_prefs_load(rec);
        text_free(rec);
        qin_pop = {};
        pf::App::shared().setDelegate(&delegate);
        files = text_newstr("/src/lib/count.h\r\n/src/api/win.api\r\n");
    }
    void TearDown() override {
        // Closing a nested popup brings its outer one back: close until none is left.
        for (int i = 0; i < 4; i++) {
            if (qin_pop.popup && IsWindow(qin_pop.popup)) DestroyWindow(qin_pop.popup);
            if (qin_pop.outer && IsWindow(qin_pop.outer)) DestroyWindow(qin_pop.outer);
        }
        h().pump();
        qin_pop = {};
        text_free(files);
        pf::App::shared().setDelegate(nullptr);
        cfg_prefs = {};
        EditTest::TearDown();
    }
    // A candidate list of one line whose "fn:" tag names line n of the file list.
    HTEXT cand(const std::string& tags, const std::string& rest, int n) {
        HTEXT l = text_new();
        text_printf(l, "%s fn:%p,%d\t%s\r\n", tags.c_str(), int64_t(reinterpret_cast<intptr_t>(files)), n, rest.c_str());
        text_rewind(l);
        return l;
    }
    std::string shown() {
        HVIEW lv = qin_list_view();
        return lv && lv->text ? testcp932::to_utf8(text_string(lv->text)) : std::string();
    }
};

TEST_F(QinChooseTest, SourceLinksInBothNotations) {
    HTEXT l = cand("q:func", "count\tint\t(int a)\t//adr:42//x", 1);
    HTEXT out = text_new();
    qin_put_source_link(out, l, "\t//adr:42//x", 1);
    EXPECT_EQ(text_string(out), " [count.h](\x1F\"/src/lib/count.h\"(a42)\x1E)");
    text_empty(out, 0);
    qin_put_source_link(out, l, "\t// no address", 0);
    EXPECT_EQ(testcp932::to_utf8(text_string(out)), "｜ count.h《`/src/lib/count.h(a0)》");
    text_free(out);
    text_free(l);
}

TEST_F(QinChooseTest, DescriptionsOpenNested) {
    HVIEW v = edit_view("x\r\n");
    qin_pop.target = v;
    HTEXT first = text_newstr("hit:1\tfirst\r\n");
    ASSERT_NE(qin_show_popup(first, 0), nullptr);
    HWND outer = qin_pop.popup;
    struct Case {
        const char* what;
        std::string tags, rest;
        int file;
        std::string want;  // the description's first line
    } cases[] = {
        {"a function", "q:func", "count\tint\t(int a)\t//adr:42// counts", 1, "..int count(int a)"},
        {"a method's name marks the part before its parenthesis", "q:func", "Set(int)\tvoid\t\t//adr:9", 1,
         "..void ｛Set｝(int)"},
        {"a function whose name has no parenthesis shows it unmarked", "q:func", "count\tint\t\t//adr:1", 1, "..int count"},
        {"a variable", "q:var", "total\tlong\t\t//adr:7", 1, "..VAR ｛total｝ long"},
        {"a definition", "q:define", "MAX\t100\t\t//adr:3", 1, "..#define ｛MAX｝ 100"},
        {"an API entry in Markdown", "q:func", "Open\tHWND\t(int n)\t//adr:0// opens", 2, "## HWND Open(int n)"},
    };
    for (const Case& c : cases) {
        HTEXT l = cand(c.tags, c.rest, c.file);
        const uint32_t kind = qin_tag_id(text_lineptr_cur(l), id_pack("q"));
        EXPECT_EQ(qin_describe(l, kind, 0, nullptr), 1) << c.what;
        EXPECT_EQ(qin_pop.outer, outer) << c.what;
        const std::string s = shown();
        EXPECT_EQ(s.substr(0, s.find('\r')), c.want) << c.what << ": " << s;
        text_free(l);
    }
    // The remarks follow the link.
    HTEXT l = cand("q:func", "count\tint\t(int a)\t//adr:42// counts\r things", 1);
    qin_describe(l, id_pack("func"), 0, nullptr);
    const std::string d = shown();
    EXPECT_NE(d.find("counts"), std::string::npos) << d;
    EXPECT_EQ(d.find("counts things"), std::string::npos) << d;
    EXPECT_GT(d.find("things"), d.find("counts")) << d;
    text_free(l);
    // Not a symbol: nothing.
    HTEXT w = cand("q:word", "thing", 1);
    EXPECT_EQ(qin_describe(w, id_pack("word"), 0, nullptr), 0);
    text_free(w);
    text_free(first);
}

TEST_F(QinChooseTest, AJumpFillsTheResultRecordOfADialogsList) {
    HTEXT l = cand("q:func", "count\tint\t(int a)\t//adr:42", 1);
    HVIEW v = edit_view(text_string(l));  // the dialog's list, on the candidate
    HTEXT rec = text_new();
    v->resultrec = rec;
    EXPECT_EQ(qin_describe(l, id_pack("func"), 626621, v), 626621);
    ASSERT_NE(rec->filename, nullptr);
    EXPECT_STREQ(rec->filename, "/src/lib/count.h");
    EXPECT_EQ(rec->markstart, 42u);
    v->resultrec = nullptr;
    text_free(rec);
    text_free(l);
}

TEST_F(QinChooseTest, OccurrenceCountersStayInTheirRanges) {
    HVIEW v = edit_view("alpha beta gamma\r\nbeta delta beta\r\n");
    HTEXT t = v->text;
    t->ltattr = 1;
    text_linetabinit(t);
    ASSERT_NE(ime_para_analysis(t, 1), nullptr);
    ASSERT_NE(ime_para_analysis(t, 2), nullptr);
    qin_pop.target = v;
    HTEXT first = text_new();
    text_printf(first, "hit:1 q:DOC src:%p para:0 off:6 len:4\tbeta\r\n", int64_t(reinterpret_cast<intptr_t>(t)));
    text_rewind(first);
    ASSERT_NE(qin_show_popup(first, 0), nullptr);
    HVIEW lv = qin_list_view();
    // Deeper: the occurrences of "beta" with one segment each.
    EXPECT_EQ(qin_choose(lv, 626621), 0);
    ASSERT_NE(qin_pop.outer, nullptr);
    EXPECT_EQ(shown(), "\tbeta \r\n\tbeta \r\n\tbeta\r\n");
    HVIEW outer_lv = GetDlgItem(qin_pop.outer, int(QIN_LIST_ID))->view;
    // Less context at the lower bounds changes nothing.
    EXPECT_EQ(qin_choose(outer_lv, 22558368), 0);
    EXPECT_EQ(qin_pop.after, 1);
    EXPECT_EQ(qin_choose(outer_lv, 22558375), 0);
    EXPECT_EQ(qin_pop.before, 0);
    // More context before and after.
    EXPECT_EQ(qin_choose(outer_lv, 812101267), 1);
    EXPECT_EQ(qin_choose(outer_lv, 626621), 1);
    EXPECT_EQ(qin_pop.before, 1);
    EXPECT_EQ(qin_pop.after, 2);
    EXPECT_EQ(shown(), "\talpha beta gamma\r\n\tbeta delta \r\n\tdelta beta\r\n");
    text_free(first);
}

TEST_F(QinChooseTest, ASearchFieldWordListsItsMatchesAndALineWithoutSourceSaysSo) {
    HVIEW v = edit_view("x\r\n");
    qin_pop.target = v;
    HTEXT src = text_newstr("a = count(1);\r\nb = count;\r\ncount(2, 3);\r\n");
    HTEXT first = text_new();
    text_printf(first, "q:DOC qinput:1 src:%p para:15 off:4\tcount\r\n", int64_t(reinterpret_cast<intptr_t>(src)));
    text_rewind(first);
    ASSERT_NE(qin_show_popup(first, 0), nullptr);
    EXPECT_EQ(qin_choose(qin_list_view(), 626621), 0);
    EXPECT_EQ(shown(), "adr:4\tcount(1)\r\nadr:19\tcount\r\nadr:27\tcount(2, 3)\r\n");
    // The cursor sits on the last match at or before the candidate's place.
    HVIEW lv = qin_list_view();
    EXPECT_EQ(text_linenum(lv->text, text_getcur(lv->text)), 2);
    text_free(first);
    text_free(src);
}

TEST_F(QinChooseTest, AGrepLineListsTheMatchesOfTheSearchConditions) {
    const fs::path home = testhome::make("qgrep");
    HVIEW v = edit_view("x\r\n");
    HTEXT src = text_newstr("a = count(1);\r\nb = Count;\r\ncounter(2, 3);\r\n");
    HTEXT first = text_new();
    text_printf(first, "q:grep src:%p\tcount\r\n", int64_t(reinterpret_cast<intptr_t>(src)));
    text_rewind(first);
    struct Case {
        const char* find;
        uint32_t mode;
        int32_t ffind;
        const char* list;
    } cases[] = {
        {"count", 0, 0, "adr:4 para:1\tcount(1)\r\nadr:27 para:3\tcounter(2, 3)\r\n"},
        {"count", 0, int32_t(SRCH_NOCASE),
         "adr:4 para:1\tcount(1)\r\nadr:19 para:2\tCount\r\nadr:27 para:3\tcounter(2, 3)\r\n"},
        {"C[o]u", SMODE_RE, 0, "adr:19 para:2\tCount\r\n"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        HTEXT cond = search_get_cond();
        ASSERT_NE(cond, nullptr);
        rec_settext(cond, SCF_FIND, c.find);
        rec_setint(cond, SCF_FFIND, c.ffind);
        rec_setint(cond, SCF_FFINDM, int32_t(c.mode));
        qin_pop.target = v;
        ASSERT_NE(qin_show_popup(first, 0), nullptr);
        EXPECT_EQ(qin_choose(qin_list_view(), 626621), 0);
        if (*c.list) {
            ASSERT_NE(qin_pop.outer, nullptr);
            EXPECT_EQ(shown(), c.list);
        }
        for (int i = 0; i < 4; i++) {
            if (qin_pop.popup && IsWindow(qin_pop.popup)) DestroyWindow(qin_pop.popup);
            if (qin_pop.outer && IsWindow(qin_pop.outer)) DestroyWindow(qin_pop.outer);
        }
        h().pump();
        qin_pop = {};
    }
    search_cond_free();
    text_free(first);
    text_free(src);
    path_cleanup();
    cfg_cleanup();
    fs::remove_all(home);
}

TEST_F(QinChooseTest, ALaunchRefusesAPathThatWouldEndItsWord) {
    // A double quote would close the file word and let the rest read as switches.
    EXPECT_EQ(qin_open_at("/tmp/a\" -exec x", 10, 0x2), 0);
    EXPECT_EQ(qin_open_at("", 10, 0x2), 0);
}

}  // namespace
