// Find next and previous in frames opened on real files: repeated finds over a real Shift-JIS
// document against Python on its text (every start, overlapping ones too; backward in reverse)
// in the select and the highlight style; the edge cases as tables (the cursor on a match, the
// heading section, the marked region, the selection pickup with its history line, the hex view,
// the partial-load question, bad patterns); the display styles of a found match; the found-line
// row; and the frame's side of searching all tabs.
#include "search/find.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "text/recattr.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/frameopen.h"
#include "frame/framesearch.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "markup/cond.h"
#include "markup/re.h"
#include "search/replace.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "tests/cp932.h"
#include "tests/edit/fixtures/filefixture.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/load.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/view.h"

namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;

namespace {

constexpr uint32_t kModeBasic = SMODE_BASIC, kModeRe = SMODE_RE;
constexpr uint32_t kEscapes = SRCH_ESCAPES;

// A found match as the view shows it: where the cursor stands and the range marked.
struct Shown {
    int64_t cur, start, len;
    bool operator==(const Shown& o) const { return cur == o.cur && start == o.start && len == o.len; }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{cur " << s.cur << ", " << s.start << "+" << s.len << "}";
}

class FindTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    ENVOPTS saved_prefs{};

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("find");
        ASSERT_FALSE(root.empty());
        saved_prefs = cfg_prefs;
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        cfg_prefs.resume = 0;
        cfg_prefs.schmat = 3;  // select
        cfg_prefs.scrjmp = 0;
        cfg_prefs.schget = 1;
        search_cond_free();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        status_clear();
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, 6988, 0);
        mac_drain_queue();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        search_cond_free();
        cfg_prefs = saved_prefs;
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // A frame showing the file (into: as another tab of that frame), ready to show status
    // messages.
    HWND open(const std::string& path, HWND into = nullptr) {
        HWND w = frame_open_text(path.c_str(), into ? 0u : uint32_t(FOT_NEW_FRAME), into, nullptr);
        mac_drain_queue();
        EXPECT_NE(w, nullptr) << path;
        if (FRAMEINFO* r = w ? win_get_framerec(w) : nullptr) r->flags3 |= FI3_READY;
        return w;
    }
    static HVIEW view(HWND frame) {
        HWND tab = frame_viewwnd(editframe_of(frame));
        return tab ? tab_view(tab) : nullptr;
    }
    static HWND active_tab(HWND frame) { return frame_active_tab(editframe_of(frame)); }

    // The global conditions: the search text (internal code), flags and mode.
    static void cond(const std::string& find, uint32_t flags = kEscapes, uint32_t mode = kModeBasic) {
        HTEXT c = search_get_cond();
        ASSERT_NE(c, nullptr);
        if (find.empty()) rec_delete(c, SCF_FIND);
        else rec_setraw(c, SCF_FIND, find.c_str());
        rec_setint(c, SCF_FFIND, int32_t(flags));
        rec_setint(c, SCF_FFINDM, int32_t(mode));
        rec_setint(c, SCF_ADVANCED, 0);
        search_cond_normalise(c);
    }
    static std::string find_text() {
        int64_t n = 0;
        const char* p = rec_getraw(search_get_cond(), SCF_FIND, &n);
        return p ? std::string(p, size_t(n)) : std::string();
    }
    static std::string bytes(HTEXT t) {
        char* p = text_dupbytes(t);
        std::string s = p ? std::string(p, size_t(text_len(t))) : std::string();
        std::free(p);
        return s;
    }
    // The status message shown: in the popup over a status view, or as a tip without one.
    static std::string status() {
        HWND p = statmsg_popup();
        HWND v = p ? GetDlgItem(p, ID_FIELD_FIRST) : tip_field();
        if (!v || !v->view || !v->view->text) return "";
        return to_utf8(std::string(text_cstr(v->view->text), size_t(text_len(v->view->text))));
    }
    static void status_clear() {
        statmsg_hide();
        tip_printf(nullptr);
    }
    // What the view shows of the last match: the selection in the select style, the found
    // range in the highlight style.
    static Shown shown(HVIEW v) {
        const int64_t cur = text_getcur(v->text);
        if (v->selmode) return {cur, sel_start(v), sel_end(v) - sel_start(v)};
        return {cur, v->cb.hllen ? v->cb.hlpos : -1, v->cb.hllen};
    }
    // Every find in turn until none is left (the first one inclusive at the cursor).
    static std::vector<Shown> run(HVIEW v, uint32_t flags, size_t cap) {
        std::vector<Shown> out;
        uint32_t opts = FINDOPT_ATCUR;
        while (out.size() <= cap && search_find(v, flags, opts)) {
            out.push_back(shown(v));
            opts = 0;
        }
        return out;
    }
    // Python's answer on the text's bytes: every match start and its length.
    std::vector<Shown> oracle(HTEXT t, const char* mode, const std::string& py) {
        const std::string doc = file("oracle.doc", bytes(t)), pat = file("oracle.pat", py);
        const std::string cmd = "python3 '" + std::string(VV_SOURCE_DIR) + "/tests/search/find_oracle.py' " + mode +
                                " '" + doc + "' '" + pat + "'";
        std::vector<Shown> out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        long long a = 0, n = 0;
        while (std::fscanf(p, "%lld %lld", &a, &n) == 2) out.push_back({a, a, n});
        EXPECT_EQ(pclose(p), 0) << cmd;
        return out;
    }
};

std::string tutor_path() {
    for (const auto& e : fs::directory_iterator("/usr/share/vim", fs::directory_options::skip_permission_denied)) {
        const fs::path p = e.path() / "tutor" / "tutor.ja.sjis";
        if (fs::exists(p)) return p.string();
    }
    return "";
}

// ---- A real document against Python ----

TEST_F(FindTest, RepeatedFindsVisitWhatPythonFinds) {
    std::string tutor;
    if (fs::exists("/usr/share/vim")) tutor = tutor_path();
    if (tutor.empty()) GTEST_SKIP() << "no Japanese tutor of vim-runtime";
    std::ifstream in(tutor, std::ios::binary);
    const std::string doc((std::istreambuf_iterator<char>(in)), {});
    HWND w = open(file("tutor.txt", doc));
    HVIEW v = view(w);
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    ASSERT_GT(text_len(t), 30000);

    struct Case {
        const char* what;
        std::string find;   // internal code
        uint32_t flags, mode;
        const char* pymode;
        std::string py;     // UTF-8
        bool backward;      // cannot overlap itself: find previous visits the same in reverse
    } cases[] = {
        {"a word", from_utf8("カーソル"), kEscapes, kModeBasic, "plain", "カーソル", true},
        {"overlapping", "==", kEscapes, kModeBasic, "plain", "==", false},
        {"a long run of one character", from_utf8("ー"), kEscapes, kModeBasic, "plain", "ー", true},
        {"ignore case", "vim", kEscapes | SRCH_NOCASE, kModeBasic, "nocase", "vim", true},
        {"expression, fixed length", from_utf8("カーソル[をがの]"), kEscapes, kModeRe, "re", "カーソル[をがの]", true},
        {"expression, overlapping runs", "[0-9]+", kEscapes, kModeRe, "re", "[0-9]+", false},
    };
    for (uint32_t style : {3u, 2u}) {
        cfg_prefs.schmat = style;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (style == 3 ? " (select)" : " (highlight)"));
            cond(c.find, c.flags, c.mode);
            const std::vector<Shown> want = oracle(t, c.pymode, c.py);
            ASSERT_FALSE(want.empty());
            sel_begin(v, 0);
            text_setcur(t, 0);
            caret_sync(v);
            std::vector<Shown> got = run(v, 0, want.size() + 2);
            EXPECT_EQ(got, want);
            EXPECT_EQ(status(), "見つかりません: " + to_utf8(c.find));
            if (!c.backward) continue;
            sel_begin(v, 0);
            text_setcur(t, text_len(t));
            caret_sync(v);
            got = run(v, SRCH_BACKWARD, want.size() + 2);
            std::vector<Shown> rev(want.rbegin(), want.rend());
            EXPECT_EQ(got, rev);
        }
    }
}

// ---- Edge cases ----

TEST_F(FindTest, WhereASearchStartsAndEnds) {
    // Headings by dots; the cursor stands in the middle of section B.
    const std::string doc = "x0\r\n.A x1\r\ntext\r\n.B x2\r\nbody x3 CUR x4\r\nmore\r\n..C x5\r\n";
    HWND w = open(file("sect.txt", doc));
    HVIEW v = view(w);
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    auto at = [&](const char* s) { return int64_t(doc.find(s)); };
    struct Case {
        const char* what;
        const char* find;
        const char* from;
        uint32_t flags, options, ffind;
        int64_t want;  // -1: nothing
    } cases[] = {
        {"forward skips the match at the cursor", "x3", "x3", 0, 0, 0, -1},
        {"forward with option 2 takes it", "x3", "x3", 0, FINDOPT_ATCUR, 0, at("x3")},
        {"forward with 0x200000 takes it", "x3", "x3", SRCH_ATSTART, 0, 0, at("x3")},
        {"backward: the nearest before", "x", "CUR", SRCH_BACKWARD, 0, 0, at("x3")},
        {"backward never the match at the cursor", "x3", "x3", SRCH_BACKWARD, 0, 0, -1},
        {"section, backward: not above the heading", "x1", "CUR", SRCH_BACKWARD, 0, SRCH_SECTION, -1},
        {"section, backward: in the heading line", "x2", "CUR", SRCH_BACKWARD, 0, SRCH_SECTION, at("x2")},
        {"section, forward: up to the next heading", "x5", "CUR", 0, 0, SRCH_SECTION, -1},
        {"section, forward: inside", "x4", "CUR", 0, 0, SRCH_SECTION, at("x4")},
        {"without the section", "x1", "CUR", SRCH_BACKWARD, 0, 0, at("x1")},
        {"section from a heading line", "x1", "x2", SRCH_BACKWARD, 0, SRCH_SECTION, -1},
        {"no search text", "", "x0", 0, FINDOPT_ATCUR, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cond(c.find, kEscapes | c.ffind);
        sel_begin(v, 0);
        status_clear();
        text_setcur(t, at(c.from));
        caret_sync(v);
        const int r = search_find(v, c.flags, c.options);
        EXPECT_EQ(r, c.want >= 0 ? 1 : 0);
        if (c.want >= 0) {
            EXPECT_EQ(shown(v), (Shown{c.want, c.want, int64_t(std::strlen(c.find))}));
        } else {
            EXPECT_EQ(text_getcur(t), at(c.from)) << "the cursor stays";
            EXPECT_EQ(status(), *c.find ? "見つかりません: " + std::string(c.find) : "");
        }
    }
}

TEST_F(FindTest, AdvancedModeFindsWholeParagraphs) {
    const std::string doc = "abc one\r\nxyz\r\nsecond abc\r\n";
    HWND w = open(file("para.txt", doc));
    HVIEW v = view(w);
    HTEXT t = v->text;
    cond("unused");
    // One pattern on the top level: the paragraphs holding "abc".
    HTEXT r = text_new();
    rec_settext(r, SCF_FIND, "abc");
    HTEXT a = rec_toattrs(r, REC_BODY);
    std::string line = bytes(a);
    text_free(a);
    text_free(r);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += "\r\n";
    HTEXT form = search_join_lines(line.data(), int64_t(line.size()));
    HTEXT c = search_get_cond();
    rec_setraw(c, SCF_FINDH, bytes(form).c_str());
    text_free(form);
    rec_setint(c, SCF_ADVANCED, 1);
    text_setcur(t, 0);
    caret_sync(v);
    ASSERT_EQ(search_find(v, 0, FINDOPT_ATCUR), 1);
    EXPECT_EQ(shown(v), (Shown{0, 0, 9})) << "the paragraph with its line break";
    ASSERT_EQ(search_find(v, 0, 0), 1);
    EXPECT_EQ(shown(v), (Shown{14, 14, 12}));
    EXPECT_EQ(search_find(v, 0, 0), 0);
    // Backward from the first paragraph there is no previous one.
    sel_begin(v, 0);
    text_setcur(t, 0);
    caret_sync(v);
    status_clear();
    EXPECT_EQ(search_find(v, SRCH_BACKWARD, 0), 0);
    EXPECT_EQ(status(), "見つかりません");
    EXPECT_EQ(text_getcur(t), 0);
}

TEST_F(FindTest, MarkedRegionAndBadPatterns) {
    const std::string doc = "ab ab ab\r\n";
    HWND w = open(file("marks.txt", doc));
    HVIEW v = view(w);
    HTEXT t = v->text;
    // Only the middle "ab" lies in the region; one that runs out of it counts as none.
    t->markstart = 2, t->markend = 5;
    cond("ab");
    text_setcur(t, 0);
    caret_sync(v);
    EXPECT_EQ(search_find(v, 0, FINDOPT_ATCUR), 1);
    EXPECT_EQ(shown(v).start, 3);
    EXPECT_EQ(search_find(v, 0, 0), 0);
    t->markstart = t->markend = 0;
    EXPECT_EQ(search_find(v, 0, 0), 1);
    EXPECT_EQ(shown(v).start, 6);

    // In a hex view the search goes by bytes without case folding, and the select style takes
    // one byte less.
    t->markstart = t->markend = 0;
    text_setcur(t, 0);
    text_insert(t, "AB ", TI_BYTES | 3);
    cond("ab", kEscapes | SRCH_NOCASE);
    sel_begin(v, 0);
    text_setcur(t, 0);
    v->hexbytes = 1;
    EXPECT_EQ(search_find(v, 0, FINDOPT_ATCUR), 1);
    v->hexbytes = 0;
    EXPECT_EQ(shown(v), (Shown{3, 3, 1}));

    // A malformed expression: the engine says what is wrong; the search neither crashes nor
    // shows more than the text holds.
    static std::vector<std::string> said;
    re_set_message_sink([](const char* m) { said.push_back(m); });
    const std::pair<const char*, bool> bad[] = {{"(ab", true}, {"[a", true}, {"a{2,1}", false}, {"a**", false}, {"\\", false}};
    for (const auto& [pattern, message] : bad) {
        SCOPED_TRACE(pattern);
        said.clear();
        cond(pattern, kEscapes, kModeRe);
        sel_begin(v, 0);
        text_setcur(t, 0);
        if (search_find(v, 0, FINDOPT_ATCUR)) EXPECT_LE(sel_end(v), text_len(t));
        if (message) EXPECT_FALSE(said.empty());
    }
    re_set_message_sink(nullptr);
    // Broken bytes in the search text: a lead byte without its trail.
    cond(std::string("a\x82"));
    text_setcur(t, 0);
    EXPECT_EQ(search_find(v, 0, FINDOPT_ATCUR), 0);
}

TEST_F(FindTest, TheSelectionBecomesTheSearchText) {
    const std::string doc = "Vim vim VIM\r\nline two Vim\r\n";
    HWND w = open(file("pick.txt", doc));
    HVIEW v = view(w);
    struct Case {
        const char* what;
        int64_t a, b;       // the user's selection
        uint8_t pref;       // take the selection as search text
        uint32_t options;
        const char* find;   // FIND afterwards
        int64_t found;
    } cases[] = {
        {"picked up", 0, 3, 1, 9, "Vim", 4},
        {"the preference off", 0, 3, 0, 9, "zzz", -1},
        {"without option 8", 0, 3, 1, 1, "zzz", -1},
        {"over two lines: not taken", 8, 16, 1, 9, "zzz", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cond("zzz", kEscapes | SRCH_NOCASE);
        cfg_prefs.schget = c.pref;
        sel_set_range(v, c.b, c.a);
        const int r = search_find(v, 0, c.options);
        EXPECT_EQ(find_text(), c.find);
        EXPECT_EQ(r, c.found >= 0 ? 1 : 0);
        if (c.found >= 0) EXPECT_EQ(shown(v), (Shown{c.found, c.found, 3}));
        else EXPECT_EQ(shown(v).start, c.a) << "a selection not taken stays";
    }
    // The entry heads the history with the flags of FFIND (not backward).
    cfg_prefs.schget = 1;
    cond("zzz", kEscapes | SRCH_NOCASE | SRCH_BACKWARD);
    sel_set_range(v, 3, 0);
    ASSERT_EQ(search_find(v, 0, 9), 1);
    HTEXT hist = hist_open(1157325524, 0);
    ASSERT_NE(hist, nullptr);
    text_rewind(hist);
    int64_t n = 0;
    const char* line = text_line(hist, &n);
    EXPECT_EQ(std::string(line, size_t(n)), "Vim\t" + std::to_string(kEscapes | SRCH_NOCASE));
    text_free(hist);
    // The found match "vim" is selected now: the next find does not take it as the search text.
    ASSERT_EQ(shown(v), (Shown{4, 4, 3}));
    ASSERT_EQ(search_find(v, 0, 9), 1);
    EXPECT_EQ(find_text(), "Vim");
    EXPECT_EQ(shown(v), (Shown{8, 8, 3}));
}

TEST_F(FindTest, HowAFoundMatchIsShown) {
    const std::string doc = "one two three two\r\n";
    HWND w = open(file("style.txt", doc));
    HVIEW v = view(w);
    HTEXT t = v->text;
    struct Case {
        const char* what;
        uint32_t style, key, flags;
        uint16_t hex;
        bool extending;
        // Expected: a selection (sa, sb) or none (-1), the highlight (hp, hl) or none, the cursor.
        int64_t sa, sb, hp, hl, cur;
    } cases[] = {
        {"select", 3, 0, 0, 0, false, 4, 7, -1, 0, 4},
        {"select, caret at the end", 3, 0, 1, 0, false, 4, 7, -1, 0, 7},
        {"highlight", 2, 0, 0, 0, false, -1, -1, 4, 3, 0},
        {"highlight, bit 2 moves the cursor", 2, 0, 2, 0, false, -1, -1, 4, 3, 4},
        {"highlight, bits 2 and 1: to the end", 2, 0, 3, 0, false, -1, -1, 4, 3, 7},
        {"bit 2 in the select style: highlight", 3, 0, 2, 0, false, -1, -1, 4, 3, 4},
        {"caret only", 1, 0, 0, 0, false, -1, -1, -1, 0, 0},
        {"bit 4 forces a selection", 1, 0, 4, 0, false, 4, 7, -1, 0, 4},
        {"0 with the default keys: select", 0, 30146, 0, 0, false, 4, 7, -1, 0, 4},
        {"0 with other keys: highlight", 0, 14461, 0, 0, false, -1, -1, 4, 3, 0},
        {"hex view: one byte less", 3, 0, 0, 1, false, 4, 6, -1, 0, 4},
        {"extending a selection: the caret only", 3, 0, 0, 0, true, -1, -1, -1, 0, 0},
        {"extending, bit 4: selected all the same", 3, 0, 4, 0, true, 4, 7, -1, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cfg_prefs.schmat = c.style;
        cfg_prefs.key = c.key;
        sel_begin(v, 0);
        v->cb.hllen = 0;
        v->hexbytes = c.hex;
        if (c.extending) v->sel.flags |= 1;
        text_setcur(t, 0);
        caret_sync(v);
        search_mark_match(v, 4, 3, c.flags);
        v->hexbytes = 0;
        v->sel.flags &= ~SELF_EXTEND;
        EXPECT_EQ(v->selmode ? sel_start(v) : -1, c.sa);
        EXPECT_EQ(v->selmode ? sel_end(v) : -1, c.sb);
        if (c.sa >= 0) {
            EXPECT_EQ(v->sel.flags & (SELF_MOVED | SELF_SEARCH), SELF_MOVED | SELF_SEARCH) << "a found match";
        }
        EXPECT_EQ(v->cb.hllen ? v->cb.hlpos : -1, c.hp);
        EXPECT_EQ(v->cb.hllen, c.hl);
        EXPECT_EQ(text_getcur(t), c.cur);
        EXPECT_EQ(caret_offset(v), c.cur) << "the caret follows";
    }
    // search_show_match with force selects whatever the style says.
    cfg_prefs.schmat = 2;
    sel_begin(v, 0);
    search_show_match(t, 14, 3, 1);
    EXPECT_EQ(v->selmode ? sel_start(v) : -1, 14);
    EXPECT_EQ(text_getcur(t), 14);
    // Out of range: clipped, never past the text.
    search_mark_match(v, 100, 5, 4);
    EXPECT_LE(sel_end(v), text_len(t));
    search_show_match(nullptr, 0, 1, 0);
    search_mark_match(nullptr, 0, 1, 0);
    EXPECT_EQ(search_find(nullptr, 0, 0), 0);
}

TEST_F(FindTest, TheFoundLineStandsAtItsRow) {
    std::string doc;
    for (int i = 0; i < 400; i++) doc += "line " + std::to_string(i) + (i == 300 ? " here" : "") + "\r\n";
    HWND w = open(file("rows.txt", doc));
    SetWindowPos(w, nullptr, 0, 0, 600, 500, SWP_NOZORDER);
    mac_drain_queue();
    HVIEW v = view(w);
    HTEXT t = v->text;
    cond("here");
    const int64_t rows = view_page_lines(v);
    ASSERT_GT(rows, 8);
    for (uint32_t n : {1u, 2u, 4u}) {
        SCOPED_TRACE(n);
        cfg_prefs.scrjmp = n;
        text_setcur(t, 0);
        caret_sync(v);
        caret_set_top(v, 1);
        ASSERT_EQ(search_find(v, 0, FINDOPT_ATCUR), 1);
        EXPECT_EQ(caret_row(v), int32_t(rows / (n == 1 ? 2 : n)));
    }
}

TEST_F(FindTest, NothingFoundInAPartiallyLoadedFileAsksToMoveOn) {
    HWND w = open(file("part.txt", "abc\r\n"));
    HVIEW v = view(w);
    HTEXT t = v->text;
    cond("zz");
    PARTWIN part{};
    part.filesize = 10000;
    part.offset = 0;
    part.len = 5;
    t->partwin = &part;
    std::string asked;
    filetest::note_message(&asked);
    filetest::answer_no();
    text_setcur(t, 0);
    EXPECT_EQ(search_find(v, 0, FINDOPT_ATCUR), 0);
    t->partwin = nullptr;
    EXPECT_NE(to_utf8(asked).find("部分読み込みの前後へ移動しますか"), std::string::npos) << to_utf8(asked);
    EXPECT_EQ(status(), "見つかりません: zz");
}

// ---- All tabs ----

class AllTabs : public FindTest {
protected:
    HWND frame = nullptr;
    std::vector<HWND> tabs;

    void open_tabs(const std::vector<std::string>& docs) {
        for (size_t i = 0; i < docs.size(); i++) {
            const std::string p = file("tab" + std::to_string(i) + ".txt", docs[i]);
            HWND w = open(p, frame);
            if (!frame) frame = w;
            tabs.push_back(active_tab(frame));
        }
        ASSERT_EQ(int(tabs.size()), frame_search_tabs(editframe_of(frame), nullptr, 0));
    }
    void activate(size_t i) {
        HWND tb = GetParent(tabs[i]);
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, uint32_t(GetWindowLong(tabs[i], GWL_ID)));
        ASSERT_EQ(active_tab(frame), tabs[i]);
    }
    int index_of_active() {
        HWND a = active_tab(frame);
        for (size_t i = 0; i < tabs.size(); i++)
            if (tabs[i] == a) return int(i);
        return -1;
    }
    // The find command in the active tab, then whatever the frame does with its notices.
    int find(uint32_t flags, uint32_t options) {
        HVIEW v = tab_view(active_tab(frame));
        const int r = search_find(v, flags, options);
        // A tab without a match posts the notice for the next one.
        for (size_t i = 0; i <= tabs.size(); i++) mac_drain_queue();
        return r;
    }
};

TEST_F(AllTabs, AForwardFindGoesRoundTheTabsOnce) {
    open_tabs({"a x\r\n", "b\r\n", "c x\r\n"});
    cond("x", kEscapes | SRCH_ALLTABS);
    activate(1);
    HVIEW v1 = tab_view(tabs[1]);
    text_setcur(v1->text, 0);
    // Started in the second tab: nothing there, so the third, then the first, then the end.
    find(0, 9);
    EXPECT_EQ(index_of_active(), 2);
    EXPECT_EQ(shown(tab_view(tabs[2])), (Shown{2, 2, 1}));
    EXPECT_EQ(tab_view(tabs[2])->cb.lastcmd, 1154288468) << "recorded as find next";
    find(0, 13);
    EXPECT_EQ(index_of_active(), 0);
    EXPECT_EQ(shown(tab_view(tabs[0])), (Shown{2, 2, 1}));
    find(0, 13);
    EXPECT_EQ(index_of_active(), 0) << "no tab left";
    EXPECT_EQ(status(), "見つかりません");
    for (HWND tab : tabs) EXPECT_FALSE(frame_tab_text(tab)->b32 & TEXT_TAB_MARK);
}

TEST_F(AllTabs, ABackwardFindFromTheFirstVisitsTheLastFirst) {
    open_tabs({"a\r\n", "b x\r\n", "c x\r\n"});
    cond("x", kEscapes | SRCH_ALLTABS);
    activate(0);
    text_setcur(tab_view(tabs[0])->text, 0);
    find(SRCH_BACKWARD, 9);
    EXPECT_EQ(index_of_active(), 2);
    EXPECT_EQ(text_getcur(tab_view(tabs[2])->text), 2) << "searched back from the end";
    EXPECT_EQ(tab_view(tabs[2])->cb.lastcmd, 1154290829) << "recorded as find previous";
    find(SRCH_BACKWARD, 13);
    EXPECT_EQ(index_of_active(), 1);
    find(SRCH_BACKWARD, 13);
    EXPECT_EQ(status(), "見つかりません");
}

TEST_F(AllTabs, ATabOpenedLaterIsNotVisited) {
    open_tabs({"a x\r\n", "b\r\n"});
    cond("x", kEscapes | SRCH_ALLTABS);
    activate(1);
    text_setcur(tab_view(tabs[1])->text, 0);
    find(0, 9);
    EXPECT_EQ(index_of_active(), 0);
    // A third tab with a match comes after the search started.
    open_tabs({"late x\r\n"});
    HTEXT late = tab_view(tabs[2])->text;
    text_setcur(late, 0);
    activate(0);
    find(0, 13);
    EXPECT_EQ(index_of_active(), 0);
    EXPECT_EQ(text_getcur(late), 0);
    EXPECT_EQ(status(), "見つかりません");
}

TEST_F(AllTabs, AReplaceAllEndsWithTheSumInOneBox) {
    open_tabs({"a x x\r\n", "b\r\n", "c x x x\r\n"});
    cond("x", kEscapes | SRCH_ALLTABS);
    HTEXT c = search_get_cond();
    rec_setraw(c, SCF_REPLACE, "y");
    rec_setint(c, SCF_FTO, int32_t(REPL_FROMSTART));
    activate(0);
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    EXPECT_EQ(search_replace_cmd(tab_view(tabs[0]), 0), 2);
    // Each tab posts the notice for the next one.
    for (int i = 0; i < 5; i++) mac_drain_queue();
    msgbox_capture(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(to_utf8(boxes[0]), "5個置換しました");
    const char* want[] = {"a y y\r\n", "b\r\n", "c y y y\r\n"};
    for (size_t i = 0; i < tabs.size(); i++) EXPECT_EQ(bytes(tab_view(tabs[i])->text), want[i]) << i;
    EXPECT_EQ(index_of_active(), 2);
}

TEST_F(AllTabs, MarkingLeavesTheActiveTabAlone) {
    open_tabs({"a\r\n", "b\r\n", "c\r\n"});
    EDITFRAME* f = editframe_of(frame);
    activate(1);
    frame_mark_other_tabs(f);
    std::vector<bool> marks;
    for (HWND tab : tabs) marks.push_back((frame_tab_text(tab)->b32 & TEXT_TAB_MARK) != 0);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
    // The notice from a view reaches the frame the same way.
    for (HWND tab : tabs) frame_tab_text(tab)->b32 &= ~TEXT_TAB_MARK;
    SendMessage(frame, WM_CHILDCMD, FRAMECMD_ALLTABS_START, int64_t(intptr_t(tab_view(tabs[1])->hwnd)));
    EXPECT_TRUE(frame_tab_text(tabs[0])->b32 & TEXT_TAB_MARK);
    EXPECT_FALSE(frame_tab_text(tabs[1])->b32 & TEXT_TAB_MARK);
    EXPECT_EQ(frame_search_next_tab(nullptr, FRAMECMD_NEXT_TAB), 0);
    frame_mark_other_tabs(nullptr);
}

}  // namespace
