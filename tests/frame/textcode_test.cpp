// Line ends and character codes of open texts: the guess of a line end, the copies with other
// line ends, reloading in another code or line end, the refusals for protected and partially
// loaded texts, and the code dialog answered by script on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/cfgfixture.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "text/recfield.h"
#include "frame/frameload.h"
#include "frame/textcode.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobjprot.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "ui/savecode.h"
#include "ui/livefixture.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewlist.h"
#include "view/viewpane.h"

namespace fs = std::filesystem;

namespace {

std::string content(HTEXT t) {
    std::string s;
    if (!t || !t->buf) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}

// A text whose gap splits the content, so both stretches are read.
HTEXT split_text(const std::string& s, size_t at) {
    HTEXT t = text_of(s);
    text_movegap(t, int64_t(at));
    return t;
}

TEST(TextCode, DetectEol) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t typeopt, dockind;
        uint32_t want;
    };
    const std::string u16 = std::string("a\0\r\0\n\0b\0", 8);
    const Case cases[] = {
        {"CR LF", "a\r\nb", 0, 0, EOL_CRLF},
        {"LF", "a\nb\n", 0, 0, EOL_LF},
        {"CR", "a\rb\r", 0, 0, EOL_CR},
        {"a CR before a letter, then a lone LF", "a\rb\nc", 0, 0, EOL_LF},
        {"a CR before a letter, then CR LF", "a\rb\r\nc", 0, 0, EOL_CRLF},
        {"an LF first byte is no CR LF", "\na\rb", 0, 0, EOL_LF},
        {"UTF-16 little endian CR LF", u16, 0, 0, EOL_CRLF},
        {"no line end, type setting 2", "", 2, 0, EOL_CRLF},
        {"no line end, type setting 1", "abc", 1, 0, EOL_LF},
        {"no line end, type setting 3", "abc", 3, 0, EOL_LF},
        {"no line end, EPUB", "abc", 0, 11, EOL_LF},
        {"no line end, nothing set", "", 0, 0, 0},
        {"a line end past 8,192 bytes", std::string(8192, 'x') + "\n", 0, 0, 0},
    };
    chr_init();
    text_poolinit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t at : {size_t(0), c.bytes.size() / 2}) {
            HTEXT t = split_text(c.bytes, at);
            t->typeopt = c.typeopt;
            t->dockind = uint8_t(c.dockind);
            EXPECT_EQ(text_detect_eol(t), c.want);
            text_free(t);
        }
    }
    EXPECT_EQ(text_detect_eol(nullptr), 0u);
}

TEST(TextCode, NewlineCopies) {
    chr_init();
    text_poolinit();
    struct Case {
        std::string in;
        uint32_t code;
        const char* conv;  // frame_conv_newlines
        const char* load;  // frame_load_newlines, and the change in the text itself
        const char* raw;   // text_raw_newlines
    };
    const Case cases[] = {
        {"x\r\ny\rz", EOL_CR, "x\r\ny\r\nz", "x\r\n\ny\r\nz", "x\ry\rz"},
        {"x\r\ny\rz", EOL_LF, "x\r\nyz", "x\r\r\ny\rz", "x\ny\rz"},
        {"a\nb\nc", EOL_LF, "a\r\nb\r\nc", "a\r\nb\r\nc", "a\nb\nc"},
        {"a\r\nb\r\n", EOL_CR, "a\r\nb\r\n", "a\r\n\nb\r\n\n", "a\rb\r"},
        {"a\rb\nc\r", EOL_CR, "a\r\nbc\r\n", "a\r\nb\nc\r\n", "a\rb\nc\r"},  // a stray LF is kept
        {"", EOL_LF, "", "", ""},
        {"\r\r\nx\r", EOL_LF, "\r\nx", "\r\r\r\nx\r", "\r\nx\r"},
        {"\n\n", EOL_LF, "\r\n\r\n", "\r\n\r\n", "\n\n"},
        {"no break", EOL_CR, "no break", "no break", "no break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " " + std::to_string(c.code));
        for (size_t at : {size_t(0), c.in.size() / 2, c.in.size()}) {
            HTEXT t = split_text(c.in, at);
            HTEXT conv = frame_conv_newlines(t, c.code), load = frame_load_newlines(t, c.code),
                  raw = text_raw_newlines(t, c.code);
            ASSERT_NE(conv, nullptr);
            ASSERT_NE(load, nullptr);
            ASSERT_NE(raw, nullptr);
            EXPECT_EQ(content(conv), c.conv);
            EXPECT_EQ(content(load), c.load);
            EXPECT_EQ(content(raw), c.raw);
            EXPECT_EQ(content(t), c.in);  // the source stays
            // A load gives its bytes back to the save's line ends.
            HTEXT back = text_raw_newlines(load, c.code);
            EXPECT_EQ(content(back), c.in);
            text_free(back);
            // The change made in the text itself gives the load's bytes.
            ASSERT_TRUE(frame_widen_newlines(t, c.code));
            EXPECT_EQ(content(t), c.load);
            EXPECT_EQ(text_getcur(t), 0);
            text_free(conv);
            text_free(load);
            text_free(raw);
            text_free(t);
        }
    }
    HTEXT t = text_of("a\r\n");
    EXPECT_EQ(frame_conv_newlines(t, EOL_CRLF), nullptr);
    EXPECT_EQ(text_raw_newlines(t, 5), nullptr);
    EXPECT_EQ(frame_conv_newlines(nullptr, EOL_LF), nullptr);
    text_free(t);
}

// A few megabytes of random bytes rich in line ends: the change in place equals the load's copy,
// the save line ends give its bytes back, and a text someone watches is left to the copy.
TEST(TextCode, NewlinesWidenedInPlaceAsTheCopy) {
    chr_init();
    text_poolinit();
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (uint32_t code : {EOL_LF, EOL_CR}) {
        std::string in(3u << 20, 'a');
        for (char& b : in) {
            const uint32_t r = next() >> 16;
            b = r % 7 == 0 ? '\n' : r % 11 == 0 ? '\r' : char('a' + r % 26);
        }
        HTEXT t = split_text(in, in.size() / 3);
        HTEXT conv = frame_load_newlines(t, code);
        ASSERT_NE(conv, nullptr);
        ASSERT_TRUE(frame_widen_newlines(t, code));
        EXPECT_TRUE(content(t) == content(conv)) << code;
        HTEXT back = text_raw_newlines(t, code);
        EXPECT_TRUE(content(back) == in) << code;
        text_free(back);
        text_free(conv);
        text_free(t);
    }
    // A line table is made again for the new lines; a read-only text is left to the copy.
    HTEXT t = text_of("a\nb\n");
    text_linetabinit(t);
    ASSERT_TRUE(frame_widen_newlines(t, EOL_LF));
    EXPECT_EQ(content(t), "a\r\nb\r\n");
    ASSERT_NE(t->linetab, nullptr);
    EXPECT_EQ(text_lineoffset(t, 2), 3);
    t->rdonly = 1;
    EXPECT_FALSE(frame_widen_newlines(t, EOL_CR));
    EXPECT_EQ(content(t), "a\r\nb\r\n");
    EXPECT_NE(t->linetab, nullptr);
    t->rdonly = 0;
    EXPECT_FALSE(frame_widen_newlines(t, EOL_CRLF));
    text_free(t);
}

class TextCodeFiles : public TempConfigTest {
protected:
    std::vector<std::string> boxes;
    std::vector<std::string>* saved = nullptr;
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_sys_reset();
        saved = msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(saved);
        cfg_sys_reset();
        TempConfigTest::TearDown();
    }
    fs::path file(const std::string& name, const std::string& bytes) {
        fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(TextCodeFiles, LfWithReloadDropsOnlyTheCrs) {
    fs::path p = file("crlf.txt", "one\r\ntwo\r\n\r\nthree");
    HTEXT t = text_newdoc();
    ASSERT_EQ(frame_load_file(t, p.c_str(), 0, nullptr), 1);
    EXPECT_EQ(t->newline, 0u);
    HTEXT rec = rec_new();
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_LF));
    rec_setint(rec, CODEREC_LOAD, 1);
    EXPECT_EQ(text_apply_newline(t, rec), 1);
    EXPECT_EQ(t->newline, 2u);
    EXPECT_EQ(t->modified, 0u);
    EXPECT_EQ(content(t), "one\r\ntwo\r\n\r\nthree");
    fs::path out = root / "out.txt";
    ASSERT_EQ(text_saveas(t, out.c_str()), 1);
    EXPECT_EQ(slurp(out), "one\ntwo\n\nthree");
    // Without the reload only the mode changes.
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_CR));
    rec_setint(rec, CODEREC_LOAD, 0);
    EXPECT_EQ(text_apply_newline(t, rec), 1);
    EXPECT_EQ(t->newline, 1u);
    EXPECT_EQ(content(t), "one\r\ntwo\r\n\r\nthree");
    text_free(rec);
    text_free(t);
    EXPECT_TRUE(boxes.empty());
}

// The CRs of an LF file and the bytes of an EUC-JP character cut off by the end are the file's
// own: a load and a save give every byte back.
TEST_F(TextCodeFiles, LoadAndSaveKeepEveryByte) {
    // 一行目, 二, 行目, 三: LF lines, a stray CR inside one, a CR LF, a CR at the end.
    const std::string utf8 = "\xE4\xB8\x80\xE8\xA1\x8C\xE7\x9B\xAE\n\xE4\xBA\x8C\r\xE8\xA1\x8C\xE7\x9B\xAE\n"
                             "\r\n\xE4\xB8\x89\r";
    auto in_code = [&](uint32_t code) {
        HTEXT i = code_decode(utf8.data(), int64_t(utf8.size()), CODE_UTF);
        HTEXT e = code_encode(text_cstr(i), text_len(i), code, 0);
        std::string s = content(e);
        text_free(i);
        text_free(e);
        return s;
    };
    const struct {
        std::string bytes;
        uint32_t code;
    } files[] = {
        {utf8, CODE_UTF},
        {in_code(CODE_SJIS), 0},  // the internal code, written as Shift-JIS
        {in_code(CODE_EUC), CODE_EUC},
        {in_code(CODE_EUC) + "\xC6\xFC\xA4", CODE_EUC},  // 日, then a first byte alone
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.code);
        fs::path p = file("lf.txt", f.bytes);
        HTEXT t = text_newdoc();
        ASSERT_EQ(frame_load_file(t, p.c_str(), 0, nullptr), 1);
        EXPECT_EQ(t->code, f.code);
        EXPECT_EQ(t->newline, 2u);
        EXPECT_EQ(t->modified, 0u);
        fs::path out = root / "out.txt";
        ASSERT_EQ(text_saveas(t, out.c_str()), 1);
        EXPECT_TRUE(slurp(out) == f.bytes);
        text_free(t);
    }
    EXPECT_TRUE(boxes.empty());
}

// A large file whose first bytes show its code is decoded as it is read: the same text as a
// load told the code, its bytes saved back unchanged. A NUL past the first bytes, which could
// make the whole file UTF-16, sends the file the usual way.
TEST_F(TextCodeFiles, LargeFilesDecodedAsRead) {
    std::string utf8;
    for (int i = 0; utf8.size() < (9u << 20); i++)
        utf8 += "\xE6\x97\xA5\xE6\x9C\xAC line " + std::to_string(i) + (i % 1000 == 7 ? "\r." : "") + "\n";
    HTEXT u = code_decode(utf8.data(), int64_t(utf8.size()), CODE_UTF);
    HTEXT e = code_encode(text_cstr(u), text_len(u), CODE_EUC, 0);
    const std::string euc = content(e) + "\xA4";
    text_free(e);
    text_free(u);
    std::string nul = utf8;
    nul[5u << 20] = '\0';
    const struct {
        std::string bytes;
        uint32_t code;
    } files[] = {{utf8, CODE_UTF}, {euc, CODE_EUC}, {nul, CODE_UTF}};
    for (const auto& f : files) {
        fs::path p = file("big.txt", f.bytes);
        HTEXT t = text_newdoc(), told = text_newdoc();
        ASSERT_EQ(frame_load_file(t, p.c_str(), 0, nullptr), 1);
        ASSERT_EQ(frame_load_text(told, p.c_str(), 0, int32_t(f.code), -1, nullptr), 1);
        EXPECT_EQ(t->code, f.code);
        EXPECT_EQ(t->newline, 2u);
        EXPECT_EQ(t->modified, 0u);
        EXPECT_TRUE(content(t) == content(told));
        fs::path out = root / "out.txt";
        ASSERT_EQ(text_saveas(t, out.c_str()), 1);
        EXPECT_TRUE(slurp(out) == f.bytes);
        text_free(t);
        text_free(told);
    }
}

TEST_F(TextCodeFiles, ReloadInAnotherCode) {
    // EUC bytes that the detection takes for something else are read again as EUC.
    const std::string euc = "\xC6\xFC\xCB\xDC\xB8\xEC\n\xA4\xA2\n";  // 日本語, あ
    fs::path p = file("e.txt", euc);
    HTEXT t = text_newdoc();
    ASSERT_EQ(frame_load_file(t, p.c_str(), 0, nullptr), 1);
    t->code = CODE_SJIS;
    t->modified = 1;
    // Asked first, and refused: nothing is read, the code is set.
    EXPECT_EQ(text_reload_code(t, CODE_EUC, RELOAD_FILE | RELOAD_ASK), 0);
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    ASSERT_EQ(boxes.size(), 1u);
    t->modified = 0;
    EXPECT_EQ(text_reload_code(t, CODE_EUC, RELOAD_FILE | RELOAD_ASK), 1);
    EXPECT_EQ(content(t), "\x93\xFA\x96{\x8C\xEA\r\n\x82\xA0\r\n");
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    EXPECT_EQ(t->newline, 2u);
    EXPECT_EQ(t->modified, 0u);
    text_free(t);
}

TEST_F(TextCodeFiles, ProtectedTextsRefuseCodesAndLineEnds) {
    HTEXT t = text_newdoc();
    text_insert(t, "a\r\n", TI_BYTES | 3);
    t->password = strdup("secret");
    t->code = CODE_UTF;
    HTEXT rec = rec_new();
    rec_setint(rec, CODEREC_CODE, int32_t(CODE_UNI));
    EXPECT_EQ(text_apply_code(t, rec), 1);
    EXPECT_EQ(t->code, 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string(TOBJ_MSG_LIMITS));
    // An allowed code goes through (code only: no file to reload).
    rec_setint(rec, CODEREC_CODE, int32_t(CODE_EUC));
    rec_setint(rec, CODEREC_CODEONLY, 1);
    EXPECT_EQ(text_apply_code(t, rec), 1);
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    // Line ends other than CR LF are refused with the same message.
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_LF));
    EXPECT_EQ(text_apply_newline(t, rec), 1);
    EXPECT_EQ(t->newline, 0u);
    EXPECT_EQ(boxes.size(), 2u);
    text_free(rec);
    text_free(t);
}

// ---- The dialog ----

class CodeDialog : public uitest::LiveUiTest {
protected:
    HWND main = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string>* saved = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
        saved = msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(saved);
        LiveUiTest::TearDown();
    }
    static HVIEW part(int id) {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, 30000) : nullptr;
        HWND w = pane ? GetDlgItem(pane, id) : nullptr;
        return w ? w->view : nullptr;
    }
    static std::string lines(int id) {
        HVIEW v = part(id);
        if (!v || !v->text) return "<none>";
        std::string s = content(v->text), out;
        for (char c : s)
            if (c != '\r') out += c;
        return out;
    }
    // One modal step: ticks the radio item of the list, or the check box, then nothing more.
    static void pick(int id, const char* item) {
        pf::headless()->modalStep(
            [id, item] {
                HVIEW v = part(id);
                ASSERT_NE(v, nullptr) << id;
                if (id == CODEDLG_ID_LOAD) {
                    SendMessage(v->hwnd, WM_VIEWOP, LIST_OP_PICK, int64_t(id_pack(item)));
                    return;
                }
                ASSERT_TRUE(menu_find(v->text, id_pack(item))) << item;
                menu_cur_set_state(v->text, MS_RADIO | MS_CHECKED);
            },
            20);
    }
    static void button(uint32_t id) {
        pf::headless()->modalStep(
            [id] {
                for (int row : {int(DLG_ID_OKROW), int(CODEDLG_ID_LOAD)})
                    if (HVIEW v = part(row)) SendMessage(v->hwnd, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
            },
            20);
    }
};

TEST_F(CodeDialog, ListsOfBothAndTheChoiceComesBack) {
    HTEXT t = text_newdoc();
    HTEXT rec = rec_new();
    rec_setint(rec, CODEREC_CODE, int32_t(CODE_UTF));
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_CRLF));
    std::string codes, newlines, load;
    uint32_t checked = 0;
    pf::headless()->modalStep(
        [&] {
            codes = lines(CODEDLG_ID_CODES);
            newlines = lines(CODEDLG_ID_NEWLINES);
            load = lines(CODEDLG_ID_LOAD);
            HVIEW v = part(CODEDLG_ID_CODES);
            checked = v ? uint32_t(menu_checked(v->text, id_pack("UTF"))) : 0;
        },
        20);
    pick(CODEDLG_ID_CODES, "EUC");
    pick(CODEDLG_ID_NEWLINES, "LF");
    button(DLG_OK);
    EXPECT_EQ(dlg_code_choose(t, "\x95\xB6\x8E\x9A\x83R\x81[\x83h", rec, CODEDLG_CODES | CODEDLG_NEWLINES), 1);
    EXPECT_EQ(checked, uint32_t(CODE_UTF));
    EXPECT_NE(codes.find("UNIBE"), std::string::npos);
    EXPECT_EQ(codes.substr(0, 4), "UTF(");
    EXPECT_EQ(newlines.substr(0, 3), "--\n");
    EXPECT_NE(newlines.find("LF(rb)\tLF(Un&ix)\n"), std::string::npos);
    EXPECT_EQ(load.substr(0, 9), "LOAD(cb)\t");
    EXPECT_EQ(uint32_t(rec_getint(rec, CODEREC_CODE)), uint32_t(CODE_EUC));
    EXPECT_EQ(uint32_t(rec_getint(rec, CODEREC_NEWLINE)), EOL_LF);
    EXPECT_EQ(rec_getint(rec, CODEREC_LOAD), 0);
    EXPECT_EQ(dlg_modal_owner(), nullptr);

    // Cancel gives no result.
    button(DLG_CANCEL);
    EXPECT_EQ(dlg_code_choose(t, "x", rec, CODEDLG_CODES), 0);
    text_free(rec);
    text_free(t);
}

// The save's question about characters the file's code cannot hold: it opens on showing the
// character, and its choice comes back; a document opened from a file asks it on every save.
TEST_F(CodeDialog, SaveCodeDialogAnswersTheSave) {
    std::string lines0;
    pf::headless()->modalStep([&] { lines0 = lines(SAVECODE_ID_LIST); }, 20);
    button(DLG_OK);
    EXPECT_EQ(dlg_save_code(nullptr), uint32_t(TCD_JUMP));
    EXPECT_EQ(std::count(lines0.begin(), lines0.end(), '\n'), 6);
    EXPECT_NE(lines0.find("JUMP("), std::string::npos);
    pick(SAVECODE_ID_LIST, "UTF");
    button(DLG_OK);
    EXPECT_EQ(dlg_save_code(nullptr), uint32_t(CODE_UTF));
    button(DLG_CANCEL);
    EXPECT_EQ(dlg_save_code(nullptr), 0u);

    const fs::path dir = fs::temp_directory_path() / ("vv-savecode-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "a.txt").string();
    std::ofstream(path, std::ios::binary) << "\x82\xA0x\r\n";  // あx, Shift-JIS
    HTEXT t = text_newdoc();
    ASSERT_EQ(frame_load_text(t, path.c_str(), 0, -1, 0, nullptr), 1);
    ASSERT_TRUE(t->code == 0 || t->code == uint32_t(CODE_SJIS)) << t->code;
    text_gotoend(t);
    const char sushi[] = "\xF0\x9F\x8D\xA3";  // U+1F363, no Shift-JIS form
    HTEXT add = code_decode(sushi, 4, CODE_UTF);
    text_insert(t, text_cstr(add), TI_BYTES | uint32_t(text_len(add)));
    text_free(add);
    text_setcodedialog(nullptr);
    button(DLG_CANCEL);
    EXPECT_EQ(text_save(t), 0);
    std::ifstream in0(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in0), {}), "\x82\xA0x\r\n");
    pick(SAVECODE_ID_LIST, "SJIS");
    button(DLG_OK);
    EXPECT_EQ(text_save(t), 1);
    std::ifstream in1(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in1), {}), "\x82\xA0x\r\n?");
    text_free(t);
    fs::remove_all(dir);
}

// Buttons and check boxes in a column beside the dialog's body take mouse clicks: the check
// box of the reload below the lists and OK, then Cancel, in the column on the right.
TEST_F(CodeDialog, ClicksReachTheButtonsOfAColumn) {
    auto click = [](int id, int nth) {
        pf::headless()->modalStep(
            [id, nth] {
                HVIEW v = part(id);
                ASSERT_NE(v, nullptr) << id;
                // The nth button down the column: two rows of buttons and a gap between.
                const int lh = view_line_height(v), pitch = lh * 3 / 2 + 2;
                POINT p{6, 2 + nth * (pitch + lh / 3) + pitch / 2};
                POINT s = p;
                ClientToScreen(v->hwnd, &s);
                RECT top{};
                GetWindowRect(win_get_toplevel(v->hwnd), &top);
                pf::Window& win = *win_get_toplevel(v->hwnd)->nswindow;
                const pf::Point at{double(s.x - top.left), double(top.bottom - s.y)};
                // Control went up while another window had the keys (the dialog opened on
                // Control+S): the click itself says no key is held.
                mac_set_key_state(pf::kControl, 0);
                ASSERT_TRUE(pf::headless()->mouseDown(win, at));
                ASSERT_TRUE(pf::headless()->mouseUp(win, at));
            },
            20);
    };
    HTEXT t = text_newdoc();
    HTEXT rec = rec_new();
    rec_setint(rec, CODEREC_CODE, int32_t(CODE_SJIS));
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_CRLF));
    click(CODEDLG_ID_LOAD, 0);
    click(DLG_ID_OKROW, 0);
    EXPECT_EQ(dlg_code_choose(t, "x", rec, CODEDLG_CODES | CODEDLG_NEWLINES), 1);
    EXPECT_EQ(rec_getint(rec, CODEREC_LOAD), 1);
    click(DLG_ID_OKROW, 1);
    EXPECT_EQ(dlg_code_choose(t, "x", rec, CODEDLG_CODES), 0);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    text_free(rec);
    text_free(t);
}

TEST_F(CodeDialog, PartialTextsKeepTheirCodesUnlessReloaded) {
    HTEXT t = text_newdoc();
    t->partwin = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    HTEXT rec = rec_new();
    rec_setint(rec, CODEREC_CODE, int32_t(CODE_SJIS));
    rec_setint(rec, CODEREC_NEWLINE, int32_t(EOL_CRLF));
    pick(CODEDLG_ID_CODES, "UTF");
    button(DLG_OK);     // refused: the message, the dialog stays
    button(DLG_CANCEL);
    EXPECT_EQ(dlg_code_choose(t, "x", rec, CODEDLG_CODES | CODEDLG_NEWLINES), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"), std::string::npos);  // 部分読み込み

    // With the reload ticked the same change is accepted.
    pick(CODEDLG_ID_CODES, "UTF");
    pick(CODEDLG_ID_LOAD, "LOAD");
    button(DLG_OK);
    EXPECT_EQ(dlg_code_choose(t, "x", rec, CODEDLG_CODES | CODEDLG_NEWLINES), 1);
    EXPECT_EQ(uint32_t(rec_getint(rec, CODEREC_CODE)), uint32_t(CODE_UTF));
    EXPECT_EQ(rec_getint(rec, CODEREC_LOAD), 1);
    EXPECT_EQ(boxes.size(), 1u);

    // A PDF-dialect text is offered two codes, no line ends and no reload.
    free(t->partwin);
    t->partwin = nullptr;
    std::string codes, newlines, load;
    pf::headless()->modalStep(
        [&] {
            codes = lines(CODEDLG_ID_CODES);
            newlines = lines(CODEDLG_ID_NEWLINES);
            load = lines(CODEDLG_ID_LOAD);
        },
        20);
    button(DLG_CANCEL);
    t->pdf = reinterpret_cast<PDFDOC*>(&boxes);  // only looked at, never used
    dlg_code_choose(t, "x", rec, CODEDLG_CODES | CODEDLG_NEWLINES);
    t->pdf = nullptr;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), '\n'), 2);
    EXPECT_EQ(codes.rfind("UTF(", 0), 0u);  // checked: the record's code
    EXPECT_NE(codes.find("\tUTF-8(&T)\nSJISEX(rb)\t\x83V\x83t\x83gJIS/SJIS-EX(&W)\n"), std::string::npos);
    EXPECT_EQ(newlines, "<none>");
    EXPECT_EQ(load, "<none>");
    text_free(rec);
    text_free(t);
}

}  // namespace

namespace {

// The damaged-text question as a real box: yes (its default) opens, no refuses.
TEST_F(CodeDialog, DamagedTextOpensOnlyOnYes) {
    msgbox_capture(nullptr);
    HTEXT t = text_newdoc();
    text_insert(t, "a\0b", TI_BYTES | 3);
    t->filename = strdup("/tmp/damaged.txt");
    std::string message;
    pf::headless()->modalStep(
        [&] {
            HWND d = dlg_modal_owner();
            HWND pane = d ? GetDlgItem(d, 30000) : nullptr;
            HWND m = pane ? GetDlgItem(pane, 30201) : nullptr;
            message = m && m->view ? content(m->view->text) : "";
        },
        20);
    pf::headless()->modalStep([] { EXPECT_TRUE(pf::headless()->key("Return")); }, 20);
    EXPECT_EQ(text_check_broken(t), 1);
    EXPECT_NE(message.find("/tmp/damaged.txt"), std::string::npos) << message;
    pf::headless()->modalStep([] { EXPECT_TRUE(pf::headless()->key("n")); }, 20);
    EXPECT_EQ(text_check_broken(t), 0);
    text_free(t);
}

}  // namespace
