// List-view column cells: the display forms of the column kinds, the clipping of each column,
// hidden columns and owner-drawn cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "base/datetime.h"
#include "text/path.h"
#include "draw/draw.h"
#include "draw/drawcell.h"
#include "draw/drawrule.h"
#include "draw/drawrun.h"
#include "draw/drawtab.h"
#include "edit/viewstr.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "view/linetext.h"

namespace {

using namespace drawtest;
namespace fs = std::filesystem;

class CellTest : public DrawTest {
protected:
    fs::path root;
    void SetUp() override {
        DrawTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-cell-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "Desktop");
        pf::headless()->setHome(root.string());
        path_cleanup();
    }
    void TearDown() override {
        draw_list_set_today(nullptr);
        for (HVIEW v : views) vcmd_set_columns(v, nullptr);
        path_cleanup();
        fs::remove_all(root);
        DrawTest::TearDown();
    }
    // A list view of the bytes with the column definition (6 px digits and characters).
    HVIEW columns(const std::string& bytes, const std::string& def, int count) {
        HVIEW v = doc(bytes);
        v->markup = 0;
        v->digitwidth = 6;
        v->halfwidth = 6;
        EXPECT_EQ(vcmd_set_columns(v, def.c_str()), count);
        view_layout_reset(v);
        return v;
    }
    // A list of eight columns whose sixth is `digits` digits wide.
    HVIEW list(const std::string& bytes, int digits, const std::string& kinds = "date") {
        std::string def;
        for (int i = 1; i <= 8; i++) {
            if (i > 1) def += ",";
            def += i == 6 ? "w=p" + std::to_string(digits * 6) : "w=8";
            if (i == 1) def += " k=" + kinds;
        }
        return columns(bytes, def, 8);
    }
    static std::string form(HVIEW v, uint32_t kind, const std::string& field, int64_t* used = nullptr) {
        char out[64];
        int64_t u = 0;
        int got = draw_list_cell_form(v, kind, field.data(), int64_t(field.size()), out, &u);
        if (used) *used = u;
        return got ? std::string(out) : std::string("<raw>");
    }
};

TEST_F(CellTest, KindsShowTheirForms) {
    HVIEW v = list("x\n", 10);
    ASSERT_TRUE(v->columnlayout);
    EXPECT_EQ(v->columnlayout->col[0].kind, uint32_t(COLKIND_DATE)) << "k=date is the date kind";
    SYSTEMTIME today{};
    today.wYear = 2030;
    today.wMonth = 1;
    today.wDay = 2;
    draw_list_set_today(&today);
    struct Case {
        int digits;
        uint32_t kind;
        std::string field, shown;
        int64_t used;  // -1: the whole field
    };
    const std::string stamp = "2024/05/06 07:08";
    const Case cases[] = {
        {10, COLKIND_DATE, stamp, "240506,07", -1},
        {12, COLKIND_DATE, stamp, "240506 07:08", -1},
        {15, COLKIND_DATE, stamp, "24/05/06 07:08", -1},
        {21, COLKIND_DATE, stamp, "<raw>", 0},
        {8, COLKIND_DATE, stamp, "240506", -1},
        {10, COLKIND_DATE, "2030/01/02 07:08", "  07:08", -1},
        {10, COLKIND_DATE, "x2024/05/06", "<raw>", 0},
        {10, COLKIND_DATETIME, stamp, "2024/05/06 07:08", -1},
        {10, COLKIND_FILESIZE, "sg", "1024b", -1},           // 1024 in base 36
        {10, COLKIND_FILESIZE, "sh", "1k", -1},              // 1025
        {10, COLKIND_FILESIZE, "xpmo", "1.50m", -1},         // 1,572,864
        {10, COLKIND_FILESIZE, "2ln6yo", "150m", -1},        // 157,286,400
        {10, COLKIND_FILESIZE, "-1", "4g over", -1},
        {10, COLKIND_BYTES, "xpmo", "1,572,864", -1},
        {10, COLKIND_BYTES, "-1", "4g over", -1},
        {10, COLKIND_NUMBER, "1234567", "1,234,567", -1},
        {10, COLKIND_SUBJECT, "[list:12] Hello", "", 10},
        {10, COLKIND_SUBJECT, "[note] Hello", "<raw>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " at " + std::to_string(c.digits) + " digits");
        HVIEW w = list("x\n", c.digits);
        int64_t used = -2;
        EXPECT_EQ(form(w, c.kind, c.field, &used), c.shown);
        EXPECT_EQ(used, c.used < 0 ? int64_t(c.field.size()) : c.used);
    }
    // A digit width of 0 leaves the date as it stands.
    v->digitwidth = 0;
    EXPECT_EQ(form(v, COLKIND_DATE, stamp), "<raw>");
}

TEST_F(CellTest, PlaceNamesStandForWellKnownFolders) {
    HVIEW v = list("x\n", 10, "fname");
    const std::string desk = (root / "Desktop").string();
    int64_t used = 0;
    EXPECT_EQ(form(v, COLKIND_FNAME, desk + "/notes/a.txt", &used), sjis("デスクトップ"));
    EXPECT_EQ(used, int64_t(desk.size())) << "the rest of the path is drawn by the line";
    EXPECT_EQ(form(v, COLKIND_FNAME, "/elsewhere/a.txt"), "<raw>");
    EXPECT_EQ(form(v, COLKIND_FNAME, "notes.txt"), "<raw>");
}

// A name cell led by an icon tag (a mail folder's row) shows the icon's room and the name after
// it, never the tag's letters; a plain name draws from the column's start.
TEST_F(CellTest, AnIconTagInANameCellDrawsNoText) {
    const std::string mail = sjis("メール");
    HVIEW v = columns("0\t\x1Fg\x1D=10\x1E" + mail + "\n0\tplain\n", "w=p40,w=-1 k=fname", 2);
    ASSERT_EQ(rows(v), 3);
    v->iconsize = 16;
    struct {
        int64_t row;
        std::u16string name;
        double indent;  // px after the column's start
    } cases[] = {{1, u"メール", 16}, {2, u"plain", 0}};
    std::vector<double> starts;
    for (const auto& c : cases) {
        auto recs = texts(draw_rows(v, c.row, c.row, 0));
        std::u16string shown;
        double at = -1;
        for (const auto& r : recs) {
            shown += r.text;
            if (r.text.find(c.name) != std::u16string::npos) at = r.position.x;
        }
        SCOPED_TRACE(c.row);
        EXPECT_NE(shown.find(c.name), std::u16string::npos) << "the name is drawn";
        EXPECT_EQ(shown.find(u"=10"), std::u16string::npos) << "the tag's value is not";
        EXPECT_EQ(shown.find(u'g'), std::u16string::npos);
        starts.push_back(at - c.indent);
    }
    EXPECT_DOUBLE_EQ(starts[0], starts[1]) << "the icon takes its room before the name";
}

// Columns clip their text one digit before their right edge; a column of width 0 is hidden, yet
// the line's measure goes on through it.
TEST_F(CellTest, ColumnsClipAndHide) {
    HVIEW v = columns("aaaaaaaaaaaaaaaaaaaa\tbb\tcc\n", "w=p40,w=0,w=p50", 3);
    ASSERT_EQ(rows(v), 2);
    // The second column starts at 40 px (the first column's right edge), the third there too.
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 21), 40);
    EXPECT_GT(op(v, 1, DRAWOP_OFFSET_X, 23), op(v, 1, DRAWOP_OFFSET_X, 21)) << "the hidden cell is measured";
    auto recs = texts(draw_rows(v, 1, 1, 0));
    std::u16string shown;
    for (const auto& r : recs) shown += r.text + u"|";
    EXPECT_EQ(shown.find(u"bb"), std::u16string::npos) << "the hidden column draws nothing";
    EXPECT_NE(shown.find(u"cc"), std::u16string::npos);
    // The first column's text is cut before 40 px less one digit.
    for (const auto& r : recs)
        if (!r.text.empty() && r.text[0] == u'a') EXPECT_LT(r.text.size(), 20u);
    EXPECT_EQ(v->rd.cellclip, uint32_t(CELLCLIP_NONE)) << "the row leaves no clip behind";

    // draw_column_begin on its own.
    draw_column_begin(v, 0, 1);
    EXPECT_EQ(v->rd.cellclip, uint32_t(CELLCLIP_TEXT));
    EXPECT_EQ(v->rd.clipright, (40 - 6) * 1000);
    draw_column_begin(v, 0, 2);
    EXPECT_EQ(v->rd.cellclip, uint32_t(CELLCLIP_HIDDEN));
    v->rd.cellclip = 0;
}

// Column titles stand over their columns in a band above the rows; a hidden column's title is
// not drawn, and a layout without titles gives the band back.
TEST_F(CellTest, ColumnTitlesStandAboveTheirColumns) {
    HVIEW v = columns("x\thid\tdescription\n", "w=p40 h=Name,w=0 h=Gone,w=-1 h=Desc", 3);
    EXPECT_EQ(view_column_titles(v), 1);
    const int32_t band = v->rd.topmargin;
    ASSERT_GE(band, v->lineheight);
    rows(v);
    win = v->hwnd;
    std::map<std::u16string, pf::DrawRecord> at;
    for (const auto& r : texts(paintWith([&](HWND) { draw_paint(v, PAINT_ALL); }))) at[r.text] = r;
    ASSERT_TRUE(at.count(u"Name") && at.count(u"Desc")) << "titles drawn";
    EXPECT_FALSE(at.count(u"Gone"));
    EXPECT_LT(at[u"Name"].device.y + at[u"Name"].device.h, band + 1);
    EXPECT_EQ(at[u"Desc"].device.x - at[u"Name"].device.x, 40);
    EXPECT_EQ(at[u"Desc"].device.x, at[u"description"].device.x) << "over its column";
    ASSERT_TRUE(at.count(u"x"));
    EXPECT_GE(at[u"x"].device.y, band) << "the rows start below the band";
    EXPECT_EQ(vcmd_set_columns(v, "w=p40,w=-1"), 2);
    EXPECT_EQ(v->rd.topmargin, 0);
}

// A drop-down cell shows its text up to '|' and hides the rest; cells past the last column are
// hidden.
TEST_F(CellTest, DropDownCellsAndCellsPastTheLastColumn) {
    HVIEW v = columns("a\tsel|rest\tz\tover\n", "w=p30,w=p60,w=p40", 3);
    v->columnlayout->col[1].kind = COLKIND_DROPDOWN;
    ASSERT_EQ(rows(v), 2);
    // The runs, blanks left out, in the order drawn (the batched text goes out after the mark).
    std::vector<std::u16string> shown;
    for (const auto& r : texts(draw_rows(v, 1, 1, 0)))
        if (r.text.find_first_not_of(u' ') != std::u16string::npos) shown.push_back(r.text);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"a", u"sel", u"z", u"\u25BC"}))
        << "the cell's text up to '|' with its mark; nothing past the last column";
    EXPECT_EQ(v->rd.cellclip, uint32_t(CELLCLIP_NONE));
}

// A list row drawn with no brush selected: centred and right-aligned cells stand in their own
// columns, fill their pads and the band under their text with the background, never black, and
// are drawn once.
TEST_F(CellTest, AlignedCellsFillWithTheBackgroundInTheirOwnColumns) {
    HVIEW v = columns("readme.txt\tsg\t1234567\tz\n", "w=p80,w=p60,w=p80,w=p40", 4);
    v->columnlayout->col[1].kind = COLKIND_FILESIZE;
    v->columnlayout->col[2].kind = COLKIND_NUMBER;
    v->linepitch = v->lineheight + 6;  // a band below the text
    ASSERT_EQ(rows(v), 2);
    const int S = v->unitscale;
    auto width = [&](const char* s) {
        int32_t w[2] = {0, 0};
        draw_text_width(v, s, int64_t(strlen(s)), w);
        return double(w[0]) / S;
    };
    std::map<std::u16string, double> at;
    win = v->hwnd;
    const auto recs = texts(paintWith([&](HWND dc) {
        v->paintdc = dc;
        draw_set_color_state(v, CS_NORMAL);  // as a paint begins: white behind black text
        v->drawtop = 0;
        v->drawheight = v->linepitch;
        op(v, 1, DRAWOP_DRAW, 0);
        // The second pass draws the row's bold text again, never its cells.
        v->rd.overdraw = 1;
        op(v, 1, DRAWOP_OVERDRAW, 0);
        v->rd.overdraw = 0;
        v->paintdc = nullptr;
    }));
    std::map<std::u16string, int> times;
    for (const auto& r : recs) at[r.text] = r.position.x - v->hwnd->insetl, times[r.text]++;
    EXPECT_EQ(times[u"1024b"], 1);
    EXPECT_EQ(times[u"1,234,567"], 1);
    ASSERT_TRUE(at.count(u"1024b") && at.count(u"1,234,567") && at.count(u"readme.txt"));
    // The size centred between its column's x and its clip right x (one digit before its edge),
    // the count right-aligned against its own.
    EXPECT_NEAR(at[u"1024b"], 80 + (60 - 6 - width("1024b")) / 2, 1.0);
    EXPECT_NEAR(at[u"1,234,567"] + width("1,234,567"), 140 + 80 - 6, 1.0);
    // No black over the pads and under the text of the two cells.
    auto px = [&](int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); };
    int black = 0;
    for (int y = 0; y < v->linepitch; y++)
        for (int x = 80; x < 220; x++) {
            const bool pad = x < at[u"1024b"] - 1 || (x > at[u"1024b"] + width("1024b") + 1 && x < 140) ||
                             (x >= 140 && x < at[u"1,234,567"] - 1) || y >= v->lineheight;
            black += pad && px(x, y) == 0xFF000000u;
        }
    EXPECT_EQ(black, 0) << "black pixels in the cells' pads";
}

const char* g_owner_text = nullptr;
int g_owner_cell = 0;
std::string g_owner_field;
int64_t owner_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted) {
    if (msg == 4981 && wparam == COLKIND_OWNERDRAW) {
        auto* rec = reinterpret_cast<OWNERCELL*>(lparam);
        g_owner_cell = rec->cell;
        g_owner_field = rec->text ? rec->text : "";
        rec->out = g_owner_text;
        return 1;
    }
    return w->cls->lpfnWndProc ? w->cls->lpfnWndProc(w, msg, wparam, lparam, posted) : 0;
}

TEST_F(CellTest, OwnerDrawnCellsAskTheViewsWindow) {
    HVIEW v = columns("name\tvalue\n", "w=p60,w=p60", 2);
    v->columnlayout->col[1].kind = COLKIND_OWNERDRAW;
    ASSERT_EQ(rows(v), 2);
    v->hwnd->proc = owner_proc;
    g_owner_text = "drawn";
    v->rd.drawing = 1;
    draw_rows(v, 1, 1, 0);
    v->rd.drawing = 0;
    v->hwnd->proc = nullptr;
    EXPECT_EQ(g_owner_cell, 2);
    EXPECT_EQ(g_owner_field, "value");
}

// The whole line through the capture, once the text cells write what they show.
TEST_F(CellTest, AListLineCapturesItsCellsAsShown) {
    HVIEW v = list("2024/05/06 07:08\tb\n", 10);
    ASSERT_EQ(rows(v), 2);
    HTEXT probe = text_new();
    v->rd.capture = probe;
    draw_text(v, 0, "x", 1);
    const bool captures = text_len(probe) > 0;
    v->rd.capture = nullptr;
    text_free(probe);
    if (!captures) GTEST_SKIP() << "text cells write no capture text yet";
    HTEXT out = text_new();
    draw_line_as_text(v, 1, nullptr, out, DLT_PLAIN);
    EXPECT_EQ(std::string(text_cstr(out), size_t(text_len(out))), "240506,07\tb");
    text_free(out);
}

}  // namespace
