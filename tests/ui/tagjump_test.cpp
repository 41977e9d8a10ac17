// Tag jumps: lines parsed against a folder of files into jump records and option strings, the
// jump from a text's cursor through the opening of a file, the PDF and search-result steps,
// and the caret jump with its way back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/edit/editfixture.h"
#include "text/format.h"
#include "text/textline.h"
#include "ui/hooks.h"
#include "ui/tagjump.h"
#include "tests/openlog.h"

namespace {

namespace fs = std::filesystem;
using namespace edittest;

int64_t record_docommand(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    if (msg == WM_DOCOMMAND) static_cast<std::vector<Event>*>(data)->push_back({uint32_t(wp), lp});
    return 0;
}

std::string str(HTEXT t) {
    std::string s = t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>";
    text_free(t);
    return s;
}
std::string field(HTEXT rec, uint32_t id) {
    char* p = rec_getdup(rec, id);
    std::string s = p ? p : "<none>";
    free(p);
    return s;
}
// The launch switches a window opened for a file was sent.
std::vector<Event> switches(const std::vector<Event>& sent) {
    std::vector<Event> out;
    for (const Event& e : sent)
        if (e.id == TJSW_LINE || e.id == TJSW_COLUMN || e.id == TJSW_ADDRESS || e.id == TJ_VIEWSTATE) out.push_back(e);
    return out;
}
// " -%id(%d)" as the launch language spells a switch.
std::string sw(uint32_t id, int n) { return str(text_newf(" -%id(%d)", id, n)); }
std::string sws(uint32_t id, const char* s) { return str(text_newf(" -%id(\"%cs\")", id, s)); }

class TagJumpTest : public EditTest {
protected:
    fs::path root;
    std::string list;  // the text file the lines come from
    void SetUp() override {
        EditTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-tagjump-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home" / "Documents");
        h().setHome((root / "home").string());
        h().setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
        for (const char* name : {"src/a.c", "main.c", "my file.txt", "a.html", "x.c", "home/Documents/g.c"}) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name) << "x";
        }
        list = at("list.txt");
        cfg_prefs = {};
        open_calls_clear();
    }
    void TearDown() override {
        open_answer(nullptr);
        open_calls_clear();
        cfg_prefs = {};
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string at(const char* name) const { return (root / name).string(); }
    // A text of the line, named after the file.
    static HTEXT named(const std::string& bytes, const std::string& file) {
        HTEXT t = text_newdoc();
        text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        t->filename = strdup(file.c_str());
        t->hasfile = 1;
        text_rewind(t);
        return t;
    }
};

TEST_F(TagJumpTest, LinesIntoRecordsAndOptionStrings) {
    struct Case {
        const char* line;
        int64_t length;    // 0: no reference
        const char* path;  // under the fixture folder
        int32_t row, column, address;
        const char* search;  // null: none
        int32_t flags;
        std::string options;
    };
    const Case cases[] = {
        {"  1>src/a.c(10): error", 15, "src/a.c", 10, 0, 0, nullptr, 0, sw(TJSW_LINE, 10)},
        {"main.c(120)", 11, "main.c", 120, 0, 0, nullptr, 0, sw(TJSW_LINE, 120)},
        {"main.c:120", 10, "main.c", 120, 0, 0, nullptr, 0, sw(TJSW_LINE, 120)},
        {"main.c 120", 10, "main.c", 120, 0, 0, nullptr, 0, sw(TJSW_LINE, 120)},
        {"main.c(120,7)", 13, "main.c", 120, 7, 0, nullptr, 0, sw(TJSW_LINE, 120) + sw(TJSW_COLUMN, 7)},
        {"main.c:12:5", 9, "main.c", 12, 0, 0, nullptr, 0, sw(TJSW_LINE, 12)},
        {"\x81\x40\tmain.c(5) x", 12, "main.c", 5, 0, 0, nullptr, 0, sw(TJSW_LINE, 5)},
        {"./src/../main.c(2)", 18, "main.c", 2, 0, 0, nullptr, 0, sw(TJSW_LINE, 2)},
        {"\"my file.txt\"(12)", 17, "my file.txt", 12, 0, 0, nullptr, 0, sw(TJSW_LINE, 12)},
        {"my file.txt(12)", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"a.html \"Title\":2 rest", 16, "a.html", 0, 0, 0, "Title", 2, sws(TJSW_SEARCH, "Title")},
        {"x.c(a1024)", 10, "x.c", 0, 0, 1024, nullptr, 0, sw(TJSW_ADDRESS, 1024)},
        {"x.c", 3, "x.c", 0, 0, 0, nullptr, 0, ""},
        {"src/*.c(3)", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"\"src/*.c\"(3)", 0, nullptr, 0, 0, 0, nullptr, 0, ""},  // a pattern, quoted or not
        {"*", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"missing.c(3)", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"\"missing file.c\"(3)", 19, "missing file.c", 3, 0, 0, nullptr, 0, sw(TJSW_LINE, 3)},
        {"\"\"(3)", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"((: --", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
        {"", 0, nullptr, 0, 0, 0, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT t = named(std::string(c.line) + "\r\nnext(9)\r\n", list);
        HTEXT rec = rec_new();
        EXPECT_EQ(tagjump_parse(t, text_cstr(t), nullptr, rec), c.length);
        EXPECT_EQ(tagjump_parse(t, text_cstr(t), nullptr, nullptr), c.length);  // measuring only
        if (c.path) {
            EXPECT_EQ(field(rec, TJ_PATH), at(c.path));
            EXPECT_EQ(rec_getint(rec, TJ_LINE), c.row);
            EXPECT_EQ(rec_getint(rec, TJ_COLUMN), c.column);
            EXPECT_EQ(rec_getint(rec, TJ_ADDRESS), c.address);
            EXPECT_EQ(rec_has(rec, TJ_SEARCH), c.search != nullptr);
            if (c.search) {
                EXPECT_EQ(field(rec, TJ_SEARCH), c.search);
            }
            EXPECT_EQ(rec_getint(rec, TJ_SEARCHFLAGS), c.flags);
            EXPECT_EQ(str(tagjump_options(rec)), c.options);
        } else {
            EXPECT_FALSE(rec_has(rec, TJ_PATH));
        }
        text_free(rec);
        text_free(t);
    }
}

TEST_F(TagJumpTest, PathsOfOtherTextsAndTheCacheLines) {
    // A search result list joins relative paths onto the document folder.
    HTEXT grep = named("g.c(4)\r\n", list);
    grep->dockind = 8;
    HTEXT rec = rec_new();
    EXPECT_GT(tagjump_parse(grep, text_cstr(grep), nullptr, rec), 0);
    EXPECT_EQ(field(rec, TJ_PATH), at("home/Documents/g.c"));
    text_free(rec);
    text_free(grep);

    // A quoted path is passed on even where nothing exists: its opening reports the fault.
    HTEXT cloud = named("\"icloud://\"", list);
    rec = rec_new();
    EXPECT_EQ(tagjump_parse(cloud, text_cstr(cloud), nullptr, rec), 11);
    EXPECT_EQ(field(rec, TJ_PATH), "icloud://");
    text_free(rec);
    text_free(cloud);

    // In a source-analysis cache the address after "//adr:" opens the analysed source.
    HTEXT ana = named("", at("cache.ana"));
    ASSERT_TRUE(rec_sethdrtext(ana, TJ_PATH, at("src/a.c").c_str()));
    text_gotoend(ana);
    const std::string line = "int f(void) //adr:4711";
    const int64_t start = text_len(ana);
    text_insert(ana, line.data(), TI_BYTES | uint32_t(line.size()));
    rec = rec_new();
    EXPECT_EQ(tagjump_parse(ana, text_cstr(ana) + start, nullptr, rec), int64_t(line.find("//adr:")));
    EXPECT_EQ(field(rec, TJ_PATH), at("src/a.c"));
    EXPECT_EQ(rec_getint(rec, TJ_ADDRESS), 4711);
    text_free(rec);
    text_free(ana);
}

TEST_F(TagJumpTest, SearchFlagsViewStateAndJumpMarkInTheOptions) {
    struct Case {
        int32_t flags;  // -1: none
        uint32_t id;
    };
    const Case cases[] = {{-1, TJSW_SEARCH},
                          {0, TJSW_SEARCH},
                          {0x1000000 | 0x20100, TJSW_SEARCH_REGEX},
                          {0x20100, TJSW_SEARCH_WORD_CASE},
                          {0x20000, TJSW_SEARCH_WORD},
                          {0x100, TJSW_SEARCH_CASE}};
    for (const Case& c : cases) {
        HTEXT rec = rec_new();
        rec_settext(rec, TJ_SEARCH, "w");
        rec_setint(rec, TJ_LINE, 5);  // a search string wins over the line
        if (c.flags >= 0) rec_setint(rec, TJ_SEARCHFLAGS, c.flags);
        EXPECT_EQ(str(tagjump_options(rec)), sws(c.id, "w")) << c.flags;
        text_free(rec);
    }
    HTEXT rec = rec_new();
    rec_setint(rec, TJ_ADDRESS, 9);
    cfg_prefs.scrjmp = 2;
    EXPECT_EQ(str(tagjump_options(rec)), sw(TJSW_ADDRESS, 9) + str(text_newf(" -%id", TJSW_JUMPMARK)));
    rec_setint(rec, TJ_VIEWSTATE, 0);
    EXPECT_EQ(str(tagjump_options(rec)), sw(TJSW_ADDRESS, 9) + sw(TJ_VIEWSTATE, 0));
    text_free(rec);
}

TEST_F(TagJumpTest, TheCursorLineOpensTheFileAtItsLine) {
    HVIEW target = edit_view("opened\r\n");
    std::vector<Event> sent;
    win_hook_add(target->hwnd, record_docommand, &sent);
    open_answer(target->hwnd);

    HTEXT t = named("  1>src/a.c(10): error\r\n", list);
    text_setcur(t, 8);
    EXPECT_EQ(tagjump_cursor(t), 1);
    mac_drain_queue();
    EXPECT_EQ(open_calls(), "frame_open_kind:" + at("src/a.c") + ",0\n");
    EXPECT_EQ(switches(sent), (std::vector<Event>{{TJSW_LINE, 10}}));
    text_free(t);

    // A line without a reference, link or list entry changes nothing.
    open_calls_clear();
    sent.clear();
    t = named("nothing here\r\n", list);
    EXPECT_EQ(tagjump_cursor(t), 0);
    EXPECT_EQ(std::string(open_calls()), "");
    text_free(t);

    // A search result line opens the file of the nearest file line above it.
    const std::string results = ".\"" + at("main.c") + "\"\r\n\x81\x45 12,3: hit\r\n\x81\x45 4: more\r\n";
    struct Step {
        int64_t at;
        std::vector<Event> sent;
    };
    const int64_t second = int64_t(results.find("\x81\x45"));
    const Step steps[] = {{0, {{TJSW_LINE, 1}}},
                          {second + 3, {{TJSW_LINE, 12}, {TJSW_COLUMN, 3}}},
                          {int64_t(results.rfind("\x81\x45")), {{TJSW_LINE, 4}}}};
    for (const Step& s : steps) {
        open_calls_clear();
        sent.clear();
        t = named(results, at("results.txt"));
        text_setcur(t, s.at);
        EXPECT_EQ(tagjump_cursor(t), 1) << s.at;
        mac_drain_queue();
        EXPECT_EQ(open_calls(), "frame_open_kind:" + at("main.c") + ",0\n");
        EXPECT_EQ(switches(sent), s.sent);
        text_free(t);
    }
    // A record with a command runs it in the view instead of opening anything.
    open_calls_clear();
    sent.clear();
    HTEXT rec = rec_new();
    rec_settext(rec, TJ_PATH, at("main.c").c_str());
    rec_setint(rec, TJ_COMMAND, 4711);
    EXPECT_EQ(tagjump_exec(rec, target), 1);
    mac_drain_queue();
    EXPECT_EQ(std::string(open_calls()), "");
    EXPECT_EQ(sent, (std::vector<Event>{{4711, 0}}));
    text_free(rec);
    win_hook_remove(target->hwnd, record_docommand, &sent);
}

TEST_F(TagJumpTest, PdfCrossReferencesJumpInsideTheText) {
    const std::string src = "xref\r\n0000000003 00000 n\r\n0000000099 00000 n\r\nstartxref\r\n12\r\n%%EOF\r\n";
    HVIEW v = edit_view(src);
    v->text->dockind = 9;
    struct Case {
        int64_t cursor;
        int result;
        int64_t after;
    };
    const Case cases[] = {
        {int64_t(src.find("0000000003")) + 4, 1, 3},
        {int64_t(src.find("0000000099")), 0, -1},  // past the text's end: no jump
        {int64_t(src.find("12\r\n")), 1, 12},
        {int64_t(src.find("%%EOF")), 0, -1},
    };
    for (const Case& c : cases) {
        text_setcur(v->text, c.cursor);
        caret_sync(v);
        EXPECT_EQ(tagjump_cursor(v->text), c.result) << c.cursor;
        EXPECT_EQ(text_getcur(v->text), c.after < 0 ? c.cursor : c.after) << c.cursor;
        if (c.result) {
            EXPECT_EQ(v->vc.saved[0], c.cursor);  // where it came from is kept
        }
    }
}

TEST_F(TagJumpTest, TwoJumpsBackReturnToTheFirstPlace) {
    HVIEW v = edit_view("aaaa\r\nbbbb\r\ncccc\r\n");
    text_setcur(v->text, 2);
    caret_sync(v);
    EXPECT_EQ(caret_jump_save(v, 14), 1);
    EXPECT_EQ(caret_offset(v), 14);
    EXPECT_EQ(caret_jump_saved(v), 1);
    EXPECT_EQ(caret_offset(v), 2);
    EXPECT_EQ(caret_jump_saved(v), 1);
    EXPECT_EQ(caret_offset(v), 14);
    EXPECT_EQ(caret_jump_save(v, 999), 0);  // outside the text: nothing moves, nothing saved
    EXPECT_EQ(caret_offset(v), 14);
    EXPECT_EQ(v->vc.saved[0], 2);
}

TEST_F(TagJumpTest, WebLinksResolveAgainstThePageAddress) {
    HTEXT page = text_newdoc();
    ASSERT_TRUE(rec_sethdrtext(page, TJH_PAGEURL, "https://ex.jp/dir/page.html"));
    struct Case {
        const char* link;
        const char* want;
    };
    const Case cases[] = {{"b.html", "https://ex.jp/dir/b.html"},
                          {"`b.html", "https://ex.jp/dir/b.html"},
                          {"/top.html", "https://ex.jp/top.html"},
                          {"//cdn.jp/x", "https://cdn.jp/x"},
                          {"http://o.jp/", "http://o.jp/"}};
    for (const Case& c : cases) EXPECT_EQ(str(tagjump_web_link(page, c.link)), c.want) << c.link;
    text_free(page);
    HTEXT bare = text_newdoc();
    EXPECT_EQ(tagjump_web_link(bare, "b.html"), nullptr);
    text_free(bare);
}

}  // namespace
