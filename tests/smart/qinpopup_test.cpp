// The completion popup and requests on the headless host: placement rules, showing and reusing
// the popup, its keys through the host's dispatcher with the default key settings, group moves,
// nested popups, the words a request takes, and a collection on the collector thread.
#include "smart/qin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "draw/drawlist.h"
#include "frame/keytab.h"
#include "frame/AppDelegate.h"
#include "host/msg.h"
#include "ime/comp.h"
#include "ime/imecmd.h"
#include "ime/ime.h"
#include "text/linetab.h"
#include "settings/cfgstate.h"
#include "settings/prefs.h"
#include "text/recfield.h"
#include "markup/textstyle.h"
#include "smart/qincollect.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "tests/edit/editfixture.h"
#include "text/format.h"
#include "text/textline.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"

namespace {

using edittest::EditTest;

constexpr int K_TAB = 9, K_ENTER = 13, K_ESC = 27, K_SPACE = 32, K_LEFT = 149, K_UP = 150, K_DOWN = 152, K_F12 = 171;

// The default key settings as the settings code loads them (an empty record).
void default_prefs() {
    cfg_prefs = {};
    HTEXT rec = text_new();
    cfg_prefs_load(rec);
    text_free(rec);
}

class QinTest : public EditTest {
protected:
    AppDelegate delegate;
    int keys_at_target = 0;

    static int64_t count_keys(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
        if (msg == WM_KEYDOWN) ++*static_cast<int*>(data);
        return 0;
    }
    void SetUp() override {
        EditTest::SetUp();
        default_prefs();
        qin_pop = {};
        qin_build_stopped = 0;
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        if (qin_pop.popup && IsWindow(qin_pop.popup)) DestroyWindow(qin_pop.popup);
        if (qin_pop.outer && IsWindow(qin_pop.outer)) DestroyWindow(qin_pop.outer);
        h().pump();
        qin_pop = {};
        if (ime_typed) text_empty(ime_typed, 0);
        pf::App::shared().setDelegate(nullptr);
        cfg_prefs = {};
        EditTest::TearDown();
    }
    HVIEW target(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        view_set_hook(v, count_keys, &keys_at_target);
        v->focusmark = 1;  // the focus timer keeps the popup while the target has the focus
        return v;
    }
    static HTEXT numbered(int n) {
        HTEXT t = text_new();
        for (int i = 1; i <= n; i++) text_printf(t, "t:%d\tcand%d\r\n", (i - 1) / 3, i);
        text_rewind(t);
        return t;
    }
    // The popup for the target view with a list of n lines; the list stays ours too.
    HWND show(HVIEW v, HTEXT list, uint32_t flags = 0) {
        qin_pop.target = v;
        HWND p = qin_show_popup(list, flags);
        EXPECT_NE(p, nullptr);
        return p;
    }
    void key(HVIEW v, uint64_t k) {
        mac_post_message(v->hwnd, WM_KEYDOWN, k, 0, 1);
        h().pump();
    }
    // A view composing "にほんご" typed as keys, the caret at its end.
    HVIEW composing(const std::string& kana, const char* keys) {
        HVIEW v = target(kana);
        v->imemode = 1;
        v->imecompstart = 0;
        v->imecomplen = uint16_t(kana.size());
        go(v, int64_t(kana.size()));
        if (!ime_typed) ime_typed = text_new();
        text_empty(ime_typed, 0);
        text_insert(ime_typed, keys, TI_BYTES | uint32_t(strlen(keys)));
        return v;
    }
    static POINT anchor(HVIEW v) {
        POINT p{};
        caret_client_point(v, &p);
        ClientToScreen(v->hwnd, &p);
        return p;
    }
};

TEST_F(QinTest, PlacementRules) {
    HVIEW v = target("word\n");
    RECT work{};
    win_get_workarea(&work);
    const int lh = view_line_height(v);
    cfg_prefs.rsvsp = 240 * 8 * win_ui_size_px(), cfg_prefs.imesp = 80, cfg_prefs.rsvspx = 0;  // 24L: 24 px; 8 px
    struct Case {
        const char* name;
        int fx, fy;  // the frame's screen position
        int vertical;
        uint32_t flags, opts;
        int w, h;
        // expected top-left, relative to the anchor (ax, ay) unless absolute
        std::function<POINT(POINT, const RECT&)> at;
    } cases[] = {
        {"below with the gap", 100, 100, 0, QPP_NEW, 0, 200, 100, [&](POINT a, const RECT&) { return POINT{a.x, a.y + lh + 24}; }},
        {"no gap", 100, 100, 0, QPP_NEW | QPP_NOGAP, 0, 200, 100, [&](POINT a, const RECT&) { return POINT{a.x, a.y + lh}; }},
        {"segment margin", 100, 100, 0, QPP_NEW | QPP_SEGMENT, 0, 200, 100, [&](POINT a, const RECT&) { return POINT{a.x, a.y + lh + 8}; }},
        {"above at the bottom", 100, 820, 0, QPP_NEW, 0, 200, 150,
         [&](POINT a, const RECT&) { return POINT{a.x, a.y - 24 - 152}; }},
        {"above by option", 100, 400, 0, QPP_NEW, QINO_ABOVE, 200, 50,
         [&](POINT a, const RECT&) { return POINT{a.x, a.y - 24 - 52}; }},
        {"vertical to the left", 600, 100, 1, QPP_NEW, 0, 100, 200,
         [&](POINT a, const RECT&) { return POINT{a.x - 100 - lh - 24, a.y}; }},
        {"vertical off the left edge", 0, 100, 1, QPP_NEW, 0, 100, 200,
         [&](POINT a, const RECT&) { return POINT{a.x + 24, a.y}; }},
        {"clamped at the right", 1400, 100, 0, QPP_NEW, 0, 200, 100,
         [&](POINT a, const RECT& wk) { return POINT{wk.right - 200, a.y + lh + 24}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(frame, nullptr, c.fx, c.fy, 400, 300, SWP_NOZORDER);
        v->vertical = uint32_t(c.vertical);
        cfg_prefs.qinopt = c.opts;
        POINT a = anchor(v);
        RECT r{};
        qin_place_popup(nullptr, &r, c.w, c.h, v, c.vertical, c.flags);
        POINT want = c.at(a, work);
        EXPECT_EQ(r.left, want.x);
        EXPECT_EQ(r.top, want.y);
        EXPECT_EQ(r.right - r.left, c.w);
        EXPECT_EQ(r.bottom - r.top, c.h + 2);
        EXPECT_GE(r.left, work.left);
        EXPECT_LE(r.bottom, work.bottom);
    }
    v->vertical = 0;
    cfg_prefs.qinopt = 0;

    // The default gap, 3L, keeps the popup right under its line, at the caret's x.
    const int32_t keep = cfg_prefs.rsvsp;
    cfg_prefs.rsvsp = cfg_measure_px("3L");
    SetWindowPos(frame, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    RECT below{};
    qin_place_popup(nullptr, &below, 200, 100, v, 0, QPP_NEW);
    EXPECT_EQ(below.left, anchor(v).x);
    EXPECT_EQ(below.top, anchor(v).y + lh + 3);
    cfg_prefs.rsvsp = keep;

    // Too high for either side: clamped over the line, then moved beside the anchor.
    SetWindowPos(frame, nullptr, 700, 400, 400, 300, SWP_NOZORDER);
    POINT a = anchor(v);
    RECT r{};
    const int32_t tall = work.bottom - work.top - 10;
    qin_place_popup(nullptr, &r, 200, tall, v, 0, QPP_NEW);
    EXPECT_EQ(r.right, a.x - (lh + 24));  // one step left of the anchor
    EXPECT_EQ(r.top, work.top);

    // The frame edge: the bottom of the frame, no step.
    SetWindowPos(frame, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    RECT fr{};
    GetWindowRect(frame, &fr);
    qin_place_popup(nullptr, &r, 200, 50, v, 0, QPP_NEW | QPP_FRAMEEDGE);
    EXPECT_EQ(r.top, fr.bottom);
    EXPECT_EQ(r.left, anchor(v).x);

    // An existing popup keeps its height.
    HTEXT list = numbered(5);
    HWND p = show(v, list);
    RECT now{};
    GetWindowRect(p, &now);
    qin_place_popup(p, &r, 200, 999, v, 0, 0);
    EXPECT_EQ(r.bottom - r.top, now.bottom - now.top);
    text_free(list);
}

TEST_F(QinTest, ShowReuseNestAndClose) {
    HVIEW v = target("word\n");
    cfg_prefs.rsvcx = 50, cfg_prefs.rsvcy = 12;
    HTEXT a = numbered(30), b = numbered(3), c = numbered(4);
    HWND p = show(v, a);
    ASSERT_TRUE(IsWindow(p));
    EXPECT_EQ(qin_pop.popup, p);
    HVIEW lv = qin_list_view();
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->text, a);
    EXPECT_EQ(lv->listcolumn, 2);  // the candidate shows, its tags do not
    RECT r1{};
    GetWindowRect(p, &r1);
    const int lh = view_line_height(lv);
    EXPECT_EQ(r1.bottom - r1.top, 12 * lh + 2);

    // A second list reuses the window and its size along the lines.
    EXPECT_EQ(show(v, b), p);
    EXPECT_EQ(qin_list_view()->text, b);
    // The key map: the user's popup key lines, then the input method menu's popup section, once.
    ASSERT_NE(lv->keys, nullptr);
    std::string keys = text_string(lv->keys->table);
    size_t user = keys.find("{DOWN}\t"), menu = keys.find("{Down}\tDNIME\n");
    EXPECT_NE(user, std::string::npos) << keys.substr(0, 300);
    EXPECT_LT(user, menu);
    EXPECT_EQ(keys.find("{Down}\tDNIME\n", menu + 1), std::string::npos);
    RECT r2{};
    GetWindowRect(p, &r2);
    EXPECT_EQ(r2.bottom - r2.top, r1.bottom - r1.top);

    // Nested: 30 character widths to the right, 80 wide, at the outer one's height.
    qin_pop.outer = p;
    qin_pop.popup = nullptr;
    HWND n = show(v, c);
    ASSERT_NE(n, p);
    RECT rn{};
    GetWindowRect(n, &rn);
    const int cw = (r1.right - r1.left) / 50;
    EXPECT_NEAR(rn.left - r2.left, 30 * cw, 30);
    EXPECT_NEAR(rn.right - rn.left, 80 * cw, 80);
    EXPECT_EQ(rn.bottom - rn.top, r2.bottom - r2.top);
    HTEXT src = text_new();
    qin_pop.source = src;
    // Its end brings the outer one back, with the target and source kept.
    DestroyWindow(n);
    EXPECT_EQ(qin_pop.popup, p);
    EXPECT_EQ(qin_pop.outer, nullptr);
    EXPECT_EQ(qin_pop.target, v);
    EXPECT_EQ(qin_pop.source, src);

    // A null list closes the popup.
    EXPECT_EQ(qin_show_popup(nullptr, 0), nullptr);
    h().pump();
    EXPECT_FALSE(IsWindow(p));
    EXPECT_EQ(qin_pop.popup, nullptr);
    EXPECT_EQ(qin_pop.target, nullptr);
    EXPECT_EQ(qin_pop.source, nullptr);
    for (HTEXT t : {a, b, c, src}) text_free(t);
}

TEST_F(QinTest, KeysWithTheDefaultSettings) {
    HVIEW v = target("word\n");
    struct Case {
        const char* name;
        std::vector<uint64_t> keys;
        bool active;  // the list takes the keys afterwards
        bool open;    // the popup is still open
        int typed;    // key-downs that reached the editing view
        uint32_t opts = 0;
    } cases[] = {
        {"Down makes the list active", {K_DOWN}, true, true, 0},
        {"Up does not", {K_UP}, false, true, 1},
        {"Space does not", {K_SPACE}, false, true, 1},
        {"an unmatched Tab closes and is typed", {K_TAB}, false, false, 1},
        {"an unmatched Enter closes and is typed", {K_ENTER}, false, false, 1},
        {"kept open on Enter", {K_ENTER}, false, true, 1, QINO_KEEPOPEN},
        {"Esc closes", {K_ESC}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg_prefs.qinopt = c.opts;
        HTEXT list = numbered(30);
        show(v, list);
        keys_at_target = 0;
        for (uint64_t k : c.keys) key(v, k);
        EXPECT_EQ((qin_pop.flags & QIN_OWNSKEYS) != 0, c.active);
        EXPECT_EQ(qin_pop.popup != nullptr, c.open);
        EXPECT_EQ(keys_at_target, c.typed);
        if (qin_pop.popup) DestroyWindow(qin_pop.popup);
        h().pump();
        text_free(list);
    }
    cfg_prefs.qinopt = 0;

    // A vertical list turns the pairs: Left is "{DOWN}".
    for (int k : {K_DOWN, K_LEFT}) {
        HTEXT list = numbered(30);
        show(v, list);
        qin_list_view()->vertical = 1;
        key(v, uint64_t(k));
        EXPECT_EQ((qin_pop.flags & QIN_OWNSKEYS) != 0, k == K_LEFT) << k;
        DestroyWindow(qin_pop.popup);
        h().pump();
        text_free(list);
    }
}

TEST_F(QinTest, DigitsAndFunctionKeysChooseFromTheTopLine) {
    HVIEW v = target("word\n");
    struct Case {
        uint64_t key;
        uint32_t opts;
        bool active;
        int top;
        int line;  // the line taken, 0 none
    } cases[] = {
        {'1', 0, true, 1, 1},  {'0', 0, true, 1, 10}, {K_F12, 0, true, 1, 12}, {'1', 0, true, 5, 5},
        {'1', 0, false, 1, 0},  // not active and no digit option: typed
        {'3', QINO_DIGITS, false, 1, 3}, {K_F12, QINO_FKEYS, false, 1, 12}, {'5', QINO_FKEYS, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " opts " << c.opts << " top " << c.top);
        cfg_prefs.qinopt = c.opts;
        HTEXT list = numbered(30);
        show(v, list);
        HVIEW lv = qin_list_view();
        if (c.active) qin_pop.flags |= QIN_OWNSKEYS;
        // The top display row: the shown row of line c.top (the tags before it are a hidden row).
        lv->toprow = int32_t(view_line_of_pos(lv, text_lineoffset(list, c.top) + 1));
        text_rewind(list);
        key(v, c.key);
        if (c.line) {
            EXPECT_EQ(text_curline(list), c.line);
            EXPECT_EQ(qin_pop.popup, nullptr);  // chosen: closed
        } else {
            EXPECT_NE(qin_pop.popup, nullptr);
        }
        if (qin_pop.popup) DestroyWindow(qin_pop.popup);
        h().pump();
        qin_pop.flags = 0;
        text_free(list);
    }
    cfg_prefs.qinopt = 0;
}

TEST_F(QinTest, GroupMovesWrapOnlyWhenTheCursorStays) {
    HVIEW v = target("word\n");
    HTEXT list = numbered(6);  // groups t:0 (lines 1-3) and t:1 (lines 4-6)
    show(v, list);
    HVIEW lv = qin_list_view();
    struct Step {
        uint32_t cmd;
        int from, to;
    } steps[] = {
        {QIN_CMD_NEXTGROUP, 1, 4}, {QIN_CMD_NEXTGROUP, 4, 6}, {QIN_CMD_NEXTGROUP, 6, 1},
        {QIN_CMD_PREVGROUP, 5, 4}, {QIN_CMD_PREVGROUP, 4, 1},
        {QIN_CMD_PREVGROUP, 1, 6},  // at the first line: to the end, the caret on the last line
    };
    for (const Step& s : steps) {
        text_gotoline(list, s.from);
        caret_sync(lv);
        SendMessage(lv->hwnd, WM_DOCOMMAND, s.cmd, 0);
        caret_to_text(lv);
        EXPECT_EQ(text_curline(list), s.to) << s.cmd << " from " << s.from;
    }
    text_free(list);
}

TEST_F(QinTest, RequestsTakeTheWordBeforeTheCaret) {
    struct Case {
        const char* text;
        int flags;
        uint32_t wordmin;
        const char* word;  // null: no request
        uint32_t prefix, prefix2;
        uint64_t len;
    } cases[] = {
        {"int foo.bar_1", 1, 0, "bar_1", 0, 0, 5},
        {"<p></di", 1, 0, "di", '/', '<', 2},
        {"\\<b", 1, 0, "b", '<', '\\', 1},
        {"\\sec", 1, 0, "sec", '\\', 0, 3},
        {"x = ", 1, 0, "", 0, 0, 0},
        {"</di", 0, 3, "di", '/', '<', 2},  // the prefix counts toward the shortest word
        {"di", 0, 3, "", 0, 0, 0},
        {"di", 1, 3, "di", 0, 0, 2},        // an explicit request has no limits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = target(c.text);
        go(v, int64_t(strlen(c.text)));
        cfg_prefs.qin_wordmin = uint8_t(c.wordmin);
        QINREQ* r = qin_make_request(v, c.flags);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->word, c.word);
        EXPECT_EQ(r->prefix, c.prefix);
        EXPECT_EQ(r->prefix2, c.prefix2);
        EXPECT_EQ(r->len, c.len);
        EXPECT_EQ((r->flags & QRQ_EXPLICIT) != 0, c.flags == 1);
        qin_req_free(r);
    }
    cfg_prefs.qin_wordmin = 0;

    // Nothing while completion is suspended.
    HVIEW v = target("abc");
    go(v, 3);
    qin_build_stopped = 1;
    EXPECT_EQ(qin_make_request(v, 1), nullptr);
    qin_build_stopped = 0;
    // No word: nothing offered, no popup.
    HVIEW blank = target("a ");
    go(blank, 2);
    EXPECT_EQ(qin_build(blank, 1), 0);
    h().pump();
    EXPECT_EQ(qin_pop.popup, nullptr);
}

TEST_F(QinTest, CompositionKeystrokesAndReadings) {
    // The composition "にほんご" typed as "nihongo".
    const std::string kana = layouttest::sjis("にほんご");
    HVIEW v = composing(kana, "");
    struct Case {
        const char* keys;
        const char* word;
        const char* raw;
        uint32_t prefix, prefix2;
    } cases[] = {
        {"nih", nullptr, nullptr, 0, 0},  // 3 bytes: the composition stays the word
        {"nihongo", "nihongo", nullptr, 0, 0},
        {"</div", "div", "</div", '/', '<'},
        {"<div", "div", "<div", '<', 0},
        {"\\begin", "begin", "\\begin", '\\', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        text_empty(ime_typed, 0);
        text_insert(ime_typed, c.keys, TI_BYTES | uint32_t(strlen(c.keys)));
        QINREQ* r = qin_make_request(v, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->flags & QRQ_COMPOSING);
        EXPECT_EQ(std::string(r->word), c.word ? std::string(c.word) : kana);
        EXPECT_EQ(r->rawword ? std::string(r->rawword) : std::string(), c.raw ? c.raw : "");
        EXPECT_EQ(r->prefix, c.prefix);
        EXPECT_EQ(r->prefix2, c.prefix2);
        EXPECT_EQ(r->wordptr == nullptr, c.word != nullptr);
        EXPECT_STREQ(r->kana, layouttest::sjis("ﾆﾎﾝｺﾞ").c_str());
        qin_req_free(r);
    }
    // An automatic request during a composition over the limit closes the popup.
    HTEXT list = numbered(3);
    show(v, list);
    cfg_prefs.qin_automax = 4;
    EXPECT_EQ(qin_build(v, 0), 0);
    h().pump();
    EXPECT_EQ(qin_pop.popup, nullptr);
    text_free(list);
    v->imemode = 0;
    v->imecomplen = 0;
}

TEST_F(QinTest, SlashInKanaModeOffersWideSlashAndMiddleDot) {
    QINREQ r{};
    r.list = text_new();
    char kana[] = "/";
    r.kana = kana;
    qin_put_imeja(&r);
    EXPECT_EQ(text_string(r.list), "q:imeja\t/\t/\r\nq:imeja\t" + layouttest::sjis("／") + "\t/\r\nq:imeja\t" +
                                       layouttest::sjis("・") + "\t/\r\n");
    text_free(r.list);
}

TEST_F(QinTest, AThreadedRequestComesBackAndShowsTheTypedWord) {
    const std::string kana = layouttest::sjis("にほんご");
    HVIEW v = composing(kana, "nihongo");

    // While a collection runs a second automatic request starts nothing and re-arms the delay.
    qin_table[QIN_SLOT_THREAD] = v;  // any non-null slot: a collector runs
    v->inputpending = 0;
    EXPECT_EQ(qin_build(v, 0), 0);
    EXPECT_EQ(v->inputpending, 1u);
    qin_table[QIN_SLOT_THREAD] = nullptr;
    qin_collect_stop = 0;

    ASSERT_EQ(qin_build(v, 0), 1);
    for (int i = 0; i < 200 && !qin_pop.popup; i++) {
        usleep(5000);
        h().pump();
    }
    ASSERT_NE(qin_pop.popup, nullptr);
    HVIEW lv = qin_list_view();
    std::string all = text_string(lv->text);
    EXPECT_NE(all.find("q:org t:0 type:org\tnihongo\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("q:imeja\t" + kana + "\t"), std::string::npos) << all;
    EXPECT_EQ(qin_table[QIN_SLOT_THREAD], nullptr);

    // A view destroyed while its request collects: finished unshown, nothing leaks.
    DestroyWindow(qin_pop.popup);
    h().pump();
    HVIEW w = composing(kana, "nihongo");
    ASSERT_EQ(qin_build(w, 0), 1);
    DestroyWindow(w->hwnd);
    windows.pop_back();
    views.erase(std::remove(views.begin(), views.end(), w), views.end());
    for (int i = 0; i < 20; i++) {
        usleep(5000);
        h().pump();
    }
    EXPECT_EQ(qin_pop.popup, nullptr);
    EXPECT_EQ(qin_table[QIN_SLOT_THREAD], nullptr);
    v->imemode = 0;
    v->imecomplen = 0;
}

}  // namespace

namespace {

// The share of the list view's backing pixels left unpainted (transparent, which a window shows
// black) or painted black. Its client rectangle is turned in vertical writing.
double black_share(HVIEW lv) {
    RECT cr{};
    GetClientRect(lv->hwnd, &cr);
    const int w = lv->vertical ? cr.bottom : cr.right, hgt = lv->vertical ? cr.right : cr.bottom;
    int black = 0, all = 0;
    for (int y = 2; y < hgt - 2; y += 2)
        for (int x = 2; x < w - 2; x += 2, all++) {
            const uint32_t p = pf::headless()->pixel(*lv->hwnd->nsview, x, y);
            if ((p >> 24) == 0 || (p & 0xFFFFFF) == 0) black++;
        }
    return all ? double(black) / all : 1.0;
}

TEST_F(QinTest, TheListPaintsItsPaperInBothDirections) {
    for (int vertical : {0, 1}) {
        SCOPED_TRACE(vertical);
        HVIEW v = target("word\n");
        v->vertical = uint32_t(vertical);
        HTEXT list = numbered(5);
        show(v, list);
        HVIEW lv = qin_list_view();
        ASSERT_NE(lv, nullptr);
        EXPECT_EQ(lv->vertical, uint32_t(vertical));
        h().pump();
        EXPECT_LT(black_share(lv), 0.05);
        DestroyWindow(qin_pop.popup);
        h().pump();
        text_free(list);
    }
}

// The active list's keys move its current line, which the list shows as other popup lists do:
// the candidate at the caret is drawn in the selection's colours.
TEST_F(QinTest, DownMovesTheMarkedCurrentLine) {
    HVIEW v = target("word\n");
    HTEXT list = numbered(5);
    HWND p = show(v, list);
    HVIEW lv = qin_list_view();
    ASSERT_TRUE(lv && lv->hwnd);
    EXPECT_EQ(draw_list_marks_caret_row(lv), 1);
    SendMessage(p, WM_DOCOMMAND, QIN_CMD_FOCUS, 0);
    ASSERT_NE(qin_pop.flags & QIN_OWNSKEYS, 0u);
    h().pump();
    caret_sync(lv);  // on the first item's shown row
    caret_to_text(lv);
    EXPECT_EQ(text_curline(list), 1);
    for (int want : {2, 3, 4}) {
        key(v, K_DOWN);
        caret_to_text(lv);
        EXPECT_EQ(text_curline(list), want);
    }
    DestroyWindow(qin_pop.popup);
    h().pump();
    text_free(list);
}

// Occurrences: the candidate's own segment, then the first like it in each later analysed
// paragraph; the list view shows them in place of the candidates.
TEST_F(QinTest, OccurrencesReplaceTheList) {
    HVIEW v = target("alpha beta gamma\r\nbeta delta beta\r\ngamma\r\nx beta\r\nbeta\r\n");
    HTEXT t = v->text;
    t->ltattr = 1;
    text_linetabinit(t);
    for (int para : {1, 2, 3, 4}) ASSERT_NE(ime_para_analysis(t, para), nullptr);  // not the fifth
    HTEXT list = text_new();
    text_printf(list, "hit:1 q:DOC src:%p para:0 off:6 len:4\tbeta\r\nhit:1\tbetter\r\n",
                int64_t(reinterpret_cast<intptr_t>(t)));
    text_rewind(list);
    show(v, list);
    HVIEW lv = qin_list_view();
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(qin_list_hook(lv->hwnd, WM_VIEWOP, 378499620, 0, nullptr), 1);
    EXPECT_EQ(lv->text, list);
    EXPECT_EQ(text_string(list), "\tbeta \r\n\tbeta \r\n\tbeta\r\n");
    // A line without a living source leaves the list alone.
    text_setcur(list, 0);
    text_delete(list, text_len(list));
    text_insert(list, "hit:1\tbeta\r\n", 0);
    caret_sync(lv);
    EXPECT_EQ(qin_list_hook(lv->hwnd, WM_VIEWOP, 378499620, 0, nullptr), 1);
    EXPECT_EQ(text_string(list), "hit:1\tbeta\r\n");
    DestroyWindow(qin_pop.popup);
    h().pump();
    text_free(list);
}

// The source block of a candidate as a tip; a line without a source shows none.
TEST_F(QinTest, TheBlockTipNeedsASource) {
    HVIEW v = target("x\n");
    HTEXT src = text_newstr("int f(void)\r\n\tint a;\r\n");
    HTEXT list = text_new();
    text_printf(list, "q:local src:%p para:0\tcount\r\nq:local\tnone\r\n", int64_t(reinterpret_cast<intptr_t>(src)));
    text_rewind(list);
    show(v, list);
    HVIEW lv = qin_list_view();
    ASSERT_NE(lv, nullptr);
    const int before = tip_printf_calls();
    EXPECT_EQ(qin_list_hook(lv->hwnd, WM_DOCOMMAND, 193791, 0, nullptr), 1);
    EXPECT_EQ(tip_printf_calls(), before + 1);
    text_linedown(list);
    caret_sync(lv);
    EXPECT_EQ(qin_list_hook(lv->hwnd, WM_DOCOMMAND, 193791, 0, nullptr), 1);
    EXPECT_EQ(tip_printf_calls(), before + 1);
    DestroyWindow(qin_pop.popup);
    h().pump();
    text_free(list);
    text_free(src);
}


// MID's choice goes into the view's style choice (bit 29 beside the source options) and comes
// back when the text type is applied again; a list holds its source text until it goes.
TEST_F(QinTest, TheMiddleMatchChoiceAndTheListSourceAreKept) {
    HVIEW v = target("word\n");
    HTEXT t = v->text;
    ASSERT_TRUE(v->stylechoice);
    t->complopts = 0x40;
    t->qinmid = 0;
    qin_toggle_mid(t);
    qin_store_mid_flag(t);
    EXPECT_EQ(uint32_t(rec_getint(v->stylechoice, QIN_COMPLETION)), 0x40u | QIN_MIDBIT);
    t->qinmid = 0;
    t->complopts = 0;
    style_assign(t, nullptr, v);
    EXPECT_EQ(t->qinmid, 1u);
    EXPECT_EQ(t->complopts, 0x40);
    qin_toggle_mid(t);
    qin_store_mid_flag(t);
    style_assign(t, nullptr, v);
    EXPECT_EQ(t->qinmid, 0u);

    HTEXT list = text_new();
    const int refs = t->refcount;
    qin_list_set_source(list, t);
    EXPECT_EQ(qin_list_source(list), t);
    EXPECT_EQ(int(t->refcount), refs + 1);
    text_free(list);
    EXPECT_EQ(int(t->refcount), refs);
}

}  // namespace
