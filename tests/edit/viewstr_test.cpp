// String properties of a view, narrowing by pattern, column definitions written back from a
// column layout, the caret line's cells and the two macro functions.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "edit/filter.h"
#include "edit/keydown.h"
#include "edit/viewstr.h"
#include "macro/vmtext.h"
#include "macro/yxapi.h"
#include "tests/edit/editfixture.h"
#include "tests/shell.h"
#include "text/search.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/fold.h"
#include "view/viewpane.h"

using namespace edittest;

namespace {

std::string str(const char* s) { return s ? s : "<null>"; }

}  // namespace

class ViewStrTest : public EditTest {
protected:
    // The text lines of the shown rows, without their breaks.
    static std::vector<std::string> shown(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        std::vector<std::string> out;
        for (int64_t n = 1; n <= view_line_total(v); n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!view_line_visible(v, r)) continue;
            std::string s = row(v, n);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            // The empty row after the last line break is no text line.
            if (!s.empty() || int64_t(r->pos) < text_len(v->text)) out.push_back(s);
        }
        return out;
    }
};

TEST_F(ViewStrTest, OwnerAndPlaceholderKeepTheFirstField) {
    HVIEW v = edit_view("x\n");
    EXPECT_EQ(view_set_info_str(v, VSTR_OWNER, "owner\tmore"), 1);
    EXPECT_EQ(view_set_info_str(v, VSTR_PLACEHOLDER, sjis("入力してください\r\nnext").c_str()), 1);
    HTEXT t = text_newstr("from a text");
    EXPECT_EQ(view_set_info_str(v, VSTR_OWNER, t), 1);
    text_free(t);
    EXPECT_EQ(str(view_get_info_str(v, VSTR_OWNER)), "from a text");
    EXPECT_EQ(str(view_get_info_str(v, VSTR_PLACEHOLDER)), sjis("入力してください"));
    EXPECT_EQ(view_set_info_str(v, VSTR_OWNER, nullptr), 1);
    EXPECT_EQ(view_get_info_str(v, VSTR_OWNER), nullptr);

    // Unknown ids and a null view answer 0 and null.
    EXPECT_EQ(view_set_info_str(v, 12345, "x"), 0);
    EXPECT_EQ(view_get_info_str(v, 12345), nullptr);
    EXPECT_EQ(view_set_info_str(nullptr, VSTR_OWNER, "x"), 0);
    EXPECT_EQ(view_get_info_str(nullptr, VSTR_OWNER), nullptr);
}

TEST_F(ViewStrTest, NarrowingShowsTheLinesThatMatch) {
    const std::string doc = sjis("りんご みかん\nりんご\nみかん\nぶどう\nりんごとみかん\n");
    struct Case {
        uint32_t id;
        const char* pattern;
        std::vector<const char*> lines;
    } cases[] = {
        // Words joined by a space are alternatives.
        {VSTR_NARROW, "りんご みかん", {"りんご みかん", "りんご", "みかん", "りんごとみかん"}},
        {VSTR_NARROW, "ぶどう　みかん", {"りんご みかん", "みかん", "ぶどう", "りんごとみかん"}},
        {VSTR_NARROW, "ぶどう", {"ぶどう"}},
        // The raw kind searches the pattern as it stands, space included.
        {VSTR_NARROW_RAW, "りんご みかん", {"りんご みかん"}},
        {VSTR_NARROW_RAW, "なし", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        HVIEW v = edit_view(doc);
        EXPECT_EQ(view_set_info_str(v, c.id, sjis(c.pattern).c_str()), 1);
        std::vector<std::string> want;
        for (const char* l : c.lines) want.push_back(sjis(l));
        EXPECT_EQ(shown(v), want);
        // Only the kind that set it reads it back.
        uint32_t other = c.id == VSTR_NARROW ? VSTR_NARROW_RAW : VSTR_NARROW;
        EXPECT_EQ(str(view_get_info_str(v, c.id)), sjis(c.pattern));
        EXPECT_EQ(view_get_info_str(v, other), nullptr);
        EXPECT_EQ(vcmd_narrowed(v), 1);

        // Escape's way out: no pattern removes it, every line is back.
        EXPECT_EQ(view_set_info_str(v, VSTR_NARROW, nullptr), 1);
        EXPECT_EQ(vcmd_narrowed(v), 0);
        EXPECT_EQ(view_get_info_str(v, c.id), nullptr);
        EXPECT_EQ(shown(v).size(), 5u);
    }
}

TEST_F(ViewStrTest, TheSameNarrowingTwiceLaysOutOnce) {
    HVIEW v = edit_view("abc\nxyz\nabd\n");
    vcmd_set_narrow(v, VSTR_NARROW, "ab", 0);
    ASSERT_EQ(shown(v).size(), 2u);
    // A mark on a built row survives as long as nothing lays the view out again.
    view_line(v, 1, 0)->flags |= DLF_MARKED;
    vcmd_set_narrow(v, VSTR_NARROW, "ab\tignored", 0);
    EXPECT_TRUE(view_line(v, 1, 0) && (view_line(v, 1, 0)->flags & DLF_MARKED));
    // Other flags, another kind or another pattern start a new layout.
    vcmd_set_narrow(v, VSTR_NARROW, "ab", SRCH_NOCASE);
    EXPECT_FALSE(view_line(v, 1, 1) && (view_line(v, 1, 0)->flags & DLF_MARKED));
    view_line(v, 1, 1)->flags |= DLF_MARKED;
    vcmd_set_narrow(v, VSTR_NARROW_RAW, "ab", SRCH_NOCASE);
    EXPECT_FALSE(view_line(v, 1, 1) && (view_line(v, 1, 0)->flags & DLF_MARKED));
    EXPECT_EQ(shown(v), (std::vector<std::string>{"abc", "abd"}));
    // An empty first field is no pattern.
    vcmd_set_narrow(v, VSTR_NARROW_RAW, "\tab", 0);
    EXPECT_EQ(shown(v).size(), 3u);
}

TEST_F(ViewStrTest, NarrowingKeepsTheCaretOffset) {
    HVIEW v = edit_view("one\ntwo\nthree\ntwo again\n");
    text_setcur(v->text, 9);  // "three", offset 1
    caret_sync(v);
    vcmd_set_narrow(v, VSTR_NARROW, "t", 0);
    EXPECT_EQ(caret_offset(v), 9);
    vcmd_set_narrow(v, VSTR_NARROW, nullptr, 0);
    EXPECT_EQ(caret_offset(v), 9);
}

TEST_F(ViewStrTest, RecordIdsByIdentifierOrName) {
    RECID id{};
    EXPECT_NE(vcmd_parse_recid("<1-2-3-4>\tname", &id, 0), 0);
    RECID want{};
    rec_idparse(&want, "<1-2-3-4>");
    EXPECT_EQ(memcmp(&id, &want, sizeof id), 0);
    EXPECT_EQ(vcmd_parse_recid(nullptr, &id, 0), 0);
    // A name needs a settings kind to be looked up in.
    EXPECT_EQ(vcmd_parse_recid("標準", &id, 0), 0);

    // A record that cannot be had leaves the view as it was.
    HVIEW v = edit_view("x\n");
    events.clear();
    EXPECT_EQ(view_set_info_str(v, VSTR_COLORSET, "no such set"), 0);
    EXPECT_EQ(view_set_info_str(v, VSTR_TEXTTYPE, nullptr), 0);
    EXPECT_EQ(view_set_info_str(v, VSTR_PRINTSET, ""), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view_set_info_str(v, VSTR_PRINTSET, "<1-2-3-4>"), 1);
    EXPECT_EQ(events, (std::vector<Event>{{VEV_COMMAND_DONE, 0}}));
}

TEST_F(ViewStrTest, ColumnDefinitionsInBothForms) {
    HVIEW v = edit_view("a\tb\tc\n");
    v->halfwidth = 8;
    HTEXT t = text_new();
    text_addstr(t, "old");
    EXPECT_EQ(vcmd_info_text(v, VINFO_COLUMNS1, t), 0);  // no column layout
    EXPECT_EQ(text_len(t), 0);

    // Columns of 10 and 12 characters and a last one taking the rest of the 300 px client.
    ASSERT_EQ(vcmd_set_columns(v, sjis("w=10 id=NAME k=idxstt,w=12 h=見出し 二,w=-1").c_str()), 3);
    EXPECT_EQ(vcmd_has_column_kind(v, COLKIND_IDXSTT), 1);
    EXPECT_EQ(vcmd_has_column_kind(v, COLKIND_MARKUP_RIGHT), 0);
    struct Case {
        int32_t gap;
        const char* oneline;
    } cases[] = {
        {0, "w=10 id=name k=idxstt,w=12 h=見出し 二,w=p124"},  // 124 px is no whole number of characters
        {2, "w=10 id=name k=idxstt,w=12 h=見出し 二,w=15"},    // 300 - 82 - 98 = 120 px, 15 characters
        {200, "w=10 id=name k=idxstt,w=12 h=見出し 二,w=-276"},
    };
    for (const Case& c : cases) {
        v->columngap = c.gap;
        EXPECT_EQ(vcmd_info_text(v, VINFO_COLUMNS1, t), 1);
        EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), sjis(c.oneline));
    }
    v->columngap = 0;
    EXPECT_EQ(vcmd_info_text(v, VINFO_COLUMNS, t), 1);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))),
              sjis("w:10\tid:name\tk:idxstt\r\nw:12\th:見出し 二\r\nw:p124\r\n"));
    EXPECT_EQ(tobj_getint(t, TPROP_COLUMNDEF), 1);

    // The line form reads back as the same layout; numeric ids are written as numbers; a width
    // in pixels that is a whole number of characters is written in characters.
    HTEXT def = text_new();
    text_addtext(def, "w:p16\tid:77\r\nw:3\r\n");
    ASSERT_EQ(vcmd_set_columns(v, def), 2);
    text_free(def);
    EXPECT_EQ(vcmd_info_text(v, VINFO_COLUMNS1, t), 1);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "w=2 id=77,w=p284");
    // Without a character width every width is a plain number of pixels.
    v->halfwidth = 0;
    EXPECT_EQ(vcmd_info_text(v, VINFO_COLUMNS1, t), 1);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "w=16 id=77,w=284");
    text_free(t);
}

TEST_F(ViewStrTest, CaretCellsOfAShownLineOnly) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = edit_view("# A\nbody\tcell\n# B\n");
    v->role = 53;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    HTEXT t = text_new();
    v->caretdisp = 2;
    EXPECT_EQ(vcmd_info_text(v, VINFO_CARETCELLS, t), 1);
    std::string s(text_cstr(t), size_t(text_len(t)));
    EXPECT_EQ(s, "body\tcell");  // plain: cells separated by a TAB, no line break

    ASSERT_NE(view_fold(v, 1, FOLD_ON), 0);
    text_clear(t);
    text_addstr(t, "kept");
    EXPECT_EQ(vcmd_info_text(v, VINFO_CARETCELLS, t), 0);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "kept");
    EXPECT_EQ(vcmd_info_text(v, VINFO_CARETCELLS, reinterpret_cast<HTEXT>(const_cast<char*>("str"))), 0);
    EXPECT_EQ(vcmd_info_text(v, 1, t), 0);
    text_free(t);
}

TEST_F(ViewStrTest, MacroRectangleAndObjectField) {
    HVIEW v = edit_view("x\n");
    const int32_t r[4] = {10, 20, 110, 220};
    EXPECT_EQ(view_set_rect_api(v, r), 1);
    EXPECT_EQ(v->pane.fixed[0], 10);
    EXPECT_EQ(v->pane.fixed[3], 220);
    EXPECT_TRUE(v->pane.bits & VP_FIXED);
    const int64_t obj[5] = {1, 2, 3, 44, 5};
    EXPECT_EQ(api_object_field(obj), 44);
    EXPECT_EQ(api_object_field(nullptr), 0);
}

TEST_F(ViewStrTest, SettingNames) {
    HVIEW v = edit_view("x\n");
    EXPECT_EQ(vcmd_setting_text(v, 1), nullptr);
    HTEXT defaults = vcmd_setting_text(nullptr, VSET_PROP);
    ASSERT_NE(defaults, nullptr);
    text_free(defaults);
    EXPECT_EQ(vcmd_setting_text(nullptr, VSET_COLORSET), nullptr);
}

TEST_F(ViewStrTest, EscapeEndsTheNarrowing) {
    HVIEW v = edit_view("abc\nxyz\n");
    vcmd_set_narrow(v, VSTR_NARROW, "ab", 0);
    ASSERT_EQ(shown(v).size(), 1u);
    vcmd_keydown(v, WM_KEYDOWN, 27, 0);
    EXPECT_EQ(vcmd_narrowed(v), 0);
    EXPECT_EQ(shown(v).size(), 2u);
}

TEST_F(ViewStrTest, MacroPropertiesReachTheView) {
    HVIEW v = edit_view("x\n");
    uint64_t obj = uint64_t(uintptr_t(v));
    EXPECT_EQ(vm_view_set(obj, VMK_STR, VSTR_OWNER, uint64_t(uintptr_t("mine"))), 1);
    EXPECT_EQ(str(reinterpret_cast<const char*>(uintptr_t(vm_view_get(obj, VMK_STR, VSTR_OWNER)))), "mine");
    EXPECT_EQ(vm_view_call(obj, 759887730, 1, 0), 0);  // an operation of vcmd_do
    HTEXT t = text_new();
    ASSERT_EQ(vcmd_set_columns(v, "w=4"), 1);
    EXPECT_EQ(vm_view_call(obj, VINFO_COLUMNS1, uint64_t(uintptr_t(t)), VMK_TEXT), 1);
    text_free(t);
    EXPECT_NE(vm_api_lookup(529), nullptr);
    EXPECT_NE(vm_api_lookup(673), nullptr);
}

TEST_F(ViewStrTest, CaretCellsOfAMailIndexComeInItsOrder) {
    HVIEW v = edit_view("f1\tf2\tf3\tf4\tf5\tf6\tf7\tf8\tf9\tf10\nx\ty\n");
    ASSERT_EQ(vcmd_set_columns(v, "w=2 k=idxstt,w=4,w=-1"), 3);
    HTEXT t = text_new();
    v->caretdisp = 1;
    EXPECT_EQ(vcmd_info_text(v, VINFO_CARETCELLS, t), 1);
    // The status column shows the mail store's status text in place of its field: none without a
    // mail store.
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "f8\t\tf2\tf3\tf4\tf5\tf6\tf7\tf9");
    // Missing fields stay empty.
    v->caretdisp = 2;
    EXPECT_EQ(vcmd_info_text(v, VINFO_CARETCELLS, t), 1);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "\t\ty\t\t\t\t\t\t");
    text_free(t);
}

TEST_F(ViewStrTest, NarrowingAgreesWithGrep) {
    const std::string utf8 =
        "春はあけぼの。やうやう白くなりゆく山ぎは、\n"
        "すこしあかりて、紫だちたる雲のほそくたなびきたる。\n"
        "夏は夜。月のころはさらなり。\n"
        "やみもなほ、蛍の多く飛びちがひたる。\n"
        "秋は夕暮れ。夕日のさして山の端いと近うなりたるに、\n"
        "冬はつとめて。雪の降りたるは言ふべきにもあらず。\n"
        "白き灰がちになりてわろし。 夏も冬も\n";
    char path[] = "/tmp/viewstr_grepXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, utf8.data(), utf8.size()), ssize_t(utf8.size()));
    close(fd);
    struct Case {
        uint32_t id;
        const char* pattern;
        const char* grep;
    } cases[] = {
        {VSTR_NARROW, "白 夏", "-e 白 -e 夏"},
        {VSTR_NARROW, "山　雪", "-e 山 -e 雪"},
        {VSTR_NARROW, "たる", "-e たる"},
        {VSTR_NARROW_RAW, "。 夏", "-e '。 夏'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        HVIEW v = edit_view(sjis(utf8.c_str()));
        vcmd_set_narrow(v, c.id, sjis(c.pattern).c_str(), 0);
        std::string got;
        while (layout_extend(v, 0) > 0) {
        }
        for (int64_t n = 1; n <= view_line_total(v); n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (view_line_visible(v, r) && r->len > 0) got += std::to_string(text_linenum(v->text, int64_t(r->pos))) + "\n";
        }
        std::string want = testshell::output(std::string("grep -n -F ") + c.grep + " " + path + " | cut -d: -f1");
        EXPECT_EQ(got, want);
        EXPECT_FALSE(want.empty());
    }
    unlink(path);
}
