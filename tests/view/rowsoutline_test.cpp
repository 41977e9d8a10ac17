// Rows of outline, paragraph and title views as data: text, view kind and options, the rows.
#include <functional>

#include "markup/heading.h"
#include "tests/view/rowsfixture.h"
#include "text/search.h"
#include "view/rowsoutline.h"
#include "view/viewkind.h"

using layouttest::LayoutTest;
using rowstest::described;
using rowstest::expect_partition;

namespace {

// Headings of the fixtures: "." marks (one per level) before the title, "!" a record line (its
// mark a one-byte opening row), "<item" an item whose description lines follow.
int dots(HTEXT t, int64_t phys, HEADRANGE* range) {
    const char* p = t->buf + phys;
    int64_t left = int64_t(t->buffsize) - phys, n = 0, eol = 0;
    while (eol < left && p[eol] != '\n') eol++;
    if (left >= 5 && strncmp(p, "<item", 5) == 0) {
        *range = HEADRANGE{0, uint64_t(eol), 0, HEADK_RSSDESC};
        return 1;
    }
    if (left && *p == '!') {
        *range = HEADRANGE{0, uint64_t(eol), 0, HEADK_RECORD};
        return 1;
    }
    while (n < left && p[n] == '.') n++;
    if (!n) return 0;
    *range = HEADRANGE{uint64_t(n), uint64_t(eol - n), 0, HEADK_MARK};
    return int(n);
}

struct Case {
    const char* name;
    uint32_t kind;
    const char* text;
    std::function<void(HVIEW)> setup;
    std::vector<std::string> rows;
};

class OutlineRows : public LayoutTest {
protected:
    void SetUp() override { rows_set_heading_proc(dots); }
    void TearDown() override {
        rows_set_heading_proc(nullptr);
        for (HVIEW v : views) layout_set_outline_pattern(v, nullptr, 0), text_patfree(v->filterpat);
        LayoutTest::TearDown();
    }
    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        HVIEW v = view(c.text);
        v->kind = int32_t(c.kind);
        v->minheading = 6;
        if (c.setup) c.setup(v);
        EXPECT_EQ(described(v), c.rows);
        expect_partition(v);
    }
};

auto pattern(const char* s, int keep, int level, int seven) {
    return [=](HVIEW v) {
        ASSERT_TRUE(layout_set_outline_pattern(v, s, 0));
        v->olkeep = uint32_t(keep);
        v->ollevel = uint32_t(level);
        v->ol7 = uint32_t(seven);
    };
}

TEST_F(OutlineRows, OutlineViewRows) {
    const Case cases[] = {
        {"no headings: hidden rows only", VIEWKIND_OUTLINE, "a\nb\n", nullptr,
         {"'a\\n' L0 EX h0", "'b\\n' L0 EX h0", "'' L0 HX h20"}},
        {"the title row comes first", VIEWKIND_OUTLINE, "a\n", [](HVIEW v) { v->titlerow = 1; },
         {"'' L1  K4 h20", "'a\\n' L0 EX h0", "'' L0 HX h20"}},
        {"a marker is a hidden prefix before the title", VIEWKIND_OUTLINE, ".a\n..b\nc",
         nullptr,
         {"'.' L0 XP h0", "'a' L1 H h20", "'\\n' L0 EX h0", "'..' L0 XP h0", "'b' L2 H h20", "'\\n' L0 EX h0",
          "'c' L0 X h0"}},
        {"depth 2 hides level 3", VIEWKIND_OUTLINE, "..a\n...b\n", [](HVIEW v) { v->maxoutline = 2; },
         {"'..' L0 XP h0", "'a' L2 H h20", "'\\n' L0 EX h0", "'...b\\n' L0 EX h0", "'' L0 HX h20"}},
        {"whole-line headings keep the marker", VIEWKIND_OUTLINE, ".a\n", [](HVIEW v) { v->wholeheads = 1; },
         {"'.a\\n' L1 HE h20", "'' L0 HX h20"}},
        {"numbered paragraphs: one below the heading before, or after", VIEWKIND_OUTLINE, "pre\n..a\nbody\n",
         [](HVIEW v) { v->numberpars = 1; },
         {"'pre\\n' L3 HE h20", "'..' L0 XP h0", "'a' L2 H h20", "'\\n' L0 EX h0", "'body\\n' L3 HE h20", "'' L0 HX h20"}},
        {"numbered paragraphs without any heading", VIEWKIND_OUTLINE, "x\ny\n", [](HVIEW v) { v->numberpars = 1; },
         {"'x\\n' L1 HE h20", "'y\\n' L1 HE h20", "'' L0 HX h20"}},
        {"a record mark is a one-byte opening row", VIEWKIND_OUTLINE, "!rec\n", nullptr,
         {"'!' L1 HO h20", "'rec\\n' L0 EX h0", "'' L0 HX h20"}},
        {"a description block ends at its closing tag", VIEWKIND_OUTLINE,
         "<item\nline\nend</description>\nafter\n", nullptr,
         {"'<item' L1 H h20", "'\\n' L0 EX h0", "'line\\n' L4 HE h20", "'end</description>\\n' L4 HE h20", "'after\\n' L0 EX h0",
          "'' L0 HX h20"}},
        {"keep-matching sections drops the others", VIEWKIND_OUTLINE, ".a\nzz\n.b\nno\n", pattern("zz", 1, 0, 0),
         {"'.' L0 XP h0", "'a' L1 H h20", "'\\n' L0 EX h0", "'zz\\n' L0 EX h0", "'.b\\n' L0 EX h0", "'no\\n' L0 EX h0",
          "'' L0 HX h20"}},
        {"pattern headings under the heading before", VIEWKIND_OUTLINE, ".a\nfoo zz\n", pattern("zz", 0, 1, 0),
         {"'.' L0 XP h0", "'a' L1 H h20", "'\\n' L0 EX h0", "'foo ' L0 XP h0", "'zz' L2 H B h20", "'\\n' L0 EX h0",
          "'' L0 HX h20"}},
        {"level-7 pattern headings, every match of the line", VIEWKIND_OUTLINE, "xzzyzz\n", pattern("zz", 0, 0, 1),
         {"'x' L0 XP h0", "'zz' L7 H p1 h20", "'y' L0 XP h0", "'zz' L7 H p1 h20", "'\\n' L0 EX h0",
          "'' L0 HX h20"}},
        {"a filtered heading is a hidden row", VIEWKIND_OUTLINE, ".a\n", [](HVIEW v) {
             v->filterpat = text_patnew(v->text, "nomatch", 0);
         },
         {"'.' L0 XP h0", "'a' L1 X h0", "'\\n' L0 EX h0", "'' L0 HX h20"}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(OutlineRows, ParagraphViewRows) {
    const Case cases[] = {
        {"three paragraphs", 30492840, "a\nb\n\nc\n\r\n\nd", nullptr,
         {"'a\\n' L1 HE h20", "'b\\n' L0 EX h0", "'\\n' L0 EX h0", "'c\\n' L1 HE h20", "'\r\\n' L0 EX h0",
          "'\\n' L0 EX h0", "'d' L1 H h20"}},
        {"an empty first line starts nothing", 30492840, "\nx\n", nullptr,
         {"'\\n' L0 EX h0", "'x\\n' L0 EX h0", "'' L0 HX h20"}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(OutlineRows, TitleViewRows) {
    const Case cases[] = {
        {"the date stamp is no part of the title", 0, ".Title:261229:261230\nbody\nmore\n",
         [](HVIEW v) { v->role = 40; },
         {"'.Title' L0 H h20", "':261229:261230\\n' L0 EX h0", "'body\\nmore\\n' L0 HEX h0", "'' L0 X h0"}},
        {"the marker is hidden with the title-marker option", 0, ".Title\nbody\n",
         [](HVIEW v) {
             v->role = 40;
             v->titlemark = 1;
         },
         {"'.' L0 HX h0", "'Title\\n' L0 E h20", "'body\\n' L0 HEX h0", "'' L0 X h0"}},
        {"a start offset hides what is before it", 0, "skip\nTitle\n",
         [](HVIEW v) {
             v->role = 40;
             v->startoff = 5;
         },
         {"'skip\\n' L0 HEX h0", "'Title\\n' L0 HE h20", "'' L0 X h0"}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(OutlineRows, TitleViewCountsOneShownRowAndRebuildsWhole) {
    HVIEW v = view("T\nbody\n");
    v->role = 40;
    EXPECT_EQ(described(v).size(), 3u);
    EXPECT_EQ(v->layout.shownrows, 1);
    view_layout_reset(v);
    EXPECT_EQ(described(v).size(), 3u);
    expect_partition(v);
}

// The title-width option measures where the title ends: two half-width characters of the grid.
TEST_F(OutlineRows, TitleWidthIsTheOffsetOfTheTitlesEnd) {
    HVIEW v = view(".ab\n..\x82\xa0x\n");
    v->kind = int32_t(VIEWKIND_OUTLINE);
    v->titlewidth = 1;
    described(v);
    DISPLINE* a = view_line(v, 2, 0);
    DISPLINE* b = view_line(v, 5, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->len, 2u);
    EXPECT_EQ(a->tabx, 2 * layouttest::kHalf);
    EXPECT_EQ(a->height, layouttest::kPitch);
    EXPECT_EQ(b->len, 3u);
    EXPECT_EQ(b->tabx, layouttest::kFull + layouttest::kHalf);
}

// An outline whose text is split by the gap in the middle of a line still covers every byte.
TEST_F(OutlineRows, OutlineOverAGapKeepsThePartition) {
    HVIEW v = view(".a\nbody\n..b\n");
    v->kind = int32_t(VIEWKIND_OUTLINE);
    text_setcur(v->text, 5);
    text_insert(v->text, "X", TI_BYTES | 1);
    view_layout_reset(v);
    described(v);
    expect_partition(v);
}

// Numbered paragraphs against a model: one below the nearest heading at most 65,535 bytes back
// (else 2), one below the first heading after when none is before, else 1; laid out in one go and
// again from rows in the middle.
TEST_F(OutlineRows, NumberedParagraphLevelsFollowTheNearestHeading) {
    std::string text = "x\ny\n..a\nb\n";
    for (int i = 0; i < 3000; i++) text += "body line number " + std::to_string(i) + " ....\n";  // past 65,535
    text += "...c\nd\n.e\n";
    std::vector<int> want;
    {
        std::vector<std::pair<int64_t, int>> heads;  // line start, level
        std::vector<int64_t> starts;
        for (size_t q = 0; q < text.size(); q = text.find('\n', q) + 1) {
            starts.push_back(int64_t(q));
            size_t n = 0;
            while (text[q + n] == '.') n++;
            heads.push_back({int64_t(q), int(n)});
        }
        for (size_t i = 0; i < starts.size(); i++) {
            if (heads[i].second) {
                want.push_back(heads[i].second);
                continue;
            }
            int level = 0;
            bool before = false;
            for (size_t j = i; j-- > 0;) {
                if (starts[i] - starts[j] > 65535) {
                    level = 2;
                    before = true;
                    break;
                }
                if (heads[j].second) {
                    level = heads[j].second + 1;
                    before = true;
                    break;
                }
            }
            if (!before) {
                level = 1;
                for (size_t j = i + 1; j < starts.size(); j++)
                    if (heads[j].second) {
                        level = heads[j].second + 1;
                        break;
                    }
            }
            want.push_back(level);
        }
    }
    auto levels = [](HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        std::vector<int> out;
        for (int64_t n = 1, total = view_line_total(v); n <= total; n++)
            if (DISPLINE* r = view_line(v, n, 0); !(r->flags & DLF_HIDDEN)) out.push_back(int(r->level));
        return out;
    };
    ASSERT_NE(std::count(want.begin(), want.end(), 2), 0);
    HVIEW v = view(text);
    v->kind = int32_t(VIEWKIND_OUTLINE);
    v->numberpars = 1;
    EXPECT_EQ(levels(v), want);
    expect_partition(v);
    for (int64_t cut : {3, 9, 1500, 2600, 3005}) {
        layout_truncate_rows(v, cut);
        EXPECT_EQ(levels(v), want) << cut;
        expect_partition(v);
    }
}

// Random texts of the bytes these rows look at, in every kind and option set: every byte lies in
// exactly one row and nothing reads outside the text (the sanitizer build checks).
TEST_F(OutlineRows, RandomTextsKeepThePartitionInEveryKind) {
    const std::string alphabet = std::string("..<>/\\!?{}pbegindscr \n\n\r\x82\xa0\x81\xf7:1") + "<item" + "\\begin{" +
                                 "</description>" + "<body" + "<meta name=\"generator\" content=\"VoveRedoRuza\"";
    std::srand(6104);
    for (int round = 0; round < 300; round++) {
        std::string text;
        for (int n = std::rand() % 120; n > 0; n--) {
            int k = std::rand() % int(alphabet.size() + 4);
            text += k < int(alphabet.size()) ? std::string(1, alphabet[size_t(k)]) : k % 2 ? "<item\n" : "</body>\n";
        }
        for (int mode = 0; mode < 7; mode++) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
            HVIEW v = view(text, mode == 6 ? 40 : 0);
            v->minheading = 6;
            switch (mode) {
            case 0: v->kind = int32_t(VIEWKIND_OUTLINE), v->numberpars = 1, v->titlerow = 1; break;
            case 1:
                v->kind = int32_t(VIEWKIND_OUTLINE);
                layout_set_outline_pattern(v, "b", 0);
                v->ol7 = 1;
                break;
            case 2:
                v->kind = int32_t(VIEWKIND_OUTLINE);
                layout_set_outline_pattern(v, "e", 0);
                v->ollevel = v->olkeep = 1;
                v->maxoutline = 2;
                break;
            case 3: v->kind = 30492840; break;
            case 4: v->kind = 33648600, v->text->dockind = std::rand() % 2 ? TEXTK_TEX : 0; break;
            case 5: v->role = 40, v->startoff = int64_t(text.size()) ? std::rand() % int64_t(text.size() + 1) : 0; break;
            case 6: v->layoutstate |= 0x4, v->markup = v->annotation = 1; break;
            }
            described(v);
            expect_partition(v);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
