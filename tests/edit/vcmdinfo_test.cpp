// The remaining entries of the command table: which id runs which operation, the character
// information, moving the selected text one unit, what PROP opens, the settings switches, and
// the ids that do nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "text/recfield.h"
#include "edit/sel.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdinfo.h"
#include "edit/vcolor.h"
#include "frame/setup.h"
#include "host/wnd.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "markup/linerule.h"
#include "settings/cfgsys.h"
#include "tests/base/tmphome.h"
#include "tests/edit/cmdfixture.h"
#include "text/save.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "view/dizaro.h"
#include "view/viewapply.h"

using namespace edittest;

namespace {

// The settings dialog's openings, recorded as "entry:key=value,..." after the other calls.
std::string g_opened;
int record_settings(HVIEW, HTEXT options, int entry) {
    g_opened += entry ? "prop_settings_dialog:" : "prop_settings_list:";
    const char* sep = "";
    for (uint32_t key : {748049u, 595u, 494260u, 21400u, 4662u, 5328450u, 95297u}) {
        if (!rec_gettext(options, key)) continue;
        g_opened += sep + std::to_string(key) + "=" + std::to_string(rec_getint(options, key));
        sep = ",";
    }
    g_opened += "\n";
    return 0;
}
std::string calls() { return vcmd_info_calls() + g_opened; }
void calls_clear() {
    vcmd_info_calls_clear();
    g_opened.clear();
}

class InfoTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        vcmd_set_settings_proc(record_settings);
        calls_clear();
    }
    void TearDown() override {
        vcmd_set_settings_proc(nullptr);
        CommandTest::TearDown();
    }
    static void select(HVIEW v, int64_t a, int64_t b) {
        go(v, a);
        sel_begin(v, SELMODE_CHAR);
        go(v, b);
    }
};

}  // namespace

TEST_F(InfoTest, EachIdRunsItsOperation) {
    struct Case {
        uint32_t id;
        const char* calls;
    } cases[] = {
        {893684, "prop_settings_list:5328450=1\n"},
        {4111, "prop_settings_list:5328450=1\n"},  // the old settings id, answering the new one
        {191805463, "prop_settings_list:95297=1\n"},
        {37378783, "prop_settings_list:\n"},  // the menus' VIEWS
        {1577633054, ""},  // no tags: the cursor stays
        {438354, ""},                          // Markdown only
        {568803388, ""},
        {15781865, ""},
        {35710187, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HVIEW v = doc("ab\ncd\n");
        calls_clear();
        EXPECT_EQ(vcmd_exec(v, c.id, 0), c.id == 4111 ? 893684u : c.id);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(text_of(v->text), "ab\ncd\n");
    }
}

TEST_F(InfoTest, NothingAnswersZero) {
    HVIEW v = doc("ab");
    EXPECT_EQ(vcmd_exec(v, 680844, 0), 0u);
    EXPECT_EQ(vcmd_exec(v, 1, 0), 1u);
}

TEST_F(InfoTest, CurShowsCodeAndOffsetThenWaitsHalfASecond) {
    HVIEW v = doc("ab\x82\xA0");
    go(v, 2);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(vcmd_exec(v, 4662, 0), 4662u);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 500);
    EXPECT_EQ(calls(), "status:82a0 2\n");
}

TEST_F(InfoTest, CharacterNameTip) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"\tx", "tip:\t \x83\x5E\x83\x75\n"},                        // タブ
        {" x", "tip:  \x8B\xF3\x94\x92\n"},                          // 空白
        {"\r\nx", "tip:\r\n \x89\xFC\x8D\x73\n"},                    // 改行
        {"\x81\x40x", "tip:\x81\x40 \x91\x53\x8A\x70\x8B\xF3\x94\x92\n"},  // 全角空白
        {"ax", "tip:a \n"},
        {"", ""},  // nothing at the end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = doc(c.text);
        calls_clear();
        EXPECT_EQ(vcmd_exec(v, 6042068, 0), 6042068u);
        EXPECT_EQ(calls(), c.shown);
    }
}

TEST_F(InfoTest, MovesTheSelectionOneUnit) {
    constexpr uint32_t MOVED = 22563544, MOVEU = 22563561;
    struct Case {
        uint32_t id;
        const char* text;
        int64_t a, b;
        const char* result;
        int64_t sa, sb;  // the selection afterwards
        int32_t wrap = 0;          // px, 8 a character
        bool bypara = false;       // the view's movement unit is the paragraph, not the display line
    } cases[] = {
        {MOVEU, "a\nb\nc\n", 0, 2, "a\nb\nc\n", 0, 2},  // MOVEU on the first line
        {MOVEU, "a\nb\nc\n", 2, 4, "b\na\nc\n", 0, 2},
        {MOVED, "a\nb\nc\n", 0, 2, "b\na\nc\n", 2, 4},
        {MOVED, "a\nb\nc\n", 4, 6, "a\nb\nc\n", 4, 6},  // the last line
        {MOVED, "a\nb", 0, 2, "a\nb", 0, 2},            // would join the last line
        {969995860, "a\nb\n", 2, 4, "b\na\n", 0, 2},    // PARMUP
        {195465643, "abc", 0, 1, "bac", 1, 2},          // one character on
        {195457722, "a\x82\xA0x", 3, 4, "ax\x82\xA0", 1, 2},  // one full-width character back
        {195457722, "abc", 0, 1, "abc", 0, 1},
        {195462761, "abc\nd", 0, 1, "bca\nd", 2, 3},    // to the line end
        {195462776, "abc\nd", 2, 3, "cab\nd", 0, 1},    // to the line start
        // Rows of five characters: "abcde", "fghij", "klmno\n".
        {MOVED, "abcdefghijklmno\n", 0, 5, "fghijklmno\nabcde", 11, 16, 40, true},  // by paragraph
        {MOVED, "abcdefghijklmno\n", 0, 5, "fghijabcdeklmno\n", 5, 10, 40},         // by display line
        {MOVEU, "abcdefghijklmno\n", 5, 10, "fghijabcdeklmno\n", 0, 5, 40},
        {MOVEU, "abcdefghijklmno\n", 5, 10, "fghijabcdeklmno\n", 0, 5, 40, true},  // by paragraph: its start
        {MOVEU, "abcdefghijklmno\n", 0, 5, "abcdefghijklmno\n", 0, 5, 40},          // the first row
        {741380846, "abcdefghijklmno\n", 5, 10, "abcdeklmno\nfghij", 11, 16, 40},   // LINMDN
        {741381460, "abcdefghijklmno\n", 12, 14, "abcdefghijmnklo\n", 10, 12, 40},  // LINMUP inside a row
        // Heading blocks (dot headings).
        {969755486, ".A\nx\n.B\ny\n", 0, 5, ".B\ny\n.A\nx\n", 5, 10},
        {969756100, ".A\nx\n.B\ny\n", 5, 10, ".B\ny\n.A\nx\n", 0, 5},
        {969756100, "intro\n.A\nx\n", 6, 11, ".A\nx\nintro\n", 0, 5},  // no heading before: the start
        {969755486, ".A\nx\n..B\ny\n.C\n", 0, 5, "..B\ny\n.A\nx\n.C\n", 6, 11},  // over a deeper block only
        {969755486, ".A\nx\n.B", 0, 5, ".A\nx\n.B", 0, 5},  // would join the last line
        // Sentences (。 ends one; a line bounds them).
        {1416546475, "A\x81\x42" "B\x81\x42\n", 0, 3, "B\x81\x42" "A\x81\x42\n", 3, 6},
        {1416538554, "A\x81\x42" "B\x81\x42\n", 3, 6, "B\x81\x42" "A\x81\x42\n", 0, 3},
        {1416546475, "AB.C\n", 0, 1, "B.AC\n", 2, 3},
        {1416546475, "AB\nC", 0, 1, "BA\nC", 1, 2},        // no end: to the line end
        {1416546475, "AB\nC", 1, 2, "AB\nC", 1, 2},        // at the line end
        {1416538554, "X\nA\x81\x42" "B", 5, 6, "X\nBA\x81\x42", 2, 3},
        {1416546475, "A\x81", 0, 1, "\x81" "A", 1, 2},  // a lead byte alone at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text + (c.bypara ? " (paragraphs)" : ""));
        HVIEW v = doc(c.text, c.wrap);
        v->text->notypeauto = 1;
        if (c.bypara) v->typingword |= 0x80;
        select(v, c.a, c.b);
        EXPECT_EQ(vcmd_exec(v, c.id, 0), c.id);
        EXPECT_EQ(text_of(v->text), c.result);
        EXPECT_EQ(sel_start(v), c.sa);
        EXPECT_EQ(sel_end(v), c.sb);
    }
}

TEST_F(InfoTest, HeadingBlockMovesSaveThePlaceOnceARun) {
    HVIEW v = doc(".A\nx\n.B\ny\n.C\n");
    v->text->notypeauto = 1;
    select(v, 0, 5);
    v->vc.saved[0] = -7;
    vcmd_exec(v, 969755486, 0);
    EXPECT_GE(v->vc.saved[0], 0);  // the caret's offset, moved along with the text
    EXPECT_EQ(text_of(v->text), ".B\ny\n.A\nx\n.C\n");
    v->vc.saved[0] = -7;
    vcmd_exec(v, 969756100, 0);  // the run goes on
    EXPECT_EQ(v->vc.saved[0], -7);
    EXPECT_EQ(text_of(v->text), ".A\nx\n.B\ny\n.C\n");
}

TEST_F(InfoTest, MoveWithoutSelectionChangesNothing) {
    HVIEW v = doc("a\nb\n");
    go(v, 2);
    EXPECT_EQ(vcmd_exec(v, 22563561, 0), 22563561u);
    EXPECT_EQ(text_of(v->text), "a\nb\n");
}

// The output settings open the settings dialog on the output kind's item; the HTML and EPUB
// outputs keep their own preview.
TEST_F(InfoTest, OutputSettingsOpenTheItemOfTheOutputKind) {
    struct Case {
        uint32_t kind;
        const char* calls;
    } cases[] = {
        {0, "prop_settings_dialog:748049=9,4662=517944858\n"},
        {943218582, "prop_settings_dialog:748049=9,4662=517944858\n"},
        {943206208, "prop_settings_dialog:748049=9,4662=8512\n"},
        {943208301, "prop_settings_dialog:748049=9,4662=8512\n"},
        {943208797, ""},
        {943219190, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HVIEW v = doc("ab\n");
        if (!v->stylechoice) v->stylechoice = rec_new();
        rec_setint(v->stylechoice, 943219208, int32_t(c.kind));
        calls_clear();
        vcmd_exec(v, 943201807, 0);
        EXPECT_EQ(calls(), c.calls);
    }
}

// Choosing an HTML+FTP output kind gives the text its upload mode; any other kind clears it.
TEST_F(InfoTest, OutputKindsSetTheTextsUploadMode) {
    HVIEW v = doc("ab\n");
    if (!v->stylechoice) v->stylechoice = rec_new();
    const std::pair<uint32_t, int> cases[] = {{943208281, 1}, {943208301, 2}, {943208308, 4}, {943206208, 0}, {943208308, 4}, {943218582, 0}};
    for (auto [kind, mode] : cases) {
        vcmd_exec(v, kind, 0);
        EXPECT_EQ(v->text->lineflags[3] & TLF3_FTPKIND, mode) << kind;
    }
}

TEST_F(InfoTest, PropOpensTheSettingOfWhatStandsAtTheCaret) {
    layout_set_heading_proc(heading_marks);
    const std::string rec = "prop_settings_list:748049=";
    auto list = [&](int category, uint32_t item) {
        return rec + std::to_string(category) + ",595=0,494260=1,21400=1038299,4662=" + std::to_string(item) + "\n";
    };
    enum Setup { PLAIN, BULLETS, TAGS, MARKERS, RULES };
    struct Case {
        const char* text;
        int64_t at;
        Setup setup;
        std::string calls;
    } cases[] = {
        {"##ab\n", 3, PLAIN, list(6, 388670717)},         // heading level 2
        {"ab\n", 1, PLAIN, ""},                            // plain line: no setting governs it
        {"\tab\n", 2, PLAIN, list(3, 567922851)},          // indented line
        {"a\tb\n", 1, PLAIN, list(3, 567902475)},          // table row
        {"\x81\x45 x\n", 3, BULLETS, list(3, 567898803)}, // bulleted line
        {"x<.b>yz\n", 6, TAGS, list(4, 2)},                // inside a bold tag's text
        {"x<.b>yz\n", 2, TAGS, list(4, 2)},                // on the tag itself
        {"<.b>x<./b>yz\n", 11, TAGS, list(4, 2)},          // a wrapping tag stops the scan
        {"##<.b>a\n", 7, TAGS, list(4, 2)},                // the tag before the heading
        {"xyz\n", 2, TAGS, ""},                            // no tag, no line kind
        {"x<.b\x81", 4, TAGS, ""},                         // a broken tag and a lone lead byte
        {"##a\n", 3, MARKERS, list(6, 388670717)},  // markers shown, none on the line
        {"\xA8x\n", 1, RULES, list(5, 567917633)},         // line-style rule 2
        {"y\n", 1, RULES, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = doc(c.text);
        HTEXT t = v->text;
        t->notypeauto = 1;
        if (c.setup == TAGS || c.setup == MARKERS) {
            TEXTSTYLE s{};
            s.notation = 2;
            s.flags = 2u << STYLEF_SYNTAX_SHIFT;  // "<.b>" tags
            t->style = style_copy(&s);
        }
        if (c.setup == BULLETS) v->listheadrec = 1;
        if (c.setup == MARKERS) {
            v->inlinetags = 1;
            v->dispword |= 0x40;
        }
        if (c.setup == RULES) {
            t->texttype = rec_new();
            rec_settext(t->texttype, LINERULE_KEY1 + 1, "\xA8");
            t->linerules = LRS_UNSEEN;
        }
        go(v, c.at);
        calls_clear();
        EXPECT_EQ(vcmd_exec(v, 770380, 0), 770380u);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(text_getcur(v->text), c.at);
    }
}

TEST_F(InfoTest, TagKindsGiveTheirSettingsItem) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {136, 388648684}, {144, 388648692}, {4852, 388648684}, {4857, 388648689}, {5198405, 388648687},
        {2244174521u, 388648687}, {5610899, 388648688}, {2244587015u, 388648688}, {98, 2}, {350, 9},
        {782, 21}, {2, 2}, {9, 9}, {21, 21}, {145, 0}, {4858, 0},
    };
    for (auto [kind, item] : cases) EXPECT_EQ(vcmd_prop_tag_item(kind), item) << kind;
}

namespace {

// Commands that read and write the settings: a configuration folder of the test's own.
class InfoSettingsTest : public InfoTest {
protected:
    std::filesystem::path root;
    std::string home, support;  // the folders before, given back afterwards for later tests
    void SetUp() override {
        InfoTest::SetUp();
        home = pf::paths::home();
        support = pf::paths::userSupport();
        root = testhome::make("info");
        app_apply_settings_clear();
        view_reload_clear();
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        InfoTest::TearDown();
        pf::headless()->setHome(home);
        pf::headless()->setSupport(support);
        path_cleanup();
        cfg_cleanup();
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    // The colour picker's field gets the number, then the button ends the dialog.
    static void answer_picker(int field, const char* value, uint32_t button) {
        pf::headless()->modalStep(
            [field, value, button] {
                HWND d = dlg_modal_owner();
                HVIEW f = nullptr;
                for (HWND w = mac_window_list; w && d; w = w->next)
                    if (w->id == field && mac_root_window(w) == d && w->view) f = w->view;
                ASSERT_NE(f, nullptr);
                text_clear(f->text);
                text_addtext(f->text, value);
                dlg_end_modal(d, button);
            },
            20);
    }
};

}  // namespace

TEST_F(InfoSettingsTest, PropOnAColourValueOpensThePicker) {
    HVIEW v = doc("#336699\n");
    v->colorvalues = 1;
    go(v, 0);
    answer_picker(COLOR_ID_RED, "255", DLG_OK);
    EXPECT_EQ(vcmd_exec(v, 770380, 0), 770380u);
    EXPECT_EQ(text_of(v->text), "#FF6699\n");
    EXPECT_EQ(calls(), "");  // no settings list besides
    // Without the option the value is plain text: no picker, no setting.
    HVIEW plain = doc("#336699\n");
    go(plain, 0);
    EXPECT_EQ(vcmd_exec(plain, 770380, 0), 770380u);
    EXPECT_EQ(text_of(plain->text), "#336699\n");
    EXPECT_EQ(calls(), "");
}

TEST_F(InfoSettingsTest, MenuSwitchFlipsItsBitSavesAndAppliesTheSettings) {
    if (HTEXT sys = cfg_sys_record()) {
        rec_setint(sys, 1085262, 0x808);
        text_saveifdirty(sys);
        text_free(sys);
    }
    HVIEW v = doc("a");
    EXPECT_EQ(vcmd_exec(v, 795139391, 0), 795139391u);
    EXPECT_EQ(cfg_sys_int(1085262), 0x809);  // the key's other option bits stay
    EXPECT_EQ(app_apply_settings_count(), 1);
    EXPECT_EQ(vcmd_exec(v, 795139391, 0), 795139391u);
    EXPECT_EQ(cfg_sys_int(1085262), 0x808);
    EXPECT_EQ(app_apply_settings_count(), 2);
}

TEST_F(InfoSettingsTest, CancelledStyleAndThemeListsChangeNothing) {
    // The list dialogs cannot be shown yet and answer cancel.
    HVIEW v = doc("a\n");
    for (uint32_t id : {26941955u, 1222998168u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(vcmd_exec(v, id, 0), id);
        EXPECT_EQ(view_reload_count(v), 0);
        EXPECT_EQ(app_apply_settings_count(), 0);
        EXPECT_EQ(text_of(v->text), "a\n");
    }
    EXPECT_EQ(vcmd_exec(v, 490686779, 0), 490686779u);  // recent headings
    EXPECT_EQ(text_of(v->text), "a\n");
}
