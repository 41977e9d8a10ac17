// Paragraph mode as data cases on a laid-out view (text before with the caret as "|", the
// commands sent to the view window, text after): numbered items counting on, a typed line
// past the width re-broken under its bullet, the plain editing of mode 1 while the system
// setting asks for mode 2, and one undo step per edit.
#include "edit/paramode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/softpara.h"
#include "edit/vcmdexec.h"
#include "edit/viewinfo.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/prefs.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "text/undo.h"

namespace {

using edittest::sjis;

std::string bytes(HTEXT t) { return t && text_len(t) ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }

struct Step {
    uint32_t msg;  // WM_DOCOMMAND or WM_VIEWOP
    uint32_t cmd;
    std::string str;
    uint32_t arg = 0;  // a number argument of a view operation without a string
};

class ParaMode : public edittest::EditTest {
protected:
    uint32_t saved_aform = 0;
    void SetUp() override {
        EditTest::SetUp();
        saved_aform = cfg_prefs.aform;
    }
    void TearDown() override {
        cfg_prefs.aform = saved_aform;
        EditTest::TearDown();
    }
    // The view of the text ("|" the caret) in the mode, the steps sent; the text with the caret.
    std::string run(const std::string& before, int mode, const std::vector<Step>& steps, HVIEW* out = nullptr,
                    const std::function<void(HVIEW)>& prep = {}) {
        std::string s = before;
        const size_t at = s.find('|');
        s.erase(at, 1);
        HVIEW v = edit_view(s);
        undo_new(v->text);
        view_set_info(v, PARA_MODE, mode);
        if (prep) prep(v);
        go(v, int64_t(at));
        for (const Step& st : steps) {
            const int64_t arg = st.msg != WM_VIEWOP ? 0
                                : st.str.empty() ? int64_t(st.arg)
                                                 : reinterpret_cast<int64_t>(st.str.c_str());
            SendMessage(v->hwnd, st.msg, st.cmd, arg);
        }
        std::string after = bytes(v->text);
        after.insert(size_t(text_getcur(v->text)), "|");
        if (out) *out = v;
        return after;
    }
};

TEST_F(ParaMode, EditCases) {
    cfg_prefs.aform = 0;
    const Step enter{WM_DOCOMMAND, SP_NEW_ITEM, ""};
    struct Case {
        const char* name;
        std::string before;
        std::vector<Step> steps;
        std::string after;
    } cases[] = {
        {"number counts on", "1. one|\r\n", {enter}, "1. one\r\n2. |\r\n"},
        {"full-width number", sjis("１．一") + "|\r\n", {enter}, sjis("１．一") + "\r\n" + sjis("２．") + "|\r\n"},
        {"enter inside the head", "1|. one\r\n", {enter}, "1\r\n|. one\r\n"},
        {"typed into a plain line", "ab|c\r\n", {{WM_VIEWOP, SP_TYPE, "X"}}, "abX|c\r\n"},
        {"indent and unindent", "ab|\r\n", {{WM_DOCOMMAND, SP_INDENT, ""}, {WM_DOCOMMAND, SP_INDENT, ""},
                                              {WM_DOCOMMAND, SP_UNINDENT, ""}}, "  ab|\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.before, 2, c.steps), c.after) << c.name;
}

TEST_F(ParaMode, TypingPastTheWidthRebreaksUnderTheBullet) {
    cfg_prefs.aform = 0;
    const std::string bullet = sjis("・");
    std::string line = bullet + " " + std::string(55, 'a');  // 58 columns
    const std::string after = run(line + "|\r\n", 2, {{WM_VIEWOP, SP_TYPE, "bbbbbbbbbb"}});
    // 60 columns a line; continuation lines hang under the text after the bullet, and each
    // soft-broken line ends with a blank.
    const std::string want = bullet + " " + std::string(55, 'a') + "bb \r\n" + "   bbbbbbbb|\r\n";
    EXPECT_EQ(after, want);
    // A further word goes into the same paragraph, laid out again from its first line.
    HVIEW v = nullptr;
    const std::string again = run(want.substr(0, want.find('|')) + "|\r\n", 2, {{WM_VIEWOP, SP_TYPE, "cc"}}, &v);
    EXPECT_EQ(again, bullet + " " + std::string(55, 'a') + "bb \r\n" + "   bbbbbbbbcc|\r\n");
}

TEST_F(ParaMode, ModeOneEditsPlainlyWhenTheSettingAsksForTwo) {
    cfg_prefs.aform = 1;
    EXPECT_EQ(run("1. one|\r\n", 1, {{WM_DOCOMMAND, SP_NEW_ITEM, ""}}).find("2. "), std::string::npos);
    cfg_prefs.aform = 1;
    EXPECT_EQ(run("1. one|\r\n", 2, {{WM_DOCOMMAND, SP_NEW_ITEM, ""}}), "1. one\r\n2. |\r\n");
}

// The commands turn paragraph mode on in the mode the system setting lets act, so that an
// item counts on right after AFORM; AFORM again, or on an active view, turns it off.
TEST_F(ParaMode, TheCommandsTurnOnTheModeThatActs) {
    for (int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        cfg_prefs.aform = uint8_t(setting);
        HVIEW v = nullptr;
        run("1. one|\r\n", 0, {}, &v);
        SendMessage(v->hwnd, WM_DOCOMMAND, 1979653, 0);  // AFORM, as a menu sends it
        EXPECT_EQ(para_mode_active(v), 1);
        SendMessage(v->hwnd, WM_DOCOMMAND, SP_NEW_ITEM, 0);
        EXPECT_EQ(bytes(v->text), "1. one\r\n2. \r\n");
        vcmd_exec(v, 1979653);
        EXPECT_EQ(para_mode_active(v), 0);
        vcmd_exec(v, 71261114);  // AFOMON
        EXPECT_EQ(para_mode_active(v), 1);
        vcmd_exec(v, 71261114);
        EXPECT_EQ(para_mode_active(v), 1);
    }
}

TEST_F(ParaMode, OneUndoStepPerEdit) {
    cfg_prefs.aform = 0;
    HVIEW v = nullptr;
    run("1. one|\r\n", 2, {{WM_DOCOMMAND, SP_NEW_ITEM, ""}}, &v);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(bytes(v->text), "1. one\r\n2. \r\n");
    EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(bytes(v->text), "1. one\r\n");
    EXPECT_EQ(undo_can(v->text, 0), 0);  // the reflow was one step
}

// A ".text" document's header is edited plainly, its body as paragraphs; while the built-in
// input method is on, its insertions are plain and its end-of-input operation re-breaks.
TEST_F(ParaMode, HeaderAndInputMethodAreLeftToTheView) {
    cfg_prefs.aform = 0;
    const Step enter{WM_DOCOMMAND, SP_NEW_ITEM, ""};
    auto record = [](HVIEW v) { v->text->formatmode = 1; };
    EXPECT_EQ(run("1. one|\r\n\r\n1. two\r\n", 2, {enter}, nullptr, record), "1. one\r\n|\r\n\r\n1. two\r\n");
    EXPECT_EQ(run("1. one\r\n\r\n1. two|\r\n", 2, {enter}, nullptr, record), "1. one\r\n\r\n1. two\r\n2. |\r\n");

    const std::string bullet = sjis("・");
    const std::string line = bullet + " " + std::string(55, 'a');  // 58 columns
    auto ime = [](HVIEW v) { v->imemode = 1; };
    const std::string plain = run(line + "|\r\n", 2, {{WM_VIEWOP, SP_TYPE, "bbbbbbbbbb"}}, nullptr, ime);
    EXPECT_EQ(plain, line + "bbbbbbbbbb|\r\n");
    const std::string rebroken =
        run(line + "bbbbbbbbbb|\r\n", 2, {{WM_VIEWOP, 29078825, "", 250414565}}, nullptr, ime);
    EXPECT_EQ(rebroken, bullet + " " + std::string(55, 'a') + "bb \r\n" + "   bbbbbbbb|\r\n");
    // Without the input method that operation is not a paragraph edit.
    EXPECT_EQ(run(line + "bbbbbbbbbb|\r\n", 2, {{WM_VIEWOP, 29078825, "", 250414565}}), line + "bbbbbbbbbb|\r\n");
}

}  // namespace
