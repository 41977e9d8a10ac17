// A document opened into an editor frame, as the editor opens it: the focused view shows the
// caret after Right (horizontal and vertical writing), and text committed by the platform
// (an input-method commit, a key with a character) is stored in the document's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/editframe.h"
#include "frame/frameopen.h"
#include "host/focus.h"
#include "host/timer.h"
#include "host/winview.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "tests/base/tmphome.h"
#include "tests/shell.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace {

class FrameCaretTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    uint8_t blinkoff = 0;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fc");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        blinkoff = cfg_prefs.caretblinkoff;
        cfg_prefs.caretblinkoff = 1;  // the caret stays in its visible half
        mac_caret_phase = 0;
    }
    void TearDown() override {
        cfg_prefs.caretblinkoff = blinkoff;
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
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
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static HVIEW main_view(HWND w) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (HVIEW v = view_of_window(c); v && v->ctrlid == ID_MAINVIEW) return v;
            if (HVIEW v = main_view(c)) return v;
        }
        return nullptr;
    }
    void settle() {
        for (int i = 0; i < 6; i++) {
            h().advance(20);
            h().pump();
        }
    }
    // The document's view, open and focused.
    HVIEW open(const std::string& path) {
        HWND w = frame_open_text(path.c_str(), 0, nullptr, nullptr);
        if (!w) return nullptr;
        settle();
        ShowWindow(w, SW_SHOW);  // the editor shows the frame once its start-up ran
        settle();
        HVIEW v = main_view(w);
        return v;
    }
};

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// Where the view's pixels with the caret differ from the same paint in the caret's hidden half.
Box caret_box(pf::Headless& hl, HVIEW v) {
    const pf::View& nv = *v->hwnd->nsview;
    // A vertical view's surface comes turned: cover both ways (outside pixels read 0).
    const int W = std::max(v->hwnd->width, v->hwnd->height), H = W;
    InvalidateRect(v->hwnd, nullptr);
    hl.pump();
    std::vector<uint32_t> on(size_t(W) * size_t(H));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) on[size_t(y) * W + x] = hl.pixel(nv, x, y);
    mac_caret_phase = 1;
    InvalidateRect(v->hwnd, nullptr);
    hl.pump();
    Box b;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (hl.pixel(nv, x, y) != on[size_t(y) * W + x]) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
            }
    mac_caret_phase = 0;
    return b;
}

TEST_F(FrameCaretTest, TheFocusedDocumentViewShowsTheCaretAfterRight) {
    // ".scr" documents are written vertically by their text type.
    for (const char* name : {"doc.txt", "doc.scr"}) {
        SCOPED_TRACE(name);
        HVIEW v = open(file(name, "abcdef\r\nline two\r\n"));
        ASSERT_NE(v, nullptr);
        const bool vertical = std::string(name).ends_with(".scr");
        EXPECT_EQ(bool(v->vertical), vertical);
        EXPECT_EQ(GetFocus(), v->hwnd);
        EXPECT_EQ(v->caretvisible, 1u);
        const Box before = caret_box(h(), v);
        ASSERT_FALSE(before.empty()) << "no caret at the start";
        // Along the line: Right across, Down in a column.
        ASSERT_TRUE(h().key(vertical ? "Down" : "Right"));
        settle();
        const Box after = caret_box(h(), v);
        ASSERT_FALSE(after.empty()) << "no caret after the move";
        const int line = v->linepitch > 0 ? v->linepitch : v->lineheight;
        if (!vertical) {
            EXPECT_GT(after.x0, before.x0);  // before the second character
            EXPECT_EQ(after.y0, before.y0);
            EXPECT_GE(after.y1 - after.y0, v->lineheight);  // as tall as the line
            EXPECT_LE(after.y1 - after.y0, line);
        } else {
            EXPECT_GT(after.y0, before.y0);
            EXPECT_EQ(after.x0, before.x0);
            EXPECT_GE(after.x1 - after.x0, v->lineheight);  // across the whole column
        }
        // Without the focus the caret goes.
        SendMessage(v->hwnd, WM_KILLFOCUS, 0, 0);
        settle();
        EXPECT_TRUE(caret_box(h(), v).empty());
        DestroyWindow(mac_root_window(v->hwnd));
        settle();
    }
}

TEST_F(FrameCaretTest, CommittedTextIsStoredInTheDocumentsCode) {
    for (const char* code : {"CP932", "EUC-JP", "UTF-8"}) {
        SCOPED_TRACE(code);
        const std::string want = testshell::output("printf 'かな漢字日本語\\r\\ndef\\r\\n' | iconv -f UTF-8 -t " + std::string(code));
        const std::string path = file(std::string("k-") + code + ".txt",
                                      testshell::output("printf 'かな漢字\\r\\ndef\\r\\n' | iconv -f UTF-8 -t " + std::string(code)));
        HVIEW v = open(path);
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 4; i++) ASSERT_TRUE(h().key("Right"));
        settle();
        h().imeCommit(*v->hwnd->nsview, u"日本");  // the input method's commit
        ASSERT_TRUE(h().key("語"));                // a key with its character
        settle();
        ASSERT_EQ(text_save(v->text), 1);
        EXPECT_EQ(slurp(path), want);
        DestroyWindow(mac_root_window(v->hwnd));
        settle();
    }
}

}  // namespace
