// Colour values read from texts, and the colour picker answered by script: OK with and without a
// request, the history, the colour panel buttons, the drop-down of the alpha field, and the
// colour-value command that replaces the value it was opened on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "edit/keydown.h"
#include "edit/vcmdunit.h"
#include "edit/vcolor.h"
#include "frame/hist.h"
#include "host/modal.h"
#include "host/panel.h"
#include "host/wnd.h"
#include "settings/colorname.h"
#include "host/geom.h"
#include "platform/headless.h"
#include "tests/cp932.h"
#include "tests/base/tmphome.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "tests/ui/dlganswer.h"
#include "view/dizaro.h"

namespace {

using edittest::CommandTest;

TEST(ColourValue, ReadsTheFourForms) {
    struct Case {
        const char* in;
        uint32_t colour;
        int used;  // bytes read; 0: nothing read
    } cases[] = {
        {"#ABCDEF", 0xEFCDAB, 7},
        {"#abcdef;", 0xEFCDAB, 7},
        {"#f80", 0x0088FF, 4},
        {"#F80 x", 0x0088FF, 4},
        {"#abcd", 0, 0},
        {"#abcdefa", 0, 0},
        {"#", 0, 0},
        {"#ab", 0, 0},
        {"#ghijkl", 0, 0},  // identifier characters, but no hexadecimal ones
        {"rgb(255, 0, 0)", 0xFF, 14},
        {"RGB(1,2,3)x", 0x030201, 10},
        {"rgb (1 , 2 , 3 )", 0x030201, 16},
        {"rgb(256,0,511)", 0xFF0000, 14},  // each number masked to its byte
        {"rgb(100%, 0, 0)", 0, 0},
        {"rgb(1,2)", 0, 0},
        {"rgb(1,  2,3)", 0, 0},  // two blanks
        {"rgb(-1,2,3)", 0, 0},
        {"rgba(1,2,3,4)", 0, 0},
        {"red", 0x0000FF, 3},
        {"White;", 0xFFFFFF, 5},
        {"redx", 0, 0},
        {"", 0, 0},
        {" red", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.in);
        const char* p = k.in;
        EXPECT_EQ(md_parse_color(&p, nullptr), k.colour);
        EXPECT_EQ(p - k.in, k.used);
    }
    const char* none = nullptr;
    EXPECT_EQ(md_parse_color(&none, nullptr), 0u);
    EXPECT_EQ(md_parse_color(nullptr, nullptr), 0u);
}

// The view of a control of the dialog that runs now.
HVIEW dialog_item(int id) {
    HWND d = dlg_modal_owner();
    for (HWND w = mac_window_list; w && d; w = w->next)
        if (w->id == id && mac_root_window(w) == d && w->view) return w->view;
    return nullptr;
}

std::string bytes_of(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

class ColourPickerTest : public CommandTest {
protected:
    std::filesystem::path root;
    void SetUp() override {
        CommandTest::SetUp();
        root = testhome::make("colour");
        mac_colorpanel_close();
    }
    void TearDown() override {
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        mac_colorpanel_close();
        CommandTest::TearDown();
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    static void press(uint32_t id) {
        pf::headless()->modalStep([id] { dlg_end_modal(dlg_modal_owner(), id); }, 20);
    }
    // Puts the number into the field and, when given, presses a button.
    static void type(int id, const char* value, uint32_t button = 0) {
        pf::headless()->modalStep(
            [id, value, button] {
                HVIEW f = dialog_item(id);
                ASSERT_NE(f, nullptr) << id;
                text_clear(f->text);
                text_addtext(f->text, value);
                if (button) dlg_end_modal(dlg_modal_owner(), button);
            },
            20);
    }
    static std::string history_top() {
        HTEXT h = hist_open(COLOR_HIST, 0);
        if (!h) return "";
        std::string all = bytes_of(h);
        text_free(h);
        return all.substr(0, all.find_first_of("\r\n"));
    }
};

TEST_F(ColourPickerTest, OkComposesTheFieldsAndRecordsTheHistory) {
    // The fields start at the request's colour; red typed over, OK.
    COLORREQ req{0x00996633, 1};
    type(COLOR_ID_RED, "255", DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x009966FFu);
    EXPECT_EQ(history_top(), "RGB(255,102,153)");
    // Without a request OK still answers 1 and records the entry.
    type(COLOR_ID_GREEN, "7", DLG_OK);
    EXPECT_EQ(vcmd_color_pick(nullptr), 1);
    EXPECT_EQ(history_top(), "RGB(0,7,0)");
    // Cancel leaves the request and the history alone; out-of-range numbers are clamped.
    type(COLOR_ID_BLUE, "900", DLG_CANCEL);
    EXPECT_EQ(vcmd_color_pick(&req), 0);
    EXPECT_EQ(req.color, 0x009966FFu);
    EXPECT_EQ(history_top(), "RGB(0,7,0)");
    type(COLOR_ID_BLUE, "900", DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x00FF66FFu);
}

TEST_F(ColourPickerTest, TransparencyField) {
    // Without the transparency flag there is no alpha field and the alpha byte is dropped.
    COLORREQ plain{0x80102030, 1};
    pf::headless()->modalStep(
        [] {
            EXPECT_EQ(dialog_item(COLOR_ID_ALPHA), nullptr);
            HVIEW red = dialog_item(COLOR_ID_RED);
            ASSERT_NE(red, nullptr);
            EXPECT_EQ(uint32_t(red->ctrlid), CTLID_BYTE);
            EXPECT_EQ(dialog_item(COLOR_ID_SAMPLE)->hostflags & (1u << 15), 0u);
            dlg_end_modal(dlg_modal_owner(), DLG_OK);
        },
        20);
    EXPECT_EQ(vcmd_color_pick(&plain), 1);
    EXPECT_EQ(plain.color, 0x00102030u);
    // With it the alpha field edits the top byte.
    COLORREQ req{0x80102030, 129};
    pf::headless()->modalStep(
        [] {
            HVIEW a = dialog_item(COLOR_ID_ALPHA);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(uint32_t(a->ctrlid), CTLID_ALPHA);
            EXPECT_EQ(bytes_of(a->text), "128");
            EXPECT_NE(dialog_item(COLOR_ID_SAMPLE)->hostflags & (1u << 15), 0u);
            // Its row comes under the blue one.
            RECT ar{}, br{};
            GetWindowRect(a->hwnd, &ar);
            GetWindowRect(dialog_item(COLOR_ID_BLUE)->hwnd, &br);
            EXPECT_GE(ar.top, br.bottom);
            EXPECT_EQ(ar.left, br.left);
            EXPECT_GT(ar.bottom - ar.top, 8);
        },
        20);
    type(COLOR_ID_ALPHA, "200", DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0xC8102030u);
}

TEST_F(ColourPickerTest, HistoryEntryFillsTheFieldsWithFullAlpha) {
    ASSERT_EQ(hist_add_by_id(COLOR_HIST, "RGB(1,2,3)"), 1);
    COLORREQ req{0x40FFFFFF, 129};
    press(COLORBTN_HIST);
    dlganswer::list(1, DLG_OK);  // the history dialog: its first entry
    press(DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0xFF030201u);
}

TEST_F(ColourPickerTest, TheSampleShowsItsTwoLinesOnTheColour) {
    // Only the two lines: no field of the components shows. The fields' colour fills the sample
    // once they paint; a history entry changes both.
    ASSERT_EQ(hist_add_by_id(COLOR_HIST, "RGB(1,2,3)"), 1);
    COLORREQ req{0x00336699, 1};
    auto sample_pixel = [] {
        HVIEW s = dialog_item(COLOR_ID_SAMPLE);
        RECT cr{};
        GetClientRect(s->hwnd, &cr);
        return pf::headless()->pixel(*s->hwnd->nsview, cr.right - 4, cr.bottom / 2 + 2);
    };
    pf::headless()->modalStep(
        [&] {
            HVIEW s = dialog_item(COLOR_ID_SAMPLE);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(bytes_of(s->text), testcp932::from_utf8("A あ 漢\nA あ 漢\n"));
            EXPECT_EQ(sample_pixel(), 0xFF996633u);
        },
        20);
    press(COLORBTN_HIST);
    dlganswer::list(1, DLG_OK);
    pf::headless()->modalStep([&] { EXPECT_EQ(sample_pixel(), 0xFF010203u); }, 20);
    press(DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x00030201u);
}

TEST_F(ColourPickerTest, ColourPanelButtons) {
    // READ with the panel closed changes nothing.
    COLORREQ req{0x00336699, 1};
    press(COLORBTN_READ);
    press(DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x00336699u);
    // WRITE shows the composed colour; READ takes the panel's colour back; the panel closes after.
    type(COLOR_ID_RED, "1", COLORBTN_WRITE);
    pf::headless()->modalStep(
        [] {
            EXPECT_EQ(mac_colorpanel_visible(), 1);
            EXPECT_EQ(mac_colorpanel_get() & 0xFFFFFF, 0x336601u);
        },
        20);
    type(COLOR_ID_RED, "9", COLORBTN_READ);
    press(DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x00336601u);
    EXPECT_EQ(mac_colorpanel_visible(), 0);
}

TEST_F(ColourPickerTest, OtherCodesKeepTheLoopAndTheHookAnswersMessage24) {
    COLORREQ req{0, 1};
    press(12345);
    type(COLOR_ID_BLUE, "2", DLG_OK);
    EXPECT_EQ(vcmd_color_pick(&req), 1);
    EXPECT_EQ(req.color, 0x00020000u);
    EXPECT_EQ(vcmd_color_hook(nullptr, 24, 0, 0, nullptr), 1);
    EXPECT_EQ(vcmd_color_hook(nullptr, 23, 0, 0, nullptr), 0);
    uint32_t c = 0x00010203;
    press(DLG_CANCEL);
    EXPECT_EQ(color_choose(nullptr, &c, "ignored", 1), 0);
    EXPECT_EQ(c, 0x00010203u);
}

TEST_F(ColourPickerTest, ColourValueCommandReplacesTheValue) {
    struct Case {
        const char* text;
        int64_t caret;
        bool ok;
        int result;
        const char* after;
    } cases[] = {
        {"#336699\n", 0, true, 1, "#FF6699\n"},
        {"a rgb(51,102,153);\n", 2, true, 1, "a rgb(255,102,153);\n"},
        {"RGB(51,102,153)\n", 0, true, 1, "RGB(255,102,153)\n"},
        {"#369\n", 0, true, 1, "#FF6699\n"},
        {"#336699\n", 0, false, 1, "#336699\n"},  // cancelled: still taken
        {"#336699\n", 1, false, 0, "#336699\n"},  // not at a value: no dialog
        {"#336699", 7, false, 0, "#336699"},      // at the end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        HVIEW v = doc(k.text);
        v->colorvalues = 1;
        text_setcur(v->text, k.caret);
        if (k.result) type(COLOR_ID_RED, "255", k.ok ? DLG_OK : DLG_CANCEL);
        EXPECT_EQ(vcmd_edit_colour(v), k.result);
        EXPECT_EQ(text_of(v->text), k.after);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    }
    HVIEW off = doc("#336699\n");
    EXPECT_EQ(vcmd_edit_colour(off), 0);
}

}  // namespace
