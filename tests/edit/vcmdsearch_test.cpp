// The search, filter, outline and fold commands: which seam each one reaches (a table over the
// recorded calls), find next and previous with their repeat flag, the jump-mode cycle, Escape,
// narrowing to a section, the heading steps, the ruby and tag rebuild against a Python
// regular-expression model of the tag rules, and the outline dialog answered by script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/filter.h"
#include "edit/searchroads.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdsearch.h"
#include "edit/viewinfo.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "html/webcache.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "host/focus.h"
#include "markup/cond.h"
#include "search/find.h"
#include "tests/base/tmphome.h"
#include "tests/edit/cmdfixture.h"
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

using edittest::CommandTest;
using layouttest::sjis;

std::string bytes_of(HTEXT t) { return std::string(text_cstr(t) - text_rangestart(t), size_t(text_len(t))); }

std::string shown_text() {
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += bytes_of(f->view->text) + "|";
    if (HWND f = tip_field(); f && f->view && f->view->text) s += bytes_of(f->view->text) + "|";
    if (tip_state.pending) s += bytes_of(tip_state.pending);
    return s;
}

// A button of the dialog that runs next, chosen by script.
void choose(uint32_t id) {
    pf::headless()->modalStep([id] { dlg_end_modal(dlg_modal_owner(), id); }, 20);
}

constexpr uint32_t HIST_SEARCH_LIST = 1157325524;

// What was handed to the default application after the first n, one line each.
std::string launched_since(size_t n) {
    std::string s;
    const auto& all = pf::headless()->opened();
    for (size_t i = n; i < all.size(); i++) s += std::string(all[i]) + "\n";
    return s;
}

class SearchCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        vcmd_search_opts = {};
    }
    void TearDown() override {
        close_messages();
        vcmd_search_opts = {};
        search_cond_free();
        CommandTest::TearDown();
    }
    static uint32_t run(HVIEW v, uint32_t id) { return vcmd_exec(v, id); }
    // The status popup and the tip; their field views must go before the fixture frees the fonts.
    static void close_messages() {
        statmsg_hide();
        tip_printf(nullptr);
        if (tip_window) DestroyWindow(tip_window);
    }
};

TEST_F(SearchCommandTest, CommandsReachTheirSeams) {
    enum Setup { PLAIN, READONLY, MARKDOWN, JTEXT, BLOCKS, LISTS, SOURCE, PROPLIST };
    struct Case {
        uint32_t id;
        Setup setup;
        std::string calls;
    } cases[] = {
        // The search commands open their dialog, which a test without answers cancels.
        {1157325524, PLAIN, ""},
        {378499590, PLAIN, ""},
        {1157325532, PLAIN, ""},
        {1157325530, PLAIN, ""},
        {1115826305, PLAIN, ""},
        {1115826305, READONLY, ""},                       // the replace family needs an editable view
        {30995340, READONLY, ""},
        {27795, PLAIN, ""},
        {379768, PLAIN, ""},
        {25762350, PLAIN, ""},
        {928055684, PLAIN, ""},
        // The outline, block and overview commands run in their dispatchers, which note nothing.
        {253492, PLAIN, ""},
        {1154272198, PLAIN, ""},
        {867121, PLAIN, ""},
        {867121, MARKDOWN, ""},   // RUBY in Markdown: the ruby dialog, cancelled
        {867121, JTEXT, ""},
        {207206300, MARKDOWN, ""},  // the remark directive (tests/markdown/mdcmd_test.cpp)
        {207206300, JTEXT, ""},  // only the first Markdown property: the block dispatcher
        {7167, BLOCKS, ""},  // Escape in an overview with blocks: the block dispatcher
        {1154288468, LISTS, ""},  // the match count runs (no search text: nothing to count)
        {1154290829, LISTS, ""},
        {1154288468, PLAIN, ""},
        {1191457416, SOURCE, ""},  // a source without a file has no symbols
        {1191457416, PLAIN, ""},                       // only a message for other texts
        {67394689, PLAIN, ""},  // no analysis of this text: nothing changes
        {2447305, PROPLIST, ""},  // a list without items adds nothing
        {2447305, PLAIN, ""},  // no history list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " setup " + std::to_string(c.setup));
        HVIEW v = doc("abc\r\nxyz\r\n");
        if (c.setup == READONLY) v->readonly = 1;
        if (c.setup == MARKDOWN) v->text->dockind = 14;
        if (c.setup == JTEXT) v->text->dockind = 21;
        if (c.setup == BLOCKS) v->ovwblock = 1;
        if (c.setup == SOURCE) v->text->dockind = 13;
        if (c.setup == PROPLIST) v->kind = int32_t(VIEWKIND_PROPLIST);
        vcmd_search_opts.lists = c.setup == LISTS;
        const size_t launched = pf::headless()->opened().size();
        EXPECT_NE(run(v, c.id), 0u);
        EXPECT_EQ(launched_since(launched), c.calls);
        v->kind = 0;
    }
}

// Readings from the input method's analysis go over the words that hold a kanji, as ruby in the
// text type's notation (a plain text's is parentheses); kana and ASCII stay as they are.
TEST_F(SearchCommandTest, AddReadingsWritesTheAnalysisAsRuby) {
    HVIEW v = doc(sjis("ホテルに泊まる。\r\nabc\r\n"));
    v->text->ltattr = 1;
    text_linetabinit(v->text);
    EXPECT_NE(run(v, 67394689), 0u);
    EXPECT_EQ(bytes_of(v->text), sjis("ホテルに泊(と)まる。\r\nabc\r\n"));
}

TEST_F(SearchCommandTest, SearchTextToTheOutlinePaneAsksForThePane) {
    HVIEW v = doc("abc\r\n");
    for (uint32_t id : {VCMD_PANE_SEARCH, VCMD_PANE_SEARCH_ON}) {
        events.clear();
        run(v, id);
        // Without a pane the frame is asked to open one.
        EXPECT_EQ(event_values(VIEWOP_RUN_COMMAND), std::vector<int64_t>{943213586}) << id;
    }
}

TEST_F(SearchCommandTest, CaretLineGoesToTheHistoryList) {
    std::filesystem::path root = testhome::make("hist");
    ASSERT_FALSE(root.empty());
    HTEXT c = search_get_cond();
    rec_setint(c, SCF_FFIND, int32_t(0x100 | SRCH_BACKWARD));
    struct Case {
        const char* what;
        int64_t caret;
        bool searchhist, nohistory;
        std::string top;  // the list's first line afterwards
    } cases[] = {
        {"the caret line without its break", 7, false, false, "second line"},
        {"with the search flags, backwards cleared", 0, true, false, "first\t256"},
        {"the no-history bit", 7, false, true, "first\t256"},
        {"an empty line is not added", 20, false, false, "first\t256"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HVIEW v = doc("first\r\nsecond line\r\n\r\nlast");
        v->historyid = int32_t(HIST_SEARCH_LIST);
        v->searchhist = k.searchhist;
        v->nohistory = k.nohistory;
        go(v, k.caret);
        run(v, VCMD_LINE_TO_HISTORY);
        HTEXT list = hist_open(HIST_SEARCH_LIST, 0);
        ASSERT_NE(list, nullptr);
        std::string all = bytes_of(list);
        text_free(list);
        EXPECT_EQ(all.substr(0, all.find_first_of("\r\n")), k.top);
    }
    search_cond_free();
    path_cleanup();
    cfg_cleanup();
    std::filesystem::remove_all(root);
}

TEST_F(SearchCommandTest, WebDialogsHandTheirTextOn) {
    HVIEW v = doc("abc\r\n");
    auto type_and_ok = [](const char* s) {
        pf::headless()->modalStep(
            [s] {
                HWND f = GetFocus();
                ASSERT_TRUE(f && f->view && f->view->text);
                text_addtext(f->view->text, s);
                dlg_end_modal(dlg_modal_owner(), DLG_OK);
            },
            20);
    };
    // Both pages are in the cache already, so each opens its cache file and nothing is fetched.
    auto cached = [](const char* address) {
        HTEXT f = web_cache_file(address);
        EXPECT_NE(f, nullptr) << address;
        std::string p = f ? text_cstr(f) : "";
        text_free(f);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p) << "page";
    };
    cached("https://www.google.com/search?q=words+here");
    cached("http://example.com/page");
    type_and_ok("words here");
    run(v, VCMD_WEB_SEARCH);
    EXPECT_EQ(web_active_downloads(), 0);
    type_and_ok("http://example.com/page#part");
    run(v, VCMD_TEXT_BROWSE);  // the fragment cut
    EXPECT_EQ(web_active_downloads(), 0);
    choose(DLG_CANCEL);
    const size_t launched = pf::headless()->opened().size();
    run(v, VCMD_WEB_SEARCH);
    EXPECT_EQ(launched_since(launched), "");
    // With the web commands off no dialog opens.
    vcmd_search_opts.weboff = 1;
    run(v, VCMD_WEB_SEARCH);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

// The web search field offers the search-string history, whose entries are a text, a TAB and
// the search flags: Down lists the texts, the chosen one fills the field alone, and OK puts the
// field's text back on top with flags, as the search dialog's field does.
TEST_F(SearchCommandTest, WebSearchFieldTakesTheHistorysTextOnly) {
    HVIEW v = doc("abc\r\n");
    HTEXT h = hist_open(HIST_SEARCH, HO_CHANGE);
    ASSERT_NE(h, nullptr);
    hist_add_ex(h, "older\t4096", HA_WHOLE);
    hist_add_ex(h, "newest\t4352", HA_WHOLE);
    hist_close(h);
    std::string shown, got;
    HWND field = nullptr;
    auto key = [](const char* k) {
        pf::headless()->modalStep([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; }, 20);
    };
    pf::headless()->modalStep([&] { field = GetFocus(); }, 20);
    key("Down");
    pf::headless()->modalStep(
        [&] {
            HVIEW list = GetFocus() ? GetFocus()->view : nullptr;
            ASSERT_TRUE(list && list->text);
            shown = std::string(text_cstr(list->text), size_t(text_len(list->text)));
        },
        20);
    key("Return");
    pf::headless()->modalStep(
        [&] {
            HWND f = field;
            if (f && f->view && f->view->text) got = std::string(text_cstr(f->view->text), size_t(text_len(f->view->text)));
            dlg_end_modal(dlg_modal_owner(), DLG_CANCEL);
        },
        20);
    run(v, VCMD_WEB_SEARCH);
    EXPECT_EQ(shown.find("4096"), std::string::npos) << shown;
    EXPECT_NE(shown.find("older"), std::string::npos) << shown;
    EXPECT_EQ(got, "newest");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(SearchCommandTest, FindNextAndPreviousAddFourWhenRepeated) {
    HVIEW v = doc("abc x abc y abc\r\n");
    HTEXT c = search_get_cond();
    ASSERT_NE(c, nullptr);
    rec_settext(c, SCF_FIND, "abc");
    rec_setint(c, SCF_FFIND, 0);
    struct Step {
        uint32_t id;
        uint32_t flags, options;
    } steps[] = {
        {VCMD_SCHNXT, 0, 9},
        {VCMD_SCHNXT, 0, 13},  // continue from the last match
        {VCMD_SCHPRE, SRCH_BACKWARD, 9},
        {VCMD_SCHPRE, SRCH_BACKWARD, 13},
        {VCMD_SCHNXT, 0, 9},
        {VCMD_SCHTOP, SRCH_ATSTART, 9},
    };
    for (const Step& s : steps) {
        run(v, s.id);
        uint32_t f = 99, o = 99;
        vcmd_search_last_find(&f, &o);
        EXPECT_EQ(f, s.flags) << s.id;
        EXPECT_EQ(o, s.options) << s.id;
    }
    // From the top the first match is found, at the text's start.
    EXPECT_EQ(text_getcur(v->text), 0);
    // The per-line field: the search goes on behind the caret's display line.
    HVIEW w = doc("abc abc\r\nabc\r\n");
    w->linesearch = 1;
    go(w, 0);
    run(w, VCMD_SCHNXT);
    EXPECT_EQ(text_getcur(w->text), 9);
}

TEST_F(SearchCommandTest, JumpModeCyclesThroughTheFrameRecord) {
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(win_get_framerec(f), nullptr);
    HTEXT t = text_newbigdoc();
    HVIEW v = view_create(t, f, 0, 1, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    view_set_hook(v, record, &events);
    const char* names[] = {"検索", "ページ", "検索"};
    const uint32_t modes[] = {JUMP_SEARCH, JUMP_PAGES, JUMP_SEARCH};
    for (int i = 0; i < 3; i++) {
        events.clear();
        close_messages();
        run(v, VCMD_JUMPMODE);
        EXPECT_EQ(win_get_framerec(f)->hilite_mode, modes[i]) << i;
        EXPECT_EQ(view_get_info(v, VCMD_JUMPMODE), int64_t(modes[i]));
        EXPECT_EQ(event_values(912440).size(), 1u) << i;
        EXPECT_NE(shown_text().find(sjis(names[i])), std::string::npos) << i << " " << shown_text();
    }
    // With the heading preference the cycle goes to the headings first, and on to the matches.
    vcmd_search_opts.headjump = 1;
    EXPECT_EQ(view_set_info(v, VCMD_JUMPMODE, 0), 1);
    run(v, VCMD_JUMPMODE);
    EXPECT_EQ(win_get_framerec(f)->hilite_mode, JUMP_HEADINGS);
    run(v, VCMD_JUMPMODE);
    EXPECT_EQ(win_get_framerec(f)->hilite_mode, JUMP_SEARCH);
    view_set_hook(v, nullptr, nullptr);
    HWND vw = v->hwnd;
    DestroyWindow(vw);
    EXPECT_FALSE(IsWindow(vw));
    DestroyWindow(f);
    EXPECT_FALSE(IsWindow(f));
    pf::headless()->pump();  // a frame's windows go once the loop has run
}

TEST_F(SearchCommandTest, EscapeEndsTheSelectionAndTheHighlight) {
    COLORRULE* hl = static_cast<COLORRULE*>(calloc(1, sizeof(COLORRULE)));
    hl->kind = RULE_HIGHLIGHT;
    HVIEW v = doc("abc def\r\nabc\r\n");
    hl->next = v->rules;
    v->rules = hl;
    HTEXT c = search_get_cond();
    rec_settext(c, SCF_FIND, "abc");
    syn_update_highlight(v, 1);
    ASSERT_NE(v->hlstr, nullptr);
    sel_set_range(v, 5, 1);
    ASSERT_NE(sel_mode(v), 0u);
    run(v, VCMD_ESC);
    EXPECT_EQ(sel_mode(v), 0u);
    EXPECT_EQ(v->hlstr, nullptr);
    // The highlight command switches it on and off again.
    run(v, VCMD_HILITE);
    EXPECT_NE(v->hlstr, nullptr);
    run(v, VCMD_HILITE);
    EXPECT_EQ(v->hlstr, nullptr);
    v->rules = hl->next;
    free(hl);
}

// Without the search feature (its roads unset) the keys that blocks and overviews may take move
// and edit as in any text, Escape in a block overview does nothing, and nothing counts.
TEST_F(SearchCommandTest, WithoutTheSearchRoadsTheKeysMoveAndEdit) {
    struct Unset {
        SEARCHROADS saved = search_roads;
        Unset() { search_roads = {}; }
        ~Unset() { search_roads = saved; }
    } unset;
    HVIEW v = doc("abc\r\nxyz\r\n");
    run(v, VCMD_RIGHT);
    EXPECT_EQ(caret_offset(v), 1);
    run(v, VCMD_DOWN);
    EXPECT_EQ(caret_offset(v), 6);
    run(v, VCMD_ENTER);
    EXPECT_EQ(bytes_of(v->text), "abc\r\nx\r\nyz\r\n");
    v->ovwblock = 1;
    run(v, VCMD_ESC);
    EXPECT_EQ(bytes_of(v->text), "abc\r\nx\r\nyz\r\n");
    v->ovwblock = 0;
    EXPECT_EQ(win_busy(), 0);
}

// Dot headings: lines starting with "." are headings of the text kinds without a type.
HVIEW dotted(HVIEW v) {
    v->text->notypeauto = 1;
    v->text->dockind = 0;
    return v;
}

TEST_F(SearchCommandTest, NarrowingTwiceRestoresTheWholeText) {
    const std::string body = ".A\r\nx\r\n..B\r\ny\r\nz\r\n.C\r\nw\r\n";
    struct Case {
        const char* what;
        int64_t caret, anchor;  // anchor -1: no selection
        int64_t start, end;
    } cases[] = {
        {"the section around the cursor", 12, -1, 7, 18},
        {"the cursor on the heading", 7, -1, 7, 18},
        {"the first section", 4, -1, 0, 7},
        {"the last section runs to the end", 22, -1, 18, 25},
        {"a selection within a line", 13, 12, 7, 18},
        {"the whole lines of a selection", 16, 5, 4, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = dotted(doc(body));
        const int64_t len = text_len(v->text);
        if (c.anchor >= 0) {
            // A finished selection: one still extending ends before the command runs.
            sel_set_range(v, c.caret, c.anchor);
            v->sel.flags &= uint16_t(~(SELF_EXTEND | SELF_MOVED));
        } else {
            go(v, c.caret);
        }
        run(v, VCMD_NARROW_SECTION);
        EXPECT_EQ(text_viewstart(v->text), c.start);
        EXPECT_EQ(text_viewend(v->text), c.end);
        EXPECT_GE(text_getcur(v->text), c.start);
        EXPECT_LE(text_getcur(v->text), c.end);
        run(v, VCMD_NARROW_SECTION);
        EXPECT_EQ(text_viewstart(v->text), 0);
        EXPECT_EQ(text_viewend(v->text), len);
        EXPECT_FALSE(v->text->restricted);
    }
}

TEST_F(SearchCommandTest, HeadingStepsOverDotHeadings) {
    // Lines start at 0, 4, 7, 12, 15, 18 and 22; the text ends at 23.
    const std::string body = ".A\r\nx\r\n..B\r\ny\r\nz\r\n.C\r\nw";
    struct Case {
        int64_t from;
        uint32_t id;
        int64_t to;
    } cases[] = {
        {0, VCMD_HEAD_NEXT, 7},   {4, VCMD_HEAD_NEXT, 7},    {7, VCMD_HEAD_NEXT2, 18},
        {18, VCMD_HEAD_NEXT, 23},  // no heading after: the text's end
        {23, VCMD_HEAD_PREV, 18}, {16, VCMD_HEAD_PREV2, 7}, {8, VCMD_HEAD_PREV, 0},
        {0, VCMD_HEAD_PREV, 0},   {2, VCMD_HEAD_PREV, 0},   // no heading above: the text's start
    };
    for (const Case& c : cases) {
        HVIEW v = dotted(doc(body));
        go(v, c.from);
        run(v, c.id);
        EXPECT_EQ(text_getcur(v->text), c.to) << c.from << " " << c.id;
    }
}

TEST_F(SearchCommandTest, FiltersEndAndTheCursorGoesBack) {
    HVIEW v = doc("apple\r\nbanana\r\napple pie\r\ncherry\r\n");
    go(v, 9);
    ASSERT_EQ(vcmd_set_filter(v, "apple", 0x100), 1);
    ASSERT_NE(vcmd_filter(v), nullptr);
    EXPECT_EQ(view_get_info(v, 378499590), int64_t(intptr_t(vcmd_filter(v))));
    EXPECT_GT(view_get_info(v, 378499840), 0);
    go(v, 16);
    run(v, VCMD_FILTES);  // back to where the filter was set
    EXPECT_EQ(vcmd_filter(v), nullptr);
    EXPECT_EQ(text_getcur(v->text), 9);
    // FILTEX keeps the cursor; FILTES without a filter goes back to the remembered place.
    ASSERT_EQ(vcmd_set_filter(v, "apple", 0x100), 1);
    go(v, 16);
    run(v, VCMD_FILTEX);
    EXPECT_EQ(vcmd_filter(v), nullptr);
    EXPECT_EQ(text_getcur(v->text), 16);
    run(v, VCMD_FILTES);
    EXPECT_EQ(text_getcur(v->text), 9);
    // Escape removes a filter; the property row removes one too.
    ASSERT_EQ(vcmd_set_filter(v, "apple", 0x100), 1);
    run(v, VCMD_ESC);
    EXPECT_EQ(vcmd_filter(v), nullptr);
    ASSERT_EQ(vcmd_set_filter(v, "apple", 0x100), 1);
    EXPECT_EQ(view_set_info(v, 378499590, 0), 1);
    EXPECT_EQ(vcmd_filter(v), nullptr);
}

// ---- Ruby and tags against the model ----

// The Python model of the bracket notation's tag rules: "｜" opens a base when a "《" follows
// on its line before a TAB, "《" opens and "》" closes a reading, "［＃" ... "］" is an
// annotation. DELRBY drops the base marks and every closed reading; the tag rebuild drops every
// tag and, for a line that is one tag, its line break too.
const char kModel[] = R"PY(
import re, sys
mode, src, dst = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(src, 'rb').read().decode('cp932')
out = []
for line in re.split(r'(?<=\n)', text):
    if not line:
        continue
    body = line.rstrip('\r\n')
    brk = line[len(body):]
    bar = r'｜(?=[^\t\r\n]*《)'
    if mode == 'ruby':
        body = re.sub(bar, '', body)
        body = re.sub(r'《[^》]*》', '', body)
        out.append(body + brk)
    else:
        if re.fullmatch(r'［＃[^］]*］', body):
            continue
        body = re.sub(r'［＃[^］]*］', '', body)
        body = re.sub(bar, '', body)
        body = re.sub(r'[《》]', '', body)
        out.append(body + brk)
open(dst, 'wb').write(''.join(out).encode('cp932'))
)PY";

std::string model(const std::string& mode, const std::string& bytes, const std::filesystem::path& dir) {
    std::filesystem::path py = dir / "model.py", in = dir / "in.txt", out = dir / "out.txt";
    std::ofstream(py) << kModel;
    std::ofstream(in, std::ios::binary) << bytes;
    std::string cmd = "python3 '" + py.string() + "' " + mode + " '" + in.string() + "' '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return "<python failed>";
    std::ifstream r(out, std::ios::binary);
    std::stringstream ss;
    ss << r.rdbuf();
    return ss.str();
}

TEST_F(SearchCommandTest, RubyAndTagRebuildFollowTheModel) {
    if (std::system("python3 -c 'import re' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::filesystem::path dir = testhome::make("ruby");
    ASSERT_FALSE(dir.empty());
    const char* lines[] = {
        "｜漢字《かんじ》です",
        "東京《とうきょう》へ行く",
        "｜だけの行",
        "開き《だけ",
        "［＃注記］",
        "前［＃注記］後",
        "二つ《ふた》目｜三《み》つ",
        "",
        "タブ｜前\t後《ご》",
        "《《二重》》",
        "閉じ》だけ",
    };
    std::string utf8;
    for (const char* l : lines) utf8 += std::string(l) + "\r\n";
    utf8 += "末尾｜行《ぎょう》";
    const std::string body = sjis(utf8.c_str());
    for (uint32_t id : {VCMD_DELRBY, VCMD_DELTAGS}) {
        SCOPED_TRACE(id);
        HVIEW v = doc(body);
        TEXTSTYLE s{};
        s.notation = NOTATION_BRACKET;
        s.flags = STYLEF_ANNOTTAGS | STYLEF_RUBY;
        v->text->style = style_copy(&s);
        go(v, 30);
        const int64_t line = text_linenum(v->text, 30);
        run(v, id);
        const std::string want = model(id == VCMD_DELRBY ? "ruby" : "tags", body, dir);
        EXPECT_EQ(bytes_of(v->text), want);
        EXPECT_EQ(text_linenum(v->text, text_getcur(v->text)), line);  // the cursor keeps its line
        EXPECT_EQ(sel_mode(v), 0u);
    }
    // With a selection only the selection is rebuilt, and selected again.
    HVIEW v = doc(body);
    TEXTSTYLE s{};
    s.notation = NOTATION_BRACKET;
    s.flags = STYLEF_ANNOTTAGS | STYLEF_RUBY;
    v->text->style = style_copy(&s);
    const std::string first = sjis("｜漢字《かんじ》です\r\n");
    sel_set_range(v, int64_t(first.size()) - 2, 0);
    run(v, VCMD_DELRBY);
    const std::string rebuilt = sjis("漢字です");
    EXPECT_EQ(bytes_of(v->text), rebuilt + body.substr(first.size() - 2));
    EXPECT_NE(sel_mode(v), 0u);
    EXPECT_EQ(sel_start(v), 0);
    EXPECT_EQ(sel_end(v), int64_t(rebuilt.size()));
    // A text without a tag style is left alone.
    HVIEW plain = doc(body);
    run(plain, VCMD_DELTAGS);
    EXPECT_EQ(bytes_of(plain->text), body);
    std::filesystem::remove_all(dir);
}

TEST_F(SearchCommandTest, RebuildTakesBrokenBytes) {
    // Pieces of tags, lone lead bytes and line ends in random order: the rebuild never grows
    // the text and never reads past it.
    const std::string pieces[] = {sjis("｜"), sjis("《"), sjis("》"), sjis("［＃"), sjis("］"), sjis("字"), "\x81", "\x82",
                                  "\r", "\n", "\t", "a"};
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 200; round++) {
        std::string body;
        for (int i = int(next() % 24); i > 0; i--) body += pieces[next() % std::size(pieces)];
        HVIEW v = doc(body);
        TEXTSTYLE s{};
        s.notation = round % 2 ? NOTATION_BRACKET : NOTATION_JIS;
        s.flags = STYLEF_ANNOTTAGS | STYLEF_RUBY;
        v->text->style = style_copy(&s);
        for (uint32_t id : {VCMD_DELRBY, VCMD_DELTAGS}) {
            HTEXT r = vcmd_strip_tags(v, id);
            ASSERT_NE(r, nullptr);
            EXPECT_LE(text_len(r), text_len(v->text)) << round;
            text_free(r);
        }
        run(v, VCMD_TAG_NEXT);
        run(v, VCMD_TAG_PREV);
        EXPECT_LE(text_getcur(v->text), text_len(v->text));
        DestroyWindow(v->hwnd);
        windows.pop_back();
    }
}

TEST_F(SearchCommandTest, TagSearchStepsFromTagToTag) {
    const std::string body = sjis("前｜漢字《かんじ》と\r\n東京《とうきょう》\r\n終わり");
    HVIEW v = doc(body);
    TEXTSTYLE s{};
    s.notation = NOTATION_BRACKET;
    s.flags = STYLEF_RUBY;
    v->text->style = style_copy(&s);
    const int64_t bar = int64_t(sjis("前").size()), open1 = int64_t(sjis("前｜漢字").size()),
                  close1 = int64_t(sjis("前｜漢字《かんじ").size()), line2 = int64_t(sjis("前｜漢字《かんじ》と\r\n").size()),
                  open2 = line2 + int64_t(sjis("東京").size());
    struct Case {
        int64_t from;
        uint32_t id;
        int64_t to;
    } cases[] = {
        {0, VCMD_TAG_NEXT, bar},      {bar, VCMD_TAG_NEXT, open1}, {open1, VCMD_TAG_NEXT, close1},
        {close1, VCMD_TAG_NEXT, open2}, {open2, VCMD_TAG_PREV, close1}, {bar, VCMD_TAG_PREV, bar},
    };
    for (const Case& c : cases) {
        go(v, c.from);
        run(v, c.id);
        EXPECT_EQ(text_getcur(v->text), c.to) << c.from << " " << c.id;
    }
    // Past the last tag nothing moves.
    const int64_t end = text_len(v->text);
    go(v, end);
    run(v, VCMD_TAG_NEXT);
    EXPECT_EQ(text_getcur(v->text), end);
}

// ---- The outline dialog ----

TEST_F(SearchCommandTest, OutlineDialogMovesByTopEndAndOk) {
    const std::string body = ".A\r\nx\r\n.B\r\ny\r\n";
    struct Case {
        const char* what;
        std::vector<uint32_t> buttons;
        int64_t caret;
    } cases[] = {
        {"END and OK", {6988, DLG_OK}, 14},
        {"TOP and OK", {26476, DLG_OK}, 0},
        {"END and cancel", {6988, DLG_CANCEL}, 9},
        {"OK where it was", {DLG_OK}, 9},
        {"the script runs out", {6988}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = doc(body);
        go(v, 9);
        for (uint32_t b : c.buttons) choose(b);
        run(v, VCMD_OUTLINE_DIALOG);
        EXPECT_EQ(text_getcur(v->text), c.caret);
        EXPECT_EQ(caret_offset(v), c.caret);
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    }
}

}  // namespace
