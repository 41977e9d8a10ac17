// The view filter: narrowing checked against grep on a Japanese text in Shift-JIS and UTF-8,
// the caret around setting, typing into and removing a filter, and the filter bar.
#include "tests/edit/editfixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/filter.h"
#include "edit/keydown.h"
#include "edit/viewstr.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "ui/window.h"
#include "text/textline.h"
#include "view/fold.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

// JIS X 0208 prose, half-width kana and TABs; LF line ends.
const char* const kFixture =
    "吾輩は猫である。名前はまだ無い。\n"
    "どこで生れたかとんと見当がつかぬ。\n"
    "\tﾊﾝｶｸｶﾅの行と東京の話。\n"
    "猫の額ほどの庭に、犬が一匹いた。\n"
    "\n"
    "東京へ行く汽車は、朝の七時に出る。\n"
    "犬も歩けば棒に当たる。\n"
    "ｶﾀｶﾅ\t猫\tﾈｺ\n"
    "雨の日の東京の猫。\n"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n"
    "吾輩はここで始めて人間というものを見た。\n"
    "猫 犬 の並び\n"
    "猫犬の並び\n"
    "表の最後の行にも猫。\n";

std::string shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string decode(const std::string& bytes, uint32_t code) {
    HTEXT t = code_decode(bytes.data(), int64_t(bytes.size()), code);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

class FilterTest : public EditTest {
protected:
    std::string dir;
    void SetUp() override {
        EditTest::SetUp();
        char tmpl[] = "/tmp/vvfilterXXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    void TearDown() override {
        EditTest::TearDown();
        shell("rm -rf '" + dir + "'");
    }
    // Line numbers grep prints for the patterns, one -e each.
    std::set<int64_t> grep(const std::string& file, const std::vector<std::string>& patterns) {
        std::string list;
        for (const std::string& p : patterns) list += p + "\n";
        write_file(dir + "/patterns", list);
        std::set<int64_t> lines;
        std::istringstream in(shell("LC_ALL=C grep -n -F -f '" + dir + "/patterns' '" + file + "'"));
        std::string line;
        while (std::getline(in, line)) lines.insert(std::atoll(line.c_str()));
        return lines;
    }
    // The text lines (from 1) of the visible rows.
    static std::set<int64_t> visible(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        std::set<int64_t> out;
        HTEXT t = v->text;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (!view_line_visible(v, r) || int64_t(r->pos) >= text_len(t)) continue;
            int64_t line = 1;
            for (int64_t i = 0; i < int64_t(r->pos); i++) line += *text_posptr(t, i) == '\n';
            out.insert(line);
        }
        return out;
    }
    bool sent(uint32_t id, int64_t value) const {
        for (const Event& e : events)
            if (e.id == id && e.value == value) return true;
        return false;
    }
};

TEST_F(FilterTest, NarrowingAgreesWithGrepInShiftJisAndUtf8) {
    const std::string u8 = dir + "/text.utf8", sj = dir + "/text.sjis";
    write_file(u8, kFixture);
    ASSERT_EQ(system(("iconv -f UTF-8 -t CP932 '" + u8 + "' > '" + sj + "'").c_str()), 0);
    const std::string crlf = dir + "/text.crlf";
    ASSERT_EQ(system(("sed -e 's/$/\r/' '" + sj + "' > '" + crlf + "'").c_str()), 0);
    const std::string cat = "\xE7\x8C\xAB", tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC", dog = "\xE7\x8A\xAC";
    const std::set<int64_t> cats = grep(u8, {cat}), either = grep(u8, {tokyo, dog}),
                            spaced = grep(u8, {cat + " " + dog});
    ASSERT_EQ(cats.size(), 7u);
    ASSERT_EQ(spaced.size(), 1u);
    const std::set<int64_t> all = grep(u8, {""});

    struct Source {
        const char* name;
        std::string internal;
    } sources[] = {
        {"CP932", decode(read_file(sj), CODE_SJIS)},
        {"CP932 CR LF", decode(read_file(crlf), CODE_SJIS)},
        {"UTF-8", decode(read_file(u8), CODE_UTF)},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        HVIEW v = edit_view(s.internal);
        events.clear();
        // FILTER as a view property: a text filter with the plain search.
        EXPECT_EQ(view_set_info_str(v, VPROP_FILTER, sjis(cat).c_str()), 1);
        EXPECT_EQ(visible(v), cats);
        EXPECT_TRUE(sent(VEV_FILTER_CHANGING, 0));
        EXPECT_TRUE(sent(VEV_FILTER, 1));
        ASSERT_TRUE(filterbar_window(v));
        char bar[64];
        filterbar_text(v, bar, int(sizeof bar));
        EXPECT_EQ(std::string(bar), sjis(cat));
        EXPECT_EQ(vcmd_clear_filter(v), 0);  // no filter is left to show lines through
        EXPECT_FALSE(vcmd_filter(v));
        EXPECT_FALSE(filterbar_window(v));
        EXPECT_EQ(visible(v), all);

        // Space-separated words: a line with any of them; the raw pattern keeps its space.
        view_set_info_str(v, VSTR_NARROW, sjis(tokyo + " " + dog).c_str());
        EXPECT_EQ(visible(v), either);
        view_set_info_str(v, VSTR_NARROW_RAW, sjis(cat + " " + dog).c_str());
        EXPECT_EQ(visible(v), spaced);
        // A filter on top of a narrowing shows the lines that pass both.
        vcmd_set_filter(v, sjis(cat).c_str(), VFF_NOCASE);
        EXPECT_EQ(visible(v), spaced);
        vcmd_clear_filter(v);
        view_set_info_str(v, VSTR_NARROW_RAW, nullptr);
        EXPECT_EQ(visible(v), all);
    }
}

TEST_F(FilterTest, ReadingMatchReadsTheRomajiAsKana) {
    HVIEW v = edit_view(sjis("にほんご\nenglish\nニホン\nnihon\nにほ\n"));
    v->readmatch = 1;
    vcmd_set_filter(v, "nihon", 0);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 4}));  // にほん, and the letters themselves
    ASSERT_TRUE(v->filtermatch);
    EXPECT_EQ(std::string(text_cstr(v->filtermatch), size_t(text_len(v->filtermatch))), sjis("にほん"));
    // Letters that are no romaji stay as they are.
    vcmd_set_filter(v, "q1", 0);
    EXPECT_FALSE(v->filtermatch);
    v->readmatch = 0;
    vcmd_set_filter(v, "nihon", 0);
    EXPECT_FALSE(v->filtermatch);
    EXPECT_EQ(visible(v), (std::set<int64_t>{4}));
    vcmd_clear_filter(v);
}

TEST_F(FilterTest, BackspaceKeepsTheCaretAndEscapeReturnsIt) {
    HVIEW v = edit_view("apple\nbanana\napricot\ncherry\n");
    HTEXT t = v->text;
    const int64_t cherry = 21, apricot = 13;
    text_setcur(t, cherry + 2);
    caret_sync(v);
    // The caret's line is hidden: the first shown line after it, else the first of the view.
    EXPECT_EQ(vcmd_set_filter(v, "ap", VFF_TYPED), 1);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 3}));
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_EQ(vcmd_filter_saved_offset(v), cherry + 2);
    // The word filter highlights its first word.
    vcmd_filter_space(v);
    vcmd_filter_type(v, "pr");
    EXPECT_EQ(std::string(text_cstr(vcmd_filter(v))), "ap pr");
    EXPECT_EQ(visible(v), (std::set<int64_t>{3}));
    ASSERT_TRUE(v->hlstr);
    EXPECT_STREQ(v->hlstr, "ap");

    // Backspace down to nothing: the filter goes, the caret keeps its text offset.
    text_setcur(t, apricot + 4);
    caret_sync(v);
    int steps = 0;
    while (vcmd_filter(v) && steps < 10) {
        EXPECT_EQ(vcmd_filter_backspace(v), 1);
        steps++;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(caret_offset(v), apricot + 4);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(vcmd_filter_backspace(v), 0);

    // Escape puts the caret back where it was when the filter was set.
    text_setcur(t, 1);
    caret_sync(v);
    vcmd_set_filter(v, "cher", VFF_TYPED);
    EXPECT_EQ(caret_offset(v), cherry);
    EXPECT_EQ(vcmd_keydown(v, WM_KEYDOWN, KD_ESCAPE), 1);
    EXPECT_FALSE(vcmd_filter(v));
    EXPECT_EQ(caret_offset(v), 1);
    EXPECT_EQ(ovw_clear_filter(t, 1), 0);  // nothing left to clear
}

TEST_F(FilterTest, FoldsOpenBeforeTheFilterComeBackAfterEscape) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = edit_view("# A\nbody a\n## B\nb1\n# C\nc1\n");
    v->role = 53;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    ASSERT_NE(view_fold(v, 3, FOLD_ON), 0);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 2, 3, 5, 6}));
    vcmd_set_filter(v, "b", VFF_NOCASE);
    EXPECT_EQ(visible(v), (std::set<int64_t>{2, 3, 4}));
    EXPECT_EQ(vcmd_keydown(v, WM_KEYDOWN, KD_ESCAPE), 1);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 2, 3, 5, 6}));
    EXPECT_FALSE(v->filterfolds);
}

TEST_F(FilterTest, KindsOfConditionAndViewsWithoutFilters) {
    HVIEW v = edit_view("m1\tx y g\nm2\tx y 4\nm3\tx y s\n");
    // A list-mark filter names its mark in the bar; backspace on its empty condition removes it.
    EXPECT_EQ(vcmd_set_filter(v, reinterpret_cast<const void*>(uintptr_t(LISTMARK_SENT)), VFF_LISTMARK), 1);
    EXPECT_EQ(visible(v), (std::set<int64_t>{1, 3}));
    char bar[64];
    filterbar_text(v, bar, int(sizeof bar));
    EXPECT_EQ(std::string(bar), sjis("(送信)"));
    EXPECT_EQ(vcmd_filter_backspace(v), 1);
    EXPECT_FALSE(vcmd_filter(v));

    // No shown line: the filter stays, with its bar, and reports 0.
    events.clear();
    EXPECT_EQ(vcmd_set_filter(v, "zzz", VFF_NOCASE), 0);
    EXPECT_TRUE(vcmd_filter(v));
    EXPECT_TRUE(sent(VEV_FILTER, 0));
    EXPECT_EQ(visible(v), (std::set<int64_t>{}));
    // The bar: a "YXPANE" child with its control id and style, painted through the filter.
    HWND bar_w = filterbar_window(v);
    ASSERT_TRUE(bar_w);
    EXPECT_EQ(GetParent(bar_w), v->hwnd);
    EXPECT_EQ(bar_w->id, int32_t(FILTERBAR_ID));
    EXPECT_TRUE(bar_w->style & FILTERBAR_STYLE);
    uint16_t cls[16] = {};
    GetClassName(bar_w, cls, 16);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(cls)), u"YXPANE");
    HDC dc = GetDC(bar_w);
    const int32_t content = filterbar_paint(v, dc, 1);
    EXPECT_GT(content, 0);
    ReleaseDC(bar_w, dc);
    // Across the top one pixel in, a line and two pixels high; compact: at the right, its
    // content wide, a line and a half high.
    RECT client{}, at{};
    GetClientRect(v->hwnd, &client);
    win_get_rect_in_parent(bar_w, &at);
    EXPECT_EQ(at.left, 1);
    EXPECT_EQ(at.top, 0);
    EXPECT_EQ(at.right, client.right);
    EXPECT_EQ(at.bottom - at.top, v->lineheight + 2);
    filterbar_compact = 1;
    filterbar_update(v, 1);
    win_get_rect_in_parent(bar_w, &at);
    filterbar_compact = 0;
    EXPECT_EQ(at.right, client.right);
    EXPECT_EQ(at.right - at.left, std::min(15 * v->fullwidth, content + 4));
    EXPECT_EQ(at.bottom - at.top, v->lineheight * 3 / 2);
    // A null condition with flags 0 only removes the filter.
    EXPECT_EQ(vcmd_set_filter(v, nullptr, 0), 0);
    EXPECT_FALSE(vcmd_filter(v));
    EXPECT_FALSE(filterbar_window(v));

    // The bar's menu names its commands; their packed ids are the ones the bar runs.
    EXPECT_EQ(id_pack("FILTER"), uint32_t(VPROP_FILTER));
    EXPECT_EQ(id_pack("CLOSE"), 5618849u);

    // Search conditions filter by their advanced pattern list (FINDH, one pattern "m3"); without
    // a list nothing matches.
    HTEXT conds = text_new();
    rec_settext(conds, 292108, "m3");
    rec_setint(conds, 10369804, 0);
    EXPECT_EQ(vcmd_filter_by_search(v, conds), 0);
    EXPECT_EQ(visible(v), (std::set<int64_t>{}));
    rec_setraw(conds, 10515896, "[8c]FIND=m3  ");
    EXPECT_EQ(vcmd_filter_by_search(v, conds), 1);
    EXPECT_EQ(visible(v), (std::set<int64_t>{3}));
    text_free(conds);
    vcmd_clear_filter(v);

    // Diary views, field mode and previews keep no condition.
    v->kind = int32_t(VIEWKIND_DIARY);
    EXPECT_EQ(vcmd_set_filter(v, "m1", VFF_NOCASE), 0);
    EXPECT_FALSE(vcmd_filter(v));
    v->kind = 0;
    v->previewbyte = 1;
    vcmd_set_filter(v, "m1", VFF_NOCASE);
    EXPECT_FALSE(vcmd_filter(v));
    v->previewbyte = 0;

    // Typed text goes into filters of the list kinds, not into pick lists or documents.
    struct Case {
        int32_t kind;
        bool typing;
    } cases[] = {{572240, true}, {741623592, true}, {int32_t(VIEWKIND_LIST), true}, {0, false},
                 {int32_t(VIEWKIND_MENUBAR), false}};
    for (const Case& c : cases) {
        v->kind = c.kind;
        EXPECT_EQ(vcmd_filter_typing(v), c.typing ? 1 : 0) << c.kind;
    }
    v->kind = 572240;
    v->vi.w[VIW_MISC] |= VIM_ONEBIT;
    EXPECT_EQ(vcmd_filter_typing(v), 0);
    v->vi.w[VIW_MISC] &= ~VIM_ONEBIT;
    v->kind = 0;
    v->propitem = 1;
    EXPECT_EQ(vcmd_filter_typing(v), 1);
    v->propitem = 0;
}

}  // namespace
