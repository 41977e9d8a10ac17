// A text's notices to its views: only the edited text lines are laid out again, every view of
// the text ends up with the rows of a fresh layout, notices beyond the rows built change
// nothing, views destroyed on the way are never told again, bulk changes lay out once.
#include "tests/view/viewwndfixture.h"

#include <random>

#include "text/textchr.h"
#include "ui/window.h"
#include "view/viewnotify.h"

using namespace viewwndtest;

namespace {

class Notices : public ViewWndTest {
protected:
    static void insert(HTEXT t, int64_t at, const std::string& s) {
        text_setcur(t, at);
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    }
    static void erase(HTEXT t, int64_t at, int64_t n) {
        text_setcur(t, at);
        text_delete(t, n);
    }
};

std::string lines(int n, const char* word) {
    std::string s;
    for (int i = 0; i < n; i++) s += std::string(word) + " " + std::to_string(i) + "\n";
    return s;
}

// The character starts of internal-code bytes, and their end.
std::vector<int64_t> char_starts(const std::string& s) {
    std::string pad = s + std::string(10, '\0');
    std::vector<int64_t> at;
    for (size_t i = 0; i < s.size(); i += size_t(std::max(1, text_chrlen(pad.data() + i)))) at.push_back(int64_t(i));
    at.push_back(int64_t(s.size()));
    return at;
}

HVIEW g_victim = nullptr;
int64_t destroy_victim(HWND, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg == WM_VIEWOP && wparam == VEV_BULK_BEGIN && g_victim) {
        view_destroy(g_victim);
        g_victim = nullptr;
    }
    return 0;
}

}  // namespace

TEST_F(Notices, AnInsertIntoLineOneLaysOutOnlyLineOne) {
    std::string first = "one two three four five six seven eight nine ten\n";
    HTEXT t = doc(first + lines(40, "line"));
    HVIEW v = wrapped(t, 20);
    std::vector<Row> before = all_rows(v);
    v->relayoutrows = 0;
    insert(t, 4, "word ");
    std::vector<Row> after = all_rows(v);
    ASSERT_EQ(after, fresh_rows(v));
    size_t k = 0;
    while (k < after.size() && !(after[k].flags & DLF_EOL)) k++;
    size_t line1 = k + 1;  // the rows of line 1
    EXPECT_EQ(v->relayoutrows, int64_t(line1));
    EXPECT_EQ(v->relayoutfirst, 1);
    size_t old1 = 0;
    while (!(before[old1].flags & DLF_EOL)) old1++;
    old1++;
    ASSERT_EQ(after.size() - line1, before.size() - old1);
    for (size_t i = line1; i < after.size(); i++) {
        Row shifted = before[i - line1 + old1];
        shifted.pos += 5;
        EXPECT_EQ(after[i], shifted) << "row " << i + 1;
    }
    text_free(t);
}

TEST_F(Notices, RandomEditsKeepTwoViewsEqualToAFreshLayoutEvenWhenOneGoes) {
    const std::vector<std::string> pieces = {"a", "xyz ", "\n", "\r\n", "\t", "\x82\xa0\x82\xa2", "\x81\x42",
                                             "a longer run of words that will wrap somewhere\n", "\n\n", ""};
    HTEXT t = doc(lines(30, "some words on a line"));
    HVIEW a = wrapped(t, 12);
    HVIEW b = wrapped(t, 18);
    std::vector<HVIEW> live = {a, b};
    ASSERT_GT(all_rows(a).size(), all_rows(b).size());
    ASSERT_GT(all_rows(b).size(), 31u) << "both views wrap";
    std::mt19937 rng(5);
    for (int step = 0; step < 3000; step++) {
        if (step == 1500) {
            view_destroy(b);
            live = {a};
            ASSERT_EQ(t->refcount, 2) << "the creator's and the one live view's";
        }
        std::string now(text_cstr(t), size_t(text_len(t)));
        std::vector<int64_t> at = char_starts(now);
        size_t k = rng() % at.size();
        int64_t pos = at[k];
        if (rng() % 3 == 0 && k + 1 < at.size()) {
            erase(t, pos, at[std::min(at.size() - 1, k + 1 + rng() % 40)] - pos);
        } else if (now.size() < 5000) {
            insert(t, pos, pieces[rng() % pieces.size()]);
        }
        if (step % 200 == 100)
            for (HVIEW v : live) view_layout_reset(v);  // the next edits meet a table built only in part
        for (HVIEW v : live) {
            SCOPED_TRACE("step " + std::to_string(step) + (v == a ? " view a" : " view b"));
            std::vector<Row> want = fresh_rows(v);
            if (step % 200 >= 100 && step % 200 < 110) {
                // A partial table: what is built is a prefix of the fresh layout.
                int64_t n = view_line_total(v);
                ASSERT_LE(size_t(n), want.size());
                for (int64_t r = 1; r <= n; r++) ASSERT_EQ(row_of(view_line(v, r, 0)), want[size_t(r - 1)]) << r;
            } else {
                ASSERT_EQ(all_rows(v), want);
            }
        }
    }
    EXPECT_GT(a->relayoutrows, 3000) << "the views were laid out again in place";
    text_free(t);
}

TEST_F(Notices, ANoticeBeyondTheRowsBuiltChangesNothing) {
    HTEXT t = doc(lines(2000, "row"));
    HVIEW v = wrapped(t, 30);
    ASSERT_TRUE(view_line(v, 1, 1));
    int64_t built = view_line_total(v);
    ASSERT_LT(built, 1000);
    std::vector<Row> head;
    for (int64_t n = 1; n <= built; n++) head.push_back(row_of(view_line(v, n, 0)));
    v->relayoutrows = 0;
    insert(t, text_len(t) - 10, "far away\n");
    erase(t, text_len(t) - 30, 5);
    EXPECT_EQ(view_line_total(v), built);
    EXPECT_EQ(v->relayoutrows, 0);
    for (int64_t n = 1; n <= built; n++) EXPECT_EQ(row_of(view_line(v, n, 0)), head[size_t(n - 1)]);
    // A deletion from inside the rows built to beyond them drops the rows from its line on.
    const DISPLINE* last = view_line(v, built, 0);
    int64_t from = int64_t(last->pos) - 3;
    erase(t, from, 200);
    EXPECT_EQ(all_rows(v), fresh_rows(v));
    text_free(t);
}

TEST_F(Notices, ABulkChangeLaysOutOnceAndSkipsViewsDestroyedOnTheWay) {
    HTEXT t = doc(lines(20, "bulk"));
    HVIEW a = wrapped(t, 20);
    HVIEW b = wrapped(t, 25);
    all_rows(a);
    g_victim = b;
    ASSERT_EQ(view_set_hook(a, destroy_victim, nullptr), 1);
    EXPECT_EQ(view_text_bulk(t, 1), 1);
    EXPECT_EQ(g_victim, nullptr);
    EXPECT_EQ(t->view, a);
    EXPECT_EQ(view_nextview(a), nullptr);
    EXPECT_EQ(t->refcount, 2);
    a->relayoutrows = 0;
    insert(t, 0, "new first line\n");
    erase(t, 20, 10);
    EXPECT_EQ(a->relayoutrows, 0) << "no relayout during a bulk change";
    EXPECT_EQ(view_text_bulk(t, 0), 0);
    EXPECT_EQ(all_rows(a), fresh_rows(a));
    text_free(t);
}

TEST_F(Notices, TheFreezeCounterNestsFifteenDeep) {
    HTEXT t = doc("x\n");
    HVIEW v = make(t);
    ASSERT_TRUE(v);
    win_trace_clear();
    for (int i = 1; i <= 15; i++) EXPECT_EQ(view_text_freeze(t, 1), i);
    EXPECT_EQ(view_text_freeze(t, 1), 15);
    EXPECT_NE(win_trace_contents().find("freeze"), std::string::npos);
    EXPECT_EQ(view_text_freeze(t, 2), 14);
    for (int i = 13; i >= 0; i--) EXPECT_EQ(view_text_freeze(t, 0), i);
    EXPECT_EQ(view_text_freeze(t, 0), 0) << "ending a freeze that is not held does nothing";
    text_free(t);
}
