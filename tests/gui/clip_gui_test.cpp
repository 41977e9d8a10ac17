// Copy and paste of a real view against the X server: xclip reads character, line and box copies
// as UTF-8 with LF ends and the mode entry beside them; xclip's own text pastes as characters; a
// box pastes at its x on successive rows; long box pastes report progress; the copy history.
#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "gui.h"
#include "guichild.h"
#include "host/clip.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "tests/view/layoutfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/tip.h"
#include "view/displine.h"
#include "view/layout.h"
#include "view/viewwnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

using guichild::Child;
using guichild::run;

std::string xclipOut(const std::string& target = "") {
    std::vector<std::string> a{"xclip", "-selection", "clipboard", "-o"};
    if (!target.empty()) a.insert(a.end(), {"-t", target});
    return run(a).out;
}
const char kModeType[] = "application/x-vorevovo-stringcliptype";

std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string mode_line(uint32_t mode, int flag) {
    HTEXT n = text_new();
    text_addid(n, mode);
    std::string s = bytes(n) + "\r\n" + std::to_string(flag);
    text_free(n);
    return s;
}

int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

class GuiClip : public ::testing::Test {
protected:
    layouttest::GridFont grid;
    HWND frame = nullptr;
    HVIEW v = nullptr;

    void SetUp() override {
        if (!gui::startGtk()) GTEST_SKIP() << "no display";
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
        chr_init();
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"GuiClipFrame");
        if (!mac_find_class(wc.lpszClassName)) RegisterClass(&wc);
        frame = CreateWindowEx(0, W(u"GuiClipFrame"), W(u"clip"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        ASSERT_TRUE(frame);
        SetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, 0);
        ShowWindow(frame, SW_SHOWNORMAL);
    }
    void TearDown() override {
        if (v) {
            HTEXT t = v->text;
            layout_drop_lines(v, 1);
            DestroyWindow(v->hwnd);
            text_free(t);
        }
        if (frame) DestroyWindow(frame);
        clip_copy_log_free();
    }
    // A view of the bytes with the grid font (8 px half-width, 16 px full-width).
    HVIEW open(const std::string& s) {
        HTEXT t = text_newbigdoc();
        if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(t);
        text_rewind(t);
        v = view_create(t, frame, 0, 1, 0);
        if (!v) return nullptr;
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = layouttest::kPitch;
        v->ascent = 15;
        v->fullwidth = layouttest::kFull;
        v->spacewidth = layouttest::kHalf;
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = v->caretdisp = 1;
        return v;
    }
    void go(int64_t pos) {
        text_setcur(v->text, pos);
        caret_sync(v);
    }
};

}  // namespace

TEST_F(GuiClip, XclipReadsEveryModeAsUtf8WithLf) {
    ASSERT_TRUE(open("ab " + layouttest::sjis("日本") + "\r\ncdef\r\nghij\r\n"));
    // Characters.
    go(1);
    sel_begin(v, SELMODE_CHAR);
    go(7);
    sel_follow_caret(v, 1);
    ASSERT_EQ(clip_copy_selection(v, nullptr, nullptr), 1);
    EXPECT_EQ(xclipOut(), "b \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(xclipOut(kModeType), mode_line(SELMODE_CHAR, 0));
    // Whole lines.
    ASSERT_EQ(clip_copy(v->text, 0, 15, SELMODE_LINE, CC_RECORD), 1);
    EXPECT_EQ(xclipOut(), "ab \xE6\x97\xA5\xE6\x9C\xAC\ncdef\n");
    EXPECT_EQ(xclipOut(kModeType), mode_line(SELMODE_LINE, 0));
    // A box of columns 1 to 2 over the rows 2 and 3.
    sel_clear(v);
    go(10);
    sel_begin(v, SELMODE_BOX);
    go(18);
    sel_follow_caret(v, 1);
    sel_normalise(v);
    ASSERT_NE(sel_box_op(v, BOX_COPY, nullptr, nullptr), 0);
    EXPECT_EQ(xclipOut(), "de\nhi\n");
    EXPECT_EQ(xclipOut(kModeType), mode_line(SELMODE_BOX, 0));
}

TEST_F(GuiClip, XclipTextPastesAsCharacters) {
    ASSERT_TRUE(open("abcd\r\n"));
    Child c = run({"xclip", "-selection", "clipboard", "-i"}, "x\n\xE6\x97\xA5");
    ASSERT_TRUE(c.ran);
    gui::loopUntil([] { return IsClipboardFormatAvailable(CLIPFMT_TEXT) == 1 && mac_clip_type_id() == 0; }, 5);
    ASSERT_EQ(mac_clip_type_id(), 0u);
    go(2);
    EXPECT_EQ(clip_paste(v, nullptr, 0), 5);
    EXPECT_EQ(bytes(v->text), "abx\r\n" + layouttest::sjis("日") + "cd\r\n");
    EXPECT_EQ(caret_offset(v), 7);
}

TEST_F(GuiClip, BoxPasteAtFortyPixels) {
    ASSERT_TRUE(open("0123456789\r\n01"));
    v->freecaretset = 1;
    HTEXT box = text_newstr("XY\r\nZ\r\nW\r\n");
    ASSERT_EQ(clip_copy(box, 0, text_len(box), SELMODE_BOX, 0), 1);
    text_free(box);
    go(5);
    ASSERT_EQ(v->vc.caretx, 40);
    EXPECT_EQ(clip_paste(v, nullptr, 0), 1);
    EXPECT_EQ(bytes(v->text), "01234XY56789\r\n01   Z\r\n     W\r\n");
    // Each piece starts at 40 px on its row.
    for (int64_t row = 1; row <= 3; row++) {
        const DISPLINE* r = view_line(v, row, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(text_posptr(v->text, int64_t(r->pos) + 5)[0], "XZW"[row - 1]) << row;
        go(int64_t(r->pos) + 5);
        EXPECT_EQ(v->vc.caretx, 40) << row;
    }
}

TEST_F(GuiClip, LongBoxPastesReportProgress) {
    for (int lines : {1000, 1001}) {
        SCOPED_TRACE(lines);
        ASSERT_TRUE(open(""));
        std::string s;
        for (int i = 0; i < lines; i++) s += "a\r\n";
        HTEXT box = text_newstr(s.c_str());
        clip_copy(box, 0, text_len(box), SELMODE_BOX, 0);
        text_free(box);
        int before = tip_printf_calls();
        EXPECT_EQ(clip_paste(v, nullptr, 0), 1);
        // Every percentage from 0 to 100 once, then the closing message.
        EXPECT_EQ(tip_printf_calls() - before, lines > 1000 ? 102 : 0);
        HTEXT t = v->text;
        layout_drop_lines(v, 1);
        DestroyWindow(v->hwnd);
        text_free(t);
        v = nullptr;
    }
}

TEST_F(GuiClip, CopyHistoryKeepsAShortLine) {
    ASSERT_TRUE(open("abc\r\ndef\r\n" + std::string(600, 'y')));
    auto top = [] {
        HTEXT h = hist_open(HISTID_COPY, 0);
        std::string s = bytes(h);
        text_free(h);
        return s.substr(0, s.find("\r\n"));
    };
    clip_copy(v->text, 0, 5, SELMODE_LINE, CC_RECORD);
    EXPECT_EQ(top(), "abc");
    clip_copy(v->text, 0, 10, SELMODE_LINE, CC_RECORD);   // two lines
    clip_copy(v->text, 10, 510, SELMODE_CHAR, CC_RECORD);  // 500 bytes
    EXPECT_EQ(top(), "abc");
    EXPECT_EQ(xclipOut(), std::string(500, 'y'));
}
