// The walk and the property instructions on real objects: a laid-out view in a view window,
// its selection and caret, and frame and dialog windows of the window layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "edit/vcmddo.h"
#include "edit/viewstr.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "pcasm.h"
#include "tests/edit/editfixture.h"
#include "tests/ui/uifixture.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framerec.h"

namespace {

// Modules are made in memory as a compile makes them; all are freed after the test.
struct Modules {
    PCMODULE* ready(const std::string& src) {
        std::string err;
        PCMODULE* m = pcasm_ready(src, &err);
        EXPECT_TRUE(m) << err << "\n" << win_trace_contents();
        return m;
    }
    static uint64_t run(PCMODULE* m, const char* fn, uint64_t arg, int* status = nullptr) {
        int64_t off = pcasm_export(m, fn);
        EXPECT_GE(off, 0) << fn;
        uint64_t r = 0;
        if (m->bss) memset(m->bss, 0, m->bsssize);  // each run counts from 0
        int st = off < 0 ? 0 : vm_call_view(m, uint32_t(off), arg, &r);
        if (status) *status = st;
        EXPECT_EQ(st, 2) << fn << "\n" << win_trace_contents();
        return r;
    }
    static void begin() {
        win_trace_clear();
        mac_set_key_state(0, 0);
    }
    static void end() {
        prog_cache_clear();
        for (PCMODULE* m = pcmod_first(); m; m = pcmod_first()) pcmod_free(m);
    }
};

constexpr int kLines = 30;

// A walk whose body records the text cursor of each step in out[n] (n counts the steps).
// The object is the argument; for a view walk the cursor is read from the view's text.
std::string walk(int flags, const std::string& inbody = "") {
    const std::string text = (flags & 0x40) ? "base 16\n8[*]\nk32 940484\nk32 940484\nviewget\n" : "base 16\n8[*]\n";
    return "api getcur 120\napi setcur 132\napi sync 700\n"
           "func main 1\nentry 0 8\nbase 16\n8[*]\nk16 0\nk16 0\nk16 0\nW:\nwalk " +
           std::to_string(flags) +
           " E\nbss+ n\n8[*]\nk16 8\n*\nbss+ out\n+\nrefer getcur\n" + text + "callextdw 8\n8=\n;\n"
           "bss+ n\n++ 8\n;\n" + inbody +
           "jmp W\nE:\nbss+ n\n8[*]\n;\nret 0\nbss n 8\nbss out " + std::to_string(8 * (kLines + 2)) + "\n";
}

// A break statement in a view walk's body: the caret goes to offset 3 first, then the state
// slot gets the pattern of -1.
const char* const kBreakAt3 =
    "refer setcur\nk16 3\nbase 16\n8[*]\nk32 940484\nk32 940484\nviewget\ncallextdw 16\n;\n"
    "refer sync\nbase 16\n8[*]\ncallextdw 8\n;\n;\nk32 4294967295\n";

std::vector<int64_t> visits(PCMODULE* m) {
    std::vector<int64_t> v;
    auto* cells = reinterpret_cast<int64_t*>(m->bss);
    for (int64_t i = 0; i < cells[0]; i++) v.push_back(cells[1 + i]);
    return v;
}

using V = std::vector<int64_t>;

class ViewWalkTest : public edittest::EditTest {
protected:
    Modules mods;
    void SetUp() override {
        EditTest::SetUp();
        Modules::begin();
    }
    void TearDown() override {
        Modules::end();
        EditTest::TearDown();
    }
    // Three lines "abc", "def", "ghi" (CR LF), the caret on line 1.
    HVIEW three() { return edit_view("abc\r\ndef\r\nghi"); }
    static void caret_at(HVIEW v, int64_t pos) {
        text_setcur(v->text, pos);
        caret_sync(v);
    }
};

TEST_F(ViewWalkTest, LinesOfAView) {
    HVIEW v = three();
    caret_at(v, 6);
    PCMODULE* m = mods.ready(walk(0x40));
    ASSERT_TRUE(m);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 3u);
    EXPECT_EQ(visits(m), (V{0, 5, 10}));
    EXPECT_EQ(text_getcur(v->text), 6) << "the saved cursor comes back";
    EXPECT_EQ(caret_offset(v), 6) << "and the caret with it";
}

TEST_F(ViewWalkTest, SelectedLinesOnly) {
    HVIEW v = three();
    sel_set_range(v, 12, 5);  // "def\r\ngh": lines 2 and 3
    ASSERT_NE(sel_mode(v), 0u);
    PCMODULE* m = mods.ready(walk(0x60));
    ASSERT_TRUE(m);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 2u);
    EXPECT_EQ(visits(m), (V{5, 10}));
    EXPECT_EQ(text_getcur(v->text), 12) << "restored to the caret the walk started from";
    EXPECT_EQ(caret_offset(v), 12);
    EXPECT_EQ(v->selwalk, 0u) << "the selection-walk counter is back";
    EXPECT_EQ(sel_start(v), 5) << "the caret's steps left the selection as it was";
    EXPECT_EQ(sel_end(v), 12);
    EXPECT_EQ(v->sel.flags & SELF_FROZEN, 0) << "and it follows the caret again";

    // A selection that ends at the start of line 3 does not cover it.
    sel_set_range(v, 10, 5);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 1u);
    EXPECT_EQ(visits(m), (V{5}));
    // Without a selection a selection walk runs once, from the caret.
    sel_clear(v);
    caret_at(v, 11);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 1u);
    EXPECT_EQ(visits(m), (V{11}));
}

TEST_F(ViewWalkTest, BreakKeepsOrRestores) {
    HVIEW v = three();
    // Without 0x20 the walk ends where the body left the caret.
    caret_at(v, 7);
    PCMODULE* keep = mods.ready(walk(0x40, kBreakAt3));
    ASSERT_TRUE(keep);
    EXPECT_EQ(Modules::run(keep, "main", uintptr_t(v)), 1u);
    EXPECT_EQ(text_getcur(v->text), 3);
    EXPECT_EQ(caret_offset(v), 3);
    // With 0x20 a break restores the saved cursor and caret.
    sel_set_range(v, 12, 5);
    PCMODULE* restore = mods.ready(walk(0x60, kBreakAt3));
    ASSERT_TRUE(restore);
    EXPECT_EQ(Modules::run(restore, "main", uintptr_t(v)), 1u);
    EXPECT_EQ(visits(restore), (V{5}));
    EXPECT_EQ(text_getcur(v->text), 12);
    EXPECT_EQ(caret_offset(v), 12);
    EXPECT_EQ(v->selwalk, 0u);
}

TEST_F(ViewWalkTest, WalkRestoresTheCaretRow) {
    std::string s;
    for (int i = 0; i < kLines; i++) s += "line " + std::to_string(i) + "\r\n";
    HVIEW v = edit_view(s);
    // Line 26 of 31, two rows below the top of the window: where a caret coming up from the
    // end would not stand.
    caret_set_top(v, 24);
    ASSERT_TRUE(text_gotoline(v->text, 26));
    int64_t pos = text_getcur(v->text);
    ASSERT_GT(pos, 0);
    caret_sync(v);
    ASSERT_EQ(v->toprow, 24);
    int32_t row = caret_row(v);
    ASSERT_GT(row, 0);
    for (int flags : {0x40, 0xC0}) {
        PCMODULE* m = mods.ready(walk(flags));
        ASSERT_TRUE(m);
        EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), uint64_t(kLines)) << "the final empty line is the end";
        EXPECT_EQ(v->redrawlock, 0) << "no freeze is left";
        EXPECT_EQ(caret_offset(v), pos) << flags;
        EXPECT_EQ(caret_row(v), row) << flags << ": the caret stands on its row again";
    }
}

TEST_F(ViewWalkTest, WrappedLinesAreVisitedOnce) {
    // Line 1 wraps at 48 px (six half-width characters).
    HVIEW v = edit_view("abcdefghijkl\r\nmn", 48);
    ASSERT_GT(view_line_total(v), 2);
    PCMODULE* m = mods.ready(walk(0x40));
    ASSERT_TRUE(m);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 2u);
    EXPECT_EQ(visits(m), (V{0, 14}));
}

TEST_F(ViewWalkTest, CharactersOfASelection) {
    HVIEW v = three();
    sel_set_range(v, 8, 6);  // "ef"
    PCMODULE* m = mods.ready(walk(0x68));
    ASSERT_TRUE(m);
    EXPECT_EQ(Modules::run(m, "main", uintptr_t(v)), 2u);
    EXPECT_EQ(visits(m), (V{6, 7}));
    EXPECT_EQ(caret_offset(v), 8);
}

TEST_F(ViewWalkTest, ViewProperties) {
    HVIEW v = three();
    PCMODULE* m = mods.ready(
        "api caretoff 227\nfunc setget 1\nentry 0 8\nbase 16\n8[*]\nk32 12188\nk32 21905416\nk16 0\nk16 30\n-\nviewset\n;\n"
        "base 16\n8[*]\nk32 12188\nk32 21905416\nviewget\n;\nret 0\n"
        "func setstr 1\nentry 0 8\nbase 16\n8[*]\nk32 4333\nk32 2239356292\ndata+ S\nviewset\n;\n"
        "base 16\n8[*]\nk32 4333\nk32 2239356292\nviewget\n;\nret 0\n"
        "func keys 1\nentry 0 8\nbase 16\n8[*]\nk32 940484\nk32 14461\nviewget\n;\nret 0\n"
        "func sync 1\nentry 0 8\nbase 16\n8[*]\nk32 432599094\nk16 0\nk16 0\nviewcall\n;\nret 0\n"
        "func selstart 1\nentry 0 8\nbase 16\n8[*]\nk32 23\nk32 202000300\nviewget\n;\nret 0\n"
        "func coff 1\nentry 0 8\nrefer caretoff\nbase 16\n8[*]\ncallextdw 8\n;\nret 0\n"
        ".data\nS:\ns \"owner\"\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(int64_t(Modules::run(m, "setget", uintptr_t(v))), -30);
    EXPECT_STREQ(reinterpret_cast<const char*>(Modules::run(m, "setstr", uintptr_t(v))), "owner");
    EXPECT_STREQ(v->ownerstr, "owner") << "a copy the view owns";
    // The key map: none before the view has key state, then its table, rewound.
    EXPECT_EQ(Modules::run(m, "keys", uintptr_t(v)), 0u);
    v->keys = id_keystate_new();
    ASSERT_TRUE(v->keys);
    HTEXT table = v->keys->table;
    ASSERT_TRUE(table);
    text_addstr(table, "a\tb\r\nc\td");
    text_gotoend(table);
    EXPECT_EQ(Modules::run(m, "keys", uintptr_t(v)), uintptr_t(table));
    EXPECT_EQ(text_getcur(table), 0);
    id_keystate_free(v->keys);
    v->keys = nullptr;
    // A view operation: the caret comes to the text cursor.
    text_setcur(v->text, 7);
    EXPECT_EQ(Modules::run(m, "sync", uintptr_t(v)), 1u);
    EXPECT_EQ(caret_offset(v), 7);
    EXPECT_EQ(Modules::run(m, "coff", uintptr_t(v)), 7u) << "caret_offset through its API slot";
    sel_set_range(v, 8, 6);
    EXPECT_EQ(Modules::run(m, "selstart", uintptr_t(v)), 6u);
}

TEST_F(ViewWalkTest, RunOnTheFocusViewMovesTheCaret) {
    HVIEW v = three();
    PCMODULE* m = mods.ready(
        "api setcur 132\nfunc move 1 cmd\nentry 0 8\nrefer setcur\nk16 7\nbase 16\n8[*]\ncallextdw 16\n;\n"
        "k16 0\n;\nret 0\n");
    ASSERT_TRUE(m);
    text_rewind(m->commands);
    HWND keep = mac_focus_window;
    mac_focus_window = v->hwnd;
    EXPECT_EQ(prog_run_focus(m), 1);
    mac_focus_window = keep;
    EXPECT_EQ(text_getcur(v->text), 7);
    EXPECT_EQ(caret_offset(v), 7) << "the caret follows the text cursor the function moved";
}

class WindowPropTest : public uitest::UiTest {
protected:
    Modules mods;
    void SetUp() override {
        UiTest::SetUp();
        Modules::begin();
    }
    void TearDown() override {
        Modules::end();
        UiTest::TearDown();
    }
};

TEST_F(WindowPropTest, FrameAndDialogProperties) {
    PCMODULE* m = mods.ready(
        "func get 1\nentry 0 8\nbase 16\n8[*]\nk32 12188\nk32 24777\nwndget\n;\nret 0\n"
        "func set 1\nentry 0 8\nbase 16\n8[*]\nk32 12188\nk32 24777\nk16 1\nwndset\n;\nret 0\n"
        "func view 1\nentry 0 8\nbase 16\n8[*]\nk32 22\nk32 22\nwndget\n;\nret 0\n"
        "func split 1\nentry 0 8\nbase 16\n8[*]\nk32 1423397144\nk16 0\nwndcall\n;\n"
        "base 16\n8[*]\nk32 12188\nk32 32675096\nwndget\n;\nret 0\n"
        "func title 1\nentry 0 8\nbase 16\n8[*]\nk32 4333\nk32 34038581\ndata+ T\nwndset\n;\nret 0\n"
        "func list 2\nentry 0 8\nbase 16\n8[*]\nk32 940484\nk32 613533\nbase 24\n8[*]\nwndset\n;\n"
        "base 16\n8[*]\nk32 940484\nk32 613533\nwndget\n;\nret 0\n"
        "func unknown 1\nentry 0 8\nbase 16\n8[*]\nk32 940484\nk32 77\nk16 1\nwndset\n;\nret 0\n"
        ".data\nT:\ns \"title\"\n");
    ASSERT_TRUE(m);
    HWND f = frame();
    ASSERT_TRUE(win_get_framerec(f));
    EXPECT_EQ(Modules::run(m, "get", uintptr_t(f)), 0u);
    EXPECT_EQ(Modules::run(m, "set", uintptr_t(f)), 1u);
    EXPECT_EQ(Modules::run(m, "get", uintptr_t(f)), 1u) << "the floating flag was set";
    EXPECT_EQ(Modules::run(m, "view", uintptr_t(f)), 0u) << "a frame without a view";
    const uint64_t mode = Modules::run(m, "split", uintptr_t(f));
    EXPECT_EQ(mode, uint64_t(frame_get(f, 32675096)));
    EXPECT_NE(mode, 1098316u) << "the split command changed the mode from the single pane";
    EXPECT_EQ(Modules::run(m, "get", 0), 0u) << "a null window";

    HWND d = dlg_new();
    ASSERT_TRUE(d);
    EXPECT_EQ(Modules::run(m, "title", uintptr_t(d)), 1u);
    uint16_t buf[32]{};
    GetWindowText(d, buf, 32);
    EXPECT_EQ(std::u16string(buf, buf + 5), u"title");
    HTEXT items = text_newstr("one\r\ntwo");
    int64_t off = pcasm_export(m, "list");
    ASSERT_GE(off, 0);
    uint64_t args[2] = {uintptr_t(d), uintptr_t(items)};
    uint64_t r = 0;
    EXPECT_EQ(vm_call2(m, uint32_t(off), args[0], args[1], &r), 2);
    ASSERT_TRUE(r) << "the list view shows a text";
    EXPECT_EQ(std::string(text_cstr(reinterpret_cast<HTEXT>(r))), "one\r\ntwo");
    EXPECT_EQ(Modules::run(m, "unknown", uintptr_t(d)), 0u);
    text_free(items);
}

}  // namespace

namespace {

// Every property instruction on a null object answers 0 and calls nothing that could fault.
TEST_F(WindowPropTest, NullObjects) {
    struct Case {
        const char* what;
        const char* code;
    };
    const Case cases[] = {
        {"textset int", "k16 0\nk32 12188\nk16 5\nk16 1\ntextset"},
        {"textset ptr", "k16 0\nk16 23\nk16 5\nk16 1\ntextset"},
        {"textset str", "k16 0\nk32 4333\nk16 5\nk16 0\ntextset"},
        {"textset raw", "k16 0\nk32 25362\nk16 5\nk16 0\ntextset"},
        {"textset text", "k16 0\nk32 940484\nk16 5\nk16 0\ntextset"},
        {"textcall", "k16 0\nk16 5\nk16 0\nk16 0\ntextcall"},
        {"textcall text", "k16 0\nk16 5\nk16 0\nk32 940484\ntextcall"},
        {"viewset int", "k16 0\nk32 12188\nk32 21905416\nk16 1\nviewset"},
        {"viewset str", "k16 0\nk32 4333\nk32 2239356292\nk16 0\nviewset"},
        {"viewcall", "k16 0\nk32 432599094\nk16 0\nk16 0\nviewcall"},
        {"viewcall text", "k16 0\nk16 5\nk16 0\nk32 940484\nviewcall"},
        {"wndget text", "k16 0\nk32 940484\nk32 613533\nwndget"},
        {"wndset int", "k16 0\nk32 12188\nk32 24777\nk16 1\nwndset"},
        {"wndset str", "k16 0\nk32 4333\nk32 34038581\nk16 0\nwndset"},
        {"wndset text", "k16 0\nk32 940484\nk32 22087200\nk16 0\nwndset"},
        {"wndcall", "k16 0\nk32 1423397144\nk16 0\nwndcall"},
    };
    for (const Case& c : cases) {
        PCMODULE* m = mods.ready(std::string("func main 1\nentry 0 8\n") + c.code + "\n;\nret 0\n");
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(Modules::run(m, "main", 0), 0u) << c.what;
    }
}

}  // namespace
