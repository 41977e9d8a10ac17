// Rows of diaries against Python's calendar on a fixed clock, the diary's date reading, and the
// whole-line kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "base/datetime.h"
#include "base/id.h"
#include "settings/prefs.h"
#include "tests/view/layoutfixture.h"
#include "view/rowslist.h"
#include "view/viewkind.h"

using namespace layouttest;

namespace {

// Both clocks stand at Wednesday 2024-03-13.
int fixed_clock(SYSTEMTIME* st) {
    *st = SYSTEMTIME{2024, 3, 3, 13, 10, 0, 0, 0};
    return 1;
}

class DiaryRows : public LayoutTest {
protected:
    void SetUp() override { layout_diary_clock(fixed_clock, fixed_clock); }
    void TearDown() override {
        layout_diary_clock(nullptr, nullptr);
        LayoutTest::TearDown();
    }
    HVIEW diary(const std::string& text, uint32_t mode, int years = 0) {
        HVIEW v = view(text);
        v->kind = VIEWKIND_DIARY;
        v->datefield = 1;
        v->listcolumn = 2;
        v->diarylayout = mode;
        v->diaryyears = uint8_t(years);
        return v;
    }
    // Day rows as their packed dates, the rows of a text line's shown field as "L".
    static std::string tokens(HVIEW v) {
        std::string s;
        int64_t at = 0;
        for (int64_t n = 1, total = all(v); n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            EXPECT_EQ(int64_t(r->pos), at) << "row " << n;
            at += int64_t(r->len);
            if (r->flags & DLF_DAY) {
                EXPECT_EQ(r->len, 0u);
                EXPECT_EQ(r->height, kPitch);
                EXPECT_TRUE(r->flags & DLF_HEAD);
                s += (s.empty() ? "" : " ") + std::to_string(r->extra);
            } else if (r->len && !(r->flags & DLF_HIDDEN)) {
                s += s.empty() ? "L" : " L";
            }
        }
        EXPECT_EQ(at, text_len(v->text));
        return s;
    }
};

std::string python(const std::string& input) {
    char name[] = "/tmp/diaryXXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    fputs(input.c_str(), f);
    fclose(f);
    std::string cmd = std::string("python3 ") + VV_TEST_DATA + "/../view/diary_oracle.py < " + name;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t k; p && (k = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
    EXPECT_EQ(p ? pclose(p) : -1, 0);
    std::remove(name);
    return out;
}

TEST_F(DiaryRows, DayRowsAndTheFillAgreeWithPythonsCalendar) {
    if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    struct Case {
        const char* what;
        uint32_t mode;
        int years;
        std::vector<const char*> text;    // the lines' date fields, null: a line without a date
        std::vector<const char*> oracle;  // the dates as the calendar reads them
    } cases[] = {
        {"days between entries, one shared day, no fill", DIARY_NOFILL, 0,
         {"2024/3/1", "2024/3/4", "2024/3/4"}, {"2024/3/1", "2024/3/4", "2024/3/4"}},
        {"weeks: from the Sunday before, filled to the next Monday", DIARY_WEEKS, 0,
         {"2024/3/1", "2024/3/4", "2024/3/4"}, {"2024/3/1", "2024/3/4", "2024/3/4"}},
        {"the second weeks mode", DIARY_WEEKS2, 0, {"2024/2/29"}, {"2024/2/29"}},
        {"months: from the Sunday before the previous month's end, to the month's end", DIARY_MONTHS, 0,
         {"2024/3/1", "2024/3/20"}, {"2024/3/1", "2024/3/20"}},
        {"months a year ahead", DIARY_MONTHS, 1, {"2024/3/1"}, {"2024/3/1"}},
        {"a first entry in the future starts at yesterday", DIARY_WEEKS, 0, {"2024/4/20"}, {"2024/4/20"}},
        {"missing parts are 1; a line without a date has no day row", DIARY_NOFILL, 0,
         {"2024/3", nullptr, "2024/3/2"}, {"2024/3/1", "-", "2024/3/2"}},
        {"years below 2000 and above 9999 are 2000/1/1", DIARY_NOFILL, 0,
         {"2000/1/3", "1999/5/5", "10000/1/1", "2000/1/2"}, {"2000/1/3", "2000/1/1", "2000/1/1", "2000/1/2"}},
        {"a date that cannot be read is 2000/1/1, even a 31st of February", DIARY_NOFILL, 0,
         {"2000/1/2", "2001/2/31", "x"}, {"2000/1/2", "2000/1/1", "2000/1/1"}},
        {"an empty diary fills from today moved back", DIARY_MONTHS, 0, {}, {}},
    };
    std::string input;
    for (const Case& c : cases) {
        input += std::to_string(c.mode) + " " + std::to_string(c.years) + " 2024/3/13";
        for (const char* d : c.oracle) input += std::string(" ") + d;
        input += "\n";
    }
    std::istringstream want(python(input));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        int i = 0;
        for (const char* d : c.text) text += std::string(d ? d : "") + "\tentry " + std::to_string(i++) + "\tmore\n";
        std::string expected;
        std::getline(want, expected);
        HVIEW v = diary(text, c.mode, c.years);
        EXPECT_EQ(tokens(v), expected);
    }
}

TEST_F(DiaryRows, AnEditedEntryKeepsOneDayRowPerDay) {
    const std::string text = "2024/3/1\tfirst\n2024/3/4\tsecond\n2024/3/4\tthird\n";
    HVIEW v = diary(text, DIARY_NOFILL);
    const std::string before = tokens(v);
    for (const char* word : {"second", "third"}) {
        int64_t at = int64_t(std::string(text_cstr(v->text), size_t(text_len(v->text))).find(word));
        text_setcur(v->text, at);
        text_insert(v->text, "x", TI_BYTES | 1u);
        layout_replace_lines(v, at, 0, 1);
        EXPECT_EQ(tokens(v), before) << word;
        HVIEW fresh = diary(std::string(text_cstr(v->text), size_t(text_len(v->text))), DIARY_NOFILL);
        EXPECT_EQ(rows(v), rows(fresh)) << word;
    }
}

TEST(DiaryDates, PackingAndReading) {
    EXPECT_EQ(diary_pack(2024, 3, 1), 2024u * 65536 + 3 * 256 + 5 * 32 + 1);  // a Friday
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(diary_parse("", 0, &y, &m, &d), 0);
    EXPECT_EQ(diary_parse("2030/12/31", 10, &y, &m, &d), 1);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20301231);
    EXPECT_EQ(diary_parse("99999999999999/1/1", 18, &y, &m, &d), 1);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
}

TEST_F(DiaryRows, TheShownFieldOfADiaryLineAndOfAWholeLineKind) {
    HVIEW v = diary("2024/3/13\tentry\trest\n", DIARY_NOFILL);
    ASSERT_EQ(rows(v), (std::vector<std::string>{"", "2024/3/13\t", "entry", "\trest\n", ""}));
    EXPECT_TRUE(view_line(v, 2, 0)->flags & DLF_HIDDEN);
    EXPECT_EQ(view_line(v, 3, 0)->height, kPitch);
    EXPECT_TRUE(view_line(v, 4, 0)->flags & DLF_EOL);

    for (uint32_t kind : {572240u, 20600648u}) {
        HVIEW w = view("a long line that is never wrapped\nb\n", 40);
        w->kind = int32_t(kind);
        ASSERT_EQ(rows(w), (std::vector<std::string>{"a long line that is never wrapped\n", "b\n", ""}));
        DISPLINE* r = view_line(w, 1, 0);
        EXPECT_EQ(r->flags & (DLF_HEAD | DLF_EOL), DLF_HEAD | DLF_EOL);
        EXPECT_EQ(r->height, kPitch);
        EXPECT_EQ(r->tabx, kind == 20600648u ? 33 * kHalf : 0);
    }
}

}  // namespace

namespace {

class MenuRows : public LayoutTest {};

TEST_F(MenuRows, HiddenLinesOfAMenuJoinOneHiddenRow) {
    HVIEW v = view("OPEN\tOpen\nSAVE\tSave\n.Edit\n..Cut\n..Copy\n.View\nQUIT\tQuit\n");
    v->kind = VIEWKIND_MENU;
    v->menufirst = 3;  // the group under ".Edit"
    view_layout_reset(v);
    // The rest of a caption's line is a hidden row ending with LF: the hidden lines after it join it.
    EXPECT_EQ(rows(v), (std::vector<std::string>{"OPEN\tOpen\nSAVE\tSave\n.Edit\n", "..", "Cut", "\n", "..", "Copy",
                                                 "\n.View\nQUIT\tQuit\n", ""}));
    EXPECT_EQ(view_line(v, 1, 0)->flags & (DLF_HEAD | DLF_HIDDEN | DLF_EOL), DLF_HEAD | DLF_HIDDEN | DLF_EOL);
    EXPECT_EQ(view_line(v, 7, 0)->flags & (DLF_HEAD | DLF_HIDDEN | DLF_EOL), DLF_HIDDEN | DLF_EOL);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_HIDDEN);
}

}  // namespace

namespace {

class SubmenuRows : public LayoutTest {
protected:
    uint32_t saved = 0;
    void SetUp() override {
        saved = cfg_prefs.optflags;
        cfg_prefs.optflags |= ENVOPT_SUBMENUS;
    }
    void TearDown() override {
        cfg_prefs.optflags = saved;
        LayoutTest::TearDown();
    }
};

TEST_F(SubmenuRows, ASubmenuEntryKeepsItsChildAcrossARelayout) {
    HVIEW v = view("OPEN\tOpen\nTXTIP\tRecent\tmore\n");
    v->kind = VIEWKIND_MENU;
    auto* child = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    // Parked under the name "Recent", as a released row leaves it.
    char line[64];
    snprintf(line, sizeof line, "%u\t%p\n", id_pack("Recent"), static_cast<void*>(child));
    v->sparekids = text_new();
    text_addbytes(v->sparekids, line, int64_t(strlen(line)));
    view_layout_reset(v);
    auto child_row = [&]() -> DISPLINE* {
        for (int64_t n = 1, total = all(v); n <= total; n++)
            if (view_line(v, n, 0)->extra) return view_line(v, n, 0);
        return nullptr;
    };
    DISPLINE* r = child_row();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->extra, uint64_t(reinterpret_cast<uintptr_t>(child)));
    EXPECT_EQ(row(v, r - view_line(v, 1, 0) + 1), "Recent");
    EXPECT_TRUE(child->submenu);
    EXPECT_EQ(text_len(v->sparekids), 0);  // taken out of the spare children

    view_layout_reset(v);  // the rows go: the child is parked again
    ASSERT_NE(v->sparekids, nullptr);
    EXPECT_EQ(std::string(text_cstr(v->sparekids)), line);
    r = child_row();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->extra, uint64_t(reinterpret_cast<uintptr_t>(child)));

    // Without the submenu option, or with the registry's null answer, an entry has no child.
    HVIEW w = view("TXTIP\tOther\n");
    w->kind = VIEWKIND_MENU;
    view_layout_reset(w);
    for (int64_t n = 1, total = all(w); n <= total; n++) EXPECT_EQ(view_line(w, n, 0)->extra, 0u);

    r->extra = 0;
    mem_free(child);
}

}  // namespace

namespace {

TEST_F(MenuRows, BarCaptionsAndSeparatorsByKindAndOption) {
    // A drop-down menu: a separator half a line (a quarter when picking), OK and CANCEL a pixel
    // higher with the spacing option, "-1" an entry. A bar keeps the full pitch.
    const std::string text = "OK\tOK\n-\nCANCEL\tCancel\n-1\tMinus\n";
    struct {
        uint32_t kind;
        bool pick, spacing;
        std::vector<int> heights;  // of the shown rows
    } cases[] = {
        {VIEWKIND_MENU, false, false, {kPitch, kPitch / 2, kPitch, kPitch}},
        {VIEWKIND_MENU, true, false, {kPitch, kPitch / 4, kPitch, kPitch}},
        {VIEWKIND_MENU, false, true, {kPitch + 1, kPitch / 2, kPitch + 1, kPitch}},
        {VIEWKIND_MENUBAR, false, true, {kPitch, kPitch, kPitch, kPitch}},
    };
    for (auto& c : cases) {
        HVIEW v = view(text);
        v->kind = int32_t(c.kind);
        v->menupick = c.pick;
        v->menuspacing = c.spacing;
        v->role = 23;
        view_layout_reset(v);
        std::vector<int> got;
        for (int64_t n = 1, total = all(v); n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            if (!(r->flags & DLF_HIDDEN) && r->len) got.push_back(r->height);
        }
        EXPECT_EQ(got, c.heights) << c.kind << c.pick << c.spacing;
    }

    // Bar captions: the caption and a character height; nine tenths in role 33, less two thirds
    // of that for its tool entries; a palette separator two characters wide; with arrows a dotted
    // entry a character wider.
    HVIEW b = view("A\tABC\nSCHBXH\tABC\n-\n");
    b->kind = VIEWKIND_MENUBAR;
    b->role = 23;
    b->halfwidth = kHalf;
    view_layout_reset(b);
    auto widths = [](HVIEW v) {
        std::vector<int> w;
        for (int64_t n = 1, total = all(v); n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            if (!(r->flags & DLF_HIDDEN) && r->len) w.push_back(r->tabx);
        }
        return w;
    };
    const int cap = 3 * kHalf;
    EXPECT_EQ(widths(b), (std::vector<int>{cap + kPitch, cap + kPitch, kHalf + kPitch}));
    b->role = 33;
    view_layout_reset(b);
    EXPECT_EQ(widths(b), (std::vector<int>{cap + 18, cap + 18 - 12, kHalf + 18}));
    b->palette = 1;
    view_layout_reset(b);
    EXPECT_EQ(widths(b).back(), 2 * kHalf);
}

}  // namespace

namespace {

// Column rows take their level from the line: under the tagged host kind the packed value of the
// line's word "H" (1 without one), else the base-36 number the line starts with.
TEST_F(LayoutTest, ColumnRowsTakeTheirLevelFromTheLine) {
    const std::string text = "2z\tH:c\nb\tx\nno tab\n";
    for (uint32_t host : {0u, 43122281u}) {
        HVIEW v = view(text);
        v->kind = 741623592;
        v->hostkind = host;
        text_setcur(v->text, 3);
        rows(v);
        std::vector<uint32_t> levels;
        for (int64_t n = 1; n <= 3; n++) levels.push_back(view_line(v, n, 0)->level);
        if (host) EXPECT_EQ(levels, (std::vector<uint32_t>{id_pack("c"), 1, 0}));
        else EXPECT_EQ(levels, (std::vector<uint32_t>{2 * 36 + 35, 11, 0}));
        EXPECT_EQ(text_getcur(v->text), 3) << "the cursor stays";
    }
}

}  // namespace
