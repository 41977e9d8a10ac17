// The launch command language: words, the instruction text the parser writes for the edge
// cases of the language, and the executor on frame-class windows whose hooks answer the
// window queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/path.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "host/winmsg.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/textpane.h"
#include "ui/uifixture.h"
#include "tests/openlog.h"

namespace {

namespace fs = std::filesystem;
using namespace uitest;

std::string take(HTEXT t) {
    if (!t) return "<null>";
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// What a frame window's hook answers and what it was told.
struct Answers {
    uint32_t kind = APPK_TEXT_ANY;  // answers 2 to the kind query for this kind only
    std::string shows;              // the path it shows
    std::vector<std::pair<uint64_t, int64_t>> commands;  // WM_DOCOMMAND (id, value) in order
    std::vector<std::pair<uint64_t, std::string>> strings;  // WM_STRCMD (id, string)
};

int64_t answer_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    auto* a = static_cast<Answers*>(data);
    if (msg == WM_GETVAL && wp == APPQ_ISKIND) return uint64_t(lp) == a->kind ? 2 : 1;
    if (msg == WM_COPYDATA) {
        auto* cd = reinterpret_cast<const COPYDATA*>(lp);
        if (cd && (cd->id == APPQ_SHOWS || cd->id == APPQ_SHOWS_SELECT))
            return static_cast<const char*>(cd->data) == a->shows ? 2 : 1;
        return 0;
    }
    if (msg == WM_DOCOMMAND) {
        a->commands.push_back({wp, lp});
        return 1;
    }
    if (msg == WM_STRCMD) {
        a->strings.push_back({wp, reinterpret_cast<const char*>(lp)});
        return 1;
    }
    return 0;
}

class AppCmdTest : public UiTest {
protected:
    fs::path root;
    std::vector<Answers*> answers;

    void SetUp() override {
        UiTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-appcmd-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        for (const char* name : {"a.txt", "b.txt", "b c.txt"}) std::ofstream(root / name) << "x";
        fs::create_directory(root / "d");
        open_calls_clear();
        open_answer(nullptr);
        open_refuse(1);  // the requests are what is looked at: no real frame opens
        app_plugins_off = 0;
    }
    void TearDown() override {
        open_refuse(0);
        open_answer(nullptr);
        UiTest::TearDown();
        for (Answers* a : answers) delete a;
        fs::remove_all(root);
    }
    std::string at(const char* name) { return (root / name).string(); }
    std::string parse(const std::string& cmd, int show, int flags) {
        return take(app_cmd_parse(cmd.c_str(), show, flags));
    }
    // A frame-class window whose hook answers the queries.
    HWND answering(Answers*& a, uint32_t kind = APPK_TEXT_ANY, const std::string& shows = "") {
        a = new Answers{kind, shows, {}, {}};
        answers.push_back(a);
        HWND f = frame();
        win_hook_add(f, answer_hook, a);
        mac_drain_queue();
        a->commands.clear();
        return f;
    }
    int run(const std::string& cmd, int flags = 0) {
        std::u16string w = wide(cmd);
        int r = app_run_process_cmdline(reinterpret_cast<const uint16_t*>(w.c_str()), 1, flags);
        mac_drain_queue();
        return r;
    }
};

TEST_F(AppCmdTest, WordsOfALaunchCommand) {
    const char* line = "  a\tb \"c d\" -x(\"e f\") -y.es(\"g h\") -z(\"i j\"k /w(1) \"open";
    const std::vector<std::string> expected = {"a\tb", "\"c d\"", "-x(\"e f\")", "-y.es(\"g h\")", "-z(\"i",
                                               "j\"k", "/w(1)", "open"};
    std::vector<std::string> words;
    int64_t n = 0;
    for (const char* p = line; const char* w = app_cmd_tokenize(p, &n);) {
        words.emplace_back(w, size_t(n));
        p = w + n;
    }
    EXPECT_EQ(words, expected);
    EXPECT_EQ(app_cmd_tokenize(" \t\r\n", &n), nullptr);
    EXPECT_EQ(app_cmd_tokenize(nullptr, &n), nullptr);
}

TEST_F(AppCmdTest, InstructionTexts) {
    const std::string a = at("a.txt"), b = at("b.txt"), bc = at("b c.txt"), d = at("d");
    const std::string text = "app\tedmdi\r\nshow\t1\r\n";
    struct Case {
        const char* name;
        std::string cmd;
        int show, flags;
        uint32_t scrjmp, resume;
        std::string expected;
    };
    const Case cases[] = {
        {"jump, a file, then show 3", "\"/j25\" " + a + " -show(3)", 1, 1, 2, 0,
         "app\tedmdi\r\nshow\t3\r\nfile\t" + a + "\r\nsw\tjmpara\t25\r\nsw\tscrjmp\r\n"},
        {"no scroll setting: no scroll line", "\"/j25\" " + a, 1, 0, 0, 0,
         text + "file\t" + a + "\r\nsw\tjmpara\t25\r\n"},
        {"a jump before two files follows both", "\"/j7\" a b", 1, 0, 0, 0,
         text + "file\ta\r\nsw\tjmpara\t7\r\nfile\tb\r\nsw\tjmpara\t7\r\n"},
        {"a jump after the last file does nothing", "a \"/j7\"", 1, 0, 0, 0, text + "file\ta\r\n"},
        {"an unquoted jump is a file word", "/j7", 1, 0, 0, 0, text + "file\t/j7\r\n"},
        {"show 3 before a kind changes the default group", "-show(3) @filer x", 1, 0, 0, 0,
         "app\tedmdi\r\nshow\t3\r\napp\tfiler\r\nshow\t1\r\nfile\tx\r\n"},
        {"show 3 after a kind changes its group", "@filer -show(3)", 5, 0, 0, 0, "app\tfiler\r\nshow\t3\r\n"},
        {"noshow", "@filer -noshow x", 1, 0, 0, 0, "app\tfiler\r\nshow\t872618099\r\nfile\tx\r\n"},
        {"numbers, names, nothing", "-n(42) -m(abc) -k -", 1, 0, 0, 0,
         text + "sw\tn\t42\r\nsw\tm\t" + std::to_string(id_pack("abc")) + "\r\nsw\tk\t0\r\n"},
        {"a quoted argument holds a blank", "-find(\"a b\")", 1, 0, 0, 0, text + "swstr\tfind\ta b\r\n"},
        {"escaped", "-find.ES(\"\\41 b\\4\") x", 1, 0, 0, 0, text + "swstr\tfind\tA b\\4\r\nfile\tx\r\n"},
        {"an escaped line break stays in its line", "-find.es(\"a\\0Dfile\\09y\")", 1, 0, 0, 0,
         text + "swstr\tfind\ta file\ty\r\n"},
        {"a quoted blank", "\"b c.txt\" \"\"", 1, 0, 0, 0, text + "file\tb c.txt\r\nfile\t\r\n"},
        {"quoted switch and kind words need a letter", "\"-1\" \"@2\" \"-q\"", 1, 0, 0, 0,
         text + "file\t-1\r\nfile\t@2\r\nsw\tq\t0\r\n"},
        {"an absolute path split at its blank is re-joined", bc + " -x(1)", 1, 0, 0, 0,
         text + "file\t" + bc + "\r\nsw\tx\t1\r\n"},
        {"the whole stretch or nothing", bc + " a.txt", 1, 0, 0, 0,
         text + "file\t" + at("b") + "\r\nfile\tc.txt\r\nfile\ta.txt\r\n"},
        {"a quoted absolute path is never joined", "\"" + at("b") + "\" c.txt", 1, 0, 0, 0,
         text + "file\t" + at("b") + "\r\nfile\tc.txt\r\n"},
        {"a folder is a file word", d, 1, 0, 0, 0, text + "file\t" + d + "\r\n"},
        {"kind 27 opens no group", "@0 a", 1, 0, 0, 0, "file\ta\r\n"},
        {"the program's path is skipped", "/usr/bin/vv a", 1, 2, 0, 0, text + "file\ta\r\n"},
        {"flag 4: a frame of its own", "a", 1, 4, 0, 0, "app\tedmdi1\r\nshow\t1\r\nfile\ta\r\n"},
        {"empty, no restore", "", 1, 1, 0, 0, text},
        {"empty, restore", "", 1, 1, 0, 1, "app\tresume\r\nshow\t1\r\n"},
        {"empty without flag 1", "", 1, 0, 0, 1, ""},
        {"a bare editor kind is the start-up group", "a @editor", 5, 1, 0, 1, "app\tresume\r\nshow\t5\r\n"},
        {"not last", "@editor a", 1, 1, 0, 1, "app\teditor\r\nshow\t1\r\nfile\ta\r\n"},
        {"restore needs the default kind", "", 1, 5, 0, 1, "app\tedmdi1\r\nshow\t1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg_prefs.scrjmp = c.scrjmp;
        cfg_prefs.resume = c.resume;
        EXPECT_EQ(parse(c.cmd, c.show, c.flags), c.expected) << c.cmd;
    }
    EXPECT_EQ(app_plugins_off, 1);
    // Restoring stays off while a text frame is open and while bit 1 of 24777 is set.
    cfg_prefs.resume = 1;
    cfg_prefs.opennewwindow2 = 1;
    EXPECT_EQ(parse("", 1, 1), text);
    cfg_prefs.opennewwindow2 = 0;
    Answers* ans;
    answering(ans);
    EXPECT_EQ(parse("", 1, 1), text);
}

TEST_F(AppCmdTest, TheShownFileActivatesItsWindowTheOtherOpensANewOne) {
    Answers* ans;
    HWND f = answering(ans, APPK_TEXT_ANY, at("a.txt"));
    EXPECT_EQ(run("\"" + at("a.txt") + "\" \"" + at("b.txt") + "\""), 0);  // the new frame fails
    const std::vector<std::pair<uint64_t, int64_t>> bracket = {{APPC_WORKING, 1}, {APPC_WORKING, 0}};
    EXPECT_EQ(ans->commands, bracket);
    EXPECT_EQ(std::string(open_calls()), "frame_open_kind:" + at("b.txt") + ",0\n");

    // Only the shown file: its window is the group's and the run succeeds.
    ans->commands.clear();
    open_calls_clear();
    EXPECT_EQ(run(at("a.txt")), 1);
    EXPECT_EQ(ans->commands, bracket);
    EXPECT_STREQ(open_calls(), "");
    (void)f;
}

TEST_F(AppCmdTest, GroupsByKind) {
    struct Case {
        const char* name;
        std::string cmd;
        int result;
        std::string calls;
    };
    const std::string d = at("d");
    const Case cases[] = {
        {"a folder given to a text kind opens a filer", d, 0, "filer_new_tool:" + d + ",10513350\n"},
        {"a folder given to another kind opens that kind", "@help " + d, 0, "frame_open_single:" + d + ",1038299\n"},
        {"an unknown kind without a registered program opens nothing", "@zz9 x", 0, ""},
        {"a group without files makes its window", "@board", 0, "frame_open_kind:qkcfg://qkmemo.mem,12\n"},
        {"an empty path asks no window", "\"\"", 0, "frame_open_kind:,0\n"},
        {"a failed group does not stop the next", "@zz9 x @editor " + at("a.txt"), 0,
         "frame_open_kind:" + at("a.txt") + ",0\n"},
        {"a switch makes the window first", "-x(1)", 0, "frame_open_kind:,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_calls_clear();
        EXPECT_EQ(run(c.cmd), c.result);
        EXPECT_EQ(std::string(open_calls()), c.calls);
    }
    // A line that is no "app" line runs nothing.
    HTEXT t = app_cmd_parse("a", 1, 0);
    text_linedown(t);
    EXPECT_EQ(app_cmd_run(t, 0), nullptr);
    text_free(t);
    EXPECT_EQ(app_cmd_run(nullptr, 0), nullptr);
}

TEST_F(AppCmdTest, SwitchesAndStringsReachTheNewWindowInOrder) {
    Answers* ans;
    HWND f = answering(ans, 4711);  // answers no kind query
    open_answer(f);
    EXPECT_EQ(run("-x(5) -find(\"a b\") -find(\"\") -z"), 1);
    const std::vector<std::pair<uint64_t, int64_t>> commands = {
        {APPC_WORKING, 1}, {APPC_SHOW, 1}, {id_pack("x"), 5}, {id_pack("z"), 0}, {APPC_WORKING, 0}};
    EXPECT_EQ(ans->commands, commands);
    const std::vector<std::pair<uint64_t, std::string>> strings = {{id_pack("find"), "a b"}, {id_pack("find"), ""}};
    EXPECT_EQ(ans->strings, strings);
}

TEST_F(AppCmdTest, AReusedWindowIsToldItsFilesByStringCommand) {
    Answers* ans;
    HWND f = answering(ans, APPK_ICON);
    const std::string a = at("a.txt");
    EXPECT_EQ(run("@icon " + a + " -x(2)"), 1);
    const std::vector<std::pair<uint64_t, int64_t>> commands = {
        {APPC_WORKING, 1}, {id_pack("x"), 2}, {APPC_WORKING, 0}};
    EXPECT_EQ(ans->commands, commands);
    const std::vector<std::pair<uint64_t, std::string>> strings = {{APPCMD_OPENFILE, a}};
    EXPECT_EQ(ans->strings, strings);
    EXPECT_STREQ(open_calls(), "");
    (void)f;
}

TEST_F(AppCmdTest, TheStoredStartLineStandsForTheProcessCommandLine) {
    const std::string stored = "@qk " + at("a.txt");
    snprintf(cfg_prefs.qkname, sizeof cfg_prefs.qkname, "%s", stored.c_str());
    EXPECT_EQ(run(at("b.txt")), 0);
    // The stored line's kind has no registered program: nothing opens, and not b.txt either.
    EXPECT_EQ(std::string(open_calls()), "");
    // A line built inside the application is run as it is.
    open_calls_clear();
    EXPECT_EQ(app_run_file_cmdline(at("b.txt").c_str(), "-x(1)"), 1);
    mac_drain_queue();
    EXPECT_EQ(std::string(open_calls()), "frame_open_kind:" + at("b.txt") + ",0\n");
    // Without "@qk " the stored line is not used.
    open_calls_clear();
    snprintf(cfg_prefs.qkname, sizeof cfg_prefs.qkname, "%s", "@qkx a");
    run(at("b.txt"));
    EXPECT_EQ(std::string(open_calls()), "frame_open_kind:" + at("b.txt") + ",0\n");
    EXPECT_EQ(app_run_cmdline(nullptr), 0);
}

}  // namespace
