// The application's windows: finding a window by kind, path and content through the queries that
// frame windows answer, string commands in pieces, windows made by kind and their start-up commands.
#include "frame/app.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "mail/filer.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/load.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/uifixture.h"
#include "tests/openlog.h"

namespace {

using namespace uitest;

// What a test frame answers to the queries, and what string commands reached it.
struct Answers {
    std::set<uint32_t> kinds;
    std::set<std::string> paths;    // shown here: 2
    std::map<std::string, int64_t> elsewhere;  // shown by another window: that answer
    std::string content;            // the text shown, for the content query
    std::vector<std::pair<uint32_t, std::string>> strcmds;
    std::vector<uint32_t> asked;    // path query identifiers, in order
};

int64_t answer_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    auto* a = static_cast<Answers*>(data);
    if (msg == WM_STRCMD) {
        a->strcmds.emplace_back(uint32_t(wp), reinterpret_cast<const char*>(lp));
        return 1;
    }
    if (msg != WM_GETVAL) return 0;
    switch (uint32_t(wp)) {
    case APPQ_ISKIND: return a->kinds.count(uint32_t(lp)) ? 2 : 0;
    case APPQ_SHOWS:
    case APPQ_SHOWS_SELECT:
    case APPQ_SESSION: {
        a->asked.push_back(uint32_t(wp));
        const std::string p = reinterpret_cast<const char*>(lp);
        if (a->paths.count(p)) return 2;
        auto e = a->elsewhere.find(p);
        return e == a->elsewhere.end() ? 0 : e->second;
    }
    case APPQ_CONTENT: {
        HTEXT t = reinterpret_cast<HTEXT>(lp);
        return std::string(text_cstr(t), size_t(text_len(t))) == a->content ? 2 : 1;
    }
    default: return 0;
    }
}

std::string native(const char* p) {
    char* n = text_nativepath(p);
    std::string s = n ? n : "";
    mem_free(n);
    return s;
}

class AppWindows : public UiTest {
protected:
    std::vector<std::unique_ptr<Answers>> answers;

    void SetUp() override {
        UiTest::SetUp();
        open_calls_clear();
        open_answer(nullptr);
    }
    void TearDown() override {
        open_answer(nullptr);
        open_calls_clear();
        UiTest::TearDown();
    }
    HWND answering(std::set<uint32_t> kinds, Answers** out = nullptr) {
        HWND f = frame();
        answers.push_back(std::make_unique<Answers>());
        answers.back()->kinds = std::move(kinds);
        win_hook_add(f, answer_hook, answers.back().get());
        if (out) *out = answers.back().get();
        return f;
    }
    static std::vector<MSGNODE> queue(HWND w) {
        std::vector<MSGNODE> out;
        for (const MSGNODE* n = mac_msg_queue; n; n = n->next)
            if (n->window == w) out.push_back(*n);
        return out;
    }
};

TEST_F(AppWindows, FindingByKindPathAndContent) {
    Answers *help = nullptr, *text = nullptr, *other = nullptr;
    HWND h = answering({380176}, &help);
    HWND t = answering({APPK_TEXT_ANY, 380176}, &text);
    HWND o = answering({APPK_TEXT_ALSO}, &other);
    mac_msg_reset();
    ASSERT_EQ(app_first_window(), h);
    const std::string path = native("/tmp/vv-app/a.txt");
    text->paths.insert(path);
    other->paths.insert(native("/tmp/vv-app/b.txt"));
    text->elsewhere[native("/tmp/vv-app/c.txt")] = reinterpret_cast<int64_t>(h);
    text->elsewhere[native("/tmp/vv-app/d.txt")] = 12345;  // no window
    text->content = "本文";

    struct Case {
        const char* name;
        uint32_t kind;
        const char* what;
        int flags;
        HWND want;
    };
    const Case cases[] = {
        {"kind 0 is the first window", 0, nullptr, 0, h},
        {"a help frame answers only its kind", 380176, nullptr, 0, h},
        {"text kinds are asked as one", 8601705, nullptr, 0, t},
        {"the window of its own kind too", APPK_TEXT_OWN, nullptr, 0, t},
        {"no window of the kind", 10513350, nullptr, 0, nullptr},
        {"the frame that shows the path", 8601705, "/tmp/vv-app/a.txt", 0, t},
        {"a frame of the second kind asked with a path", 309495726, "/tmp/vv-app/b.txt", 0, o},
        {"a path nobody shows", 309495726, "/tmp/vv-app/z.txt", 0, nullptr},
        {"another window shows it", 309495726, "/tmp/vv-app/c.txt", 0, h},
        {"an answer that is no window", 309495726, "/tmp/vv-app/d.txt", 0, nullptr},
        {"the content", 309495726, "本文", AFW_CONTENT, t},
        {"other content", 309495726, "別文", AFW_CONTENT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app_find_window(c.kind, c.what, c.flags), c.want);
    }
    // The flags choose the path question; 1 also brings the result to the front.
    text->asked.clear();
    EXPECT_EQ(app_find_window(8601705, "/tmp/vv-app/a.txt", AFW_SESSION), t);
    EXPECT_EQ(app_find_window(8601705, "/tmp/vv-app/a.txt", AFW_FRONT), t);
    EXPECT_EQ(app_find_window(8601705, "/tmp/vv-app/a.txt", 0), t);
    EXPECT_EQ(text->asked, (std::vector<uint32_t>{APPQ_SESSION, APPQ_SHOWS_SELECT, APPQ_SHOWS}));
    (void)o;
}

TEST_F(AppWindows, StringCommandsTravelInPieces) {
    HWND f = answering({});
    mac_msg_reset();
    struct Case {
        std::string s;
        std::vector<std::tuple<uint32_t, uint64_t, int64_t>> msgs;
    };
    const uint32_t cmd = 4711;
    const Case cases[] = {
        {"ABCDE", {{WM_STRCHUNK, cmd, 0x41424344}, {WM_STRCHUNK2, 0x45, 0}, {WM_STRCHUNK, 0, 0}}},
        {"", {{WM_STRCHUNK, cmd, 0}, {WM_STRCHUNK, 0, 0}}},
        {"AB", {{WM_STRCHUNK, cmd, 0x4142}, {WM_STRCHUNK, 0, 0}}},
        {"ABCDEFGHIJK", {{WM_STRCHUNK, cmd, 0x41424344}, {WM_STRCHUNK2, 0x45464748, 0x494A4B}, {WM_STRCHUNK, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        mac_msg_reset();
        EXPECT_EQ(app_send_strcmd(f, cmd, c.s.c_str()), 1);
        std::vector<std::tuple<uint32_t, uint64_t, int64_t>> got;
        for (const MSGNODE& n : queue(f)) got.emplace_back(n.message, n.wParam, n.lParam);
        EXPECT_EQ(got, c.msgs);
    }
    mac_msg_reset();
    EXPECT_EQ(app_pack4("\xFF\x01\x02", 3), 0xFF0102u);
    EXPECT_EQ(app_post_strcmd(nullptr, cmd, "x", nullptr, 0), 0);
    EXPECT_EQ(app_post_strcmd(f, 0, "x", nullptr, 0), 0);
}

TEST_F(AppWindows, RandomStringsComeBackWhole) {
    Answers* a = nullptr;
    HWND f = answering({}, &a);
    mac_drain_queue();
    std::mt19937 rng(28);
    std::vector<std::pair<uint32_t, std::string>> sent;
    for (int i = 0; i < 60; i++) {
        std::string s(rng() % 23, '\0');
        for (char& ch : s) ch = char(1 + rng() % 255);
        const uint32_t cmd = 1 + rng() % 100000;
        sent.emplace_back(cmd, s);
        // Every third goes whole, cut short of its NUL.
        if (i % 3 == 2) {
            std::string longer = s + "tail";
            app_post_strcmd(f, cmd, longer.c_str(), longer.c_str() + s.size(), 1);
        } else {
            app_post_strcmd(f, cmd, s.c_str(), nullptr, 0);
            mac_drain_queue();
        }
    }
    EXPECT_EQ(a->strcmds, sent);
}

TEST_F(AppWindows, WindowsByKindAndTheirStartUp) {
    struct Case {
        uint32_t kind;
        const char* seam;  // the call recorded, "" for none
    };
    const Case cases[] = {
        {8601705, "frame_open_kind:p,0\n"},    {309661408, "frame_open_kind:p,4\n"},
        {309661386, "frame_open_kind:p,2\n"},  {8601630, "frame_open_kind:p,256\n"},
        {309658708, "frame_open_kind:p,260\n"}, {854, "frame_open_kind:p,512\n"},
        {8609481, "frame_open_single:p,0\n"},  {309495726, "frame_open_single:p,0\n"},
        {8586592, "frame_open_single:p,262348576\n"}, {4061020, "frame_open_kind:p,12\n"},
        {380176, "frame_open_single:p,1038299\n"}, {504664563, "frame_open_single:p,1038299\n"},
        // A filer window (below the table).
        {10513350, "filer_new_tool:p,10513350\n"},
        // No registered program of the kind: a filer window of it.
        {788175559, "filer_new_tool:p,788175558\n"},
        {1234567, ""},
        // No session to restore: a text frame.
        {998165072, "frame_open_kind:p,0\n"},
        {1097703401, "frame_open_kind:p,0\n"},
    };
    // Frame openers answer a window of the test's instead of opening a real frame.
    HWND opened = frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        open_calls_clear();
        open_answer(opened);
        const bool frame_opener = std::string(c.seam).find("frame_open_") != std::string::npos;
        HWND got = app_new_window(c.kind, "p");
        if (c.kind == 10513350 || c.kind == 788175559) {
            FILERWND* fw = filer_of(got);
            ASSERT_NE(fw, nullptr);
            EXPECT_EQ(uint32_t(fw->kind), c.kind == 10513350 ? 10513350u : 788175558u);
            DestroyWindow(got);
        } else {
            EXPECT_EQ(got, frame_opener ? opened : nullptr);
        }
        EXPECT_EQ(std::string(open_calls()), c.seam);
    }
    open_answer(nullptr);

    // A text frame exists: the session kind brings it forward and makes nothing.
    HWND t = answering({APPK_TEXT_ANY});
    open_calls_clear();
    EXPECT_EQ(app_new_window(998165072, nullptr), t);
    EXPECT_EQ(std::string(open_calls()), "");

    // Start-up commands of a new window: working 1, then the show value unless it is kept.
    HWND n = frame();
    open_answer(n);
    struct Start {
        uint32_t show;
        bool early;
        std::vector<std::pair<uint64_t, int64_t>> cmds;
    };
    const Start starts[] = {
        {1, false, {{APPC_WORKING, 1}, {APPC_SHOW, 1}}},
        {5, false, {{APPC_WORKING, 1}, {APPC_SHOW, 5}}},
        {APP_SHOW_KEEP, false, {{APPC_WORKING, 1}}},
        {1, true, {}},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.show);
        mac_msg_reset();
        FRAMEINFO* r = win_get_framerec(n);
        ASSERT_NE(r, nullptr);
        if (s.early) r->flags3 |= FI3_OPENED_EARLY;
        EXPECT_EQ(app_window_of_kind(8601705, "p", s.show), n);
        EXPECT_FALSE(r->flags3 & FI3_OPENED_EARLY);
        std::vector<std::pair<uint64_t, int64_t>> got;
        for (const MSGNODE& m : queue(n))
            if (m.message == WM_DOCOMMAND) got.emplace_back(m.wParam, m.lParam);
        EXPECT_EQ(got, s.cmds);
    }
    open_answer(nullptr);
    mac_msg_reset();
    // Without an answer a real text frame opens.
    HWND real = app_window_of_kind(8601705, "p", 1);
    EXPECT_NE(real, nullptr);
    if (real) DestroyWindow(real);
}

TEST_F(AppWindows, TheOptionalWindowFollowsItsSetting) {
    cfg_program_flags &= ~CFG_PF_CACHEOFF;
    cfg_sys_reset();
    HTEXT rec = cfg_sys_record();
    ASSERT_TRUE(rec);
    rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
    HWND o = answering({SETUP_OPTWINDOW});
    mac_msg_reset();
    // Turned off: the window that exists is closed.
    rec_setint(rec, SETUP_OPTWINDOW, 0);
    EXPECT_EQ(app_setup(SETUP_CHANGED), 0);
    EXPECT_EQ(queue(o).size(), 1u);
    EXPECT_EQ(queue(o).front().message, uint32_t(WM_CLOSE));
    // Turned on with none open: one is asked for.
    DestroyWindow(o);
    mac_msg_reset();
    open_calls_clear();
    rec_setint(rec, SETUP_OPTWINDOW, 1);
    app_setup(SETUP_CHANGED);
    // The request goes to the application registry, which holds no program of the kind.
    EXPECT_EQ(std::string(open_calls()), "");
    text_free(rec);
    cfg_cleanup();
}

}  // namespace

// ---- Typed letters committed again ----
#include "frame/keytyped.h"
#include "host/ime.h"
#include "host/key.h"
#include "tests/edit/editfixture.h"

namespace {

class TypedCommit : public edittest::EditTest {
protected:
    HVIEW typing(const std::string& text, const char* keys) {
        HVIEW v = edit_view(text);
        text_setcur(v->text, text_len(v->text));
        caret_sync(v);
        h().activate(*frame->nswindow);
        SetFocus(v->hwnd);
        h().pump();
        for (const char* k = keys; *k; k++) {
            EXPECT_TRUE(h().key(std::string(1, *k)));
            h().pump();
        }
        events.clear();
        return v;
    }
    void TearDown() override {
        mac_key_reset();
        key_commit_off = 0;
        EditTest::TearDown();
    }
};

TEST_F(TypedCommit, LettersBeforeTheCaretAreInsertedAgain) {
    HVIEW v = typing("x ", "abc");
    ASSERT_STREQ(mac_typed_letters(), "abc");
    ASSERT_EQ(text_of(v->text), "x abc");
    EXPECT_EQ(key_commit_typed(v), 1);
    EXPECT_STREQ(mac_typed_letters(), "");
    // The built-in input method composes them: a is \x82\xA0, b and c wait for their vowels.
    EXPECT_EQ(text_of(v->text), "x \x82\xA0" "bc");
    EXPECT_EQ(caret_offset(v), 6);
    EXPECT_EQ(v->imestate, 1u);
    EXPECT_FALSE(events.empty());  // the letters went through typed input again
    // Nothing left to commit.
    events.clear();
    EXPECT_EQ(key_commit_typed(v), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(TypedCommit, AfterACaretMoveNothingIsInserted) {
    struct Case {
        const char* name;
        int64_t caret;
    };
    const Case cases[] = {{"caret at the start", 0}, {"caret inside the letters", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = typing("x ", "abc");
        text_setcur(v->text, c.caret);
        caret_sync(v);
        events.clear();
        EXPECT_EQ(key_commit_typed(v), 1);
        EXPECT_STREQ(mac_typed_letters(), "");
        EXPECT_EQ(text_of(v->text), "x abc");
        EXPECT_EQ(caret_offset(v), c.caret);
        EXPECT_TRUE(events.empty());
    }
    // Switched off: the letters are only forgotten.
    HVIEW v = typing("", "ab");
    key_commit_off = 1;
    EXPECT_EQ(key_commit_typed(v), 0);
    EXPECT_STREQ(mac_typed_letters(), "");
}

TEST_F(TypedCommit, ShiftReturnCommitsOnlyWithTheReconversionOption) {
    uint32_t saved = mac_ime_options;
    for (uint32_t opt : {0u, uint32_t(IMEOPT_RECONVERT)}) {
        SCOPED_TRACE(opt);
        mac_ime_options = opt;
        HVIEW v = typing("x ", "abc");
        h().key("shift+Return");
        h().pump();
        EXPECT_STREQ(mac_typed_letters(), "");
        EXPECT_EQ(text_of(v->text), opt ? "x \x82\xA0" "bc" : "x abc");  // composed again
        EXPECT_EQ(!events.empty(), opt != 0);  // only with the option are the letters typed again
    }
    mac_ime_options = saved;
}

}  // namespace
