// Line filters of the layout: which text lines a view lays out as one hidden row, the pattern
// test they share, the record-field header row and the line-pattern mode.
#include "tests/view/layoutfixture.h"

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/filter.h"
#include "ime/ime.h"
#include "text/linetab.h"
#include "text/search.h"
#include "view/linefilter.h"

using namespace layouttest;

namespace {

// Lines starting with "#" are headings of the level the marks count.
int heading_marks(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    int n = 0;
    while (p && p[n] == '#') n++;
    return n;
}

class LineFilterTest : public LayoutTest {
protected:
    void TearDown() override {
        for (HVIEW v : views) {
            text_patfree(v->filterpat);
            v->filterpat = nullptr;
            vcmd_filter_free(v);
        }
        LayoutTest::TearDown();
    }
    // A text filter condition with its search flags, as the filter installs it.
    static void condition(HVIEW v, const std::string& cond, uint32_t flags = 0) {
        text_free(v->filtercond);
        v->filtercond = text_new();
        if (!cond.empty()) text_insert(v->filtercond, cond.data(), TI_BYTES | uint32_t(cond.size()));
        v->searchflags = flags;
        layout_filter_begin(v, 0);
    }
    static void relayout(HVIEW v) {
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
    }
    // The 1-based text lines that have a shown row.
    static std::set<int64_t> shown(HVIEW v) {
        relayout(v);
        std::set<int64_t> out;
        HTEXT t = v->text;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (r->flags & DLF_HIDDEN) continue;
            if (int64_t(r->pos) >= text_len(t)) continue;  // the text's final row
            int64_t line = 1;
            for (int64_t i = 0; i < int64_t(r->pos); i++) line += *text_posptr(t, i) == '\n';
            out.insert(line);
        }
        return out;
    }
    static int64_t phys_of_line(HTEXT t, int line) {
        int64_t log = 0;
        for (int i = 1; i < line; i++) log = text_nextlinelog(t, log);
        return text_physpos(t, log);
    }
};

TEST_F(LineFilterTest, LineMatchByMarkKindAndByPattern) {
    // The third blank-separated word of the second field holds the mark bits in base 36.
    HVIEW v = view("a\tx y g\n"      // 16
                   "b\tx y 8\n"      // 8
                   "c\tx y s\n"      // 28: 16, 8 and 4
                   "d\tx y 0\n"      // none
                   "e no field\n"
                   "f\tx y e8\n"     // 512
                   "g\tx y sg\n");   // 1024
    HTEXT t = v->text;
    struct Case {
        uint32_t kind;
        int line;
        bool pass;
    } cases[] = {
        {LISTMARK_SENT, 1, true},     {LISTMARK_TASK, 1, false}, {LISTMARK_TASK, 2, true},
        {LISTMARK_NEW, 3, true},      {LISTMARK_SENT, 3, true},  {LISTMARK_NEW, 2, false},
        {LISTMARK_SENT, 4, false},    {LISTMARK_SENT, 5, false}, {12345, 1, false},
        {LISTMARK_MARKED, 6, true},   {LISTMARK_ATTACHED, 6, false}, {LISTMARK_ATTACHED, 7, true},
        {LISTMARK_MARKED, 7, false},
    };
    for (const Case& c : cases) {
        v->markkind = c.kind;
        int64_t at = phys_of_line(t, c.line);
        EXPECT_EQ(layout_line_match(v, t, at, text_lineend(t, at)), c.pass ? at : -1) << c.kind << " line " << c.line;
    }
    v->markkind = 0;
    EXPECT_EQ(layout_line_match(v, t, 0, text_len(t)), -1);  // nothing to look for

    // The condition with the view's flags; the match text too, the earlier match counting.
    HVIEW w = view(sjis("abc ABC \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 xyz\n"));  // "ＡＢＣ" full width
    HTEXT u = w->text;
    int64_t end = text_lineend(u, 0);
    condition(w, "ABC");
    EXPECT_EQ(layout_line_match(w, u, 0, end), 4);
    condition(w, "ABC", SRCH_NOCASE);
    EXPECT_EQ(layout_line_match(w, u, 0, end), 0);
    condition(w, sjis("\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3"));
    EXPECT_EQ(layout_line_match(w, u, 0, end), 8);
    w->readmatch = 2;  // match option 2 folds widths
    layout_filter_begin(w, 0);
    EXPECT_EQ(layout_line_match(w, u, 0, end), 4);
    w->readmatch = 0;
    condition(w, "xyz");
    w->filtermatch = text_newstr("abc");
    layout_filter_begin(w, 0);
    EXPECT_EQ(layout_line_match(w, u, 0, end), 0);
    EXPECT_EQ(layout_line_match(w, u, 1, end), 15);
    condition(w, "none");
    layout_filter_begin(w, 0);
    EXPECT_EQ(layout_line_match(w, u, 0, end), 0);  // the match text alone
    condition(w, "none");
    text_free(w->filtermatch);
    w->filtermatch = nullptr;
    layout_filter_begin(w, 0);
    EXPECT_EQ(layout_line_match(w, u, 0, end), -1);
}

TEST_F(LineFilterTest, PatternAndNarrowingHideTheLinesWithoutAMatch) {
    HVIEW v = view("alpha\nbeta\n\nalphabet\ngamma\r\nALPHA\n");
    condition(v, "alpha");
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 4}));
    condition(v, "alpha", SRCH_NOCASE);
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 4, 6}));
    // Word filter: every word of the list on the line.
    condition(v, "alpha bet", SRCH_AND);
    EXPECT_EQ(shown(v), (std::set<int64_t>{4}));
    // A filtered line is one hidden row of the whole line with its break.
    condition(v, "gamma");
    relayout(v);
    const DISPLINE* r = view_line(v, 1, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->flags, uint32_t(DLF_HIDDEN | DLF_EOL));
    EXPECT_EQ(r->height, 0);
    EXPECT_EQ(r->len, 6u);
    text_free(v->filtercond);
    v->filtercond = nullptr;
    v->searchflags = 0;
    // The narrowing pattern alone, then beside a condition: a line needs both.
    v->filterpat = text_patnew(v->text, "bet", 0);
    EXPECT_EQ(shown(v), (std::set<int64_t>{2, 4}));
    condition(v, "alpha");
    EXPECT_EQ(shown(v), (std::set<int64_t>{4}));
}

TEST_F(LineFilterTest, FieldMaskAndMarkKind) {
    HVIEW v = view("key\tvalue\n"
                   "value\tkey\n"
                   "value\n"
                   "a\tb\tvalue\n");
    condition(v, "value");
    v->fieldmask = 0x2;  // only the second field
    EXPECT_EQ(shown(v), (std::set<int64_t>{1}));
    v->fieldmask = 0x5;
    EXPECT_EQ(shown(v), (std::set<int64_t>{2, 3, 4}));
    v->fieldmask = 0;

    HVIEW m = view("m1\tx y g\nm2\tx y 4\nm3\tx y s\n");
    condition(m, "");
    m->markkind = LISTMARK_SENT;
    EXPECT_EQ(shown(m), (std::set<int64_t>{1, 3}));
    m->markkind = LISTMARK_TASK;
    EXPECT_EQ(shown(m), (std::set<int64_t>{3}));
    m->fieldmask = 0x1;  // with a mark kind the whole line decides
    EXPECT_EQ(shown(m), (std::set<int64_t>{3}));
}

TEST_F(LineFilterTest, HeadingSectionsPassThroughAndChildHeadings) {
    layout_set_heading_proc(heading_marks);
    const std::string text =
        "# one\n"        // 1
        "body x\n"       // 2
        "#### four x\n"  // 3: shown, opens the pass-through
        "plain\n"        // 4: passes
        "##### five\n"   // 5: passes untested
        "more\n"         // 6: passes
        "### three\n"    // 7: ends it, tested: no x in its section
        "tail\n"         // 8
        "#### four\n"    // 9: no x
        "inner\n";       // 10
    HVIEW v = view(text);
    condition(v, "x", LF_SECTIONS);
    // Heading 1 holds "x" in its own stretch (up to the next heading); body lines are searched.
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 2, 3, 4, 5, 6}));
    // A build that starts inside the section continues its pass-through.
    layout_filter_begin(v, phys_of_line(v->text, 5));
    EXPECT_EQ(v->passlevel, 4u);
    layout_filter_begin(v, phys_of_line(v->text, 8));
    EXPECT_EQ(v->passlevel, 0u);

    // Headings with children only; other lines are not filtered.
    condition(v, "", LF_PARENTS);
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 2, 3, 4, 6, 7, 8, 10}));
}

TEST_F(LineFilterTest, OddNumbersHideTagsAndMissingAnalysis) {
    HVIEW v = view("1 one\n2 two\nz odd\n10 ten\n-plain\n");
    v->role = 55;
    EXPECT_EQ(shown(v), (std::set<int64_t>{2, 4, 5}));  // base 36: z is 35
    v->role = 0;

    // The hide-tag option reads the tagged word by its packed id's name.
    char name[16] = {};
    id_name(LF_TAGWORD, name);
    std::string line2 = std::string("b ") + name + ":2 y\n";
    HVIEW k = view(std::string("a ") + name + ":0 x\n" + line2 + "c d\n");
    k->hidetagopt = 1;
    EXPECT_EQ(shown(k), (std::set<int64_t>{1, 3}));

    // A word filter without word analysis hides every paragraph.
    HVIEW w = view("word here\nother\n");
    condition(w, "");
    w->filterword = static_cast<FILTERWORD*>(mem_zalloc(sizeof(FILTERWORD)));
    w->filterword->pos = 0;
    w->filterword->len = 4;
    EXPECT_EQ(shown(w), (std::set<int64_t>{}));
}

TEST_F(LineFilterTest, WordFilterComparesTheSegmentsBytes) {
    HVIEW v = view("ab cd\nxx\ncdab\nAB\n");
    HTEXT t = v->text;
    t->ltattr = 1;
    text_linetabinit(t);
    // Stored segments per paragraph as (offset, length); paragraph 2 is analysed on demand.
    const std::vector<std::vector<std::pair<int, int>>> segs = {
        {{0, 2}, {2, 1}, {3, 2}}, {}, {{0, 2}, {2, 2}}, {{0, 2}}};
    for (size_t i = 0; i < segs.size(); i++) {
        if (segs[i].empty()) continue;
        LINEANA* a = text_linerec_attr(t, text_linerec(t, int64_t(i + 1), 1));
        ASSERT_TRUE(a);
        auto* w = static_cast<WORDSEG*>(calloc(segs[i].size(), sizeof(WORDSEG)));
        for (size_t k = 0; k < segs[i].size(); k++) {
            w[k].offset = uint16_t(segs[i][k].first);
            w[k].len = uint8_t(segs[i][k].second);
        }
        a->segs = w;
        a->nsegs = uint16_t(segs[i].size());
        a->state = 1;
    }
    condition(v, "");
    v->filterword = static_cast<FILTERWORD*>(mem_zalloc(sizeof(FILTERWORD)));
    v->filterword->pos = 0;  // "ab"
    v->filterword->len = 2;
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 3}));  // "AB" is another word
    v->filterword->pos = 3;  // "cd"
    EXPECT_EQ(shown(v), (std::set<int64_t>{1, 3}));
    v->filterword->len = 1;  // "c": no segment of one byte holds it
    EXPECT_EQ(shown(v), (std::set<int64_t>{}));
}

TEST_F(LineFilterTest, RecordFieldViewShowsTheFirstValueOnly) {
    const std::string rec = "From: a\r\nSubject: hello\r\nSubject: again\r\n\r\nbody1\r\nbody2\r\nbody3\r\n";
    HVIEW v = view(rec);
    v->recfield = REC_HDR_SUBJECT;
    v->recheadmode = 1;
    relayout(v);
    std::vector<std::string> rows;
    std::vector<uint32_t> flags;
    for (int64_t n = 1;; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) break;
        rows.push_back(std::string(text_posptr(v->text, int64_t(r->pos)), r->len));
        flags.push_back(r->flags & (DLF_HIDDEN | DLF_HEAD | DLF_EOL));
    }
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[0], "From: a\r\n");
    EXPECT_EQ(flags[0], uint32_t(DLF_HIDDEN | DLF_EOL));
    EXPECT_EQ(rows[1], "Subject: ");  // the label: hidden, no head
    EXPECT_EQ(flags[1], uint32_t(DLF_HIDDEN));
    EXPECT_EQ(rows[2], "hello\r\n");  // the value: shown, no head either
    EXPECT_EQ(flags[2], uint32_t(DLF_EOL));
    EXPECT_EQ(rows[3], "Subject: again\r\n");  // a row is shown already
    EXPECT_TRUE(flags[3] & DLF_HIDDEN);
    EXPECT_EQ(rows[4], "\r\n");
    EXPECT_EQ(rows[5], "body1\r\n");
    EXPECT_EQ(rows[6], "body2\r\nbody3\r\n");  // the rest of the text in one hidden row
    EXPECT_TRUE(flags[6] & DLF_HIDDEN);
    for (size_t i = 7; i < rows.size(); i++) EXPECT_TRUE(flags[i] & DLF_HIDDEN) << i;

    // A record without the field shows only hidden rows; a body field view shows its body line.
    HVIEW n = view("From: a\r\nTo: b\r\n\r\nbody\r\n");
    n->recfield = REC_HDR_SUBJECT;
    n->recheadmode = 1;
    EXPECT_EQ(shown(n), (std::set<int64_t>{}));
    char body[16] = {};
    id_name(REC_HDR_SUBJECT, body);
    HVIEW b = view(std::string("Subject: x\r\n\r\nfirst\r\n") + body + ": value\r\n");
    b->recfield = REC_HDR_SUBJECT;
    b->fieldsearch = 1;
    EXPECT_EQ(shown(b), (std::set<int64_t>{4}));
}

TEST_F(LineFilterTest, LinePatternModeRows) {
    HVIEW v = view("keep one\ndrop\nkeep two");
    ASSERT_EQ(layout_set_line_pattern(v, "keep", 0), 1);
    relayout(v);
    const DISPLINE* a = view_line(v, 1, 0);
    const DISPLINE* b = view_line(v, 2, 0);
    const DISPLINE* c = view_line(v, 3, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->flags & (DLF_HEAD | DLF_HIDDEN | DLF_EOL), uint32_t(DLF_HEAD | DLF_EOL));
    EXPECT_EQ(a->height, kPitch);
    EXPECT_EQ(a->len, 9u);
    EXPECT_EQ(b->flags & (DLF_HEAD | DLF_HIDDEN | DLF_EOL), uint32_t(DLF_HIDDEN | DLF_EOL));
    EXPECT_EQ(b->height, 0);
    EXPECT_EQ(c->flags & (DLF_HEAD | DLF_EOL), uint32_t(DLF_HEAD));
    // A filtered line is hidden in this mode too.
    condition(v, "two");
    relayout(v);
    EXPECT_TRUE(view_line(v, 1, 0)->flags & DLF_HIDDEN);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_HIDDEN);
    layout_set_line_pattern(v, nullptr, 0);
    EXPECT_FALSE(layout_linepat_on(v));
}

}  // namespace
