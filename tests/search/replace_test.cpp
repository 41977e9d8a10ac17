// Replace and replace all: the engine's edge cases on plain texts, the confirmation answered in
// the headless modal loop, the bulk thresholds counted on the text's bulk counter, the selection
// and marked ranges, replacement pairs, scripts against Python's re.sub on the UTF-8 twin, and
// the placement of dialogs beside the caret.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/code.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "markup/cond.h"
#include "markup/re.h"
#include "search/replace.h"
#include "text/path.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/linetab.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace {

using edittest::EditTest;
using layouttest::sjis;

HTEXT bytes_text(const std::string& s) {
    HTEXT t = text_new();
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}
std::string contents(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

// The UTF-8 of internal-code bytes.
std::string utf8_of(const std::string& s) {
    HTEXT u = code_encode(s.data(), int64_t(s.size()), CODE_UTF, CODE_NOBOM);
    std::string out = u ? contents(u) : std::string();
    text_free(u);
    return out;
}

// search_replace on a copy of the replacement, which must come back unchanged.
int replace(HTEXT t, const char* pattern, const char* rep, uint32_t flags, uint32_t options, uint32_t call = 0) {
    std::string copy = rep;
    int n = search_replace(t, pattern, copy.data(), flags, options, call);
    EXPECT_EQ(copy, rep) << "the caller's replacement was changed";
    return n;
}

// The texts the status popup and the tip show now.
std::string shown_text() {
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += contents(f->view->text) + "|";
    if (HWND f = tip_field(); f && f->view && f->view->text) s += contents(f->view->text) + "|";
    if (tip_state.pending) s += contents(tip_state.pending);
    return s;
}

class ReplaceTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        search_replace_total = 0;
    }
    void TearDown() override {
        statmsg_hide();
        tip_printf(nullptr);
        EditTest::TearDown();
    }
};

TEST_F(ReplaceTest, EngineEdgeCasesOnPlainTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        const char* rep;
        uint32_t flags;
        int64_t cursor;
        uint32_t options;
        int count;
        std::string after;
    };
    const uint32_t RE = SRCH_REGEX, ESC = SRCH_ESCAPES;
    const Case cases[] = {
        {"every a", "aaa", "a", "b", 0, 0, 2, 3, "bbb"},
        {"aa in four", "aaaa", "aa", "b", 0, 0, 2, 2, "bb"},
        {"no second pass", "aaa", "a", "aa", 0, 0, 2, 3, "aaaaaa"},
        {"from the cursor", "aaaa", "a", "b", 0, 2, 0, 2, "aabb"},
        {"^a deleted once", "aaa", "^a", "", RE, 0, 2, 1, "aa"},
        {"^a and a break", "a\na\na\n", "^a\\n", "", RE, 0, 2, 3, ""},
        {"empty matches pass on", "a\nb\nc", "^", ">", RE, 0, 2, 3, ">a\n>b\n>c"},
        {"dollar forms double", "xay", "a", "$&$&", RE, 0, 2, 1, "xaay"},
        {"dollar before a digit", "xaby", "a(b)", "<$1>", RE, 0, 2, 1, "x<b>y"},
        {"a lone dollar stays", "a", "a", "$x$", RE, 0, 2, 1, "$x$"},
        {"empty search text", "abc", "", "x", 0, 0, 2, 0, "abc"},
        {"plain escapes", "a-a", "a", "\\t", ESC, 0, 2, 2, "\t-\t"},
        {"no reference in plain mode", "a", "a", "\\1", ESC, 0, 2, 1, "1"},
        {"backslash kept without escapes", "a", "a", "\\t", 0, 0, 2, 1, "\\t"},
        {"groups", "abc abc", "(ab)(c)", "\\2\\1", RE | ESC, 0, 2, 2, "cab cab"},
        {"numbering restarts", "a a a", "a", "\\i{I=10,D=5}", RE, 0, 2, 3, "10 15 20"},
        {"japanese group", sjis("日本語と日本語"), sjis("日(本)語"), "[\\1]", RE | ESC, 0, 2, 2,
         sjis("[本]と[本]")},
        {"japanese group before a kanji", sjis("日本語二行目"), sjis("日(本)語"), "[\\1]", RE | ESC, 0, 2, 1, sjis("[本]二行目")},
        {"japanese group, x1000", sjis("日本語二行目"), sjis("日(本)語"), "[\\1]", RE | ESC | 0x1000, 0, 2, 1, sjis("[本]二行目")},
    };
    for (const Case& c : cases) {
        HTEXT t = bytes_text(c.text);
        text_setcur(t, c.cursor);
        EXPECT_EQ(replace(t, c.pattern.c_str(), c.rep, c.flags, c.options), c.count) << c.name;
        EXPECT_EQ(contents(t), c.after) << c.name;
        EXPECT_EQ(t->bulk, 0u) << c.name;
        text_free(t);
    }
    // The numbering restarts with each run.
    HTEXT t = bytes_text("a a");
    replace(t, "a", "\\i", SRCH_REGEX, 2);
    replace(t, "[0-9]", "<\\i>", SRCH_REGEX, 2);
    EXPECT_EQ(contents(t), "<1> <2>");
    text_free(t);
    // No pattern at all.
    t = bytes_text("abc");
    EXPECT_EQ(search_replace(t, nullptr, nullptr, 0, 2, 0), 0);
    text_free(t);
}

TEST_F(ReplaceTest, TheMarkedRegionBoundsTheRun) {
    HVIEW v = edit_view("aaaaaa");
    HTEXT t = v->text;
    text_linetabinit(t);
    t->markstart = 2;
    t->markend = 4;
    EXPECT_EQ(replace(t, "a", "bb", 0, 2), 2);
    EXPECT_EQ(contents(t), "aabbbbaa");
}

TEST_F(ReplaceTest, PairsTakeTheirOptionsFromTheFlagWord) {
    HTEXT t = bytes_text("a a a");
    text_setcur(t, 2);
    EXPECT_EQ(search_replace_pair(t, "a", "b", 0), 2);  // from the cursor
    EXPECT_EQ(contents(t), "a b b");
    text_setcur(t, 4);
    EXPECT_EQ(search_replace_pair(t, "a", nullptr, 0x400000), 1);  // from the start; null is empty
    EXPECT_EQ(contents(t), " b b");
    HTEXT find = bytes_text("b\r\nrest");
    EXPECT_EQ(search_replace_pair(t, find, "c", 0x400000), 2);  // a text stands for its line
    EXPECT_EQ(contents(t), " c c");
    text_free(find);
    text_free(t);
}

// The confirmation answered by choosing its buttons in the modal loop; each question's title
// and button lines are kept.
struct Asked {
    std::string title, lines;
};
std::vector<Asked> g_asked;

void answer(uint32_t id) {
    pf::headless()->modalStep(
        [id] {
            HWND d = dlg_modal_owner();
            ASSERT_NE(d, nullptr);
            Asked a;
            char16_t w[64] = {};
            GetWindowText(d, reinterpret_cast<uint16_t*>(w), 64);
            for (char16_t* p = w; *p; p++) a.title += char(*p < 0x80 ? *p : '?');
            std::vector<HWND> rows;
            std::vector<HWND> stack{d};
            while (!stack.empty()) {
                HWND x = stack.back();
                stack.pop_back();
                for (HWND c = GetWindow(x, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    if (c->view && c->view->kind == DLG_KIND_BAR) rows.push_back(c);
                    stack.push_back(c);
                }
            }
            for (HWND r : rows) a.lines += contents(r->view->text);
            g_asked.push_back(a);
            for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
        },
        20);
}

const std::string kOk = sjis("OK(b)\tはい(&Y)\n"), kNo = sjis("NO\tいいえ(&N)\n"),
                  kCancel = sjis("CANCEL\tキャンセル\n"), kConf = sjis("CONF\t置換して確認(&E)\n"),
                  kEndN = sjis("END\tここで終了(&N)\n"), kEndE = sjis("END\tここで終了(&E)\n"),
                  kAll = sjis("ALL\t全置換(&A)\n");

TEST_F(ReplaceTest, ConfirmationAnswersScriptedInTheModalLoop) {
    struct Case {
        const char* name;
        std::vector<uint32_t> answers;
        int count;
        std::string after;
        int64_t caret;  // where the cursor ends
    };
    const Case cases[] = {
        {"no skips one", {CONFIRM_NO, CONFIRM_OK, CONFIRM_OK}, 2, "a b b", 0},
        {"end after a confirmed one", {CONFIRM_NO, CONFIRM_CONF, CONFIRM_END}, 1, "a b a", 2},
        {"all does the rest", {CONFIRM_ALL}, 3, "b b b", 0},
        {"cancel keeps what was done", {CONFIRM_OK, CONFIRM_CANCEL}, 1, "b a a", 0},
        {"conf then end", {CONFIRM_CONF, CONFIRM_END}, 1, "b a a", 0},
        {"conf then go on", {CONFIRM_CONF, CONFIRM_OK, CONFIRM_NO, CONFIRM_OK}, 2, "b a b", 0},
        {"a script that runs out", {CONFIRM_OK}, 1, "b a a", 0},
    };
    for (const Case& c : cases) {
        HVIEW v = edit_view("a a a\r\n");
        g_asked.clear();
        for (uint32_t a : c.answers) answer(a);
        text_setcur(v->text, 0);
        caret_sync(v);
        EXPECT_EQ(replace(v->text, "a", "b", 0, REPL_CONFIRM | REPL_FROMSTART, REPLCALL_CMD), c.count) << c.name;
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u) << c.name;
        EXPECT_EQ(contents(v->text), c.after + "\r\n") << c.name;
        EXPECT_EQ(text_getcur(v->text), c.caret) << c.name;
        EXPECT_EQ(dlg_modal_owner(), nullptr) << c.name;
        EXPECT_EQ(search_question_view(), nullptr);
        EXPECT_EQ(search_replace_busy(v), 0);
        ASSERT_GE(g_asked.size(), 1u) << c.name;
        EXPECT_EQ(g_asked[0].lines, kOk + kNo + kCancel + kConf + kAll) << c.name;
        if (c.answers[0] == CONFIRM_CONF) {
            ASSERT_GE(g_asked.size(), 2u);
            EXPECT_EQ(g_asked[1].lines, kOk + kEndN + kCancel) << c.name;  // after a confirmed one
        }
        EXPECT_EQ(v->text->bulk, 0u);
        DestroyWindow(v->hwnd);
        windows.pop_back();
    }
}

TEST_F(ReplaceTest, ConfirmTypesBuildTheirButtonLines) {
    HVIEW v = edit_view("a\r\n");
    struct Case {
        uint32_t type;
        std::string lines;
    };
    const Case cases[] = {
        {0, kOk + kNo + kCancel + kConf + kAll},
        {1, kOk + kNo + kCancel + kEndE + kAll},
        {2, kOk + kEndN + kCancel},
        {0x100, kOk + kNo + kCancel + kAll},
        {0x101, kOk + kNo + kCancel + kAll},
        {0x102, kOk + kEndN + kCancel},
    };
    for (const Case& c : cases) {
        g_asked.clear();
        answer(CONFIRM_CANCEL);
        EXPECT_EQ(search_confirm(v->text, c.type), CONFIRM_CANCEL) << c.type;
        ASSERT_EQ(g_asked.size(), 1u);
        EXPECT_EQ(g_asked[0].lines, c.lines) << c.type;
    }
    // An answer outside the six is ignored; the loop goes on to the next.
    g_asked.clear();
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), 4711); }, 20);
    answer(CONFIRM_ALL);
    EXPECT_EQ(search_confirm(v->text, 0), CONFIRM_ALL);
    // The script's end is a cancel.
    EXPECT_EQ(search_confirm(v->text, 0), CONFIRM_CANCEL);
}

TEST_F(ReplaceTest, SingleReplaceAsksFirstWhenTheCursorIsNotOnAMatch) {
    HVIEW v = edit_view("xa a\r\n");
    text_setcur(v->text, 0);
    answer(DLG_OK);  // "次を検索しますか": yes
    EXPECT_EQ(replace(v->text, "a", "b", 0, 0, REPLCALL_SINGLE | REPLCALL_CMD), 1);
    EXPECT_EQ(contents(v->text), "xb a\r\n");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    // On a match: no question, one replacement.
    text_setcur(v->text, 3);
    EXPECT_EQ(replace(v->text, "a", "c", 0, 0, REPLCALL_SINGLE | REPLCALL_CMD), 1);
    EXPECT_EQ(contents(v->text), "xb c\r\n");
    // No: nothing.
    text_setcur(v->text, 0);
    answer(DLG_NO);
    EXPECT_EQ(replace(v->text, "c", "d", 0, 0, REPLCALL_SINGLE | REPLCALL_CMD), 0);
    EXPECT_EQ(contents(v->text), "xb c\r\n");
}

// The replacements done when the text's bulk counter first stood above 0, counted on insertions.
struct BulkWatch {
    int deletions = 0;
    int first_bulk = 0;  // 1-based replacement that ran inside the bulk change, 0 none
    static int hook(HTEXT t, int64_t, int32_t len, void* data) {
        auto* w = static_cast<BulkWatch*>(data);
        if (len > 0) {
            w->deletions++;
            if (t->bulk && !w->first_bulk) w->first_bulk = w->deletions;
        }
        return 0;
    }
};

TEST_F(ReplaceTest, BulkChangeStartsPastTheThreshold) {
    struct Case {
        bool typed;
        int matches;
        uint32_t options;
        int first_bulk;
    };
    const Case cases[] = {
        {true, 51, 0, 0},
        {true, 52, 0, 52},
        {true, 60, REPL_CONFIRM, 0},
        {false, 1001, 0, 0},
        {false, 1002, 0, 1002},
    };
    for (const Case& c : cases) {
        std::string s;
        for (int i = 0; i < c.matches; i++) s += (i % 10 == 9) ? "a\r\n" : "a ";
        HVIEW v = edit_view(s);
        HTEXT t = v->text;
        text_linetabinit(t);
        if (c.typed) t->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
        if (c.options & REPL_CONFIRM)
            for (int i = 0; i < c.matches; i++) answer(CONFIRM_OK);
        BulkWatch w;
        events.clear();
        TEXTHOOK* h = text_addhook(t, BulkWatch::hook, &w);
        EXPECT_EQ(replace(t, "a", "bb", 0, c.options | REPL_FROMSTART, REPLCALL_CMD), c.matches);
        text_delhook(h);
        EXPECT_EQ(w.deletions, c.matches);
        EXPECT_EQ(w.first_bulk, c.first_bulk) << c.typed << " " << c.matches;
        // One bulk change: its views are told once, and laid out once at its end.
        EXPECT_EQ(event_values(VEV_BULK_BEGIN).size(), c.first_bulk ? 1u : 0u) << c.matches;
        EXPECT_EQ(t->bulk, 0u);
        EXPECT_EQ(t->freeze, 0u);
        free(t->style);
        t->style = nullptr;
        DestroyWindow(v->hwnd);
        windows.pop_back();
    }
}

TEST_F(ReplaceTest, ReplaceAllReportsItsCountAndCanBeUndone) {
    HVIEW v = edit_view(sjis("今日は日本語、明日も日本語。\r\n"));
    HTEXT t = v->text;
    // A status window for the popup, and the trace of replacements on.
    ShowWindow(frame, 5);
    SetFocus(frame);
    child(frame, ID_STATUS);
    search_trace_replace = true;
    win_trace_clear();
    undo_enable(t);
    const std::string before = contents(t);
    go(v, 4);
    vcmd_begin(v);
    EXPECT_EQ(replace(t, sjis("日(本)語").c_str(), "[\\1]", SRCH_REGEX | SRCH_ESCAPES, REPL_FROMSTART, REPLCALL_CMD), 2);
    vcmd_end(v, 1);
    EXPECT_EQ(contents(t), sjis("今日は[本]、明日も[本]。\r\n"));
    EXPECT_NE(shown_text().find(sjis("2個置換しました")), std::string::npos) << shown_text();
    EXPECT_NE(win_trace_contents().find(sjis("2個置換しました\n")), std::string::npos);
    search_trace_replace = false;
    EXPECT_EQ(text_getcur(t), 4);  // the caret returns where it was
    EXPECT_EQ(sel_mode(v), 0u);
    // One undo restores the bytes.
    undo_step(v, nullptr, 0);
    EXPECT_EQ(contents(t), before);
}

TEST_F(ReplaceTest, TheCommandRunsTheGlobalConditions) {
    std::filesystem::path root = testhome::make("replcmd");
    ASSERT_FALSE(root.empty());
    search_cond_free();
    HVIEW v = edit_view(sjis("見出し\r\n日本語です。\r\n"));
    ShowWindow(frame, 5);
    SetFocus(frame);
    child(frame, ID_STATUS);
    HTEXT c = search_get_cond();
    ASSERT_NE(c, nullptr);
    rec_setraw(c, SCF_FIND, sjis("日(本)語").c_str());
    rec_setraw(c, SCF_REPLACE, "[\\1]");
    rec_setint(c, SCF_FFINDM, int32_t(SMODE_RE));
    rec_setint(c, SCF_FFIND, 0x1000);
    rec_setint(c, SCF_FTO, REPL_FROMSTART);
    go(v, 3);
    EXPECT_EQ(search_replace_cmd(v, 0), 1);
    EXPECT_EQ(contents(v->text), sjis("見出し\r\n[本]です。\r\n"));
    EXPECT_NE(shown_text().find(sjis("1個置換しました")), std::string::npos) << shown_text();
    // A dialog beside the caret takes the width the user gave it.
    rec_setint(c, SCF_REPLWIDTH, 333);
    win_prefilter_keyinput = 1;
    HWND d = dlg_new();
    dlg_new_pane(d);
    search_place_dialog(d, v->text, 74607, SCF_REPLWIDTH);
    RECT wr{};
    GetWindowRect(d, &wr);
    EXPECT_EQ(wr.right - wr.left, 333);
    DestroyWindow(d);
    win_prefilter_keyinput = 0;
    // The conditions' own replacement is left as it was.
    int64_t n = 0;
    const char* r = rec_getraw(c, SCF_REPLACE, &n);
    EXPECT_EQ(std::string(r ? r : "", size_t(n)), "[\\1]");
    search_cond_free();
    path_cleanup();
    cfg_cleanup();
    std::filesystem::remove_all(root);
}

TEST_F(ReplaceTest, InsideTheSelectionOnly) {
    HVIEW v = edit_view("a\r\nab\r\nba\r\na\r\n");
    sel_set_range(v, 3, 9);  // "ab\r\nba", made backward
    EXPECT_EQ(replace(v->text, "a", "XY", 0, REPL_INSEL, REPLCALL_CMD), 2);
    EXPECT_EQ(contents(v->text), "a\r\nXYb\r\nbXY\r\na\r\n");
    EXPECT_EQ(sel_start(v), 3);
    EXPECT_EQ(sel_end(v), 11);
    EXPECT_TRUE(sel_is_reversed(v));
    EXPECT_TRUE(v->sel.flags & SELF_SEARCH);
}

TEST_F(ReplaceTest, InsideABoxPieceByPiece) {
    struct Case {
        const char* pattern;
        const char* rep;
        int count;
        std::string after;
    };
    const Case cases[] = {
        {"aa", "X", 2, "aXa\r\naXa\r\naaaa\r\n"},
        {"a", "bcd", 4, "abcdbcda\r\nabcdbcda\r\naaaa\r\n"},  // later pieces shift
        {"aaa", "X", 0, "aaaa\r\naaaa\r\naaaa\r\n"},       // never wholly inside: passed by, and the run ends
    };
    for (const Case& c : cases) {
        HVIEW v = edit_view("aaaa\r\naaaa\r\naaaa\r\n");
        // Columns 1 to 3 of the first two rows.
        go(v, 1);
        sel_begin(v, SELMODE_BOX);
        go(v, 9);
        sel_follow_caret(v, 0);
        ASSERT_EQ(sel_mode(v), SELMODE_BOX);
        EXPECT_EQ(replace(v->text, c.pattern, c.rep, 0, REPL_INSEL, REPLCALL_CMD), c.count) << c.pattern;
        EXPECT_EQ(contents(v->text), c.after) << c.pattern;
        EXPECT_EQ(sel_mode(v), SELMODE_BOX) << c.pattern;
        DestroyWindow(v->hwnd);
        windows.pop_back();
    }
}

TEST_F(ReplaceTest, AllTabsAnnouncesAndPostsTheTabDone) {
    HVIEW v = edit_view("a a\r\n");
    HWND f = win_get_frame(v->hwnd);
    ASSERT_NE(f, nullptr);
    // The frame's commands, from the window log of the test frame.
    auto cmds = [f] {
        std::vector<uint64_t> out;
        for (const auto& m : wndtest::log().all)
            if (m.w == f && m.msg == WM_CHILDCMD) out.push_back(m.wp);
        return out;
    };
    search_replace_total = 7;
    EXPECT_EQ(replace(v->text, "a", "b", SRCH_ALLTABS, REPL_FROMSTART, REPLCALL_CMD), 2);
    mac_drain_queue();
    EXPECT_EQ(search_replace_total, 2);
    // A continuation in the next tab is not announced again.
    text_setcur(v->text, 0);
    EXPECT_EQ(replace(v->text, "b", "c", SRCH_ALLTABS, REPL_FROMSTART, REPLCALL_CMD | REPLCALL_NEXTTAB), 2);
    mac_drain_queue();
    EXPECT_EQ(search_replace_total, 4);
    EXPECT_EQ(cmds(), (std::vector<uint64_t>{1154288331, 1154288322, 1154288322}));
    // Not interactive: no notice, no sum.
    EXPECT_EQ(replace(v->text, "c", "d", SRCH_ALLTABS, REPL_FROMSTART, REPLCALL_NEXTTAB), 2);
    mac_drain_queue();
    EXPECT_EQ(search_replace_total, 4);
    EXPECT_EQ(cmds().size(), 3u);
}

TEST_F(ReplaceTest, ScriptObjectRunsItsDirectivesAndPairs) {
    HTEXT obj = tobj_create(TK_SEARCHCOND);
    ASSERT_NE(obj, nullptr);
    HTEXT script = bytes_text(
        "// whole words, regular expressions\r\n"
        "#SEARCH_RE|SEARCH_WORD\r\n"
        "ab\t<\\0>\r\n"
        "\r\n"
        "#search_nosensecase\r\n"
        "AB\tY\r\n"
        "#SEARCH_NOESC SEARCH_RE\r\n"
        "cd\r\n");
    EXPECT_EQ(tobj_send(obj, TM_SETTEXT, SCRIPT_FIELD, intptr_t(script)), 1);
    text_free(script);
    HTEXT t = bytes_text("ab ab cd AB\r\nab abc");
    text_setcur(t, 15);
    EXPECT_EQ(tobj_send(obj, TM_QUERY, SCRIPT_EXEC, intptr_t(t)), 1);
    EXPECT_EQ(contents(t), "<Y> <Y>  Y\r\n<Y> abc");
    EXPECT_EQ(text_getcur(t), 12);  // back on its line
    EXPECT_EQ(t->bulk, 0u);
    text_free(t);
    text_free(obj);
}

TEST_F(ReplaceTest, RandomScriptsNeverBreakTheRun) {
    // Malformed directives, patterns and escapes, broken bytes: every script runs to its end.
    const char* tokens[] = {"#SEARCH_RE", "#SEARCH_WORD|SEARCH_NOESC", "#SEARCH_PARATOP", "#SEARCH_NOSYMBOL", "#", "//x",
                            "\t", "\\", "(", ")", "*", "+", "?", "[", "]", "^", "$", "$1", "$&", "\\1", "\\i{",
                            "\\xx4", "\\x", "a", "b", " ", "\x93\xFA", "\x96{", "\x81", "\r\n", "\n"};
    std::mt19937 rng(55);
    for (int round = 0; round < 300; round++) {
        std::string sc;
        int n = 1 + int(rng() % 30);
        for (int i = 0; i < n; i++) {
            if (rng() % 9 == 0)
                sc += char(rng() % 256);
            else
                sc += tokens[rng() % (sizeof tokens / sizeof *tokens)];
        }
        HTEXT obj = tobj_create(TK_SEARCHCOND);
        HTEXT script = bytes_text(sc);
        tobj_send(obj, TM_SETTEXT, SCRIPT_FIELD, intptr_t(script));
        text_free(script);
        HTEXT t = bytes_text(sjis("ab 日本語\r\n^a(b)$ \\1\r\n\r\n"));
        EXPECT_EQ(tobj_send(obj, TM_QUERY, SCRIPT_EXEC, intptr_t(t)), 1);
        EXPECT_EQ(t->bulk, 0u);
        EXPECT_LE(text_len(t), 1 << 20);
        text_free(t);
        text_free(obj);
    }
}

// A Japanese document of n lines, CR LF, from a fixed word list.
std::string japanese_doc(int lines, unsigned seed) {
    static const char* words[] = {"日本語", "日本", "本語", "の", "文章", "2024年", "12年", "abc", "ABC",
                                  "ａｂｃ", "です。", "、", "不要", "テスト", "置換", "語", "日", "本"};
    std::mt19937 rng(seed);
    std::string u;
    for (int i = 0; i < lines; i++) {
        int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; k++) u += words[rng() % (sizeof words / sizeof *words)];
        u += "\r\n";
    }
    return u;
}

std::string run_python(const std::string& program, const std::string& input) {
    char dir[] = "/tmp/vvreplXXXXXX";
    if (!mkdtemp(dir)) return "<no dir>";
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out", py = std::string(dir) + "/p.py";
    std::ofstream(in, std::ios::binary) << input;
    std::ofstream(py, std::ios::binary) << program;
    std::string cmd = "python3 " + py + " " + in + " " + out;
    int rc = system(cmd.c_str());
    std::ifstream f(out, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::filesystem::remove_all(dir);
    return rc == 0 ? s.str() : "<python failed>";
}

TEST_F(ReplaceTest, ScriptsAgreeWithPythonReSub) {
    // Patterns whose longest and first match agree; pairs in order, each over the whole text.
    const char* script_utf8 =
        "#SEARCH_RE\r\n"
        "日(本)語\t[\\1]\r\n"
        "([0-9]+)年\t\\1-nen\r\n"
        "#SEARCH_NOSENSECASE\r\n"
        "abc\tx\\ty\r\n"
        "不要\r\n";
    const char* python =
        "import re, sys\n"
        "s = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
        "s = re.sub(r'日(本)語', r'[\\1]', s)\n"
        "s = re.sub(r'([0-9]+)年', r'\\1-nen', s)\n"
        "s = re.sub(r'abc', 'x\\ty', s, flags=re.I)\n"
        "s = re.sub(r'不要', '', s, flags=re.I)\n"
        "open(sys.argv[2], 'w', encoding='utf-8', newline='').write(s)\n";
    for (unsigned seed : {1u, 2u, 3u}) {
        std::string twin = japanese_doc(300, seed);
        HTEXT t = bytes_text(sjis(twin.c_str()));
        HTEXT obj = tobj_create(TK_SEARCHCOND);
        HTEXT script = bytes_text(sjis(script_utf8));
        tobj_send(obj, TM_SETTEXT, SCRIPT_FIELD, intptr_t(script));
        text_free(script);
        EXPECT_EQ(tobj_send(obj, TM_QUERY, SCRIPT_EXEC, intptr_t(t)), 1);
        std::string want = run_python(python, twin);
        ASSERT_NE(want, "<python failed>");
        EXPECT_EQ(utf8_of(contents(t)), want) << seed;
        text_free(obj);
        text_free(t);
    }
}

TEST_F(ReplaceTest, ReplaceAllAgreesWithSed) {
    // A megabyte of the document: sed's substitution on the twin, converted back.
    std::string twin = japanese_doc(40000, 7);
    HTEXT t = bytes_text(sjis(twin.c_str()));
    int n = replace(t, sjis("日(本)語").c_str(), "[\\1]", SRCH_REGEX | SRCH_ESCAPES, REPL_FROMSTART);
    EXPECT_GT(n, 1000);
    char dir[] = "/tmp/vvsedXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string in = std::string(dir) + "/in";
    std::ofstream(in, std::ios::binary) << twin;
    std::string cmd = std::string("LC_ALL=C.UTF-8 sed -e 's/日\\(本\\)語/[\\1]/g' ") + in + " > " + in + ".out";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream f(in + ".out", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(contents(t) == sjis(s.str().c_str())) << "the bytes differ from sed's";
    text_free(t);
}

TEST_F(ReplaceTest, DialogsBesideTheCaret) {
    HVIEW v = edit_view("abc\r\ndef\r\n");
    SetWindowPos(frame, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    struct Case {
        uint32_t mode;
        uint8_t keyinput;
        bool at_caret;
    };
    const Case cases[] = {
        {74607, 1, true},
        {1, 0, true},
        {22562753, 1, false},
        {74607, 0, false},
    };
    for (const Case& c : cases) {
        win_prefilter_keyinput = c.keyinput;
        HWND d = dlg_new();
        ASSERT_NE(d, nullptr);
        dlg_new_pane(d);
        text_setcur(v->text, 5);
        caret_sync(v);
        search_place_dialog(d, v->text, c.mode, 0);
        RECT r{};
        GetWindowRect(d, &r);
        POINT cp{};
        caret_client_point(v, &cp);
        ClientToScreen(v->hwnd, &cp);
        POINT mouse{};
        GetCursorPos(&mouse);
        POINT want = c.at_caret ? cp : mouse;
        RECT work{};
        win_get_workarea(&work);
        if (want.x + (r.right - r.left) <= work.right) EXPECT_EQ(r.left, want.x) << c.mode;
        // Above the line below the work area's middle, else below it.
        if (want.y > (work.top + work.bottom) / 2)
            EXPECT_LE(r.bottom, want.y) << c.mode;
        else
            EXPECT_GE(r.top, want.y) << c.mode;
        DestroyWindow(d);
    }
    win_prefilter_keyinput = 0;
}

}  // namespace
