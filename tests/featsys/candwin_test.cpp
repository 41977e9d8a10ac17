// The candidate window's keys, headless: a candidate list shown as a modeless list-style popup
// over a document whose caret stands on a composition segment; the hook is called as the list
// view's window would call it, and the loop's result, the highlighted line and the document's
// previewed segment are checked.
#include "ime/candwin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "cp932.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/imekeys.h"
#include "ime/imeseg.h"
#include "platform/platform.h"
#include "tests/ui/uifixture.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace {

using testcp932::from_utf8;
using testcp932::to_utf8;

constexpr uint32_t kShift = pf::kShift, kControl = pf::kControl;
constexpr int64_t kOpen = 0x7FFFFFFF;  // the loop has not ended

// Twelve candidates in three groups of dictionary entries (two, two, eight lines).
std::string candidates() {
    const char* keys[] = {"140081396478528", "140081396478528", "140081396478600", "140081396478600"};
    std::string s;
    for (int i = 1; i <= 12; i++) {
        std::string k = i <= 4 ? keys[i - 1] : "140081396479999";
        s += "hit:0 fit:1 q:ime k:" + k + " \t" + from_utf8("候補") + std::to_string(i) + "\n";
    }
    return s;
}

class CandWinTest : public uitest::UiTest {
protected:
    HWND owner = nullptr;
    HVIEW doc = nullptr;
    HWND list = nullptr;
    HVIEW lv = nullptr;
    HTEXT cands = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        owner = frame();
        SetWindowPos(owner, nullptr, 50, 50, 600, 400, SWP_NOZORDER);
        doc = views.add(owner, 30000, uitest::layout(0, 400, 300), "");
        // The document: "x" and a composition segment "かんじ" with the caret in it.
        text_free(doc->text);
        doc->text = text_newdoc();
        std::string body = "x" + from_utf8("かんじ") + "\n";
        text_insert(doc->text, body.data(), TI_BYTES | uint32_t(body.size()));
        doc->text->ltattr = 1;
        text_linetabinit(doc->text);
        LINEANA* a = text_linerec_attr(doc->text, text_linerec(doc->text, 1, 1));
        text_linerec_freeattr(a);
        a->segs = static_cast<WORDSEG*>(calloc(3, sizeof(WORDSEG)));
        a->segs[0] = {0, 0, WS_PLAIN, 0, 1, 0, 0, 0, 0, 0};
        a->segs[1] = {1, WSF_WRITTEN, WS_COMPOSE, 0, 6, 0, 0, 0, 0, 0};
        a->nsegs = 2;
        a->state = 1;
        doc->imemode = 1;
        doc->imestate = 1;
        doc->imecompstart = 1;
        doc->imecomplen = 6;
        text_setcur(doc->text, 3);
        cands = text_newstr(candidates().c_str());
    }
    void TearDown() override {
        menu_close_any(0);
        mac_set_key_state(0, 0);
        text_free(cands);
        UiTest::TearDown();
    }
    // Shows the list and puts the highlight on the text line (from 1).
    void open(int64_t line = 1) {
        menu_close_any(0);
        list = nullptr;
        lv = nullptr;
        int64_t w = menu_popup(cands, owner, MENU_MODELESS | MENU_LIST | MENU_CANDIDATE | MENU_IMEFONT);
        ASSERT_NE(w, 0);
        list = GetDlgItem(reinterpret_cast<HWND>(w), int(MENU_LIST_ID));
        ASSERT_NE(list, nullptr);
        lv = list->view;
        ASSERT_NE(lv, nullptr);
        highlight(line);
        ime_candwin_open = 1;
        ime_candwin_view = doc;
    }
    int64_t send(uint32_t msg, uint64_t key, uint32_t mods = 0) {
        mac_set_key_state(mods, 0);
        int64_t r = ime_cand_hook(list, msg, key, 0, doc);
        mac_set_key_state(0, 0);
        return r;
    }
    void highlight(int64_t line) { view_list_set_row(lv, menu_row_of_line(lv, text_lineoffset(lv->text, line))); }
    // The highlighted text line (from 1), 0 for none.
    int64_t line() const {
        int64_t log = view_list_current(lv);
        return log < 0 ? 0 : text_linenum(lv->text, log);
    }
    int64_t result() const { return win_popup ? kOpen : menu_result(); }
    // The document's composition segment as UTF-8.
    std::string segment() const {
        std::string s = text_string(doc->text);
        return to_utf8(s.substr(1, s.size() - 2));
    }
};

TEST_F(CandWinTest, KeysOfTheList) {
    struct Case {
        const char* name;
        uint32_t msg;
        uint64_t key;
        uint32_t mods;
        int64_t line;       // highlighted before
        bool vertical;
        int64_t handled;
        int64_t result;     // kOpen: still open
        int64_t lineafter;  // 0: not checked
    } cases[] = {
        {"down", WM_KEYDOWN, 152, 0, 1, false, 1, kOpen, 2},
        {"up wraps", WM_KEYDOWN, 150, 0, 1, false, 1, kOpen, 12},
        {"space on the last wraps", WM_KEYDOWN, 32, 0, 12, false, 1, kOpen, 1},
        {"shift space on the first wraps", WM_KEYDOWN, 32, kShift, 1, false, 1, kOpen, 12},
        {"control space: the next group", WM_KEYDOWN, 32, kControl, 1, false, 1, kOpen, 3},
        {"control space in the last group: the end", WM_KEYDOWN, 32, kControl, 6, false, 1, kOpen, 12},
        {"control shift space: the group above", WM_KEYDOWN, 32, kControl | kShift, 3, false, 1, kOpen, 1},
        {"control shift space: back to the group's start", WM_KEYDOWN, 32, kControl | kShift, 8, false, 1, kOpen, 5},
        {"left", WM_KEYDOWN, 149, 0, 1, false, 1, IMEK_LEFT, 0},
        {"shift left shrinks", WM_KEYDOWN, 149, kShift, 1, false, 1, IMEK_SHRINK, 0},
        {"control left", WM_KEYDOWN, 149, kControl, 1, false, 1, IMEK_LEFTC, 0},
        {"right", WM_KEYDOWN, 151, 0, 1, false, 1, IMEK_RIGHT, 0},
        {"shift right grows", WM_KEYDOWN, 151, kShift, 1, false, 1, IMEK_GROW, 0},
        {"control right", WM_KEYDOWN, 151, kControl, 1, false, 1, IMEK_RIGHTC, 0},
        {"vertical: left moves down", WM_KEYDOWN, 149, 0, 1, true, 1, kOpen, 2},
        {"vertical: down ends as right", WM_KEYDOWN, 152, 0, 1, true, 1, IMEK_RIGHT, 0},
        {"vertical: up ends as left", WM_KEYDOWN, 150, 0, 1, true, 1, IMEK_LEFT, 0},
        {"enter is the list's", WM_KEYDOWN, 13, 0, 2, false, 0, kOpen, 2},
        {"shift enter", WM_KEYDOWN, 13, kShift, 2, false, 1, IMEK_SHIFTENTER, 0},
        {"backspace cancels", WM_KEYDOWN, 8, 0, 2, false, 1, 0, 0},
        {"escape is the list's", WM_KEYDOWN, 27, 0, 2, false, 0, kOpen, 2},
        {"control letter is the list's", WM_KEYDOWN, 'K', kControl, 2, false, 0, kOpen, 2},
        {"a typed return goes nowhere", WM_CHAR, 13, 0, 2, false, 0, kOpen, 2},
        {"hiragana command", WM_DOCOMMAND, id_pack("HIRA"), 0, 1, false, 1, -int64_t(id_pack("HIRA")), 0},
        {"half-width katakana command", WM_DOCOMMAND, 515017, 0, 1, false, 1, -515017, 0},
        {"an unknown command", WM_DOCOMMAND, 12345, 0, 1, false, 0, kOpen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.line);
        if (!lv) return;
        lv->vertical = c.vertical;
        EXPECT_EQ(send(c.msg, c.key, c.mods), c.handled);
        EXPECT_EQ(result(), c.result);
        if (c.lineafter) EXPECT_EQ(line(), c.lineafter);
        menu_close_any(0);
    }
}

TEST_F(CandWinTest, MovesPreviewTheHighlightedCandidate) {
    open(1);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(segment(), "かんじ");
    send(WM_KEYDOWN, 152);
    EXPECT_EQ(segment(), "候補2");
    send(WM_KEYDOWN, 32, kShift);
    EXPECT_EQ(segment(), "候補1");
    // The list's own line-change notification previews too.
    highlight(7);
    send(WM_VIEWOP, 32161660);
    EXPECT_EQ(segment(), "候補7");
}

TEST_F(CandWinTest, DigitsAndFunctionKeysPickVisibleLines) {
    struct Case {
        uint32_t msg;
        uint64_t key;
        int64_t top;  // the first line shown
        int64_t line;
    } cases[] = {
        {WM_KEYDOWN, '3', 1, 3},
        {WM_KEYDOWN, '3', 2, 4},  // counted from the first line shown
        {WM_KEYDOWN, '0', 1, 10},
        {WM_KEYDOWN, VK_F1, 1, 1},
        {WM_KEYDOWN, VK_F1 + 11, 1, 12},
        {WM_SYSKEYDOWN, VK_F1 + 9, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " top " << c.top);
        open(1);
        if (!lv) return;
        lv->toprow = int32_t(menu_row_of_line(lv, text_lineoffset(lv->text, c.top)));
        EXPECT_EQ(send(c.msg, c.key), 1);
        EXPECT_NE(result(), kOpen);
        EXPECT_EQ(line(), c.line);
        EXPECT_EQ(segment(), "候補" + std::to_string(c.line));
        menu_close_any(0);
    }
}

TEST_F(CandWinTest, ALetterFixesTheCandidateAndGoesOnOnce) {
    open(2);
    ASSERT_NE(lv, nullptr);
    ime_held_key = {};
    EXPECT_EQ(send(WM_KEYDOWN, 'K'), 1);
    EXPECT_EQ(result(), 1);
    EXPECT_EQ(ime_held_key.msg, uint32_t(WM_CHAR));
    EXPECT_EQ(ime_held_key.wparam, uint64_t('k'));
    EXPECT_EQ(mac_timer_count(doc->hwnd), 1);
    // The character message of the same key: the same key kept, one timer.
    EXPECT_EQ(send(WM_CHAR, 'k'), 1);
    EXPECT_EQ(ime_held_key.wparam, uint64_t('k'));
    EXPECT_EQ(mac_timer_count(doc->hwnd), 1);
    // With Shift the capital goes on.
    open(1);
    EXPECT_EQ(send(WM_KEYDOWN, 'K', kShift), 1);
    EXPECT_EQ(ime_held_key.wparam, uint64_t('K'));
}

TEST_F(CandWinTest, BackspaceEditsAFilterAndDestructionClosesTheState) {
    open(1);
    ASSERT_NE(lv, nullptr);
    lv->narrowstr = static_cast<char*>(malloc(2));
    std::strcpy(lv->narrowstr, "x");
    EXPECT_EQ(send(WM_KEYDOWN, 8), 0);
    EXPECT_EQ(result(), kOpen);
    free(lv->narrowstr);
    lv->narrowstr = nullptr;
    EXPECT_EQ(send(WM_DESTROY, 0), 0);
    EXPECT_EQ(ime_candwin_open, 0);
    EXPECT_EQ(ime_candwin_view, nullptr);
}

TEST_F(CandWinTest, RubyRebuildsTheListForTheSegmentsReading) {
    // The segment's reading かんじ in the paragraph's pool.
    LINEANA* a = text_linerec_attr(doc->text, text_linerec(doc->text, 1, 0));
    std::string pool = std::string(1, '\0') + from_utf8("ｶﾝｼﾞ") + '\0';
    a->pool = static_cast<char*>(malloc(pool.size()));
    std::memcpy(a->pool, pool.data(), pool.size());
    a->poolused = a->poolsize = uint16_t(pool.size());
    a->segs[1].reading = 1;
    open(3);
    ASSERT_NE(lv, nullptr);
    ime_rubymode = 0;
    EXPECT_EQ(send(WM_DOCOMMAND, id_pack("RUBY")), 1);
    EXPECT_EQ(ime_rubymode, 1);
    EXPECT_EQ(result(), kOpen);
    std::string s = to_utf8(text_string(lv->text));
    EXPECT_EQ(s.find("候補"), std::string::npos) << s;
    EXPECT_NE(s.find("\tカンジ\n"), std::string::npos) << s;
    // The line number is kept and previewed: a line of the new list stands in the document.
    EXPECT_EQ(line(), 3);
    EXPECT_NE(s.find("\t" + segment() + "\n"), std::string::npos) << segment();
    send(WM_DOCOMMAND, id_pack("RUBY"));
    EXPECT_EQ(ime_rubymode, 0);
}

}  // namespace

// The block a candidate line of smart input points at, from a small source text.
TEST_F(CandWinTest, CandidateBlockIsTheSourceBlockOfTheLine) {
    const char* src =
        "int f(void)\r\n"
        "\tint a = *count*;\r\n"
        "\t\tdeeper\r\n"
        "\tnext\r\n"
        "\r\n"
        "tail\r\n";
    HTEXT s = text_newstr(src);
    ASSERT_NE(s, nullptr);
    text_setcur(s, 3);
    const int64_t second = 13;  // "\tint a = ..."
    auto line = [&](int64_t para, const char* more) {
        return "q:local src:" + std::to_string(int64_t(reinterpret_cast<intptr_t>(s))) + " para:" +
               std::to_string(para) + more + "\tcount\r\n";
    };
    struct Case {
        const char* what;
        std::string line;
        const char* block;
    } cases[] = {
        // The next line starts the run of lines with its own number of tabs.
        {"first line and its tab block", line(0, ""), "int f(void)\r\n\tint a = *count*;\r\n"},
        {"a tabbed line takes the lines of exactly as many tabs", line(second, ""),
         "\tint a = *count*;\r\n\t\tdeeper\r\n"},
        {"a snippet drops the marks and runs to the empty line", line(second, " snipet:1 off:10 len:5"),
         "\tint a = count;\r\n\t\tdeeper\r\n\tnext\r\n"},
        {"the last line alone", line(int64_t(std::strlen(src)) - 6, ""), "tail\r\n"},
    };
    for (const Case& c : cases) {
        HTEXT b = ime_cand_block(c.line.c_str());
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(text_string(b), c.block) << c.what;
        EXPECT_EQ(text_getcur(b), 0) << c.what;
        text_free(b);
    }
    EXPECT_EQ(text_getcur(s), 3);  // the source's cursor comes back
    EXPECT_EQ(ime_cand_block("q:local para:0\tcount"), nullptr);  // no source
    text_free(s);
    EXPECT_EQ(ime_cand_block(line(0, "").c_str()), nullptr);  // a source that is gone
}
