// Outline lists on real view windows of the headless platform: entries of dot headings collected
// lazily and kept in step with edits (against a fresh scan by a model of the heading rule), the
// section filter and line matches, folds, the line filter, the caret sync on the headless clock
// and the multi-document outline of a frame's panes and tabs.
#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "frame/AppDelegate.h"
#include "host/timer.h"
#include "platform/headless.h"
#include "tests/view/viewwndfixture.h"
#include "text/search.h"
#include "text/textline.h"
#include "ui/outline.h"
#include "view/fold.h"
#include "view/geom.h"

using namespace viewwndtest;

namespace {

using Entry = std::tuple<uint64_t, uint64_t, uint32_t>;  // offset, length, level

// The heading rule written again: leading dots give the level, the title runs to the line end.
std::vector<Entry> model_scan(const std::string& s, size_t upto = std::string::npos) {
    std::vector<Entry> out;
    for (size_t ls = 0; ls < s.size() && ls < upto;) {
        size_t nl = s.find('\n', ls);
        size_t next = nl == std::string::npos ? s.size() : nl + 1;
        size_t d = ls;
        while (d < next && s[d] == '.') d++;
        if (d > ls) {
            size_t e = d;
            while (e < next && s[e] != '\r' && s[e] != '\n') e++;
            out.emplace_back(d, e - d, uint32_t(d - ls + 1));
        }
        ls = next;
    }
    return out;
}

std::string content(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

class Outline : public ViewWndTest {
protected:
    void SetUp() override {
        ViewWndTest::SetUp();
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
    }
    static pf::Headless& clock() { return *pf::headless(); }
    // An outline list of the document in the frame (an outline kind unless kind is 0).
    HVIEW list(HTEXT t, uint32_t style = OUTLINE_STYLE_LIST, int32_t kind = 30492840) {
        HVIEW v = view_create(t, frame, style, 7, 0);
        if (!v) return nullptr;
        v->kind = kind;
        SetWindowPos(v->hwnd, HWND_TOP, 400, 0, 200, 300, SWP_NOZORDER);
        view_layout_reset(v);
        return v;
    }
    static std::vector<Entry> entries(HVIEW v, bool collect = true) {
        if (collect) view_line_count(v);
        std::vector<Entry> out;
        for (int64_t n = 1, total = view_line_total(v); n <= total; n++) {
            const DISPLINE* e = view_line(v, n, 0);
            if (outline_entry_type(e) == OLT_DOCLINE) continue;
            out.emplace_back(e->pos, e->len, e->level);
        }
        return out;
    }
    static void insert(HTEXT t, int64_t at, const std::string& s) {
        text_setcur(t, at);
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    }
    static void erase(HTEXT t, int64_t at, int64_t n) {
        text_setcur(t, at);
        text_delete(t, n);
    }
};

TEST_F(Outline, CollectsEntriesWithTheirFields) {
    HTEXT t = doc("intro\r\n.One\r\ntext\r\n..Two a\r\n...Three\r\n");
    HVIEW d = make(t);
    HVIEW v = list(t);
    ASSERT_TRUE(d && v);
    EXPECT_EQ(entries(v), model_scan(content(t)));
    const DISPLINE* e = view_line(v, 2, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->level, 3u);
    EXPECT_EQ(outline_entry_parastart(e), 19);  // "..Two a" starts its line at 19
    EXPECT_EQ(outline_entry_doc(e), t);
    EXPECT_EQ(outline_entry_type(e), OLT_HEADING);
    EXPECT_EQ(e->height, uint16_t(v->lineheight));
    EXPECT_EQ(v->olcount, 3);
    EXPECT_EQ(v->ollowlevel, 2);
    EXPECT_EQ(v->olscanpos, text_len(t));
    DestroyWindow(v->hwnd);
    DestroyWindow(d->hwnd);
    text_free(t);
}

TEST_F(Outline, NoHeadingsAndLazySteps) {
    HTEXT t = doc(std::string(3000, 'x') + "\r\n");
    HVIEW v = list(t);
    ASSERT_TRUE(v);
    EXPECT_TRUE(entries(v).empty());
    EXPECT_EQ(v->olscanpos, text_len(t));
    DestroyWindow(v->hwnd);
    text_free(t);

    // 300 KB of lines with a heading every 100 lines: asking for the first rows scans one step.
    std::string s;
    for (int i = 0; s.size() < 300000; i++) s += (i % 100 == 0 ? ".head " : "body ") + std::to_string(i) + "\r\n";
    t = doc(s);
    v = list(t);
    ASSERT_TRUE(view_line(v, 1, 1));
    EXPECT_GT(v->olscanpos, 0);
    EXPECT_LE(v->olscanpos, OUTLINE_STEP + 20);
    EXPECT_EQ(entries(v, false), model_scan(s, size_t(v->olscanpos)));
    // A heading typed below the scanned part makes no entry until the scan gets there.
    int64_t below = text_bol(t, v->olscanpos + 5000);
    int64_t before = view_line_total(v);
    insert(t, below, ".late\r\n");
    EXPECT_EQ(view_line_total(v), before);
    EXPECT_EQ(entries(v), model_scan(content(t)));
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(Outline, EditsReplaceAndShiftEntries) {
    HTEXT t = doc(".A\r\nx\r\n..B\r\ny\r\n..C\r\nz\r\n.D\r\n");
    HVIEW v = list(t);
    ASSERT_TRUE(v);
    entries(v);
    // Typing inside a heading's line replaces its entry.
    insert(t, 9, "ee");  // "..Bee"
    EXPECT_EQ(entries(v, false), model_scan(content(t)));
    EXPECT_EQ(std::get<1>(entries(v, false)[1]), 3u);  // "Bee"
    // Deleting a range that holds headings removes them and pulls the later ones back.
    int64_t from = 4, to = int64_t(content(t).find(".D"));
    erase(t, from, to - from);
    EXPECT_EQ(content(t), ".A\r\n.D\r\n");
    EXPECT_EQ(entries(v, false), model_scan(content(t)));
    EXPECT_EQ(v->olcount, 2);
    // Joining a line onto a heading, and splitting a heading line.
    erase(t, 2, 2);  // ".A.D"
    EXPECT_EQ(entries(v, false), model_scan(content(t)));
    insert(t, 2, "\r\n...");
    EXPECT_EQ(entries(v, false), model_scan(content(t)));
    // A deletion after the last entry still rescans its line: here it makes a heading.
    text_setstr(t, ".A\r\nfoo\r\nx.y\r\n");
    outline_text_changed(t, 0, 0, 0x10);
    entries(v);
    erase(t, 4, 6);
    EXPECT_EQ(content(t), ".A\r\n.y\r\n");
    EXPECT_EQ(entries(v, false), model_scan(content(t)));
    EXPECT_EQ(v->olscanpos, text_len(t));
    // The whole content replaced: the entries go and are collected again.
    text_setstr(t, "..new\r\n");
    outline_text_changed(t, 0, 0, 0x10);
    EXPECT_EQ(entries(v), model_scan(content(t)));
    DestroyWindow(v->hwnd);
    text_free(t);
}

// After every random edit the entries below the scan position equal the model's; now and then
// the scan goes on a step, and now and then it starts again from the top. The document is
// several scan steps long, so that many edits land near or beyond a scan position that has not
// reached the end.
TEST_F(Outline, RandomEditsMatchAFreshScan) {
    std::mt19937 rng(20261228);
    std::string s;
    for (int i = 0; i < 24000; i++)
        s += (rng() % 4 == 0 ? std::string(rng() % 3 + 1, '.') : "") + "line" + std::to_string(i) + "\r\n";
    ASSERT_GT(s.size(), size_t(3 * OUTLINE_STEP));
    HTEXT t = doc(s);
    HVIEW v = list(t);
    ASSERT_TRUE(v);
    view_line(v, 1, 1);
    ASSERT_LT(v->olscanpos, text_len(t));
    static const char* pieces[] = {".", "..", "\r\n", "\n", "ab", " ", "...x\r\n", "\r\n.", "z"};
    int partial = 0, near_scan = 0;
    for (int step = 0; step < 3000; step++) {
        int64_t len = text_len(t);
        const int64_t scan = v->olscanpos;
        int64_t at = 0;
        if (rng() % 2 || len < 10) {
            std::string ins;
            for (int k = int(rng() % 4) + 1; k > 0; k--) ins += pieces[rng() % 9];
            // Half of the edits go around the scan position.
            at = rng() % 2 ? std::clamp<int64_t>(scan + int64_t(rng() % 400) - 200, 0, len)
                           : int64_t(rng() % uint32_t(len + 1));
            insert(t, at, ins);
        } else {
            at = rng() % 2 ? std::clamp<int64_t>(scan + int64_t(rng() % 400) - 200, 0, len - 1)
                           : int64_t(rng() % uint32_t(len));
            int64_t n = std::min<int64_t>(int64_t(rng() % (rng() % 8 == 0 ? 3000 : 12)) + 1, len - at);
            erase(t, at, n);
        }
        if (scan < len) {
            partial++;
            if (at >= scan - 200 && at <= scan + 200) near_scan++;
        }
        if (rng() % 64 == 0) view_line(v, view_line_total(v) + 1, 1);
        if (rng() % 300 == 0) outline_drop_doc(v, t);
        std::string now = content(t);
        ASSERT_EQ(entries(v, false), model_scan(now, size_t(v->olscanpos))) << "step " << step;
        ASSERT_LE(v->olscanpos, text_len(t));
        ASSERT_EQ(v->olcount, view_line_total(v));
    }
    // The case the test is for: edits while the scan had not reached the end, many beside it.
    EXPECT_GT(partial, 1000);
    EXPECT_GT(near_scan, 500);
    EXPECT_EQ(entries(v), model_scan(content(t)));
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(Outline, SectionFilterAndLineMatches) {
    // Sections: A holds "key" in its body (and B's), B has it in its own title, C holds none, D's
    // title starts with it right after the dot.
    HTEXT t = doc(".A\r\nsome key\r\n..B key\r\n.C\r\nnone\r\n.key D\r\nx\r\n");
    HVIEW v = list(t);
    ASSERT_TRUE(v);
    outline_set_marker(v, "key", 0);
    std::vector<Entry> got = entries(v);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], Entry(1, 1, 2));   // A: its section reaches down to C
    EXPECT_EQ(got[1], Entry(16, 5, 3));  // B
    EXPECT_EQ(got[2], Entry(34, 5, 2));  // D
    // A match at the heading line's first character does not count.
    outline_set_marker(v, ".C", 0);
    EXPECT_TRUE(entries(v).empty());
    // Line matches: whole lines at level 2.
    outline_set_marker(v, "key", 1);
    got = entries(v);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], Entry(4, 10, 2));
    EXPECT_EQ(got[1], Entry(14, 9, 2));
    EXPECT_EQ(got[2], Entry(33, 8, 2));
    outline_set_marker(v, nullptr, 0);
    EXPECT_EQ(entries(v), model_scan(content(t)));
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(Outline, FoldsAndTheLineFilter) {
    HTEXT t = doc(".A\r\n..A1\r\n.B\r\n..B1\r\n");
    HVIEW v = list(t);
    ASSERT_TRUE(v);
    entries(v);
    ASSERT_TRUE(view_fold(v, 1, FOLD_ON));
    EXPECT_TRUE(view_line(v, 2, 0)->flags & DLF_INFOLD);
    // A heading typed under the folded parent is hidden at once; one under B is not.
    insert(t, 10, "...A2\r\n");
    const DISPLINE* e = view_line(v, 3, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->level, 4u);
    EXPECT_TRUE(e->flags & DLF_INFOLD);
    insert(t, text_len(t), "..B2\r\n");
    EXPECT_FALSE(view_line(v, 6, 0)->flags & DLF_INFOLD);
    // The caret's parents open.
    v->caretdisp = 3;
    EXPECT_EQ(ovw_expand_cursor(v), 1);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_INFOLD);
    EXPECT_EQ(ovw_expand_cursor(v), 0);
    // The line filter: folds go, filtered entries are counted out.
    view_fold(v, 1, FOLD_ON);
    v->filterpat = text_patnew(t, "B", 0);
    outline_refilter(v);
    EXPECT_EQ(v->olcount, 3);
    for (int64_t n = 1; n <= view_line_total(v); n++) {
        const DISPLINE* r = view_line(v, n, 0);
        EXPECT_FALSE(r->flags & (DLF_FOLDED | DLF_INFOLD));
        bool hasb = std::string(text_cstr(t) + r->pos, r->len).find('B') != std::string::npos;
        EXPECT_EQ(bool(r->flags & DLF_HIDDEN), !hasb);
    }
    // New entries under a filter get their filtered bit.
    insert(t, 0, ".C\r\n");
    EXPECT_TRUE(view_line(v, 1, 0)->flags & DLF_HIDDEN);
    EXPECT_EQ(v->olcount, 3);
    text_patfree(v->filterpat);
    v->filterpat = nullptr;
    outline_refilter(v);
    EXPECT_EQ(v->olcount, view_line_total(v));
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(Outline, CaretSyncOnTheClock) {
    HTEXT t = doc("top\r\n.A\r\na\r\n.B\r\nb\r\n..B1\r\nb1\r\n");
    HVIEW d = make(t);
    HVIEW v = list(t);
    ASSERT_TRUE(d && v);
    entries(v);
    // An edit starts timer 125; 500 ms later the list caret stands on the caret's heading.
    int64_t bpos = int64_t(content(t).find("b\r\n"));
    insert(t, 0, "x");
    text_setcur(t, bpos + 1);
    clock().advance(400);
    EXPECT_EQ(v->caretdisp, 1);
    clock().advance(200);
    EXPECT_EQ(v->caretdisp, 2);
    // Already right: nothing moves; before the first heading the first row is taken.
    EXPECT_EQ(outline_sync_caret(v), 0);
    text_setcur(t, text_len(t) - 1);
    EXPECT_EQ(outline_sync_caret(v), 1);
    EXPECT_EQ(v->caretdisp, 3);
    text_setcur(t, 1);
    outline_sync_caret(v);
    EXPECT_EQ(v->caretdisp, 1);
    // A folded target is opened.
    view_fold(v, 2, FOLD_ON);
    ASSERT_TRUE(view_line(v, 3, 0)->flags & DLF_INFOLD);
    text_setcur(t, text_len(t) - 1);
    EXPECT_EQ(outline_sync_caret(v), 1);
    EXPECT_EQ(v->caretdisp, 3);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_INFOLD);
    DestroyWindow(v->hwnd);
    DestroyWindow(d->hwnd);
    text_free(t);
}

// A frame with split panes 30020 and 30021, each a tab bar 30001 with tabs holding views 30200.
class MultiDoc : public Outline {
protected:
    HWND pane[2]{};
    HWND bar[2]{};
    HWND mk(HWND parent, int id) {
        return CreateWindowEx(0, wndtest::W(u"Probe"), nullptr, 0, 0, 0, 10, 10, parent, uint64_t(id), nullptr,
                              nullptr);
    }
    void SetUp() override {
        Outline::SetUp();
        for (int i = 0; i < 2; i++) {
            pane[i] = mk(frame, 30020 + i);
            bar[i] = mk(pane[i], 30001);
        }
    }
    HVIEW tabview(int p, int tabid, HTEXT t) {
        HWND tab = mk(bar[p], tabid);
        return view_create(t, tab, 0, 30200, 0);
    }
};

TEST_F(MultiDoc, ListsEachDocumentOnceAndFollowsThePanes) {
    HTEXT a = doc(".A1\r\nx\r\n..A2\r\n", "a.txt");
    HTEXT b = doc(".B1\r\n", "b.txt");
    ASSERT_TRUE(tabview(0, 40001, a));
    ASSERT_TRUE(tabview(0, 40000, b));
    HVIEW again = tabview(1, 40000, a);
    ASSERT_TRUE(again);
    HTEXT found = text_new();
    EXPECT_EQ(outline_multidoc(frame, found), 2);
    // Tabs go in ascending id: b (40000) before a (40001).
    EXPECT_EQ(reinterpret_cast<const OUTLINEDOC*>(text_cstr(found))[0].doc, b);
    text_free(found);

    HVIEW v = list(nullptr, OUTLINE_STYLE_LIST | OUTLINE_STYLE_MULTI);
    ASSERT_TRUE(v && v->olmulti);
    clock().advance(600);  // timer 126
    ASSERT_EQ(view_line_count(v), 5);
    const DISPLINE* first = view_line(v, 1, 0);
    EXPECT_EQ(outline_entry_type(first), OLT_DOCLINE);
    EXPECT_EQ(first->level, 1u);
    EXPECT_EQ(outline_entry_doc(first), b);
    EXPECT_EQ(outline_entry_doc(view_line(v, 3, 0)), a);
    EXPECT_TRUE(outline_is_watched(a) && outline_is_watched(b));
    // Edits of a watched document reach the list.
    insert(a, 0, ".A0\r\n");
    EXPECT_EQ(view_line_count(v), 6);
    EXPECT_EQ(view_line(v, 4, 0)->pos, 1u);
    EXPECT_EQ(view_line(v, 5, 0)->pos, 6u);
    // Closing the last pane that shows b removes its line and headings within 500 ms.
    DestroyWindow(pane[0]);
    clock().advance(300);
    clock().advance(300);
    EXPECT_EQ(view_line_count(v), 4);
    EXPECT_EQ(outline_entry_doc(view_line(v, 1, 0)), a);
    EXPECT_FALSE(outline_is_watched(b));
    // Dropping the table unregisters everything; the next refresh lists afresh.
    view_layout_reset(v);
    EXPECT_FALSE(outline_is_watched(a));
    clock().advance(600);
    EXPECT_EQ(view_line_count(v), 4);
    EXPECT_TRUE(outline_is_watched(a));
    DestroyWindow(v->hwnd);
    EXPECT_FALSE(outline_is_watched(a));
    DestroyWindow(again->hwnd);
    text_free(a);
    text_free(b);
}

}  // namespace
