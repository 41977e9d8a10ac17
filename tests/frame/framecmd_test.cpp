// The editor frame's commands on real frames opened from files on the headless platform: the
// matching bracket, the control-character dialog answered by script, the marks, the deleted-text
// log after a Backspace over a line end, the kept caret line, the information lines of the file
// properties dialog (a missing file, a partial window, a 4 GB sparse file), and the rows that
// fall through to other handlers.
#include "frame/framecmd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "markup/cond.h"
#include "ui/cliphist.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "frame/editframe.h"
#include "frame/framecmdinfo.h"
#include "frame/framefield.h"
#include "frame/framejump.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/tabview.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "text/recfield.h"
#include "text/load.h"
#include "text/textadd.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "tests/frame/tabviewfixture.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tab.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewlist.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {


std::string content(HTEXT t) {
    std::string s;
    if (!t) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

// The status message last shown (the popup, the tip field or the tip about to show).
std::string shown() {
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += content(f->view->text);
    if (HWND f = tip_field(); f && f->view && f->view->text) s += content(f->view->text);
    if (tip_state.pending) s += content(tip_state.pending);
    return s;
}

class FrameCmdTest : public tabviewtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame_cmd_opts = {};
    }
    void TearDown() override {
        statmsg_hide();
        FrameTest::TearDown();
        tabview_log_free();
    }
    // The main view of a new frame on the file.
    HVIEW doc(const std::string& path) {
        HVIEW v = main_of(open(path));
        EXPECT_NE(v, nullptr) << path;
        h().advance(100);
        return v;
    }
    static void put_caret(HVIEW v, int64_t off) {
        text_setcur(v->text, off);
        caret_sync(v);
    }
};

TEST_F(FrameCmdTest, MatchingBracket) {
    struct Case {
        const char* name;
        std::string text;
        int64_t from, to;  // -1: not found, the caret stays
    } cases[] = {
        {"outer pair of a nest", "(a(b)c)\n", 0, 6},
        {"back from the outer close", "(a(b)c)\n", 6, 0},
        {"inner pair", "(a(b)c)\n", 2, 4},
        {"angle", "x<y>\n", 1, 3},
        {"brace over lines", "{\n[]\n}\n", 0, 5},
        {"trail byte is no bracket", "[\x81\x5D]\n", 0, 3},
        {"other pairs do not count", "(])\n", 0, 2},
        {"unclosed", "(ab\n", 0, -1},
        {"unopened", "ab)\n", 2, -1},
    };
    const std::string path = file("b.txt", "x\n");
    HVIEW v = doc(path);
    ASSERT_NE(v, nullptr);
    for (const Case& c : cases) {
        text_setcur(v->text, 0);
        text_delete(v->text, text_len(v->text));
        text_insbytes(v->text, c.text.data(), int64_t(c.text.size()));
        put_caret(v, c.from);
        EXPECT_EQ(frame_match_bracket(v), c.to >= 0 ? 1 : 0) << c.name;
        EXPECT_EQ(caret_offset(v), c.to >= 0 ? c.to : c.from) << c.name;
        if (c.to < 0) EXPECT_EQ(shown(), cfg_u8("対括弧が見つかりません")) << c.name;
    }
    // Off a bracket the frame leaves the command to the view.
    put_caret(v, 1);
    EXPECT_EQ(frame_command(v, 627246507), 0);
}

TEST_F(FrameCmdTest, ControlCharacterDialog) {
    HVIEW v = doc(file("c.txt", "ab\n"));
    ASSERT_NE(v, nullptr);
    std::string lines, title;
    auto pick = [&](int64_t line) {
        h().modalStep(
            [&, line] {
                HWND d = dlg_modal_owner();
                ASSERT_NE(d, nullptr);
                char* t = win_text_dup(d);
                title = t ? t : "";
                std::free(t);
                EXPECT_EQ(frame_find_by_id(FCMD_CTRLCHAR), d);
                HWND lw = GetDlgItem(GetDlgItem(d, ID_TEXTPANE), 30200);
                ASSERT_TRUE(lw && lw->view);
                lines = content(lw->view->text);
                text_gotoline(lw->view->text, line);
                caret_from_text(lw->view, 0);
                dlg_end_modal(d, DLG_OK);
            },
            20);
    };
    // The first line inserts NUL, the last one 31.
    put_caret(v, 1);
    pick(1);
    EXPECT_EQ(frame_command(v, FCMD_CTRLCHAR), 1);
    pick(32);
    EXPECT_EQ(frame_command(v, FCMD_CTRLCHAR), 1);
    EXPECT_EQ(content(v->text), std::string("a\0\x1F" "b\r\n", 6));
    EXPECT_EQ(caret_offset(v), 3);
    EXPECT_EQ(title, cfg_u8("制御文字の挿入"));
    ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 32);
    EXPECT_EQ(lines.substr(0, 7), "Ctrl+@\n");
    EXPECT_EQ(lines.substr(lines.size() - 7), "Ctrl+_\n");
    // Cancel inserts nothing.
    h().modalStep([] { dlg_end_modal(dlg_modal_owner(), DLG_CANCEL); }, 20);
    EXPECT_EQ(frame_command(v, FCMD_CTRLCHAR), 1);
    EXPECT_EQ(text_len(v->text), 6);
}

TEST_F(FrameCmdTest, MarksAndSavedPosition) {
    HVIEW v = doc(file("m.txt", "one\ntwo\nthree\n"));
    ASSERT_NE(v, nullptr);
    put_caret(v, 5);
    EXPECT_EQ(frame_command(v, 21905418), 1);  // mark 3
    EXPECT_EQ(shown(), cfg_u8("マーク 3"));
    put_caret(v, 9);
    EXPECT_EQ(frame_command(v, 627260538), 1);  // jump to mark 3
    EXPECT_EQ(caret_offset(v), 5);
    EXPECT_EQ(v->vc.saved[0], 9);  // the place left is saved
    EXPECT_EQ(shown(), cfg_u8("マークジャンプ 3"));
    EXPECT_EQ(frame_command(v, 627260511), 1);  // back to it
    EXPECT_EQ(caret_offset(v), 9);
    // An unset mark moves nothing.
    v->vc.saved[4] = -1;
    EXPECT_EQ(frame_mark_jump(v, 4), 0);
    EXPECT_EQ(caret_offset(v), 9);
}

TEST_F(FrameCmdTest, UndeleteAfterBackspaceOverLineEnd) {
    HVIEW v = doc(file("u.txt", "ab\ncd\n"));
    ASSERT_NE(v, nullptr);
    undo_disable(v->text);
    put_caret(v, 4);
    vcmd_exec(v, VCMD_BS);
    ASSERT_EQ(content(v->text), "abcd\r\n");
    put_caret(v, 4);
    EXPECT_EQ(frame_command(v, 35930496), 1);
    EXPECT_EQ(content(v->text), "abcd\r\n\r\n");
    // The entry is gone: nothing more comes back.
    HTEXT log = tabview_delete_log();
    EXPECT_TRUE(!log || text_len(log) == 0);
    EXPECT_EQ(frame_undelete(v), 0);
    EXPECT_EQ(content(v->text), "abcd\r\n\r\n");
}

TEST_F(FrameCmdTest, RestoreKeptLine) {
    HVIEW v = doc(file("r.txt", "keep me\nnext\n"));
    ASSERT_NE(v, nullptr);
    TABVIEWDATA* d = frame_view_linekeep(v);
    ASSERT_NE(d, nullptr);
    put_caret(v, 0);
    // The copy as the hook keeps it when the caret enters the line.
    if (!d->line_buf) d->line_buf = static_cast<char*>(std::calloc(1, TV_LINE_MAX));
    std::memcpy(d->line_buf, "keep me", 7);
    d->line_len = 7;
    d->line_no = 1;
    text_setcur(v->text, 0);
    text_delete(v->text, 5);
    caret_sync(v);
    ASSERT_EQ(content(v->text), "me\r\nnext\r\n");
    EXPECT_EQ(frame_command(v, 1294052761), 1);
    EXPECT_EQ(content(v->text), "keep me\r\nnext\r\n");
    // A line too long to keep: a message and no change.
    d->line_len = -1;
    text_setcur(v->text, 0);
    text_delete(v->text, 1);
    caret_sync(v);
    EXPECT_EQ(frame_command(v, 1294052761), 1);
    EXPECT_EQ(content(v->text), "eep me\r\nnext\r\n");
    EXPECT_EQ(shown(), cfg_u8("行長が8KBを超えるので復活できません"));
}

TEST_F(FrameCmdTest, InformationLines) {
    const std::string path = file("i.txt", "\x93\xFA\x96\x7B\r\nline\r\n");
    HVIEW v = doc(path);
    ASSERT_NE(v, nullptr);
    const std::string all = frame_info_lines(v);
    auto has = [&](const std::string& s, const std::string& line) { return s.find(cfg_u8(line.c_str())) != std::string::npos; };
    EXPECT_TRUE(has(all, "ファイル名\t" + path + "\n")) << all;
    EXPECT_TRUE(has(all, "文字コード\tシフトJIS\n")) << all;
    EXPECT_TRUE(has(all, "改行コード\tCR+LF\n")) << all;
    EXPECT_TRUE(has(all, "ファイルサイズ\t12 (12バイト)\n")) << all;
    EXPECT_TRUE(has(all, "部分読み込み\tなし (ファイル内容のすべてが読み込まれています)\n")) << all;
    EXPECT_TRUE(has(all, "段落数\t3\n")) << all;
    EXPECT_TRUE(has(all, "暗号化\tしない\n")) << all;
    EXPECT_TRUE(has(all, "ファイルタイプ\tテキスト")) << all;

    // A partial window from 1 MB to 2 MB of a larger file.
    const std::string big = (root / "big.bin").string();
    ASSERT_EQ(truncate((std::ofstream(big), big.c_str()), 3 << 20), 0);
    PARTWIN w{};
    w.offset = 1 << 20;
    w.len = 1 << 20;
    free(v->text->filename);
    v->text->filename = strdup(big.c_str());
    v->text->partwin = &w;
    std::string partial = frame_info_lines(v);
    v->text->partwin = nullptr;
    EXPECT_TRUE(has(partial, "ファイルサイズ\t3,145,728 (3145728バイト)\n")) << partial;
    const std::string len = std::to_string(text_len(v->text));
    EXPECT_TRUE(has(partial, "部分読み込み\t1MB～2MB (" + len + "バイト)\n")) << partial;
    w.offset = 0;
    w.len = 3 << 20;
    v->text->partwin = &w;
    partial = frame_info_lines(v);
    v->text->partwin = nullptr;
    EXPECT_TRUE(has(partial, "部分読み込み\t先頭～末尾 (")) << partial;

    // 4 GB and more: GB, MB and the hexadecimal byte count.
    ASSERT_EQ(truncate(big.c_str(), (5ll << 30) + 7), 0);
    const std::string huge = frame_info_lines(v);
    EXPECT_TRUE(has(huge, "ファイルサイズ\t5GB (5120MB) (0x140000007バイト)\n")) << huge;

    // A file that went away.
    unlink(big.c_str());
    const std::string gone = frame_info_lines(v);
    EXPECT_TRUE(has(gone, " \t(ファイルが存在しません)\n")) << gone;
    EXPECT_FALSE(has(gone, "ファイルサイズ")) << gone;
    EXPECT_FALSE(has(gone, "部分読み込み")) << gone;
}

TEST_F(FrameCmdTest, RowsLeftToOthers) {
    HVIEW v = doc(file("o.txt", "x\n"));
    ASSERT_NE(v, nullptr);
    // Page keys outside a list mode, and commands the frame does not know.
    EXPECT_EQ(frame_command(v, 1001095), 0);
    EXPECT_EQ(frame_command(v, 268150759), 0);
    EXPECT_EQ(frame_command(v, 12345), 0);
    EXPECT_EQ(frame_command(nullptr, 438279), 0);
    // The task header flips between 1 and 0.
    EXPECT_EQ(frame_command(v, 935111), 1);
    EXPECT_EQ(rec_gethdrint(v->text, 41245895), 1);
    EXPECT_EQ(frame_command(v, 935111), 1);
    EXPECT_EQ(rec_gethdrint(v->text, 41245895), 0);
}

}  // namespace

namespace {

// The jump dialog answered by script: the item under the list's cursor, then OK or cancel.
void answer_jump(const char* item, uint32_t end, std::string* title = nullptr) {
    pf::headless()->modalStep(
        [=] {
            HWND d = dlg_modal_owner();
            ASSERT_NE(d, nullptr);
            if (title) {
                char* t = win_text_dup(d);
                *title = t ? t : "";
                std::free(t);
            }
            HWND lw = GetDlgItem(GetDlgItem(d, ID_TEXTPANE), PROPDLG_ID_LIST);
            ASSERT_TRUE(lw && lw->view);
            EXPECT_EQ(prop_goto_item(lw->view, id_pack(item)), 1) << item;
            dlg_end_modal(d, end);
        },
        20);
}

}  // namespace

TEST_F(FrameCmdTest, JumpDialog) {
    HVIEW v = doc(file("j.txt", "a\nb\nc\nd\n"));
    ASSERT_NE(v, nullptr);
    HTEXT cond = search_get_cond();
    ASSERT_NE(cond, nullptr);
    for (const char* k : {"PARA", "LINE", "EDIT", "JMPMKC"}) rec_delete(cond, id_pack(k));
    // The first run fills the paragraph and line from the caret (third line).
    put_caret(v, 6);
    std::string title;
    answer_jump("PARA", DLG_CANCEL, &title);
    EXPECT_EQ(frame_command(v, FCMD_JUMP), 1);
    EXPECT_EQ(title, cfg_u8("ジャンプ"));
    EXPECT_EQ(rec_getint(cond, id_pack("PARA")), 3);
    EXPECT_EQ(rec_getint(cond, id_pack("LINE")), 3);
    EXPECT_EQ(caret_offset(v), 6);
    // A later run keeps them: PARA goes back to the third paragraph, saving the place left.
    put_caret(v, 0);
    answer_jump("PARA", DLG_OK);
    EXPECT_EQ(frame_command(v, FCMD_JUMP), 1);
    EXPECT_EQ(caret_offset(v), 6);
    EXPECT_EQ(v->vc.saved[0], 0);
    // JMPMKC goes to the saved place and shows its paragraph.
    answer_jump("JMPMKC", DLG_OK);
    EXPECT_EQ(frame_command(v, FCMD_JUMP), 1);
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_EQ(rec_getint(cond, id_pack("JMPMKC")), 1);
    // A line that does not exist moves nothing.
    rec_setint(cond, id_pack("LINE"), 99);
    answer_jump("LINE", DLG_OK);
    EXPECT_EQ(frame_command(v, FCMD_JUMP), 1);
    EXPECT_EQ(caret_offset(v), 0);
}

TEST_F(FrameCmdTest, ClipHistoryCutCopyPaste) {
    HVIEW v = doc(file("h.txt", "one\ntwo\n"));
    ASSERT_NE(v, nullptr);
    undo_disable(v->text);
    clip_hist_clear();
    // No selection: the caret's whole line; a copy leaves the text and the caret alone.
    put_caret(v, 1);
    EXPECT_EQ(frame_clip_cut_copy(v, 0), 1);
    EXPECT_EQ(content(v->text), "one\r\ntwo\r\n");
    EXPECT_EQ(caret_offset(v), 1);
    // A cut of the second line, then a paste from the history at the text's start.
    put_caret(v, 6);
    EXPECT_EQ(frame_clip_cut_copy(v, 1 | 2), 1);
    EXPECT_EQ(content(v->text), "one\r\n");
    put_caret(v, 0);
    EXPECT_EQ(frame_clip_paste(v, 2), 1);
    EXPECT_EQ(content(v->text), "two\r\none\r\n");
    // An empty character selection copies nothing.
    put_caret(v, 2);
    sel_begin(v, SELMODE_CHAR);
    EXPECT_EQ(frame_clip_cut_copy(v, 0), 0);
    sel_clear(v);
    clip_hist_clear();
}

// A paste from the system clipboard leaves the caret where it began, or with the paste-cursor
// setting after the pasted text unless that is whole lines.
TEST_F(FrameCmdTest, PasteCursorSettingPutsTheCaretAfterThePaste) {
    HVIEW v = doc(file("p.txt", "one\n"));
    ASSERT_NE(v, nullptr);
    struct Case {
        bool setting;
        const char* pasted;
        int64_t at, caret;
    } cases[] = {{false, "ab", 1, 1}, {true, "ab", 1, 3}, {true, "ab\n", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pasted) + (c.setting ? " with the setting" : ""));
        cfg_prefs.pascur = c.setting ? 1 : 0;
        frame_cmd_opts_load();
        text_setcur(v->text, 0);
        text_delete(v->text, text_len(v->text));
        text_addbytes(v->text, "one\r\n", 5);
        view_layout_reset(v);
        put_caret(v, c.at);
        pf::headless()->setPasteboard({{pf::Pasteboard::kString, c.pasted}});
        ASSERT_EQ(frame_clip_paste(v, 0), 1);
        EXPECT_EQ(text_getcur(v->text), c.caret);
    }
    cfg_prefs.pascur = 0;
    pf::headless()->setPasteboard({});
}

TEST(InsertFieldMenu, TitleLineGoneAndCutAfterTitle) {
    const std::string m = insert_field_menu_text();
    EXPECT_NE(m.rfind("..", 0), std::string::npos) << m;  // begins with the date submenu
    const size_t t = m.find("TITLE\t");
    ASSERT_NE(t, std::string::npos) << m;
    EXPECT_EQ(m.find('\n', t), m.size() - 1) << m;  // the title entry is the last line
    EXPECT_NE(m.find("TEXT1\t"), std::string::npos) << m;
    EXPECT_EQ(m.find("SPACE\t"), std::string::npos) << m;
}

TEST_F(FrameCmdTest, SelectionModeCycle) {
    HVIEW v = doc(file("s.txt", "word one\n"));
    ASSERT_NE(v, nullptr);
    put_caret(v, 0);
    EXPECT_EQ(frame_command(v, 32162243), 1);
    EXPECT_EQ(v->selmode, uint32_t(SELMODE_CHAR));
    // Still empty: the next mode.
    EXPECT_EQ(frame_command(v, 32162243), 1);
    EXPECT_EQ(v->selmode, uint32_t(SELMODE_WORD));
    // A selection that holds something ends.
    sel_set_range(v, 4, 0);
    ASSERT_TRUE(sel_nonempty(v));
    EXPECT_EQ(frame_command(v, 32162243), 1);
    EXPECT_EQ(v->selmode, 0u);
}

// A text whose type folds "#if 0" blocks has them folded once its frame has opened it.
TEST_F(FrameCmdTest, OpeningFoldsIfZeroBlocks) {
    // The type is given its setting before the frame's start-up notice reaches the view.
    HVIEW v = main_of(open(file("b.c", "int a;\n#if 0\nx\ny\n#else\nz\n#endif\nint b;\n")));
    ASSERT_NE(v, nullptr);
    HTEXT type = style_text_type(v->text);
    if (!type) GTEST_SKIP() << "no text type for .c";
    rec_setint(type, 299812, 2);
    h().advance(100);
    std::string hidden;
    for (int64_t n = 1; n <= view_line_total(v); n++)
        if (const DISPLINE* l = view_line(v, n, 0); l && (l->flags & DLF_HIDDEN)) hidden += std::to_string(n) + " ";
    EXPECT_EQ(hidden, "3 4 ");
}

// The next place of a frame without split panes or other tabs is the next text frame, round the
// window list.
TEST_F(FrameCmdTest, NextPlaceStepsToTheNextTextFrame) {
    HVIEW a = doc(file("a.txt", "a\n"));
    HVIEW b = doc(file("b.txt", "b\n"));
    ASSERT_TRUE(a && b);
    HWND fa = win_get_toplevel(a->hwnd), fb = win_get_toplevel(b->hwnd);
    ASSERT_NE(fa, fb);
    for (HVIEW from : {a, b}) {
        HVIEW to = from == a ? b : a;
        SetFocus(from->hwnd);
        EXPECT_EQ(frame_command(from, 33015938), 1);
        h().advance(100);
        HWND f = GetFocus();
        EXPECT_EQ(f ? win_get_toplevel(f) : nullptr, win_get_toplevel(to->hwnd));
    }
}
