// Property lines drawn as dialog controls: what the capture text and the headless surface show
// for each kind, the widths of edit boxes, folder references against a real base folder, the
// handle an msgsel line names, and the binding of a view to a settings item by reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "draw/drawprop.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "tests/draw/drawfixture.h"
#include "text/tobj.h"
#include "ui/proplist.h"
#include "ui/window.h"
#include "view/linetext.h"
#include "view/viewkind.h"

namespace {

using namespace drawtest;
namespace fs = std::filesystem;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The word a packed identifier stands for.
std::string word(uint32_t id) {
    char b[16];
    return id_name(id, b);
}
// "key:value" of an option.
std::string opt(uint32_t key, const std::string& value) { return word(key) + ":" + value; }

// Internal-code spellings of the shown texts.
const std::string kChecked = "\x83\x60\x83\x46\x83\x62\x83\x4E";                 // チェック
const std::string kUnchecked = "\x83\x6D\x81\x5B\x83\x60\x83\x46\x83\x62\x83\x4E";  // ノーチェック
const std::string kGreyed = "\x83\x4F\x83\x8C\x83\x43\x83\x41\x83\x45\x83\x67";    // グレイアウト
const std::string kSet = "\x90\xDD\x92\xE8";                                        // 設定
const std::string kRef = "\x8E\x51\x8F\xC6";                                        // 参照
const std::string kDrop = "\x81\xA5";                                               // ▼
const std::string kUnset = "\x96\xA2\x90\xDD\x92\xE8";                              // 未設定
const std::string kBase = "\x83\x78\x81\x5B\x83\x58\x83\x74\x83\x48\x83\x8B\x83\x5F";  // ベースフォルダ
const std::string kMissing =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1";  // フォルダが存在しません

class PropTest : public DrawTest {
protected:
    HBRUSH white = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        white = CreateSolidBrush(0xFFFFFF);
    }
    void TearDown() override {
        for (HVIEW v : views) {
            prop_unbind(v);
            v->datarec = nullptr;
        }
        DeleteObject(white);
        DrawTest::TearDown();
    }
    // A property-list view of the lines.
    HVIEW props(const std::string& bytes) {
        HVIEW v = doc(bytes);
        v->markup = 0;
        v->kind = int32_t(VIEWKIND_PROPLIST);
        v->caretline = -1;
        view_layout_reset(v);
        rows(v);
        return v;
    }
    static std::string captured(HVIEW v, int64_t n) {
        HTEXT out = text_new();
        draw_line_as_text(v, n, nullptr, out, DLT_PLAIN);
        std::string s(text_cstr(out), size_t(text_len(out)));
        text_free(out);
        return s;
    }
    // Row n drawn at y 0 on white; then pixel() reads the surface.
    void paint(HVIEW v, int64_t n) {
        win = v->hwnd;
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            SelectObject(dc, white);
            Rectangle(dc, -5, -5, 600, 300);
            SetTextColor(dc, 0);
            SetBkColor(dc, 0xFFFFFF);
            v->drawtop = 0;
            v->drawheight = v->linepitch;
            op(v, n, DRAWOP_DRAW, 0);
            v->paintdc = nullptr;
        });
    }
    static uint32_t pixel(HVIEW v, int x, int y) {
        return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett);
    }
    // The x (x units) of every byte offset of row n's line, measured.
    static std::vector<int32_t> measure(HVIEW v, int64_t n) {
        const DISPLINE* d = view_line(v, n, 1);
        int64_t p = text_physpos(v->text, int64_t(d->pos));
        int64_t len = 0;
        while (uint64_t(p + len) < v->text->buffsize && v->text->buf[p + len] && v->text->buf[p + len] != '\n') len++;
        std::vector<int32_t> xs(size_t(len + 1));
        draw_prop_row(v, int64_t(d->pos), v->text->buf + p, len, 0, n, xs.data());
        return xs;
    }
    static int32_t row_end(HVIEW v, int64_t n) {
        const DISPLINE* d = view_line(v, n, 1);
        int64_t p = text_physpos(v->text, int64_t(d->pos));
        int64_t len = 0;
        while (uint64_t(p + len) < v->text->buffsize && v->text->buf[p + len] && v->text->buf[p + len] != '\n') len++;
        return draw_prop_row(v, int64_t(d->pos), v->text->buf + p, len, 0, n, nullptr);
    }
};

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(PropKinds, TheKindAndOptionWordsPackToTheirIdentifiers) {
    struct Case {
        const char* w;
        uint32_t id;
    } cases[] = {
        {"check", PROPKIND_CHECK}, {"chkinv", PROPKIND_CHKINV}, {"int", PROPKIND_INT},     {"str", PROPKIND_STR},
        {"fonth", PROPKIND_FONTH}, {"strpw", PROPKIND_STRPW},   {"font", PROPKIND_FONT},   {"choice", PROPKIND_CHOICE},
        {"mbx", PROPKIND_MBX},     {"msgsel", PROPKIND_MSGSEL}, {"findh", PROPKIND_FINDH}, {"rgb", PROPKIND_RGB},
        {"rgbhtm", PROPKIND_RGBHTM}, {"cmd", PROPKIND_CMD},     {"list", PROPOPT_LIST},    {"histid", PROPOPT_HISTID},
        {"striid", PROPOPT_STRIID}, {"ref", PROPOPT_REF},       {"bit", PROPOPT_BIT},      {"passwd", PROPKIND_PASSWORD},
        {"fonpdf", PROPKIND_DROPFIELD2}, {"lcx", PROPOPT_WIDTH}, {"able", PROPOPT_ENABLED},
        {"rec", PROPKIND_RECREF},
    };
    for (const Case& c : cases) EXPECT_EQ(id_pack(c.w), c.id) << c.w;
    EXPECT_EQ(draw_prop_line_kind("check\tA", 7), PROPKIND_CHECK);
    EXPECT_EQ(draw_prop_line_kind("rec\tA", 5), PROPKIND_MESSAGE);
    EXPECT_EQ(draw_prop_line_kind("check A\t", 8), 0u);
    EXPECT_EQ(draw_prop_line_kind("check", 5), 0u);
    EXPECT_EQ(draw_prop_line_kind("\tcheck", 6), 0u);
}

// Each kind as its capture text shows it: what must appear and what must not.
TEST_F(PropTest, EachKindCapturesWhatItShows) {
    const std::string msg = word(PROPKIND_MESSAGE), empty = word(PROPOPT_EMPTYTEXT);
    struct Case {
        std::string line;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {"check\tA\tLabel\t0", {" " + kUnchecked + " ", "Label"}, {"0", "A"}},
        {"check\tA\tLabel\t1", {" " + kChecked + " "}, {kUnchecked, "1"}},
        {"chkinv\tA\tLabel\t0", {" " + kChecked + " "}, {kUnchecked}},
        {"str\tA\tName\tvalue\tunit", {"Name", "value", "unit"}, {kDrop}},
        {"str\tA\tName\t\t\t" + opt(PROPOPT_EMPTYTEXT, "(none)"), {"(none)"}, {empty}},
        {"strpw\tA\tPass\tsecret", {"Pass", "******"}, {"secret"}},
        {word(PROPKIND_PASSWORD) + "\tA\tPass\tab\x82\xA0", {"***"}, {"ab"}},
        {"str\tA\tName\tv\t\t" + opt(PROPOPT_ENABLED, "0"), {kGreyed + "Name"}, {}},
        {"str\tA\tName\tv\t\t" + opt(PROPOPT_ENABLED, "1"), {"Name"}, {kGreyed}},
        {"fonth\tA\tSize\t12", {"12", kDrop}, {}},
        {"str\tA\tName\tv\t\tlist:x", {kDrop}, {}},
        {"check\tA\tName\t1\t\tlist:x", {kChecked}, {kDrop}},
        {msg + "\tA\tMessage\tx", {kSet}, {kRef}},
        // The record identifier of a rec line is no text to show: the record is named by its
        // subject, as a 17539 reference is.
        {"rec\tCOLOR\tColours\t<xbptt0-9g477y-107gpwk-116f9he>", {"Colours", kSet}, {"<xbptt0", kRef}},
        {"findh\tA\tFind\t", {kRef}, {kSet}},
        {"str\tA\tURL\tx\t\thistid:URL", {kRef}, {}},
        {"str\tA\tURL\tx\t\thistid:OTHER", {}, {kRef}},
        {"str\tA\tFile\tx\t\tref:1", {kRef}, {}},
        {"cmd\tA\tRun it\t", {"Run it"}, {}},
        {"choice\tA\tPick\t2\t\t" + opt(PROPOPT_EMPTYTEXT, "(any)"), {"(any)"}, {}},
        {"choice\tA\tPick\t2", {}, {"2"}},
        {"msgsel\tA\tRecord\t\t\t" + opt(PROPOPT_RECORD, "12345678"), {"Record"}, {"1234"}},
        {"mbx\tA\tFolder\t", {kUnset}, {}},
        {"mbx\tA\tFolder\t<0-0-0-0>", {kUnset}, {}},
        {"other\tA\tLabel\tplain", {"Label", "plain"}, {}},
        // No type: the label and the value as text, the ID hidden.
        {"\tNAME\tFile name\t/x/y.txt\t\t", {"File name", "/x/y.txt"}, {"NAME"}},
        // Another item named in a label shows its value there, a password as asterisks.
        {"str\tA\tSee <B> and <PW>\tv\nstr\tB\tItem B\tvalueB\nstrpw\tPW\tKey\tsecret", {"See valueB and ******"}, {"<B>", "secret"}},
        {"str\tA\tSee <C> and <NONE>\tv\nchkinv\tC\tItem C\t0", {"See  " + kChecked + "  and <NONE>"}, {"<C>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HVIEW v = props(c.line + "\n");
        const std::string s = captured(v, 1);
        for (const std::string& part : c.shown) EXPECT_TRUE(has(s, part)) << "[" << s << "] lacks [" << part << "]";
        for (const std::string& part : c.hidden) EXPECT_FALSE(has(s, part)) << "[" << s << "] shows [" << part << "]";
        EXPECT_FALSE(has(s, "other")) << s;  // the kind word is never shown
    }
}

// The empty text stands in an empty edit box, except on the caret line.
TEST_F(PropTest, TheEmptyTextIsLeftOutOnTheCaretLine) {
    HVIEW v = props("str\tA\tName\t\t\t" + opt(PROPOPT_EMPTYTEXT, "(none)") + "\nstr\tB\tName\t\t\t" +
                    opt(PROPOPT_EMPTYTEXT, "(none)") + "\n");
    v->caretline = 2;
    EXPECT_TRUE(has(captured(v, 1), "(none)"));
    EXPECT_FALSE(has(captured(v, 2), "(none)"));
}

// An edit box is as wide as its width option, or 15 characters for str, 4 for fonth and 8 for
// the others; the box stands whatever the value holds (while it fits).
TEST_F(PropTest, EditBoxesTakeTheirWidthInCharacters) {
    HVIEW v = props("x\tA\tL\t\n");
    const int32_t cw = v->halfwidth * v->unitscale;
    ASSERT_GT(cw, 0);
    struct Case {
        std::string kind;
        int chars;
    } cases[] = {{"str", 15}, {"int", 8}, {"strpw", 8}, {"fonth", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HVIEW a = props(c.kind + "\tA\tL\t\n");
        HVIEW b = props(c.kind + "\tA\tL\t\t\t" + opt(PROPOPT_WIDTH, std::to_string(c.chars)) + "\n");
        HVIEW wide = props(c.kind + "\tA\tL\t\t\t" + opt(PROPOPT_WIDTH, std::to_string(c.chars + 5)) + "\n");
        HVIEW typed = props(c.kind + "\tA\tL\t12\n");
        EXPECT_EQ(row_end(a, 1), row_end(b, 1));
        EXPECT_EQ(row_end(wide, 1) - row_end(b, 1), 5 * cw);
        EXPECT_EQ(row_end(typed, 1), row_end(a, 1));
    }
    // The value's characters stand inside the box, one after the other.
    HVIEW s = props("str\tA\tL\tabc\n");
    std::vector<int32_t> xs = measure(s, 1);
    const size_t f4 = std::string("str\tA\tL\t").size();
    EXPECT_LT(xs[f4], xs[f4 + 1]);
    EXPECT_LT(xs[f4 + 1], xs[f4 + 2]);
    EXPECT_EQ(xs[0], xs[3]);  // the kind and the identifier take no room but the gap
}

// On the surface: the swatch of an rgb value in exactly its colour, a greyed label in grey.
TEST_F(PropTest, TheSurfaceShowsSwatchAndGreyedLabel) {
    // rgb values are decimal 0x00BBGGRR: 255 is red.
    HVIEW v = props("rgb\tA\tColour\t255\nstr\tC\tGrey\tv\t\t" + opt(PROPOPT_ENABLED, "0") + "\nstr\tD\tGrey\tv\n");
    paint(v, 1);
    int red = 0;
    for (int y = 0; y < v->linepitch; y++)
        for (int x = 0; x < 300; x++) red += pixel(v, x, y) == 0xFFFF0000;
    // The swatch's inside, its frame left out.
    EXPECT_GE(red, (v->lineheight - 2) * (v->lineheight - v->drawgap - 2) * 3 / 4);
    // The label's pixels: the darkest of them and how many are inked.
    auto label = [&](int64_t n, int* inked) {
        std::vector<int32_t> xs = measure(v, n);
        const size_t f3 = std::string("str\tC\t").size();
        const int x0 = xs[f3] / v->unitscale, x1 = xs[f3 + 4] / v->unitscale;
        paint(v, n);
        int darkest = 255;
        *inked = 0;
        for (int y = 0; y < v->linepitch; y++)
            for (int x = x0; x < x1; x++) {
                const uint32_t c = pixel(v, x, y);
                const int r = int(c >> 16) & 255, gr = int(c >> 8) & 255, b = int(c) & 255;
                if (std::max({r, gr, b}) - std::min({r, gr, b}) > 8) continue;  // text is neutral; the band's rules are not
                const int g = std::min({r, gr, b});
                darkest = std::min(darkest, g);
                *inked += g < 0xE0;
            }
        return darkest;
    };
    int greyink = 0, blackink = 0;
    EXPECT_GE(label(2, &greyink), 0x70);  // nothing darker than the grey
    EXPECT_GT(greyink, 10);
    EXPECT_LT(label(3, &blackink), 0x40);
    EXPECT_GT(blackink, 10);
}

// The current item of a list that has the keys shows a dotted frame around its label; other
// items, and every item of a list without the keys, show none.
TEST_F(PropTest, TheFocusedListFramesItsCurrentItem) {
    HVIEW v = props("check\tA\tFirst item\t1\ncheck\tB\tSecond item\t0\n");
    // Dark pixels of row n around its label, drawn with the focus and the current row given.
    auto dark = [&](int64_t n, int focus, int current) {
        v->focusmark = uint32_t(focus);
        v->caretdisp = current;
        std::vector<int32_t> xs = measure(v, n);
        const size_t f3 = std::string("check\tA\t").size();
        const int x0 = xs[f3] / v->unitscale - 4, x1 = xs[f3 + 10] / v->unitscale + 4;
        paint(v, n);
        int count = 0;
        for (int y = 0; y < v->linepitch; y++)
            for (int x = x0; x < x1; x++) count += (pixel(v, x, y) & 0xFF) < 0x80;
        return count;
    };
    struct Case {
        int focus, current, row;
        bool framed;
    } cases[] = {{1, 1, 1, true}, {1, 1, 2, false}, {1, 2, 2, true}, {0, 1, 1, false}};
    for (const Case& c : cases) {
        const int plain = dark(c.row, 0, 0), shown = dark(c.row, c.focus, c.current);
        if (c.framed) EXPECT_GT(shown - plain, 40) << c.focus << c.current << c.row;
        else EXPECT_EQ(shown, plain) << c.focus << c.current << c.row;
    }
}

// mbx values against a real base folder: the base itself, a folder below it, a missing one, and
// one found only by searching, which writes its trace line.
TEST_F(PropTest, FolderReferencesShowByTheirPlaceUnderTheBase) {
    std::string tmpl = (fs::path(::testing::TempDir()) / "vv-prop-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const fs::path root = tmpl, base = root / "mail";
    auto put = [](const fs::path& p, const std::string& s) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << s;
    };
    auto idof = [](const RECID& id) {
        char b[REC_IDFORMLEN];
        return std::string(rec_idformat(&id, b));
    };
    const RECID self{1, 2, 3, 4}, sub{5, 6, 7, 8}, gone{9, 9, 9, 9};
    put(base / "mbx.cfg", "Message-Id: " + idof(self) + "\r\nSubject: mail\r\n\r\nBASE: 1\r\n");
    put(base / "in.mbx/mbx.cfg", "Message-Id: " + idof(sub) + "\r\nSubject: in\r\n");
    HTEXT rec = text_new();
    tobj_setstr(rec, CFGSET_PATH, (base / "doc.txt").string().c_str());
    struct Case {
        std::string value, shown;
        int traced;  // -1: either
    } cases[] = {
        {idof(self) + " \"" + base.string() + "\"", kBase, -1},
        {idof(sub) + " \"" + (base / "in.mbx").string() + "\"", "in.mbx", 0},
        {idof(sub) + " \"" + (root / "elsewhere").string() + "\"", "in.mbx", 1},
        {idof(gone) + " \"" + (base / "gone").string() + "\"", kMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        HVIEW v = props("mbx\tA\tFolder\t" + c.value + "\n");
        v->datarec = rec;
        win_trace_clear();
        const std::string s = captured(v, 1);
        EXPECT_TRUE(has(s, c.shown)) << s;
        EXPECT_TRUE(has(s, kDrop)) << s;
        if (c.traced >= 0)
            EXPECT_EQ(has(win_trace_contents(), "\x88\xCA\x92\x75\x88\xDA\x93\xAE: "), c.traced == 1) << win_trace_contents();
        v->datarec = nullptr;
    }
    text_free(rec);
    fs::remove_all(root);
}

// msgsel follows the handle its line names only when it is a live record.
TEST_F(PropTest, ARecordHandleIsFollowedOnlyWhenLive) {
    HTEXT set = text_new();
    HTEXT cur = rec_new();
    rec_sethdrtext(cur, 34038581, "Chosen");
    rec_sethtext(set, PROP_SET_CURRENT, cur);
    char live[32], dead[32];
    std::snprintf(live, sizeof live, "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(set)));
    std::snprintf(dead, sizeof dead, "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(set) + 8));
    HVIEW a = props("msgsel\tA\tRec\t\t\t" + opt(PROPOPT_RECORD, live) + "\n");
    HVIEW b = props("msgsel\tA\tRec\t\t\t" + opt(PROPOPT_RECORD, dead) + "\n");
    EXPECT_TRUE(has(captured(a, 1), "Chosen")) << captured(a, 1);
    EXPECT_FALSE(has(captured(b, 1), "Chosen"));
    text_free(set);
    text_free(cur);
}

// A reference binds the view to an item of the dialog's set, in either form; a set or item the
// dialog does not hold binds nothing.
TEST_F(PropTest, AReferenceBindsAnItemOfTheDialogsSet) {
    HVIEW v = props("x\n");
    HTEXT dialog = text_new();
    HTEXT items = text_newstr("str\tWIDTH\tWidth\t80\nstr\tWRAP\tWrap\t1\t\tbit:2\nstr\tWRAP\tWrap3\t0\t\tbit:3\n");
    rec_sethtext(dialog, PROPSET_VIEW, items);
    v->datarec = dialog;
    const std::string set = word(PROPSET_VIEW);
    struct Case {
        std::string ref;
        int bound;
        std::string label;
    } cases[] = {
        {".cfg." + set + ".WIDTH", 1, "Width"},
        {".cfg." + set + ".WRAP.3", 1, "Wrap3"},
        {"#" + set + "-WRAP-2", 1, "Wrap"},
        {"#cfg-" + set + "-WIDTH", 1, "Width"},
        {"#cfg-" + word(PROPSET_PRINT) + "-WIDTH", 0, ""},  // a set the dialog does not hold
        {".cfg." + set + ".NOSUCH", 0, ""},
        {".cfg." + set + ".WRAP.7", 0, ""},
        {"#OTHER-WIDTH", 0, ""},
        {".xyz." + set + ".WIDTH", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        prop_unbind(v);
        HTEXT r = rec_new();
        EXPECT_EQ(prop_bind_reference(v, c.ref.c_str(), r, 0), c.bound);
        if (c.bound) {
            ASSERT_NE(v->rd.propfield, nullptr);
            EXPECT_EQ(str_field(v->rd.propfield, 3) ? std::string(str_field(v->rd.propfield, 3), c.label.size()) : "", c.label);
            EXPECT_EQ(uint32_t(rec_getint(r, PROPOPT_RECORD)), PROPSET_VIEW);
            // The record names the item again without its text.
            prop_unbind(v);
            EXPECT_EQ(prop_bind_reference(v, nullptr, r, 1), 1);
            EXPECT_NE(v->rd.propfield, nullptr);
        } else {
            EXPECT_EQ(v->rd.propfield, nullptr);
        }
        text_free(r);
    }
    v->datarec = nullptr;
    text_free(items);
    text_free(dialog);
}

// The caret's measures follow the controls: OFFSET_X and HIT agree at every character of the
// label and the value, the value stands after the box's opening, and a property line stays one
// row in a narrow wrapping view.
TEST_F(PropTest, MeasuringFollowsTheControls) {
    const std::string line = "str\tA\tName\tab\x82\xA0" "c\tunit";
    HVIEW v = props(line + "\n");
    const int64_t f3 = 6, f4 = 11, vend = f4 + 5;
    const int64_t S = v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 0), op(v, 1, DRAWOP_OFFSET_X, 5)) << "the kind and identifier take no room but the gap";
    EXPECT_GT(op(v, 1, DRAWOP_OFFSET_X, f4), op(v, 1, DRAWOP_OFFSET_X, f4 - 1));
    for (int64_t off : {f3, f3 + 1, f3 + 3, f4, f4 + 1, f4 + 2, f4 + 4, vend + 1}) {
        SCOPED_TRACE(off);
        const int64_t x = op(v, 1, DRAWOP_OFFSET_X, off);
        v->hitx = x * S;
        EXPECT_EQ(op(v, 1, DRAWOP_HIT), off);
    }
    // Inside the double-byte character: its start.
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, f4 + 3), op(v, 1, DRAWOP_OFFSET_X, f4 + 2));
    // Right of the line: its end.
    v->hitx = 5000 * S;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), int64_t(line.size()));
    // A box wider than the view still makes one row.
    HVIEW narrow = doc("str\tA\tName\tvalue\t\t" + opt(PROPOPT_WIDTH, "80") + "\nx\n", 60);
    narrow->markup = 0;
    narrow->kind = int32_t(VIEWKIND_PROPLIST);
    view_layout_reset(narrow);
    EXPECT_EQ(rows(narrow), 3);
}
