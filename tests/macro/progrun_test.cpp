#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "macro/pcmod.h"
#include "macro/progreg.h"
#include "macro/progrun.h"
#include "platform/headless.h"
#include "tests/cp932.h"
#include "tests/macro/ccstmtfixture.h"
#include "text/format.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace fs = std::filesystem;

class ProgRunTest : public CompileTest {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        CompileTest::SetUp();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        CompileTest::TearDown();
    }
    HTEXT source(const std::string& src, const std::string& name = "r.yxc") {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary) << src;
        HTEXT t = text_new();
        EXPECT_TRUE(text_loadfile(t, path.c_str(), 0));
        return t;
    }
};

TEST_F(ProgRunTest, MenuLinesOfToolKinds) {
    const std::string tool = lower_id(34738324), a = lower_id(id_pack("calc")), b = lower_id(id_pack("tidy"));
    const struct {
        const char* before;
        const char* words;
        int submenu;
        std::string want;
    } cases[] = {
        {"", "calc  tidy", 0, tool + "\t" + a + "\n" + tool + "\t" + b + "\n"},
        {"x\n", "calc", 0, "x\n--\n" + tool + "\t" + a + "\n"},
        {"x\n", "calc tidy ", 1, "x\n.." + tool + "\t" + a + "\n.." + tool + "\t" + b + "\n"},
        {"x\n", "", 0, "x\n--\n"},
    };
    for (const auto& c : cases) {
        HTEXT m = text_new();
        text_addbytes(m, c.before, int64_t(strlen(c.before)));
        prog_menu_list(m, c.words, c.submenu);
        std::string got = text_string(m);
        for (size_t at; (at = got.find('\r')) != std::string::npos;) got.erase(at, 1);
        EXPECT_EQ(got, c.want) << c.words;
        prog_menu_list(m, nullptr, 0);
        text_free(m);
    }
}

TEST_F(ProgRunTest, SystemProgramsAndTheDebugFlag) {
    HTEXT app = path_app_folder();
    const fs::path sys = fs::path(text_cstr(app)) / "quorc" / "system";
    text_free(app);
    fs::create_directories(sys);
    std::ofstream(sys / "yxt.c") << "int twice(int n) {\n  n = n * 2;\n  return n;\n}\nint main() { return 0; }\n";
    EXPECT_EQ(prog_run_system("yxt", "twice", 21), 42) << trace();
    EXPECT_EQ(prog_run_system("yxt", "none", 21), 0);
    EXPECT_EQ(prog_run_system("missing", "twice", 21), 0);
    // The debug flag traces each source line the machine passes, and only while it is on.
    ASSERT_EQ(prog_debug_flag(), 0);
    prog_toggle_debug();
    win_trace_clear();
    EXPECT_EQ(prog_run_system("yxt", "twice", 4), 8);
    EXPECT_NE(trace().find("yxt.c(2)\n"), std::string::npos) << trace();
    prog_toggle_debug();
    EXPECT_EQ(prog_debug_flag(), 0);
    win_trace_clear();
    EXPECT_EQ(prog_run_system("yxt", "twice", 4), 8);
    EXPECT_EQ(trace().find("yxt.c("), std::string::npos) << trace();
}

TEST_F(ProgRunTest, TheListingFailsWhenTheProgramDoesNotCompile) {
    HTEXT bad = source("int main( {\n", "bad.yxc");
    EXPECT_EQ(prog_show_listing(bad), 0);
    HTEXT good = source("int main() { return 0; }\n", "good.yxc");
    EXPECT_EQ(prog_show_listing(good), 1) << trace();
    text_free(bad);
    text_free(good);
}

TEST_F(ProgRunTest, TheObjectsMessages) {
    HTEXT o = prog_new_object();
    ASSERT_TRUE(o);
    HTEXT rec = text_new();
    rec_settext(rec, 654953, "untouched");
    EXPECT_EQ(tobj_send(o, TM_QUERY, 438279, intptr_t(rec)), 0) << "no module yet";
    EXPECT_EQ(rec_getstring(rec, 654953), "untouched");
    EXPECT_EQ(tobj_send(o, TM_GETTEXT, 4360, 0), 0);
    EXPECT_EQ(tobj_send(o, TM_SETINT, 27725852, 1), 1);
    // Registration through the object keeps the module: its reference and lists answer.
    HTEXT src = source("name: obj.yxc\nauthor: ann\ntitle: one\nvoid cmd1(HTEXT text) {\n title: first\n}\nint main() { return 0; }\n");
    auto* m = reinterpret_cast<PCMODULE*>(tobj_send(o, TM_QUERY, 23515, intptr_t(src)));
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(boxes.size(), 0u);
    EXPECT_EQ(tobj_send(o, TM_QUERY, 438279, intptr_t(rec)), 1);
    EXPECT_EQ(rec_getstring(rec, 654953), "\\\\ann\\obj.yxc");
    EXPECT_NE(rec_getstring(rec, 10732649).find("/quorc/ann/obj.yxc"), std::string::npos);
    EXPECT_EQ(tobj_send(o, TM_GETTEXT, 4360, 0), intptr_t(m->commands));
    EXPECT_EQ(tobj_send(o, TM_GETTEXT, 438279, 0), intptr_t(m->properties));
    // A path of a reference, and a field that is none kept as it is.
    rec_settext(rec, 654953, "plain.txt");
    EXPECT_EQ(tobj_send(o, TM_QUERY, 10732649, intptr_t(rec)), 1);
    EXPECT_EQ(rec_getstring(rec, 10732649), "plain.txt");
    // Loading by the path property.
    tobj_setstr(o, 10732649, rec_getstring(rec, 10732649).c_str());
    EXPECT_EQ(tobj_send(o, TM_COMMAND, 579352, 0), 0);
    for (uint32_t id : {1888u, 953112u, 34738324u, 988603394u}) {
        HTEXT reg = reinterpret_cast<HTEXT>(tobj_send(o, TM_COMMAND, 18347, id));
        EXPECT_TRUE(reg) << id;
        text_free(reg);
    }
    EXPECT_EQ(tobj_send(o, TM_COMMAND, 18347, 12345), 0);
    EXPECT_EQ(tobj_send(o, TM_QUERY, 99999, 0), 0);
    text_free(src);
    text_free(rec);
    pcmod_free(m);
    text_free(o);
}

TEST_F(ProgRunTest, TheRunDialogWithoutCommands) {
    HTEXT t = source("int main() { return 0; }\n");
    EXPECT_EQ(prog_run_dialog(t), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(testcp932::to_utf8(boxes[0]), "コマンドがありません");
    text_free(t);
}

TEST_F(ProgRunTest, TheRunDialogRunsTheChosenCommandAndHeadsTheHistory) {
    HTEXT t = source("first {\n  title: the first\n  win_trace(\"ran first\\n\");\n}\n"
                     "second {\n  title: the second\n  win_trace(\"ran second\\n\");\n}\n");
    std::string title, shown;
    pf::headless()->modalStep([&] {
        HWND d = dlg_modal_owner();
        ASSERT_TRUE(d);
        char* s = win_text_dup(d);
        title = s ? s : "";
        mem_free(s);
        HWND pane = GetDlgItem(d, 30000);
        HVIEW lv = view_of_window(pane ? GetDlgItem(pane, 30200) : nullptr);
        ASSERT_TRUE(lv);
        shown = text_string(lv->text);
        SetFocus(lv->hwnd);
        text_setcur(lv->text, int64_t(shown.find('\n') + 1));  // the second command
        caret_sync(lv);
        SendMessage(d, WM_DOCOMMAND, DLG_OK, 0);
    }, 20);
    win_trace_clear();
    EXPECT_EQ(prog_run_dialog(t), 1) << boxes.size();
    EXPECT_EQ(testcp932::to_utf8(title), "プログラムの実行");
    EXPECT_NE(shown.find("\tfirst\t1\tthe first"), std::string::npos) << shown;
    EXPECT_NE(trace().find("ran second"), std::string::npos) << trace();
    EXPECT_EQ(trace().find("ran first"), std::string::npos) << trace();
    HTEXT hist = hist_open(PROG_HISTORY, 0);
    ASSERT_TRUE(hist);
    const std::string h = text_string(hist);
    text_free(hist);
    EXPECT_EQ(h.rfind("second@" + prog_text_name(t) + "\tthe second", 0), 0u) << h;
    text_free(t);
}
