#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/id.h"
#include "text/path.h"
#include "text/str.h"
#include "frame/hist.h"
#include "host/wnd.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "vmfixture.h"

namespace {

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string("(null)"); }

std::string take(HTEXT t) {
    std::string s = content(t);
    text_free(t);
    return s;
}

// A program "\\mine\t.yxc" of the application folder, present only as its ".yxp".
const char* const T = "api setcur 132\n"
                      "func f 1 cmd\nentry 0 8\nbase 16\n8[*]\nk16 2\n*\n;\nret 0\n"
                      "func main 1 cmd\nentry 0 8\nk16 7\n;\nret 0\n"
                      "func two 2\nentry 0 8\nk16 2\n;\nretc\n"
                      "func three 3\nentry 0 8\nk16 3\n;\nretc\n"
                      "func move 1 cmd\nentry 0 8\nrefer setcur\nk16 3\nbase 16\n8[*]\ncallextdw 16\n;\nk16 0\n;\nret 0\n";

}  // namespace

class ProgTest : public MacroTest {
protected:
    std::filesystem::path mine;
    void SetUp() override {
        MacroTest::SetUp();
        HTEXT app = path_app_folder();
        mine = std::filesystem::path(text_cstr(app)) / "quorc" / "mine";
        text_free(app);
        std::filesystem::create_directories(mine);
    }
    void program(const char* src, const char* name) {
        std::string err;
        ASSERT_TRUE(pcasm_save(src, (mine / name).string(), &err)) << err;
    }
};

TEST_F(ProgTest, ProgramReferences) {
    std::string ok = take(prog_ref_path("\\\\mine\\t.yxc"));
    EXPECT_EQ(ok, (mine / "t.yxc").string());
    for (const char* bad : {"\\\\\\t.yxc", "\\\\mine\\sub\\t.yxc", "mine\\t.yxc", "\\mine\\t.yxc", "\\\\mine", ""})
        EXPECT_FALSE(prog_ref_path(bad)) << bad;
    std::string folder = take(prog_folder(nullptr, 1));
    EXPECT_TRUE(folder.ends_with("/quorc/")) << folder;
    EXPECT_EQ(folder.rfind(cfg.string(), 0), 0u) << "the settings folders live in the configuration folder";
}

TEST_F(ProgTest, RunNamedFunctions) {
    program(T, "t.yxp");
    PROGOBJ obj{nullptr, 1};
    EXPECT_EQ(prog_run_named(&obj, "f@\\\\mine\\t.yxc", 1, 21), 42);
    EXPECT_EQ(prog_run_named(&obj, "\\\\mine\\t.yxc", 1, 0), 7) << "main without @";
    EXPECT_EQ(count(trace(), "\n"), 0) << trace();
    EXPECT_EQ(prog_run_named(&obj, "three@\\\\mine\\t.yxc", 1, 0), 0) << "not a command function";
    EXPECT_NE(trace().find("関数threeが見つかりません:\n"), std::string::npos);
    EXPECT_EQ(prog_run_named(&obj, "f@\\\\mine\\none.yxc", 1, 0), 0);
    EXPECT_NE(trace().find("マクロが見つかりません:\n"), std::string::npos);
    win_trace_clear();
    EXPECT_EQ(prog_run_named(nullptr, "f@\\\\mine\\none.yxc", 1, 0), 0);
    EXPECT_EQ(trace().find("マクロが見つかりません"), std::string::npos) << "quiet without the trace flag";
}

TEST_F(ProgTest, FindCommand) {
    program(T, "t.yxp");
    PCMODULE* m = nullptr;
    EXPECT_EQ(prog_find_command("two@\\\\mine\\t.yxc", &m, 1), 0u) << "bit 0 wants three parameters";
    uint32_t off = prog_find_command("three@\\\\mine\\t.yxc", &m, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(int64_t(off), pcasm_export(m, "three"));
    EXPECT_TRUE(m->flags & PCM_KEPT);
    EXPECT_EQ(prog_find_command("two@\\\\mine\\t.yxc", &m, 0), uint32_t(pcasm_export(m, "two")));
    EXPECT_EQ(prog_find_command("two@mine\\t.yxc", &m, 0), 0u) << "no program reference";
    EXPECT_EQ(prog_find_command("\\\\mine\\t.yxc", &m, 0), 0u) << "no function";
}

TEST_F(ProgTest, RunOnTheFocusView) {
    program(T, "t.yxp");
    HTEXT t = text_newstr("abcdef");
    tagDIZARO view{};
    view.text = t;
    tagWND w{};
    w.view = &view;
    HWND keep = mac_focus_window;
    mac_focus_window = &w;
    EXPECT_EQ(prog_run_named(nullptr, "move@\\\\mine\\t.yxc", 0, 0), 1);
    EXPECT_EQ(text_getcur(t), 3) << "the function moved the text cursor; the caret follows it";
    mac_focus_window = keep;
    text_free(t);
}

TEST_F(ProgTest, KeptModulesAreNotReplaced) {
    HTEXT src = text_new();
    src->filename = strdup((mine / "k.yxc").string().c_str());
    PCMODULE* a = load("func main 1\nentry 0 8\nk16 1\n;\nret 0\n");
    PCMODULE* b = load("func main 1\nentry 0 8\nk16 2\n;\nret 0\n");
    ASSERT_TRUE(prog_cache_add(src, a));
    a->flags |= PCM_KEPT;
    EXPECT_EQ(prog_cache_add(src, b), 0);
    EXPECT_NE(trace().find(prog_text_name(src) + "は再ロードできません\n"), std::string::npos) << trace();
    EXPECT_EQ(prog_cache_find(prog_text_name(src).c_str()), a);
    text_free(src);
}

TEST_F(ProgTest, SourcesCompileOrFailWithTheirReport) {
    std::ofstream((mine / "s.yxc").string()) << "int main(){ return 7; }\n";
    PCMODULE* m = prog_load((mine / "s.yxc").string().c_str(), 1);
    ASSERT_TRUE(m);
    EXPECT_NE(trace().find("/quorc/mine/s.yxc\n"), std::string::npos) << trace();
    EXPECT_NE(trace().find("compile OK\n"), std::string::npos);
    std::ofstream((mine / "bad.yxc").string()) << "int main(){ return 7 }\n";
    EXPECT_FALSE(prog_load((mine / "bad.yxc").string().c_str(), 1));
    EXPECT_NE(trace().find("compile Fail\n"), std::string::npos);
    // A ".yxp" beside the source is used whatever the source says.
    program(T, "bad.yxp");
    EXPECT_TRUE(prog_load((mine / "bad.yxc").string().c_str(), 1));
}

TEST_F(ProgTest, SettingsFilesAndHistory) {
    char buf[16];
    std::string name = "id" + std::string(static_cast<char*>(str_lower(id_name(770380, buf)))) + ".cfg";
    std::filesystem::path dir = cfg / "quorc" / "system";
    std::filesystem::create_directories(dir);
    std::ofstream((dir / name).string()) << "x: 1\r\n";
    HTEXT t = prog_load_cfg(770380, "system");
    ASSERT_TRUE(t);
    EXPECT_EQ(content(t), "x: 1\r\n");
    text_free(t);
    HTEXT none = prog_load_cfg(770381, "system");
    ASSERT_TRUE(none) << "a missing file gives an empty text";
    EXPECT_EQ(text_len(none), 0);
    text_free(none);

    HTEXT a = text_new(), b = text_new();
    a->filename = strdup((mine / "a.yxc").string().c_str());
    b->filename = strdup((mine / "b.yxc").string().c_str());
    prog_history_add(a);
    prog_history_add(b);
    prog_history_add(a);
    HTEXT h = hist_open(PROG_HISTORY, 0);
    ASSERT_TRUE(h);
    std::string lines = content(h);
    EXPECT_LT(lines.find("a.yxc"), lines.find("b.yxc")) << lines;
    EXPECT_EQ(count(lines, "a.yxc"), 1) << lines;
    text_free(h);
    text_free(a);
    text_free(b);
}
