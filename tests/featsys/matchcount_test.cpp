// The background match count: counts on random texts against a count of every overlapping
// occurrence; the caret and selection cases; the result list with its cut and its headings; a
// cancelled count posting nothing; repeats skipped; the counting preference; the view's tip.
#include "search/matchcount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "text/recfield.h"
#include "edit/sel.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/cond.h"
#include "settings/prefs.h"
#include "tests/view/viewwndfixture.h"
#include "text/search.h"
#include "text/textstr.h"
#include "ui/tip.h"

using viewwndtest::ViewWndTest;

namespace {

struct Posted {
    uint32_t msg;
    int64_t wparam, lparam;
    std::string list;  // the result list's content
};
std::vector<Posted> g_posted;

int64_t probe(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg != WM_MATCHCOUNT && msg != WM_MATCHCOUNT_FIND && msg != WM_MATCHCOUNT_EXEC)
        return DefWindowProc(w, msg, wparam, lparam);
    Posted p{msg, int64_t(wparam), lparam, {}};
    if (int64_t(wparam) == MCOUNT_WP_LIST) {
        HTEXT l = reinterpret_cast<HTEXT>(lparam);
        p.list = std::string(text_cstr(l), size_t(text_len(l)));
        text_free(l);
    }
    g_posted.push_back(p);
    return 0;
}

// Every occurrence, overlapping ones too, split at the caret (a match at the caret is before).
std::pair<int, int> model(const std::string& s, const std::string& pat, int64_t caret) {
    int before = 0, after = 0;
    for (size_t i = 0; i + pat.size() <= s.size(); i++)
        if (s.compare(i, pat.size(), pat) == 0) (int64_t(i) <= caret ? before : after)++;
    return {before, after};
}

}  // namespace

class MatchCountTest : public ViewWndTest {
protected:
    HWND receiver = nullptr;
    ENVOPTS saved{};

    void SetUp() override {
        ViewWndTest::SetUp();
        saved = cfg_prefs;
        cfg_prefs.schf = 0;
        search_cond_free();
        WNDCLASSW wc{};
        wc.lpfnWndProc = probe;
        wc.lpszClassName = wndtest::W(u"MCOUNTPROBE");
        RegisterClass(&wc);  // the windows' reset forgets classes too
        receiver = CreateWindowEx(0, wndtest::W(u"MCOUNTPROBE"), nullptr, WND_STYLE_TOPLEVEL, 0, 0, 10, 10, nullptr, 0,
                                  nullptr, nullptr);
        ASSERT_NE(receiver, nullptr);
        g_posted.clear();
    }
    void TearDown() override {
        search_list_stop();
        wait();
        g_posted.clear();
        search_cond_free();
        cfg_prefs = saved;
        ViewWndTest::TearDown();
    }
    static void cond(const std::string& find) {
        HTEXT c = search_get_cond();
        rec_setraw(c, SCF_FIND, find.c_str());
        rec_setint(c, SCF_FFIND, int32_t(SRCH_ESCAPES));
        rec_setint(c, SCF_FFINDM, int32_t(SMODE_BASIC));
        rec_setint(c, SCF_ADVANCED, 0);
        search_cond_normalise(c);
    }
    static void wait() {
        for (int i = 0; i < 2000 && search_count_busy(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mac_drain_queue();
    }
    // One count with the receiver; what it posted.
    std::vector<Posted> count(HVIEW v, int options) {
        g_posted.clear();
        EXPECT_EQ(search_list_start(v, search_get_cond(), receiver, options), 1);
        wait();
        return g_posted;
    }
};

TEST_F(MatchCountTest, RandomTextsCountEveryOverlappingMatch) {
    std::mt19937 rng(115);
    HVIEW v = make(doc("x"));
    for (int round = 0; round < 40; round++) {
        std::string s;
        for (int i = 0, n = 1 + int(rng() % 300); i < n; i++) s += "ab\n"[rng() % 3];
        std::string pat;
        for (int i = 0, n = 1 + int(rng() % 3); i < n; i++) pat += "ab"[rng() % 2];
        text_setstr(v->text, s.c_str());
        const int64_t caret = int64_t(rng() % (s.size() + 1));
        text_setcur(v->text, caret);
        cond(pat);
        auto [before, after] = model(s, pat, caret);
        auto got = count(v, MCOUNT_FORCE);
        ASSERT_EQ(got.size(), 1u) << s << " / " << pat;
        EXPECT_EQ(got[0].msg, uint32_t(WM_MATCHCOUNT));
        EXPECT_EQ(got[0].wparam, before) << s << " / " << pat << " caret " << caret;
        EXPECT_EQ(got[0].lparam, after) << s << " / " << pat << " caret " << caret;
    }
}

TEST_F(MatchCountTest, CaretSelectionAndMessages) {
    HVIEW v = make(doc("ab ab\nab x\nab\n"));
    cond("ab");
    struct Case {
        int64_t caret;
        int options;
        uint32_t msg;
        int64_t before, after;
    } cases[] = {
        {0, MCOUNT_FORCE, WM_MATCHCOUNT, 1, 3},          // a match at the caret is before
        {3, MCOUNT_AFTER_FIND, WM_MATCHCOUNT_FIND, 2, 2},
        {14, MCOUNT_EXPLICIT | MCOUNT_FORCE, WM_MATCHCOUNT_EXEC, 4, 0},
    };
    for (const Case& c : cases) {
        text_setcur(v->text, c.caret);
        auto got = count(v, c.options);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msg, c.msg);
        EXPECT_EQ(got[0].wparam, c.before) << c.caret;
        EXPECT_EQ(got[0].lparam, c.after) << c.caret;
    }
    // A selection over lines counts only inside it, as a total.
    sel_set_range(v, 9, 3);  // "ab\nab x"
    {
        auto got = count(v, MCOUNT_FORCE);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wparam, MCOUNT_WP_TOTAL);
        EXPECT_EQ(got[0].lparam, 2);
        sel_clear(v);
    }
    // The same text and flags again start nothing; with option 2 they count again.
    g_posted.clear();
    EXPECT_EQ(search_list_start(v, search_get_cond(), receiver, MCOUNT_FORCE), 1);
    EXPECT_EQ(search_list_start(v, search_get_cond(), receiver, 0), 1);
    wait();
    EXPECT_EQ(g_posted.size(), 1u);
    // Without a search text nothing counts.
    rec_delete(search_get_cond(), SCF_FIND);
    EXPECT_EQ(search_list_start(v, search_get_cond(), receiver, MCOUNT_FORCE), 0);
}

TEST_F(MatchCountTest, CountingSwitchedOff) {
    HVIEW v = make(doc("ab ab\n"));
    cond("ab");
    cfg_prefs.schf = 2;  // off
    const bool pane = search_count_pane_opened;
    search_count_pane_opened = false;
    EXPECT_EQ(search_list_start(v, search_get_cond(), receiver, MCOUNT_FORCE), 0);
    EXPECT_EQ(search_count_wanted(WM_MATCHCOUNT), 0);
    EXPECT_EQ(search_count_wanted(WM_MATCHCOUNT_EXEC), 1);
    auto got = count(v, MCOUNT_EXPLICIT);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, uint32_t(WM_MATCHCOUNT_EXEC));
    cfg_prefs.schf = 0;
    EXPECT_EQ(search_count_wanted(WM_MATCHCOUNT_FIND), 0);
    cfg_prefs.schf = 4;  // also after find commands
    EXPECT_EQ(search_count_wanted(WM_MATCHCOUNT_FIND), 1);
    search_count_pane_opened = pane;
}

TEST_F(MatchCountTest, ResultListCutsPlainLinesButKeepsHeadings) {
    std::string s;
    for (int i = 0; i < 150; i++) s += "x" + std::to_string(i) + " key key\n";
    s += ".key head\n";
    HTEXT t = doc(s);
    t->notypeauto = 1;
    HVIEW v = make(t);
    cond("key");
    text_setcur(v->text, 0);
    auto got = count(v, MCOUNT_LIST | MCOUNT_FORCE);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].wparam, MCOUNT_WP_LIST);
    HTEXT l = text_newstr(got[0].list.c_str());
    EXPECT_EQ(rec_getint(l, MCL_BEFORE), 0);
    EXPECT_EQ(rec_getint(l, MCL_AFTER), 301);  // two per plain line count, one entry each
    EXPECT_EQ(rec_getint(l, MCL_START), 0);
    text_free(l);
    const std::string& body = got[0].list;
    size_t plain = 0, pos = 0;
    while ((pos = body.find("n:999 adr:", pos)) != std::string::npos) plain++, pos++;
    EXPECT_EQ(plain, 100u);
    EXPECT_EQ(body.find("n:999 adr:3\tkey key\n") != std::string::npos, true) << body.substr(0, 200);
    const size_t cut = body.find("n:999 q:null\t\x88\xC8\x8D\x7E\x8F\xC8\x97\xAA\n");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(body.find("n:999 q:null", cut + 1), std::string::npos);  // once
    const size_t head = body.find(" q:head\t.key head\n");
    EXPECT_NE(head, std::string::npos);
    EXPECT_GT(head, cut);
}

TEST_F(MatchCountTest, ANewCountCancelsTheRunningOne) {
    std::string big;
    for (int i = 0; i < 200000; i++) big += "ab ab ab\n";
    HVIEW v = make(doc(big));
    HVIEW w = make(doc("ab\n"));
    cond("ab");
    g_posted.clear();
    ASSERT_EQ(search_list_start(v, search_get_cond(), receiver, MCOUNT_FORCE), 1);
    ASSERT_EQ(search_list_start(w, search_get_cond(), receiver, MCOUNT_FORCE), 1);
    wait();
    ASSERT_EQ(g_posted.size(), 1u);  // the first count posted nothing
    EXPECT_EQ(g_posted[0].wparam + g_posted[0].lparam, 1);
}

TEST_F(MatchCountTest, TheViewAnswersWithTheCountItem) {
    HVIEW v = make(doc("ab ab ab\n"));
    cond("ab");
    const bool pane = search_count_pane_opened;
    search_count_pane_opened = true;
    struct Case {
        int64_t caret;
        const char* item;
    } cases[] = {{3, "2/3"}, {0, "1/3"}};
    for (const Case& c : cases) {
        text_setcur(v->text, c.caret);
        ASSERT_EQ(search_list_start(v, search_get_cond(), nullptr, MCOUNT_FORCE), 1);
        wait();
        const char* item = rec_gettext(search_get_cond(), SCF_NFIND);
        EXPECT_EQ(std::string(item ? item : "").substr(0, 3), c.item);
    }
    search_count_pane_opened = pane;
}
